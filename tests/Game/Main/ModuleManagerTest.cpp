// The module manager: the 25 modules in their order, a module whose init
// fails, and the shutdown in reverse order.

#include "Core/ClassManager.h"
#include "Core/IModule.h"
#include "Game/Main/ModuleManager.h"
#include "IO/Console/ReflectionRegistry.h"
#include "IO/File/IFileSystem.h"
#include "IO/IoModules.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <cstdlib>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Shared by all the modules of a test, so its order is the order across modules. Clear it before
// each phase whose events are compared.
std::vector<std::string> g_events;

std::string className(const std::type_info& type)
{
    int status = 0;
    // The demangler allocates the result with malloc, so it is freed with std::free after the text
    // is copied; on failure it is null, which free accepts.
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string text = status == 0 && name ? name : type.name();
    std::free(name);
    return text;
}

// Wraps a real module and records its init and deinit.
class RecordingModule : public core::RefCounted<core::IModule> {
public:
    // Takes over the reference the factory returned, without adding one; the destructor releases
    // it. Through the reference to a polymorphic object typeid gives the real module's class, not
    // IModule.
    explicit RecordingModule(core::IModule* inner) : m_inner(inner), m_name(className(typeid(*inner))) {}
    // Asks the real module whether it knows the interface but hands out the wrapper, so that calls
    // through the result are still recorded.
    void* queryInterface(int id) override { return m_inner->queryInterface(id) ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override { m_inner->registerClasses(classes); }
    void registerSingletons(std::vector<core::SingletonInfo>& s) override { m_inner->registerSingletons(s); }
    bool init() override
    {
        // Recorded before the call is passed on, so an init that fails leaves its event too.
        g_events.push_back("init " + m_name);
        return m_inner->init();
    }
    bool deinit() override
    {
        g_events.push_back("deinit " + m_name);
        return m_inner->deinit();
    }

protected:
    ~RecordingModule() override
    {
        g_events.push_back("destroyed " + m_name);
        m_inner->release();
    }

private:
    core::IModule* m_inner;
    std::string m_name;
};

// The index is a template argument so that each wrapper factory is a plain function of its own,
// with nothing to capture.
template <std::size_t I>
core::IModule* recorded()
{
    return new RecordingModule(game::ModuleManager::standardModules()[I]());
}

template <std::size_t... I>
std::vector<game::ModuleManager::ModuleFactory> recordedModules(std::index_sequence<I...>)
{
    // Expands to one factory per index: for 0 to 24 the list is recorded<0> up to recorded<24>.
    return {&recorded<I>...};
}

// Read forwards for the start and backwards for the shutdown. The entries must equal the demangled
// class names, namespace included.
const std::vector<std::string> kModuleOrder = {
    "core::CoreModule",
    "game::GameModule",
    "game::StatsModule",
    "game::GameLogicModule",
    "math::MathModule",
    "io::IoModule",
    "io::IoFileModule",
    "world::WorldSceneModule",
    "world::WorldModule",
    "world::PortalModule",
    "game::NetworkablesModule",
    "world::ObjectTemplateModule",
    "world::WorldEditModule",
    "physics::PhysicsModule",
    "anim::AnimationModule",
    "io::NetworkModule",
    "world::SoundModule",
    "game::MaterialModule",
    "game::ScoreModule",
    "world::EngineTemplateModule",
    "world::EffectsModule",
    "game::VehiclePartTemplateModule",
    "game::WorldTemplateModule",
    "game::TemplateComponentModule",
    "game::SpawnModule",
};

// Gives each test an empty class manager and puts the former one back afterwards, so classes
// registered by one test are not seen by the next.
struct ModuleManagerTest : ::testing::Test {
    core::ClassManager* saved = nullptr;
    void SetUp() override
    {
        io::runIoStartupRegistrations();
        g_events.clear();
        saved = core::g_classManager;
        core::g_classManager = new core::ClassManager();
    }
    void TearDown() override
    {
        core::g_classManager->release();
        core::g_classManager = saved;
    }
};

TEST_F(ModuleManagerTest, TheModulesStartInOrderAndStopInReverse)
{
    // Guards the fixed 25 in the next line: with fewer modules an index would run past the end of
    // the list, with more the last ones would go untested.
    ASSERT_EQ(game::ModuleManager::standardModules().size(), 25u);
    game::ModuleManager manager(nullptr, recordedModules(std::make_index_sequence<25>()));
    ASSERT_TRUE(manager.createModules());
    EXPECT_EQ(manager.getModules().size(), 25u);
    std::vector<std::string> expected;
    for (const std::string& name : kModuleOrder)
        expected.push_back("init " + name);
    // Comparing the whole list also shows that no module was dropped on the way, which would have
    // left deinit and destroyed events.
    EXPECT_EQ(g_events, expected);

    // Registered before any init: the IO singletons exist, the math module
    // taught the console the vector names, and the file manager receives its
    // disk file system.
    ASSERT_NE(io::g_fileManager, nullptr);
    ASSERT_NE(io::g_reflectionRegistry, nullptr);
    // The lookup finds the alias of the plain type even when the name is written as a const
    // reference.
    EXPECT_STREQ(io::g_reflectionRegistry->lookupTypeAlias("const Vec3&"), "vec3");
    EXPECT_STREQ(io::g_reflectionRegistry->lookupTypeAlias("Vec2"), "vec2");
    // Creating the modules does not mount anything: the file manager has no file system until
    // mountFileSystems() has run.
    EXPECT_EQ(io::g_fileManager->getFileSystem(), nullptr);
    EXPECT_TRUE(manager.mountFileSystems());
    EXPECT_NE(io::g_fileManager->getFileSystem(), nullptr);

    // Without an AI interface module a level gets no AI.
    EXPECT_FALSE(manager.createAIModule());
    EXPECT_FALSE(manager.isAIModuleLoaded());

    g_events.clear();
    ASSERT_TRUE(manager.shutdown());
    EXPECT_TRUE(manager.getModules().empty());
    expected.clear();
    // A module is stopped and destroyed before the one started ahead of it is stopped, so the list
    // begins with deinit and destroyed of game::SpawnModule and ends with those of
    // core::CoreModule.
    for (auto it = kModuleOrder.rbegin(); it != kModuleOrder.rend(); ++it) {
        expected.push_back("deinit " + *it);
        expected.push_back("destroyed " + *it);
    }
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(io::g_fileManager, nullptr);
}

// A module with one class of its own, whose init fails when told to.
class TestModule : public core::RefCounted<core::IModule> {
public:
    TestModule(const char* name, int classId, bool initResult)
        : m_name(name), m_classId(classId), m_initResult(initResult)
    {
    }
    void* queryInterface(int id) override { return id == core::kIdModule ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        // The class id and name let a test ask the class manager whether this module's
        // registration is still in force.
        classes.push_back({m_classId, std::string("test.") + m_name, nullptr});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override
    {
        g_events.push_back(std::string("init ") + m_name);
        return m_initResult;
    }
    bool deinit() override
    {
        g_events.push_back(std::string("deinit ") + m_name);
        return true;
    }

protected:
    ~TestModule() override { g_events.push_back(std::string("destroyed ") + m_name); }

private:
    const char* m_name;
    int m_classId;
    bool m_initResult;
};

TEST_F(ModuleManagerTest, AModuleWhoseInitFailsIsDroppedAndTheStartGoesOn)
{
    game::ModuleManager manager(nullptr, {
                                             []() -> core::IModule* { return new TestModule("a", 901, true); },
                                             []() -> core::IModule* { return new TestModule("b", 902, false); },
                                             []() -> core::IModule* { return new TestModule("c", 903, true); },
                                         });
    ASSERT_TRUE(manager.createModules());
    // The failed module is still given its deinit and is destroyed before the next one starts.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"init a", "init b", "deinit b", "destroyed b", "init c"}));
    EXPECT_EQ(manager.getModules().size(), 2u);
    std::string name;
    // Classes are registered before any init runs, so 902 was known for a while; dropping the
    // module has to take its class back out.
    EXPECT_TRUE(core::g_classManager->getClassName(901, name));
    EXPECT_FALSE(core::g_classManager->getClassName(902, name));

    g_events.clear();
    manager.shutdown();
    // The dropped module does not turn up a second time; the other two stop in reverse order.
    EXPECT_EQ(g_events,
              (std::vector<std::string>{"deinit c", "destroyed c", "deinit a", "destroyed a"}));
    EXPECT_FALSE(core::g_classManager->getClassName(901, name));
}

TEST_F(ModuleManagerTest, EveryModuleAnswersTheModuleInterfaces)
{
    for (game::ModuleManager::ModuleFactory factory : game::ModuleManager::standardModules()) {
        core::IModule* module = factory();
        SCOPED_TRACE(className(typeid(*module)));
        // The answer must be the very address of the IModule pointer, because a caller gets a bare
        // void* and casts it back.
        for (int id : {core::kIdRefCounted, core::kIdModule, core::kIdModuleServer})
            EXPECT_EQ(module->queryInterface(id), static_cast<void*>(module)) << id;
        EXPECT_EQ(module->queryInterface(core::kIdClassManager), nullptr);
        // Still 1 after three successful queries: queryInterface() adds no reference, so the
        // single release below balances the factory's.
        EXPECT_EQ(module->getRefCount(), 1);
        module->release();
    }
}

} // namespace
