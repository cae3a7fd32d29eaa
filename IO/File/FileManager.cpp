/*
 * Finds files in mounted archives and on disk, and mounts the archives. Reading takes a path
 * through resolveRoots and normalize, asks the archives that findMount gives for its folder, then
 * tries the base file system below each search path in order; the first hit wins. Writing, moving
 * and deleting go through getWritePath instead, which yields one place on disk or an empty string
 * as a refusal. A ".." left after normalizing makes both ways refuse the path. setFileSystem has
 * to come before disk access, and m_searchPaths sets the read order and, by its first entry, the
 * write target.
 */
#include "IO/File/FileManager.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/LoadStat.h"
#include "Core/StringUtils.h"
#include "IO/File/IArchive.h"
#include "IO/File/PathResolver.h"
#include "IO/File/Stream.h"

#include <algorithm>
#include <unordered_set>

namespace io {

IFileManager* g_fileManager = nullptr;

namespace {

const std::string kHomeRoot = "@HOME@";
const std::string kRootRoot = "@ROOT@";
const std::string kContentFolder = "qv7/content/";

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A path that names no file below its root ("", "/", "./"): writing,
// moving or deleting it would act on the root folder itself.
bool namesNoFile(const std::string& path)
{
    for (char c : path) {
        if (c != '/' && c != '.')
            return false;
    }
    return true;
}

// A folder path without "." components, doubled or trailing slashes.
std::string canonicalFolder(const std::string& path)
{
    // The leading slash is kept, so "/a" and "a" stay different folders.
    std::string out = !path.empty() && path[0] == '/' ? "/" : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        // Empty and "." parts are dropped: "/a//./b/" becomes "/a/b". A ".." is kept as it is.
        if (!part.empty() && part != ".") {
            if (!out.empty() && out.back() != '/')
                out += '/';
            out += part;
        }
        start = end + 1;
    }
    return out;
}

// The same folder, however either is spelt.
bool sameFolder(const std::string& a, const std::string& b)
{
    return canonicalFolder(a) == canonicalFolder(b);
}

// True when a component of the path is "..": such a path could leave the
// folder it is meant for.
bool climbsOut(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos)
            slash = path.size();
        // Only a whole component counts: "a/../b" matches, "a..b/c" doesn't.
        if (slash - start == 2 && path.compare(start, 2, "..") == 0)
            return true;
        start = slash + 1;
    }
    return false;
}

// The first occurrence of the content folder, found without regard to case,
// is removed.
std::string stripContentFolder(const std::string& path)
{
    // The offset found in the folded text is used on the original, which requires that foldCase
    // keeps every character at its place. "QV7/Content/maps/a.map" becomes "maps/a.map".
    const std::string folded = foldCase(path);
    const auto at = folded.find(kContentFolder);
    if (at == std::string::npos)
        return path;
    std::string stripped = path;
    stripped.erase(at, kContentFolder.size());
    return stripped;
}

// The text up to the last separator, with a trailing '/'.
std::string folderOf(const std::string& path)
{
    return core::appendSeparatorCopy(core::getDirectory(path, '/'), '/');
}

// With '/' and a trailing '/' (an empty folder stays empty).
std::string prepareFolder(const std::string& folder)
{
    std::string prepared = withSlashes(folder);
    core::appendSeparator(prepared, '/');
    return prepared;
}

void loadProgressStep()
{
    if (core::g_loadStat)
        core::g_loadStat->addProgress(1);
}

void loadRestoreText()
{
    if (core::g_loadStat)
        core::g_loadStat->restoreText();
}

void countFileLookup()
{
    if (core::g_loadStat)
        core::g_loadStat->countFileLookup();
}

bool hasWord(const std::string& words, const std::string& word)
{
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t blank = words.find(' ', start);
        if (blank == std::string::npos)
            blank = words.size();
        // Whole words only: "ZIP" isn't found in "ZIPX PAK". An empty word, as from a file without
        // extension, matches nothing, because empty stretches between blanks are skipped.
        if (blank > start && words.compare(start, blank - start, word) == 0)
            return true;
        start = blank + 1;
    }
    return false;
}

} // namespace

