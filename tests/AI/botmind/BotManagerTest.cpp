// The bot manager: activation and its refusals, the player-id map, the
// first pass's round-robin, stuck bots, skipped bots, decisions, messaging,
// pending amounts, the settings and the events of the game.

#include "BotManagerFixtures.h"

#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/BotPlacementLists.h"
#include "ScriptedComponents.h"

#include "Core/DebugMessage.h"

#include <gtest/gtest.h>

#include <numeric>

namespace ai::test {
namespace {

// Sums one counter over the bot records. The counters grow from step to step, so the tests take
// the sum before and after an update and compare the difference with what a single step should do.
int totalUpdates(const BotManager& manager)
{
    int total = 0;
    for (int i = 0; i < manager.getBotCount(); ++i)
        total += manager.getRecord(i)->updateCount;
    return total;
}

// Works like totalUpdates but over decisionCount: a bot can be updated in a step and still be left
// waiting for its decision, so the two sums may differ.
int totalDecisions(const BotManager& manager)
{
    int total = 0;
    for (int i = 0; i < manager.getBotCount(); ++i)
        total += manager.getRecord(i)->decisionCount;
    return total;
}

// n auto controllers (which need no squad) on side 1.
void addAutoControllers(BotLevel& level, BotManager& manager, int n)
{
    // The id serves both as player id and, in getBot, as bot index. That holds on a fresh manager,
    // whose bots are numbered from 0 in order of activation. A failing ASSERT here leaves the
    // helper and not the test that called it, so the test goes on with fewer bots.
    for (int id = 0; id < n; ++id) {
        level.addPlayer(id, 1);
        ASSERT_TRUE(manager.activateAutoController(id, 1, nullptr));
        manager.getBot(id)->handleVehicleChange(nullptr);
    }
}

TEST(BotManager, ActivationLogsMapsAndRefusesAtTheLimitOrASecondBotForAPlayer)
{
    // The level's argument is the bot limit. Players 3, 4 and 5 all exist, so a refusal below
    // comes from the manager's own rules and not from a missing player.
    BotLevel level(2);
    BotManager manager;
    level.addPlayer(3, 1, 10.0f, 20.0f);
    level.addPlayer(4, 2);
    level.addPlayer(5, 2);
    ASSERT_TRUE(manager.activateBot(3, 1, nullptr, nullptr));
    Bot* bot = manager.getBotByPlayerId(3);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->getBotIndex(), 0);
    EXPECT_EQ(manager.getLastActivatedBot(), bot);
    // The level gives the soldier of player n the handle 100 + n, so player 3 has 103. Many
    // expectations below depend on this numbering.
    EXPECT_EQ(bot->getVehicleHandle(), 103);
    // The bot's object maps to the bot (its vehicle change told the manager).
    EXPECT_EQ(manager.findBotByObject(&level.soldierOf(3)), bot);
    EXPECT_EQ(manager.findBotByName("P3"), bot);
    ASSERT_NE(bot->getWaypointOrder(), nullptr);

