/*
 * Turns folder watches into inotify descriptors and reports which watches saw a change. add stores
 * a watch, then addFolder registers its folder and, for a subtree, the folders below. Two watches
 * can share one kernel descriptor, so m_users maps a descriptor back to its watches while each
 * watch keeps its own descriptor set; the two sides must stay in step. poll drains the event
 * queue, matches events against the filters and extends subtrees as folders appear.
 */
#include "Platform/DirectoryWatch.h"

#include "Platform/File.h"

#include <cerrno>
#include <climits>
#include <sys/inotify.h>
#include <unistd.h>

namespace platform {

namespace {

// The top folder has depth 0, so folders at depth 64 are still watched but not listed for more.
constexpr int kMaxDepth = 64;

std::uint32_t kernelMask(unsigned filter, bool subtree)
{
    // The kernel keeps one mask per folder, and IN_MASK_ADD widens it; without it a second watch
    // on the same folder would replace the events the first one asked for.
    std::uint32_t mask = IN_ONLYDIR | IN_MASK_ADD | IN_DELETE_SELF | IN_MOVE_SELF;
    if (filter & (WatchFileName | WatchFolderName))
        mask |= IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
    if (filter & WatchAttributes)
        mask |= IN_ATTRIB;
    if (filter & WatchSize)
        mask |= IN_MODIFY;
    if (filter & WatchLastWrite)
        mask |= IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE | IN_DELETE;
    // A subtree needs these events to discover new folders, whatever its filter; poll keeps them
    // out of the report when the filter does not ask for them.
    if (subtree)
        mask |= IN_CREATE | IN_MOVED_TO;
    return mask;
}

// The filter bits an event answers to.
unsigned filterOf(std::uint32_t mask)
{
    if (mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF))
        return ~0u;
    const bool folder = (mask & IN_ISDIR) != 0;
    unsigned bits = 0;
    // A new file answers to WatchFileName and WatchLastWrite, a new folder to WatchFolderName
    // alone.
    if (mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO))
        bits |= (folder ? WatchFolderName : WatchFileName) | (folder ? 0u : WatchLastWrite);
    if (mask & IN_ATTRIB)
        bits |= WatchAttributes | (folder ? 0u : WatchLastWrite);
    if (mask & IN_MODIFY)
        bits |= WatchSize | WatchLastWrite;
    if (mask & IN_CLOSE_WRITE)
        bits |= WatchLastWrite;
    return bits;
}

} // namespace

DirectoryWatcher::DirectoryWatcher()
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

DirectoryWatcher::~DirectoryWatcher()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

// The watch must already be in m_watches with its filter set. The result speaks for this folder
// only: a sub-folder that cannot be watched is passed over.
bool DirectoryWatcher::addFolder(int id, const std::string& folder, int depth)
{
    Watch& watch = m_watches[id];
    const std::string path = folder.empty() ? std::string(".") : folder;
    const int wd = inotify_add_watch(m_fd, path.c_str(), kernelMask(watch.filter, watch.subtree));
    if (wd < 0)
        return false;
    watch.descriptors.insert(wd);
    m_folders[wd] = path;
    m_users[wd].insert(id);
    // Listing comes after the kernel watch, so a folder made in between shows up in the listing,
    // as an event or as both; the sets absorb the repeat.
    if (watch.subtree && depth < kMaxDepth) {
        std::vector<DirectoryEntry> entries;
        if (listDirectory(path, entries)) {
            for (const DirectoryEntry& entry : entries) {
                // Following links could lead out of the tree or round in a circle.
                if (entry.isDirectory && !entry.isSymlink)
                    addFolder(id, path + "/" + entry.name, depth + 1);
            }
        }
    }
    return true;
}

int DirectoryWatcher::add(const std::string& folder, bool subtree, unsigned filter)
{
    if (m_fd < 0)
        return -1;
    const int id = m_nextId++;
    Watch& watch = m_watches[id];
    watch.filter = filter;
    watch.subtree = subtree;
    if (!addFolder(id, folder, 0)) {
        // Takes back the entry made above, which holds no descriptors yet.
        remove(id);
        return -1;
    }
    return id;
}

void DirectoryWatcher::dropDescriptor(int wd)
{
    m_folders.erase(wd);
    m_users.erase(wd);
}

void DirectoryWatcher::remove(int id)
{
    auto found = m_watches.find(id);
    if (found == m_watches.end())
        return;
    for (int wd : found->second.descriptors) {
        auto users = m_users.find(wd);
        if (users == m_users.end())
            continue;
        users->second.erase(id);
        if (users->second.empty()) {
            // The kernel answers with IN_IGNORED, which poll skips because the descriptor has no
            // users any more.
            inotify_rm_watch(m_fd, wd);
            dropDescriptor(wd);
        }
    }
    m_watches.erase(found);
}

void DirectoryWatcher::poll(std::vector<int>& changed)
{
    if (m_fd < 0)
        return;
    std::set<int> seen;
    auto report = [&](int id) {
        if (seen.insert(id).second)
            changed.push_back(id);
    };
    // Room for 16 events with the longest name; a read fails if the next event does not fit.
    alignas(struct inotify_event) char buffer[16 * (sizeof(struct inotify_event) + NAME_MAX + 1)];
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        for (ssize_t offset = 0; offset < got;) {
            const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + offset);
            offset += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
            // Events were lost and it is unknown whose, so every watch counts as changed.
            if (event->mask & IN_Q_OVERFLOW) {
                for (const auto& watch : m_watches)
                    report(watch.first);
                continue;
            }
            auto users = m_users.find(event->wd);
            if (users == m_users.end())
                continue;
            // A copy, because addFolder below inserts into m_users.
            const std::set<int> ids = users->second;
            const unsigned bits = filterOf(event->mask);
            for (int id : ids) {
                auto watch = m_watches.find(id);
                if (watch == m_watches.end())
                    continue;
                // The kernel mask is the union of all users' wishes, so each watch is checked
                // again.
                if (bits & watch->second.filter)
                    report(id);
                // A folder made inside a watched subtree is watched too.
                if (watch->second.subtree && (event->mask & IN_ISDIR) && (event->mask & (IN_CREATE | IN_MOVED_TO)) &&
                    event->len > 0) {
                    const std::string folder = m_folders[event->wd] + "/" + event->name;
                    addFolder(id, folder, 1);
                }
            }
            // The kernel has already dropped this watch, for instance because the folder was
            // deleted, so its number must not stay in the maps.
            if (event->mask & IN_IGNORED) {
                for (int id : ids) {
                    auto watch = m_watches.find(id);
                    if (watch != m_watches.end())
                        watch->second.descriptors.erase(event->wd);
                }
                dropDescriptor(event->wd);
            }
        }
    }
}

} // namespace platform
