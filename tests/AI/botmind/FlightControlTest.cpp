// Helicopter, plane and air-transport steering over the library's records:
// the tables of the cascades (look-ahead sample counts, heading wrap,
// hover limits, nose ceiling, approach height, shaping, the throttle step
// table), what a call writes in the situations that decide a branch, and
// the input rule: only marked inputs 0-63, only finite values within -1..1.

#include "AI/AIBotActionPlan/AirTransportControl.h"
#include "AI/AIBotActionPlan/FlightState.h"
#include "AI/AIBotActionPlan/HeliControl.h"
#include "AI/AIBotActionPlan/PlaneControl.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/InformationTypes.h"
#include "BotManagerFixtures.h"
#include "PlanFixtures.h"
#include "ScriptedComponents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace ai {
namespace {

using test::PlanFixture;
using test::ScriptedAIObject;

// Flat ground at 0 over 1024 x 1024 m from the origin, with a ridge 40 m
// high across x from z = 300 to 332.
class RidgeTerrain final : public AerialHeightSource {
public:
    int getTerrainSizeX() override { return 1024; }
    int getTerrainSizeZ() override { return 1024; }
    int getTerrainOriginX() override { return 0; }
    int getTerrainOriginZ() override { return 0; }
    float getTerrainHeight(float, float z) override { return z >= 300.0f && z < 332.0f ? 40.0f : 0.0f; }
    bool castHeightRay(const math::Vec3&, const math::Vec3&, float&) override { return false; }
};

constexpr int kThrottle = game::PIThrottle;
constexpr int kTurn = game::PIYaw;
constexpr int kPitch = game::PIPitch;
constexpr int kRoll = game::PIRoll;
constexpr float kUnwritten = 7.0f;

// A bot flying its own aircraft (Mobile and ControlInfo parts) over the
// ridge map; every input marked and holding 7 (unwritten) before a call.
class FlightControlTest : public ::testing::Test, public PlanFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialised);
        ASSERT_NE(bot->getPlayerInput(), nullptr);
        // The library's own map, built over the ridge.
        RidgeTerrain terrain;
        ASSERT_NE(aerialHeightMap(), nullptr);
        ASSERT_TRUE(aerialHeightMap()->build(terrain, 1));
        m_control.throttleInput = kThrottle;
        m_control.turnInput = kTurn;
        m_control.pitchInput = kPitch;
        m_control.rollInput = kRoll;
        m_craft.mobile = &m_mobile;
        m_craft.controlInfo = &m_control;
        m_handle = record(m_craft, informationTypeBit(ITHelicopter), 1, {PITMobile, PITControlInfo});
        own(m_handle);
        place(math::Vec3(512.0f, 100.0f, 100.0f));
    }
    PlayerInputRecord& input() { return player.input; }
    void clearInputs()
    {
        input() = PlayerInputRecord();
        for (int id = 0; id < 64; ++id) {
            markInput(input(), id);
            input().values[id] = kUnwritten;
        }
    }
    float value(int id) { return input().values[id]; }
    bool written(int id) { return value(id) != kUnwritten; }
    // Level, facing +z (or turned by the yaw in degrees about y).
    void place(const math::Vec3& position, float yawDegrees = 0.0f)
    {
        m_craft.transform.setRotationY(yawDegrees);
        m_craft.transform.setTranslation(position);
        clearInputs();
    }
    FlightState state()
    {
        FlightState s;
        EXPECT_TRUE(s.read(*bot));
        return s;
    }
    ObjectInformation& craft() { return *at(m_handle); }

    ScriptedAIObject m_craft;
    test::ScriptedMobile m_mobile;
    test::ScriptedControlInfo m_control;
    int m_handle = -1;
};

