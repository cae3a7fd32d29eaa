// The server's game logic stepped against a stand-in game server: status
// and round phases, the end of a round, the end-of-round delay and the map
// change, the pause, tickets; and the per-game values of the base.

#include "GameLogicTestSupport.h"

#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/SimulationClock.h"
#include "AI/AIInterface/AIGame.h"
#include "Game/GameServer/AdminCommands.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/GameServer/BanList.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/Objects/Game/SupplyDepot.h"
#include "Game/Objects/Game/SupplyDepotTemplate.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/Objects/Game/TargetRegister.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

#include "../../Scene/Object/WorldTestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>

namespace game::test {
namespace {

constexpr float kStep = 1.0f / 30.0f;

// Records the game status as the local engine event tells it.
class StatusRecorder final : public core::IEventHandler {
public:
    StatusRecorder() { core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, this, 5); }
    ~StatusRecorder() { core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, this); }
    void handleEvent(int, int eventId, core::Event*, void* data) override
    {
        if (eventId == ECGameLogicGLGameStatus && data)
            statuses.push_back(*static_cast<int*>(data));
    }
    std::vector<int> statuses;
};

// A status set with a delay reaches the engine's listeners when it is due,
// with the value it was set to (the call that set it is long gone by then).
TEST(GameStatusEvent, ADelayedStatusArrivesWithItsValueWhenDue)
{
    GameLogicEnvironment g;
    ServerGameLogic& logic = g.createServerGameLogic();
    StatusRecorder statuses;
    logic.setGameStatus(3, 0.5f);
    logic.setGameStatus(1, 0.0f);
    EXPECT_EQ(statuses.statuses, (std::vector<int>{1}));
    core::g_eventManager->update(0.25f);
    EXPECT_EQ(statuses.statuses, (std::vector<int>{1}));
    core::g_eventManager->update(0.5f);
    EXPECT_EQ(statuses.statuses, (std::vector<int>{1, 3}));
}

// A remote engine event as the clients receive it: channel, event id and
// the payload's first 32-bit value (-1 without payload).
struct RemotePost {
    int channel;
    int eventId;
    int value;
    float delay;
    bool operator==(const RemotePost&) const = default;
};

std::ostream& operator<<(std::ostream& out, const RemotePost& p)
{
    return out << "{" << p.channel << "," << p.eventId << "," << p.value << "," << p.delay << "}";
}

// The remote engine events sent from the index `from` on.
std::vector<RemotePost> remotePostsSince(const StandInGameServer& server, std::size_t from)
{
    std::vector<RemotePost> out;
    for (std::size_t i = from; i < server.sent.size(); ++i) {
        auto* post = dynamic_cast<PostRemoteEvent*>(server.sent[i]);
        if (!post)
            continue;
        int value = -1;
        if (post->getLength() >= 4)
            std::memcpy(&value, post->getPayload(), 4);
        else
            EXPECT_EQ(post->getLength(), 0);
        out.push_back({post->getChannel(), post->getEngineEventId(), value, post->getDelay()});
    }
    return out;
}

class RoundFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ServerSettings& s = *g.env.settings;
        s.numPlayersNeededToStart = 1;
        s.startDelay = 0;
        s.timeLimit = 0;
        s.roundsPerMap = 3;
        s.endOfRoundDelay = 5;
        s.endDelay = 10;
        g.env.repository->setString("GSModDirectory", "mods/qv7300");
        g.copySampleMod();
        maps.append("sample_flats", "gpm_cq", 16, true);
        maps.append("sample_ridge", "gpm_cq", 32, true);
        maps.setNextMap(0, true); // the server runs the first entry
        g_mapList = &maps;
        logic = &g.createServerGameLogic();
        // The stand-in server's unload runs the game logic's, as the game
        // server does; its load marks the level loaded.
        g.env.server.onUnload = [this] { return logic->unloadLevel(); };
        g.env.server.onLoad = [this](const std::string&) {
            loadLevelMarked();
            return true;
        };
        loadLevelMarked();
    }
    void TearDown() override { g_mapList = nullptr; }

    // A level of nothing but its Init.con: enough for the round flow.
    void loadLevelMarked()
    {
        g.env.write("Levels/t/Init.con", "rem empty level\n");
        ASSERT_TRUE(logic->loadLevel("Levels/t/"));
    }
    // Steps while the end game lasts; the number of steps.
    int stepThroughEndGame()
    {
        int steps = 0;
        while (logic->getGameStatus() == 2 && steps < 2000) {
            step();
            ++steps;
        }
        return steps;
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            logic->update(kStep);
    }
    // Steps until the round runs (phase 3).
    void startRound()
    {
        for (int i = 0; i < 10 && !(logic->getGameStatus() == 1 && logic->getRoundPhase() == 3); ++i)
            step();
        ASSERT_EQ(logic->getRoundPhase(), 3);
    }

    GameLogicEnvironment g;
    MapList maps;
    ServerGameLogic* logic = nullptr;
};

