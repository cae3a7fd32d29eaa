// Titans over a stand-in world: the steering simulation of one titan, the
// histories, state syncs and rewinds, the manager's per-step update in the
// titan game mode, the sync records a server sends and a client takes, and
// objects carried on a titan.

#include "Core/SimulationClock.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/GameLogic/TitanPhysicsSync.h"
#include "Game/GameLogic/TitanSyncState.h"
#include "TitanTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using game::TitanManager;
using game::TitanPhysicsSync;
using game::TitanState;
using game::TitanSyncState;
using game::TitanXZ;

// One tick in seconds. The expected values below are worked out with this step, so they hold only
// while the simulation runs at 30 ticks a second.
constexpr float kDt = 1.0f / 30.0f;

struct SentRecord {
    int type;
    TitanSyncState record;
};

// The sender callback of a TitanSide. The context is that side's sent vector, and the bytes are
// decoded at once, so nothing refers to the sender's buffer afterwards.
void titanTestCapture(int type, const std::uint8_t (&bytes)[36], void* context)
{
    SentRecord sent{type, {}};
    sent.record.read(bytes, sizeof bytes);
    static_cast<std::vector<SentRecord>*>(context)->push_back(sent);
}

// A manager of one side over its own stand-in world.
struct TitanSide {
    // Role 1 is the server and 0 a client. The bodies stand in the world before init() runs. The
    // manager keeps the addresses of world and sent, so a side must stay where it was built and
    // not be copied or moved.
    explicit TitanSide(int role, bool twoTitans = true)
    {
        manager.setWorld(&world);
        manager.setRole(role);
        manager.setGameMode("gpm_ti");
        manager.setSender(&titanTestCapture, &sent);
        bodies[0] = world.add(0.0f, 100.0f, 0.0f, 1, 20.0f);
        if (twoTitans)
            bodies[1] = world.add(1000.0f, 100.0f, 0.0f, 2, 20.0f);
        manager.init();
    }
    // Dereferences without a check, so ask only for a team whose body was added.
    TitanPhysicsSync& titan(int team) { return *manager.getSync(team); }

    // Declared before the manager, so it is destroyed after it and the manager's pointer stays
    // valid to the end.
    titantest::StandInTitanWorld world;
    TitanManager manager;
    std::vector<SentRecord> sent;
    // Index 0 is team 1 and index 1 is team 2; the second stays null on a side with one titan.
    world::IObject* bodies[2] = {};
};

// The simulation clock is global, so it goes back to 0 on both sides of a test to keep ticks from
// leaking into the next one.
class TitanTest : public ::testing::Test {
protected:
    void SetUp() override { core::setTick(0); }
    void TearDown() override { core::setTick(0); }
};

// One tick from rest gives velocity = force x dt x 0.99. The force is 5 x (distance - 5), capped
// at 0.33, so an order 100 away gives 0.33 / 30 x 0.99 = 0.01089.
TEST_F(TitanTest, SteeringFollowsTheOrderAndTheArmor)
{
    struct Case {
        float targetX;
        float armor; // below 0: no armor
        float expectedVelocity;
    };
    const Case cases[] = {
        {5.0f, -1.0f, 0.0f},                           // within 5.0: no force
        {5.066f, -1.0f, 5.0f * 0.066f * kDt * 0.99f},  // 5 x 0.066 = 0.33
        {100.0f, -1.0f, 0.33f * kDt * 0.99f},          // capped at 0.33
        {100.0f, 61.0f, 0.33f * kDt * 0.99f},          // movable above 60 %
        {100.0f, 60.0f, 0.0f},                         // at 60 % it no longer steers
    };
    for (const Case& c : cases) {
        // A fresh side for each case, so no history or velocity carries over.
        TitanSide side(1, false);
        // Without an entry the titan has no armor at all and steers freely, which is not the same
        // as armor 0.
        if (c.armor >= 0.0f)
            side.world.armor[side.bodies[0]] = c.armor;
        TitanPhysicsSync& t = side.titan(1);
        t.addOrder(0, TitanXZ{c.targetX, 0.0f});
        t.simulateTick(1);
        TitanState s;
        ASSERT_TRUE(t.getState(1, s));
        EXPECT_NEAR(s.velocity.x, c.expectedVelocity, 1e-6f) << c.targetX << " armor " << c.armor;
        EXPECT_EQ(s.velocity.z, 0.0f);
        // The position moves by the new, already damped velocity: 0.01089 / 30 = 0.000363. Using
        // the old velocity would leave the titan at 0 after this first tick.
        EXPECT_FLOAT_EQ(s.position.x, s.velocity.x * kDt);
        // The body went where the state says, and physics got the velocity.
        EXPECT_FLOAT_EQ(side.bodies[0]->getAbsolutePosition().x, s.position.x);
        EXPECT_EQ(side.world.velocities[side.bodies[0]].x, s.velocity.x);
    }
}