bool FileManager::LessFolded::operator()(const std::string& a, const std::string& b) const
{
    return compareFolded(a, b) < 0;
}

FileManager::FileManager()
{
    // The empty search path hands paths to the base system without a prefix; addSearchPath puts
    // others before it.
    m_searchPaths.emplace_back();
}

FileManager::~FileManager()
{
    // Archives go first, since they were opened by the handlers on top of the base system; that is
    // released last.
    unmountAll();
    for (IArchiveHandler* handler : m_archiveHandlers)
        handler->release();
    m_archiveHandlers.clear();
    m_namedEntries.clear();
    m_pathAliases.clear();
    m_searchPaths.clear();
    if (m_baseSystem)
        m_baseSystem->release();
}

void* FileManager::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdFileSystem || interfaceId == kIdFileManager)
        return static_cast<IFileManager*>(this);
    return nullptr;
}

// --- paths -------------------------------------------------------------------

const std::string& FileManager::rootFolder()
{
    // Fetched once and kept until setFileSystem clears it; without a base system nothing is
    // cached, so a later call tries again.
    if (!m_haveRoot && m_baseSystem) {
        m_rootFolder = m_baseSystem->getRootDirectory();
        m_haveRoot = true;
    }
    return m_rootFolder;
}

const std::string& FileManager::homeFolder()
{
    if (!m_haveHome && m_baseSystem) {
        m_homeFolder = m_baseSystem->getHomeDirectory();
        m_haveHome = true;
    }
    return m_homeFolder;
}

