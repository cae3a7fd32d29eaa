#pragma once
// Zip archives: the handler that opens them and (in ZipArchive.cpp) the
// mounted archive and its entry streams.
//
// Entries are read only. Small entries (at most 65535 bytes) are inflated
// whole into a memory stream; larger ones are streamed through a pooled
// handle. Sizes and positions kept in zip64 extra fields are honoured. An
// entry whose data is damaged, ends before its size or fails its checksum
// fails its open, or the read that finds it (the stream then stays failed).
// Entries that cannot be served (encrypted, over 4 GiB, an unknown method,
// names reaching outside the archive) are left out with one log line per
// reason; a damaged archive is refused with one log line.

#include "Core/IRefCounted.h"
#include "IO/File/IArchive.h"

namespace io {

constexpr const char* kClassZipArchiveHandler = "vosk.zum.io.ArchiveHandler.ZIP";
constexpr int kClassIdZipArchiveHandler = static_cast<int>(0xffb1a6fau);

class ZipArchiveHandler final : public core::RefCounted<IArchiveHandler> {
public:
    // Entries up to this size are inflated whole into memory.
    static constexpr std::uint32_t kMaxMemoryEntry = 65535;

    void* queryInterface(int interfaceId) override;
    // The file system resolves the archive's name on disk (getFullFileName);
    // the flag is not used.
    IArchive* openArchive(const std::string& path, IFileSystem* fileSystem, bool flag) override;
    std::string getExtensions() override;
    bool createArchive() override;
};

void* createZipArchiveHandler(int interfaceId, core::IRefCounted* outer);

} // namespace io
