// The AI library's life through the module manager: loaded at every level
// load through the AI interface module, unloaded at every level unload,
// freed with the module; failures leave no module so the next load retries.
// The test AI library beside the test program records what it sees.

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/Connection/AIConnection.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/Module/AIInterfaceModule.h"
#include "AI/Interface/IAI.h"
#include "AITestWorld.h"
#include "Core/DebugMessage.h"
#include "Game/Common/AISystem.h"
#include "Game/Main/ModuleManager.h"
#include "Scene/Object/WorldQueryServices.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using ai::AIInterfaceCache;
using ai::test::AITestWorld;

// Shared by recordLog and the failure test. It is global because the callback is a plain function,
// so each case has to clear it before use.
std::vector<std::string> g_logLines;

// Has the signature the debug callback needs and keeps only the message text, so the tests compare
// whole messages without level, file or line.
void recordLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
               const std::string&, void*)
{
    g_logLines.push_back(text);
}

// Looks the name up without creating anything. It uses g_classManager unchecked, so a class
// manager must exist at the call, even after the module manager is gone.
bool registered(const char* name)
{
    return core::g_classManager->getSimpleSingleton(name) != nullptr;
}

// A level load as the game server makes it: the module, then the AI
// object's init with the server's flags.
bool loadLevel(game::ModuleManager& manager, bool limited, bool singlePlayer)
{
    // Without a module there is no AI object to initialise, so the load ends here and init is
    // never reached.
    if (!manager.createAIModule())
        return false;
    // Fetched anew on each load, because an unload sets the global AI object back to null and a
    // pointer kept from the level before would be stale.
    ai::IAI* aiObject = game::getAIObject();
    return aiObject && aiObject->init(limited, singlePlayer);
}

TEST(AIConnection, TwoLevelsLoadTheLibraryTwiceAndMakeTheGameSideOnce)
{
    // Declared outside the inner block so that the trace can still be read after the module
    // manager has been destroyed.
    AITestWorld world;
    {
        // The closing brace of this block destroys the manager, which is how the test plays the
        // end of the program.
        game::ModuleManager manager(nullptr, {});
        ASSERT_TRUE(loadLevel(manager, true, false));
        // Limited: the AI does not count as running.
        EXPECT_FALSE(game::isAIRunning());
        // These pointers are kept to compare with the second load: the module and the game side
        // must be the same objects, not equal replacements.
        ai::AIInterfaceModule* module = manager.getAIModule();
        ai::GameAIManager* gameAI = ai::GameAIManager::get();
        ASSERT_NE(module, nullptr);
        ASSERT_NE(gameAI, nullptr);
        void* courier = AIInterfaceCache::get(AIInterfaceCache::IQVModuleCourier);
        void* timer = AIInterfaceCache::get(AIInterfaceCache::IQVTimer);
        EXPECT_NE(courier, nullptr);
        EXPECT_NE(timer, nullptr);
        EXPECT_TRUE(registered("QVSingletonServerUpdater"));
        // The library's entries are fetched after its init.
        EXPECT_NE(AIInterfaceCache::get(AIInterfaceCache::IAISettings), nullptr);
        EXPECT_NE(AIInterfaceCache::get(AIInterfaceCache::IQVCollisionHandler), nullptr);

        // Level unload: the library goes, the game keeps its interfaces but
        // not the per-level collision handler.
        manager.unloadAIModule();
        EXPECT_EQ(game::getAIObject(), nullptr);
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IAISettings), nullptr);
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IQVCollisionHandler), nullptr);
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IQVTimer), timer);
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IQVModuleCourier), courier);
        // After the unload the keep flag must read false; the kept timer and courier above show
        // that the interfaces survived this unload all the same.
        EXPECT_FALSE(gameAI->getKeepInterfaces());
        // Unloading again with no AI object does nothing.
        manager.unloadAIModule();

        // The second level: the same module and game side, a fresh copy of
        // the library (its load count starts again).
        ASSERT_TRUE(loadLevel(manager, false, false));
        EXPECT_EQ(manager.getAIModule(), module);
        EXPECT_EQ(ai::GameAIManager::get(), gameAI);
        EXPECT_EQ(AIInterfaceCache::get(AIInterfaceCache::IQVTimer), timer);
        EXPECT_TRUE(game::isAIRunning());
        // Two updates here and none in the first level give "updates 2" and "updates 0" in the
        // trace, so each copy of the library counts only its own.
        game::getAIObject()->update(1.0 / 30);
        game::getAIObject()->update(1.0 / 30);
        manager.unloadAIModule();

        // Compared as one string, so a missing, added or reordered name fails the test. Both loads
        // must hand over the same list.
        const std::string names = "names QVSingletonServerUpdater IQVModuleCourier IQVTimer IAIGameEffector "
                                  "IAIObjectEnvironment IAIPhysics IDebugRenderer IAIPlayerFactory IQVCommander IQVSquad "
                                  "IQVRadioComm IAIGame IQVGraphCreator IKitTemplateManager IAITerrain IQVCollisionHandler";
        // Eight lines for each level, from initDll to deinitDll. The digits after "init" are
        // limited and singlePlayer: the first load passes true and false, giving "init 1 0", the
        // second gives "init 0 0".
        const std::vector<std::string> expected = {
            "initDll 1",
            "init 1 0",
            names,
            "updates 0",
            "aiobjects 0 0 0",
            "records 0 0",
            "shutdown",
            "deinitDll",
            "initDll 1",
            "init 0 0",
            names,
            "updates 2",
            "aiobjects 0 0 0",
            "records 0 0",
            "shutdown",
            "deinitDll",
        };
        EXPECT_EQ(world.trace(), expected);

        // Program end while a level is loaded: everything goes.
        ASSERT_TRUE(loadLevel(manager, true, false));
        // Drops the start lines of the third load, so what is left afterwards was written by the
        // manager's destruction alone.
        world.clearTrace();
    }
    // The same five closing lines as after an explicit unload: destroying the manager with a level
    // loaded must still shut the library down in order.
    const std::vector<std::string> atEnd = {"updates 0", "aiobjects 0 0 0", "records 0 0", "shutdown",
                                            "deinitDll"};
    EXPECT_EQ(world.trace(), atEnd);
    EXPECT_EQ(game::getAIObject(), nullptr);
    EXPECT_EQ(ai::GameAIManager::get(), nullptr);
    for (const char* name : {"QVSingletonServerUpdater", "IQVModuleCourier", "IQVTimer", "IKitTemplateManager",
                             "IQVCollisionHandler", "AI"})
        EXPECT_FALSE(registered(name)) << name;
    // Walks the first block of cache names by index from 0, so names added to that block are
    // checked without changing the test.
    for (int i = 0; i < AIInterfaceCache::kFirstBlockCount; ++i)
        EXPECT_EQ(AIInterfaceCache::get(static_cast<AIInterfaceCache::Name>(i)), nullptr) << i;
}