bool FileManager::isTrustedAbsolute(const std::string& path)
{
    // Accepts an absolute path that lies in an absolute search path, the root or home folder or an
    // operator folder.
    if (path.empty() || path[0] != '/' || climbsOut(path))
        return false;
    auto below = [&](const std::string& folder) {
        if (folder.empty() || folder[0] != '/')
            return false;
        if (folder == "/")
            return true;
        // The match has to end at a component: "/data" takes in "/data" and "/data/a" but not
        // "/database".
        return startsWith(path, folder) &&
               (path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/');
    };
    for (const std::string& searchPath : m_searchPaths) {
        if (below(searchPath))
            return true;
    }
    return below(rootFolder()) || below(homeFolder()) || isOperatorPath(path);
}

// Stores an absolute folder with its trailing '/', which lets isOperatorPath compare by prefix
// without matching "/database" for "/data". Relative folders and those with ".." are ignored
// silently, and a repeated one is stored once.
void FileManager::addOperatorFolder(const std::string& folder)
{
    std::string prepared = withSlashes(folder);
    if (prepared.empty() || prepared[0] != '/' || climbsOut(prepared))
        return;
    if (prepared.back() != '/')
        prepared += '/';
    if (std::find(m_operatorFolders.begin(), m_operatorFolders.end(), prepared) == m_operatorFolders.end())
        m_operatorFolders.push_back(prepared);
}

bool FileManager::isOperatorPath(const std::string& path)
{
    const std::string p = withSlashes(path);
    if (p.empty() || p[0] != '/' || climbsOut(p))
        return false;
    for (const std::string& folder : m_operatorFolders) {
        if (folder == "/" || startsWith(p, folder))
            return true;
    }
    return false;
}

bool FileManager::isAbsolute(const std::string& path)
{
    return core::isAbsolutePath(path) || isTrustedAbsolute(path);
}

std::string FileManager::normalize(const std::string& path)
{
    std::string normalized = withSlashes(path);
    // The part behind the leading '/' is normalized by itself and the slash put back, so that an
    // accepted absolute path stays absolute. One that isTrustedAbsolute turns down falls through
    // and is normalized like a relative path.
    if (!normalized.empty() && normalized[0] == '/') {
        std::string rest = normalized.substr(1);
        core::normalizePath(rest);
        const std::string absolute = "/" + rest;
        if (isTrustedAbsolute(absolute))
            return absolute;
    }
    core::normalizePath(normalized);
    return normalized;
}

// Puts base before a relative path, or between a root marker's folder and the rest: with home "/h"
// and base "data/", "@HOME@/a.txt" gives "/h/data/a.txt". An absolute path is returned without
// base, and a path that climbs out of its root gives an empty string.
std::string FileManager::resolveRoots(const std::string& base, const std::string& path)
{
    const std::string p = withSlashes(path);
    if (isAbsolute(p))
        return p;
    std::string prefix;
    std::string rest = p;
    if (startsWith(p, kHomeRoot) || startsWith(p, kRootRoot)) {
        // Both markers are 6 characters long; 7 drops the '/' behind them as well, and the minimum
        // covers a path that ends right after the marker.
        prefix = (startsWith(p, kHomeRoot) ? homeFolder() : rootFolder()) + "/";
        // What follows a root stays below it.
        rest = p.substr(std::min<std::size_t>(7, p.size()));
        core::normalizePath(rest);
        if (climbsOut(rest))
            return {};
    }
    return prefix + base + rest;
}

// Gives the archives of the first mount point that folder starts with, without regard to case. An
// empty folder or an empty archive list gives null, so callers can go straight on to the disk.
const FileManager::ArchiveList* FileManager::findMount(const std::string& folder)
{
    if (m_mounts.empty() || folder.empty())
        return nullptr;
    for (const auto& mount : m_mounts) {
        if (startsWithFolded(folder, mount.first))
            return mount.second.empty() ? nullptr : &mount.second;
    }
    return nullptr;
}

// out stays empty when the path is refused, so callers test that before using it. The three cases
// are a path already below the first search path or accepted as absolute, one with a root marker,
// and a relative one, which lands below the first search path.
void FileManager::getWritePath(const std::string& path, std::string& out)
{
    out.clear();
    const std::string p = withSlashes(path);
    const std::string first = m_searchPaths.empty() ? std::string() : m_searchPaths.front();
    std::string result;
    if ((!first.empty() && startsWithFolded(p, first)) || isTrustedAbsolute(p)) {
        result = p;
    } else if (startsWith(p, kRootRoot) || startsWith(p, kHomeRoot)) {
        // What follows a root stays below it.
        std::string rest = p.substr(6);
        core::normalizePath(rest);
        if (climbsOut(rest) || namesNoFile(rest))
            return;
        result = (startsWith(p, kRootRoot) ? rootFolder() : homeFolder()) + "/" + rest;
    } else {
        std::string relative = p;
        core::normalizePath(relative);
        if (climbsOut(relative) || namesNoFile(relative))
            return;
        result = normalize(first + p);
    }
    // Checked again, because the first case takes the path as given and joining can bring in a
    // ".." from the search path.
    if (result.empty() || climbsOut(result))
        return;
    // A root or search folder itself is never a file to write, move or delete.
    if (sameFolder(result, rootFolder()) || sameFolder(result, homeFolder()))
        return;
    for (const std::string& searchPath : m_searchPaths) {
        if (sameFolder(result, searchPath))
            return;
    }
    out = result;
}

// --- IFileSystem ---------------------------------------------------------------

void FileManager::initialize() {}

bool FileManager::wasLastOpenFromArchive()
{
    return m_lastOpenFromArchive;
}

IStream* FileManager::open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags)
{
    if (!m_baseSystem)
        return nullptr;
    // Anything but reading an existing file needs a place on disk to write to, so archives are not
    // asked, and m_lastOpenFromArchive keeps its value.
    if (!(mode == FileOpenMode::OpenExisting && access == FileAccess::Read)) {
        std::string writePath;
        getWritePath(path, writePath);
        if (writePath.empty())
            return nullptr;
        loadProgressStep();
        return m_baseSystem->open(writePath, mode, access, flags);
    }

    const std::string p = stripContentFolder(normalize(resolveRoots("", path)));
    m_lastOpenFromArchive = false;
    if (p.empty() || climbsOut(p))
        return nullptr;
    // The archives of a mount are asked in the order they were mounted, and a hit there hides a
    // file of the same name on disk.
    if (const ArchiveList* archives = findMount(folderOf(p))) {
        for (IArchive* archive : *archives) {
            if (IStream* stream = archive->open(p, FileOpenMode::OpenExisting, access, flags)) {
                loadRestoreText();
                loadProgressStep();
                m_lastOpenFromArchive = true;
                return stream;
            }
        }
    }
    // In this mode the disk is still tried for two kinds of path: those naming a root marker,
    // which is looked for in the path as given because p has it expanded, and ".png" files with at
    // least one character before the extension.
    if (m_fileResolveMode == FRM_ArchivesOnly) {
        const bool namesRoot = path.find(kHomeRoot) != std::string::npos || path.find(kRootRoot) != std::string::npos;
        const bool isImage = path.size() >= 5 && equalsFolded(path.substr(path.size() - 4), ".png");
        if (!namesRoot && !isImage)
            return nullptr;
    }
    for (const std::string& searchPath : m_searchPaths) {
        m_lastOpenFromArchive = false;
        if (IStream* stream = m_baseSystem->open(resolveRoots(searchPath, p), FileOpenMode::OpenExisting, access,
                                                 flags)) {
            loadRestoreText();
            loadProgressStep();
            return stream;
        }
    }
    return nullptr;
}

