// Ground steering over hand-laid scenes: the obstacle probes (line pass,
// blocker search, speed behind traffic), the steer routines of the tank,
// mech, car and hover tank, and the recovery state tables of the tank, mech
// and car path analyses as transition cases.

#include "AI/AIBotActionPlan/BAPARunOverObject.h"
#include "AI/AIBotActionPlan/GroundSteer.h"
#include "AI/AIBotActionPlan/SteeringProbes.h"
#include "GroundSteeringFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace ai {
namespace {

using test::GroundWorld;
constexpr float kPi = 3.14159265f;

// ---- Probes.

TEST(SteeringProbesTest, LinePassLowersToWhereTheLineEntersASphere)
{
    GroundWorld w;
    w.add(10, 0.0f, 10.0f, 2.0f, 2.0f);                           // on the line ahead
    w.add(11, 0.0f, -6.0f, 1.0f, 1.0f);                           // on the line behind
    w.addSoldier(12, 0.0f, 3.0f);                                 // soldiers never count
    w.add(13, 3.0f, 5.0f, 2.0f, 2.0f);                            // the line misses it
    const GroundScene& s = w.scene();
    float front = 20.0f, back = 20.0f;
    SteeringProbes::nearbyObjectPass(s, math::Vec3(), math::Vec3(0, 0, 1), front, back, -1);
    EXPECT_FLOAT_EQ(front, 8.0f);
    EXPECT_FLOAT_EQ(back, 5.0f);
    // A nearer limit is kept; the excluded handle is skipped.
    front = 7.0f;
    back = 20.0f;
    SteeringProbes::nearbyObjectPass(s, math::Vec3(), math::Vec3(0, 0, 1), front, back, 11);
    EXPECT_FLOAT_EQ(front, 7.0f);
    EXPECT_FLOAT_EQ(back, 20.0f);
    // Grazing: 1.5 off the line with length 2 enters at 10 - sqrt(4 - 2.25).
    GroundWorld g;
    g.add(20, 1.5f, 10.0f, 2.0f, 2.0f);
    front = 20.0f;
    SteeringProbes::nearbyObjectPass(g.scene(), math::Vec3(), math::Vec3(0, 0, 1), front, back, -1);
    EXPECT_NEAR(front, 10.0f - std::sqrt(1.75f), 1e-5f);
}

TEST(SteeringProbesTest, BlockerSearchWhereTheObjectLies)
{
    const math::Vec3 fwd(0, 0, 1);
    SteeringProbes::BlockerInfo info;
    struct Case {
        float x, z;
        bool found;
    };
    // Beside the bot (along 0) counts, slightly behind never, ahead within
    // reach counts, beyond the reach not.
    for (const Case& c : {Case{3.0f, 0.0f, true}, Case{3.0f, -0.1f, false}, Case{0.0f, 6.0f, true},
                          Case{0.0f, 9.0f, false}}) {
        GroundWorld w;
        w.add(10, c.x, c.z, 1.5f, 1.5f);
        int current = -1;
        EXPECT_EQ(SteeringProbes::findBlocker(w.scene(), fwd, fwd, fwd * 50.0f, 50.0f, 1.0f, 1, false, current, info),
                  c.found)
            << c.x << " " << c.z;
        EXPECT_EQ(info.found, c.found ? 10 : -1);
    }
    // Reversing evaluates nothing new but keeps the remembered blocker.
    GroundWorld w;
    w.add(10, 0.0f, 6.0f, 1.5f, 1.5f);
    w.add(11, 1.0f, 4.0f, 1.5f, 1.5f);
    int current = 10;
    ASSERT_TRUE(SteeringProbes::findBlocker(w.scene(), fwd, fwd, fwd * 50.0f, 50.0f, -1.0f, 1, false, current, info));
    EXPECT_TRUE(info.oldBlockerSeen);
    EXPECT_EQ(info.found, 10);
    EXPECT_FLOAT_EQ(info.ahead, 1.0f);
    current = -1;
    EXPECT_FALSE(SteeringProbes::findBlocker(w.scene(), fwd, fwd, fwd * 50.0f, 50.0f, -1.0f, 1, false, current, info));
}

TEST(SteeringProbesTest, BlockerBearingPredictionSideAndPassing)
{
    const math::Vec3 fwd(0, 0, 1);
    SteeringProbes::BlockerInfo info;
    // 6 ahead at 8 m/s: half a second ahead the bot stands 2 from the
    // centre, within 0.8 x 2 + 2 = 3.6: bearing -666, the evade direction
    // sideways by the side; a quarter second ahead (car) it does not.
    GroundWorld w;
    w.add(10, 0.0f, 6.0f, 2.0f, 2.0f);
    w.move(math::Vec3(0, 0, 8));
    int current = -1;
    ASSERT_TRUE(SteeringProbes::findBlocker(w.scene(), fwd, fwd, fwd * 50.0f, 50.0f, 1.0f, 1, false, current, info));
    EXPECT_EQ(info.bearing, SteeringProbes::kInsideBlocker);
    EXPECT_NEAR(info.evadeAngle, -kPi / 2, 1e-5f);
    EXPECT_TRUE(SteeringProbes::findBlocker(w.scene(), fwd, fwd, fwd * 50.0f, 50.0f, 1.0f, 2, false, current, info));
    EXPECT_NEAR(info.evadeAngle, kPi / 2, 1e-5f);
    ASSERT_TRUE(SteeringProbes::findBlocker(w.scene(), fwd, fwd, fwd * 50.0f, 50.0f, 1.0f, 1, true, current, info));
    EXPECT_NEAR(info.bearing, 0.0f, 1e-6f);
    EXPECT_NEAR(info.evadeAngle, -std::asin(3.6f / 4.0f), 1e-5f);
    EXPECT_FALSE(info.stationary);
    EXPECT_FALSE(info.clear);
    EXPECT_FALSE(info.passable);

    // A remembered blocker now behind the wanted direction, the bot heading
    // that way: dropped, false with clear and stationary.
    GroundWorld p;
    p.add(10, 3.0f, 0.0f, 2.0f, 2.0f);
    const math::Vec3 wanted = math::Vec3(-1, 0, 1) * 0.70710677f;
    current = 10;
    EXPECT_FALSE(SteeringProbes::findBlocker(p.scene(), fwd, wanted, wanted * 50.0f, 50.0f, 1.0f, 1, false, current,
                                             info));
    EXPECT_EQ(current, -1);
    EXPECT_EQ(info.found, -1);
    EXPECT_TRUE(info.clear);
    EXPECT_TRUE(info.stationary);
    // On the bot's own position: no direction, nothing reported.
    GroundWorld o;
    o.add(10, 0.0f, 0.0f, 2.0f, 2.0f);
    current = -1;
    EXPECT_FALSE(SteeringProbes::findBlocker(o.scene(), fwd, fwd, fwd * 50.0f, 50.0f, 1.0f, 1, false, current, info));
}

// The lateral offset to a blocker 3 right and 4 ahead (36.87 degrees): from
// the wanted direction when it lies near the forward one, else from the
// forward one; worked out by the search or left for later, the same angles.
TEST(SteeringProbesTest, BlockerLateralOffsetNowOrLater)
{
    struct Case {
        float wantedDegrees;
        float offset;
    };
    for (const Case& c : {Case{0.0f, 0.6435011f}, Case{20.0f, 0.6435011f - 20.0f * 0.017453293f},
                          Case{60.0f, 0.6435011f}, Case{-45.0f, 0.6435011f}}) {
        GroundWorld w;
        w.add(10, 3.0f, 4.0f, 2.0f, 2.0f);
        const float r = c.wantedDegrees * 0.017453293f;
        const math::Vec3 fwd(0, 0, 1), wanted(std::sin(r), 0.0f, std::cos(r));
        SteeringProbes::BlockerInfo now, later;
        int current = -1, deferred = -1;
        ASSERT_TRUE(SteeringProbes::findBlocker(w.scene(), fwd, wanted, wanted * 50.0f, 50.0f, 1.0f, 1, false, current,
                                                now))
            << c.wantedDegrees;
        EXPECT_NEAR(now.lateralOffset, c.offset, 1e-5f) << c.wantedDegrees;
        ASSERT_TRUE(SteeringProbes::findBlocker(w.scene(), fwd, wanted, wanted * 50.0f, 50.0f, 1.0f, 1, false,
                                                deferred, later, false));
        SteeringProbes::blockerAngles(fwd, wanted, later);
        EXPECT_EQ(later.lateralOffset, now.lateralOffset) << c.wantedDegrees;
        EXPECT_EQ(later.evadeAngle, now.evadeAngle) << c.wantedDegrees;
        EXPECT_EQ(later.bearing, now.bearing) << c.wantedDegrees;
    }
}

TEST(SteeringProbesTest, SpeedLimitBehindTraffic)
{
    struct Case {
        float vz;       // the other vehicle's velocity along z
        int tankState;
        float limit;
        bool hardTurn;
    };
    // 6 m ahead: the same way at 7, oncoming at 1, oncoming closing at 12
    // in state 0 and in state 3.
    for (const Case& c : {Case{7.0f, 0, 6.0f, false}, Case{-1.0f, 0, 2.0f, false}, Case{-7.0f, 0, -20.0f, true},
                          Case{-7.0f, 3, 2.0f, false}}) {
        GroundWorld w;
        w.move(math::Vec3(0, 0, 5));
        w.addVehicle(10, 0.0f, 6.0f, math::Vec3(0, 0, c.vz));
        w.memory.tankState = c.tankState;
        bool hard = false;
        EXPECT_FLOAT_EQ(SteeringProbes::pathSpeedLimit(w.scene(), 5.0f, hard), c.limit) << c.vz;
        EXPECT_EQ(hard, c.hardTurn);
        EXPECT_EQ(w.memory.notedObstacle, 10);
    }
    // At exactly 2.0 nothing happens: no limit, no obstacle noted.
    GroundWorld w;
    w.addVehicle(10, 0.0f, 6.0f, math::Vec3(0, 0, 7));
    w.memory.notedObstacle = 33;
    bool hard = true;
    EXPECT_EQ(SteeringProbes::pathSpeedLimit(w.scene(), 2.0f, hard), SteeringProbes::kNoSpeedLimit);
    EXPECT_FALSE(hard);
    EXPECT_EQ(w.memory.notedObstacle, 33);
    // A crossing vehicle and a far one do not limit; a confirmed blocker
    // that is not fast does not either.
    GroundWorld x;
    x.move(math::Vec3(0, 0, 5));
    x.addVehicle(10, 0.0f, 6.0f, math::Vec3(3, 0, 0));
    x.addVehicle(11, 0.0f, 20.0f, math::Vec3(0, 0, 0));
    EXPECT_EQ(SteeringProbes::pathSpeedLimit(x.scene(), 5.0f, hard), SteeringProbes::kNoSpeedLimit);
    EXPECT_EQ(x.memory.notedObstacle, -1);
    GroundWorld b;
    b.move(math::Vec3(0, 0, 5));
    b.addVehicle(10, 0.0f, 6.0f, math::Vec3(0, 0, 1));
    b.memory.blocker = 10;
    b.memory.blockerConfirmed = true;
    EXPECT_EQ(SteeringProbes::pathSpeedLimit(b.scene(), 5.0f, hard), SteeringProbes::kNoSpeedLimit);
}

TEST(SteeringProbesTest, HonksAtAFriendInTheWayOnlyWithADriver)
{
    GroundWorld w;
    w.move(math::Vec3(0, 0, 5));
    w.addSoldier(10, 0.0f, 3.0f).team = 1;
    w.addSoldier(11, 0.0f, 4.0f).team = 2;
    w.addSoldier(12, 0.0f, 2.0f).health = 0.0f;
    bool hard = false;
    EXPECT_EQ(SteeringProbes::pathSpeedLimit(w.scene(), 5.0f, hard), SteeringProbes::kNoSpeedLimit);
    EXPECT_TRUE(w.actions.honks.empty());
    w.own.hasControllingPlayer = true;
    SteeringProbes::pathSpeedLimit(w.scene(), 5.0f, hard);
    ASSERT_EQ(w.actions.honks.size(), 1u);
    EXPECT_EQ(w.actions.honks[0], 10);
}

TEST(SteeringProbesTest, OnePassFindsWhatTheThreeProbesFind)
{
    struct Case {
        const char* name;
        float speed;      // along +z; the signed speed the traffic probe is given
        float motionSign; // -1: no new blocker is searched
        int remembered;   // the memory's blocker
    };
    for (const Case& c : {Case{"rolling", 5.0f, 1.0f, -1}, Case{"slow", 1.0f, 1.0f, -1},
                          Case{"backing", 5.0f, -1.0f, 10}, Case{"remembered", 5.0f, 1.0f, 13}}) {
        // A crate on the line ahead, a crate behind, a vehicle closing fast,
        // a friend on foot in the way, a crate off to the side.
        auto lay = [&c](GroundWorld& w) {
            w.move(math::Vec3(0, 0, c.speed));
            w.own.hasControllingPlayer = true;
            w.add(10, 0.5f, 7.0f, 2.0f, 2.0f);
            w.add(11, 0.0f, -5.0f, 1.0f, 1.5f);
            w.addVehicle(12, 0.0f, 12.0f, math::Vec3(0, 0, -9));
            w.addSoldier(14, 0.0f, 2.5f).team = 1;
            w.add(13, 6.0f, 3.0f, 1.0f, 1.0f);
            w.memory.blocker = c.remembered;
            w.memory.notedObstacle = 77;
        };
        const math::Vec3 forward(0, 0, 1), wanted(0.6f, 0, 0.8f);
        GroundWorld apart;
        lay(apart);
        float front = 9.0f, back = 9.0f;
        SteeringProbes::nearbyObjectPass(apart.scene(), apart.own.position, forward, front, back, -1);
        SteeringProbes::BlockerInfo alone;
        int aloneBlocker = c.remembered;
        const bool aloneFound = SteeringProbes::findBlocker(apart.scene(), forward, wanted, wanted * 50.0f, 50.0f,
                                                            c.motionSign, 0, false, aloneBlocker, alone, false);
        bool aloneHard = false;
        const float aloneLimit = SteeringProbes::pathSpeedLimit(apart.scene(), c.speed, aloneHard);

        GroundWorld together;
        lay(together);
        SteeringProbes::BlockerInfo info;
        int blocker = c.remembered;
        const SteeringProbes::BlockerQuery query{forward, wanted, wanted * 50.0f, 50.0f, c.motionSign, 0, false};
        const SteeringProbes::FrameProbeResult r =
            SteeringProbes::probeFrame(together.scene(), query, c.speed, 9.0f, 9.0f, blocker, info);

        SCOPED_TRACE(c.name);
        EXPECT_EQ(r.front, front);
        EXPECT_EQ(r.back, back);
        EXPECT_EQ(r.blockerFound, aloneFound);
        EXPECT_EQ(blocker, aloneBlocker);
        EXPECT_EQ(info.found, alone.found);
        EXPECT_EQ(info.oldBlockerSeen, alone.oldBlockerSeen);
        EXPECT_EQ(info.ahead, alone.ahead);
        EXPECT_EQ(info.stationary, alone.stationary);
        EXPECT_EQ(info.passable, alone.passable);
        EXPECT_EQ(info.clear, alone.clear);
        EXPECT_EQ(r.speedLimit, aloneLimit);
        EXPECT_EQ(r.hardTurn, aloneHard);
        EXPECT_EQ(together.memory.notedObstacle, apart.memory.notedObstacle);
        EXPECT_EQ(together.actions.honks, apart.actions.honks);
    }
    // The scene is one where each probe has something to find.
    GroundWorld w;
    w.move(math::Vec3(0, 0, 5));
    w.own.hasControllingPlayer = true;
    w.add(10, 0.0f, 7.0f, 2.0f, 2.0f);
    w.addVehicle(12, 0.5f, 12.0f, math::Vec3(0, 0, -9));
    w.addSoldier(14, 0.0f, 2.5f).team = 1;
    SteeringProbes::BlockerInfo info;
    int blocker = -1;
    const SteeringProbes::BlockerQuery query{math::Vec3(0, 0, 1), math::Vec3(0.6f, 0, 0.8f),
                                             math::Vec3(30, 0, 40), 50.0f, 1.0f, 0, false};
    const SteeringProbes::FrameProbeResult r =
        SteeringProbes::probeFrame(w.scene(), query, 5.0f, 9.0f, 9.0f, blocker, info);
    EXPECT_LT(r.front, 9.0f);
    EXPECT_TRUE(r.blockerFound);
    EXPECT_EQ(info.found, 10);
    EXPECT_TRUE(r.hardTurn);
    EXPECT_EQ(r.speedLimit, -20.0f);
    EXPECT_EQ(w.actions.honks, std::vector<int>{14});
}

// ---- Steer routines.

class GroundSteerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int id = 0; id < 64; ++id) {
            markInput(record, id);
            record.values[id] = 7.0f;
        }
        drive.record = &record;
        drive.turnInput = game::PIYaw;
        drive.throttleInput = game::PIThrottle;
        drive.maxSpeed = 20.0f;
    }
    float turn() const { return record.values[game::PIYaw]; }
    float throttle() const { return record.values[game::PIThrottle]; }
    void roll(float forwardSpeed) { drive.velocity = math::Vec3(0, 0, forwardSpeed); }

    PlayerInputRecord record;
    GroundDrive drive;
};