// Losing the ability to steer does not stop a titan: the order 500 away is ignored, but the
// velocity is still damped by 0.99 a tick, from 3 to about 2.45 after 20 ticks.
TEST_F(TitanTest, ATitanAtSixtyPercentCoastsToRest)
{
    TitanSide side(1, false);
    TitanPhysicsSync& t = side.titan(1);
    t.addOrder(0, TitanXZ{500.0f, 0.0f});
    // Replaces the starting state of tick 0, which needs the eraseLater flag because a state is
    // already there.
    t.setState(0, TitanState{{3.0f, 0.0f}, {0.0f, 0.0f}}, true);
    side.world.armor[side.bodies[0]] = 60.0f;
    // One call simulates all ticks up to 20 and stores a state for each, which the loop below
    // reads back.
    t.simulateTick(20);
    float v = 3.0f;
    for (unsigned i = 1; i <= 20; ++i) {
        // Multiplied step by step like the simulation, so that rounding builds up in the same way;
        // a single power of 0.99 could differ in the last digits.
        v = v * 0.99f;
        TitanState s;
        ASSERT_TRUE(t.getState(i, s));
        EXPECT_FLOAT_EQ(s.velocity.x, v) << i;
    }
    EXPECT_FALSE(t.isMovable());
}

// With the target at distance zero there is no direction to steer in, and dividing by that length
// would give NaN, which would then spread to each later state.
TEST_F(TitanTest, AnOrderExactlyAtTheTitanKeepsItsStatesFinite)
{
    TitanSide side(1, false);
    TitanPhysicsSync& t = side.titan(1);
    // The initial order lies at the body's own (x, z).
    core::setTick(10);
    t.simulateTick(11);
    ASSERT_EQ(side.sent.size(), 1u);
    EXPECT_EQ(side.sent[0].type, 0);
    // The clock stands at 10 and the record is dated 70, so it takes effect 60 ticks, or two
    // seconds, later.
    EXPECT_EQ(side.sent[0].record.orderTick, 70u);
    EXPECT_EQ(side.sent[0].record.stateTick, 70u);
    t.simulateTick(100);
    for (const auto& [tick, s] : t.getStates()) {
        EXPECT_TRUE(std::isfinite(s.position.x) && std::isfinite(s.position.z)) << tick;
        EXPECT_TRUE(std::isfinite(s.velocity.x) && std::isfinite(s.velocity.z)) << tick;
    }
    TitanState last;
    ASSERT_TRUE(t.getState(100, last));
    EXPECT_EQ(last.position, (TitanXZ{0.0f, 0.0f}));

    // A state at the edge of the float range: the last finite state stays.
    t.setState(100, TitanState{{3.0e38f, 0.0f}, {3.0e38f, 0.0f}}, true);
    t.simulateTick(110);
    ASSERT_TRUE(t.getState(110, last));
    EXPECT_TRUE(std::isfinite(last.position.x) && std::isfinite(last.velocity.x));
}

