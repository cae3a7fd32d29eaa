// AIMain: its start values and reset values, the step's strategic turns and
// the calls it makes, the players joining and leaving, filling up bots and
// moving bots between sides.

#include "BotManagerFixtures.h"
#include "PathFindingFixtures.h"

#include "AI/Main/AIDebugDrawer.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/LibraryBotPeers.h"
#include "AI/AIBotActionPlan/SpawnListeners.h"
#include "AI/AIStrategicEntity/SAI.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"

#include <gtest/gtest.h>

namespace ai::test {
namespace {

TEST(AIMain, StartsWithTheTableValuesAndResetsToTheResetValues)
{
    BotLevel level;
    AIMain main;
    EXPECT_EQ(AIMain::instance(), &main);
    EXPECT_EQ(main.getAISystemQuotient(), static_cast<double>(0.15f));
    EXPECT_EQ(main.getBotManagerQuotient(), 0.875);
    EXPECT_EQ(main.getSAIQuotient(), 0.125);
    EXPECT_EQ(main.getSAIMapXDimension(), 64);
    EXPECT_TRUE(main.getExecutePlan());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(main.getDebugSwitch(i), i != 2 && i != 5) << i;
    // The module courier heard of the new AIMain.
    EXPECT_EQ(level.engine.courier.calls, std::vector<std::string>{"prepare"});
    EXPECT_FALSE(main.reset());

    level.environment.humans = 3;
    EXPECT_EQ(main.init(), "AIMain initiated.");
    EXPECT_TRUE(main.isInitialized());
    EXPECT_EQ(main.getHumanCount(), 3);
    ASSERT_NE(main.getDebugDrawer(), nullptr);
    EXPECT_EQ(main.getDebugDrawer()->getBotSlots(), 8u);
    // No view distance configured: the game's.
    EXPECT_EQ(level.settings.getViewDistance(), 300.0f);
    main.setAISystemQuotient(1.5);
    main.setAISystemQuotient(-0.1);
    EXPECT_EQ(main.getAISystemQuotient(), static_cast<double>(0.15f));
    main.setAISystemComponentsQuotient(0, 0);
    EXPECT_EQ(main.getBotManagerQuotient(), 0.875);
    main.setAISystemComponentsQuotient(3, 1);
    EXPECT_EQ(main.getBotManagerQuotient(), 0.75);
    EXPECT_EQ(main.getSAIQuotient(), 0.25);

    EXPECT_TRUE(main.reset());
    EXPECT_EQ(main.getAISystemQuotient(), static_cast<double>(0.2f));
    EXPECT_EQ(main.getSAIMapXDimension(), 32);
    EXPECT_FALSE(main.isInitialized());
    EXPECT_EQ(main.getSAI(1), nullptr);
    EXPECT_EQ(level.engine.courier.calls, (std::vector<std::string>{"prepare", "reset"}));
}

TEST(AIMain, TheSidesTakeTurnsAtTheStrategicStepWithAnEighthOfTheBudget)
{
    BotLevel level;
    level.peers.strategicObjects = true;
    AIMain main;
    main.init();
    ASSERT_TRUE(main.isSAIEnabled());
    ASSERT_EQ(ScriptedPeers::sideOf(main.getSAI(1)), 1);
    ASSERT_EQ(ScriptedPeers::sideOf(main.getSAI(2)), 2);
    for (int step = 0; step < 4; ++step)
        EXPECT_TRUE(main.update());
    const double budget = (1.0 / 30.0) * static_cast<double>(0.15f) * 0.125 * 0.95;
    ASSERT_EQ(level.peers.saiSteps.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(level.peers.saiSteps[i].first, static_cast<int>(i % 2) + 1);
        EXPECT_DOUBLE_EQ(level.peers.saiSteps[i].second, budget);
    }
    // The game's per-step hook runs while bots are allowed.
    EXPECT_EQ(level.environment.updates, 4);
    EXPECT_EQ(level.peers.count("mines"), 4);
    // Without strategic objects the switch stays off.
    level.peers.strategicObjects = false;
    main.setSAIEnabled(true);
    EXPECT_FALSE(main.isSAIEnabled());
}

TEST(AIMain, WithoutBotsNoStrategicAIIsMadeAndTheGamesHookIsNotRun)
{
    BotLevel level(0);
    level.peers.strategicObjects = true;
    AIMain main;
    main.init();
    EXPECT_TRUE(main.getNoBots());
    EXPECT_EQ(main.getSAI(1), nullptr);
    main.update();
    EXPECT_EQ(level.environment.updates, 0);
    EXPECT_TRUE(level.peers.saiSteps.empty());
}

TEST(AIMain, AddedBotsJoinTheirSidesStrategicAIAndGetStatistics)
{
    BotLevel level(2);
    AIMain main;
    main.init();
    level.addPlayer(1, 1);
    level.addPlayer(2, 2);
    level.addPlayer(3, 2);
    EXPECT_TRUE(main.addBot(1, 1, nullptr, nullptr));
    EXPECT_TRUE(main.addUnspawnedBot(2, 2, nullptr));
    // At the limit of 2.
    EXPECT_FALSE(main.addUnspawnedBot(3, 2, nullptr));
    EXPECT_FALSE(main.addBot(3, 2, nullptr, nullptr));
    EXPECT_EQ(main.getStatisticsEntries(), 2u);
    EXPECT_EQ(level.peers.count("sai-add 1 0"), 1);
    EXPECT_EQ(level.peers.count("sai-add 2 1"), 1);
    // Changing side moves the bot between the strategic AIs; side 0 and the
    // same side are ignored.
    main.changeBotSide(0, 1);
    main.changeBotSide(1, 1);
    main.changeBotSide(2, 1);
    EXPECT_EQ(main.getBotManager().getBotByPlayerId(1)->getTeam(), 2);
    EXPECT_EQ(level.peers.count("sai-remove 1 0"), 1);
    EXPECT_EQ(level.peers.count("sai-add 2 0"), 1);
}

TEST(AIMain, AHumanJoiningAFullServerRemovesTheLastBotOfTheFullerSide)
{
    const struct {
        int side1Bots;
        int side2Players;
        int side2Bots;
        int removed;
    } cases[] = {
        {3, 2, 0, 12},  // side 1 has more players: its last bot
        {2, 2, 1, 20},  // a tie: side 2's last bot
        {2, 2, 0, 11},  // a tie, side 2 without bots: side 1's last
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        BotLevel level;
        level.settings.maxBotsIncludeHumans(true);
        AIMain main;
        main.init();
        for (int i = 0; i < c.side1Bots; ++i) {
            level.addPlayer(10 + i, 1);
            main.onPlayerJoined(true);
        }
        for (int i = 0; i < c.side2Players; ++i) {
            TestPlayer& player = level.addPlayer(20 + i, 2);
            player.isAIPlayer = i < c.side2Bots;
            if (player.isAIPlayer)
                main.onPlayerJoined(true);
            else
                main.onPlayerJoined(false);
        }
        level.engine.game.maxPlayers = c.side1Bots + c.side2Players;
        const int joinedBots = main.getBotJoinCount();
        // Room still: nothing happens.
        EXPECT_TRUE(level.engine.effector.calls.empty());
        main.onPlayerJoined(false);
        EXPECT_EQ(level.engine.effector.calls, (std::vector<std::string>{"kill " + std::to_string(c.removed),
                                                                          "remove " + std::to_string(c.removed)}));
        EXPECT_EQ(main.getBotJoinCount(), joinedBots - 1);
    }
}

// The game makes a bot's player on a team of its own choosing; the bot
// added for it on the other side takes its player along, so the game
// spawns it where its side's strategic AI sends it.
TEST(AIMain, AnUnspawnedBotTakesItsPlayerToItsSide)
{
    BotLevel level(4);
    AIMain main;
    main.init();
    TestPlayer& madeOnTwo = level.addPlayer(5, 2);
    TestPlayer& alreadyOnTwo = level.addPlayer(6, 2);
    ASSERT_TRUE(main.addUnspawnedBot(5, 1, nullptr));
    ASSERT_TRUE(main.addUnspawnedBot(6, 2, nullptr));
    EXPECT_EQ(madeOnTwo.team, 1);
    EXPECT_EQ(main.getBotManager().getBotByPlayerId(5)->getTeam(), 1);
    EXPECT_EQ(alreadyOnTwo.team, 2);
    EXPECT_EQ(level.peers.count("sai-add 1 0"), 1);
    EXPECT_EQ(level.peers.count("sai-add 2 1"), 1);
}

TEST(AIMain, LeavingHumansAndFillingUpBotsFollowTheSettings)
{
    BotLevel level(3);
    level.settings.maxBotsIncludeHumans(true);
    level.settings.autoSpawnBots(true);
    level.environment.humans = 1;
    level.engine.effector.nextBots = {{40, 1}, {41, 2}, {42, 1}};
    for (auto [id, side] : level.engine.effector.nextBots)
        level.addPlayer(id, side);
    AIMain main;
    main.init();
    // Three bots less the human: two.
    main.fillUpBots();
    EXPECT_EQ(main.getBotManager().getBotCount(), 2);
    EXPECT_NE(main.getBotManager().getBotByPlayerId(40), nullptr);
    EXPECT_NE(main.getBotManager().getBotByPlayerId(41), nullptr);
    // The human leaves: room for the third.
    level.addPlayer(7, 1);
    main.onPlayerLeft(7);
    EXPECT_EQ(main.getHumanCount(), 0);
    EXPECT_EQ(main.getBotManager().getBotCount(), 3);
    // A player the game does not know changes nothing.
    main.onPlayerLeft(99);
    EXPECT_EQ(main.getHumanCount(), 0);
}

TEST(AIMain, TheWeakestLivingSoldierBotMovesToTheOtherSide)
{
    BotLevel level;
    AIMain main;
    main.init();
    level.addPlayer(1, 1).score = 5;
    level.addPlayer(2, 1).score = 2;
    TestPlayer& dead = level.addPlayer(3, 1);
    dead.score = -4;
    for (int id : {1, 2, 3})
        ASSERT_TRUE(main.addBot(id, 1, nullptr, nullptr));
    dead.alive = false;
    main.moveWeakestBotToOtherSide(1);
    EXPECT_EQ(main.getBotManager().getBotByPlayerId(2)->getTeam(), 2);
    EXPECT_EQ(main.getBotManager().getBotByPlayerId(1)->getTeam(), 1);
    EXPECT_EQ(main.getBotManager().getBotByPlayerId(3)->getTeam(), 1);
}

TEST(AIMain, PauseAndDrawSwitchesReachTheBots)
{
    BotLevel level;
    AIMain main;
    main.init();
    level.addPlayer(1, 1, 0.0f, 0.0f);
    level.addPlayer(2, 1, 50.0f, 0.0f);
    ASSERT_TRUE(main.addBot(1, 1, nullptr, nullptr));
    ASSERT_TRUE(main.addBot(2, 1, nullptr, nullptr));
    Bot* near = main.getBotManager().getBotByPlayerId(2);
    Bot* far = main.getBotManager().getBotByPlayerId(1);
    // Without a viewpoint no bot is closest.
    EXPECT_EQ(main.findClosestBot(-1), nullptr);
    level.environment.hasViewpoint = true;
    level.environment.viewpoint = math::Vec3(45.0f, 0.0f, 0.0f);
    EXPECT_EQ(main.findClosestBot(-1), near);
    main.pauseAllBots();
    EXPECT_FALSE(near->getFlagE());
    main.unpauseAllBots();
    EXPECT_TRUE(far->getFlagE());
    main.pauseBot("P1", true);
    EXPECT_FALSE(far->getFlagE());
    EXPECT_TRUE(near->getFlagE());
    main.showAll();
    EXPECT_TRUE(main.getDebugSwitch(2));
}

} // namespace
} // namespace ai::test

