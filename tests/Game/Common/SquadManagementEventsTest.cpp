// The squad management and object state events: their widths on the wire,
// names cut to 31 characters and longer names refused as a broken stream,
// orders with and without a target, and their executors on both sides: a
// client's request acts for its own player as the leader or commander it
// must be, and forged or non-finite requests change nothing.

#include "GameEventTestSupport.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/Object.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

using namespace game;
using gameevents::calls;
using gameevents::readBack;
using gameevents::writtenBits;
using SquadEventCalls = std::vector<std::string>;

// Builds an order whose nine vector components run from x, 2, 3 up to 9, so a swapped or lost
// component shows in a comparison. Only the first component is variable: passing NaN or infinity
// there yields an order that is broken in exactly one number and valid in the rest.
SquadOrder squadEventsOrder(int code, int target, float x)
{
    SquadOrder o;
    o.typeCode = code;
    o.targetId = target;
    o.targetPosition = math::Vec3(x, 2.0f, 3.0f);
    o.vectorB = math::Vec3(4.0f, 5.0f, 6.0f);
    o.vectorC = math::Vec3(7.0f, 8.0f, 9.0f);
    o.accepted = true;
    return o;
}

// Serialises an event into a fresh stream and copies out its bytes, so two events can be compared
// without knowing their members. The bit length is rounded up to whole bytes: 17 bits give (17 +
// 7) / 8 = 3 bytes.
std::vector<std::uint8_t> squadEventsBytes(NetworkEvent& e)
{
    net::BitStream s(512);
    e.write(s);
    return {s.getData(), s.getData() + (s.getLength() + 7) / 8};
}

TEST(SquadManagementEventsWireTest, EveryKindTakesItsWidthAndReadsBackAsWritten)
{
    gameevents::Environment env;
    const SquadOrder positional = squadEventsOrder(3, 0, 1.0f);
    const SquadOrder targeted = squadEventsOrder(1, 700, 1.0f);
    math::Mat4 m;
    // Three different values in one row make a lost or reordered matrix element visible when the
    // bytes are compared.
    m.setRow(3, math::Vec3(10.0f, 20.0f, 30.0f));
    // The first word of name must be the event's registered class name, because the loop compares
    // it with the registry; anything after the first space is free text. bits is the payload
    // without the type id: an empty squad name takes 32, which is three one-byte fields and a
    // one-byte length.
    struct Case {
        const char* name;
        std::function<NetworkEvent*()> make;
        std::uint32_t bits;
    };
    // The sums show which parts a flag switches. An order at a position carries three vectors, 9
    // floats of 32 bits = 288, for 322 bits in all; with a target a 16-bit id replaces them,
    // leaving 50. A null record takes the positional form. A name of 40 characters costs only 32 +
    // 31 * 8 = 280 bits. The lambdas capture the orders and the matrix by reference, so those must
    // outlive the loop.
    const std::vector<Case> cases = {
        {"ChangeSquadNameEvent of 40 characters is cut to 31",
         [] { return new ChangeSquadNameEvent(1, 3, 7, std::string(40, 'x')); }, 32 + 31 * 8},
        {"ChangeSquadNameEvent empty", [] { return new ChangeSquadNameEvent(2, 4, 9, ""); }, 32},
        {"SetPrivateSquadEvent", [] { return new SetPrivateSquadEvent(1, 2, true); }, 17},
        {"IssueSquadOrderEvent at a position", [&] { return new IssueSquadOrderEvent(1, 2, &positional, 0); },
         24 + 1 + 288 + 9},
        {"IssueSquadOrderEvent at a target", [&] { return new IssueSquadOrderEvent(1, 2, &targeted, 1); },
         24 + 1 + 16 + 9},
        {"IssueSquadOrderEvent without a record", [] { return new IssueSquadOrderEvent(1, 2, nullptr, 2); },
         24 + 1 + 288 + 9},
        {"InviteEvent", [] { return new InviteEvent(2, 5, 3, true); }, 25},
        {"SetAcceptOrderEvent", [] { return new SetAcceptOrderEvent(1, 2, true, 2, 3); }, 33},
        {"StickyProjectileEvent without a carrier",
         [&] { return new StickyProjectileEvent(900, 0, 5, 6, 255, m); }, 16 + 16 + 8 + 384},
        {"StickyProjectileEvent with a carrier", [&] { return new StickyProjectileEvent(900, 901, 2, 1, 4, m); },
         16 + 16 + 16 + 8 + 384},
        {"AmbientEffectAreaEvent", [] { return new AmbientEffectAreaEvent(3, 2, 700, math::Vec3(1, 2, 3)); },
         16 + 8 + 16 + 96},
        {"ChangePcoTeamEvent", [] { return new ChangePcoTeamEvent(800, 2); }, 18},
        {"CreateSpawnGroupEvent", [] { return new CreateSpawnGroupEvent(); }, 8 + 4 + 3 + 16 + 16},
        {"RemoveSpawnGroupEvent", [] { return new RemoveSpawnGroupEvent(4, 900); }, 24},
        {"AutoControllerFireEvent stopping", [] { return new AutoControllerFireEvent(800); }, 17},
        {"AutoControllerFireEvent firing", [] { return new AutoControllerFireEvent(800, true, false, true, true); },
         21},
        {"SetBeaconEvent off carries no position",
         [] { return new SetBeaconEvent(false, 3, 1, 2, math::Vec3(5, 6, 7)); }, 25},
        {"SetBeaconEvent on", [] { return new SetBeaconEvent(true, 3, 1, 2, math::Vec3(5, 6, 7)); }, 25 + 96},
        {"ReloadUpdateEvent", [] { return new ReloadUpdateEvent(800, -5); }, 48},
    };
    for (const Case& c : cases) {
        NetworkEvent* e = c.make();
        net::BitStream s(512);
        EXPECT_EQ(writtenBits(*e, s), c.bits) << c.name;
        NetworkEvent* back = readBack(s);
        ASSERT_NE(back, nullptr) << c.name;
        // The reader must consume exactly what the writer produced. A matching width alone would
        // not show a read that stops early or runs on, which would shift whatever follows in the
        // same stream.
        EXPECT_EQ(s.getReadPosition(), s.getLength()) << c.name;
        // Writing the received event again and comparing bytes covers every transmitted field of
        // every kind with a single check. The shortened name passes too, since both sides write
        // the same 31 characters.
        EXPECT_EQ(squadEventsBytes(*back), squadEventsBytes(*e)) << c.name;
        // strcspn finds the first space, or the end of the string when there is none, so
        // "InviteEvent" and "SetBeaconEvent on" both yield a bare class name.
        EXPECT_EQ(NetworkEventRegistry::instance().findName(e->getTypeId()),
                  std::string(c.name).substr(0, std::strcspn(c.name, " ")));
        back->release();
        e->release();
    }
}