// Orders and states are kept by tick under different rules: a second order for a tick is refused,
// while a state can be replaced if the caller asks for it.
TEST_F(TitanTest, OrdersAndStatesKeepTheirHistories)
{
    TitanSide side(1, false);
    TitanPhysicsSync& t = side.titan(1);
    t.addOrder(50, TitanXZ{1.0f, 2.0f});
    t.addOrder(50, TitanXZ{3.0f, 4.0f});
    unsigned at = 0;
    TitanXZ target;
    // The lookup returns the latest order at or before the given tick, so 80 finds the one of 50,
    // while 49 finds none because nothing older is stored here.
    ASSERT_TRUE(t.findOrder(80, at, target));
    EXPECT_EQ(at, 50u);
    EXPECT_EQ(target, (TitanXZ{1.0f, 2.0f})) << "the first order of a tick wins";
    EXPECT_FALSE(t.findOrder(49, at, target));

    const TitanState a{{1.0f, 0.0f}, {1.0f, 1.0f}};
    const TitanState b{{2.0f, 0.0f}, {2.0f, 2.0f}};
    t.setState(5, a, false);
    t.setState(6, a, false);
    t.setState(5, b, false);
    TitanState s;
    ASSERT_TRUE(t.getState(5, s));
    EXPECT_EQ(s, a) << "kept without eraseLater";
    // Replacing tick 5 also drops tick 6, since a state worked out from the old one no longer
    // follows from its predecessor.
    t.setState(5, b, true);
    EXPECT_TRUE(t.getState(5, s));
    EXPECT_EQ(s, b);
    EXPECT_FALSE(t.getState(6, s)) << "later states dropped";
    // The state at the given tick goes too.
    t.pruneAt(5);
    EXPECT_FALSE(t.getState(5, s));
}

// A client compares a server state with its own of the same tick and keeps its history when they
// agree, which spares it simulating those ticks again.
TEST_F(TitanTest, AStateSyncReplacesOnlyAStateThatDiffers)
{
    struct Case {
        float dx;
        bool replaced;
    };
    // Floats near 30 lie about 2e-6 apart, so 30 + 1e-7 rounds back to 30 and equals the local
    // state, while 30.001 differs.
    const Case cases[] = {{0.0f, false}, {1.0e-7f, false}, {0.001f, true}};
    for (const Case& c : cases) {
        TitanSide side(0, false);
        TitanPhysicsSync& t = side.titan(1);
        for (unsigned i = 1; i <= 40; ++i)
            t.setState(i, TitanState{{1.0f, 0.0f}, {static_cast<float>(i), 0.0f}}, true);
        t.onStateSync(30, TitanState{{1.0f, 0.0f}, {30.0f + c.dx, 0.0f}});
        TitanState s;
        ASSERT_TRUE(t.getState(30, s));
        EXPECT_EQ(s.position.x, c.replaced ? 30.0f + c.dx : 30.0f) << c.dx;
        // The starting state plus ticks 1 to 40 make 41. A replacement at tick 30 leaves ticks 0
        // to 30, which is 31.
        EXPECT_EQ(t.getStateCount(), c.replaced ? 31u : 41u) << "later states dropped for " << c.dx;
    }
    // A sync past the last local state is only stored; it is compared once a
    // later sync arrives while the local history ends at its tick.
    TitanSide side(0, false);
    TitanPhysicsSync& t = side.titan(1);
    for (unsigned i = 1; i <= 40; ++i)
        t.setState(i, TitanState{{1.0f, 0.0f}, {static_cast<float>(i), 0.0f}}, true);
    // The local history ends at 40, so there is nothing to compare with yet and the record waits
    // in the received list.
    t.onStateSync(50, TitanState{{9.0f, 9.0f}, {9.0f, 9.0f}});
    EXPECT_EQ(t.getStateCount(), 41u);
    EXPECT_EQ(t.getReceivedCount(), 1u);
    for (unsigned i = 41; i <= 50; ++i)
        t.setState(i, TitanState{{1.0f, 0.0f}, {static_cast<float>(i), 0.0f}}, true);
    // The local history now ends at 50, so this call settles the waiting record of that tick: its
    // x of 9 replaces the local 50.
    t.onStateSync(60, TitanState{{1.0f, 0.0f}, {60.0f, 0.0f}});
    TitanState s;
    ASSERT_TRUE(t.getState(50, s));
    EXPECT_EQ(s.position.x, 9.0f);
}

