#pragma once
// File primitives: status, folder listings, open files, renaming, copying
// and removal. Paths are UTF-8 byte strings with '/'; relative paths are
// relative to the current folder. Nothing here folds letter case.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct FileStatus {
    bool isDirectory = false;
    bool isRegular = false;
    std::uint64_t size = 0;
    // Nanoseconds since 1970-01-01 UTC.
    std::int64_t modifiedNs = 0;
    std::int64_t accessedNs = 0;
    // The birth time where the file system records it, else the change time.
    std::int64_t createdNs = 0;
    unsigned permissions = 0;
};

// Follows symbolic links. False when the path does not exist or cannot be
// reached.
bool getFileStatus(const std::string& path, FileStatus& out);

// The wall clock in nanoseconds since 1970-01-01 UTC (the scale of file
// times).
std::int64_t wallClockNanoseconds();

struct DirectoryEntry {
    std::string name;
    bool isDirectory = false; // a link to a folder counts as a folder
    bool isSymlink = false;
};

// The entries of a folder ("" is the current folder), without "." and "..",
// in the order the system gives them. False when the folder cannot be read.
bool listDirectory(const std::string& path, std::vector<DirectoryEntry>& out);

enum class OpenDisposition {
    OpenExisting, // fail when missing
    CreateNew,    // fail when present
    CreateAlways, // create or truncate
    OpenAlways,   // open or create
};

// An open file descriptor. Movable, not copyable; closes on destruction.
class File {
public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool open(const std::string& path, bool read, bool write, OpenDisposition disposition);
    // Creates a new, empty file for reading and writing in folder ("" = current folder)
    // whose name begins with prefix and is not in use; path receives it.
    bool createTemporary(const std::string& folder, const std::string& prefix, std::string& path);
    bool isOpen() const { return m_fd >= 0; }

    // Bytes read (fewer than n only at the end of the file); -1 on an error.
    std::int64_t read(void* buffer, std::size_t n);
    // The same at an offset, without moving the file position.
    std::int64_t readAt(void* buffer, std::size_t n, std::uint64_t offset);
    // Bytes written; fewer than n only when an error stopped the write.
    std::size_t write(const void* data, std::size_t n);
    // origin 0 from the start, 1 from the current position, 2 from the end.
    // The new position, or -1.
    std::int64_t seek(std::int64_t offset, int origin);
    // -1 on an error.
    std::int64_t size() const;
    bool status(FileStatus& out) const;
    bool syncData();
    bool setPermissions(unsigned permissions);
    // Cuts (or extends with zeros) the file to the size.
    bool truncate(std::uint64_t size);
    // Copies the rest of source (from its position) into this file.
    bool copyFrom(File& source);
    // True when the descriptor was open and closed without an error.
    bool close();

private:
    int m_fd = -1;
};

enum class RenameResult {
    Ok,
    CrossDevice, // the two paths lie on different file systems
    Exists,      // the target exists and replacing was not allowed
    Failed,
};

// Renames a file or folder. With replace false an existing target is never
// overwritten.
RenameResult renamePath(const std::string& from, const std::string& to, bool replace);

bool removeFile(const std::string& path);
// Removes an empty folder.
bool removeDirectory(const std::string& path);
// Removes a folder and everything below it; links are removed, never
// followed. Removing a file path removes the file.
bool removeTree(const std::string& path);
// Creates one folder. True when it exists afterwards.
bool makeDirectory(const std::string& path);
// Sets the permission bits of a file or folder (links are followed).
bool setPathPermissions(const std::string& path, unsigned permissions);

// Why the last call above failed on this thread, as the system words it
// ("Permission denied", "Is a directory" ...); "" when it did not say.
std::string lastErrorText();
// Forgets the last reason, so that a later lastErrorText speaks only of
// what failed after this call.
void clearLastError();

} // namespace platform