// Looks at the members themselves, which the byte comparison cannot do: a value that write and
// read both dropped or misplaced in the same way would still produce equal bytes.
TEST(SquadManagementEventsWireTest, FieldsSurviveTheTripAndAnOverlongNameBreaksTheStream)
{
    gameevents::Environment env;
    {
        net::BitStream s(512);
        auto* e = new ChangeSquadNameEvent(2, 7, 12, "Wolves");
        writtenBits(*e, s);
        e->release();
        auto* back = static_cast<ChangeSquadNameEvent*>(readBack(s));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->team, 2);
        EXPECT_EQ(back->squadId, 7);
        EXPECT_EQ(back->playerIndex, 12);
        EXPECT_EQ(back->name, "Wolves");
        back->release();
    }
    {
        // A hand-made name field of 32 characters.
        net::BitStream s(512);
        // The width of a type id comes from the registry, so it is asked for here rather than
        // written as a constant. The frame has to be assembled by hand because the event cuts its
        // own names to 31 characters and would not produce a length of 32.
        const unsigned typeBits = static_cast<unsigned>(NetworkEventRegistry::instance().getTypeIdBits());
        writeField(s, ChangeSquadNameEvent::kTypeId, typeBits);
        // Three leading byte fields, then the length: 32 is the smallest value above the limit of
        // 31.
        for (std::uint32_t v : {3u, 1u, 4u, 32u})
            writeField(s, v, 8);
        const std::string text(32, 'y');
        // All 32 characters are really present, 32 * 8 = 256 bits, so the refusal comes from the
        // length and not from the stream running out.
        s.writeBits(text.data(), 256);
        s.setMode(net::BitStream::kModeRead);
        // Skips the type id, since read expects to start at the first field of the event. Calling
        // read directly instead of readBack lets the test see its return value.
        s.readUInt(typeBits);
        auto* e = new ChangeSquadNameEvent();
        EXPECT_FALSE(e->read(s));
        e->release();
    }
    {
        // The order's fields in their places, the target's id without
        // vectors, a position the receiver does not know left at zero.
        const SquadOrder targeted = squadEventsOrder(2, 640, 11.0f);
        net::BitStream s(512);
        auto* e = new IssueSquadOrderEvent(1, 4, &targeted, 2);
        writtenBits(*e, s);
        e->release();
        auto* back = static_cast<IssueSquadOrderEvent*>(readBack(s));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->order.typeCode, 2);
        EXPECT_EQ(back->order.targetId, 640);
        EXPECT_EQ(back->order.targetPosition.x, 0.0f);
        EXPECT_EQ(back->order.vectorC.z, 0.0f);
        EXPECT_TRUE(back->order.accepted);
        EXPECT_EQ(back->kind, 2);
        back->release();
    }
}