// The result tells where the file was found: the normalized name for an archive, the name joined
// with its search path for the disk, and an empty string if there is none. mountArchive sets
// skipArchives, as it needs the archive file itself on disk.
std::string FileManager::resolveExisting(const std::string& path, bool skipArchives)
{
    const std::string stripped = stripContentFolder(withSlashes(path));
    if (stripped.empty())
        return {};
    countFileLookup();
    const std::string p = normalize(stripped);
    if (p.empty() || climbsOut(p))
        return {};
    if (!skipArchives) {
        if (const ArchiveList* archives = findMount(folderOf(p))) {
            for (IArchive* archive : *archives) {
                if (archive->exists(p))
                    return p;
            }
        }
    }
    if (!m_baseSystem)
        return {};
    for (const std::string& searchPath : m_searchPaths) {
        const std::string q = normalize(resolveRoots(searchPath, stripped));
        if (!q.empty() && !climbsOut(q) && m_baseSystem->exists(q))
            return q;
    }
    return {};
}

bool FileManager::exists(const std::string& path)
{
    return !resolveExisting(path, false).empty();
}

bool FileManager::deleteFile(const std::string& path)
{
    std::string writePath;
    getWritePath(path, writePath);
    return m_baseSystem && !writePath.empty() && m_baseSystem->deleteFile(writePath);
}

bool FileManager::moveFile(const std::string& from, const std::string& to)
{
    // Both ends are resolved as write paths, so the source is not searched for in archives or in
    // later search paths. copyFile does the same.
    std::string source;
    std::string target;
    getWritePath(from, source);
    getWritePath(to, target);
    return m_baseSystem && !source.empty() && !target.empty() && m_baseSystem->moveFile(source, target);
}

bool FileManager::copyFile(const std::string& from, const std::string& to, bool failIfExists)
{
    std::string source;
    std::string target;
    getWritePath(from, source);
    getWritePath(to, target);
    return m_baseSystem && !source.empty() && !target.empty() && m_baseSystem->copyFile(source, target, failIfExists);
}

bool FileManager::readFile(const std::string& path, void* buffer, std::uint32_t capacity, std::uint32_t& bytesRead)
{
    bytesRead = 0;
    const std::string p = normalize(resolveRoots("", path));
    if (p.empty() || climbsOut(p))
        return false;
    if (const ArchiveList* archives = findMount(folderOf(p))) {
        for (IArchive* archive : *archives) {
            if (archive->readFile(p, buffer, capacity, bytesRead)) {
                loadProgressStep();
                return true;
            }
        }
    }
    if (!m_baseSystem)
        return false;
    for (const std::string& searchPath : m_searchPaths) {
        if (m_baseSystem->readFile(resolveRoots(searchPath, p), buffer, capacity, bytesRead)) {
            loadProgressStep();
            return true;
        }
    }
    // A failed attempt may have set the count, so it is cleared again.
    bytesRead = 0;
    return false;
}

bool FileManager::writeFile(const std::string& path, const void* data, std::uint32_t size, bool overwrite)
{
    loadProgressStep();
    std::string writePath;
    getWritePath(path, writePath);
    return m_baseSystem && !writePath.empty() && m_baseSystem->writeFile(writePath, data, size, overwrite);
}

