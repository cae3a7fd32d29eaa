/*
 * Checks what the core module contributes once a class manager has it registered: the interfaces
 * it answers, the classes it can create, the singletons it publishes, and what init and deinit add
 * or take away. The fixture registers the module before each test, so the immediate singletons are
 * already in place, and tests that need more call createLateSingletons or init themselves. The
 * singletons are also reachable through globals in core, so several checks compare a lookup by
 * name with the matching global pointer.
 */
#include "Core/ClassManager.h"
#include "DiagnosticReports.h"
#include "Core/CoreModule.h"
#include "Core/DebugCounter.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/LoadStat.h"
#include "Core/MemoryPool.h"
#include "Core/Profiler.h"
#include "Core/System.h"

#include <gtest/gtest.h>

namespace {

// A class manager with the core module registered, as the module manager
// leaves it.
class CoreModuleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Another system may already exist. It is then used as it is, and m_system stays null so
        // that TearDown does not release what the fixture did not create.
        m_savedSystem = core::g_system;
        if (!core::g_system)
            core::g_system = m_system = new core::System();
        m_classManager = new core::ClassManager();
        m_module = new core::CoreModule();
        // Registration alone creates the event managers and the profiler; the tests look them up
        // without a further call.
        m_classManager->registerServer(m_module);
    }
    void TearDown() override
    {
        // Null when a test has already unregistered and released the module; doing either again
        // would use a reference the fixture no longer holds.
        if (m_module) {
            // The module goes first, while the manager it is registered with still exists.
            m_classManager->unregisterServer(m_module);
            m_module->release();
        }
        m_classManager->release();
        if (m_system)
            m_system->release();
        core::g_system = m_savedSystem;
    }

    core::System* m_savedSystem = nullptr;
    core::System* m_system = nullptr;
    core::ClassManager* m_classManager = nullptr;
    core::CoreModule* m_module = nullptr;
};

TEST_F(CoreModuleTest, AnswersTheModuleInterfaces)
{
    // The three ids must give the same IModule pointer. The cast picks that base before comparing,
    // because a base subobject may have a different address from the CoreModule itself.
    for (int id : {core::kIdRefCounted, core::kIdModule, core::kIdModuleServer})
        EXPECT_EQ(m_module->queryInterface(id), static_cast<core::IModule*>(m_module)) << id;
    EXPECT_EQ(m_module->queryInterface(core::kIdEventManager), nullptr);
}

TEST_F(CoreModuleTest, RegistersTheCoreClasses)
{
    struct Case {
        const char* name;
        int classId;
        int interfaceId;
    };
    const Case cases[] = {
        {"vosk.zum.MemoryPool.Standard", 40051, core::kIdMemoryPool},
        {"vosk.zum.EventManager", 40053, core::kIdEventManager},
        {"vosk.zum.Profiler", 42453, core::kIdProfiler},
        {"vosk.zum.DebugCounterManager", 841000, core::kIdDebugCounterManager},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int id = 0;
        ASSERT_TRUE(m_classManager->getClassId(c.name, id));
        EXPECT_EQ(id, c.classId);
        auto* object = static_cast<core::IRefCounted*>(m_classManager->createObject(c.classId, c.interfaceId));
        ASSERT_NE(object, nullptr);
        // The caller receives the one reference, so the release below balances it.
        EXPECT_EQ(object->getRefCount(), 1);
        object->release();
        // No aggregation; an interface the class lacks gives nothing.
        EXPECT_EQ(m_classManager->createObject(c.classId, c.interfaceId, m_module), nullptr);
        EXPECT_EQ(m_classManager->createObject(c.classId, core::kIdClassManager), nullptr);
    }
}

TEST_F(CoreModuleTest, EventManagersAreCreatedAtOnceTheCounterManagerLate)
{
    // Announced before it happens: the first DebugCounterManager lookup below finds no object yet
    // and reports this text.
    qvtest::expectDiagnostic("Singleton DebugCounterManager is NULL. Not created yet?");
    void* step = m_classManager->getSingleton("EventManager");
    void* frame = m_classManager->getSingleton("FrameEventManager");
    ASSERT_NE(step, nullptr);
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(step, frame);
    EXPECT_EQ(step, core::g_eventManager);
    EXPECT_EQ(frame, core::g_frameEventManager);
    // The lookup returns an untyped pointer, so it has to be cast before the object can be asked
    // for an interface.
    EXPECT_NE(static_cast<core::IRefCounted*>(step)->queryInterface(core::kIdEventManager), nullptr);

    // The profiler too is created at once, switched off.
    auto* profiler = static_cast<core::Profiler*>(m_classManager->getSingleton("Profiler"));
    ASSERT_NE(profiler, nullptr);
    EXPECT_EQ(profiler, core::g_profilerSingleton);
    EXPECT_EQ(m_classManager->getSingletonInterface("Profiler", core::kIdProfiler), profiler);
    EXPECT_FALSE(profiler->isEnabled());

    EXPECT_EQ(m_classManager->getSingleton("DebugCounterManager"), nullptr);
    // A late singleton stays null after registration until this call creates it.
    m_classManager->createLateSingletons();
    ASSERT_NE(m_classManager->getSingleton("DebugCounterManager"), nullptr);
    EXPECT_EQ(m_classManager->getSingleton("DebugCounterManager"), core::g_debugCounterManager);

    // Unregistering the module releases what the class manager created and
    // leaves what belongs to others.
    m_classManager->unregisterServer(m_module);
    m_module->release();
    // Tells TearDown that the module is already gone.
    m_module = nullptr;
    EXPECT_EQ(core::g_eventManager, nullptr);
    EXPECT_EQ(core::g_frameEventManager, nullptr);
    EXPECT_EQ(core::g_profilerSingleton, nullptr);
    EXPECT_EQ(core::g_debugCounterManager, nullptr);
    EXPECT_EQ(m_classManager->getSingleton("EventManager"), nullptr);
    ASSERT_NE(core::g_system, nullptr);
    // The system survives with one reference: dropping the module must neither delete it nor leave
    // an extra reference behind.
    EXPECT_EQ(core::g_system->getRefCount(), 1);
    EXPECT_NE(core::g_loadStat, nullptr);
}