// Players 3 (leads squad 2) and 4 in squad 2 of team 1, 5 commands team 2,
// 8 in team 2 without a squad; connection 6 has no player.
class SquadManagementExecuteTest : public ::testing::Test {
protected:
    SquadManagementExecuteTest()
    {
        env.players.add(3, 1, 2).squadLeader = true;
        env.players.add(4, 1, 2);
        env.players.add(5, 2, 0).commander = true;
        env.players.add(8, 2, 0);
        for (int id : {3, 4, 5, 8})
            env.directory.add(id);
        env.directory.add(6, false);
        env.squads.leaders[{1, 2}] = 3;
        env.squads.commanders[2] = 5;
        soldier = new world::Object(nullptr);
        static_cast<gameevents::StandInPlayer*>(env.players.getPlayer(3))->soldier = soldier;
    }
    // Gives back the reference taken by new in the constructor. The destructor body runs before
    // the members are destroyed, so env still exists at this point.
    ~SquadManagementExecuteTest() override { soldier->release(); }

    void run(const char* name, NetworkEvent* event, int sender, const SquadEventCalls& expected)
    {
        calls().clear();
        net::BitStream s(512);
        ASSERT_TRUE(event->write(s)) << name;
        event->release();
        NetworkEvent* e = readBack(s);
        ASSERT_NE(e, nullptr) << name;
        if (sender < 0)
            e->execute();
        else
            e->executeFrom(sender);
        e->release();
        EXPECT_EQ(calls(), expected) << name;
    }

    gameevents::Environment env;
    world::Object* soldier = nullptr;
};

// Most events here name a wrong team or player on purpose, and the expected call shows what the
// server puts in its place. The rename says team 2 and player 9, but sender 4 belongs to team 1,
// so the call reads 1 5 4: team and player come from the sender, the squad id from the request.
TEST_F(SquadManagementExecuteTest, RequestsActForTheSenderInItsRole)
{
    const SquadOrder order = squadEventsOrder(1, 0, 1.0f);
    // How a recorded order reads, taking "2 3 1 0", the vectors, then "1 0": team 2, squad 3, type
    // code 1, target 0, the three vectors, accepted, and a last 0 for the server side. On a client
    // that last number is 1.
    const std::string vectors = "(1,2,3) (4,5,6) (7,8,9)";
    run("a rename founds for the sender in its team", new ChangeSquadNameEvent(2, 5, 9, "Wolves"), 4,
        {"changeSquadName 1 5 4 Wolves 0"});
    run("the leader makes his squad private", new SetPrivateSquadEvent(2, 2, true), 3, {"setSquadPrivate 1 2 1 0"});
    run("the commander orders a squad of his team", new IssueSquadOrderEvent(1, 3, &order, 0), 5,
        {"setCommanderOrder 2 3 1 0 " + vectors + " 1 0"});
    run("the commander sets a marker", new IssueSquadOrderEvent(1, 3, &order, 2), 5,
        {"setCommanderMarker 2 3 1 0 " + vectors + " 1 0"});
    run("the leader orders his squad", new IssueSquadOrderEvent(2, 2, &order, 1), 3,
        {"setSquadLeaderOrder 1 2 1 0 " + vectors + " 1 0"});
    run("an order kind beyond 2 is ignored", new IssueSquadOrderEvent(1, 2, &order, 3), 3, {});
    run("the leader accepts an order", new SetAcceptOrderEvent(2, 2, true, 0, 0), 3,
        {"setOrderAccepted 1 2 1 0 0 0"});
    run("the commander drops a marker", new SetAcceptOrderEvent(1, 4, false, 2, 1), 5,
        {"setOrderAccepted 2 4 0 2 1 0"});
    run("the leader invites", new InviteEvent(2, 8, 2, true), 3, {"invite 1 2 8 1 0"});
    run("the invited player declines", new InviteEvent(1, 4, 2, false), 4, {"invite 1 2 4 0 0"});
    run("the leader places his beacon", new SetBeaconEvent(true, 9, 2, 2, math::Vec3(1, 2, 3)), 3,
        {"createLeaderSpawnPoint 3", "setSquadBeacon 1 3 1 2 (1,2,3) 0"});
    // Sender 255 stands for the server itself: team 2 and squad 7 pass through unchanged, although
    // the fixture has no leader for that squad.
    run("the server's own events keep their fields", new SetPrivateSquadEvent(2, 7, true), 255,
        {"setSquadPrivate 2 7 1 0"});
    // Accepted requests leave no log entry, and neither does the order of unknown kind 3, which is
    // dropped silently.
    EXPECT_TRUE(env.log.empty());
}

