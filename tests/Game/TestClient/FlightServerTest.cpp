// Aircraft flown by bots on the whole server in process, over the flight
// range (a 1,024 m level with a ridge, copied into the test copy of the
// mod): a driven bot's callback calls the library's flight steering every
// server step, with the acceleration estimated from the last two steps'
// velocities, and the real game flies the aircraft from the inputs it
// leaves. The heights are measured against the level's aerial height map,
// which each case builds at its start; a test client that loaded the range
// over UDP watches the flights through its copies of the aircraft.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"

#include "IO/Console/IConsole.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/WorldServices.h"
#include "ServerJoinFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

class FlightServerTest : public ai::test::BotDriverTest {
protected:
    FlightServerTest() : BotDriverTest("qv_flight_range") {}

    // The flight range joins the mod's levels before the server reads them.
    void addToMod() override
    {
        std::error_code error;
        std::filesystem::copy(std::string(QV_TEST_FIXTURES) + "/AI/flight_range", "mods/qv7300/Levels/flight_range",
                              std::filesystem::copy_options::recursive, error);
        m_copied = !error;
    }
    bool m_copied = false;

    // Runs the co-op
    // layout (whose AI script starts AIMain), builds its aerial height map
    // and adds a driven bot; null with the reason when a step fails.
    ai::test::BotDriver* startFlightRange(std::string& why)
    {
        if (!m_copied) {
            why = "the flight range was not copied into the mod";
            return nullptr;
        }
        if (!run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); })) {
            why = "the AI did not start";
            return nullptr;
        }
        std::string output;
        io::g_mainConsole->execute("admin.runLevel flight_range gpm_coop 16\n", output, false, false, false, false,
                                   false);
        const ai::test::BotmindTestHooks* h = hooks();
        if (!run([&] {
                return game::getAIObject() && game::getAIObject()->isInitialized() &&
                       !game::getAIObject()->isLimited() && h->botCount() >= 0;
            }, 40.0)) {
            why = "the flight range's AI did not start in full mode with AIMain (initialised " +
                  std::to_string(game::getAIObject() && game::getAIObject()->isInitialized()) + ", limited " +
                  std::to_string(game::getAIObject() && game::getAIObject()->isLimited()) + ", bots " +
                  std::to_string(h->botCount()) + "): " + output;
            for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
                if (entry.path().extension() == ".log")
                    why += "\n--- " + entry.path().string() + "\n" + game::test::readFile(entry.path());
            return nullptr;
        }
        io::g_mainConsole->execute("AI.createHeightMap 4\n", output, false, false, false, false, false);
        if (std::isnan(h->aerialGround(0.0f, 0.0f))) {
            why = "no aerial height map: " + output;
            return nullptr;
        }
        return addDriver(why);
    }

    // A test client over UDP on 127.0.0.1 that loads the range and watches
    // the aircraft; false when it does not load the level.
    bool startWatcher()
    {
        m_watcherOut = std::filesystem::absolute("flight_watcher.txt");
        m_watcher = std::make_unique<JoinTestProcess>(
            std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
            std::vector<std::string>{"127.0.0.1:" + std::to_string(port), "--seconds", "600", "--mod",
                                     std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher",
                                     "--level"},
            m_watcherOut, false);
        return m_watcher->pid() > 0 &&
               run([&] { return joinTestCountLines(game::test::readFile(m_watcherOut), "level loaded") >= 1; }, 90.0);
    }

    // Where the watching client last placed its copy of the object ("copy"
    // lines); false when it made no copy of it.
    bool lastCopy(world::IObject* object, math::Vec3& at)
    {
        if (!m_watcher)
            return false;
        run([] { return false; }, 1.0);
        const std::vector<math::Vec3> seen = ai::test::copiesSeen(m_watcherOut, object);
        if (seen.empty())
            return false;
        at = seen.back();
        return true;
    }

    std::filesystem::path m_watcherOut;
    std::unique_ptr<JoinTestProcess> m_watcher;

    static math::Vec3 velocityOf(world::IObject* object)
    {
        physics::IPhysicsNode* node = object ? physics::getPhysicsNode(object) : nullptr;
        return node ? node->getVelocity() : math::Vec3();
    }

    // The acceleration the aircraft interpreters estimate: the velocity's
    // change over the last step.
    struct Acceleration {
        math::Vec3 previous;
        double time = -1.0;
        math::Vec3 next(const math::Vec3& velocity, double now)
        {
            math::Vec3 a;
            if (time >= 0.0 && now > time)
                a = (velocity - previous) * static_cast<float>(1.0 / (now - time));
            previous = velocity;
            time = now;
            return a;
        }
    };
};