// An AI object whose initialized and limited answers can be set per case; the other answers are
// fixed.
class StandInAI final : public ai::IAI {
public:
    bool init(bool, bool) override { return true; }
    bool shutdown() override { return true; }
    bool terminate() override { return true; }
    void applyMenuSettings(bool) override {}
    void update(double) override {}
    bool isInitialized() override { return initialized; }
    bool isInitializing() override { return false; }
    bool isLimited() override { return limited; }
    bool isSinglePlayer() override { return false; }
    bool initialized = false;
    bool limited = false;
};

// Loads and unloads nothing. It only has to be installed, since the world gets its AI access while
// an AI system is set.
class StandInAISystem final : public game::IAISystem {
public:
    bool loadAIModule() override { return false; }
    void unloadAI() override {}
};

TEST(AIConnection, TheWorldSeesTheAIObjectAndWhetherItRuns)
{
    StandInAISystem system;
    game::setAISystem(&system);
    world::IWorldAI* worldAI = world::getWorldAI();
    ASSERT_NE(worldAI, nullptr);
    StandInAI aiObject;
    // One row sets the AI object and its two flags, and running is the answer expected from both
    // the world and the game.
    struct Case {
        ai::IAI* object;
        bool initialized;
        bool limited;
        bool running;
    };
    const Case cases[] = {
        {nullptr, true, false, false},
        {&aiObject, false, false, false},
        {&aiObject, true, true, false},
        {&aiObject, true, false, true},
    };
    for (const Case& c : cases) {
        aiObject.initialized = c.initialized;
        aiObject.limited = c.limited;
        game::setAIObject(c.object);
        EXPECT_EQ(worldAI->getAIObject(), c.object);
        EXPECT_EQ(worldAI->isAIRunning(), c.running) << c.initialized << c.limited;
        EXPECT_EQ(game::isAIRunning(), c.running);
    }
    game::setAIObject(nullptr);
    game::setAISystem(nullptr);
    EXPECT_EQ(world::getWorldAI(), nullptr);
}

TEST(AIConnection, TheGameModeDecidesTheInitFlags)
{
    struct Case {
        const char* mode;
        bool limited;
        bool singlePlayer;
    };
    // The match is case-sensitive: "GPM_SP" gets the limited flags of a multiplayer mode, while
    // "gpm_sp" and "sp1" get single player. Co-op sets neither flag.
    for (const Case& c : {Case{"gpm_cq", true, false}, Case{"gpm_ti", true, false}, Case{"gpm_coop", false, false},
                          Case{"gpm_sp", false, true}, Case{"sp1", false, true}, Case{"GPM_SP", true, false}}) {
        const game::AIInitFlags flags = game::aiInitFlags(c.mode);
        EXPECT_EQ(flags.limited, c.limited) << c.mode;
        EXPECT_EQ(flags.singlePlayer, c.singlePlayer) << c.mode;
    }
    // The single-player mode's flags reach the library's init.
    AITestWorld world;
    game::ModuleManager manager(nullptr, {});
    const game::AIInitFlags singlePlayer = game::aiInitFlags("gpm_sp");
    ASSERT_TRUE(loadLevel(manager, singlePlayer.limited, singlePlayer.singlePlayer));
    manager.unloadAIModule();
    const std::vector<std::string> lines = world.trace();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], "init 0 1");
}

