// The world editor's archives: extracting a zip archive below the write
// root, listing the files of a folder, and packing a folder into a zip
// archive beside it.

#include "Core/DebugMessage.h"
#include "IO/File/IArchive.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"
#include "IO/File/ZipWriter.h"
#include "Scene/Object/WorldEditor.h"

#include <set>

namespace world {

namespace {

// Reads the whole stream, at most limit bytes; false when it holds more or a
// read fails before the end.
bool readWhole(io::IStream& stream, std::uint32_t limit, std::vector<std::uint8_t>& out)
{
    out.clear();
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const std::uint32_t got = stream.read(buffer, sizeof buffer);
        if (got == 0)
            break;
        // Zero bytes ended the loop above; a count larger than the buffer is no real length and is
        // refused before it is used as one. With limit 10 and 8 bytes held, 2 more pass and 3 more
        // answer false.
        if (got > sizeof buffer || out.size() + got > limit)
            return false;
        out.insert(out.end(), buffer, buffer + got);
    }
    return true;
}

bool writeWhole(const std::string& path, const std::vector<std::uint8_t>& data)
{
    io::FileHandle file;
    if (!file.open(path, io::FileOpenMode::CreateAlways, io::FileAccess::Write))
        return false;
    const auto size = static_cast<std::uint32_t>(data.size());
    bool ok = size == 0 || file.write(data.data(), size) == size;
    // The file is closed first, so a short write closes it too and a failing close turns the
    // answer false.
    ok = file.close() && ok;
    return ok;
}

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

} // namespace

// The length of the list is checked before the first entry is written. After that the entries go
// one by one: one that is refused or cannot be read is passed over and the next follows.
int WorldEditor::extractArchive(const std::string& path)
{
    if (!io::g_fileManager)
        return 0;
    const std::string resolved = io::g_fileManager->resolveExisting(path, true);
    // An opened archive is held until release, which both ways out below must call.
    io::IArchive* archive = resolved.empty() ? nullptr : io::g_fileManager->openArchive(resolved, false);
    if (!archive) {
        QV_LOG << "Error: archive " << path << " cannot be opened";
        return 0;
    }
    std::vector<io::FileInfo> entries;
    archive->findFiles("", true, entries);
    if (entries.size() > kMaxExtractedEntries) {
        QV_LOG << "Error: archive " << path << " lists " << entries.size() << " entries; at most "
               << kMaxExtractedEntries << " are extracted";
        archive->release();
        return 0;
    }
    int count = 0;
    std::vector<std::uint8_t> data;
    for (const io::FileInfo& entry : entries) {
        if (entry.isDirectory)
            continue;
        // The name comes out of the archive and becomes the path written to, so it has to pass the
        // editor's path rule first.
        if (!isEditorWritePath(entry.name)) {
            QV_LOG << "Archive " << path << ": entry " << entry.name << " names no place below the folder; skipped";
            continue;
        }
        if (entry.size > kMaxExtractedEntry) {
            QV_LOG << "Archive " << path << ": entry " << entry.name << " is larger than " << kMaxExtractedEntry
                   << " bytes; skipped";
            continue;
        }
        io::IStream* stream = archive->open(entry.name, io::FileOpenMode::OpenExisting, io::FileAccess::Read, 0);
        if (!stream)
            continue;
        // The listed size is the limit, which refuses a stream that delivers more, and the
        // comparison refuses one that ends early.
        const bool whole = readWhole(*stream, entry.size, data) && data.size() == entry.size;
        stream->release();
        if (!whole) {
            QV_LOG << "Archive " << path << ": entry " << entry.name << " could not be read whole; skipped";
            continue;
        }
        // Counted before the write: a failed write is logged but keeps its place in the count.
        ++count;
        if (!writeWhole(entry.name, data))
            QV_LOG << "Error: " << entry.name << " from archive " << path << " could not be written";
    }
    archive->release();
    return count;
}

// Folder and names are joined as they are, so the folder has to end in a separator: "a/" and
// "b.txt" give "a/b.txt". The list is appended to, and earlier names count in the answer.
int WorldEditor::findFiles(const std::string& folder, std::vector<std::string>& list, bool recursive)
{
    if (!io::g_fileManager)
        return static_cast<int>(list.size());
    std::vector<io::FileInfo> entries;
    io::g_fileManager->findFiles(folder, false, entries);
    for (const io::FileInfo& entry : entries) {
        if (entry.name.empty())
            continue;
        // The test of the first character also leaves out "." and "..", which would send the
        // recursion round without end.
        if (!entry.isDirectory)
            list.push_back(folder + entry.name);
        else if (recursive && entry.name[0] != '.')
            findFiles(folder + entry.name + "/", list, true);
    }
    return static_cast<int>(list.size());
}

// The folder comes without a closing separator: "maps/a" is packed into "maps/a.zip" from the
// files below "maps/a/".
int WorldEditor::packFolder(const std::string& folder, bool recursive, int option)
{
    if (!io::g_fileManager)
        return 0;
    const std::string archiveName = folder + ".zip";
    if (!isEditorWritePath(folder) || !isEditorWritePath(archiveName)) {
        QV_LOG << "Error: " << folder << " is not a folder name below the mod folder; nothing is packed";
        return 0;
    }
    std::vector<std::string> files;
    if (findFiles(folder + "/", files, recursive) == 0)
        return 0;

    // The entries the archive holds already stay and are not added again.
    std::set<std::string> held;
    const std::string existing = io::g_fileManager->resolveExisting(archiveName, true);
    if (!existing.empty()) {
        if (io::IArchive* archive = io::g_fileManager->openArchive(existing, false)) {
            std::vector<io::FileInfo> entries;
            archive->findFiles("", true, entries);
            for (const io::FileInfo& entry : entries)
                held.insert(lowerAscii(entry.name));
            archive->release();
        }
    }
    std::string diskPath;
    io::g_fileManager->getWritePath(archiveName, diskPath);
    io::ZipWriter writer;
    // The flag tells the writer whether entries are held already; it is false for an archive that
    // is absent, cannot be opened or lists nothing.
    if (diskPath.empty() || !writer.open(diskPath, !held.empty())) {
        QV_LOG << "Error: archive " << archiveName << " cannot be opened for writing";
        return 0;
    }
    writer.setLevel(option);
    int added = 0;
    std::vector<std::uint8_t> data;
    for (const std::string& name : files) {
        // Both sides are in lower case, so a name that differs from a held one in letter case
        // alone is not added again.
        if (held.count(lowerAscii(name)))
            continue;
        io::FileInfo info;
        io::g_fileManager->getFileInfo(name, info);
        io::FileHandle file;
        if (!file.open(name, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
            continue;
        // The limit keeps the length within the 32 bits it is cast to below.
        const bool read = readWhole(*file.get(), 0xFFFFFFFFu, data);
        file.close();
        if (!read || data.empty())
            continue;
        // One failed add gives up the run: the answer is 0 even after earlier files went in.
        if (!writer.add(name, data.data(), static_cast<std::uint32_t>(data.size()), info.lastWriteTime)) {
            QV_LOG << "Error: " << name << " could not be added to archive " << archiveName;
            writer.abandon();
            return 0;
        }
        held.insert(lowerAscii(name));
        ++added;
    }
    if (added == 0) {
        writer.abandon();
        return 0;
    }
    if (!writer.close()) {
        QV_LOG << "Error: archive " << archiveName << " could not be written";
        return 0;
    }
    return added;
}

} // namespace world