TEST_F(RoundFlowTest, ANewRoundWaitsForPlayersCountsDownAndRuns)
{
    StatusRecorder statuses;
    g.env.settings->numPlayersNeededToStart = 2;
    EXPECT_EQ(logic->getGameStatus(), 3);
    g.addPlayer("a", 1);
    step(3);
    EXPECT_EQ(logic->getGameStatus(), 1);
    EXPECT_EQ(logic->getRoundPhase(), 1);
    EXPECT_EQ(g.beginRoundPhases(), std::vector<int>{1});

    g.addPlayer("b", 2);
    step(); // reset: pregame
    EXPECT_EQ(logic->getRoundPhase(), 2);
    EXPECT_FALSE(logic->isRoundOpen());
    step(); // pregame step, then playing: sv.startDelay 0 ends at once
    EXPECT_EQ(logic->getRoundPhase(), 3);
    EXPECT_TRUE(logic->isRoundOpen());
    EXPECT_EQ(logic->getPhaseEndTick(), 0); // no time limit
    EXPECT_EQ(g.beginRoundPhases(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(statuses.statuses, (std::vector<int>{1, 3, 1}));
    EXPECT_GE(g.env.server.connectionResets, 1);
}

TEST_F(RoundFlowTest, ACountdownEndsOnlyBelowZero)
{
    g.env.settings->startDelay = 1;
    g.addPlayer("a", 1);
    step(3); // phase 0, 1 -> countdown set to 1 s
    ASSERT_EQ(logic->getRoundPhase(), 2);
    EXPECT_EQ(logic->getPhaseEndTick(), 30);
    // 1.0 - 30 x (1/30) in float does not pass below 0 before step 31.
    int steps = 0;
    while (logic->getRoundPhase() == 2 && steps < 100) {
        logic->update(0.25f);
        ++steps;
    }
    EXPECT_EQ(steps, 5); // 0.75, 0.5, 0.25, 0.0 (not ended), -0.25
}

TEST_F(RoundFlowTest, TheTimeLimitIsReportedToTheScriptsEveryStepOnceItPassed)
{
    g.env.settings->timeLimit = 1;
    g.addPlayer("a", 1);
    startRound();
    const int start = logic->getRoundStartTick();
    EXPECT_EQ(logic->getPhaseEndTick(), start + 30);
    while (static_cast<int>(core::getTick()) < start + 30)
        step();
    EXPECT_EQ(g.scripts.count(GETimeLimitReached, {-1}), 0);
    step();
    EXPECT_EQ(g.scripts.count(GETimeLimitReached, {-1}), 1);
    step(2);
    EXPECT_EQ(g.scripts.count(GETimeLimitReached, {-1}), 3);
    EXPECT_EQ(logic->getGameStatus(), 1); // only the script ends a round
}

TEST_F(RoundFlowTest, EndGameTellsClientsKillsEveryoneAndTheFirstCallWins)
{
    StandInPlayer* a = g.addPlayer("a", 1);
    startRound();
    a->alive = true;
    const int deaths = a->deaths; // the round's reset killed everyone too
    logic->endGame(1, 3, 0.0f);
    EXPECT_EQ(logic->getGameStatus(), 2);
    EXPECT_FALSE(a->alive);
    ASSERT_NE(g.lastEndOfRound(), nullptr);
    EXPECT_EQ(g.lastEndOfRound()->getRoundsLeft(), 2); // 3 - 0 - 1
    EXPECT_EQ(g.lastEndOfRound()->getWinner(), 1);
    EXPECT_EQ(g.lastEndOfRound()->getVictoryType(), 3);
    EXPECT_EQ(g.scores.winner, 1);
    EXPECT_EQ(g.scores.victoryType, 3);
    const std::size_t sent = g.env.server.sent.size();
    logic->endGame(2, 1, 0.0f);
    EXPECT_EQ(g.env.server.sent.size(), sent);
    EXPECT_EQ(g.scores.winner, 1);
    EXPECT_EQ(a->deaths, deaths + 1);
}

TEST_F(RoundFlowTest, ADelayedEndTakesTheScoreManagersResultWhenItsTicksHavePassed)
{
    g.addPlayer("a", 1);
    startRound();
    logic->endGame(2, 3, 5.0f);
    g.scores.winner = 1;
    g.scores.victoryType = 2;
    step(150);
    EXPECT_EQ(logic->getGameStatus(), 1);
    step();
    EXPECT_EQ(logic->getGameStatus(), 2);
    ASSERT_NE(g.lastEndOfRound(), nullptr);
    EXPECT_EQ(g.lastEndOfRound()->getWinner(), 1);
    EXPECT_EQ(g.lastEndOfRound()->getVictoryType(), 2);
}

TEST_F(RoundFlowTest, TheThirdEndOfRoundLoadsTheNextMapAfterBothDelays)
{
    g.addPlayer("a", 1);
    for (int round = 1; round <= 3; ++round) {
        startRound();
        logic->endGame(1, 3, 0.0f);
        ASSERT_NE(g.lastEndOfRound(), nullptr);
        EXPECT_EQ(g.lastEndOfRound()->getRoundsLeft(), 3 - (round - 1) - 1);
        const int delaySteps = (round == 3 ? 5 + 10 : 5) * 30;
        const int steps = stepThroughEndGame();
        EXPECT_GE(steps, delaySteps) << "round " << round;
        EXPECT_LE(steps, delaySteps + 1) << "round " << round;
        EXPECT_EQ(logic->getGameStatus(), 1) << "round " << round; // 2 -> 3 -> 1 in one update
        if (round < 3) {
            EXPECT_TRUE(g.env.server.loads.empty());
            EXPECT_EQ(logic->getRoundsPlayed(), round);
        }
    }
    EXPECT_EQ(g.env.server.unloads, 1);
    EXPECT_EQ(g.env.server.loads, std::vector<std::string>{"sample_ridge"});
    EXPECT_EQ(logic->getRoundsPlayed(), 0);
    EXPECT_FALSE(g.players().getPlayers()[0]->isConnected());
}

TEST_F(RoundFlowTest, RunNextLevelEndsTheRoundAndMovesOnEvenWithoutARoundLimit)
{
    g.env.settings->roundsPerMap = -1;
    g.addPlayer("a", 1);
    startRound();
    logic->setNextLevel(4);
    EXPECT_EQ(logic->getNextLevel(), 0); // 4 modulo 2
    logic->runNextLevel();
    EXPECT_EQ(g.scripts.count(GETimeLimitReached, {0}), 1);
    EXPECT_EQ(logic->getGameStatus(), 2);
    ASSERT_NE(g.lastEndOfRound(), nullptr);
    EXPECT_EQ(g.lastEndOfRound()->getWinner(), 0);
    const int steps = stepThroughEndGame();
    EXPECT_GE(steps, (5 + 10) * 30); // the round counts as the map's last
    EXPECT_EQ(g.env.server.loads, std::vector<std::string>{"sample_flats"});
    // A second request during the end game does nothing.
    logic->endGame(0, 0, 0.0f);
    logic->runNextLevel();
    EXPECT_EQ(g.env.server.loads.size(), 1u);
}

// The administrator's map commands reach this game logic, and the end of
// the round they cause ends the round bans and keeps the file's.
TEST_F(RoundFlowTest, AdminCommandsDriveTheRoundAndItsEndEndsRoundBans)
{
    io::ConsoleMethodList admin;
    addAdminCommands(admin);
    io::g_consoleObjects->registerMethods(admin);
    g.env.repository->setBool("GSIsServer", true);
    BanList* bans = BanList::getInstance();
    ASSERT_NE(bans, nullptr);
    EXPECT_EQ(bans->addAddressBan("10.0.0.1", "perm"), "");
    EXPECT_EQ(bans->addAddressBan("10.0.0.2", "round"), "");
    g.addPlayer("a", 1);
    startRound();

    EXPECT_EQ(g.env.typed("admin.nextLevel 4"), "");
    EXPECT_EQ(logic->getStoredNextLevel(), 4);
    EXPECT_EQ(g.env.typed("admin.nextLevel"), "0"); // 4 modulo 2
    EXPECT_EQ(g.env.typed("admin.runNextLevel"), "");
    EXPECT_EQ(logic->getGameStatus(), 2);
    EXPECT_EQ(bans->listBannedAddresses(), "IP: 10.0.0.1 Perm\n");

    BanList::destroyInstance();
    io::g_consoleObjects->unregisterMethods(admin);
}

// Counts what the game logic asks of the automatic demo recorder.
class CountingRoundRecorder final : public IRoundRecorder {
public:
    void start() override { ++starts; }
    void finish() override { ++finishes; }
    int starts = 0;
    int finishes = 0;
};

TEST_F(RoundFlowTest, ARunningRoundStartsTheRecorderAndARestartFinishesIt)
{
    CountingRoundRecorder recorder;
    g.env.server.recorder = &recorder;
    g.addPlayer("a", 1);
    startRound();
    EXPECT_EQ(recorder.starts, 1);
    step(5);
    EXPECT_EQ(recorder.starts, 1);
    EXPECT_EQ(recorder.finishes, 0);
    logic->restartRound();
    EXPECT_EQ(recorder.finishes, 1);
    startRound();
    EXPECT_EQ(recorder.starts, 2);
    g.env.server.recorder = nullptr;
}

TEST_F(RoundFlowTest, ASuicideKillsTheLivingPlayerAndTellsTheScriptsOnce)
{
    StandInPlayer* a = g.addPlayer("a", 1);
    startRound();
    const int index = a->getIndex();
    auto* server = new GameServer();
    a->setIsAlive(true); // spawned
    server->onSuicide(index);
    EXPECT_FALSE(a->isAlive());
    const std::vector<int> killed{index, index, -1, -1, -1};
    EXPECT_EQ(g.scripts.count(GEPlayerKilled, killed), 1);
    // A dead player's suicide tells the scripts nothing more; an unknown
    // index nothing at all.
    server->onSuicide(index);
    server->onSuicide(200);
    EXPECT_EQ(g.scripts.count(GEPlayerKilled, killed), 1);
    server->release();
}

TEST_F(RoundFlowTest, AnEmptyMapListRestartsTheRoundAtTheMapsEnd)
{
    g.env.settings->roundsPerMap = 1;
    g.addPlayer("a", 1);
    startRound();
    maps.clear(true);
    EXPECT_EQ(logic->getNextLevel(), -1);
    logic->runNextLevel(); // nothing to move to: no effect
    EXPECT_EQ(logic->getGameStatus(), 1);
    logic->endGame(1, 3, 0.0f);
    EXPECT_LE(stepThroughEndGame(), (5 + 10) * 30 + 1);
    EXPECT_EQ(logic->getGameStatus(), 1);
    EXPECT_TRUE(g.env.server.loads.empty());
    EXPECT_EQ(g.env.server.unloads, 0);
}

TEST_F(RoundFlowTest, PauseFreezesTheTickAndReturnsToTheStatusBefore)
{
    g.addPlayer("a", 1);
    startRound();
    const unsigned tick = core::getTick();
    logic->togglePause();
    EXPECT_TRUE(logic->isPaused());
    logic->setPaused(true); // already paused: no change
    step(30);
    EXPECT_EQ(core::getTick(), tick);
    logic->togglePause();
    EXPECT_EQ(logic->getGameStatus(), 1);
    step();
    EXPECT_EQ(core::getTick(), tick + 1);
}

TEST_F(RoundFlowTest, ARunningRateTakesOneTicketPer30StepsAndReportsLimitsOnce)
{
    g.addPlayer("a", 1);
    startRound();
    logic->setSomeoneSpawned(true);
    g.scores.tickets[0] = 21;
    logic->setTicketLimit(1, 1, 20);
    logic->setTicketLimit(1, 2, 10);
    logic->setTicketLimit(1, 1, 5); // an existing key keeps its threshold
    EXPECT_EQ(logic->getTicketLimit(1, 1), 20);
    step(); // remembered := 21
    logic->setTicketChangePerSecond(1, -1.0f);
    EXPECT_TRUE(g.scores.active[0]);
    int steps = 0;
    while (g.scores.tickets[0] == 21 && steps < 100) {
        step();
        ++steps;
    }
    EXPECT_GE(steps, 29);
    EXPECT_LE(steps, 31);
    EXPECT_EQ(g.scripts.count(GETicketLimitReached, {1, -1}), 1);
    step(20);
    EXPECT_EQ(g.scores.tickets[0], 20); // never between whole tickets
    // A fall from 11 to 5 in one step reports the second limit only (the
    // first threshold is not below the remembered 11).
    logic->setTicketChangePerSecond(1, 0.0f);
    EXPECT_FALSE(g.scores.active[0]);
    g.scores.tickets[0] = 11;
    step();
    g.scores.tickets[0] = 5;
    step();
    EXPECT_EQ(g.scripts.count(GETicketLimitReached, {1, -2}), 1);
    EXPECT_EQ(g.scripts.count(GETicketLimitReached, {1, -1}), 1);
    // A rise reports nothing.
    g.scores.tickets[0] = 25;
    step();
    EXPECT_EQ(std::count_if(g.scripts.events.begin(), g.scripts.events.end(),
                            [](const RecordingScriptHost::Dispatched& e) { return e.event == GETicketLimitReached; }),
              2);
    // A rate of -100 with 3 tickets left takes all 3 in one step.
    logic->setTicketChangePerSecond(1, -100.0f * 30.0f);
    g.scores.tickets[0] = 3;
    step();
    EXPECT_EQ(g.scores.tickets[0], 0);
    // A positive rate never adds tickets.
    logic->setTicketChangePerSecond(2, 5.0f);
    g.scores.tickets[1] = 7;
    step(60);
    EXPECT_EQ(g.scores.tickets[1], 7);
}

TEST_F(RoundFlowTest, TicketValuesAndTheirTablesByMapSize)
{
    // Other teams: setters do nothing, getters answer their refusal value.
    EXPECT_EQ(logic->getTicketState(3), -1);
    EXPECT_EQ(logic->getTicketLimit(0, 1), -1);
    EXPECT_EQ(logic->getTicketChangePerSecond(3), -1.0f);
    EXPECT_EQ(logic->getTicketLossPerMin(1), 10.0f);
    EXPECT_EQ(logic->getDefaultNumberOfTicketsEx(16, 3), 0);
    EXPECT_EQ(logic->getTicketLimitCrossed(2, 0), 0);

    logic->setDefaultNumberOfTickets(1, 70);
    EXPECT_EQ(logic->getDefaultNumberOfTicketsEx(64, 1), 70); // empty table
    ServerGameLogic::setDefaultNumberOfTicketsEx(64, 1, 300);
    EXPECT_EQ(logic->getDefaultNumberOfTicketsEx(8, 1), 300); // one entry
    ServerGameLogic::setDefaultNumberOfTicketsEx(16, 1, 100);
    ServerGameLogic::setDefaultNumberOfTicketsEx(32, 1, 200);
    const std::pair<unsigned, int> cases[] = {{20, 200}, {64, 300}, {80, 300}, {0, 100}};
    for (const auto& [size, tickets] : cases)
        EXPECT_EQ(logic->getDefaultNumberOfTicketsEx(size, 1), tickets) << size;
    ServerGameLogic::setDefaultNumberOfTicketsEx(32, 1, 250);
    EXPECT_EQ(logic->getDefaultNumberOfTicketsEx(20, 1), 250);
    g.env.server.loadedMapSize = 32;
    EXPECT_EQ(logic->getDefaultNumberOfTickets(1), 250);

    logic->setTickets(1, 12000);
    EXPECT_EQ(logic->getTickets(1), 9999);
    logic->setTicketLossPerMin(2, 4.0f);
    logic->setTicketLimit(2, 1, 1);
    // The round reset restores the defaults and empties the limits.
    logic->restartRound();
    EXPECT_EQ(logic->getTicketLossPerMin(2), 10.0f);
    EXPECT_EQ(logic->getTicketLimit(2, 1), 0);
    EXPECT_EQ(g.scripts.count(GEReset, {0}), 2);
}

TEST_F(RoundFlowTest, TheObjectCacheTakesTheNetworkIdsAboveTheHighestAndEmptiesItsReservations)
{
    NetworkManager network;
    g_networkManager = &network;
    g.env.settings->maxUnlockLevel = 3;
    logic->addObjectCacheReservation(7, 4, 0);
    g.env.repository->setBool("GSUseObjectCache", false);
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEPostLoad, nullptr);
    EXPECT_EQ(logic->getFirstCachedNetworkId(), -1);
    EXPECT_EQ(logic->getObjectCacheReservation(7), 0);
    // The same event hands the game logic the unlock levels of the settings.
    EXPECT_EQ(logic->getMaxUnlockLevel(), g.env.settings->maxUnlockLevel);
    g.env.repository->setBool("GSUseObjectCache", true);
    logic->fillObjectCache();
    EXPECT_EQ(logic->getFirstCachedNetworkId(), 642);
    EXPECT_EQ(logic->getEndCachedNetworkId(), 642);
    g_networkManager = nullptr;
}

TEST_F(RoundFlowTest, BaseValuesKeepTheirRanges)
{
    logic->setMaximumLevelViewDistance(5000.0f);
    EXPECT_EQ(logic->getMaximumLevelViewDistance(), 3000.0f);
    logic->setMaximumLevelViewDistance(19.9f);
    EXPECT_EQ(logic->getMaximumLevelViewDistance(), 20.0f);
    logic->setMaximumLevelViewDistance(100.7f);
    EXPECT_EQ(logic->getMaximumLevelViewDistance(), 100.0f);

    logic->addObjectCacheReservation(7, 16, 16);
    logic->addObjectCacheReservation(7, 16, 16);
    EXPECT_EQ(logic->getObjectCacheReservation(7), 16);
    logic->addObjectCacheReservation(8, 5, 0);
    logic->addObjectCacheReservation(8, 5, 0);
    EXPECT_EQ(logic->getObjectCacheReservation(8), 10);

    logic->setKit(1, 2, "a", "b", "c");
    EXPECT_EQ(logic->getKitTemplateName(1, 2), "a");
    EXPECT_EQ(logic->getKitThirdName(1, 2), "c");
    EXPECT_EQ(logic->getKitTemplateName(2, 2), "");
    EXPECT_EQ(logic->getTeamLanguage(3), "");
    logic->setTeamFlag(3, "x");
    EXPECT_EQ(logic->getTeamFlag(3), "");
    EXPECT_EQ(logic->getTeamFlag(0), "flag_neutral");
    logic->setTeamName(2, "Blue");
    EXPECT_EQ(logic->getTeamByName("BLUE"), 2);
    EXPECT_EQ(logic->getTeamName(2), "Blue");

    core::setTick(240);
    logic->setPhaseEndTick(300);
    EXPECT_FLOAT_EQ(logic->getSecondsUntilStart(), 2.0f);
    core::setTick(300);
    EXPECT_EQ(logic->getSecondsUntilStart(), 0.0f);
}


TEST_F(RoundFlowTest, StatusChangesAndRoundResetsArePostedToTheClients)
{
    NetworkManager network;
    g_networkManager = &network;
    StatusRecorder statuses;
    StandInPlayer* alive = g.addPlayer("a", 1);
    const int player = alive->getIndex();
    std::size_t mark = g.env.server.sent.size();
    startRound();
    // Pregame: status 1 posted (not run here) and raised locally.
    std::vector<RemotePost> posts = remotePostsSince(g.env.server, mark);
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts.front(), (RemotePost{0, ECGameLogicGLGameStatus, 1, 0.0f}));

    // A round reset: the reset notice, then status 3, the player's death
    // in the base's reset, then the network-id reset with the highest id in
    // use (none above the reserved range).
    // (Only a living player dies: the round start killed him once.)
    alive->alive = true;
    mark = g.env.server.sent.size();
    logic->reset();
    const std::vector<RemotePost> expected{{0, ECGameLogicGLReset, -1, 0.0f},
                                           {0, ECGameLogicGLGameStatus, 3, 0.0f},
                                           {6, kNetworkEventPlayerDead, player, 0.0f},
                                           {6, kNetworkEventReset, 641, 0.0f}};
    EXPECT_EQ(remotePostsSince(g.env.server, mark), expected);
    EXPECT_EQ(statuses.statuses.back(), 3);

    // The pause posts status 4 and back.
    startRound();
    mark = g.env.server.sent.size();
    logic->togglePause();
    logic->togglePause();
    const std::vector<RemotePost> paused{{0, ECGameLogicGLGameStatus, 4, 0.0f}, {0, ECGameLogicGLGameStatus, 1, 0.0f}};
    EXPECT_EQ(remotePostsSince(g.env.server, mark), paused);
    g_networkManager = nullptr;
}