    // A second bot for the same player is refused and the player removed.
    EXPECT_FALSE(manager.activateBot(3, 1, nullptr, nullptr));
    EXPECT_TRUE(manager.activateBot(4, 2, nullptr, nullptr));
    // The third passes the limit of 2.
    EXPECT_FALSE(manager.activateBot(5, 2, nullptr, nullptr));
    // Each refusal asks the game to remove the player it was called for, in call order: 3 for the
    // duplicate, 5 for the limit.
    EXPECT_EQ(level.engine.effector.calls, (std::vector<std::string>{"remove 3", "remove 5"}));
    // The refused duplicate does not disturb the bot that player 3 already had, so the bots of 3
    // and 4 are both still counted, one of them on side 2.
    EXPECT_EQ(manager.getBotCount(), 2);
    EXPECT_EQ(manager.countBotsOfSide(2), 1);
    EXPECT_EQ(manager.getActiveBotCount(), 2);
}

TEST(BotManager, APlayerWithoutAnObjectTheBotsWorldKnowsIsRefused)
{
    BotLevel level;
    BotManager manager;
    level.addPlayer(3, 1);
    // The player and its soldier still exist in the level, but the bots' world no longer finds
    // handle 103, so activation gets as far as the object and fails there.
    level.world.vehicles.erase(103);
    EXPECT_FALSE(manager.activateBot(3, 1, nullptr, nullptr));
    // A refusal part of the way through must leave nothing behind: no counted bot, no entry for
    // the player id and no entry for the object.
    EXPECT_EQ(manager.getBotCount(), 0);
    EXPECT_EQ(manager.getBotByPlayerId(3), nullptr);
    EXPECT_EQ(manager.findBotByObject(&level.soldierOf(3)), nullptr);
    EXPECT_EQ(level.engine.effector.calls, std::vector<std::string>{"remove 3"});
}

TEST(BotManager, ThePlayerIdMapGrowsToTheLargestIdUpToItsCap)
{
    BotLevel level;
    BotManager manager;
    // The map is indexed directly by player id. It starts with 512 places and id 600 needs index
    // 600 to exist, so it grows to 601.
    EXPECT_EQ(manager.getPlayerMapSize(), 512);
    ASSERT_TRUE(manager.addUnspawnedBot(600, 1, nullptr));
    EXPECT_EQ(manager.getPlayerMapSize(), 601);
    EXPECT_EQ(manager.getBotIndexOfPlayer(600), 0);
    // Covers ids inside the grown map that have no bot (0, 511, 599), a negative id, the first
    // index past the end (601) and one far beyond it. All give -1, and none may be read out of
    // range.
    for (int id : {0, 511, 599, -1, 601, 100000})
        EXPECT_EQ(manager.getBotIndexOfPlayer(id), -1) << id;
    // Ids from the game's events past the cap name no bot and grow nothing.
    EXPECT_FALSE(manager.addUnspawnedBot(BotManager::kMaxPlayerMap, 1, nullptr));
    // The cap is exclusive: kMaxPlayerMap itself is refused just as a negative id is. The size
    // check after this shows that the refused calls did not resize the map first.
    EXPECT_FALSE(manager.addUnspawnedBot(-3, 1, nullptr));
    EXPECT_EQ(manager.getPlayerMapSize(), 601);
    EXPECT_EQ(manager.getBotByPlayerId(1 << 30), nullptr);
    EXPECT_EQ(manager.getBotChecked(5), nullptr);
    // A reset forgets the ids.
    manager.reset();
    // The map also shrinks back to its starting size, so id 600 now lies past its end and must be
    // looked up without reading there.
    EXPECT_EQ(manager.getBotByPlayerId(600), nullptr);
    EXPECT_EQ(manager.getPlayerMapSize(), 512);
}

TEST(BotManager, TheFirstPassAlternatesOverAnOddNumberAndTakesHalfPlusOneOfAnEvenOne)
{
    // Each case lists how many bots one update should reach. Five bots alternate between 2 and 3,
    // which adds up to 5 over two steps. Four bots take 4 / 2 + 1 = 3 each step, so some are
    // reached twice in two steps. A single bot gets a turn on every second step, beginning with
    // the second.
    const struct {
        int bots;
        std::vector<int> perStep;
    } cases[] = {{5, {2, 3, 2, 3}}, {4, {3, 3, 3}}, {1, {0, 1, 0}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bots);
        BotLevel level;
        BotManager manager;
        addAutoControllers(level, manager, c.bots);
        std::vector<int> perBot(c.bots, 0);
        for (int expected : c.perStep) {
            const int before = totalUpdates(manager);
            manager.update(1.0);
            EXPECT_EQ(totalUpdates(manager) - before, expected);
        }
        // Over two steps an odd number of bots is covered exactly once.
        if (c.bots % 2 == 1) {
            // Integer division gives the number of full rounds: four steps over five bots make 4 /
            // 2 = 2 updates each, and three steps over one bot make 3 / 2 = 1.
            for (int i = 0; i < c.bots; ++i)
                EXPECT_EQ(manager.getRecord(i)->updateCount, static_cast<int>(c.perStep.size()) / 2) << i;
        }
    }
}

TEST(BotManager, ABotWithoutASquadMemberIsSkippedUnlessItIsAnAutoController)
{
    BotLevel level;
    BotManager manager;
    level.addPlayer(1, 1);
    level.addPlayer(2, 1);
    level.addPlayer(3, 1);
    ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
    ASSERT_TRUE(manager.activateBot(2, 1, nullptr, nullptr));
    ASSERT_TRUE(manager.activateAutoController(3, 1, nullptr));
    // getBot takes the bot index, so 2 is the auto controller of player 3. The next line looks up
    // by player id, so there 2 means the bot with index 1. That leaves the bot at index 0 without
    // a squad member.
    manager.getBot(2)->handleVehicleChange(nullptr);
    manager.getBotByPlayerId(2)->setSquadMember(someSquadMember());
    // Three is an odd number, so two steps give every bot a turn and four steps give it two. A
    // count of 0 for the first bot therefore comes from being skipped and not from a turn that
    // never came.
    for (int step = 0; step < 4; ++step)
        manager.update(1.0);
    EXPECT_EQ(manager.getRecord(0)->updateCount, 0);
    EXPECT_GT(manager.getRecord(1)->updateCount, 0);
    EXPECT_GT(manager.getRecord(2)->updateCount, 0);
}

TEST(BotManager, AStuckBotWithAFailedPathIsKilledWhenItBarelyMoves)
{
    // The speed limit is inclusive: 0.5 is killed and 0.51 is not. A failed path is needed as
    // well, for a bot standing still without one is left alone. The third case shows that an
    // object that is not mobile gets no exemption.
    const struct {
        bool failed;
        bool mobile;
        float speed;
        bool killed;
    } cases[] = {
        {true, true, 0.5f, true}, {true, true, 0.51f, false}, {true, false, 0.0f, true}, {false, true, 0.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.speed) + (c.failed ? " failed" : "") + (c.mobile ? " mobile" : ""));
        BotLevel level;
        BotManager manager;
        level.addPlayer(1, 1);
        level.world.vehicles[101].mobile = c.mobile;
        level.world.vehicles[101].velocity = math::Vec3(c.speed, 0.0f, 0.0f);
        ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
        // Without a squad member the bot would be skipped, and the cases that expect an update
        // would fail for the wrong reason.
        manager.getBot(0)->setSquadMember(someSquadMember());
        if (c.failed)
            level.peers.failedPaths.insert(0);
        // A lone bot gets its turn on the second step, so one update would reach nothing.
        manager.update(1.0);
        manager.update(1.0);
        // The recorded command names player 1, although the failed path was entered under bot
        // index 0. The list may be empty when nothing was killed, so that is checked before back()
        // is used.
        const bool killed = !level.engine.effector.calls.empty() && level.engine.effector.calls.back() == "kill 1";
        EXPECT_EQ(killed, c.killed);
        // Being killed takes the place of the update: the count stays 0 in exactly the cases that
        // expect a kill.
        EXPECT_EQ(manager.getRecord(0)->updateCount == 0, c.killed);
    }
}

