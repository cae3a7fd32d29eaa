// Aiming at a moving target on the whole server in process: one bot drives
// the level's carrier at 8 m/s with the car steering, another in the
// mounted gun leads it with the AimAt statement's solution, fires while
// Precision holds, and the game's real bullets hit the carrier on the move.

#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/FlatDistance.h"

#include "ServerJoinFixture.h"

#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Physics/IPhysicsNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace aiming_lead {

// The mounted gun, 150 m from the level's carrier (at -12/0.5/-30), which
// drives off along +z: the line of sight crosses its way at about 56
// degrees.
const math::Vec3 kNestAt(-95.0f, 0.5f, 95.0f);
// The carrier's way: 90 m straight ahead of where it stands.
const math::Vec3 kCarrierGoal(-12.0f, 0.5f, 60.0f);
// The speed the driver asks for; the gun takes the carrier on from
// kMovingSpeed and fires only while it keeps that speed.
constexpr float kCarrierSpeed = 8.0f;
constexpr float kMovingSpeed = 7.0f;
// Where the gun takes it on: past the shop front in its way (at z = -24),
// which it brushes.
constexpr float kTakenOnAtZ = -15.0f;
// The car steering's analysis and steer in the hooks.
constexpr int kCar = 2;

using ai::test::flatDistance;

class AimingLeadServerTest : public ai::test::BotDriverTest {
protected:
    AimingLeadServerTest() : BotDriverTest("qv_aiming_lead") {}

    // The nest in the test's copy of the co-op layout, facing the middle of
    // the carrier's course (its mount turns 60 degrees either way of its
    // front).
    static void placeNest()
    {
        std::ofstream(
            std::filesystem::path("mods/qv7300/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"),
            std::ios::app)
            << "\nObject.create sample_mg_nest\nObject.absolutePosition " << kNestAt.x << "/" << kNestAt.y << "/"
            << kNestAt.z << "\nObject.rotation 130/0/0\n";
    }
};

