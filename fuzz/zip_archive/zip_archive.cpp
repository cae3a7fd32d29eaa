// A zip archive mounted by the file manager as the server mounts its
// archives, then every entry it lists opened through the manager and read to
// its end (a few bytes first, back to the start, then the rest), and its
// clone read as well.

#include "support/FuzzSupport.h"

#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every byte of the stream, read in pieces; at most 64 MB.
void drain(io::IStreamBase& stream)
{
    static std::vector<std::uint8_t> buffer(1 << 16);
    std::uint64_t total = 0;
    while (total < (64u << 20)) {
        const std::uint32_t got = stream.read(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
        if (got == 0)
            break;
        if (got > buffer.size())
            fuzz::fail("a read reported more bytes than asked for");
        total += got;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::startFileServices();
    io::IFileManager& files = *io::g_fileManager;
    const std::string path = fuzz::scratchFolder() + "fuzz.zip";
    fuzz::writeFile(path, data, size);

    files.setMountingAllowed(true);
    io::IArchive* archive = files.mountArchive(path, "fz/", true);
    files.setMountingAllowed(false);
    if (!archive)
        return 0;

    std::vector<io::FileInfo> entries;
    archive->findFiles("", true, entries);
    for (const io::FileInfo& entry : entries) {
        if (entry.isDirectory)
            continue;
        io::FileInfo info;
        files.getFileInfo("fz/" + entry.name, info);
        io::IStream* stream = files.open("fz/" + entry.name, io::FileOpenMode::OpenExisting, io::FileAccess::Read, 0);
        if (!stream)
            continue;
        std::uint8_t head[7];
        stream->read(head, sizeof head);
        stream->seek(0, 0);
        drain(*stream);
        if (io::IStreamBase* copy = stream->clone()) {
            drain(*copy);
            copy->release();
        }
        stream->release();
    }
    files.unmountArchive(path);
    return 0;
}
