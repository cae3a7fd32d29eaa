#pragma once
// The one place through which files are opened, listed and inspected: a
// file lives in a mounted archive or in one of the search folders on disk
// served by the base file system.
//
// Paths from content, scripts and the network are relative: a leading '/'
// is dropped and a path that climbs out of its folder ("..") is never
// served. Absolute paths are kept only below the root, the per-user folder,
// an absolute search folder or a folder the operator named.

#include "Core/IRefCounted.h"
#include "IO/File/IFileSystem.h"

#include <map>
#include <string>
#include <vector>

namespace io {

class FileManager final : public core::RefCounted<IFileManager> {
public:
    FileManager();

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

    std::string resolveExisting(const std::string& path, bool skipArchives) override;
    void setFileSystem(IFileSystem* fileSystem) override;
    IFileSystem* getFileSystem() override;
    void addArchiveHandler(IArchiveHandler* handler) override;
    void removeArchiveHandler(IArchiveHandler* handler) override;
    bool addPathAlias(const std::string& from, const std::string& to) override;
    bool removePathAlias(const std::string& from, const std::string& to) override;
    bool notUsed(const std::string& a, const std::string& b) override;
    bool removeNamedEntry(const std::string& name) override;
    IArchive* openArchive(const std::string& path, bool flag) override;
    void setMountingAllowed(bool allowed) override;
    IArchive* mountArchive(const std::string& archivePath, const std::string& mountPoint, bool flag) override;
    bool unmountArchive(const std::string& name) override;
    void unmountAll() override;
    void getArchives(std::vector<IArchive*>& out) override;
    bool hasMounts() override;
    const std::vector<std::string>& getSearchPaths() override;
    void addSearchPath(const std::string& folder) override;
    void removeSearchPath(const std::string& folder) override;
    void clearSearchPaths() override;
    void getWritePath(const std::string& path, std::string& out) override;
    void addOperatorFolder(const std::string& folder) override;
    bool isOperatorPath(const std::string& path) override;
    FileResolveMode getFileResolveMode() override;
    void setFileResolveMode(FileResolveMode mode) override;
    void discardNameList(std::vector<std::string>& names) override;

private:
    ~FileManager() override;

    struct LessFolded {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using ArchiveList = std::vector<IArchive*>;

    // Path handling (see the header comment).
    bool isAbsolute(const std::string& path);
    bool isTrustedAbsolute(const std::string& path);
    std::string normalize(const std::string& path);
    std::string resolveRoots(const std::string& base, const std::string& path);
    const ArchiveList* findMount(const std::string& folder);
    const std::string& rootFolder();
    const std::string& homeFolder();
    void rebuildHandlerExtensions();

    std::map<std::string, ArchiveList, LessFolded> m_mounts;
    IFileSystem* m_baseSystem = nullptr;
    std::vector<IArchiveHandler*> m_archiveHandlers;
    std::vector<std::string> m_namedEntries;
    std::multimap<std::string, std::string> m_pathAliases;
    std::string m_handlerExtensions;
    std::vector<std::string> m_searchPaths;
    // Absolute folders from the command line, each with a trailing '/'.
    std::vector<std::string> m_operatorFolders;
    FileResolveMode m_fileResolveMode = FRM_Any;
    bool m_lastOpenFromArchive = false;
    bool m_mountingAllowed = false;
    // The base system's root and home folders, read when first needed.
    std::string m_rootFolder;
    std::string m_homeFolder;
    bool m_haveRoot = false;
    bool m_haveHome = false;
};

void* createFileManager(int interfaceId, core::IRefCounted* outer);

} // namespace io