TEST(BotManager, ABotSkippedSixteenStepsInARowHasItsInputsReset)
{
    BotLevel level;
    BotManager manager;
    addAutoControllers(level, manager, 1);
    // Player 0's soldier has handle 100. It is held by reference so that the speed set below
    // reaches the level's own vehicle.
    ScriptedVehicle& soldier = level.world.vehicles[100];
    soldier.mobile = true;
    soldier.velocity = math::Vec3(5.0f, 0.0f, 0.0f);
    Bot& bot = *manager.getBot(0);
    ASSERT_TRUE(bot.setInput(BIThrottle, 1.0f));
    // No time at all: the bot is never updated; while it moves it keeps
    // going for 15 steps.
    for (int step = 0; step < 16; ++step) {
        // With one bot, every second update reaches it, so a pair of updates makes one skipped
        // turn and 16 rounds make 16 skips.
        manager.update(0.0);
        manager.update(0.0);
    }
    EXPECT_EQ(manager.getRecord(0)->updateCount, 0);
    EXPECT_EQ(bot.getSkippedUpdates(), 16);
    EXPECT_EQ(bot.getInput(BIThrottle), 0.0f);

    // The second half needs a fresh level and manager, because the first bot's throttle has
    // already been cleared. It stops one skip short, at 15, where the throttle must still read 1.
    BotLevel other;
    BotManager second;
    addAutoControllers(other, second, 1);
    other.world.vehicles[100].mobile = true;
    other.world.vehicles[100].velocity = math::Vec3(5.0f, 0.0f, 0.0f);
    Bot& moving = *second.getBot(0);
    ASSERT_TRUE(moving.setInput(BIThrottle, 1.0f));
    for (int step = 0; step < 15; ++step) {
        second.update(0.0);
        second.update(0.0);
    }
    EXPECT_EQ(moving.getSkippedUpdates(), 15);
    EXPECT_EQ(moving.getInput(BIThrottle), 1.0f);
}