TEST_F(GroundSteerTest, TankSteer)
{
    // Below speed 1 no steering; below 1.5 full throttle.
    roll(0.8f);
    TankControl::steer(drive, 10.0f, 1.0f, 0.5f, 1.0f, 99.0f);
    EXPECT_EQ(turn(), 0.0f);
    EXPECT_EQ(throttle(), 1.0f);
    // Reversing while still rolling forward at 3: the angle is mirrored.
    roll(3.0f);
    TankControl::steer(drive, 5.0f, -1.0f, 0.1f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(turn(), -0.3f);
    TankControl::steer(drive, 5.0f, 1.0f, 0.1f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(turn(), 0.3f);
    // Wanted 12 limited to 5 at speed 5: D = 0, throttle = h / 15.
    roll(5.0f);
    TankControl::steer(drive, 12.0f, 1.0f, 0.0f, 1.0f, 5.0f);
    EXPECT_FLOAT_EQ(throttle(), 5.0f / 15.0f);
    roll(-5.0f);
    TankControl::steer(drive, 12.0f, -1.0f, 0.0f, -1.0f, 5.0f);
    EXPECT_FLOAT_EQ(throttle(), -5.0f / 15.0f);
    // Turning on the spot: no throttle, the turn tripled up to full.
    roll(4.0f);
    TankControl::steer(drive, 0.0f, 0.0f, -0.2f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(turn(), -0.6f);
    EXPECT_EQ(throttle(), 0.0f);
    // A throttle deficit is squared: D = (10 - 4) / 3 capped at 1.
    roll(4.0f);
    TankControl::steer(drive, 10.0f, 1.0f, 0.0f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(throttle(), 1.0f);
    roll(9.0f);
    TankControl::steer(drive, 6.0f, 1.0f, 0.0f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(throttle(), -1.0f + 0.4f);
}

TEST_F(GroundSteerTest, MechSteer)
{
    roll(3.0f);
    MechControl::steer(drive, 5.0f, 1.0f, 0.1f, 1.0f, 0.0f);
    EXPECT_EQ(turn(), 1.0f);
    EXPECT_EQ(throttle(), 1.0f);
    MechControl::steer(drive, 5.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(turn(), 0.0f);
    MechControl::steer(drive, 5.0f, 0.0f, -0.01f, 1.0f, 0.0f);
    EXPECT_EQ(turn(), -1.0f);
    EXPECT_EQ(throttle(), 0.0f);
    MechControl::steer(drive, 5.0f, -1.0f, 2.5f, -1.0f, 0.0f);
    EXPECT_EQ(turn(), 2.5f);
    EXPECT_EQ(throttle(), -1.0f);
    EXPECT_EQ(record.values[game::PISprint], 7.0f);
    // At the maximum speed and above 0.7 of it: sprint.
    roll(15.0f);
    MechControl::steer(drive, 20.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    EXPECT_EQ(record.values[game::PISprint], 1.0f);
    EXPECT_EQ(throttle(), 1.0f);
}

TEST_F(GroundSteerTest, CarSteer)
{
    // Rolling at 0.95 rad/s halves the wanted 10: h = 5 at speed 5.
    roll(5.0f);
    drive.angularVelocity = math::Vec3(0.0f, 0.0f, 0.95f);
    CarControl::steer(drive, 10.0f, 1.0f, 0.0f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(throttle(), 5.0f / 15.0f);
    drive.angularVelocity = math::Vec3();
    CarControl::steer(drive, 10.0f, 1.0f, 0.0f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(throttle(), 1.0f);
    // The turn is damped by the yaw rate.
    drive.angularVelocity = math::Vec3(0.0f, 0.2f, 0.0f);
    CarControl::steer(drive, 10.0f, 1.0f, 0.1f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(turn(), 0.1f);
    // Turning on the spot is the other way round.
    CarControl::steer(drive, 10.0f, 0.0f, 0.1f, 1.0f, 99.0f);
    EXPECT_FLOAT_EQ(turn(), -0.3f);
    EXPECT_EQ(throttle(), 0.0f);
    // The maximum speed above 0.8 of it sprints.
    drive.angularVelocity = math::Vec3();
    roll(17.0f);
    CarControl::steer(drive, 20.0f, 1.0f, 0.0f, 1.0f, 99.0f);
    EXPECT_EQ(record.values[game::PISprint], 1.0f);
    EXPECT_EQ(throttle(), 1.0f);
}

// The run-over drive is never held below its wanted speed: from a
// standstill up to a carrier's top speed and beyond it keeps full throttle,
// at any heading error (a car held to 1 m/s would run nobody over).
TEST_F(GroundSteerTest, TheRunOverDriveKeepsFullThrottleAtSpeed)
{
    drive.maxSpeed = 15.0f;
    for (float speed : {0.0f, 1.2f, 5.0f, 13.5f, 30.0f})
        for (float error : {0.0f, 0.4f, -1.0f}) {
            roll(speed);
            record.values[game::PIThrottle] = 7.0f;
            EXPECT_TRUE(BAPARunOverObject::steerAt(drive, error));
            EXPECT_EQ(throttle(), 1.0f) << "at " << speed << " m/s, error " << error;
            EXPECT_GE(turn() * error, 0.0f) << "turns toward the target";
        }
}

TEST_F(GroundSteerTest, FloatingTankSteerIsUnclamped)
{
    // Drifting left while the target lies to the right: PIYaw = +10.
    drive.velocity = math::Vec3(-2.0f, 0.0f, 0.0f);
    FloatingTankControl::steer(drive, 5.0f, math::Vec3(1, 0, 0), math::Vec3());
    EXPECT_EQ(turn(), 10.0f);
    // Forward at 1 wanting 5 ahead with no acceleration: 3 x 4 = 12.
    drive.velocity = math::Vec3(0.0f, 0.0f, 1.0f);
    FloatingTankControl::steer(drive, 5.0f, math::Vec3(0, 0, 1), math::Vec3(0, 0, 0.5f));
    EXPECT_FLOAT_EQ(throttle(), 3.0f * (4.0f - 0.5f));
    // Rolling backward while wanting forward: +10.
    drive.velocity = math::Vec3(0.0f, 0.0f, -1.0f);
    FloatingTankControl::steer(drive, 5.0f, math::Vec3(0, 0, 1), math::Vec3());
    EXPECT_EQ(throttle(), 10.0f);
}

// ---- Path analyses.

struct StateCase {
    GroundVehicle vehicle;
    int state;
    float degrees; // the wanted direction, clockwise from forward
    float distance;
    float front;   // the front wall (0 for open)
    int next;      // the stored state after the step
    float direction;
    float angle;   // NAN: not checked
};

TEST(GroundPathAnalysisTest, StateTablesWithoutBlocker)
{
    const float a60 = 60.0f * 0.017453293f;
    const float a100 = 100.0f * 0.017453293f;
    const float na = NAN;
    const GroundVehicle T = GroundVehicle::Tank, M = GroundVehicle::Mech, C = GroundVehicle::Car;
    const StateCase cases[] = {
        // state 0: straight on; behind and near; turned away with room.
        {T, 0, 0.0f, 50.0f, 0.0f, 0, 1.0f, 0.0f},
        {T, 0, 180.0f, 5.0f, 0.0f, 8, 1.0f, na},
        {T, 0, 100.0f, 50.0f, 0.0f, 11, 1.0f, a100},
        {T, 0, -100.0f, 50.0f, 0.0f, 9, 1.0f, -a100},
        {T, 0, 0.0f, 50.0f, 2.0f, 11, 1.0f, 0.0f},
        // The car keeps driving at c = -0.17; the tank does not.
        {C, 0, 100.0f, 50.0f, 0.0f, 0, 1.0f, a100},
        // The mech turns on the spot: target behind, and at c = 0.5.
        {M, 0, 179.0f, 50.0f, 0.0f, 16, 0.0f, na},
        {M, 0, 60.0f, 50.0f, 0.0f, 16, 0.0f, a60},
        {M, 0, -60.0f, 50.0f, 0.0f, 15, 0.0f, -a60},
        {M, 0, 20.0f, 50.0f, 0.0f, 0, 1.0f, 20.0f * 0.017453293f},
        {M, 16, 60.0f, 50.0f, 0.0f, 16, 0.0f, a60},
        {M, 15, 60.0f, 50.0f, 0.0f, 15, 0.0f, -a60},
        {M, 16, 20.0f, 50.0f, 0.0f, 0, 0.0f, na},
        // Turning forward; the mech's going turns on the spot.
        {T, 2, 60.0f, 50.0f, 0.0f, 2, 1.0f, a60},
        {T, 2, 60.0f, 50.0f, 2.0f, 11, 1.0f, na},
        {T, 2, 20.0f, 50.0f, 0.0f, 0, 1.0f, na},
        {T, 2, -60.0f, 50.0f, 0.0f, 3, 1.0f, na},
        {T, 3, -60.0f, 50.0f, 0.0f, 3, 1.0f, -a60},
        {M, 2, 60.0f, 50.0f, 0.0f, 2, 0.0f, a60},
        // Reversing states.
        {T, 9, -20.0f, 50.0f, 0.0f, 0, 1.0f, na},
        {T, 9, -60.0f, 50.0f, 0.0f, 9, -1.0f, a60},
        {T, 11, 60.0f, 50.0f, 0.0f, 11, -1.0f, -a60},
        {T, 11, 20.0f, 50.0f, 2.0f, 0, 1.0f, na},
        {C, 11, 20.0f, 50.0f, 2.0f, 11, -1.0f, na},
        {M, 11, 20.0f, 50.0f, 0.0f, 0, 0.0f, na},
        // Reverse straight: mirrored angle; leaves when far or facing.
        {T, 8, 160.0f, 5.0f, 0.0f, 8, -1.0f, -20.0f * 0.017453293f},
        {T, 8, 160.0f, 50.0f, 0.0f, 0, 1.0f, na},
        {C, 8, 160.0f, 24.0f, 0.0f, 8, -1.0f, na},
        {T, 12, 20.0f, 50.0f, 0.0f, 0, 1.0f, na},
        {C, 12, 100.0f, 50.0f, 0.0f, 11, 1.0f, na},
        // States that do nothing.
        {T, 7, 60.0f, 50.0f, 0.0f, 7, 1.0f, a60},
        {M, 12, 60.0f, 50.0f, 0.0f, 12, 0.0f, a60},
        {M, 17, 60.0f, 50.0f, 0.0f, 17, 0.0f, a60},
    };
    int i = 0;
    for (const StateCase& c : cases) {
        GroundWorld w;
        if (c.front > 0.0f)
            w.rays.front = c.front;
        w.memory.tankState = c.state;
        const GroundPathResult r = w.analyse(c.vehicle, c.degrees, c.distance);
        EXPECT_EQ(w.memory.tankState, c.next) << "case " << i;
        EXPECT_EQ(r.direction, c.direction) << "case " << i;
        if (!std::isnan(c.angle)) {
            EXPECT_NEAR(r.angle, c.angle, 1e-4f) << "case " << i;
        }
        EXPECT_TRUE(std::isfinite(r.speedLimit)) << "case " << i;
        ++i;
    }
}

TEST(GroundPathAnalysisTest, SideRoomDecidesBetweenReversingOutAndTurning)
{
    // Walls close on both sides: no room to turn, state 12 (not the mech);
    // then reversing straight out with the mirrored angle.
    GroundWorld w;
    w.rays.left = w.rays.right = 1.0f;
    w.analyse(GroundVehicle::Tank, 100.0f);
    EXPECT_EQ(w.memory.tankState, 12);
    w.rays.back = 1.5f;
    const GroundPathResult r = w.analyse(GroundVehicle::Tank, 100.0f);
    EXPECT_EQ(r.direction, -1.0f);
    EXPECT_NEAR(r.angle, -80.0f * 0.017453293f, 1e-4f);
    // With room (3 R) the tank picks by the side distances.
    GroundWorld s;
    s.rays.left = 3.0f;
    s.rays.right = 12.0f;
    s.memory.tankState = 12;
    s.analyse(GroundVehicle::Tank, 100.0f);
    EXPECT_EQ(s.memory.tankState, 9);
    s.rays.left = 12.0f;
    s.rays.right = 3.0f;
    s.memory.tankState = 12;
    s.analyse(GroundVehicle::Tank, 100.0f);
    EXPECT_EQ(s.memory.tankState, 11);
}

TEST(GroundPathAnalysisTest, SpeedLimitsFromTheFreeRoom)
{
    // L = 12, Z = 2.6. Open field: the maximum speed.
    GroundWorld w;
    EXPECT_FLOAT_EQ(w.analyse(GroundVehicle::Tank, 0.0f).speedLimit, 20.0f);
    // Front at 7.3: F = 0.5, base backing 7: 7 - 4 x 0.5.
    w.rays.front = 7.3f;
    EXPECT_NEAR(w.analyse(GroundVehicle::Tank, 0.0f).speedLimit, 5.0f, 1e-4f);
    // No probe data at all: all free, half the maximum.
    GroundWorld f;
    f.rays.fail = true;
    const GroundPathResult r = f.analyse(GroundVehicle::Tank, 0.0f);
    EXPECT_FLOAT_EQ(r.speedLimit, 10.0f);
    EXPECT_EQ(r.direction, 1.0f);
    // The traffic limit applies to the tank and the car, not the mech; a
    // vehicle closing fast forces the hard turn.
    for (GroundVehicle v : {GroundVehicle::Tank, GroundVehicle::Car, GroundVehicle::Mech}) {
        GroundWorld t;
        t.move(math::Vec3(0, 0, 5));
        t.addVehicle(10, 0.0f, 7.0f, math::Vec3(0, 0, -7));
        const GroundPathResult h = t.analyse(v, 0.0f);
        if (v == GroundVehicle::Mech) {
            EXPECT_GT(h.speedLimit, 0.0f);
            EXPECT_NE(h.angle, -2.0f);
        } else {
            EXPECT_EQ(h.speedLimit, -20.0f);
            EXPECT_EQ(h.angle, -2.0f);
        }
    }
}

TEST(GroundPathAnalysisTest, BlockerHandling)
{
    // A crate on the line: kept, reported, state 6 while not confirmed.
    GroundWorld w;
    w.add(10, 0.0f, 8.0f, 1.5f, 1.5f);
    w.analyse(GroundVehicle::Tank, 0.0f);
    EXPECT_EQ(w.memory.blocker, 10);
    EXPECT_EQ(w.memory.reportedBlocker, 10);
    EXPECT_EQ(w.memory.tankState, 6);
    // State 6 with open front drives the evade angle, which leads past it.
    const GroundPathResult r = w.analyse(GroundVehicle::Tank, 0.0f);
    EXPECT_EQ(r.direction, 1.0f);
    EXPECT_LT(r.angle, -0.3f);
    // The blocker moved more than 1: dropped.
    w.bodies[0].position.x = 1.2f;
    w.analyse(GroundVehicle::Tank, 0.0f);
    EXPECT_EQ(w.memory.blocker, -1);
    EXPECT_EQ(w.memory.reportedBlocker, -1);

    // A blocker within its own radius of the target and close: stop now.
    GroundWorld s;
    s.add(10, 0.0f, 5.0f, 1.5f, 1.5f);
    const GroundPathResult stop = s.analyse(GroundVehicle::Tank, 0.0f, 5.5f);
    EXPECT_EQ(stop.direction, kStopNow);
    EXPECT_EQ(stop.angle, 0.0f);

    // The car passing in state 4 steers the fixed -2.0.
    GroundWorld c;
    c.add(10, 0.5f, 6.0f, 1.5f, 1.5f);
    c.memory.tankState = 4;
    const GroundPathResult pass = c.analyse(GroundVehicle::Car, 0.0f);
    EXPECT_EQ(pass.direction, 1.0f);
    EXPECT_EQ(pass.angle, -2.0f);
    // Backing off in 13: the car's 2.0, the tank's 0.2 x |v|.
    for (GroundVehicle v : {GroundVehicle::Car, GroundVehicle::Tank}) {
        GroundWorld b;
        b.add(10, 0.5f, 6.0f, 1.5f, 1.5f);
        b.move(math::Vec3(0, 0, -0.5f));
        b.memory.blocker = 10;
        b.memory.blockerPosition = b.bodies[0].position;
        b.memory.tankState = 13;
        const GroundPathResult back = b.analyse(v, 0.0f);
        EXPECT_EQ(back.direction, -1.0f);
        EXPECT_FLOAT_EQ(back.angle, v == GroundVehicle::Car ? 2.0f : 0.1f);
    }
    // A confirmed blocker resets the passing states to 0 and is engaged.
    GroundWorld k;
    k.add(10, 0.5f, 6.0f, 1.5f, 1.5f);
    k.memory.blocker = 10;
    k.memory.blockerPosition = k.bodies[0].position;
    k.memory.blockerConfirmed = true;
    k.memory.tankState = 14;
    k.analyse(GroundVehicle::Tank, 0.0f);
    EXPECT_EQ(k.actions.engaged, std::vector<int>{10});
    EXPECT_NE(k.memory.tankState, 14);
}

TEST(GroundPathAnalysisTest, MovingBlockerGetsASide)
{
    // A vehicle blocking the line, a wall close on its right: side 1 (the
    // left, where the room is) is chosen and the blocker confirmed (state
    // back to 0).
    GroundWorld w;
    w.addVehicle(10, 0.0f, 6.0f, math::Vec3());
    w.rays.right = 1.0f;
    w.memory.tankState = 3;
    w.analyse(GroundVehicle::Tank, 0.0f);
    EXPECT_EQ(w.memory.avoidSide, 1);
    EXPECT_TRUE(w.memory.blockerConfirmed);
    EXPECT_EQ(w.memory.tankState, 0);
}

} // namespace
} // namespace ai