TEST_F(FlightControlTest, FlightStateReadsRowsVelocityAndBodyRates)
{
    place(math::Vec3(10.0f, 20.0f, 30.0f), 90.0f);
    m_mobile.velocity = math::Vec3(1.0f, 2.0f, 3.0f);
    m_mobile.angularVelocity = math::Vec3(0.0f, 0.5f, 0.0f) + m_craft.transform.getRow(0) * 0.25f;
    const FlightState s = state();
    EXPECT_FLOAT_EQ(s.pos.z, 30.0f);
    EXPECT_FLOAT_EQ(s.speed, std::sqrt(14.0f));
    // Rates in the body frame: x about the right row (pitch), y yaw.
    EXPECT_NEAR(s.rates.x, 0.25f, 1e-5f);
    EXPECT_NEAR(s.rates.y, 0.5f, 1e-5f);
    EXPECT_NEAR(s.rates.z, 0.0f, 1e-5f);
    EXPECT_EQ(s.pitchInput, kPitch);
    // Headings: atan2(-x, z) in [0, 360), 0 without a horizontal part.
    struct Case {
        math::Vec3 direction;
        float heading;
    };
    for (const Case& c : {Case{{0, 0, 1}, 0.0f}, Case{{-1, 0, 0}, 90.0f}, Case{{0, 0, -1}, 180.0f},
                          Case{{1, 0, 0}, 270.0f}, Case{{0, 1, 0}, 0.0f}, Case{{0, 0, 0}, 0.0f}})
        EXPECT_NEAR(flight::headingDegrees(c.direction), c.heading, 1e-4f);
    EXPECT_FLOAT_EQ(flight::wrapDegrees(180.0f), 180.0f);
    EXPECT_FLOAT_EQ(flight::wrapDegrees(181.0f), -179.0f);
    EXPECT_FLOAT_EQ(flight::wrapDegrees(-181.0f), 179.0f);
    // The one-arc-tangent error agrees with the difference of headings.
    for (float from : {0.0f, 90.0f, 181.0f, 300.0f})
        for (float to : {0.0f, 45.0f, 179.0f, 270.0f}) {
            const float a = from * 0.017453293f, b = to * 0.017453293f;
            const math::Vec3 f(-std::sin(a), 0.0f, std::cos(a)), d(-std::sin(b), 0.0f, std::cos(b));
            EXPECT_NEAR(flight::headingError(f, d),
                        flight::wrapDegrees(flight::headingDegrees(d) - flight::headingDegrees(f)), 1e-3f)
                << from << " " << to;
        }
    EXPECT_FLOAT_EQ(flight::headingError(math::Vec3(0, 0, 1), math::Vec3(0, 0, -1)), 180.0f);
    EXPECT_FLOAT_EQ(flight::headingError(math::Vec3(0, 1, 0), math::Vec3(-1, 0, 0)), 90.0f);
    bot->setVehicleHandle(-1);
    FlightState none;
    EXPECT_FALSE(none.read(*bot));
    EXPECT_FALSE(HeliControl::flyTo(*bot, math::Vec3(), 10.0f, math::Vec3()));
    EXPECT_FALSE(AirTransportControl::flyTo(*bot, math::Vec3(), 10.0f, math::Vec3()));
}

// The look-ahead's blocks give the map's ground under each sample point,
// and the ground below the aircraft belongs to the read it came with.
TEST_F(FlightControlTest, LookAheadBlocksReadTheMapUnderEachSampleAndTheGroundBelowFollowsEachRead)
{
    const AerialHeightMap& map = *aerialHeightMap();
    const float ridge = map.getHeight(512.0f, 310.0f);
    ASSERT_GT(ridge, 0.0f);
    ASSERT_EQ(map.getHeight(512.0f, 250.0f), 0.0f);
    // Facing +z from z = 250, samples 5 apart: the second block (samples
    // 16 to 31, z 330 to 405) starts on the ridge.
    place(math::Vec3(512.0f, 100.0f, 250.0f));
    FlightState s = state();
    float heights[FlightState::kAheadBlock];
    float grounds[FlightState::kAheadBlock];
    for (int first : {0, FlightState::kAheadBlock}) {
        s.groundsAhead(5.0f, first, FlightState::kAheadBlock, heights, grounds);
        for (int k = 0; k < FlightState::kAheadBlock; ++k) {
            const math::Vec3 sample = s.pos + s.fwd * (static_cast<float>(first + k) * 5.0f);
            EXPECT_EQ(heights[k], sample.y) << first + k;
            EXPECT_EQ(grounds[k], map.getHeight(sample.x, sample.z)) << first + k;
        }
    }
    EXPECT_EQ(grounds[0], ridge);
    // The first block's first sample was the ground below.
    EXPECT_FLOAT_EQ(s.heightAboveGround(), 100.0f);
    // Read again over the ridge: the ground below is read anew, with or
    // without a look-ahead.
    place(math::Vec3(512.0f, 100.0f, 310.0f));
    ASSERT_TRUE(s.read(*bot));
    EXPECT_FLOAT_EQ(s.heightAboveGround(), 100.0f - ridge);
    place(math::Vec3(512.0f, 100.0f, 250.0f));
    ASSERT_TRUE(s.read(*bot));
    s.groundsAhead(5.0f, 0, 1, heights, grounds);
    EXPECT_FLOAT_EQ(s.heightAboveGround(), 100.0f);
}

