#pragma once
// The two null services of the IO library: the cache manager, whose every
// operation is without effect, and the resource manager, which only keeps
// one number. The program publishes both as singletons; nothing caches or
// manages resources on a dedicated server.

#include "Core/IRefCounted.h"

namespace io {

constexpr int kIdCacheManager = 0x485d1efe;
constexpr int kClassIdNullCacheManager = 0x4a07c0fe;
constexpr const char* kClassNullCacheManager = "vosk.zum.io.CacheManager.Null";

constexpr int kIdResourceManager = static_cast<int>(0x90c80ffdu);
constexpr int kClassIdNullResourceManager = 0x67e0cefe;
constexpr const char* kClassNullResourceManager = "vosk.zum.io.ResourceManager.Null";

class ICacheManager : public core::IRefCounted {
public:
    virtual int getEntryCount() = 0;
    virtual int getMemoryUsage() = 0;
    virtual bool isEnabled() = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual void flush() = 0;
    virtual void update() = 0;

protected:
    ~ICacheManager() override = default;
};

class NullCacheManager final : public core::RefCounted<ICacheManager> {
public:
    NullCacheManager() = default;
    void* queryInterface(int interfaceId) override;
    int getEntryCount() override { return 0; }
    int getMemoryUsage() override { return 0; }
    bool isEnabled() override { return false; }
    void setEnabled(bool) override {}
    void flush() override {}
    void update() override {}
};

class IResourceManager : public core::IRefCounted {
public:
    virtual void setBudget(int value) = 0;
    virtual int getBudget() = 0;

protected:
    ~IResourceManager() override = default;
};

class NullResourceManager final : public core::RefCounted<IResourceManager> {
public:
    static constexpr int kInitialBudget = 50000;

    NullResourceManager() = default;
    void* queryInterface(int interfaceId) override;
    void setBudget(int value) override { m_budget = value; }
    int getBudget() override { return m_budget; }

private:
    int m_budget = kInitialBudget;
};

// The singletons "CacheManager" and "ResourceManager" (null until created).
extern ICacheManager* g_cacheManager;
extern IResourceManager* g_resourceManager;

} // namespace io