TEST_F(CoreModuleTest, PublishesTheProgramWideObjectsByName)
{
    EXPECT_EQ(m_classManager->getSingleton("System"), core::g_system);
    EXPECT_EQ(m_classManager->getSingleton("LoadStat"), core::g_loadStat);
    EXPECT_EQ(m_classManager->getSingleton("DebugOn"), core::g_debugOn);
    EXPECT_EQ(m_classManager->getSingleton("DebugModules"), core::g_debugModules);
    EXPECT_EQ(m_classManager->getSingleton("QvGlobal_callback"), core::g_debugCallbacks);
    EXPECT_EQ(m_classManager->getSingleton("QvGlobal_callbackData"), core::g_debugCallbackData);
    EXPECT_NE(core::g_debugModules, nullptr);
    // A plug-in that takes the tables by name sees the program's switches.
    auto* debugOn = static_cast<bool*>(m_classManager->getSingleton("DebugOn"));
    // debugOn points at the live table, not a copy, so each switch shows through the pointer
    // fetched before it. Ending on enable leaves the level on for later tests.
    core::disableDebugLevel(core::DLDebug);
    EXPECT_FALSE(debugOn[core::DLDebug]);
    core::enableDebugLevel(core::DLDebug);
    EXPECT_TRUE(debugOn[core::DLDebug]);
}

TEST_F(CoreModuleTest, InitNamesTheCoreEvents)
{
    ASSERT_TRUE(m_module->init());
    // Indexed by event id, so entry 0 is a filler and the loop runs from 1 to 17. A null entry
    // means the name is still empty after init: id 2 expects "ECCoreCEPreLoad", while id 6 expects
    // no name because this test creates no counter manager.
    const char* names[] = {nullptr,
                           nullptr, // ECCoreCEChangedSetting: the application's
                           "ECCoreCEPreLoad",
                           "ECCoreCEPostLoad",
                           "ECCoreCEUpdateLoadStats",
                           "ECCoreCEPingZOOnline",
                           nullptr, // ECCoreCEDrawDebugCounters: the counter manager's
                           "ECCoreCEShutdownGame",
                           "ECCoreCEResourcesLoaded",
                           "ECCoreCEDebugTextHook",
                           "ECCoreCECollectSystemInfo",
                           "ECCoreCEStartPerformanceTest",
                           "ECCoreCEStopPerformanceTest",
                           "ECCoreCEReportPerformanceInfo",
                           "ECCoreCEUnloadLevel",
                           "ECCoreCEAbortLoadLevel",
                           "ECCoreCEActivateApp",
                           "ECCoreCEPeakWinMessages"};
    for (int id = 1; id <= 17; ++id) {
        if (names[id])
            EXPECT_EQ(core::g_eventManager->getEventName(core::kEventCategoryCore, id), names[id]) << id;
        else
            EXPECT_EQ(core::g_eventManager->getEventName(core::kEventCategoryCore, id), "") << id;
    }
    // init names the events in g_eventManager; the same category and id in the frame event manager
    // stay unnamed.
    EXPECT_EQ(core::g_frameEventManager->getEventName(core::kEventCategoryCore, 2), "");

    // The names stay after deinit.
    EXPECT_TRUE(m_module->deinit());
    EXPECT_EQ(core::g_eventManager->getEventName(core::kEventCategoryCore, 2), "ECCoreCEPreLoad");
}

TEST_F(CoreModuleTest, InitPublishesTheProfilerUntilDeinit)
{
    // g_profilerSingleton is set at registration, but g_profiler is a separate pointer that stays
    // null until init, so code that tests g_profiler finds no profiler before init or after
    // deinit.
    EXPECT_EQ(core::g_profiler, nullptr);
    ASSERT_TRUE(m_module->init());
    ASSERT_NE(core::g_profiler, nullptr);
    EXPECT_EQ(core::g_profiler, m_classManager->getSingleton("Profiler"));
    EXPECT_TRUE(m_module->deinit());
    EXPECT_EQ(core::g_profiler, nullptr);
}

} // namespace
