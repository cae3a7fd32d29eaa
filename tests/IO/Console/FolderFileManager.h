#pragma once
// A plain-folder file manager for the console tests: reads come from a
// write folder first and then from read-only folders; writes go to the write
// folder. Whether the last open came from an archive and whether mounts
// exist are set by the test.

#include "IO/File/IFileSystem.h"

#include <string>
#include <vector>

namespace io::test {

class FolderFileManager final : public IFileManager {
public:
    FolderFileManager(std::vector<std::string> readFolders, std::string writeFolder);

    int addRef() override { return ++m_refCount; }
    int getRefCount() override { return m_refCount; }
    int release() override { return --m_refCount; } // lives on the test's stack
    void* queryInterface(int) override { return nullptr; }

    void initialize() override {}
    bool wasLastOpenFromArchive() override { return m_lastOpenFromArchive; }
    IStream* open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags) override;
    bool exists(const std::string& path) override;
    bool deleteFile(const std::string&) override { return false; }
    bool moveFile(const std::string&, const std::string&) override { return false; }
    bool copyFile(const std::string&, const std::string&, bool) override { return false; }
    bool readFile(const std::string&, void*, std::uint32_t, std::uint32_t&) override { return false; }
    bool writeFile(const std::string&, const void*, std::uint32_t, bool) override { return false; }
    std::uint32_t findFiles(const std::string&, bool, std::vector<FileInfo>& out) override
    {
        out.clear();
        return 0;
    }
    bool getFileInfo(const std::string&, FileInfo&) override { return false; }
    bool compareFileTime(const std::string&, const std::string&) override { return false; }
    bool getFullFileName(std::string&) override { return false; }
    void update() override {}
    std::string getHomeDirectory() override { return m_writeFolder; }
    std::string getRootDirectory() override { return m_writeFolder; }

    std::string resolveExisting(const std::string& path, bool) override;
    void setFileSystem(IFileSystem*) override {}
    IFileSystem* getFileSystem() override { return nullptr; }
    void addArchiveHandler(IArchiveHandler*) override {}
    void removeArchiveHandler(IArchiveHandler*) override {}
    bool addPathAlias(const std::string&, const std::string&) override { return true; }
    bool removePathAlias(const std::string&, const std::string&) override { return false; }
    bool notUsed(const std::string&, const std::string&) override { return true; }
    bool removeNamedEntry(const std::string&) override { return false; }
    IArchive* openArchive(const std::string&, bool) override { return nullptr; }
    void setMountingAllowed(bool) override {}
    IArchive* mountArchive(const std::string&, const std::string&, bool) override { return nullptr; }
    bool unmountArchive(const std::string&) override { return false; }
    void unmountAll() override {}
    void getArchives(std::vector<IArchive*>&) override {}
    bool hasMounts() override { return m_hasMounts; }
    const std::vector<std::string>& getSearchPaths() override { return m_readFolders; }
    void addSearchPath(const std::string&) override {}
    void removeSearchPath(const std::string&) override {}
    void clearSearchPaths() override {}
    void getWritePath(const std::string& path, std::string& out) override { out = m_writeFolder + "/" + path; }
    FileResolveMode getFileResolveMode() override { return FRM_Any; }
    void setFileResolveMode(FileResolveMode) override {}
    void discardNameList(std::vector<std::string>&) override {}

    // What the next opens report.
    bool m_servedFromArchive = false;
    bool m_hasMounts = false;
    // Bytes that streams opened for reading claim beyond what they hold, as
    // an archive entry whose directory record lies does.
    std::uint32_t m_declaredExtra = 0;
    // Streams opened for writing answer close with false, as a file whose
    // replacement could not be committed does.
    bool m_failCommits = false;
    // Every path opened for writing, in order.
    std::vector<std::string> m_writes;

private:
    std::vector<std::string> m_readFolders;
    std::string m_writeFolder;
    bool m_lastOpenFromArchive = false;
    int m_refCount = 1;
};

} // namespace io::test
