#pragma once
// The file-system interface shared by the file manager, the disk file system
// and every mounted archive, and the file manager's own interface.
//
// Paths are UTF-8 with '/' (a '\' is read as a separator). A path may begin
// with "@ROOT@" (the folder the server was started in) or "@HOME@" (the
// operator's per-user folder). Failures are reported as null, false, 0 or an
// empty string; nothing throws.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <string>
#include <vector>

namespace io {

class IStream;
class IArchive;
class IArchiveHandler;

// Interface ids answered by queryInterface.
constexpr int kIdFileSystem = 0x501611fe;
constexpr int kIdFileManager = static_cast<int>(0xcc0146fbu);

// Class-id strings and numbers of the file classes.
constexpr const char* kClassFileManager = "vosk.zum.io.FileManager.Standard";
constexpr int kClassIdFileManager = static_cast<int>(0x9f94b3fcu);
// The disk file system keeps the class-id string the rest of the program
// looks it up by.
constexpr const char* kClassFileSystem = "vosk.zum.io.FileSystem.Win32";
constexpr int kClassIdFileSystem = static_cast<int>(0xc08658fbu);

// How an open treats an existing or missing file. Other values fail.
enum class FileOpenMode : std::int32_t {
    CreateAlways = 0, // create, or empty an existing file
    CreateNew = 1,    // fail when the file exists
    OpenExisting = 2, // fail when the file is missing
    OpenAlways = 3,   // open, or create a missing file
};

// Other values fail.
enum class FileAccess : std::int32_t {
    Read = 0,
    ReadWrite = 1,
    Write = 2,
};

// Open flags (a bit set). Without either bit the disk file system hands out
// a buffered stream.
enum FileOpenFlag : std::uint32_t {
    AsyncRead = 1u << 0, // the file also serves asynchronous reads
    Unbuffered = 1u << 1,
};

// Where the file manager may find files opened for reading.
enum FileResolveMode : std::int32_t {
    FRM_Any = 0,
    FRM_ArchivesOnly = 1, // loose files only for PNG images and paths naming a root
};

// A file time: 100 ns units since 1601-01-01, as two 32-bit halves.
struct FileTime {
    std::uint32_t low = 0;
    std::uint32_t high = 0;

    std::uint64_t value() const { return (static_cast<std::uint64_t>(high) << 32) | low; }
    void set(std::uint64_t v)
    {
        low = static_cast<std::uint32_t>(v);
        high = static_cast<std::uint32_t>(v >> 32);
    }
};

struct FileInfo {
    // A file name, or a path relative to the listed folder, with '/'.
    std::string name;
    bool isDirectory = false;
    // The low 32 bits of the size.
    std::uint32_t size = 0;
    FileTime creationTime;
    FileTime lastAccessTime;
    FileTime lastWriteTime;
};

class IFileSystem : public core::IRefCounted {
public:
    virtual void initialize() = 0;
    virtual bool wasLastOpenFromArchive() = 0;
    // A new stream (the caller owns its reference), or null.
    virtual IStream* open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags) = 0;
    virtual bool exists(const std::string& path) = 0;
    virtual bool deleteFile(const std::string& path) = 0;
    virtual bool moveFile(const std::string& from, const std::string& to) = 0;
    virtual bool copyFile(const std::string& from, const std::string& to, bool failIfExists) = 0;
    // Reads at most capacity bytes of the file.
    virtual bool readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead) = 0;
    // True only when every byte was written.
    virtual bool writeFile(const std::string& path, const void* data, std::uint32_t size, bool overwrite) = 0;
    // Clears out, lists the folder into it and returns the count.
    virtual std::uint32_t findFiles(const std::string& folder, bool recursive, std::vector<FileInfo>& out) = 0;
    virtual bool getFileInfo(const std::string& path, FileInfo& out) = 0;
    // True when a's last write is not older than b's; false unless both exist.
    virtual bool compareFileTime(const std::string& a, const std::string& b) = 0;
    // Replaces path by its full form.
    virtual bool getFullFileName(std::string& path) = 0;
    // The per-frame poll of directory changes.
    virtual void update() = 0;
    // Without a trailing separator.
    virtual std::string getHomeDirectory() = 0;
    virtual std::string getRootDirectory() = 0;

protected:
    ~IFileSystem() override = default;
};

class IFileManager : public IFileSystem {
public:
    // The path under which the file exists (in an archive or on disk), or "".
    virtual std::string resolveExisting(const std::string& path, bool skipArchives) = 0;

    // The base system serves every file outside archives; the manager holds
    // one reference. Null clears it.
    virtual void setFileSystem(IFileSystem* fileSystem) = 0;
    virtual IFileSystem* getFileSystem() = 0;

    virtual void addArchiveHandler(IArchiveHandler* handler) = 0;
    virtual void removeArchiveHandler(IArchiveHandler* handler) = 0;

    // Stored only; no lookup consults the aliases.
    virtual bool addPathAlias(const std::string& from, const std::string& to) = 0;
    virtual bool removePathAlias(const std::string& from, const std::string& to) = 0;
    virtual bool notUsed(const std::string& a, const std::string& b) = 0;
    virtual bool removeNamedEntry(const std::string& name) = 0;

    // A new archive (the caller owns its reference), or null.
    virtual IArchive* openArchive(const std::string& path, bool flag) = 0;
    virtual void setMountingAllowed(bool allowed) = 0;
    // The mounted archive (owned by the manager), or null.
    virtual IArchive* mountArchive(const std::string& archivePath, const std::string& mountPoint, bool flag) = 0;
    // A name beginning with '*' removes every archive whose name contains
    // the rest.
    virtual bool unmountArchive(const std::string& name) = 0;
    virtual void unmountAll() = 0;
    // Appends every mounted archive (no references taken).
    virtual void getArchives(std::vector<IArchive*>& out) = 0;
    virtual bool hasMounts() = 0;

    // Folders searched in order; a new one goes to the front.
    virtual const std::vector<std::string>& getSearchPaths() = 0;
    virtual void addSearchPath(const std::string& folder) = 0;
    virtual void removeSearchPath(const std::string& folder) = 0;
    virtual void clearSearchPaths() = 0;

    // The path used for writing, deleting, moving and copying.
    virtual void getWritePath(const std::string& path, std::string& out) = 0;

    // An absolute folder the operator named on the command line (the
    // overlay folder): paths below it are kept whole, as paths below the
    // roots are. A relative folder is not taken.
    virtual void addOperatorFolder(const std::string& folder) { (void)folder; }
    // Whether the path is absolute and lies below such a folder.
    virtual bool isOperatorPath(const std::string& path)
    {
        (void)path;
        return false;
    }

    virtual FileResolveMode getFileResolveMode() = 0;
    virtual void setFileResolveMode(FileResolveMode mode) = 0;

    virtual void discardNameList(std::vector<std::string>& names) = 0;

protected:
    ~IFileManager() override = default;
};

// The named singleton "FileManager" (null until it is created).
extern IFileManager* g_fileManager;

// A name that a script or console command may write: a plain path below the
// folder it is meant for (not empty, no root, no drive, no '@' root, no ".."
// component).
bool isPlainWritePath(const std::string& name);
// The name the file manager opens for such a name (see
// normalizeRelativeName: "Init.con/" and "./init.con" are "Init.con" and
// "init.con"), or "" when the name is not plain.
std::string plainWriteName(const std::string& name);

} // namespace io