TEST_F(RoundFlowTest, TheResetNoticeIsPostedHereAtOnce)
{
    // Local handlers of the reset see it once from the notice (with the
    // remote record) and once from the base's own reset.
    struct ResetRecorder final : core::IEventHandler {
        ResetRecorder() { core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, this, 5); }
        ~ResetRecorder() { core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, this); }
        void handleEvent(int, int eventId, core::Event* event, void*) override
        {
            if (eventId == ECGameLogicGLReset)
                fromRemote.push_back(dynamic_cast<RemoteEngineEvent*>(event) != nullptr);
        }
        std::vector<bool> fromRemote;
    } resets;
    logic->reset();
    EXPECT_EQ(resets.fromRemote, (std::vector<bool>{true, false}));
}


TEST_F(RoundFlowTest, AKilledPlayerIsToldToTheClientsUnlessItIsAnAutoController)
{
    // The local death notice carries the same record as the clients' post.
    struct DeathRecorder final : core::IEventHandler {
        DeathRecorder() { core::g_eventManager->registerEventHandler(core::kEventCategoryGame, this, 5); }
        ~DeathRecorder() { core::g_eventManager->unregisterEventHandler(core::kEventCategoryGame, this); }
        void handleEvent(int, int eventId, core::Event*, void* data) override
        {
            if (eventId == kGameEventPlayerDead && data)
                records.emplace_back(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + 8);
        }
        std::vector<std::vector<std::uint8_t>> records;
    } deaths;
    StandInPlayer* human = g.addPlayer("human", 1);
    StandInPlayer* bot = g.addPlayer("bot", 2);
    bot->autoController = true;
    std::size_t mark = g.env.server.sent.size();

    EXPECT_FALSE(logic->killPlayer(nullptr, false, true));
    EXPECT_TRUE(logic->killPlayer(human, false, true));
    EXPECT_FALSE(human->alive);
    std::uint8_t expected[8] = {};
    const std::int32_t index = human->getIndex();
    std::memcpy(expected, &index, 4);
    expected[4] = 1;
    const std::vector<std::uint8_t> humanRecord(expected, expected + 8);
    ASSERT_EQ(g.env.server.sent.size(), mark + 1);
    auto* post = dynamic_cast<PostRemoteEvent*>(g.env.server.sent.back());
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->getChannel(), core::kEventCategoryNetwork);
    EXPECT_EQ(post->getEngineEventId(), kNetworkEventPlayerDead);
    ASSERT_EQ(post->getLength(), 8);
    EXPECT_EQ(std::vector<std::uint8_t>(post->getPayload(), post->getPayload() + 8), humanRecord);
    ASSERT_EQ(deaths.records.size(), 1u);
    EXPECT_EQ(deaths.records[0], humanRecord);

    // An auto-controller's death stays on the server; the flag 0 travels.
    mark = g.env.server.sent.size();
    EXPECT_TRUE(logic->killPlayer(bot, false, false));
    EXPECT_FALSE(bot->alive);
    EXPECT_EQ(g.env.server.sent.size(), mark);
    ASSERT_EQ(deaths.records.size(), 2u);
    EXPECT_EQ(deaths.records[1][4], 0);
    EXPECT_EQ(deaths.records[1][0], static_cast<std::uint8_t>(bot->getIndex()));
}