namespace ai::test {
namespace {

// With the library's own peers: AI.createSAI twice hands the bots of each
// side's old strategic AI to the new one before freeing the old, so the
// bots' death and spawn listeners reach the newest, and shutting AIMain
// down leaves no listener behind.
// With the library's own peers and path finding: AIMain's start lends the
// bots' path requests their search slots (a level whose AI script loads
// its maps before AI.init had none, so no bot's walk ever found a path);
// slots that a map build made already are kept, not doubled; a level
// without bots makes none.
TEST(AIMainPathFinding, TheStartMakesTheSearchSlotsTheBotsPathRequestsBorrow)
{
    struct Case {
        int maxBots;
        bool slotsBefore;
        int slotsAfter;
    };
    for (const Case c : {Case{12, false, 3}, Case{4, false, 2}, Case{12, true, 3}, Case{0, false, 0}}) {
        SCOPED_TRACE("max bots " + std::to_string(c.maxBots) + (c.slotsBefore ? ", slots made before" : ""));
        BotLevel level(c.maxBots);
        TestServices services;
        services.aiSettings.setMaxNBots(c.maxBots);
        PathFindingManager manager(&services);
        ASSERT_EQ(PathFindingManager::instance(), &manager);
        if (c.slotsBefore)
            manager.createSearchSlots();
        LibraryBotPeers library;
        setBotPeers(&library);
        {
            AIMain main;
            EXPECT_EQ(main.init(), "AIMain initiated.");
            EXPECT_EQ(manager.polygonScheduler().slotCount(), c.slotsAfter);
            EXPECT_EQ(manager.clusterScheduler().slotCount(), c.slotsAfter);
            int polygon = -1, cluster = -1;
            EXPECT_EQ(manager.acquirePolygonSearch(polygon, 7), c.slotsAfter > 0);
            EXPECT_EQ(manager.acquireClusterSearch(cluster, 7), c.slotsAfter > 0);
            manager.releasePolygonSearch(polygon, 7);
            manager.releaseClusterSearch(cluster, 7);
            main.reset();
        }
        setBotPeers(&level.peers);
    }
}

TEST(AIMainStrategicAI, MadeAnewTheStrategicAIsTakeTheBotsAndTheirListeners)
{
    BotLevel level(2);
    LibraryBotPeers library;
    setBotPeers(&library);
    {
        AIMain main;
        main.init();
        level.addPlayer(1, 1);
        level.addPlayer(2, 2);
        ASSERT_TRUE(main.addBot(1, 1, nullptr, nullptr));
        ASSERT_TRUE(main.addBot(2, 2, nullptr, nullptr));
        for (int round = 0; round < 2; ++round) {
            main.createSAIs();
            for (int id : {1, 2}) {
                Bot* bot = main.getBotManager().getBotByPlayerId(id);
                ASSERT_NE(bot, nullptr);
                SAI* sai = main.getSAI(bot->getTeam());
                ASSERT_NE(sai, nullptr);
                auto* death = dynamic_cast<SAIDeathListener*>(bot->getDeathListener());
                auto* spawn = dynamic_cast<SAISpawnListener*>(bot->getSpawnListener());
                ASSERT_NE(death, nullptr);
                ASSERT_NE(spawn, nullptr);
                EXPECT_EQ(&death->getSAI(), sai);
                EXPECT_EQ(&spawn->getSAI(), sai);
                EXPECT_EQ(sai->getNewBots(), std::vector<int>{id});
                // The listeners call into the live strategic AI.
                death->onDeath();
                spawn->onSpawn();
            }
        }
        main.createSAIs();
        // The restart resets each side's strategic AI.
        main.getSAI(1)->update(1.0);
        EXPECT_NE(main.getSAI(1)->getStage(), SAI::kNoStage);
        EXPECT_TRUE(main.validate());
        EXPECT_EQ(main.getSAI(1)->getStage(), SAI::kNoStage);
        EXPECT_EQ(main.getSAI(1)->getGateTime(), SAI::kGateStart);
        // Shutdown takes each strategic AI's listeners from the bots before
        // it frees the strategic AI, then frees the bots (the address
        // sanitizer build shows nothing reads freed memory on the way).
        main.reset();
        EXPECT_EQ(main.getSAI(1), nullptr);
        EXPECT_EQ(main.getSAI(2), nullptr);
        EXPECT_EQ(main.getBotManager().getBotByPlayerId(1), nullptr);
    }
    setBotPeers(&level.peers);
}

} // namespace
} // namespace ai

namespace ai::test {
namespace {

// An auto controller's player has no spawn of its own: enabling it in the
// game makes it live (its bot runs plans only for a living player), and
// disabling it makes it dead again.
TEST(AIMain, EnablingAnAutoControllersPlayerMakesItLive)
{
    BotLevel level;
    AIMain main;
    TestPlayer player;
    player.alive = false;
    main.setPlayerEnabled(&player, true);
    EXPECT_TRUE(player.isAlive());
    main.setPlayerEnabled(&player, false);
    EXPECT_FALSE(player.isAlive());
    main.setPlayerEnabled(nullptr, true);
}

} // namespace
} // namespace ai::test