TEST_F(SquadManagementExecuteTest, ForgedOrNonFiniteRequestsChangeNothing)
{
    const SquadOrder order = squadEventsOrder(1, 0, 1.0f);
    // NaN and infinity are tried separately because they fail different checks: NaN is unequal to
    // itself, whereas infinity compares like an ordinary number.
    const SquadOrder broken = squadEventsOrder(1, 0, std::numeric_limits<float>::quiet_NaN());
    const SquadOrder infinite = squadEventsOrder(1, 0, std::numeric_limits<float>::infinity());
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Forged {
        const char* name;
        std::function<NetworkEvent*()> make;
        int sender;
    };
    // Each case breaks one condition and keeps the others plausible. The non-finite orders and the
    // NaN beacon come from players 3 and 5, who hold the required role, so only the numbers can
    // cause the refusal. The commander order from player 3 shows that leading a squad does not
    // confer command.
    const std::vector<Forged> cases = {
        {"privacy from a member who does not lead", [] { return new SetPrivateSquadEvent(1, 2, true); }, 4},
        {"privacy for another team's squad", [] { return new SetPrivateSquadEvent(2, 2, true); }, 8},
        {"a commander order from a non-commander", [&] { return new IssueSquadOrderEvent(1, 2, &order, 0); }, 3},
        {"a marker from a non-commander", [&] { return new IssueSquadOrderEvent(1, 2, &order, 2); }, 4},
        {"a squad leader order from a member", [&] { return new IssueSquadOrderEvent(1, 2, &order, 1); }, 4},
        {"a squad leader order for another squad", [&] { return new IssueSquadOrderEvent(1, 3, &order, 1); }, 3},
        {"an order with a NaN vector", [&] { return new IssueSquadOrderEvent(1, 2, &broken, 1); }, 3},
        {"an order with an infinite vector", [&] { return new IssueSquadOrderEvent(2, 3, &infinite, 0); }, 5},
        {"an acceptance from a member", [] { return new SetAcceptOrderEvent(1, 2, true, 0, 0); }, 4},
        {"an invitation from a member", [] { return new InviteEvent(1, 8, 2, true); }, 4},
        {"a withdrawal of another's invitation by a member", [] { return new InviteEvent(1, 8, 2, false); }, 4},
        {"a beacon from a member", [] { return new SetBeaconEvent(true, 3, 1, 2, math::Vec3()); }, 4},
        {"a beacon for a squad the sender does not lead",
         [] { return new SetBeaconEvent(true, 3, 1, 3, math::Vec3()); }, 3},
        {"a beacon at a NaN position", [&] { return new SetBeaconEvent(true, 3, 1, 2, math::Vec3(nan, 0, 0)); }, 3},
        {"a rename from a connection without a player", [] { return new ChangeSquadNameEvent(1, 4, 6, "X"); }, 6},
        {"an order from a connection without a player", [&] { return new IssueSquadOrderEvent(1, 2, &order, 0); },
         6},
    };
    for (const Forged& c : cases)
        run(c.name, c.make(), c.sender, {});
    // Refusals are logged, in contrast to the accepted requests of the previous test; this asks
    // for at least one entry over all the cases.
    EXPECT_FALSE(env.log.empty());
}

