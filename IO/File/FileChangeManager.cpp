/*
 * Tells clients when a file they registered gets a new last-write time. registerFile records the
 * file under its folder and listens to that folder once; onDirectoryChanged only notes the folder
 * and the time of the notice. update has to be called regularly: it picks a folder whose notices
 * have stopped for the delay and has processFolder compare the stored times with those on disk.
 * Callbacks may register and unregister files, which m_changed signals to the running scan. The
 * manager starts disabled, and update does nothing until setEnabled(true).
 */
#include "IO/File/FileChangeManager.h"

#include "Core/ClassManager.h"
#include "Core/StringUtils.h"
#include "Core/System.h"
#include "IO/File/IFileSystem.h"
#include "Platform/Clock.h"

#include <algorithm>

namespace io {

IFileChangeManager* g_fileChangeManager = nullptr;

namespace {

// The engine clock in seconds.
double now()
{
    if (core::g_system)
        return core::g_system->getTime();
    return static_cast<double>(platform::tickCounter()) / static_cast<double>(platform::ticksPerSecond());
}

// The folder of a path with '/' and no trailing separator.
std::string folderKey(const std::string& path)
{
    std::string folder = core::appendSeparatorCopy(core::getDirectory(withSlashes(path), '/'), '/');
    if (!folder.empty())
        folder.pop_back();
    return folder;
}

// Zero stands for a file whose info can't be had, so a deletion or a reappearance also shows up as
// a changed time.
std::uint64_t lastWriteOf(const std::string& path)
{
    FileInfo info;
    if (!g_fileManager || !g_fileManager->getFileInfo(path, info))
        return 0;
    return info.lastWriteTime.value();
}

} // namespace

FileChangeManager::~FileChangeManager()
{
    // Each watch holds one reference on its client, taken in registerFile.
    for (auto& folder : m_registry) {
        for (Watch& watch : folder.second)
            watch.client->release();
    }
}

int FileChangeManager::addRef()
{
    return ++m_refCount;
}

int FileChangeManager::getRefCount()
{
    return m_refCount;
}

int FileChangeManager::release()
{
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* FileChangeManager::queryInterface(int interfaceId)
{
    // The two bases sit at different addresses in the object, so each id needs the cast to its own
    // interface before the pointer becomes void*.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdFileChangeManager)
        return static_cast<IFileChangeManager*>(this);
    if (interfaceId == kIdFileChangeListener)
        return static_cast<IFileChangeListener*>(this);
    return nullptr;
}

std::string FileChangeManager::registerFile(IFileChangeClient* client, const std::string& path, std::int32_t value)
{
    if (!client || path.empty() || !g_fileManager)
        return {};
    const std::string resolved = withSlashes(g_fileManager->resolveExisting(path, false));
    if (resolved.empty())
        return {};
    const std::string folder = folderKey(resolved);

    const bool watched = std::any_of(m_watchedFolders.begin(), m_watchedFolders.end(),
                                     [&](const std::string& f) { return equalsFolded(f, folder); });
    if (!watched) {
        IFileSystem* fileSystem = g_fileManager->getFileSystem();
        auto* notifier =
            fileSystem ? static_cast<IFileChangeNotifier*>(fileSystem->queryInterface(kIdFileChangeNotifier)) : nullptr;
        // A folder that can't be watched fails the registration before the client is referenced,
        // so there is nothing to undo.
        if (!notifier || !notifier->addListener(static_cast<IFileChangeListener*>(this), folder, false, FCFLastWrite))
            return {};
        m_watchedFolders.push_back(folder);
    }

    client->addRef();
    // The present write time is the baseline: only later changes are reported.
    m_registry[folder].push_back(Watch{client, core::getFileName(resolved), value, lastWriteOf(resolved)});
    m_changed = true;
    return resolved;
}

void FileChangeManager::unregisterClient(IFileChangeClient* client)
{
    unregisterFile(client, std::string());
}

// An empty path removes every watch of the client and returns true even if there was none. Any
// other path isn't resolved again, so it should be the one registerFile returned.
bool FileChangeManager::unregisterFile(IFileChangeClient* client, const std::string& path)
{
    auto removeFrom = [&](std::vector<Watch>& list, const std::string* fileName) {
        bool removed = false;
        for (auto it = list.begin(); it != list.end();) {
            if (it->client == client && (!fileName || equalsFolded(it->fileName, *fileName))) {
                // The entry leaves the list before the release, which may run the client's own
                // code.
                IFileChangeClient* held = it->client;
                it = list.erase(it);
                held->release();
                m_changed = true;
                removed = true;
            } else {
                ++it;
            }
        }
        return removed;
    };
    if (path.empty()) {
        for (auto& folder : m_registry)
            removeFrom(folder.second, nullptr);
        m_changed = true;
        return true;
    }
    auto found = m_registry.find(folderKey(path));
    if (found == m_registry.end())
        return false;
    const std::string fileName = core::getFileName(withSlashes(path));
    return removeFrom(found->second, &fileName);
}

void FileChangeManager::setEnabled(bool enabled)
{
    m_enabled = enabled;
}

bool FileChangeManager::isEnabled()
{
    return m_enabled;
}

void FileChangeManager::setDelay(float seconds)
{
    m_delay = seconds;
}

float FileChangeManager::getDelay()
{
    return m_delay;
}

bool FileChangeManager::acceptChange(const std::string&)
{
    return true;
}

void FileChangeManager::onDirectoryChanged(const std::string& folder, bool, std::uint32_t)
{
    if (m_pending.size() >= kMaxPendingFolders)
        return;
    const double time = now();
    // A repeated notice restarts the wait instead of adding an entry.
    for (Pending& pending : m_pending) {
        if (equalsFolded(pending.folder, folder)) {
            pending.time = time;
            return;
        }
    }
    m_pending.push_back(Pending{folder, time});
}

void FileChangeManager::update()
{
    if (!m_enabled)
        return;
    const double time = now();
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        // With a notice at 5.0 s and a delay of 0.1 s, a call at 5.05 s leaves the folder waiting
        // and one at 5.2 s handles it. One folder is handled per call.
        if (it->time + m_delay < time) {
            // Copied and erased first: the scan runs callbacks that may lead to new pending
            // folders and invalidate the iterator.
            const std::string folder = it->folder;
            m_pending.erase(it);
            processFolder(folder);
            return;
        }
    }
}

void FileChangeManager::processFolder(const std::string& rawFolder)
{
    std::string folder = withSlashes(rawFolder);
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    m_changed = false;
    bool restart = true;
    while (restart) {
        restart = false;
        auto found = m_registry.find(folder);
        if (found == m_registry.end())
            return;
        for (std::size_t i = 0; i < found->second.size(); ++i) {
            Watch& watch = found->second[i];
            const std::string full = folder.empty() ? watch.fileName : folder + "/" + watch.fileName;
            const std::uint64_t time = lastWriteOf(full);
            if (time == watch.lastWrite)
                continue;
            // Stored before the callback, so a restarted scan doesn't report the same change
            // twice.
            watch.lastWrite = time;
            if (acceptChange(full)) {
                // The watch reference may dangle once the callback edits the list, so its fields
                // are copied, and the extra reference keeps the client alive if it unregisters
                // itself.
                IFileChangeClient* client = watch.client;
                const std::int32_t value = watch.value;
                client->addRef();
                client->onFileChanged(full, value);
                client->release();
            }
            if (m_changed) {
                // A callback changed the registrations: start over.
                m_changed = false;
                restart = true;
                break;
            }
        }
    }
}

void* createFileChangeManager(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IFileChangeManager*>(new FileChangeManager()), interfaceId);
}

} // namespace io
