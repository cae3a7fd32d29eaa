// The game events carried out: on the game server for the sending player
// (each client request acts for its sender's own player, team and squad),
// on a client through the game client, the squad manager and the engine's
// event channels; delivery notices; remote engine events posted at once or
// later with their own payload; and forged events that change nothing.

#include "GameEventTestSupport.h"

#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioMessage.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/SquadEvents.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <sstream>
#include <vector>

namespace {

using namespace game;
using gameevents::calls;
using Calls = std::vector<std::string>;

// One row of a test table. run compares both lists whole, so a missing, extra or reordered entry
// fails the row.
struct ExecuteCase {
    const char* name;
    // A maker rather than a finished event, so that run creates and releases the event itself.
    // Makers that capture by reference rely on the row being run inside the test body that owns
    // the captured arrays.
    std::function<NetworkEvent*()> make;
    int sender; // -1: executed on a client
    Calls expected;
    // A row that leaves this out demands that no engine event was posted at all.
    std::vector<std::string> engineEvents = {};
};

// Arguments are stored as given. The server row passes sender 99 and team 2 and expects 3 and 1 in
// the queued call, which shows that both are replaced by those of the sending connection's player.
RadioMessage gameEventRadio(int messageId, int sender, int team, int value, int channel, int kind)
{
    RadioMessage m;
    m.messageId = messageId;
    m.sender = sender;
    m.team = team;
    m.value = value;
    m.channel = channel;
    m.kind = kind;
    return m;
}

// Players 3 and 4 in squad 2 of team 1 (3 leads it), 5 and 8 outside a
// squad in team 2; connection 6 has no player yet.
class GameEventExecuteTest : public ::testing::Test {
protected:
    GameEventExecuteTest()
    {
        gameevents::StandInPlayer& p3 = env.players.add(3, 1, 2);
        p3.squadLeader = true;
        p3.name = "Lead";
        // This 20 is above the level 3 reported in the radar test, so it is the level expected in
        // the forwarded report.
        env.players.add(4, 1, 2).radarValue = 20;
        env.players.add(5, 2, 0);
        env.players.add(8, 2, 0);
        for (int id : {3, 4, 5, 8})
            env.directory.add(id);
        // Known to the directory but without a player, unlike connection 7, which does not exist
        // until a test adds it.
        env.directory.add(6, false);
        env.client.connection = &clientConnection;
        env.directory.client = &clientConnection;
    }

    // Carries out one row: build the event, write it, read a second event back from the same
    // stream, execute that one and compare what was recorded. Only the recorders are emptied here.
    // Players, squads, the UAV warning and env.log carry over from row to row, so the order of
    // rows can matter and log checks count over a whole test.
    void run(const ExecuteCase& c)
    {
        calls().clear();
        env.catcher.seen.clear();
        // Every event travels over a stream first, as received events do.
        NetworkEvent* original = c.make();
        net::BitStream s(256);
        // A failed ASSERT leaves only this function; the caller's loop goes on with the next row.
        // The row's name is streamed because all rows share these lines.
        ASSERT_TRUE(original->write(s)) << c.name;
        original->release();
        NetworkEvent* e = gameevents::readBack(s);
        ASSERT_NE(e, nullptr) << c.name;
        // Negative senders take the client path. The others take the server path, where 255 stands
        // for the server itself and leaves the event's own fields in force. The result of either
        // call is not checked, so a row judges effects alone.
        if (c.sender < 0)
            e->execute();
        else
            e->executeFrom(c.sender);
        e->release();
        EXPECT_EQ(calls(), c.expected) << c.name;
        EXPECT_EQ(env.catcher.seen, c.engineEvents) << c.name;
    }