TEST_F(FlightControlTest, HelicopterTables)
{
    // Look-ahead samples: max(2 + trunc(0.01 s²), 5).
    struct Samples {
        float speed;
        int count;
    };
    for (const Samples& c : {Samples{35.0f, 14}, Samples{19.9f, 5}, Samples{4.0f, 5}, Samples{25.0f, 8}})
        EXPECT_EQ(HeliControl::lookAheadSamples(c.speed), c.count) << c.speed;
    EXPECT_EQ(AirTransportControl::lookAheadSamples(40.0f), 10);
    EXPECT_EQ(AirTransportControl::lookAheadSamples(4.0f), 5);
    EXPECT_NEAR(AirTransportControl::hoverSpeedLimit(10.0f), 3.0f, 1e-5f);
    EXPECT_NEAR(AirTransportControl::hoverSpeedLimit(20.0f), 4.6666667f, 1e-4f);

    // A heading error of 181 degrees turns the short way (-179): left.
    place(math::Vec3(512.0f, 100.0f, 100.0f));
    FlightState s = state();
    const float behindLeft = 181.0f * 3.14159265f / 180.0f;
    const math::Vec3 direction(-std::sin(behindLeft), 0.0f, std::cos(behindLeft));
    EXPECT_NEAR(HeliControl::yawTowards(s, direction), 179.0f, 1e-3f);
    EXPECT_FLOAT_EQ(value(kTurn), 1.0f); // g = -1: clamp(1.5 / 0.1) = 1
    clearInputs();
    const float left = 10.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(HeliControl::yawTowards(s, math::Vec3(-std::sin(left), 0.0f, std::cos(left))), 10.0f, 1e-3f);
    EXPECT_FLOAT_EQ(value(kTurn), -1.0f);
}

TEST_F(FlightControlTest, HelicopterStraightAboveTheTargetHovers)
{
    // Target straight below at the own height: steered by (0, 0, 1) and,
    // within 20, hovering: no turn, both tilts level.
    place(math::Vec3(512.0f, 100.0f, 100.0f));
    ASSERT_TRUE(HeliControl::flyTo(*bot, math::Vec3(512.0f, 100.0f, 100.0f), 10.0f, math::Vec3()));
    EXPECT_FLOAT_EQ(value(kTurn), 0.0f);
    EXPECT_FLOAT_EQ(value(kPitch), 0.0f);
    EXPECT_FLOAT_EQ(value(kRoll), 0.0f);
    EXPECT_TRUE(written(kThrottle));
    // Drifting forward at 4 m/s (above the hover limit 3): a nose-up brake
    // (a negative pitch input): wanted tilt 0.2² x 0.3, scale 0.3, gain 1.
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 4.0f);
    clearInputs();
    HeliControl::flyTo(*bot, math::Vec3(512.0f, 100.0f, 100.0f), 10.0f, math::Vec3());
    EXPECT_NEAR(value(kPitch), -0.36f, 1e-5f);
}

