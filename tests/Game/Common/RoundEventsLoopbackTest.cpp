// The rank and round, kill and round-end, commander, voice and request
// events between a server end behind the network server and a client end
// over the packet layer on loopback: each arrives and is carried out at the
// other end against the stand-ins, the client's for the connection's
// player.

#include "RoundEventTestSupport.h"
#include "LoopbackSupport.h"
#include "NetworkTestSupport.h"

#include "Core/SettingsRepository.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/NetworkGameServer.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/VoipEvents.h"
#include "Game/Common/IVoteManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace game;

// Answers connection lookups for both ends at once: -1 gives the client end, serverId the server
// end, any other id null. serverId starts at -2, apart from the client's -1 and from the accepted
// id, which the test requires to be 0 or more.
struct RoundLoopbackDirectory final : INetworkGameServer {
    Connection* server = nullptr;
    Connection* client = nullptr;
    int serverId = -2;
    Connection* getConnection(int playerId) override
    {
        return playerId == -1 ? client : (playerId == serverId ? server : nullptr);
    }
    void onNetworkEntryAdded(RegistrationEntry*) override {}
    void onNetworkEntryScoped(RegistrationEntry*) override {}
    void onNetworkEntryRemoved(RegistrationEntry*) override {}
};

// Keeps the sender handed over next to the voter the event names, so the test can compare the two.
struct RoundLoopbackVotes final : IVoteManager {
    void handleVoteEvent(int sender, VoteEvent& e) override { votes.push_back({sender, e.getVoter()}); }
    std::vector<std::vector<int>> votes;
};

// Records the command and the index of the player it was dispatched for; the four arguments are
// not kept.
struct RoundLoopbackHost final : IPythonHost {
    void dispatchClientCommand(int command, world::IPlayer* player, const std::int32_t (&)[4]) override
    {
        calls.push_back({command, player->getIndex()});
    }
    std::vector<std::vector<int>> calls;
};