    gameevents::Environment env;
    Connection clientConnection;
};

TEST_F(GameEventExecuteTest, ServerCarriesOutRequestsForTheSender)
{
    const int masks[4] = {-1, 2, 3, 4};
    // Four payload bytes, recorded one by one as "2 0 0 0". The row that passes length 1 sends
    // just the first and expects "2".
    const std::uint8_t team2[4] = {2, 0, 0, 0};
    // The events carry a wrong team or player on purpose. JoinSquadEvent(2, 5, 9) from connection
    // 3 must become "joinSquad 1 5 3": squad 5 is kept, while team 2 and player 9 give way to the
    // sender's team 1 and id 3. The commander event from 255 shows the opposite: 2 and 9 go
    // through unchanged.
    const std::vector<ExecuteCase> cases = {
        {"connection type", [] { return new ConnectionTypeEvent(4); }, 3,
         {"setConnectionType 3 4", "applyBandwidthChoke"}},
        {"connection type before the player exists", [] { return new ConnectionTypeEvent(2); }, 6,
         {"setConnectionType 6 2", "applyBandwidthChoke"}},
        {"a client renames its own player", [] { return new ChangePlayerNameEvent(5, "New"); }, 3,
         {"changePlayerName 3 New"}},
        {"the server renames the player named", [] { return new ChangePlayerNameEvent(5, "New"); }, 255,
         {"changePlayerName 5 New"}},
        {"kit renewal", [] { return new UpdateKitEvent(2); }, 3, {"renewPlayerKit 2 3"}},
        {"kit selection", [&] { return new SelectKitEvent(4, masks, true); }, 3,
         {"setKitVariantFlag 3 1", "selectPlayerKit 3 4 -1 2 3 4"}},
        {"player creation does nothing here", [] { return new DestroyPlayerEvent(3); }, 3, {}},
        {"object creation does nothing here", [] { return new CreateObjectEvent(1, 2, 3, 1); }, 3, {}},
        {"UAV warning does nothing here", [] { return new UAVWarningEvent(true); }, 3, {}},
        {"join: the sender joins in its own team", [] { return new JoinSquadEvent(2, 5, 9); }, 3,
         {"joinSquad 1 5 3"}},
        {"leave: the sender leaves its own squad", [] { return new LeaveSquadEvent(2, 7, 3, false); }, 3,
         {"leaveSquad 1 2 3 0"}},
        {"leave: the leader kicks a member", [] { return new LeaveSquadEvent(1, 2, 4, true); }, 3,
         {"leaveSquad 1 2 4 1"}},
        {"leader: a member of a squad without a leader", [] { return new SetSquadLeaderEvent(2, 2, 9); }, 4,
         {"setSquadLeader 1 2 4 0"}},
        {"accept command", [] { return new CommanderEvent(0, 2, 9); }, 3, {"acceptCommand 1 3"}},
        {"decline command", [] { return new CommanderEvent(1, 2, 9); }, 3, {"offerCommand 1 3"}},
        {"apply for command", [] { return new CommanderEvent(4, 9, 2); }, 3, {"applyForCommander 3 1"}},
        {"leave the overhead view", [] { return new CommanderEvent(6, 9, 2); }, 3, {"leaveOverheadView 3"}},
        {"enter the overhead view", [] { return new CommanderEvent(7, 9, 2); }, 3, {"enterOverheadView 3"}},
        {"overhead view flag", [] { return new CommanderEvent(8, 1, 9); }, 3, {"setOverheadViewFlag 3 1"}},
        {"commander kind 3 is for clients", [] { return new CommanderEvent(3, 1, 3); }, 3, {}},
        {"commander kind 5", [] { return new CommanderEvent(5, 1, 3); }, 3, {}},
        {"commander kind 9", [] { return new CommanderEvent(9, 1, 3); }, 3, {}},
        {"the server's own commander event keeps its fields", [] { return new CommanderEvent(0, 2, 9); }, 255,
         {"acceptCommand 2 9"}},
        {"radio: the sender's player and team", [] { return new RadioMessageEvent(gameEventRadio(10, 99, 2, 4, 7, 3)); },
         3, {"queueRadioMessage 3 10 3 1 4 7 3"}},
        {"a client's team choice is posted at once with its id",
         [&] { return new PostRemoteEvent(6, 7, false, team2, 4, 2.0f); }, 3, {}, {"6/7 from 3 payload 2 0 0 0"}},
        {"load complete", [] { return new PostRemoteEvent(6, 2, false, nullptr, 0, 0.0f); }, 4, {},
         {"6/2 from 4 payload"}},
        {"the server's own post keeps its channel", [&] { return new PostRemoteEvent(1, 3, false, team2, 1, 0.0f); },
         255, {}, {"1/3 from 255 payload 2"}},
    };
    for (const ExecuteCase& c : cases)
        run(c);
    // Requests that do nothing on the server, such as object creation or commander kind 9, are
    // ignored without a log line. Only refusals are logged.
    EXPECT_TRUE(env.log.empty());
}

// A client admitted without a player object still moves through its join:
// its load, ready and reset reports and its content answer are taken; what
// acts for a player is not.
TEST_F(GameEventExecuteTest, AnAdmittedConnectionWithoutAPlayerReportsItsJoin)
{
    // State 1 is what sets this connection apart from connection 6, which has no player either but
    // keeps the state it was added with and is refused even the reports.
    env.directory.add(7, false).state = 1;
    const std::uint8_t team2[4] = {2, 0, 0, 0};
    // On channel 6, ids 2, 4 and 5 get through without a player, while 7 and 12 do not. The last
    // two rows repeat an accepted post and the content answer from connection 6, so there only the
    // connection can be the reason for refusal.
    const std::vector<ExecuteCase> cases = {
        {"load complete", [] { return new PostRemoteEvent(6, 2, false, nullptr, 0, 0.0f); }, 7, {},
         {"6/2 from 7 payload"}},
        {"ready", [] { return new PostRemoteEvent(6, 4, false, nullptr, 0, 0.0f); }, 7, {}, {"6/4 from 7 payload"}},
        {"reset", [] { return new PostRemoteEvent(6, 5, false, nullptr, 0, 0.0f); }, 7, {}, {"6/5 from 7 payload"}},
        {"content answer", [] { return new ContentCheckEvent(); }, 7, {"checkClientContent 7"}},
        {"team choice needs a player", [&] { return new PostRemoteEvent(6, 7, false, team2, 4, 0.0f); }, 7, {}},
        {"suicide needs a player", [] { return new PostRemoteEvent(6, 12, false, nullptr, 0, 0.0f); }, 7, {}},
        {"not yet admitted", [] { return new PostRemoteEvent(6, 2, false, nullptr, 0, 0.0f); }, 6, {}},
        {"content answer before admission", [] { return new ContentCheckEvent(); }, 6, {}},
    };
    for (const ExecuteCase& c : cases)
        run(c);
    // Four rows are refused, two for each connection, yet two lines are expected, since a
    // connection is logged once. Connection 7 comes first because its refused rows run first. The
    // ASSERT protects the indexing below.
    ASSERT_EQ(env.log.size(), 2u);
    EXPECT_NE(env.log[0].find("connection 7"), std::string::npos) << env.log[0];
    EXPECT_NE(env.log[1].find("connection 6"), std::string::npos) << env.log[1];
}

TEST_F(GameEventExecuteTest, SquadLeadAndResignationFollowTheSquadAndTheCommand)
{
    // Player 9 is the AI leader and player 10 the human member who asks for the lead, both in
    // squad 4 of team 1.
    env.players.add(9, 1, 4).ai = true;
    env.directory.add(9);
    env.players.add(10, 1, 4);
    env.directory.add(10);
    // The key is team, then squad. This table is what decides here; the squadLeader flag of a
    // player is a separate value.
    env.squads.leaders[{1, 4}] = 9;
    // The event names player 0, and the call must name 10, the sender.
    run({"an AI leader gives way", [] { return new SetSquadLeaderEvent(1, 4, 0); }, 10, {"setSquadLeader 1 4 10 0"}});
    // Set by hand so that the next request comes from the squad's present leader, which is
    // accepted as well. That event also claims team 2 and is still carried out for team 1.
    env.squads.leaders[{1, 4}] = 10;
    run({"the leader again", [] { return new SetSquadLeaderEvent(2, 4, 0); }, 10, {"setSquadLeader 1 4 10 0"}});
    // Player 5 is in team 2 and the event says 1, so "resignCommander 2" proves that the team
    // comes from the sender. Without this flag the request would be refused, as the forged rows
    // show for player 4.
    static_cast<gameevents::StandInPlayer*>(env.players.getPlayer(5))->commander = true;
    run({"the commander resigns for its team", [] { return new CommanderEvent(2, 1, 0); }, 5, {"resignCommander 2"}});
    EXPECT_TRUE(env.log.empty());
}

TEST_F(GameEventExecuteTest, RadarReportsSpreadThroughTheSquad)
{
    // Kept so that the radar flag can be switched on between two otherwise equal reports.
    auto* p4 = static_cast<gameevents::StandInPlayer*>(env.players.getPlayer(4));
    // The report claims player 200 at level 3. It goes to both members of squad 2, the sender
    // included, and the checks below expect player 3 and level 20 in the forwarded copy.
    run({"kind 1: the squad gets the report at the highest level",
         [] { return new SquadRadarEvent(SquadRadarRecord{1, 200, 3, {5, 8}}); }, 3,
         {"sendEventToReadyPlayer 3 65", "sendEventToReadyPlayer 4 65"}});
    // One entry per recipient. The size is asserted because the first entry is read next.
    ASSERT_EQ(env.server.sent.size(), 2u);
    const SquadRadarRecord& forwarded = static_cast<SquadRadarEvent*>(env.server.sent[0].second)->record();
    EXPECT_EQ(forwarded.playerIndex, 3);
    EXPECT_EQ(forwarded.radarLevel, 20);
    // The marked players are passed on as reported; only the player and the level are rewritten.
    EXPECT_EQ(forwarded.marked, (std::vector<int>{5, 8}));
    run({"kind 2 without a flagged member goes nowhere",
         [] { return new SquadRadarEvent(SquadRadarRecord{2, 3, 3, {5}}); }, 3, {}});
    // The flag sits on member 4, not on the sender, and one flagged member is enough to let the
    // same report through.
    p4->radarFlag = true;
    run({"kind 2 with a flagged member becomes kind 1",
         [] { return new SquadRadarEvent(SquadRadarRecord{2, 3, 3, {5}}); }, 3,
         {"sendEventToReadyPlayer 3 65", "sendEventToReadyPlayer 4 65"}});
    // run does not empty env.server.sent, so it still holds the first report's entries and the
    // newest one has to be taken from the back.
    EXPECT_EQ(static_cast<SquadRadarEvent*>(env.server.sent.back().second)->record().kind, 1);
    // Player 5 has squad 0, so the recipients are the squadless players of team 2, namely 5 and 8.
    // The player 3 named in the event is ignored.
    run({"outside a squad: the team's players outside a squad",
         [] { return new SquadRadarEvent(SquadRadarRecord{0, 3, 3, {}}); }, 5,
         {"sendEventToReadyPlayer 5 65", "sendEventToReadyPlayer 8 65"}});
    // From 255 the named player counts: 8 is in team 2 without a squad, which yields the same two
    // recipients as a report sent by player 5.
    run({"the server's report names its player", [] { return new SquadRadarEvent(SquadRadarRecord{0, 8, 3, {}}); },
         255, {"sendEventToReadyPlayer 5 65", "sendEventToReadyPlayer 8 65"}});
    run({"a report for a player that does not exist", [] { return new SquadRadarEvent(SquadRadarRecord{0, 77, 3, {}}); },
         255, {}});
}

TEST_F(GameEventExecuteTest, ClientAppliesWhatTheServerTells)
{
    // No object lies behind this address. It serves as an identity to be printed and must not be
    // dereferenced.
    world::IObject* const vehicle = reinterpret_cast<world::IObject*>(0x1000);
    gameevents::StandInPlayer& marked = env.players.add(11, 1, 0);
    marked.vehicle = vehicle;
    // The radar row marks 11, 12 and 99. Player 12 is not alive and 99 does not exist, so one
    // engine event is expected, for player 11's vehicle.
    env.players.add(12, 1, 0).alive = false;
    env.players.local = env.players.getPlayer(3);
    gameevents::StandInPlayer& creator = env.players.add(20, 2, 0);
    creator.name = "Pilot";
    creator.networkId = 300;
    creator.profileId = 42;
    // Tells the two creation rows apart. Built with true the call reads "2 1 1 300", built with
    // false "2 0 0 300", although the player behind both events has the flag set.
    creator.ai = true;
    // The pickup event names just the player and two objects. The values 6, 9 and 12 set here must
    // be looked up on the player and turn up in "pickupKit 20 800 801 6 0 0 9 12".
    creator.kitSlots[0] = 6;
    creator.teamSlots[3] = 9;
    creator.dogtags = 12;
    const int masks[4] = {-1, 1, 2, 3};
    // How a pointer prints is up to the standard library, so the expected text is built at run
    // time instead of being written out.
    std::ostringstream object;
    object << "2/46 object " << static_cast<void*>(vehicle);
    // In the batch row the ids count up from 65534 and wrap at 16 bits: 65534, 65535, 0. The two
    // radar rows fix the threshold: level 6 marks, level 5 does not. The four UAV rows must stay
    // in this order, because each depends on the warning state the one before it left: only a
    // change from off to on, or back, touches the sound.
    const std::vector<ExecuteCase> cases = {
        {"a remote player", [&] { return new CreatePlayerEvent(creator, true); }, -1,
         {"createPlayer Pilot 20 2 1 1 300 42 0"}},
        {"the own player is never an AI player", [&] { return new CreatePlayerEvent(creator, false); }, -1,
         {"createPlayer Pilot 20 2 0 0 300 42 0"}},
        {"removal", [] { return new DestroyPlayerEvent(20); }, -1, {"removePlayer 20"}},
        {"rename", [] { return new ChangePlayerNameEvent(20, "Pilot2"); }, -1, {"renamePlayer 20 Pilot2"}},
        {"one object",
         [] { return new CreateObjectEvent(77, 500, 1, math::Vec3(1, 2, 3), math::Vec3(0, 1, 0)); }, -1,
         {"createObject 77 500 (1,2,3) (0,1,0) 1"}},
        {"a batch of three", [] { return new CreateObjectEvent(77, 65534, 3, 2); }, -1,
         {"createObject 77 65534 (0,0,0) (0,0,0) 2", "createObject 77 65535 (0,0,0) (0,0,0) 2",
          "createObject 77 0 (0,0,0) (0,0,0) 2"}},
        {"object removal", [] { return new DestroyObjectEvent(500, false); }, -1, {"removeObject 500 0"}},
        {"kit", [&] { return new CreateKitEvent(8, 600, 3, masks, math::Vec3(4, 5, 6)); }, -1,
         {"createKit 8 600 (4,5,6) 3 -1 1 2 3"}},
        {"enter", [] { return new EnterVehicleEvent(20, 700, true); }, -1, {"enterVehicle 20 700 1"}},
        {"exit", [] { return new ExitVehicleEvent(20, true); }, -1, {"exitVehicle 20 1"}},
        {"pickup carries the player's values", [] { return new HandlePickupEvent(20, 800, 801); }, -1,
         {"pickupKit 20 800 801 6 0 0 9 12"}},
        {"drop", [] { return new HandleDropEvent(20, 800, 801, math::Vec3(7, 8, 9)); }, -1,
         {"dropKit 20 800 801 (7,8,9)"}},
        {"new leader", [] { return new SetSquadLeaderEvent(2, 5, 8); }, -1, {"setSquadLeader 2 5 8 1"}},
        {"new commander", [] { return new CommanderEvent(3, 2, -1); }, -1, {"setCommander 2 -1"}},
        {"other commander kinds do nothing here", [] { return new CommanderEvent(0, 2, 3); }, -1, {}},
        {"join does nothing here", [] { return new JoinSquadEvent(1, 2, 3); }, -1, {}},
        {"leave does nothing here", [] { return new LeaveSquadEvent(1, 2, 3, true); }, -1, {}},
        {"a kit request does nothing here", [] { return new UpdateKitEvent(3); }, -1, {}},
        {"radio: posted at once from the server", [] { return new RadioMessageEvent(gameEventRadio(10, 3, 1, 4, 7, 3)); },
         -1, {}, {"6/13 radio 255 10 3 1 4 7 3"}},
        {"radar marks the living players with an object",
         [] { return new SquadRadarEvent(SquadRadarRecord{1, 3, 6, {11, 12, 99}}); }, -1, {}, {object.str()}},
        {"a radar level of 5 marks nothing", [] { return new SquadRadarEvent(SquadRadarRecord{1, 3, 5, {11}}); }, -1,
         {}},
        {"remote engine event", [] { return new PostRemoteEvent(9, 4, false, "ab", 2, 0.0f); }, -1, {},
         {"9/4 from -1 payload 97 98"}},
        {"UAV warning on", [] { return new UAVWarningEvent(true); }, -1, {"startSound uav_warning"}},
        {"on again changes nothing", [] { return new UAVWarningEvent(true); }, -1, {}},
        {"off", [] { return new UAVWarningEvent(false); }, -1, {"stopSound uav_warning"}},
        {"off again changes nothing", [] { return new UAVWarningEvent(false); }, -1, {}},
    };
    for (const ExecuteCase& c : cases)
        run(c);
    // The warning state belongs to the class and outlives the single events, so the table ends
    // with it switched off.
    EXPECT_FALSE(UAVWarningEvent::isWarningOn());
}

TEST_F(GameEventExecuteTest, WithoutAGameClientNothingIsApplied)
{
    // Taken away after the fixture has set everything up, so the missing client is the only
    // difference from the test above.
    g_gameClient = nullptr;
    // The element type is spelled out because the events have different classes and a common type
    // could not be deduced from the braces.
    for (NetworkEvent* e : std::initializer_list<NetworkEvent*>{
             new DestroyPlayerEvent(1), new CreateObjectEvent(1, 2, 3, 1), new ExitVehicleEvent(1, false),
             new HandlePickupEvent(1, 2, 3), new RadioMessageEvent(RadioMessage())}) {
        // Executed directly instead of through run, since here the result itself is checked: false
        // reports that nothing was applied.
        EXPECT_FALSE(e->execute()) << e->getTypeId();
        e->release();
    }
    EXPECT_TRUE(calls().empty());
    EXPECT_TRUE(env.catcher.seen.empty());
}

// A float that is not finite drops the whole event.
TEST_F(GameEventExecuteTest, NonFiniteFloatsDropTheEvent)
{
    // Both kinds are tried because a check that finds NaN, such as comparing a value with itself,
    // lets infinities pass.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const int masks[4] = {};
    // run asserts that each of these events can be written and read back, so the refusal has to
    // come at execution. The last row repeats the delay check on the server path, with channel 6
    // and id 2, which the server accepts when the delay is 0.
    const std::vector<ExecuteCase> cases = {
        {"object position", [&] { return new CreateObjectEvent(1, 2, 1, math::Vec3(nan, 0, 0), math::Vec3()); }, -1, {}},
        {"object rotation", [&] { return new CreateObjectEvent(1, 2, 1, math::Vec3(), math::Vec3(0, inf, 0)); }, -1, {}},
        {"kit position", [&] { return new CreateKitEvent(1, 2, 3, masks, math::Vec3(0, 0, -inf)); }, -1, {}},
        {"drop position", [&] { return new HandleDropEvent(1, 2, 3, math::Vec3(nan, nan, nan)); }, -1, {}},
        {"post delay", [&] { return new PostRemoteEvent(1, 2, false, nullptr, 0, nan); }, -1, {}},
        {"post delay at the server", [&] { return new PostRemoteEvent(6, 2, false, nullptr, 0, inf); }, 3, {}},
    };
    for (const ExecuteCase& c : cases)
        run(c);
}

TEST_F(GameEventExecuteTest, DeliveryTellsTheServerAndTheGuard)
{
    int connection = 4;
    const int masks[4] = {};
    // Holds a finished event instead of a maker, because these events are not sent over a stream;
    // the loop releases them.
    struct Delivered {
        NetworkEvent* event;
        Calls expected;
        std::vector<std::string> engineEvents;
    };
    const std::uint8_t round[2] = {1, 2};
    // A player's state read before his client knew him went to nobody.
    auto* player = new CreatePlayerEvent();
    // Set on a default-made event, so the id is known without any player behind it.
    player->networkId = 77;
    // Delivery of a created object, player or kit asks for a full update of its network id for
    // connection 4. Of the two posts with equal payload, id 20 is announced as an engine event
    // from connection 4 and id 19 is not. Removing an object asks for nothing.
    for (Delivered d : {Delivered{new CreateObjectEvent(1, 321, 1, math::Vec3(), math::Vec3()), {"forceObjectUpdate 4 321"}, {}},
                        Delivered{player, {"forceObjectUpdate 4 77"}, {}},
                        Delivered{new CreateKitEvent(1, 654, 0, masks, math::Vec3()), {"forceObjectUpdate 4 654"}, {}},
                        Delivered{new PostRemoteEvent(6, 20, false, round, 2, 0.0f), {}, {"6/20 from 4 payload 1 2"}},
                        Delivered{new PostRemoteEvent(6, 19, false, round, 2, 0.0f), {}, {}},
                        Delivered{new DestroyObjectEvent(321, true), {}, {}}}) {
        // Emptied by hand, since this loop does the work of run for delivery notices.
        calls().clear();
        env.catcher.seen.clear();
        d.event->onDelivered(connection);
        EXPECT_EQ(calls(), d.expected) << d.event->getTypeId();
        EXPECT_EQ(env.catcher.seen, d.engineEvents) << d.event->getTypeId();
        d.event->release();
    }
}

// A delayed post lands when its time has come, through a record of its own
// that kept the payload; an immediate one goes through the shared record.
TEST_F(GameEventExecuteTest, DelayedPostsLandLaterWithTheirOwnPayload)
{
    // Handler for channel 4 that copies what it needs during the call: the id with the payload
    // text, and whether the data was the shared record.
    struct Recorder final : core::IEventHandler {
        std::vector<std::string> seen;
        std::vector<bool> shared;
        void handleEvent(int, int id, core::Event*, void* data) override
        {
            auto* r = static_cast<RemoteEngineEvent*>(data);
            // The copy is bounded by the record's length, so the payload needs no terminating
            // zero.
            seen.push_back(std::to_string(id) + ":" + std::string(reinterpret_cast<const char*>(r->payload), r->length));
            shared.push_back(r == &RemoteEngineEvent::shared());
        }
    } recorder;
    env.events->registerEventHandler(4, &recorder, 0);
    // With the third argument false, building the event posts nothing; the post starts when the
    // received copy is executed.
    auto* late = new PostRemoteEvent(4, 1, false, "late", 4, 0.5f);
    net::BitStream s(256);
    ASSERT_TRUE(late->write(s));
    late->release();
    NetworkEvent* received = gameevents::readBack(s);
    ASSERT_NE(received, nullptr);
    received->execute();
    // Released before the delay is over, so the pending post cannot lean on the event for its
    // bytes.
    received->release();
    // With the third argument true and no delay, the constructor itself posts: the handler has
    // seen "now!" before any execute call, and ahead of the older delayed post.
    auto* now = new PostRemoteEvent(4, 2, true, "now!", 4, 0.0f);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"2:now!"}));
    now->release();
    // Two steps of 0.25 add up to exactly 0.5 in binary floating point. After the first the post
    // must still wait; after the second it must have landed.
    env.events->update(0.25f);
    EXPECT_EQ(recorder.seen.size(), 1u);
    env.events->update(0.25f);
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"2:now!", "1:late"}));
    EXPECT_EQ(recorder.shared, (std::vector<bool>{true, false}));
    // The recorder is a local and the fixture's event manager outlives it, so it must be
    // unregistered before the test body ends.
    env.events->unregisterEventHandler(4, &recorder);
}