// The push of an obstacle bends the steering force but does not add to its length, so crowding a
// titan cannot make it faster.
TEST_F(TitanTest, ObstaclesTurnTheTitanWithoutStrengtheningIt)
{
    struct Case {
        float obstacleZ; // obstacle radius 20, titan radius 20
        bool turned;
    };
    // Gap = |z| - 40: 50 or more pushes nothing; 0 pushes with 500.
    const Case cases[] = {{90.0f, false}, {200.0f, false}, {40.0f, true}, {60.0f, true}};
    for (const Case& c : cases) {
        TitanSide side(1, false);
        side.world.obstacles.push_back(side.world.add(0.0f, 100.0f, c.obstacleZ, 0, 20.0f));
        TitanPhysicsSync& t = side.titan(1);
        // The order lies straight along x, so any velocity in z can come only from the obstacle.
        t.addOrder(0, TitanXZ{1000.0f, 0.0f});
        t.simulateTick(1);
        TitanState s;
        ASSERT_TRUE(t.getState(1, s));
        const float speed = std::sqrt(s.velocity.x * s.velocity.x + s.velocity.z * s.velocity.z);
        // The speed is that of the capped force alone, 0.01089, whether or not the titan was
        // turned.
        EXPECT_NEAR(speed, 0.33f * kDt * 0.99f, 1e-7f) << c.obstacleZ;
        if (c.turned)
            EXPECT_LT(s.velocity.z, 0.0f) << "pushed away from the obstacle at " << c.obstacleZ;
        else
            EXPECT_EQ(s.velocity.z, 0.0f) << c.obstacleZ;
    }
}

TEST_F(TitanTest, TheManagerMovesTitansOnlyInTheTitanMode)
{
    TitanSide side(1);
    side.manager.setGameMode("gpm_cq");
    side.titan(1).addOrder(0, TitanXZ{500.0f, 0.0f});
    side.titan(2).addOrder(0, TitanXZ{500.0f, 0.0f});
    core::setTick(100);
    side.manager.update(100);
    // Only the starting state of tick 0 is there, although the clock has moved on to 100.
    EXPECT_EQ(side.titan(1).getStateCount(), 1u);
    EXPECT_TRUE(side.sent.empty());
    EXPECT_EQ(side.bodies[0]->getAbsolutePosition().x, 0.0f);

    // Upper case on purpose: the mode name is matched without regard to case.
    side.manager.setGameMode("GPM_TI");
    side.manager.update(100);
    // A single update catches up on all missing ticks: 0 to 100 makes 101 states.
    EXPECT_EQ(side.titan(1).getStateCount(), 101u);
    EXPECT_GT(side.bodies[0]->getAbsolutePosition().x, 0.0f);
    // Both titans are ordered to x = 500, so team 2 comes from 1000 with falling x.
    EXPECT_LT(side.bodies[1]->getAbsolutePosition().x, 1000.0f);
}