// A control point of a group whose round resets are counted.
class StandInControlPoint final : public IControlPoint {
public:
    StandInControlPoint(int id, int group) : m_id(id), m_group(group) {}
    int getControlPointId() override { return m_id; }
    int getControlPointGroup() override { return m_group; }
    void resetCaptureState() override { ++resets; }
    int resets = 0;

private:
    int m_id;
    int m_group;
};

TEST_F(RoundFlowTest, ControlPointsAreFoundByIdAndByGroupAndResetEachRound)
{
    StandInControlPoint a(11, 1), b(12, 1), c(13, 2), stranger(11, 3);
    logic->addControlPoint(&b);
    logic->addControlPoint(&a);
    logic->addControlPoint(&c);
    EXPECT_EQ(logic->findControlPoint(11), &a);
    EXPECT_EQ(logic->findControlPoint(14), nullptr);
    EXPECT_EQ(logic->getControlPointGroupCount(), 2);
    std::vector<IControlPoint*> group;
    EXPECT_TRUE(logic->getControlPointsInGroup(1, group));
    EXPECT_EQ(group, (std::vector<IControlPoint*>{&b, &a})); // the order they joined
    group.clear();
    EXPECT_TRUE(logic->getControlPointsInGroup(9, group)); // unknown group: nothing
    EXPECT_TRUE(group.empty());

    // Another object under a registered id does not remove the registered one.
    logic->removeControlPoint(&stranger);
    EXPECT_EQ(logic->findControlPoint(11), &a);
    logic->removeControlPoint(&b);
    EXPECT_TRUE(logic->getControlPointsInGroup(1, group));
    EXPECT_EQ(group, (std::vector<IControlPoint*>{&a}));

    logic->restartRound();
    EXPECT_EQ(a.resets, 1);
    EXPECT_EQ(c.resets, 1);
    EXPECT_EQ(b.resets, 0);

    // A point that took over a registered id and went leaves the first
    // one's group naming an id nobody holds.
    logic->addControlPoint(&stranger);
    logic->removeControlPoint(&stranger);
    group.clear();
    EXPECT_FALSE(logic->getControlPointsInGroup(1, group));

    // The level unload forgets them all.
    logic->unloadLevel();
    EXPECT_EQ(logic->findControlPoint(11), nullptr);
    EXPECT_EQ(logic->getControlPointGroupCount(), 0);
}