// Forged requests: refused engine events and every sender rule leave the
// stand-ins untouched and log one line per connection.
TEST_F(GameEventExecuteTest, ForgedEventsChangeNothingAndLogOncePerConnection)
{
    std::vector<ExecuteCase> cases;
    const std::uint8_t four[4] = {1, 0, 0, 0};
    const std::uint8_t five[5] = {1, 0, 0, 0, 0};
    // These are the ids from 0 to 21 without 2, 4, 5, 6, 7 and 12. The payload stays at four bytes
    // throughout, so the id alone varies. id is captured by value because the maker runs after the
    // loop variable is gone.
    for (int id : {1, 3, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20, 21, 0})
        cases.push_back({"a refused network id", [id, &four] { return new PostRemoteEvent(6, id, false, four, 4, 0.0f); },
                         3, {}});
    // Id 2 without payload is accepted on channel 6, which leaves the channel as the only reason
    // to refuse these.
    for (int channel : {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 15})
        cases.push_back({"a refused channel", [channel] { return new PostRemoteEvent(channel, 2, false, nullptr, 0, 0.0f); },
                         3, {}});
    // Ids 6, 7 and 12 are not in the refused list above; here it is the payload length that is
    // wrong. Three bytes are too few for id 6, five too many for 7 and 12.
    cases.push_back({"spawn group short of 4 bytes", [&] { return new PostRemoteEvent(6, 6, false, four, 3, 0.0f); }, 3, {}});
    cases.push_back({"team beyond 4 bytes", [&] { return new PostRemoteEvent(6, 7, false, five, 5, 0.0f); }, 3, {}});
    cases.push_back({"suicide beyond 4 bytes", [&] { return new PostRemoteEvent(6, 12, false, five, 5, 0.0f); }, 3, {}});
    // Sender 3 leads squad 2 of team 1, but player 5 belongs to team 2. In the next row player 4
    // is in the right squad and is refused because he does not lead it.
    cases.push_back({"leave for another squad's player", [] { return new LeaveSquadEvent(2, 0, 5, true); }, 3, {}});
    cases.push_back({"leave for another player from a member", [] { return new LeaveSquadEvent(1, 2, 3, true); }, 4, {}});
    cases.push_back({"leader of a squad the sender is not in", [] { return new SetSquadLeaderEvent(1, 3, 4); }, 4, {}});
    cases.push_back({"leader of a squad with a human leader", [] { return new SetSquadLeaderEvent(1, 2, 4); }, 4, {}});
    cases.push_back({"resignation from a player who does not command", [] { return new CommanderEvent(2, 1, 0); }, 4, {}});
    cases.push_back({"radio on a channel that does not exist",
                     [] { return new RadioMessageEvent(gameEventRadio(1, 3, 1, 0, 25, 3)); }, 4, {}});
    // A connection without a player: every request of it.
    const int masks[4] = {};
    // Ten makers with two senders give twenty rows. Connection 6 exists without a player, and 7
    // was never added in this test.
    for (auto make : std::vector<std::function<NetworkEvent*()>>{
             [] { return new ChangePlayerNameEvent(3, "x"); }, [] { return new UpdateKitEvent(1); },
             [&] { return new SelectKitEvent(1, masks, false); }, [] { return new JoinSquadEvent(1, 2, 6); },
             [] { return new LeaveSquadEvent(1, 2, 6, false); }, [] { return new SetSquadLeaderEvent(1, 2, 6); },
             [] { return new CommanderEvent(4, 6, 1); }, [] { return new RadioMessageEvent(RadioMessage()); },
             [] { return new SquadRadarEvent(SquadRadarRecord{1, 3, 9, {}}); },
             [] { return new PostRemoteEvent(6, 2, false, nullptr, 0, 0.0f); }})
        for (int sender : {6, 7})
            cases.push_back({"a connection without a player", make, sender, {}});
    // Gives squad 2 of team 1 a human leader before any row runs. With the table empty, player 4's
    // request to lead would be granted, as in the first server test.
    env.squads.leaders[{1, 2}] = 3;
    for (const ExecuteCase& c : cases)
        run(c);
    // One line for each of the connections 3, 4, 6 and 7.
    ASSERT_EQ(env.log.size(), 4u);
    // Lines appear in the order of each connection's first refusal, which follows the order in
    // which the rows were added: 3, then 4, then 6 and 7.
    for (const auto& [line, id] : std::vector<std::pair<std::string, int>>{{env.log[0], 3}, {env.log[1], 4},
                                                                        {env.log[2], 6}, {env.log[3], 7}})
        EXPECT_NE(line.find("connection " + std::to_string(id)), std::string::npos) << line;
}

} // namespace
