// A plug-in for the loader's tests. Built twice: as qvtest_plugin, whose
// initDll succeeds, and with QV_TEST_PLUGIN_FAILS as qvtest_failing_plugin,
// whose initDll registers its module and then reports failure (as the AI
// library does when an engine service is missing).
//
// The plug-in registers a module with one class, and publishes the class
// manager it was handed and the number of times its initDll ran in this copy
// of the library.

#include "Core/ClassManager.h"
#include "Core/IModule.h"

#define QV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#if defined(QV_TEST_PLUGIN_FAILS)
constexpr const char* kPrefix = "qvtest.failing.";
constexpr int kClassId = 7702;
#else
constexpr const char* kPrefix = "qvtest.plugin.";
constexpr int kClassId = 7701;
#endif

class PluginThing : public core::RefCounted<core::IRefCounted> {
public:
    void* queryInterface(int interfaceId) override
    {
        return interfaceId == core::kIdRefCounted ? static_cast<core::IRefCounted*>(this) : nullptr;
    }
};

void* createPluginThing(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    auto* thing = new PluginThing();
    void* answer = thing->queryInterface(interfaceId);
    if (!answer)
        thing->release();
    return answer;
}

class PluginModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int interfaceId) override
    {
        if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
            interfaceId == core::kIdModuleServer)
            return static_cast<core::IModule*>(this);
        return nullptr;
    }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({kClassId, std::string(kPrefix) + "Thing", &createPluginThing});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

core::ClassManager* s_classManager = nullptr;
PluginModule* s_module = nullptr;
int s_initCount = 0;

} // namespace

QV_PLUGIN_EXPORT bool initDll(core::ClassManager* classManager)
{
    if (!classManager)
        return false;
    ++s_initCount;
    s_classManager = classManager;
    s_module = new PluginModule();
    classManager->registerServer(s_module);
    s_module->init();
    classManager->registerSimpleSingleton(std::string(kPrefix) + "classManager", classManager);
    classManager->registerSimpleSingleton(std::string(kPrefix) + "initCount", &s_initCount);
#if defined(QV_TEST_PLUGIN_FAILS)
    return false;
#else
    return true;
#endif
}

QV_PLUGIN_EXPORT void deinitDll()
{
    if (!s_classManager)
        return;
    s_classManager->unregisterSimpleSingleton(std::string(kPrefix) + "initCount");
    s_classManager->unregisterSimpleSingleton(std::string(kPrefix) + "classManager");
    if (s_module) {
        s_module->deinit();
        s_classManager->unregisterServer(s_module);
        s_module->release();
        s_module = nullptr;
    }
    s_classManager = nullptr;
}
