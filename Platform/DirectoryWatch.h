#pragma once
// Folder change notifications (inotify), polled without waiting.

#include <map>
#include <set>
#include <string>
#include <vector>

namespace platform {

// What a watch reports (a bit set).
enum WatchFilter : unsigned {
    WatchFileName = 1u << 0,   // files created, deleted or renamed (also renamed into the folder)
    WatchFolderName = 1u << 1, // the same for folders
    WatchAttributes = 1u << 2,
    WatchSize = 1u << 3,
    // Contents written, times set (touch), files replaced by a rename into
    // the folder, files created or removed.
    WatchLastWrite = 1u << 4,
};

class DirectoryWatcher {
public:
    DirectoryWatcher();
    ~DirectoryWatcher();
    DirectoryWatcher(const DirectoryWatcher&) = delete;
    DirectoryWatcher& operator=(const DirectoryWatcher&) = delete;

    // Starts watching a folder ("" = the current folder), with its sub-folders
    // when subtree is set (folders made later included). The watch id, or -1.
    int add(const std::string& folder, bool subtree, unsigned filter);
    void remove(int id);
    // Appends, once each, the ids of the watches that saw a change since the
    // last poll. Never waits.
    void poll(std::vector<int>& changed);

private:
    struct Watch {
        unsigned filter = 0;
        bool subtree = false;
        std::set<int> descriptors;
    };

    bool addFolder(int id, const std::string& folder, int depth);
    void dropDescriptor(int wd);

    int m_fd = -1;
    int m_nextId = 0;
    std::map<int, Watch> m_watches;
    // Kernel watch descriptor -> its folder and the watches using it.
    std::map<int, std::string> m_folders;
    std::map<int, std::set<int>> m_users;
};

} // namespace platform