TEST_F(FlightControlTest, HelicopterBankedBeyondTheLimitLevelsWithoutLookingAhead)
{
    // Banked (right.y 0.3), the ridge right ahead: no sampling, the bank is
    // levelled and the speed braked above 3.
    place(math::Vec3(512.0f, 45.0f, 290.0f));
    m_craft.transform.setRow(0, math::Vec3(0.9539392f, 0.3f, 0.0f));
    m_craft.transform.setRow(1, math::Vec3(-0.3f, 0.9539392f, 0.0f));
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 10.0f);
    FlightState s = state();
    float highest = 0.0f;
    EXPECT_TRUE(HeliControl::avoidTerrain(*bot, s, highest));
    EXPECT_FLOAT_EQ(highest, -99999.0f);
    EXPECT_FLOAT_EQ(value(kRoll), 1.0f); // -clamp((-1 x 0.5 - 0) / 0.5)
    EXPECT_TRUE(written(kPitch));
    EXPECT_FALSE(written(kThrottle)); // the nose is level
    EXPECT_FALSE(written(kTurn));

    // Level and slow at the same place: the ridge 10 m ahead is found but
    // the way counts as clear (not faster than 4).
    place(math::Vec3(512.0f, 45.0f, 290.0f));
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 3.0f);
    s = state();
    EXPECT_FALSE(HeliControl::avoidTerrain(*bot, s, highest));
    EXPECT_FLOAT_EQ(highest, 40.0f);
    // At 35 m/s its 14 samples reach 65 m: the ridge from 50 m away.
    place(math::Vec3(512.0f, 42.0f, 250.0f));
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 35.0f);
    s = state();
    EXPECT_TRUE(HeliControl::avoidTerrain(*bot, s, highest));
    EXPECT_FLOAT_EQ(highest, 40.0f);
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 15.0f); // 5 samples: 20 m
    EXPECT_FALSE(HeliControl::avoidTerrain(*bot, state(), highest));
}

TEST_F(FlightControlTest, HelicopterFacingARidgeItCannotClearEvadesOrOnlyBrakes)
{
    // 20 m up, 9 m short of the ridge, at 10 m/s: the look-ahead finds the
    // ground 20 m above (clearance below -10): the evade branch yaws (0.5
    // on the yaw input) and banks; both evade sides run into the ridge
    // (their lowest sample -20), so no evade braking: only the closing
    // brake (limit 3) and no throttle (the nose is level).
    place(math::Vec3(512.0f, 20.0f, 295.0f));
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 10.0f);
    FlightState s = state();
    float lowest = 0.0f;
    const bool right = HeliControl::pickEvadeSide(s, lowest);
    EXPECT_FLOAT_EQ(lowest, -20.0f);
    float highest = 0.0f;
    ASSERT_TRUE(HeliControl::avoidTerrain(*bot, s, highest));
    EXPECT_FLOAT_EQ(highest, 40.0f);
    EXPECT_FLOAT_EQ(value(game::PIYaw), 0.5f);
    // The bank toward the chosen side (wanted tilt -0.2 right, 0.2 left).
    EXPECT_FLOAT_EQ(value(kRoll), right ? 0.5f : -0.5f);
    EXPECT_LT(value(kPitch), 0.0f);
    EXPECT_FALSE(written(kThrottle));
    // 15 m higher the ground is only 5 above: the bank is levelled instead.
    place(math::Vec3(512.0f, 35.0f, 295.0f));
    ASSERT_TRUE(HeliControl::avoidTerrain(*bot, state(), highest));
    EXPECT_FLOAT_EQ(value(kRoll), -0.0f);
    EXPECT_NE(value(game::PIYaw), 0.5f);
}

TEST_F(FlightControlTest, HelicopterAimTooSteepFliesOnAhead)
{
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 10.0f);
    for (float y : {0.35f, -0.6f}) {
        const math::Vec3 aim(0.0f, y, std::sqrt(1.0f - y * y));
        place(math::Vec3(512.0f, 100.0f, 100.0f));
        ASSERT_TRUE(HeliControl::aimAt(*bot, aim, 30.0f, math::Vec3(), 0.0f));
        const PlayerInputRecord aimed = input();
        place(math::Vec3(512.0f, 100.0f, 100.0f));
        HeliControl::flyTo(*bot, math::Vec3(512.0f, 100.0f, 250.0f), 30.0f, math::Vec3());
        for (int id : {kThrottle, kTurn, kPitch, kRoll})
            EXPECT_FLOAT_EQ(aimed.values[id], value(id)) << y << " input " << id;
    }
    // Within the band and on heading: the nose follows the aim.
    place(math::Vec3(512.0f, 100.0f, 100.0f));
    HeliControl::aimAt(*bot, math::Vec3(0.0f, -0.2f, 0.98f), 30.0f, math::Vec3(), 0.0f);
    EXPECT_NEAR(value(kPitch), 0.4f, 1e-5f); // nose down: -(-1 x 0.2) / 0.5
}

