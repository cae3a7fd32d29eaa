#pragma once
// Calls the owners of registered files back when a file's last-write time
// changes on disk: folder notifications from the base file system are
// collected, and a folder is rescanned once it has been quiet for the delay.

#include "IO/File/IFileChangeManager.h"
#include "IO/File/PathResolver.h"

#include <map>
#include <string>
#include <vector>

namespace io {

class FileChangeManager final : public IFileChangeManager, public IFileChangeListener {
public:
    static constexpr std::size_t kMaxPendingFolders = 11;

    FileChangeManager() = default;

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    std::string registerFile(IFileChangeClient* client, const std::string& path, std::int32_t value) override;
    void unregisterClient(IFileChangeClient* client) override;
    bool unregisterFile(IFileChangeClient* client, const std::string& path) override;
    void setEnabled(bool enabled) override;
    bool isEnabled() override;
    void setDelay(float seconds) override;
    float getDelay() override;
    void update() override;
    bool acceptChange(const std::string& path) override;

    void onDirectoryChanged(const std::string& folder, bool watchSubtree, std::uint32_t filter) override;

private:
    ~FileChangeManager() override;

    struct Watch {
        IFileChangeClient* client;
        std::string fileName;
        std::int32_t value;
        std::uint64_t lastWrite;
    };
    struct Pending {
        std::string folder;
        double time;
    };

    void processFolder(const std::string& folder);

    int m_refCount = 1;
    std::map<std::string, std::vector<Watch>, LessFolded> m_registry;
    std::vector<std::string> m_watchedFolders;
    bool m_changed = false;
    std::vector<Pending> m_pending;
    float m_delay = 0.1f;
    bool m_enabled = false;
};

void* createFileChangeManager(int interfaceId, core::IRefCounted* outer);

} // namespace io
