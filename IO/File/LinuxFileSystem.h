#pragma once
// The base file system: every file outside the archives, through the
// Platform file services. It reports folder changes to listeners and gives
// the root, per-user and crash-dump folders.
//
// Names on disk are matched without regard to case (PathResolver); new
// files keep the spelling given. A file opened with CreateAlways for writing
// over an existing file, and every writeFile, is written to a temporary file
// beside it that replaces the file only once every byte and the close
// succeeded; the stream's close answers whether that happened. Plain opens
// for reading or for writing are buffered.

#include "IO/File/IFileChangeManager.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/PathResolver.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class DirectoryWatcher;
}

namespace io {

class LinuxFileSystem final : public IFileSystem, public IFileChangeNotifier {
public:
    // Buffer of a plain read: the file size, at most this.
    static constexpr std::uint32_t kMaxBufferSize = 0x80000;

    LinuxFileSystem();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    void initialize() override;
    bool wasLastOpenFromArchive() override;
    IStream* open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags) override;
    bool exists(const std::string& path) override;
    bool deleteFile(const std::string& path) override;
    bool moveFile(const std::string& from, const std::string& to) override;
    bool copyFile(const std::string& from, const std::string& to, bool failIfExists) override;
    bool readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead) override;
    bool writeFile(const std::string& path, const void* data, std::uint32_t size, bool overwrite) override;
    std::uint32_t findFiles(const std::string& folder, bool recursive, std::vector<FileInfo>& out) override;
    bool getFileInfo(const std::string& path, FileInfo& out) override;
    bool compareFileTime(const std::string& a, const std::string& b) override;
    bool getFullFileName(std::string& path) override;
    void update() override;
    std::string getHomeDirectory() override;
    std::string getRootDirectory() override;

    bool addListener(IFileChangeListener* listener, const std::string& folder, bool watchSubtree,
                     std::uint32_t filter) override;
    void removeListener(IFileChangeListener* listener) override;

    // The crash-dump folder (home + "/dmp/"), created on every call.
    std::string getDumpFolder();

    // Used by the file streams.
    PathResolver& resolver() { return m_resolver; }

private:
    ~LinuxFileSystem() override;

    struct Watch {
        IFileChangeListener* listener = nullptr;
        std::string folder;
        bool watchSubtree = false;
        std::uint32_t filter = 0;
        int id = -1;
    };

    bool findFileOnDisc(const std::string& path, FileInfo& out, std::string* resolved = nullptr);
    // The path to create: existing folders resolved, missing ones made; ""
    // when a missing folder cannot be made.
    std::string prepareCreation(const std::string& path);
    void listFolder(const std::string& folder, const std::string& prefix, bool recursive, int depth,
                    std::vector<FileInfo>& out);
    bool copyTree(const std::string& from, const std::string& to, int depth);

    int m_refCount = 1;
    PathResolver m_resolver;
    std::vector<Watch> m_watches;
    std::unique_ptr<platform::DirectoryWatcher> m_watcher;
};

void* createLinuxFileSystem(int interfaceId, core::IRefCounted* outer);

} // namespace io