TEST_F(FlightControlTest, PlaneTables)
{
    // Nose ceiling: -0.5 at standstill, 0.333 from 43 m/s.
    EXPECT_NEAR(PlaneControl::noseCeiling(0.0f), -0.5f, 1e-4f);
    EXPECT_NEAR(PlaneControl::noseCeiling(43.0f), 0.333f, 1e-5f);
    EXPECT_NEAR(PlaneControl::noseCeiling(90.0f), 0.333f, 1e-5f);
    // Approach height over flat ground (clearance 30, own height 100,
    // target at 10): full at 0, a quarter of the way down at 50, the
    // target's own at 100.
    struct Approach {
        float distance;
        float height;
    };
    for (const Approach& c : {Approach{0.0f, 100.0f}, Approach{50.0f, 100.0f - 0.25f * 90.0f},
                              Approach{100.0f, 10.0f}, Approach{300.0f, 10.0f}})
        EXPECT_NEAR(PlaneControl::approachHeight(math::Vec3(500.0f, 100.0f, 500.0f),
                                                 math::Vec3(500.0f + c.distance, 10.0f, 500.0f), 30.0f),
                    c.height, 1e-3f)
            << c.distance;
    // Under a low plane the clearance over the ground counts; never below
    // the target.
    EXPECT_NEAR(PlaneControl::approachHeight(math::Vec3(512.0f, 5.0f, 310.0f), math::Vec3(512.0f, 2.0f, 310.0f),
                                             30.0f),
                70.0f, 1e-3f);
    EXPECT_NEAR(PlaneControl::approachHeight(math::Vec3(0, 0, 0), math::Vec3(0, 300, 0), 30.0f), 300.0f, 1e-3f);
    // Shaping: log10(1 + 9|x|), no magnitude strictly between 0 and 0.15.
    struct Shape {
        float in;
        float out;
    };
    for (const Shape& c : {Shape{0.0f, 0.0f}, Shape{0.001f, 0.15f}, Shape{-0.001f, -0.15f}, Shape{1.0f, 1.0f},
                           Shape{-0.5f, -std::log10(5.5f)}, Shape{3.0f, 1.0f}})
        EXPECT_NEAR(PlaneControl::shape(c.in), c.out, 1e-5f) << c.in;
    // Climb urgency: none with clearance met, 1 once the lack is b - 10;
    // exactly 10 decided by the sign of the deficit.
    EXPECT_FLOAT_EQ(PlaneControl::climbUrgency(-5.0f, 50.0f), 0.0f);
    EXPECT_FLOAT_EQ(PlaneControl::climbUrgency(20.0f, 50.0f), 0.25f);
    EXPECT_FLOAT_EQ(PlaneControl::climbUrgency(60.0f, 50.0f), 1.0f);
    EXPECT_FLOAT_EQ(PlaneControl::climbUrgency(3.0f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(PlaneControl::climbUrgency(0.0f, 10.0f), 0.0f);
}

TEST_F(FlightControlTest, PlaneThrottleStepTable)
{
    // Tick 1/30 s: rate = (current - previous) x 30; e = wanted - (current
    // + rate); q = |e| / |wanted|. Gain -1: state += e q g.
    struct Case {
        const char* name;
        float wanted, current, previous, scale;
        float factor; // g; negative: no change
    };
    const double tick = world.timer.getTickLength();
    const auto previousFor = [&](float current, float rate) { return current - rate * float(tick); };
    const Case cases[] = {
        {"q 0.005 moving toward", 100.0f, 99.0f, previousFor(99.0f, 0.5f), 1.0f, 0.02f},
        {"q 0.007 moving away", 100.0f, 99.5f, previousFor(99.5f, -0.2f), 1.0f, -1.0f},
        {"q 0.03 toward", 100.0f, 96.0f, previousFor(96.0f, 1.0f), 1.0f, 0.27f},
        {"q 0.03 away", 100.0f, 98.0f, previousFor(98.0f, -1.0f), 1.0f, 0.02f},
        {"q 0.08 away", 100.0f, 93.0f, previousFor(93.0f, -1.0f), 1.0f, 0.27f},
        {"q 0.2 toward", 100.0f, 79.0f, previousFor(79.0f, 1.0f), 1.0f, 1.0f},
        {"q 0.2 away", 100.0f, 81.0f, previousFor(81.0f, -1.0f), 1.0f, 0.55f},
        {"q 0.5 away", 100.0f, 51.0f, previousFor(51.0f, -1.0f), 1.0f, 1.0f},
        {"q 0.03 away, scale 4", 100.0f, 98.0f, previousFor(98.0f, -1.0f), 4.0f, -1.0f},
        {"q 0.2 away, scale 0.1", 100.0f, 81.0f, previousFor(81.0f, -1.0f), 0.1f, 1.0f},
    };
    for (const Case& c : cases) {
        float state = 0.1f;
        PlaneControl::adjustThrottle(state, c.wanted, c.current, c.previous, -1.0f, 1.0f, c.scale);
        const float rate = float((c.current - c.previous) / tick);
        const float e = c.wanted - (c.current + rate);
        const float q = std::fabs(e) / std::fabs(c.wanted);
        const float expected = c.factor < 0.0f ? 0.1f : std::clamp(0.1f + e * q * c.factor, -1.0f, 1.0f);
        EXPECT_NEAR(state, expected, 1e-5f) << c.name;
    }
    // Wanted 0: the absolute error is q.
    float state = 0.0f;
    PlaneControl::adjustThrottle(state, 0.0f, 0.5f, 0.5f, -1.0f, 1.0f, 1.0f);
    EXPECT_NEAR(state, -0.5f * 0.5f * 1.0f, 1e-5f);
}

TEST_F(FlightControlTest, PlaneOnTheGroundRunsUpToItsTakeoffPointAndAimsWithoutTurning)
{
    m_control.climbLimit = 0.5f;
    m_control.rollLimit = 1.0f;
    place(math::Vec3(100.0f, 0.0f, 100.0f), 0.0f);
    ASSERT_FALSE(bot->isAirborne());
    const math::Vec3 forward = m_craft.transform.getRow(2);
    PlaneControl::flyTo(*bot, craft(), math::Vec3(900.0f, 50.0f, 900.0f), 1.0f, 30.0f, &input());
    const math::Vec3 takeoff = bot->getTakeoffPoint();
    EXPECT_NEAR(takeoff.x, 100.0f + 500.0f * forward.x, 1e-3f);
    EXPECT_NEAR(takeoff.z, 100.0f + 500.0f * forward.z, 1e-3f);
    EXPECT_NEAR(takeoff.y, 200.0f, 1e-3f);
    EXPECT_FLOAT_EQ(value(kThrottle), 1.0f);
    // Kept on the following updates (from wherever the plane is).
    place(math::Vec3(100.0f, 0.0f, 150.0f));
    PlaneControl::flyTo(*bot, craft(), math::Vec3(900.0f, 50.0f, 900.0f), 1.0f, 30.0f, &input());
    EXPECT_FLOAT_EQ(bot->getTakeoffPoint().z, takeoff.z);

    // aimAt on the ground: no turn toward an aim on the right, a climb.
    clearInputs();
    ASSERT_TRUE(PlaneControl::aimAt(*bot, craft(), math::Vec3(1.0f, 0.0f, 0.2f), 1.0f, 30.0f, &input()));
    EXPECT_FLOAT_EQ(value(kRoll), 0.0f);
    EXPECT_FLOAT_EQ(value(kTurn), 0.0f);
    // A craft without Mobile information: false, nothing written.
    ScriptedAIObject bare;
    bare.controlInfo = &m_control;
    const int bareHandle = record(bare, 0u, 1, {PITControlInfo});
    clearInputs();
    EXPECT_FALSE(PlaneControl::aimAt(*bot, *at(bareHandle), math::Vec3(0, 0, 1), 1.0f, 30.0f, &input()));
    for (int id = 0; id < 64; ++id)
        EXPECT_FALSE(written(id)) << id;
}

TEST_F(FlightControlTest, AirbornePlaneTurnsAwayFromATargetCloseBehindInsideTheCombatArea)
{
    test::ScriptedEnvironment environment;
    world.classes().registerSimpleSingleton("IAIObjectEnvironment", static_cast<IAIObjectEnvironment*>(&environment));
    AIInterfaceTable::fetch();
    m_control.rollLimit = 1.0f;
    m_control.climbLimit = 0.5f;
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 60.0f);
    m_mobile.topSpeed = 80.0f;
    bot->updateAirborneFlag();
    ASSERT_TRUE(bot->isAirborne());
    // Facing +z (the level frame's right is +x); the target 300 behind and
    // a little to the right.
    const math::Vec3 target(510.0f, 200.0f, 200.0f);
    struct Case {
        bool inside;
        float roll;
    };
    // Outside: a hard turn toward it (turn demand 1, bank limited to 1).
    // Inside: the direction's horizontal part is reversed, ahead and a
    // little to the left: a gentle roll the other way, 3 asin(-0.033).
    const float away = PlaneControl::shape(3.0f * std::asin(-10.0f / std::sqrt(10.0f * 10.0f + 300.0f * 300.0f)));
    for (const Case& c : {Case{false, 1.0f}, Case{true, away}}) {
        environment.insideCombatArea = c.inside;
        place(math::Vec3(500.0f, 200.0f, 500.0f));
        PlaneControl::flyTo(*bot, craft(), target, 1.0f, 30.0f, &input());
        EXPECT_NEAR(value(kRoll), c.roll, 2e-3f) << c.inside;
    }
    // Far away (beyond 500) inside the area: no reversal, turns toward.
    place(math::Vec3(500.0f, 200.0f, 900.0f));
    PlaneControl::flyTo(*bot, craft(), target, 1.0f, 30.0f, &input());
    EXPECT_FLOAT_EQ(value(kRoll), 1.0f);
    world.classes().unregisterSimpleSingleton("IAIObjectEnvironment");
    AIInterfaceTable::fetch();
}

TEST_F(FlightControlTest, AirTransportHeadingErrorAbove45OnlyBrakesAndTurns)
{
    place(math::Vec3(512.0f, 100.0f, 100.0f));
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 4.0f);
    // 46 degrees to the left, 100 away at the own height.
    const float angle = 46.0f * 3.14159265f / 180.0f;
    const math::Vec3 target(512.0f - 100.0f * std::sin(angle), 100.0f, 100.0f + 100.0f * std::cos(angle));
    ASSERT_TRUE(AirTransportControl::flyTo(*bot, target, 20.0f, math::Vec3()));
    EXPECT_FLOAT_EQ(value(kRoll), -1.0f); // the transport turns with its roll input
    EXPECT_FALSE(written(kPitch));        // 4 m/s is below the braking limit 5: no pitch at all
    EXPECT_FALSE(written(kTurn));
    // At 8 m/s it brakes (pitch), still without the speed cascade's pitch.
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 8.0f);
    clearInputs();
    AirTransportControl::flyTo(*bot, target, 20.0f, math::Vec3());
    FlightState s = state();
    clearInputs();
    AirTransportControl::brakeBySpeed(s, 8.0f, 5.0f, 0.3f);
    const float braked = value(kPitch);
    clearInputs();
    AirTransportControl::flyTo(*bot, target, 20.0f, math::Vec3());
    EXPECT_FLOAT_EQ(value(kPitch), braked);

    // Hovering (|vx| + |vz| <= 2) right in front of the ridge: no
    // look-ahead, the target's height is held.
    place(math::Vec3(512.0f, 30.0f, 295.0f));
    m_mobile.velocity = math::Vec3(1.0f, 0.0f, 1.0f);
    AirTransportControl::flyTo(*bot, math::Vec3(512.0f, 30.0f, 295.0f), 20.0f, math::Vec3());
    EXPECT_NEAR(value(kThrottle), 0.0f, 1e-6f);
    // Target 10 away at forward speed 2: hover (bank and pitch at most 0.25).
    place(math::Vec3(512.0f, 100.0f, 100.0f));
    m_mobile.velocity = math::Vec3(0.0f, 0.0f, 2.0f);
    AirTransportControl::flyTo(*bot, math::Vec3(518.0f, 100.0f, 108.0f), 20.0f, math::Vec3());
    EXPECT_NEAR(value(kPitch), 0.1f, 1e-5f);
    EXPECT_NEAR(value(kTurn), 6.0f * 0.05f * 0.25f * m_craft.transform.getRow(0).x, 1e-5f);
}