// On a client the fields are taken as they arrive: squad 5 of team 2 has no leader in the fixture,
// yet its order is applied. Finite vectors are still demanded. Switching a beacon off records only
// setSquadBeacon, with no spawn point created.
TEST_F(SquadManagementExecuteTest, AClientOnlyAppliesTheServersWord)
{
    const SquadOrder order = squadEventsOrder(0, 0, 1.0f);
    const SquadOrder broken = squadEventsOrder(0, 0, std::numeric_limits<float>::infinity());
    const std::string vectors = "(1,2,3) (4,5,6) (7,8,9)";
    run("rename", new ChangeSquadNameEvent(1, 3, 4, "Hawks"), -1, {"changeSquadName 1 3 4 Hawks 1"});
    run("privacy", new SetPrivateSquadEvent(1, 3, false), -1, {"setSquadPrivate 1 3 0 1"});
    run("order", new IssueSquadOrderEvent(2, 5, &order, 1), -1, {"setSquadLeaderOrder 2 5 0 0 " + vectors + " 1 1"});
    run("non-finite order", new IssueSquadOrderEvent(2, 5, &broken, 1), -1, {});
    run("acceptance", new SetAcceptOrderEvent(2, 5, true, 1, 0), -1, {"setOrderAccepted 2 5 1 1 0 1"});
    run("beacon", new SetBeaconEvent(false, 3, 1, 2, math::Vec3()), -1, {"setSquadBeacon 0 3 1 2 (0,0,0) 1"});
    run("an invitation does nothing on a client", new InviteEvent(1, 4, 2, true), -1, {});
}

} // namespace