TEST(BotManager, UpToFourUnplannedBotsDecideInAStepWithAnEmptyPlannedQueue)
{
    BotLevel level;
    BotManager manager;
    // Eight bots give 8 / 2 + 1 = 5 updates in one step, one more than the four decisions a step
    // allows, so the limit itself is what gets tested.
    addAutoControllers(level, manager, 8);
    manager.setUnplannedDecisionMakingThreshold(-0.0);
    manager.update(1.0);
    // Five bots were updated and queued; four of them decided.
    EXPECT_EQ(totalUpdates(manager), 5);
    EXPECT_EQ(totalDecisions(manager), 4);
    for (int i = 0; i < manager.getBotCount(); ++i) {
        const BotScheduleRecord* record = manager.getRecord(i);
        // Not every bot decided, so the check applies to those that did: deciding sets both the
        // time since the last decision and the priority back to 0.
        if (record->decisionCount == 1) {
            EXPECT_EQ(record->sinceDecision, 0.0);
            EXPECT_EQ(record->decisionPriority, 0);
        }
    }
    // With the planned interleave at 0 and the unplanned at 1 only one does.
    manager.setDecisionMakingInterleave(0, 1);
    // The counts from the first step remain in the records, so the second step is measured as a
    // difference.
    const int before = totalDecisions(manager);
    manager.update(1.0);
    EXPECT_EQ(totalDecisions(manager) - before, 1);
}

TEST(BotManager, OneBotGetsItsMessagingPerStepInTurn)
{
    BotLevel level;
    BotManager manager;
    for (int id = 0; id < 3; ++id) {
        // Here the player ids equal the bot indices 0 to 2. The bots get no squad member, so their
        // messaging does not depend on their being updated.
        level.addPlayer(id, 1);
        ASSERT_TRUE(manager.activateBot(id, 1, nullptr, nullptr));
    }
    // A bot whose path failed waits.
    level.peers.failedPaths.insert(1);
    for (int step = 0; step < 4; ++step)
        manager.update(1.0);
    // The turn of bot 1 passes straight to bot 2 within the same step. Were it to use up a step,
    // the list would be shorter than four entries.
    EXPECT_EQ(level.peers.messaged, (std::vector<int>{0, 2, 0, 2}));
}