TEST_F(TitanTest, BothTitansRewindToTheEarlierHistory)
{
    TitanSide side(0);
    TitanPhysicsSync& a = side.titan(1);
    TitanPhysicsSync& b = side.titan(2);
    a.addOrder(0, TitanXZ{500.0f, 0.0f});
    b.addOrder(0, TitanXZ{500.0f, 0.0f});
    for (unsigned i = 1; i <= 500; ++i)
        a.setState(i, TitanState{{0.0f, 0.0f}, {0.0f, 0.0f}}, true);
    // This history ends at 498, two ticks before the other titan's, so the two do not start the
    // update level.
    for (unsigned i = 1; i <= 498; ++i)
        b.setState(i, TitanState{{0.0f, 0.0f}, {1000.0f, 0.0f}}, true);
    a.setState(499, TitanState{{7.0f, 7.0f}, {7.0f, 7.0f}}, false);
    core::setTick(502);
    side.manager.update(502);
    TitanState s;
    ASSERT_TRUE(a.getState(499, s));
    EXPECT_NE(s.position.z, 7.0f) << "tick 499 simulated again";
    for (TitanPhysicsSync* t : {&a, &b}) {
        unsigned last = 0;
        ASSERT_TRUE(t->lastStateTick(last));
        EXPECT_EQ(last, 502u);
        // Ticks 0 to 502 make 503 states, so with 502 as the last tick there is neither a gap nor
        // a leftover.
        EXPECT_EQ(t->getStateCount(), 503u);
    }
}

// Syncs and pruning take place only when both titans exist; a lone titan is just simulated.
TEST_F(TitanTest, StateSyncsGoEveryThirtyTicksForBothTitans)
{
    TitanSide server(1);
    server.titan(1).addOrder(0, TitanXZ{500.0f, 0.0f});
    server.titan(2).addOrder(0, TitanXZ{500.0f, 0.0f});
    std::vector<unsigned> sentAt;
    for (unsigned tick = 1; tick <= 95; ++tick) {
        core::setTick(tick);
        const std::size_t before = server.sent.size();
        server.manager.update(tick);
        if (server.sent.size() != before) {
            // One record for each titan in the same update, team 1 first.
            EXPECT_EQ(server.sent.size() - before, 2u);
            EXPECT_EQ(server.sent[before].record.team, 1);
            EXPECT_EQ(server.sent[before + 1].record.team, 2);
            EXPECT_EQ(server.sent[before].type, 2);
            sentAt.push_back(tick);
        }
    }
    EXPECT_EQ(sentAt, (std::vector<unsigned>{30, 60, 90}));

    // One titan: simulated, never synced nor pruned.
    TitanSide lone(1, false);
    lone.titan(1).addOrder(0, TitanXZ{500.0f, 0.0f});
    for (unsigned tick = 1; tick <= 1100; ++tick) {
        core::setTick(tick);
        lone.manager.update(tick);
    }
    EXPECT_TRUE(lone.sent.empty());
    // The starting state and 1100 ticks, nothing pruned.
    EXPECT_EQ(lone.titan(1).getStateCount(), 1101u);
    // Two titans: states older than 1000 ticks go.
    for (unsigned tick = 96; tick <= 1100; ++tick) {
        core::setTick(tick);
        server.manager.update(tick);
    }
    TitanState s;
    EXPECT_FALSE(server.titan(1).getState(50, s));
    // At tick 1100 the limit falls on 1100 - 1000 = 100, and that tick itself is gone, while 101
    // stays.
    EXPECT_FALSE(server.titan(1).getState(100, s));
    EXPECT_TRUE(server.titan(1).getState(101, s));
}