std::uint32_t FileManager::findFiles(const std::string& folder, bool recursive, std::vector<FileInfo>& out)
{
    if (folder.empty())
        return 0;
    out.clear();
    countFileLookup();
    const std::string d = prepareFolder(folder);
    if (climbsOut(normalize(d)))
        return 0;

    // Mount points that contain the folder come first, then those below it. For "maps/a/" that
    // puts "maps/" ahead of "maps/a/b/", and the order matters because the first file of a name is
    // the one kept.
    std::vector<const ArchiveList*> lists;
    for (const auto& mount : m_mounts) {
        if (startsWithFolded(d, mount.first))
            lists.push_back(&mount.second);
    }
    for (const auto& mount : m_mounts) {
        // The length test keeps out a mount point equal to the folder, which the first loop has
        // added already.
        if (mount.first.size() > d.size() && startsWithFolded(mount.first, d))
            lists.push_back(&mount.second);
    }

    std::unordered_set<std::string> seen;
    auto addUnseen = [&](std::vector<FileInfo>& found) {
        for (FileInfo& info : found) {
            if (seen.insert(foldCase(info.name)).second)
                out.push_back(std::move(info));
        }
    };
    std::vector<FileInfo> found;
    for (const ArchiveList* list : lists) {
        for (IArchive* archive : *list) {
            archive->findFiles(d, recursive, found);
            addUnseen(found);
        }
    }
    // The disk is searched only if no mount point contains the folder or lies below it. Later
    // search paths then add only names that earlier ones lack.
    if (out.empty() && lists.empty() && m_baseSystem) {
        for (const std::string& searchPath : m_searchPaths) {
            // An empty resolution is a refused root ("@ROOT@/.."), never
            // the current folder.
            const std::string resolved = resolveRoots(searchPath, d);
            if (resolved.empty())
                continue;
            const std::string onDisk = normalize(resolved);
            if (climbsOut(onDisk))
                continue;
            m_baseSystem->findFiles(onDisk.empty() ? std::string("./") : onDisk, recursive, found);
            addUnseen(found);
        }
    }
    return static_cast<std::uint32_t>(out.size());
}

bool FileManager::getFileInfo(const std::string& path, FileInfo& out)
{
    loadRestoreText();
    const std::string p = stripContentFolder(normalize(path));
    if (!p.empty() && !climbsOut(p)) {
        if (const ArchiveList* archives = findMount(folderOf(p))) {
            const std::string asGiven = withSlashes(path);
            for (IArchive* archive : *archives) {
                if (archive->getFileInfo(asGiven, out)) {
                    out.name = path;
                    return true;
                }
            }
        }
    }
    if (m_baseSystem) {
        for (const std::string& searchPath : m_searchPaths) {
            const std::string q = normalize(resolveRoots(searchPath, path));
            if (!q.empty() && !climbsOut(q) && m_baseSystem->getFileInfo(q, out))
                return true;
        }
    }
    // Clears what a failed lookup may have left behind, so the caller gets default values along
    // with the false.
    out = FileInfo();
    return false;
}

// True when a is at least as new as b, equal times included; false also if either file is missing,
// so false alone doesn't mean that a is older.
bool FileManager::compareFileTime(const std::string& a, const std::string& b)
{
    FileInfo first;
    FileInfo second;
    if (!getFileInfo(a, first) || !getFileInfo(b, second))
        return false;
    return first.lastWriteTime.value() >= second.lastWriteTime.value();
}

bool FileManager::getFullFileName(std::string&)
{
    return false;
}

void FileManager::update()
{
    if (m_baseSystem)
        m_baseSystem->update();
}

std::string FileManager::getHomeDirectory()
{
    return m_baseSystem ? m_baseSystem->getHomeDirectory() : std::string();
}

std::string FileManager::getRootDirectory()
{
    return m_baseSystem ? m_baseSystem->getRootDirectory() : std::string();
}

// --- IFileManager ------------------------------------------------------------

