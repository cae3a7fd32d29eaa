#pragma once
// Notification of changed files: the disk file system reports changed
// folders to listeners; the file-change manager turns those into calls to
// the owners of registered files.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <string>

namespace io {

constexpr int kIdFileChangeNotifier = 0x472579fe;
constexpr int kIdFileChangeListener = static_cast<int>(0xb4c1c2fcu);
constexpr int kIdFileChangeManager = static_cast<int>(0xb1eec3fcu);

constexpr const char* kClassFileChangeManager = "vosk.zum.io.FileChangeManager.Standard";
constexpr int kClassIdFileChangeManager = 0x336976ff;

// Filter bits of a folder watch.
enum FileChangeFilter : std::uint32_t {
    FCFFileName = 0x01,
    FCFDirName = 0x02,
    FCFAttributes = 0x04,
    FCFSize = 0x08,
    FCFLastWrite = 0x10,
};

class IFileChangeListener : public core::IRefCounted {
public:
    virtual void onDirectoryChanged(const std::string& folder, bool watchSubtree, std::uint32_t filter) = 0;

protected:
    ~IFileChangeListener() override = default;
};

class IFileChangeNotifier : public core::IRefCounted {
public:
    // Takes a reference to the listener while the watch lasts.
    virtual bool addListener(IFileChangeListener* listener, const std::string& folder, bool watchSubtree,
                             std::uint32_t filter) = 0;
    virtual void removeListener(IFileChangeListener* listener) = 0;

protected:
    ~IFileChangeNotifier() override = default;
};

// The owner of a registered file.
class IFileChangeClient : public core::IRefCounted {
public:
    virtual void onFileChanged(const std::string& path, std::int32_t value) = 0;

protected:
    ~IFileChangeClient() override = default;
};

class IFileChangeManager : public core::IRefCounted {
public:
    // The resolved path being watched, or "".
    virtual std::string registerFile(IFileChangeClient* client, const std::string& path, std::int32_t value) = 0;
    virtual void unregisterClient(IFileChangeClient* client) = 0;
    // An empty path removes every registration of the client.
    virtual bool unregisterFile(IFileChangeClient* client, const std::string& path) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() = 0;
    virtual void setDelay(float seconds) = 0;
    virtual float getDelay() = 0;
    // The per-frame step.
    virtual void update() = 0;
    // Asked before each call to an owner.
    virtual bool acceptChange(const std::string& path) = 0;

protected:
    ~IFileChangeManager() override = default;
};

// The named singleton "FileChangeManager" (null until it is created).
extern IFileChangeManager* g_fileChangeManager;

} // namespace io