// Server and client simulate on their own from the same orders. Only the records passed across may
// bring them together, so equal states show that the simulation is repeatable and that a sync
// repairs a deviation.
TEST_F(TitanTest, AClientFedTheServersEventsMatchesItsStates)
{
    TitanSide server(1);
    TitanSide client(0);
    // Both start from the same bodies; the server orders its titans.
    core::setTick(5);
    for (int team = 1; team <= 2; ++team) {
        std::uint8_t record[36];
        // Tick 65 is 60 ahead of the clock, so the client has the order before it simulates the
        // tick at which the order starts.
        server.titan(team).setMoveTarget(65, team == 1 ? 400.0f : 600.0f, 300.0f);
        ASSERT_TRUE(server.titan(team).fillState(record));
        client.manager.handleSync(game::kTitanSyncOrder, record, 36);
    }
    // At tick 100 the client's state of tick 90 is 0.001 off: it simulates
    // on from it until the server's next sync (tick 120) corrects it.
    for (unsigned tick = 6; tick <= 200; ++tick) {
        core::setTick(tick);
        server.manager.update(tick);
        if (tick == 100) {
            TitanState s;
            ASSERT_TRUE(client.titan(1).getState(90, s));
            s.position.x += 0.001f;
            client.titan(1).setState(90, s, false);
            // The flag replaces the existing state and drops those after tick 90, so the update
            // below simulates up to 100 again from the shifted position. The sync of tick 90 has
            // already been handled, so the next at 120 is the first that can notice.
            client.titan(1).setState(90, s, true);
        }
        client.manager.update(tick);
        // Delivered after the client's own update, so its state for the same tick exists and can
        // be compared at once. Writing the record out again also runs it through its byte form.
        for (const SentRecord& sent : server.sent) {
            std::uint8_t bytes[36];
            sent.record.write(bytes);
            client.manager.handleSync(sent.type, bytes, 36);
        }
        server.sent.clear();
    }
    for (int team = 1; team <= 2; ++team) {
        const auto& serverStates = server.titan(team).getStates();
        const auto& clientStates = client.titan(team).getStates();
        ASSERT_EQ(serverStates.rbegin()->first, clientStates.rbegin()->first);
        bool differed = false;
        for (unsigned tick = 100; tick < 120; ++tick) {
            TitanState a, b;
            ASSERT_TRUE(server.titan(team).getState(tick, a));
            ASSERT_TRUE(client.titan(team).getState(tick, b));
            differed = differed || !(a == b);
        }
        // Only team 1 was shifted. Team 2 must match throughout, even if its ticks were simulated
        // a second time.
        EXPECT_EQ(differed, team == 1);
        for (unsigned tick = 120; tick <= 200; ++tick) {
            TitanState a, b;
            ASSERT_TRUE(server.titan(team).getState(tick, a));
            ASSERT_TRUE(client.titan(team).getState(tick, b));
            // Compared exactly and not with a tolerance: the same arithmetic from the same state
            // must give the same bits.
            EXPECT_EQ(a, b) << "team " << team << " tick " << tick;
        }
    }
    // The server itself takes no channel-9 event.
    std::uint8_t bytes[36];
    TitanSyncState{}.write(bytes);
    // Byte 0 is the team. A valid one is set so that the team cannot be the ground for ignoring
    // the event.
    bytes[0] = 1;
    const std::size_t states = server.titan(1).getStateCount();
    server.manager.handleSync(game::kTitanSyncOrder, bytes, 36);
    EXPECT_EQ(server.manager.getIgnoredEvents(), 1);
    EXPECT_EQ(server.titan(1).getStateCount(), states);
}