namespace {

// The real squad manager's state as text: every squad's name, leader,
// privacy, members, orders and beacon, each team's commander, offer and
// applicants, every player's squad and flags.
std::string squadEventsState(game::SquadManager& squads, gameevents::StandInPlayerManager& players)
{
    std::string out;
    for (int team : {1, 2}) {
        game::SquadTeam* record = squads.getTeamRecord(team);
        out += "team " + std::to_string(team) + " commander " + std::to_string(record->commander) + " offered " +
               std::to_string(record->offeredApplicant) + " applicants";
        for (int a : record->applicants)
            out += " " + std::to_string(a);
        out += "\n";
        for (int id = 0; id < game::kSquadsPerTeam; ++id) {
            game::Squad* s = squads.getSquad(team, id);
            // Orders and beacons enter the text as a word when present, without their contents, so
            // the text changes when one appears or vanishes.
            out += s->getName() + " " + std::to_string(s->getLeader()) + (s->isPrivate() ? " private" : "") +
                   (s->getCommanderOrder() ? " order" : "") + (s->getSquadLeaderOrder() ? " leaderorder" : "") +
                   (s->hasBeacon() ? " beacon" : "") + " members";
            for (int m : s->getMembers())
                out += " " + std::to_string(m);
            out += "\n";
        }
    }
    // Player 3 leading squad 2 becomes "3:2L", and player 5 commanding without a squad becomes
    // "5:0C".
    for (world::IPlayer* p : players.getPlayers())
        out += std::to_string(p->getIndex()) + ":" + std::to_string(p->getSquadId()) +
               (p->isSquadLeader() ? "L" : "") + (p->isCommander() ? "C" : "") + " ";
    return out;
}

// Against the real squad manager: player 3 leads private squad 2 of team 1
// with 4 in it, 1 and 2 are of team 1 without a squad (2 applied for
// command and holds the offer), 5 commands team 2; squad 2 has a commander
// order and a squad leader order.
TEST(SquadManagementForgedTest, ForgedRequestsLeaveTheSquadsAsTheyWere)
{
    gameevents::Environment env;
    for (int i = 1; i <= 5; ++i) {
        env.players.add(i, i == 5 ? 2 : 1, 0);
        env.directory.add(i);
    }
    auto* squads = new game::SquadManager();
    game::g_squadManager = squads;
    // The setup is asserted step by step, because a request refused only for want of a squad or an
    // applicant would prove nothing. Mind the argument order: joinSquad and assignCommander take
    // the team first and the player last, applyForCommander takes the player first.
    ASSERT_TRUE(squads->joinSquad(1, 2, 3));
    ASSERT_TRUE(squads->joinSquad(1, 2, 4));
    ASSERT_TRUE(squads->setSquadPrivate(1, 2, true, false));
    ASSERT_TRUE(squads->assignCommander(2, 5));
    ASSERT_TRUE(squads->applyForCommander(1, 1));
    ASSERT_TRUE(squads->applyForCommander(2, 1));
    squads->offerCommandToBestApplicant(1);
    SquadOrder order = squadEventsOrder(1, 0, 1.0f);
    squads->setCommanderOrder(1, 2, order, false);
    squads->setSquadLeaderOrder(1, 2, order, false);
    // Which applicant received the offer is read back instead of assumed, with -1 meaning none.
    // The other applicant follows from it: an offer to 2 makes other 1, and an offer to 1 makes it
    // 2.
    const int offered = squads->getTeamRecord(1)->offeredApplicant;
    ASSERT_NE(offered, -1);
    const int other = offered == 1 ? 2 : 1;
    const SquadOrder nan = squadEventsOrder(1, 0, std::numeric_limits<float>::quiet_NaN());
    // Taken once, after the setup and before any request. Since the cases share one manager, a
    // request that gets through also alters the state seen by later cases, so the first failure
    // reported is the one to look at.
    const std::string before = squadEventsState(*squads, env.players);

    struct Forged {
        const char* rule;
        std::function<NetworkEvent*()> make;
        int sender;
    };
    // In CommanderEvent the first argument is the action: 0 accepts, 1 declines, 2 resigns.
    // Several senders come close to being entitled: player 4 is in squad 2 but does not lead it,
    // and other has applied but holds no offer. Connection 6 was not added to the directory here.
    const std::vector<Forged> cases = {
        {"resign only from the team's commander", [] { return new CommanderEvent(2, 1, 0); }, 3},
        {"accept only by the offered applicant", [&] { return new CommanderEvent(0, 1, other); }, other},
        {"decline only by the offered applicant", [&] { return new CommanderEvent(1, 1, other); }, other},
        {"accept for the other team", [&] { return new CommanderEvent(0, 2, offered); }, 5},
        {"leave for another only from his leader", [] { return new LeaveSquadEvent(1, 2, 3, true); }, 4},
        {"leave for another from outside the squad", [] { return new LeaveSquadEvent(1, 2, 4, true); }, 1},
        {"lead only a squad one belongs to", [] { return new SetSquadLeaderEvent(1, 2, 1); }, 1},
        {"lead only while the leader is none, oneself or AI", [] { return new SetSquadLeaderEvent(1, 2, 4); }, 4},
        {"rename founds only an empty squad", [] { return new ChangeSquadNameEvent(1, 2, 1, "Taken"); }, 1},
        {"privacy only from the leader", [] { return new SetPrivateSquadEvent(1, 2, false); }, 4},
        {"commander orders only from the commander", [&] { return new IssueSquadOrderEvent(1, 2, nullptr, 0); }, 3},
        {"markers only from the commander", [&] { return new IssueSquadOrderEvent(1, 2, &order, 2); }, 4},
        {"squad orders only from that squad's leader", [&] { return new IssueSquadOrderEvent(1, 2, nullptr, 1); }, 4},
        {"orders with vectors that are not finite", [&] { return new IssueSquadOrderEvent(1, 2, &nan, 1); }, 3},
        {"acceptance only from the leader or commander", [] { return new SetAcceptOrderEvent(1, 2, false, 0, 0); },
         4},
        {"invitations only from the leader", [] { return new InviteEvent(1, 1, 2, true); }, 4},
        {"beacons only for the sender as leader", [] { return new SetBeaconEvent(true, 3, 1, 2, math::Vec3()); }, 4},
        {"a connection without a player", [] { return new JoinSquadEvent(1, 2, 6); }, 6},
    };
    for (const Forged& c : cases) {
        net::BitStream s(512);
        NetworkEvent* made = c.make();
        ASSERT_TRUE(made->write(s)) << c.rule;
        made->release();
        NetworkEvent* e = readBack(s);
        ASSERT_NE(e, nullptr) << c.rule;
        // The request takes the server path with the real manager behind it, so the rules of the
        // executor and of the manager count together; a refusal by either one leaves the text
        // unchanged.
        e->executeFrom(c.sender);
        e->release();
        EXPECT_EQ(squadEventsState(*squads, env.players), before) << c.rule;
    }
    // Cleared before the release, so the global does not point at a destroyed manager while env is
    // torn down.
    game::g_squadManager = nullptr;
    squads->release();
}

} // namespace
