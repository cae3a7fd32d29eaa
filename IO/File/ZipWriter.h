#pragma once
// Writing zip archives: a new archive, or a copy of an existing one with
// further entries added, built beside the target and renamed over it when
// it is complete, so a failed write never leaves a damaged archive.

#include "IO/File/IFileSystem.h"

#include <cstdint>
#include <string>

namespace io {

class ZipWriter {
public:
    ZipWriter() = default;
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // diskPath is a path of the operating system. With keepExisting an
    // existing archive there keeps its entries. False when the temporary
    // archive cannot be made.
    bool open(const std::string& diskPath, bool keepExisting);
    // 0 stores entries, 1..9 deflates at that level; other values take
    // zlib's default level.
    void setLevel(int level) { m_level = level; }
    // One entry of that name (with '/'), dated by modified.
    bool add(const std::string& name, const void* data, std::uint32_t size, const FileTime& modified);
    // Finishes the archive and renames it over the target; false (and the
    // target untouched) when any step failed.
    bool close();
    // Drops the temporary archive; the target stays as it was.
    void abandon();

private:
    void* m_zip = nullptr;
    std::string m_target;
    std::string m_temporary;
    int m_level = -1;
    bool m_failed = false;
};

} // namespace io