TEST_F(AimingLeadServerTest, ANestBotLeadsTheCarrierDrivenAtEightMetresASecondAndHitsIt)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    placeNest();
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    const std::filesystem::path watcherOut = std::filesystem::absolute("watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "150", "--mod",
                             std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher", "--level"},
                            watcherOut, false);
    ASSERT_GT(watcher.pid(), 0);
    std::string seen;
    ASSERT_TRUE(run([&] {
        seen = game::test::readFile(watcherOut);
        return joinTestCountLines(seen, "level loaded") >= 1;
    }, 60.0)) << seen.substr(0, 3000);

    std::string why;
    ai::test::BotDriver* gunner = addDriver(why);
    if (!gunner && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(gunner, nullptr) << why;
    ai::test::BotDriver* driver = addDriver(why);
    ASSERT_NE(driver, nullptr) << why;
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    ASSERT_TRUE(seatBot(*driver, carrier, 0, why)) << why;
    ASSERT_TRUE(seatBot(*gunner, "sample_mg_nest", 0, why)) << why;
    physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
    ASSERT_NE(node, nullptr);
    auto* armor = dynamic_cast<game::ArmorGLComp*>(game::findArmor(carrier));
    ASSERT_NE(armor, nullptr);

    // The driver: the car's path analysis and steer towards the goal at
    // 8 m/s, as the movement interpreter drives it.
    std::ostringstream driveTrace;
    const float goal[3] = {kCarrierGoal.x, kCarrierGoal.y, kCarrierGoal.z};
    driver->onStep = [&](ai::test::BotDriverStep& step) {
        const math::Vec3 p = step.vehicle->getAbsolutePosition();
        const float distance = flatDistance(p, kCarrierGoal);
        float result[4] = {};
        const float wx = (kCarrierGoal.x - p.x) / std::max(distance, 0.001f);
        const float wz = (kCarrierGoal.z - p.z) / std::max(distance, 0.001f);
        if (step.hooks.groundAnalysePath(step.playerId, kCar, wx, wz, distance, goal, result) && result[0] != 666.0f)
            step.hooks.groundSteer(step.playerId, kCar, kCarrierSpeed, result);
        if (step.step % 10 == 0) {
            char line[240];
            std::snprintf(line, sizeof line, "drive %d at %.1f %.1f dir %.0f angle %.3f limit %.2f throttle %.2f speed %.2f\n",
                          step.step, p.x, p.z, result[0], result[1], result[3], step.inputs.values[game::PIThrottle],
                          node->getVelocity().length());
            driveTrace << line;
        }
    };
    auto flatSpeed = [&] {
        const math::Vec3 v = node->getVelocity();
        return std::sqrt(v.x * v.x + v.z * v.z);
    };
    // The carrier gets up to speed and past the shop front before the gun
    // takes it on; its hit points count from then.
    ASSERT_TRUE(drive([&] { return flatSpeed() > kMovingSpeed && carrier->getAbsolutePosition().z > kTakenOnAtZ; },
                      20.0))
        << "the carrier reached " << flatSpeed() << " m/s\n" << driveTrace.str();
    const float full = armor->getHitPoints();

    const int target = aiObjectOf(carrier)->getKnowledge(gunner->team, false);
    ASSERT_TRUE(h->aimStart(gunner->playerId, target, 1.0f));
    // The gunner: the aim's frame every step, the trigger held while
    // Precision holds. What the solution leads by is measured along the
    // carrier's way against where the carrier stands in that step.
    int shots = 0;
    int leadFrames = 0;
    float leadError = 0.0f;
    float lowestSpeedFiring = 1e9f;
    ai::test::AimStepView last;
    std::ostringstream trace;
    gunner->onStep = [&](ai::test::BotDriverStep& step) {
        ai::test::AimStepView view;
        const bool solved = step.hooks.aimStep(step.playerId, 0.5f, &view);
        const math::Vec3 velocity = node->getVelocity();
        const math::Vec3 at = carrier->getAbsolutePosition();
        const float flight = static_cast<float>(view.impactTime - step.gameTime);
        const math::Vec3 predicted(view.predicted[0], view.predicted[1], view.predicted[2]);
        const math::Vec3 way = velocity.length() > 0.1f ? velocity * (1.0f / velocity.length()) : math::Vec3();
        const float lead = math::Vec3::dot(predicted - at, way);
        if (step.step % 5 == 0) {
            char line[320];
            std::snprintf(line, sizeof line,
                          "step %d solved %d yaw %.4f pitch %.4f precise %d speed %.2f flight %.3f lead %.2f "
                          "(expected %.2f) carrier %.1f %.1f\n",
                          step.step, solved, view.yawError, view.pitchError, view.precise, velocity.length(),
                          flight, lead, velocity.length() * flight, at.x, at.z);
            trace << line;
        }
        if (solved && view.precise) {
            ++leadFrames;
            leadError = std::max(leadError, std::fabs(lead - velocity.length() * flight));
            lowestSpeedFiring = std::min(lowestSpeedFiring, flatSpeed());
            ++shots;
        }
        step.inputs.values[game::PIFire] = view.precise ? 1.0f : 0.0f;
        last = view;
    };
    // A few hits: the watcher's copy gets the hit points in steps of about
    // 2 (a 500-point armor sent in a byte).
    const bool hit = drive([&] { return shots > 0 && armor->getHitPoints() < full - 5.0f; }, 15.0);
    ASSERT_TRUE(hit) << trace.str();
    const float speedAtHit = flatSpeed();
    gunner->onStep = nullptr;
    driver->onStep = nullptr;
    h->aimEnd(gunner->playerId);

    // The gun fired only on a carrier at speed, its solution leading the
    // carrier by the speed times the bullet's flight (the gun's 600 m/s
    // over about 140 m: some 0.8 m ahead), and it hit on the move.
    EXPECT_GT(shots, 0);
    EXPECT_GT(lowestSpeedFiring, kMovingSpeed) << trace.str();
    EXPECT_GT(speedAtHit, kMovingSpeed) << trace.str();
    EXPECT_GT(leadFrames, 0);
    EXPECT_LT(leadError, 0.25f) << trace.str();
    EXPECT_FLOAT_EQ(last.muzzleSpeed, 600.0f);

    // The watcher saw the gun's bullets start at the nest and its copy of
    // the moving carrier lose hit points.
    auto shotsSeen = [&] {
        int count = 0;
        std::istringstream lines(seen);
        for (std::string l; std::getline(lines, l);) {
            math::Vec3 at;
            const std::size_t from = l.find(" at ");
            if (l.find(" created template ") != std::string::npos && from != std::string::npos &&
                std::sscanf(l.c_str() + from, " at %f %f %f", &at.x, &at.y, &at.z) == 3 &&
                (at - kNestAt).length() < 3.0f)
                ++count;
        }
        return count;
    };
    auto lowestSeen = [&] {
        const std::string format = "hitpoints " + std::to_string(testclient::kLevelCarrierId) + " %d";
        int lowest = -1;
        std::istringstream lines(seen);
        for (std::string l; std::getline(lines, l);) {
            int hitPoints = 0;
            if (std::sscanf(l.c_str(), format.c_str(), &hitPoints) == 1 && (lowest < 0 || hitPoints < lowest))
                lowest = hitPoints;
        }
        return lowest;
    };
    run([&] {
        seen = game::test::readFile(watcherOut);
        const int lowest = lowestSeen();
        return shotsSeen() > 0 && lowest >= 0 && lowest < static_cast<int>(full);
    }, 10.0);
    EXPECT_GT(shotsSeen(), 0) << seen.substr(0, 4000);
    EXPECT_GE(lowestSeen(), 0) << seen.substr(0, 4000);
    EXPECT_LT(lowestSeen(), static_cast<int>(full)) << seen.substr(0, 4000);
    EXPECT_EQ(seen.find("stream failed"), std::string::npos) << seen.substr(seen.find("stream failed"), 200);
}

} // namespace aiming_lead