void FileManager::setFileSystem(IFileSystem* fileSystem)
{
    // The new reference is taken before the old one is dropped, so setting the same file system
    // again can't destroy it in between.
    if (fileSystem)
        fileSystem->addRef();
    if (m_baseSystem)
        m_baseSystem->release();
    m_baseSystem = fileSystem;
    // The cached folders came from the old system and are fetched anew on the next use.
    m_haveRoot = m_haveHome = false;
    m_rootFolder.clear();
    m_homeFolder.clear();
    if (m_baseSystem)
        m_baseSystem->initialize();
}

IFileSystem* FileManager::getFileSystem()
{
    return m_baseSystem;
}

void FileManager::rebuildHandlerExtensions()
{
    std::string text;
    for (IArchiveHandler* handler : m_archiveHandlers)
        text += handler->getExtensions() + " ";
    m_handlerExtensions = core::toUpper(text);
}

void FileManager::addArchiveHandler(IArchiveHandler* handler)
{
    if (!handler)
        return;
    // The manager holds this reference until removeArchiveHandler or its destructor.
    handler->addRef();
    m_archiveHandlers.push_back(handler);
    rebuildHandlerExtensions();
}

void FileManager::removeArchiveHandler(IArchiveHandler* handler)
{
    auto found = std::find(m_archiveHandlers.begin(), m_archiveHandlers.end(), handler);
    if (found != m_archiveHandlers.end()) {
        m_archiveHandlers.erase(found);
        handler->release();
    }
    rebuildHandlerExtensions();
}

namespace {

std::string prepareAlias(const std::string& prefix)
{
    std::string prepared = prepareFolder(prefix);
    return prepared == "/" ? std::string() : prepared;
}

} // namespace

bool FileManager::addPathAlias(const std::string& from, const std::string& to)
{
    m_pathAliases.emplace(prepareAlias(from), prepareAlias(to));
    return true;
}

bool FileManager::removePathAlias(const std::string& from, const std::string& to)
{
    const std::string a = prepareAlias(from);
    const std::string b = prepareAlias(to);
    for (auto it = m_pathAliases.begin(); it != m_pathAliases.end(); ++it) {
        // Both halves of the pair have to match, without regard to case; one entry is removed per
        // call.
        if (equalsFolded(it->first, a) && equalsFolded(it->second, b)) {
            m_pathAliases.erase(it);
            return true;
        }
    }
    return false;
}

bool FileManager::notUsed(const std::string&, const std::string&)
{
    return true;
}

bool FileManager::removeNamedEntry(const std::string& name)
{
    for (auto it = m_namedEntries.begin(); it != m_namedEntries.end(); ++it) {
        if (equalsFolded(*it, name)) {
            m_namedEntries.erase(it);
            return true;
        }
    }
    return false;
}

IArchive* FileManager::openArchive(const std::string& path, bool flag)
{
    const std::string extension = core::toUpper(core::getFileExtension(path));
    // Handlers are asked in the order they were added. One that claims the extension may still
    // fail to open the file, and the next is then tried.
    for (IArchiveHandler* handler : m_archiveHandlers) {
        if (!hasWord(core::toUpper(handler->getExtensions()), extension))
            continue;
        if (IArchive* archive = handler->openArchive(path, m_baseSystem, flag))
            return archive;
    }
    return nullptr;
}

void FileManager::setMountingAllowed(bool allowed)
{
    m_mountingAllowed = allowed;
}

// The manager keeps the reference that openArchive returned and gives it up in unmountArchive or
// unmountAll, so a caller who wants to keep the archive needs one of its own.
IArchive* FileManager::mountArchive(const std::string& archivePath, const std::string& mountPoint, bool flag)
{
    if (!m_mountingAllowed) {
        QV_INFO << "not supported in runtime";
        return nullptr;
    }
    // The archive has to be a file on disk, and it is mounted only once: the resolved path is
    // compared with the names of the mounted ones.
    const std::string resolved = resolveExisting(archivePath, true);
    if (resolved.empty())
        return nullptr;
    for (const auto& mount : m_mounts) {
        for (IArchive* archive : mount.second) {
            if (equalsFolded(archive->getName(), resolved))
                return nullptr;
        }
    }
    const std::string name = foldCase(normalize(archivePath));
    if (name.empty() || climbsOut(name))
        return nullptr;
    for (const std::string& searchPath : m_searchPaths) {
        IArchive* archive = openArchive(resolveRoots(searchPath, name), false);
        if (!archive)
            continue;
        archive->setMountFlag(flag);
        // Mount points are stored folded and with a trailing '/': "Maps" becomes "maps/", so a
        // folder is matched whole.
        const std::string point = prepareFolder(foldCase(mountPoint));
        archive->setMountPoint(point);
        m_mounts[point].push_back(archive);
        return archive;
    }
    return nullptr;
}