// A control point at an object, of a team.
class PlacedControlPoint final : public IControlPoint {
public:
    PlacedControlPoint(int id, world::IObject* object, int team) : m_id(id), m_object(object), m_team(team) {}
    int getControlPointId() override { return m_id; }
    int getControlPointGroup() override { return 0; }
    void resetCaptureState() override {}
    int getTeam() override { return m_team; }
    world::IObject* getControlPointObject() override { return m_object; }

private:
    int m_id;
    world::IObject* m_object;
    int m_team;
};

TEST_F(RoundFlowTest, SupplyRulesKeepDepotsFindTheNearestPointAndResetDepotsEachRound)
{
    ISupplyRules* rules = getSupplyRules();
    ASSERT_NE(rules, nullptr);
    EXPECT_TRUE(rules->isServer());

    auto* nearObject = new worldtest::CountingObject(nullptr);
    auto* farObject = new worldtest::CountingObject(nullptr);
    nearObject->setAbsolutePosition(math::Vec3(10.0f, 0.0f, 0.0f));
    farObject->setAbsolutePosition(math::Vec3(40.0f, 0.0f, 0.0f));
    PlacedControlPoint nearPoint(1, nearObject, 2), farPoint(2, farObject, 1), nowhere(3, nullptr, 1);
    logic->addControlPoint(&farPoint);
    logic->addControlPoint(&nowhere);
    logic->addControlPoint(&nearPoint);
    EXPECT_EQ(rules->getClosestControlPointTeam(math::Vec3(0.0f, 0.0f, 0.0f)), 2);
    EXPECT_EQ(rules->getClosestControlPointTeam(math::Vec3(35.0f, 0.0f, 0.0f)), 1);
    EXPECT_EQ(rules->getClosestControlPointTeam(math::Vec3(20000.0f, 0.0f, 0.0f)), 0) << "none within 9999";

    // A depot joins the register and the round's reset restores it.
    auto* depotTemplate = new SupplyDepotTemplate();
    depotTemplate->addAmmoType(0, 3.0f, 2.0f, 0.0f);
    auto* depot = static_cast<SupplyDepot*>(depotTemplate->createObject());
    rules->addSupplyDepot(depot);
    EXPECT_EQ(logic->getSupplyDepots().size(), 1u);
    depot->setLastUpdate(7.0f);
    logic->restartRound();
    EXPECT_LT(depot->getLastUpdate(), 1.0f);
    rules->removeSupplyDepot(depot);
    EXPECT_TRUE(logic->getSupplyDepots().empty());

    // A supply's ammunition provider who reached the limit: the scripts hear
    // event 35 with him and the seat.
    StandInPlayer* provider = g.addPlayer("a", 1);
    rules->rewardAmmunitionProvider(provider, nearObject);
    EXPECT_EQ(g.scripts.count(GEPlayerGiveAmmoPoint, {provider->getIndex(), static_cast<int>(nearObject->getObjectId())}),
              1);

    logic->removeControlPoint(&nearPoint);
    logic->removeControlPoint(&nowhere);
    logic->removeControlPoint(&farPoint);
    depot->release();
    depotTemplate->release();
    nearObject->release();
    farObject->release();
}