TEST(BotManager, APendingAmountIsReportedOnceWithTheSourceBotsPlayerAndSide)
{
    BotLevel level;
    BotManager manager;
    level.addPlayer(1, 1);
    level.addPlayer(2, 2);
    ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
    ASSERT_TRUE(manager.activateBot(2, 2, nullptr, nullptr));
    // The last two arguments are bot indices: the bot the amount is recorded for, then its source.
    // Index 1 is the bot of player 2. The two amounts for the same pair add up to 1.5 + 1.0 = 2.5.
    manager.recordPendingAmount(1.5f, 0, 1);
    manager.recordPendingAmount(1.0f, 0, 1);
    // With two bots there is no index 7, so this amount is dropped. The NaN on the next line is
    // dropped too, for it would otherwise appear as a second report.
    manager.recordPendingAmount(3.0f, 7, 1);
    manager.recordPendingAmount(std::numeric_limits<float>::quiet_NaN(), 1, 0);
    manager.update(1.0);
    // The second update proves that the amount is cleared once reported, since the list must still
    // hold a single entry.
    manager.update(1.0);
    EXPECT_EQ(level.engine.effector.calls, std::vector<std::string>{"report 2 2 2.5"});
}

TEST(BotManager, TheQuotientSettersNormaliseAndIgnoreAZeroSum)
{
    BotManager manager;
    // A zero sum has no shares to divide into, so the call changes nothing and the default of 0.5
    // stays.
    manager.setSensingQuotient(0.0, 0.0);
    EXPECT_EQ(manager.getSensingQuotient(), 0.5);
    manager.setSensingQuotient(1.0, 3.0);
    // The arguments are weights and need not add up to 1: 1 / (1 + 3) = 0.25, and the rest, 0.75,
    // goes to the memory update.
    EXPECT_EQ(manager.getSensingQuotient(), 0.25);
    EXPECT_EQ(manager.getMemoryUpdateQuotient(), 0.75);
    // The three weights add up to 4, which gives 0.5, 0.25 and 0.25. The first argument is the
    // share for decision making.
    manager.setSystemQuotient(2.0, 1.0, 1.0);
    EXPECT_EQ(manager.getSystemDecisionMakingQuotient(), 0.5);
    EXPECT_EQ(manager.getSystemPathfindingQuotient(), 0.25);
    EXPECT_EQ(manager.getSystemSensingQuotient(), 0.25);
    manager.setPlannedDecisionMakingThreshold(-0.75);
    // The sign is dropped: a threshold of -0.75 reads back as 0.75.
    EXPECT_EQ(manager.getPlannedDecisionMakingThresholdFull(), 0.75);
    EXPECT_EQ(manager.getLodLevelFullTicks(), 6u);
    manager.reset();
    EXPECT_EQ(manager.getLodLevelFullTicks(), 3u);
    EXPECT_EQ(manager.getSensingQuotient(), 0.5);
    EXPECT_EQ(manager.getPlannedDecisionMakingThresholdFull(), 0.5);
    // 0.3 has no exact binary form, so it is compared with a small tolerance. The other quotients
    // here are exact in binary and can be compared directly.
    EXPECT_DOUBLE_EQ(manager.getSystemDecisionMakingQuotient(), 0.3);
}