TEST(AIConnection, ALibraryThatCannotServeLeavesNoModuleAndTheNextLevelRetries)
{
    // A row names the library, the failure it is told to simulate, the calls it should record and
    // the logged reason.
    struct Case {
        const char* botmind;
        const char* failure;
        std::vector<std::string> trace;
        const char* reason; // in the log line after the failure message; null: no message
    };
    // The log shows the platform's file name, so "qvtest_absent.dll" appears as
    // "libqvtest_absent.so". A library that was opened gets deinitDll even when its initDll
    // answered false. Having no AI object or an empty name fails without a message.
    const Case cases[] = {
        {"qvtest_absent.dll", nullptr, {}, "libqvtest_absent.so: cannot open"},
        {"qvtest_botmind.dll", "init", {"initDll 1", "deinitDll"}, "libqvtest_botmind.so: initDll answered false"},
        {"qvtest_botmind.dll", "noai", {"initDll 1", "deinitDll"}, nullptr},
        {"", nullptr, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.botmind) + " / " + (c.failure ? c.failure : "-"));
        AITestWorld world(c.botmind);
        // Set before the load because the library fails while loading. It is cleared again below,
        // or the retry would fail the same way.
        AITestWorld::setFailure(c.failure);
        g_logLines.clear();
        // Installed only around the one call, so messages from building the world or from the
        // retry do not reach g_logLines.
        core::setDebugCallback(core::DLLog, &recordLog, nullptr);
        game::ModuleManager manager(nullptr, {});
        EXPECT_FALSE(manager.createAIModule());
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        EXPECT_EQ(manager.getAIModule(), nullptr);
        EXPECT_EQ(game::getAIObject(), nullptr);
        EXPECT_EQ(ai::GameAIManager::get(), nullptr);
        EXPECT_FALSE(registered("AI"));
        EXPECT_FALSE(registered("IQVModuleCourier"));
        EXPECT_EQ(world.trace(), c.trace);
        if (c.reason) {
            // The failure message uses the name as configured, and the reason must be the very
            // next entry. Hence the check that failed + 1 exists before failed[1] is read.
            const auto failed =
                std::find(g_logLines.begin(), g_logLines.end(), std::string("Failed to load ai dll ") + c.botmind);
            ASSERT_NE(failed, g_logLines.end());
            ASSERT_NE(failed + 1, g_logLines.end());
            EXPECT_NE(failed[1].find(c.reason), std::string::npos) << failed[1];
        } else {
            // The streamed front() is evaluated only when the expectation fails, that is when the
            // list has an entry, so it is not called on an empty vector.
            EXPECT_TRUE(g_logLines.empty()) << g_logLines.front();
        }

        // The next level load starts again and succeeds.
        AITestWorld::setFailure(nullptr);
        // The same manager is used again, which shows that the failed attempt left nothing behind
        // that blocks a later load.
        world.setBotmind("qvtest_botmind.dll");
        EXPECT_TRUE(loadLevel(manager, true, false));
        EXPECT_NE(game::getAIObject(), nullptr);
    }
}

TEST(AIConnection, TheLibraryNameStaysBesideTheProgram)
{
    // A leading separator is dropped and "\" reads as "/": the loader then
    // looks for the file below the program's folder.
    const std::pair<const char*, const char*> cases[] = {
        {"botmind.dll", "botmind.dll"},
        {"/qvtest_botmind.dll", "qvtest_botmind.dll"},
        {"\\\\ai\\botmind.dll", "ai/botmind.dll"},
        {"//", ""},
    };
    // In the third case the literal is two backslashes, "ai", one backslash and the file name. The
    // leading pair goes and the inner one becomes "/". A name made only of separators ends up
    // empty.
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(ai::AIConnection::libraryName(name), expected) << name;
    // Takes a name with a leading separator through a real load, not just through the string
    // function.
    AITestWorld world("/qvtest_botmind.dll");
    game::ModuleManager manager(nullptr, {});
    EXPECT_TRUE(loadLevel(manager, true, false));
}

TEST(AIConnection, FiftyLevelCyclesEachStartAFreshLibrary)
{
    AITestWorld world;
    game::ModuleManager manager(nullptr, {});
    for (int i = 0; i < 50; ++i) {
        // Alternates limited and full loads. The assertion stops at the first bad cycle and prints
        // its number.
        ASSERT_TRUE(loadLevel(manager, i % 2 == 0, false)) << i;
        game::getAIObject()->update(0.0);
        manager.unloadAIModule();
        ASSERT_EQ(game::getAIObject(), nullptr);
    }
    const std::vector<std::string> lines = world.trace();
    // Every cycle must report load count 1 and exactly one update; a copy that lived on into the
    // next level would raise these numbers and lower the matches below 50.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "initDll 1"), 50);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "updates 1"), 50);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "deinitDll"), 50);
}

} // namespace