TEST_F(TitanTest, RecordsAreReadFieldByFieldAndBadOnesDropped)
{
    TitanSyncState in;
    in.team = 2;
    // Four different bytes, so the checks on bytes 4 and 7 show that the low byte comes first.
    in.orderTick = 0x01020304u;
    in.orderX = 1.5f;
    in.orderZ = -2.25f;
    in.stateTick = 77;
    in.velocityX = 0.125f;
    in.velocityZ = -0.5f;
    in.positionX = 1000.0f;
    in.positionZ = -3.0f;
    std::uint8_t bytes[36];
    // Filled with a pattern so that a byte write() leaves untouched would show, above all the
    // three after the team, which must be 0. With eight fields of four bytes they make 4 + 32 =
    // 36.
    std::memset(bytes, 0xAB, sizeof bytes);
    in.write(bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1] | bytes[2] | bytes[3], 0);
    EXPECT_EQ(bytes[4], 0x04);
    EXPECT_EQ(bytes[7], 0x01);
    TitanSyncState out;
    ASSERT_TRUE(out.read(bytes, 36));
    EXPECT_EQ(out.orderTick, in.orderTick);
    EXPECT_EQ(out.positionX, 1000.0f);
    EXPECT_EQ(out.velocityZ, -0.5f);
    EXPECT_FALSE(out.read(bytes, 35));
    EXPECT_FALSE(out.read(nullptr, 36));

    TitanSide client(0);
    const std::size_t before = client.titan(2).getStateCount();
    struct Bad {
        int team;
        float x;
        int length;
    };
    // Each entry breaks one thing: a team without a titan, a coordinate that is not finite, one
    // that is finite but too far out, or a record cut short.
    const Bad bad[] = {{3, 1.0f, 36}, {0, 1.0f, 36}, {2, NAN, 36}, {2, INFINITY, 36}, {2, -2.0e6f, 36}, {2, 1.0f, 20}};
    for (const Bad& b : bad) {
        TitanSyncState r = in;
        r.team = static_cast<std::uint8_t>(b.team);
        r.positionX = b.x;
        r.write(bytes);
        client.manager.handleSync(game::kTitanSyncOrder, bytes, b.length);
        client.manager.handleSync(game::kTitanSyncState, bytes, b.length);
    }
    EXPECT_EQ(client.titan(2).getStateCount(), before);
    // The order fields in these records are valid, so a record taken in part would leave an order
    // behind.
    EXPECT_FALSE(client.titan(2).hasOrders());
}

TEST_F(TitanTest, TheBodyIsTheTitanAndCarriesWhatLiesOnIt)
{
    TitanSide side(1, false);
    auto* part = new worldtest::CountingObject(side.world.templ);
    side.bodies[0]->addChild(part);
    EXPECT_TRUE(side.manager.isTitan(side.bodies[0]));
    // A child of the body counts as a part of the titan but not as the titan itself.
    EXPECT_FALSE(side.manager.isTitan(part));
    EXPECT_TRUE(side.manager.isTitanPart(part));
    EXPECT_FALSE(side.manager.isTitan(nullptr));
    EXPECT_EQ(side.manager.getTitan(3), nullptr);

    world::IObject* kit = side.world.add(10.0f, 120.0f, 5.0f);
    // Attached to the part and not to the body, so the manager has to find the titan through it.
    // The offset to keep is (10, 120 - 100, 5) = (10, 20, 5).
    side.manager.attachObject(kit, part);
    world::IObject* other = side.world.add(-50.0f, 0.0f, 0.0f);
    side.manager.attachObject(other, side.world.add(0.0f, 0.0f, 0.0f)); // not on a titan
    side.titan(1).addOrder(0, TitanXZ{500.0f, 0.0f});
    for (unsigned tick = 1; tick <= 30; ++tick) {
        core::setTick(tick);
        side.manager.update(tick);
    }
    const math::Vec3 body = side.bodies[0]->getAbsolutePosition();
    // The titan must have moved, or the offsets below would hold even if nothing were carried.
    ASSERT_GT(body.x, 0.0f);
    const math::Vec3 carried = kit->getAbsolutePosition();
    EXPECT_FLOAT_EQ(carried.x - body.x, 10.0f);
    EXPECT_FLOAT_EQ(carried.y - body.y, 20.0f);
    EXPECT_FLOAT_EQ(carried.z - body.z, 5.0f);
    EXPECT_EQ(other->getAbsolutePosition().x, -50.0f);
    // Picked up: it stays where it was.
    side.manager.detachObject(kit);
    side.manager.update(31);
    EXPECT_EQ(kit->getAbsolutePosition().x, carried.x);
    side.bodies[0]->removeChild(part);
    part->release();
}

} // namespace