TEST(BotManager, DeactivationKeepsPlayingBotsAndReactivationBindsANewPlayer)
{
    BotLevel level;
    BotManager manager;
    // The reference is kept so that the test can mark this player dead later, which is what lets
    // deactivateBot through.
    TestPlayer& first = level.addPlayer(1, 1);
    level.addPlayer(2, 1);
    ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
    // The result is the index of the deactivated bot, or -1 if none was. A result of 0 further
    // down therefore means the first bot and not a failure.
    EXPECT_EQ(manager.deactivateBotOfSide(2), -1);
    EXPECT_EQ(manager.deactivateBot(9), -1);
    // A living bot stays.
    EXPECT_EQ(manager.deactivateBot(1), -1);
    first.alive = false;
    EXPECT_EQ(manager.deactivateBot(1), 0);
    EXPECT_EQ(manager.getDeactivatedBotCount(), 1);
    EXPECT_EQ(manager.getActiveBotCount(), 0);
    EXPECT_EQ(manager.getBotByPlayerId(1), nullptr);
    EXPECT_EQ(level.factory.destroyed, std::vector<int>{1});
    // The bot object stays in its place, disabled, and can still be reached by index. What goes
    // are its player id entry and its place in the active count.
    EXPECT_FALSE(manager.getBot(0)->isEnabled());
    // Its index comes back for the next player.
    ASSERT_TRUE(manager.reactivateBot(2, 2, "Second"));
    Bot* bot = manager.getBotByPlayerId(2);
    ASSERT_EQ(bot, manager.getBot(0));
    EXPECT_TRUE(bot->isEnabled());
    // Player 2 was added to the level on side 1. The bot takes the side passed to reactivateBot.
    EXPECT_EQ(bot->getTeam(), 2);
    EXPECT_EQ(bot->getName(), "Second");
    EXPECT_EQ(manager.getDeactivatedBotCount(), 0);
    // Reactivation reuses a deactivated bot and makes no new one, so it fails once none is left.
    EXPECT_FALSE(manager.reactivateBot(3, 1, "None left"));
    // The side's bot is deactivated once, not twice.
    EXPECT_EQ(manager.deactivateBotOfSide(2), 0);
    EXPECT_EQ(manager.deactivateBotOfSide(2), -1);
}

TEST(BotManager, TheGamesEventsReachTheBotOfThePlayer)
{
    BotLevel level;
    BotManager manager;
    level.addPlayer(1, 1);
    ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
    Bot& bot = *manager.getBot(0);
    // Removal: the bot waits for its spawn and forgets its object.
    bot.startTimedAction(1, 0, 0, 0, 0);
    // The game's events name the player, here 1, while the bot and its record are reached by index
    // 0. The bot is not deleted: it is unbound from its object and its running timed action ends.
    manager.removeBot(1);
    EXPECT_TRUE(bot.isSpawnPending());
    EXPECT_EQ(bot.getVehicleHandle(), -1);
    EXPECT_FALSE(bot.isTimedActionActive());
    EXPECT_EQ(manager.getRecord(0)->removed, 1);
    EXPECT_EQ(manager.findBotByObject(&level.soldierOf(1)), nullptr);
    // A kill while the spawn is pending changes nothing.
    manager.onBotKilled(1, nullptr);
    EXPECT_EQ(bot.getVehicleHandle(), -1);
    // The spawn binds the soldier again.
    manager.onBotSpawned(1);
    EXPECT_FALSE(bot.isSpawnPending());
    EXPECT_EQ(bot.getVehicleHandle(), 101);
    EXPECT_EQ(manager.findBotByObject(&level.soldierOf(1)), &bot);
    // Down: radio message kind 8; a radio request: kind 9.
    manager.onBotDown(1);
    manager.onBotRadioRequest(1);
    // The recorded text holds the kind and then the bot index, so "message 8 0" is kind 8 for the
    // first bot.
    EXPECT_EQ(level.peers.count("message 8 0"), 1);
    EXPECT_EQ(level.peers.count("message 9 0"), 1);
    // The object gone: the interaction value is forgotten.
    bot.setInteractionValue(77);
    // 76 is a near miss: forgetting another object must leave the remembered value alone. After 77
    // is forgotten the value is -1, the mark for none.
    manager.forgetObject(76);
    EXPECT_EQ(bot.getInteractionValue(), 77);
    manager.forgetObject(77);
    EXPECT_EQ(bot.getInteractionValue(), -1);
    // Unknown players change nothing.
    for (int id : {-1, 2, 600, 1 << 20}) {
        // The ids cover a negative one, one inside the map without a bot, one past its 512 places
        // and a huge one. Each call must return before it touches a bot.
        manager.onBotKilled(id, nullptr);
        manager.removeBot(id);
        manager.onBotSpawned(id);
        manager.onBotDown(id);
    }
    EXPECT_EQ(level.peers.count("message 8 0"), 1);
}