// Runs both ends in one thread: events are queued in both directions first, then a loop steps
// client and server in turn until the last effects show. Nothing moves between the ends outside
// that loop and the connection set-up.
TEST(RoundEventsLoopbackTest, EachEventArrivesAndActsAtTheOtherEnd)
{
    eventtest::EventWorld world;
    auto clock = std::make_unique<platform::ManualClock>(1'000'000'000);
    auto* settings = new core::SettingsRepository();
    core::g_settingsRepository = settings;
    nettest::ScheduledFactory factory;
    // Published before the server is created and withdrawn only after it is closed and released.
    net::g_socketFactory = &factory;
    auto* server = new net::NetServer();
    server->setNetworkVersion(0x16001900);
    RoundLoopbackDirectory directory;
    setNetworkGameServer(&directory);
    // Port 0 lets the system pick a free port; the client reads the chosen one through getPort
    // below.
    ASSERT_EQ(server->open("127.0.0.1", 0, false), net::PROk);

    Connection serverEnd;
    serverEnd.setExecuteFromConnection(true);
    nettest::TestPlayer remote;
    serverEnd.setPlayer(&remote);
    Connection clientEnd;
    directory.server = &serverEnd;
    directory.client = &clientEnd;
    nettest::ClientEnd client(clientEnd);
    ASSERT_TRUE(client.connect(server->getPort()));
    const int id = nettest::acceptNewConnection(*server);
    ASSERT_GE(id, 0);
    // The accepted id serves as connection id, directory key and player index alike, which is what
    // ties incoming events to this player.
    serverEnd.setConnectionId(id);
    directory.serverId = id;

    // The connection's player, the local player of the client's side, and
    // another player on the client's team. Both ends share the stand-ins,
    // so the server also sees the player as its local one: events the
    // server refuses for its local player (a field unlock, a mute asked by
    // it) are left to the executor tests.
    eventtest::Player& player = world.players.add(id, 1);
    // Index 7, or 8 when the connection itself got 7, so the two players never share an index.
    eventtest::Player& mate = world.players.add(id == 7 ? 8 : 7, 1);
    world.players.local = &player;
    world.publishServer();
    RoundLoopbackVotes votes;
    g_voteManager = &votes;
    RoundLoopbackHost host;
    g_pythonHost = &host;
    ServerSettings serverSettings;
    serverSettings.allowSpectators = true;
    ServerSettings* savedSettings = g_serverSettings;
    // The settings live on this stack frame, so the previous pointer is put back before the test
    // ends.
    g_serverSettings = &serverSettings;

    // The release gives up the reference that new returned, so the caller must not touch the event
    // after queueing it.
    auto toClient = [&](NetworkEvent* e) {
        serverEnd.getEventStream()->queueEvent(e);
        e->release();
    };
    auto toServer = [&](NetworkEvent* e) {
        clientEnd.getEventStream()->queueEvent(e);
        e->release();
    };
    world::PlayerUnlockTables tables;
    // The last cell of the second list, with a value that fits the 8 bits each entry travels in.
    tables.lists[1][6][3] = 44;
    toClient(new BeginRoundEvent(2, 3600, false, -1));
    toClient(new RankEvent(1, 20, 100, id));
    toClient(new UnlockEvent(1, id, tables));
    toClient(new KickBanEvent(id, false, 0));
    toClient(new EndOfRoundEvent(1, 2, 3));
    toClient(new MedalEvent(7, id, 1, 2));
    toClient(new FieldUnlockEvent(0, id, 5, 0, 0));
    toClient(new KilledByEvent(KillRecord()));
    toClient(new JoinAsSpectatorEvent(mate.index, true, false, 8));
    toClient(new VoipOnOffEvent(mate.index, true));
    toClient(new VoipSessionEvent(4000));
    toClient(new VoipPlayerMuteEvent(true, mate.index, id));
    // The 99 in this vote, and in the command and voice events below, is not the sender's index.
    // The checks at the end expect the connection's id in the vote and the command instead.
    toServer(new VoteEvent(99, 254, {1, 0, 0, 0, 0, 0}, 0));
    toServer(new PythonCommandEvent(12, 99, false, false, 1, 2, 3, 4));
    toServer(new VoipOnOffEvent(99, true));
    toServer(new RefreshUnlocksEvent(5));
    toServer(new ToggleFreeCameraEvent());

    // Waits for signs from both directions. The mute of the mate comes from the last event queued
    // to the client, and the third service call completes the list compared below.
    auto done = [&] {
        return world.logic.phase == 2 && world.server.calls.size() >= 3 && !votes.votes.empty() &&
               !host.calls.empty() && player.voipSession == 4000 &&
               mate.voipMuted;
    };
    std::uint32_t now = 0;
    // The deadline is 20 seconds of real time and only ends a run that hangs; now is a separate
    // count handed to the client, 10 more on each turn.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        now += 10;
        ASSERT_TRUE(client.step(now)) << clientEnd.getFailure();
        // Gives what the client just sent a moment to cross loopback before the server end reads.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(nettest::stepServerEnd(*server, serverEnd, id)) << serverEnd.getFailure();
    }
    // Asked again because the loop also ends at the deadline; the message then shows which effect
    // is still missing.
    ASSERT_TRUE(done()) << "phase " << world.logic.phase << " calls " << world.server.calls.size() << " votes "
                        << votes.votes.size() << " host " << host.calls.size() << " unlocks "
                        << world.logic.fieldUnlocks.size() << " session " << player.voipSession << " muted "
                        << mate.voipMuted << " log " << (world.logLines().empty() ? "" : world.logLines()[0]);

    // At the client: the round, the player's progression and voice state.
    EXPECT_EQ(world.logic.endTick, 3600);
    EXPECT_EQ(player.unlockTables.lists[1][6][3], 44);
    EXPECT_EQ(player.unlockCounter, 5);
    // Exactly one placement, from the end of the round. The free camera request goes to the game
    // server's calls and must not add a second.
    EXPECT_EQ(world.logic.placed.size(), 1u);
    EXPECT_TRUE(mate.spectator);
    EXPECT_TRUE(mate.voipOn);
    std::vector<std::pair<int, int>> notices;
    for (const auto& n : world.notices.notices)
        notices.push_back({n.category, n.id});
    // Looks for each pair anywhere in the list, so order and further notices do not matter. For
    // example 2/81 announces the round, 2/38 the rank and 2/77 the kick.
    for (auto want : {std::pair{2, 81}, {2, 38}, {2, 77}, {2, 39}, {0, 3}, {2, 90}, {2, 64}})
        EXPECT_NE(std::find(notices.begin(), notices.end(), want), notices.end()) << want.first << "/" << want.second;
    // At the server: everything for the connection's player.
    EXPECT_EQ(votes.votes, (std::vector<std::vector<int>>{{id, id}}));
    EXPECT_EQ(host.calls, (std::vector<std::vector<int>>{{12, id}}));
    using Call = eventtest::GameServer::Call;
    // Compared as a whole list, unlike the notices: a missing, extra or reordered call fails.
    EXPECT_EQ(world.server.calls, (std::vector<Call>{{"value", id, 1}, {"unlocks", id, 0}, {"freeCamera", id}}));

    g_serverSettings = savedSettings;
    // The globals below point at objects of this stack frame, so each is cleared before the frame
    // goes.
    g_pythonHost = nullptr;
    g_voteManager = nullptr;
    setNetworkGameServer(nullptr);
    server->close();
    server->release();
    net::g_socketFactory = nullptr;
    core::g_settingsRepository = nullptr;
    settings->release();
}

} // namespace
