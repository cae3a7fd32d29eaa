// The statistics module: its console list becomes callable with init and
// goes with deinit, and its event handler listens on categories 10, 0 and 5
// exactly while the module is initialised.

#include "ServerTestSupport.h"

#include "Core/EventManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameServer/ServerSettingsCommands.h"
#include "IO/Console/ConsoleMethod.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/StatsModule.h"
#include "Core/ClassManager.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace game::test {
namespace {

// Adds no commands to the environment, so sv.serverName can be reached only through the module's
// own console list.
void statsModuleNoCommands(io::ConsoleMethodList&) {}

// Records the category of each event in order of arrival. The override does not call the base
// handler, so the plain int sent as payload below is never interpreted as real event data.
class WatchedStatsModule final : public StatsModule {
public:
    void handleEvent(int category, int, core::Event*, void*) override { seen.push_back(category); }
    std::vector<int> seen;
};

TEST(StatsModule, ConsoleListAndEventsOnlyWhileInitialised)
{
    ServerEnvironment env(&statsModuleNoCommands);
    auto* events = new core::EventManager();
    core::EventManager* previous = core::g_eventManager;
    core::g_eventManager = events;
    // The list outlives a single test, so it is filled only when empty; a second filling in the
    // same process would add the commands again.
    if (statsCommandList().size() == 0)
        addServerSettingsCommands(statsCommandList());

    auto* module = new WatchedStatsModule();
    // rfind with position 0 matches only at the start, so a result of 0 means that the answer
    // begins with "error: ". Before init() the command must not be found.
    EXPECT_EQ(env.typed("sv.serverName").rfind("error: ", 0), 0u);
    ASSERT_TRUE(module->init());
    EXPECT_TRUE(module->isInitialized());
    // The value is set directly in the settings, so reading it back through the console shows that
    // the command reaches this environment's object.
    env.settings->serverName = "visible";
    EXPECT_EQ(env.typed("sv.serverName"), "visible");
    int payload = 0;
    // Category 3 is the control: it is sent like the others but must be missing from seen, which
    // leaves {10, 0, 5}.
    for (int category : {10, 0, 5, 3})
        events->sendEvent(category, 1, &payload);
    EXPECT_EQ(module->seen, (std::vector<int>{10, 0, 5}));

    ASSERT_TRUE(module->deinit());
    EXPECT_FALSE(module->isInitialized());
    EXPECT_EQ(env.typed("sv.serverName").rfind("error: ", 0), 0u);
    // Emptied first, so that what is checked afterwards can only come from events sent after
    // deinit().
    module->seen.clear();
    for (int category : {10, 0, 5})
        events->sendEvent(category, 1, &payload);
    EXPECT_TRUE(module->seen.empty());

    // The module goes first, while the event manager it listened on is still alive and still the
    // global one.
    module->release();
    core::g_eventManager = previous;
    events->release();
}

TEST(StatsModule, ServerIdentityIsARegisteredSingleton)
{
    ServerEnvironment env(&statsModuleNoCommands);
    core::ClassManager* classes = core::g_classManager;
    auto* module = new StatsModule();
    classes->registerServer(module);
    // The global identity object is there once the module is registered, and the end of the test
    // finds it null again after the module is unregistered and released.
    ASSERT_NE(g_gameSpyAuth, nullptr);
    EXPECT_EQ(g_gameSpyAuth->queryInterface(kIdGameSpyAuth), g_gameSpyAuth);
    // 121055 is the interface of the player awards class in the table below; asked for an
    // interface that is not its own, the object answers null.
    EXPECT_EQ(g_gameSpyAuth->queryInterface(121055), nullptr);
    std::string name;
    ASSERT_TRUE(classes->getClassName(kClassIdGameSpyAuth, name));
    EXPECT_EQ(name, "vosk.zum.GameSpyAuth");
    // The last argument is an outer object to be aggregated into. Passing one makes the creation
    // fail, although the same ids succeed with nullptr just below.
    EXPECT_EQ(classes->createObject(kClassIdGameSpyAuth, kIdGameSpyAuth, g_gameSpyAuth), nullptr)
        << "no aggregation";
    auto* fresh = static_cast<GameSpyAuth*>(classes->createObject(kClassIdGameSpyAuth, kIdGameSpyAuth, nullptr));
    ASSERT_NE(fresh, nullptr);
    // The factory makes a new object and does not hand out the global one, so releasing it leaves
    // g_gameSpyAuth in place.
    EXPECT_NE(fresh, g_gameSpyAuth);
    fresh->release();

    // The web queries are classes too; each answers only its own
    // interface.
    const std::tuple<int, int, const char*> queries[] = {{121056, 121055, "vosk.zum.PlayerAwards"},
                                                         {121054, 121053, "vosk.zum.PlayerStats"},
                                                         {121060, 121059, "vosk.zum.PlayerUnlocks"},
                                                         {121052, 121051, "vosk.zum.SearchForPlayer"},
                                                         {121084, 121083, "vosk.zum.PlayerProgress"},
                                                         {121058, 121057, "vosk.zum.LeaderBoard"},
                                                         {121072, 121071, "vosk.zum.PlayerRankInfo"},
                                                         {121082, 121081, "vosk.zum.SelectPlayerUnlock"}};
    // Each entry holds the class id, the interface id and the registered name. In this table the
    // interface id is one below the class id, for example 121056 with 121055.
    for (const auto& [classId, interfaceId, className] : queries) {
        ASSERT_TRUE(classes->getClassName(classId, name));
        EXPECT_EQ(name, className);
        auto* query = static_cast<core::IRefCounted*>(classes->createObject(classId, interfaceId, nullptr));
        ASSERT_NE(query, nullptr) << className;
        // A new query has exactly one reference, the caller's, so the single release() below gives
        // it up.
        EXPECT_EQ(query->getRefCount(), 1);
        query->release();
    }
    // Both ids exist, but 121054 is the statistics class and 121055 the awards interface, so the
    // pair yields null and not an object of the wrong type.
    EXPECT_EQ(classes->createObject(121054, 121055, nullptr), nullptr) << "statistics are not awards";
    classes->unregisterServer(module);
    module->release();
    EXPECT_EQ(g_gameSpyAuth, nullptr);
}

} // namespace
} // namespace game::test