TEST(BotManager, SpawningAtAPlacementNamesTheLastActivatedBot)
{
    BotLevel level;
    BotManager manager;
    // The lists are handed no manager, so they have to find the running one by themselves. It must
    // stay alive while spawnBot is called.
    BotPlacementLists lists;
    ASSERT_TRUE(lists.addPlacement("a", math::Vec3(), math::Vec3(), "", 1, ""));
    ASSERT_TRUE(lists.addPlacement("b", math::Vec3(), math::Vec3(), "", 1, ""));
    // Placements exist, but no bot has been activated yet, so there is nobody to put at one.
    EXPECT_FALSE(lists.spawnBot(1));
    level.addPlayer(1, 1);
    ASSERT_TRUE(manager.activateBot(1, 1, nullptr, nullptr));
    EXPECT_TRUE(lists.spawnBot(1));
    EXPECT_EQ(manager.getBot(0)->getName(), "FIXME");
    EXPECT_EQ(lists.getCount(1), 0u);
}

TEST(BotManager, ActivationsAndDeactivationsAreLoggedWithTheManagersSource)
{
    BotLevel level;
    BotManager manager;
    TestPlayer& first = level.addPlayer(1, 1);
    level.addPlayer(2, 2);
    level.addPlayer(3, 1);
    std::vector<std::string> lines;
    // The lambda captures nothing. The vector reaches it through the last argument, which is
    // handed back as data on each call, and lines from other source files are filtered out.
    core::setDebugCallback(
        core::DLLog,
        [](int, const std::string&, const std::string& file, int, const std::string&, const std::string& text,
           const std::string&, void* data) {
            // The source's folders are not kept in the report.
            if (file == "BotManager")
                static_cast<std::vector<std::string>*>(data)->push_back(text);
        },
        &lines);
    manager.activateBot(1, 1, nullptr, nullptr);
    manager.activateAutoController(2, 2, nullptr);
    // The player has to be dead, or deactivateBot would refuse and its line would be missing from
    // the log.
    first.alive = false;
    manager.deactivateBot(1);
    manager.reactivateBot(3, 1, "Again");
    // The callback holds a pointer to a local vector, so it must be taken out before that vector
    // goes away.
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    // Index and player id differ on purpose: player 3 is given index 0, freed when the bot of
    // player 1 was deactivated.
    EXPECT_EQ(lines, (std::vector<std::string>{"Activating bot 0 playerId : 1", "Activating autoController 1 playerId : 2",
                                               "Deactivating bot, playerId: 1", "Reactivating bot 0 playerId : 3"}));
}

TEST(BotManager, BotsOfTheOtherSideWithinANoisyObjectsRadiusHearIt)
{
    BotLevel level;
    BotManager manager;
    const struct {
        int id, side;
        float x;
    } players[] = {{1, 1, 0.0f}, {2, 2, 15.0f}, {3, 2, 40.0f}, {4, 1, 5.0f}};
    for (const auto& p : players) {
        level.addPlayer(p.id, p.side, p.x, 0.0f);
        ASSERT_TRUE(manager.activateBot(p.id, p.side, nullptr, nullptr));
        // This map is keyed by player id, unlike the recorded calls below, which name the bot by
        // index, here one less than the id.
        level.environment.controlled[p.id] = &level.soldierOf(p.id);
    }
    ScriptedMobile engine;
    // The radius lies between the listeners of the other side: 15 m is inside 20 m and 40 m is
    // outside. Player 4 at 5 m is well within it, so its silence must come from its side.
    engine.soundRadius = 20.0f;
    level.soldierOf(1).mobile = &engine;
    manager.update(1.0);
    // Player 1's soldier is heard by the bot of player 2 (15 m, the other
    // side), not by the one of player 3 (40 m) nor by its own side's.
    EXPECT_EQ(level.peers.count("heard 1 101"), 1);
    // In "heard 2 101" the first number is the listening bot's index and the second the handle of
    // the object heard. Index 2 is player 3, and index 3 is player 4.
    EXPECT_EQ(level.peers.count("heard 2 101"), 0);
    EXPECT_EQ(level.peers.count("heard 3 101"), 0);
    // A quiet engine is heard by nobody.
    level.peers.calls.clear();
    // The recorded calls were emptied just before, otherwise the earlier "heard 1 101" would still
    // be counted here.
    engine.soundRadius = 0.1f;
    manager.update(1.0);
    EXPECT_EQ(level.peers.count("heard 1 101"), 0);
}