bool FileManager::unmountArchive(const std::string& name)
{
    // A leading '*' unmounts every archive whose name contains the rest, so "*maps" also takes
    // "data/maps2.zip". This form returns true even when nothing matched.
    if (!name.empty() && name[0] == '*') {
        const std::string pattern = foldCase(name.substr(1));
        for (auto& mount : m_mounts) {
            ArchiveList& list = mount.second;
            for (auto it = list.begin(); it != list.end();) {
                if (foldCase((*it)->getName()).find(pattern) != std::string::npos) {
                    (*it)->release();
                    it = list.erase(it);
                } else {
                    ++it;
                }
            }
        }
        return true;
    }
    for (const std::string& searchPath : m_searchPaths) {
        // Without '*', the name has to be the full one below a search path, and only the first
        // match goes.
        const std::string full = searchPath + withSlashes(name);
        for (auto& mount : m_mounts) {
            ArchiveList& list = mount.second;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (equalsFolded((*it)->getName(), full)) {
                    (*it)->release();
                    list.erase(it);
                    return true;
                }
            }
        }
    }
    return false;
}

void FileManager::unmountAll()
{
    for (auto& mount : m_mounts) {
        for (IArchive* archive : mount.second)
            archive->release();
    }
    m_mounts.clear();
}

void FileManager::getArchives(std::vector<IArchive*>& out)
{
    // Appends to out without clearing it, and the pointers carry no reference of their own.
    for (const auto& mount : m_mounts)
        out.insert(out.end(), mount.second.begin(), mount.second.end());
}

bool FileManager::hasMounts()
{
    return !m_mounts.empty();
}

const std::vector<std::string>& FileManager::getSearchPaths()
{
    return m_searchPaths;
}

void FileManager::addSearchPath(const std::string& folder)
{
    // New paths go to the front, so the last one added is read first and becomes the write target:
    // after "a" and "b" the list is "b/", "a/" and the empty path.
    m_searchPaths.insert(m_searchPaths.begin(), prepareFolder(folder));
}

void FileManager::removeSearchPath(const std::string& folder)
{
    const std::string prepared = prepareFolder(folder);
    auto found = std::find(m_searchPaths.begin(), m_searchPaths.end(), prepared);
    if (found != m_searchPaths.end())
        m_searchPaths.erase(found);
}

void FileManager::clearSearchPaths()
{
    // The empty path from the constructor goes too; until another is added, reads find nothing on
    // disk, and relative writes go to the base system without a prefix.
    m_searchPaths.clear();
}

FileResolveMode FileManager::getFileResolveMode()
{
    return m_fileResolveMode;
}

void FileManager::setFileResolveMode(FileResolveMode mode)
{
    m_fileResolveMode = mode;
}

void FileManager::discardNameList(std::vector<std::string>&) {}

void* createFileManager(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IFileManager*>(new FileManager()), interfaceId);
}

bool isPlainWritePath(const std::string& name)
{
    return !plainWriteName(name).empty();
}

// Returns the normalized relative name, or an empty string for one that is refused: an empty name,
// one starting with '@' like the root markers, or one with a drive or scheme such as "C:/" in it.
// normalizeRelativeName decides on the rest.
std::string plainWriteName(const std::string& name)
{
    if (name.empty() || name[0] == '@')
        return {};
    if (name.find(":/") != std::string::npos || name.find(":\\") != std::string::npos)
        return {};
    std::string normalized;
    if (!normalizeRelativeName(name, normalized))
        return {};
    return normalized;
}

} // namespace io