// The aerial height map follows the range's terrain: flat ground, and the
// ridge 40 m high along z = 0.
TEST_F(FlightServerTest, TheFlightRangesHeightMapHoldsItsRidge)
{
    std::string why;
    ai::test::BotDriver* pilot = startFlightRange(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    const ai::test::BotmindTestHooks* h = hooks();
    EXPECT_NEAR(h->aerialGround(0.0f, -200.0f), 0.0f, 1.0f);
    EXPECT_NEAR(h->aerialGround(-400.0f, 0.0f), 0.0f, 1.0f);
    EXPECT_NEAR(h->aerialGround(0.0f, 0.0f), 40.0f, 2.0f);
    EXPECT_NEAR(h->aerialGround(100.0f, 0.0f), 40.0f, 2.0f);
}

// The sample helicopter, standing on the ground south of the ridge, flies
// under its steering to a point 300 m away beyond the ridge and 40 m above
// the ground there: it leaves the ground (the bot's airborne flag is set),
// never comes within 5 m of the ground on the way over the ridge, and then
// hovers within 5 m of the point for 10 s.
TEST_F(FlightServerTest, TheHelicopterFliesOverTheRidgeToItsPointAndHoversThere)
{
    std::string why;
    ai::test::BotDriver* pilot = startFlightRange(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    ASSERT_TRUE(seatBot(*pilot, "sample_helicopter", 0, why)) << why;
    world::IObject* helicopter = pilot->player->getVehicle();
    ASSERT_NE(helicopter, nullptr);
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);
    const ai::test::BotmindTestHooks* h = hooks();
    const math::Vec3 start = helicopter->getAbsolutePosition();
    ASSERT_LT(start.z, -100.0f) << "the helicopter stands south of the ridge";
    const math::Vec3 point(start.x, h->aerialGround(start.x, start.z + 300.0f) + 40.0f, start.z + 300.0f);
    const float target[3] = {point.x, point.y, point.z};
    EXPECT_EQ(h->botFlightState(pilot->view.bot, nullptr), 0) << "on the ground";

    Acceleration acceleration;
    bool flew = true;
    bool airborne = false;
    float lowestOverRidge = 1e9f;
    double hoverSince = -1.0;
    double hovered = 0.0;
    pilot->onStep = [&](ai::test::BotDriverStep& step) {
        const math::Vec3 a = acceleration.next(velocityOf(step.vehicle), step.gameTime);
        const float av[3] = {a.x, a.y, a.z};
        flew = h->heliFlyTo(step.view.bot, target, 20.0f, av) && flew;
        airborne = airborne || h->botFlightState(step.view.bot, nullptr) == 1;
        const math::Vec3 at = step.vehicle->getAbsolutePosition();
        if (std::fabs(at.z) < 60.0f)
            lowestOverRidge = std::min(lowestOverRidge, at.y - h->aerialGround(at.x, at.z));
        if ((at - point).length() < 5.0f) {
            if (hoverSince < 0.0)
                hoverSince = step.gameTime;
            hovered = step.gameTime - hoverSince;
        } else {
            hoverSince = -1.0;
        }
    };
    const bool held = drive([&] { return hovered >= 10.0; }, 120.0);
    const math::Vec3 end = helicopter->getAbsolutePosition();
    EXPECT_TRUE(held) << "ended at " << end.x << " " << end.y << " " << end.z << ", " << (end - point).length()
                      << " m from the point";
    EXPECT_TRUE(flew);
    EXPECT_TRUE(airborne) << "the bot's airborne flag was never set";
    EXPECT_LT(lowestOverRidge, 1e8f) << "the helicopter never crossed the ridge";
    EXPECT_GT(lowestOverRidge, 5.0f) << "it came within " << lowestOverRidge << " m of the ridge";
    // The watching client's copy hovers there too.
    math::Vec3 seen;
    ASSERT_TRUE(lastCopy(helicopter, seen)) << "the watching client made no copy of the helicopter";
    EXPECT_LT((seen - point).length(), 6.0f) << "copy at " << seen.x << " " << seen.y << " " << seen.z;
}

// The sample air transport, standing on the ground south of the ridge,
// flies under its steering over the ridge to a point 300 m away and 40 m
// above the ground there: it never comes within 5 m of the ground over the
// ridge, and then hovers within 5 m of the point for 10 s (its rotor holds
// it against the drift at hover speeds, so its steering's hover settles).
TEST_F(FlightServerTest, TheAirTransportFliesOverTheRidgeAndHoversAtItsPoint)
{
    std::string why;
    ai::test::BotDriver* pilot = startFlightRange(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    ASSERT_TRUE(seatBot(*pilot, "sample_air_transport", 0, why)) << why;
    world::IObject* transport = pilot->player->getVehicle();
    ASSERT_NE(transport, nullptr);
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);
    const ai::test::BotmindTestHooks* h = hooks();
    const math::Vec3 start = transport->getAbsolutePosition();
    ASSERT_LT(start.z, -100.0f) << "the air transport stands south of the ridge";
    const math::Vec3 point(start.x, h->aerialGround(start.x, start.z + 300.0f) + 40.0f, start.z + 300.0f);
    const float target[3] = {point.x, point.y, point.z};

    Acceleration acceleration;
    bool flew = true;
    float lowestOverRidge = 1e9f;
    float closest = 1e9f;
    double hoverSince = -1.0;
    double hovered = 0.0;
    double begin = -1.0;
    double settledAt = -1.0;
    pilot->onStep = [&](ai::test::BotDriverStep& step) {
        if (begin < 0.0)
            begin = step.gameTime;
        const math::Vec3 a = acceleration.next(velocityOf(step.vehicle), step.gameTime);
        const float av[3] = {a.x, a.y, a.z};
        flew = h->airTransportFlyTo(step.view.bot, target, 20.0f, av) && flew;
        const math::Vec3 at = step.vehicle->getAbsolutePosition();
        if (std::fabs(at.z) < 60.0f)
            lowestOverRidge = std::min(lowestOverRidge, at.y - h->aerialGround(at.x, at.z));
        const float away = (at - point).length();
        closest = std::min(closest, away);
        if (away < 5.0f) {
            if (hoverSince < 0.0)
                hoverSince = step.gameTime;
            hovered = step.gameTime - hoverSince;
            if (settledAt < 0.0 && hovered >= 10.0)
                settledAt = hoverSince - begin;
        } else {
            hoverSince = -1.0;
        }
    };
    const bool held = drive([&] { return hovered >= 10.0; }, 240.0);
    const math::Vec3 end = transport->getAbsolutePosition();
    std::printf("air transport: lowest over the ridge %.1f m, within 5 m of its point from %.1f s\n",
                lowestOverRidge, settledAt);
    EXPECT_TRUE(held) << "ended at " << end.x << " " << end.y << " " << end.z << ", " << (end - point).length()
                      << " m from the point (closest " << closest << " m)";
    EXPECT_TRUE(flew);
    EXPECT_LT(lowestOverRidge, 1e8f) << "the air transport never crossed the ridge";
    EXPECT_GT(lowestOverRidge, 5.0f) << "it came within " << lowestOverRidge << " m of the ridge";
    math::Vec3 seen;
    ASSERT_TRUE(lastCopy(transport, seen)) << "the watching client made no copy of the air transport";
    EXPECT_LT((seen - point).length(), 6.0f) << "copy at " << seen.x << " " << seen.y << " " << seen.z;
}

// The sample plane, standing west of the ridge, flies under its steering to
// a target 150 m up beyond the ridge: on its first update the bot keeps a
// take-off point 500 m ahead of it and 200 m up and the plane runs up toward
// it on its wheels, leaves the ground and climbs; the bot's airborne flag is
// set; it reaches the target (passes within 150 m of it), flies on away from
// it to more than 500 m (inside the combat area a target close beside or
// behind it is flown away from), turns and comes back within 150 m of it. Once
// it has climbed 10 m it never comes within 5 m of the ground again.
TEST_F(FlightServerTest, ThePlaneTakesOffReachesItsTargetTurnsAwayAndComesBack)
{
    std::string why;
    ai::test::BotDriver* pilot = startFlightRange(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    ASSERT_TRUE(seatBot(*pilot, "sample_plane", 0, why)) << why;
    world::IObject* plane = pilot->player->getVehicle();
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(startWatcher()) << game::test::readFile(m_watcherOut);
    const ai::test::BotmindTestHooks* h = hooks();
    const math::Vec3 start = plane->getAbsolutePosition();
    // Its facing along the ground (it stands a little nose up on its wheels).
    math::Vec3 ahead = plane->getTransformation().getRow(2);
    ahead.y = 0.0f;
    ahead.normalize();
    ASSERT_LT(start.x, -200.0f) << "the plane stands west of the ridge";
    const math::Vec3 point(start.x + 300.0f, h->aerialGround(start.x + 300.0f, start.z + 600.0f) + 150.0f,
                           start.z + 600.0f);
    const float target[3] = {point.x, point.y, point.z};
    auto across = [&](const math::Vec3& at) {
        return std::sqrt((at.x - point.x) * (at.x - point.x) + (at.z - point.z) * (at.z - point.z));
    };

    bool flew = true;
    float takeoff[3] = {0.0f, 0.0f, 0.0f};
    bool pointKept = false;
    double liftedAt = -1.0;
    double airborneAt = -1.0;
    float lowestAfterClimb = 1e9f;
    float highest = -1e9f;
    float fastest = 0.0f;
    float closestFirst = 1e9f;
    double reachedAt = -1.0;
    float farthestAway = 0.0f;
    double awayAt = -1.0;
    float closestBack = 1e9f;
    double backAt = -1.0;
    double begin = -1.0;
    pilot->onStep = [&](ai::test::BotDriverStep& step) {
        if (begin < 0.0)
            begin = step.gameTime;
        const double t = step.gameTime - begin;
        flew = h->planeFlyTo(step.view.bot, target, 1.0f, 30.0f) && flew;
        if (!pointKept && h->botFlightState(step.view.bot, takeoff) == 0)
            pointKept = takeoff[0] != 0.0f || takeoff[1] != 0.0f || takeoff[2] != 0.0f;
        if (airborneAt < 0.0 && h->botFlightState(step.view.bot, nullptr) == 1)
            airborneAt = t;
        const math::Vec3 at = step.vehicle->getAbsolutePosition();
        const float height = at.y - h->aerialGround(at.x, at.z);
        fastest = std::max(fastest, velocityOf(step.vehicle).length());
        highest = std::max(highest, height);
        if (liftedAt < 0.0 && height > 10.0f)
            liftedAt = t;
        if (liftedAt >= 0.0)
            lowestAfterClimb = std::min(lowestAfterClimb, height);
        const float distance = across(at);
        if (reachedAt < 0.0) {
            closestFirst = std::min(closestFirst, distance);
            if (airborneAt >= 0.0 && distance < 150.0f)
                reachedAt = t;
        } else if (awayAt < 0.0) {
            closestFirst = std::min(closestFirst, distance);
            farthestAway = std::max(farthestAway, distance);
            if (distance > 500.0f)
                awayAt = t;
        } else if (backAt < 0.0) {
            farthestAway = std::max(farthestAway, distance);
            closestBack = std::min(closestBack, distance);
            if (distance < 150.0f)
                backAt = t;
        }
    };
    const bool back = drive([&] { return backAt >= 0.0; }, 300.0);
    std::printf("plane: lifted 10 m at %.1f s, airborne flag at %.1f s, fastest %.1f m/s, highest %.0f m, "
                "within 150 m of its target at %.1f s (closest %.0f m), beyond 500 m at %.1f s (farthest %.0f m), "
                "back within %.0f m at %.1f s, lowest after the climb %.1f m\n",
                liftedAt, airborneAt, fastest, highest, reachedAt, closestFirst, awayAt, farthestAway, closestBack,
                backAt, lowestAfterClimb);
    EXPECT_TRUE(flew);
    EXPECT_TRUE(pointKept) << "no take-off point while on the ground";
    const math::Vec3 kept(takeoff[0], takeoff[1], takeoff[2]);
    const math::Vec3 expected = start + ahead * 500.0f + math::Vec3(0.0f, 200.0f, 0.0f);
    EXPECT_LT((kept - expected).length(), 2.0f) << "take-off point " << kept.x << " " << kept.y << " " << kept.z;
    EXPECT_GE(liftedAt, 0.0) << "the plane never left the ground";
    EXPECT_GE(airborneAt, 0.0) << "the bot's airborne flag was never set";
    EXPECT_GE(reachedAt, 0.0) << "it came no closer than " << closestFirst << " m to its target";
    EXPECT_GE(awayAt, 0.0) << "after the target it flew no farther than " << farthestAway << " m from it";
    EXPECT_TRUE(back) << "it came back no closer than " << closestBack << " m";
    EXPECT_GT(lowestAfterClimb, 5.0f) << "after its climb it came within " << lowestAfterClimb
                                      << " m of the ground";
    // The watching client's copy flies back with it (at 70 m/s a copy
    // trails its plane by a few steps).
    math::Vec3 seen;
    ASSERT_TRUE(lastCopy(plane, seen)) << "the watching client made no copy of the plane";
    const math::Vec3 now = plane->getAbsolutePosition();
    EXPECT_LT((seen - now).length(), 60.0f) << "copy at " << seen.x << " " << seen.y << " " << seen.z << ", plane at "
                                            << now.x << " " << now.y << " " << now.z;
    EXPECT_GT(seen.y - h->aerialGround(seen.x, seen.z), 50.0f) << "the copy is not up in the air";
}

// Once the sample plane is up (its bot's steering flies it toward a target
// far ahead, airborne flag set), each of its control inputs held at +0.5
// for 0.4 s turns it as the plane steering counts on: the pitch input noses
// it down, the roll input lowers its right side, the turn input turns it to
// the right. Between the pulses the steering flies it level again.
TEST_F(FlightServerTest, ThePlanesControlInputsTurnItTheWayItsSteeringCountsOn)
{
    std::string why;
    ai::test::BotDriver* pilot = startFlightRange(why);
    if (!pilot && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(pilot, nullptr) << why;
    ASSERT_TRUE(seatBot(*pilot, "sample_plane", 0, why)) << why;
    world::IObject* plane = pilot->player->getVehicle();
    ASSERT_NE(plane, nullptr);
    const ai::test::BotmindTestHooks* h = hooks();
    const math::Vec3 start = plane->getAbsolutePosition();
    const float target[3] = {start.x, 150.0f, start.z + 2000.0f};

    struct Pulse {
        int input;
        const char* name;
        math::Mat4 before;
        math::Mat4 after;
        bool started = false;
        bool done = false;
    } pulses[] = {{game::PIPitch, "pitch", {}, {}}, {game::PIRoll, "roll", {}, {}}, {game::PIYaw, "turn", {}, {}}};
    constexpr double kPulse = 0.4;
    constexpr double kBetween = 3.0;
    double upAt = -1.0;
    pilot->onStep = [&](ai::test::BotDriverStep& step) {
        const math::Vec3 at = step.vehicle->getAbsolutePosition();
        if (upAt < 0.0) {
            h->planeFlyTo(step.view.bot, target, 1.0f, 30.0f);
            if (h->botFlightState(step.view.bot, nullptr) == 1 && at.y - h->aerialGround(at.x, at.z) > 80.0f)
                upAt = step.gameTime;
            return;
        }
        const double t = step.gameTime - upAt;
        for (int i = 0; i < 3; ++i) {
            Pulse& pulse = pulses[i];
            const double from = kBetween * (i + 1);
            if (t < from || pulse.done)
                continue;
            if (t < from + kPulse) {
                if (!pulse.started) {
                    pulse.before = step.vehicle->getTransformation();
                    pulse.started = true;
                }
                for (int input : {game::PIPitch, game::PIRoll, game::PIYaw})
                    step.inputs.values[input] = input == pulse.input ? 0.5f : 0.0f;
                step.inputs.values[game::PIThrottle] = 1.0f;
                return;
            }
            pulse.after = step.vehicle->getTransformation();
            pulse.done = true;
        }
        h->planeFlyTo(step.view.bot, target, 1.0f, 30.0f);
    };
    ASSERT_TRUE(drive([&] { return pulses[2].done; }, 150.0))
        << (upAt < 0.0 ? "the plane never got 80 m up with its airborne flag set" : "the pulses did not end");
    const Pulse& pitch = pulses[0];
    const Pulse& roll = pulses[1];
    const Pulse& turn = pulses[2];
    EXPECT_LT(pitch.after.getRow(2).y - pitch.before.getRow(2).y, -0.05f) << "the nose did not go down";
    EXPECT_LT(roll.after.getRow(0).y - roll.before.getRow(0).y, -0.05f) << "the right side did not go down";
    EXPECT_GT(math::Vec3::dot(turn.after.getRow(2), turn.before.getRow(0)), 0.02f) << "it did not turn right";
}

} // namespace