TEST(BotManager, RecentGunfireIsHeardAtTheWeaponsRadiusOrTheVehiclesWhenLarger)
{
    BotLevel level;
    BotManager manager;
    // The shooter of side 1 at 0 m; bots of side 2 at 15 m and 25 m.
    const struct {
        int id, side;
        float x;
    } players[] = {{1, 1, 0.0f}, {2, 2, 15.0f}, {3, 2, 25.0f}};
    for (const auto& p : players) {
        level.addPlayer(p.id, p.side, p.x, 0.0f);
        ASSERT_TRUE(manager.activateBot(p.id, p.side, nullptr, nullptr));
        level.environment.controlled[p.id] = &level.soldierOf(p.id);
    }
    ScriptedWeapon rifle;
    ScriptedArmament armament;
    armament.weapons[2] = &rifle;
    ScriptedMobile engine;
    level.soldierOf(1).armament = &armament;
    // Read once: each case stamps its shot relative to this value, so the game time has to stand
    // still while the cases run.
    const double now = level.world.gameTime;
    const struct {
        const char* name;
        double firedAgo; // < -1e6: never fired
        float weaponRadius, vehicleRadius;
        bool hasVehicle, heardAt15, heardAt25;
    } cases[] = {
        {"fired 2.9 s ago", 2.9, 20.0f, 0.0f, false, true, false},
        {"fired 3.1 s ago", 3.1, 20.0f, 0.0f, false, false, false},
        {"never fired", -2e6, 20.0f, 0.0f, false, false, false},
        {"a shot stamped after now", -1.0, 20.0f, 0.0f, false, false, false},
        {"vehicle louder than the shot", 1.0, 10.0f, 20.0f, true, true, false},
        {"shot louder than the vehicle", 1.0, 30.0f, 10.0f, true, true, true},
        {"old shot, vehicle still heard", 5.0, 30.0f, 20.0f, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A firedAgo of -1.0 is not below -1e6, so it becomes now + 1, a shot in the future, which
        // must not count as recent. The marker -2e6 becomes a last shot time of -1.
        rifle.lastFire = c.firedAgo < -1e6 ? -1.0 : now - c.firedAgo;
        rifle.soundRadius = c.weaponRadius;
        engine.soundRadius = c.vehicleRadius;
        // The larger radius of a recent shot and the vehicle counts. With 10 and 20 it is 20,
        // which reaches 15 m but not 25 m; with 30 and 10 it is 30 and reaches both. A shot 5 s
        // old drops out, so the vehicle's 20 is left.
        level.soldierOf(1).mobile = c.hasVehicle ? &engine : nullptr;
        level.peers.calls.clear();
        manager.update(1.0);
        EXPECT_EQ(level.peers.count("heard 1 101"), c.heardAt15 ? 1 : 0);
        EXPECT_EQ(level.peers.count("heard 2 101"), c.heardAt25 ? 1 : 0);
        EXPECT_EQ(level.peers.count("heard 0 101"), 0) << "the shooter's own bot";
    }
}

} // namespace
} // namespace ai::test