TEST_F(RoundFlowTest, TheAIFindsControlPointsInAnAreaWithItsEdgesAndInIdOrder)
{
    auto* onEdge = new worldtest::CountingObject(nullptr);
    auto* justOutside = new worldtest::CountingObject(nullptr);
    onEdge->setAbsolutePosition(math::Vec3(10.0f, 3.0f, 10.0f));
    justOutside->setAbsolutePosition(math::Vec3(10.5f, 0.0f, 0.0f));
    PlacedControlPoint edgePoint(4, onEdge, 1), outsidePoint(2, justOutside, 2), nowhere(3, nullptr, 1);
    logic->addControlPoint(&edgePoint);
    logic->addControlPoint(&nowhere);
    logic->addControlPoint(&outsidePoint);
    ai::AIGame game;
    // The rectangle from (0, 0) to 2 * centre - corner = (10, 10).
    EXPECT_EQ(game.findControlPointInArea(math::Vec2(0.0f, 0.0f), math::Vec2(5.0f, 5.0f)), 4);
    // Both inside: the lower id.
    EXPECT_EQ(game.findControlPointInArea(math::Vec2(0.0f, 0.0f), math::Vec2(6.0f, 6.0f)), 2);
    EXPECT_EQ(game.findControlPointInArea(math::Vec2(20.0f, 20.0f), math::Vec2(25.0f, 25.0f)), -1);
    EXPECT_EQ(game.countControlPoints(1), 2);
    EXPECT_EQ(game.getControlPointTeam(2), 2);
    EXPECT_EQ(game.getControlPointTeam(99), -1);
    std::vector<math::Vec3> positions;
    game.getControlPointPositions(positions);
    ASSERT_EQ(positions.size(), 2u);
    EXPECT_FLOAT_EQ(positions[0].x, 10.5f);
    EXPECT_FLOAT_EQ(positions[1].z, 10.0f);
    logic->removeControlPoint(&edgePoint);
    logic->removeControlPoint(&nowhere);
    logic->removeControlPoint(&outsidePoint);
    onEdge->release();
    justOutside->release();
}