TEST_F(FlightControlTest, EveryWriteIsAMarkedFiniteValueWithinOne)
{
    std::mt19937 random(1234);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    const auto vec = [&](float scale) { return math::Vec3(unit(random), unit(random), unit(random)) * scale; };
    for (int round = 0; round < 400; ++round) {
        // Content values of any kind: indexes up to 70, any limits.
        m_control.throttleInput = static_cast<int>((unit(random) + 1.0f) * 35.0f);
        m_control.pitchInput = round % 5 == 0 ? 64 : static_cast<int>((unit(random) + 1.0f) * 35.0f);
        m_control.climbLimit = unit(random) * 5.0f;
        m_control.rollLimit = unit(random) * 5.0f;
        m_mobile.topSpeed = round % 7 == 0 ? 0.0f : 80.0f;
        math::Vec3 forward = vec(1.0f);
        if (round % 11 == 0)
            forward = math::Vec3(0.0f, 1.0f, 0.0f);
        if (forward.length() < 0.01f)
            forward = math::Vec3(0.0f, 0.0f, 1.0f);
        forward.normalize();
        math::Vec3 upHint = round % 3 ? math::Vec3(0, 1, 0) : math::Vec3(1, 0, 0);
        if (std::fabs(math::Vec3::dot(upHint, forward)) > 0.99f)
            upHint = math::Vec3(0, 0, 1);
        math::Vec3 right = math::Vec3::cross(upHint, forward);
        right.normalize();
        m_craft.transform.setRow(0, right);
        m_craft.transform.setRow(1, math::Vec3::cross(forward, right));
        m_craft.transform.setRow(2, forward);
        m_craft.transform.setTranslation(vec(600.0f) + math::Vec3(512.0f, 600.0f, 512.0f));
        m_mobile.velocity = round % 13 == 0 ? math::Vec3() : vec(120.0f);
        m_mobile.angularVelocity = vec(3.0f);
        input() = PlayerInputRecord();
        for (int id = 0; id < 64; ++id)
            if (id % 4 != 1)
                markInput(input(), id);
        const math::Vec3 target = vec(800.0f) + math::Vec3(512.0f, 0.0f, 512.0f);
        const float clearance = round % 9 == 0 ? 10.0f : (unit(random) + 1.0f) * 60.0f;
        HeliControl::flyTo(*bot, target, clearance, vec(10.0f));
        HeliControl::aimAt(*bot, vec(1.0f), clearance, vec(10.0f), unit(random));
        AirTransportControl::flyTo(*bot, target, clearance, vec(10.0f));
        PlaneControl::flyTo(*bot, craft(), target, unit(random) * 2.0f, clearance, &input());
        PlaneControl::aimAt(*bot, craft(), round % 17 == 0 ? math::Vec3() : vec(1.0f), 1.0f, clearance, &input());
        for (int id = 0; id < 64; ++id) {
            const float v = input().values[id];
            if (id % 4 == 1) {
                EXPECT_EQ(v, 0.0f) << "unmarked input " << id << " round " << round;
            } else {
                EXPECT_TRUE(std::isfinite(v)) << id << " round " << round;
                EXPECT_LE(std::fabs(v), 1.0f) << id << " round " << round;
            }
        }
        bot->setTakeoffPoint(math::Vec3());
    }
}

} // namespace
} // namespace ai