TEST_F(RoundFlowTest, RemoteControlledObjectsRegisterUnderTheirIdUntilTheLevelGoes)
{
    IRemoteControlRegister* registry = getRemoteControlRegister();
    ASSERT_EQ(registry, &logic->getRemoteControlledObjects());
    auto* marker = new worldtest::CountingObject(nullptr);
    auto* other = new worldtest::CountingObject(nullptr);
    registry->registerRemoteControlledObject(marker, 5, false);
    registry->registerRemoteControlledObject(marker, 5, true);
    EXPECT_EQ(logic->getRemoteControlledObjects().find(5), marker);
    EXPECT_TRUE(logic->getRemoteControlledObjects().getEntries().at(5).flag);
    registry->unregisterRemoteControlledObject(other);
    EXPECT_EQ(logic->getRemoteControlledObjects().getEntries().size(), 1u);
    registry->unregisterRemoteControlledObject(marker);
    EXPECT_EQ(logic->getRemoteControlledObjects().find(5), nullptr);
    registry->registerRemoteControlledObject(other, 6, false);
    logic->unloadLevel();
    EXPECT_TRUE(logic->getRemoteControlledObjects().getEntries().empty());
    marker->release();
    other->release();

    // Targets reach the logic's list the same way; ids without a network id
    // come from its counter.
    ITargetRegister* targets = getTargetRegister();
    ASSERT_NE(targets, nullptr);
    EXPECT_TRUE(targets->isServer());
    EXPECT_EQ(targets->takeFallbackTargetId(), -10000);
    EXPECT_EQ(targets->takeFallbackTargetId(), -9999);
    EXPECT_EQ(targets->findTarget(-10000), nullptr);
}

} // namespace
} // namespace game::test
