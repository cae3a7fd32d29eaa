// Aiming on the whole server in process: a bot driven by the test aims the
// mounted gun with the AimAt statement's solution and the look steering,
// fires while Precision holds, and the game's real bullets hit.

#include "tests/AI/Support/BotDriver.h"

#include "ServerJoinFixture.h"

#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// The mounted gun 150 m from the level's carrier (at -12/0.5/-30).
const math::Vec3 kNestAt(-95.0f, 0.5f, 95.0f);

class AimingServerTest : public ai::test::BotDriverTest {
protected:
    AimingServerTest() : BotDriverTest("qv_aiming") {}

    // The nest in the test's copy of the co-op layout, the carrier 50
    // degrees to its left (its mount turns 60 degrees either way of its
    // front), so the gun turns on to it before it fires.
    static void placeNest()
    {
        std::ofstream(
            std::filesystem::path("mods/qv7300/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"),
            std::ios::app)
            << "\nObject.create sample_mg_nest\nObject.absolutePosition " << kNestAt.x << "/" << kNestAt.y << "/"
            << kNestAt.z << "\nObject.rotation 96/0/0\n";
    }
};

TEST_F(AimingServerTest, ANestBotAimsAtTheCarrier150MetresAwayAndItsBulletsHitIt)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    placeNest();
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    // The watching client: the test client program with the level loaded,
    // over UDP.
    const std::filesystem::path watcherOut = std::filesystem::absolute("watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "120", "--mod",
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
    ASSERT_TRUE(seatBot(*gunner, "sample_mg_nest", 0, why)) << why;
    world::IObject* nest = gunner->player->getVehicle();
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    EXPECT_NEAR((carrier->getAbsolutePosition() - nest->getAbsolutePosition()).length(), 150.0f, 3.0f);
    auto* armor = dynamic_cast<game::ArmorGLComp*>(game::findArmor(carrier));
    ASSERT_NE(armor, nullptr);
    const float full = armor->getHitPoints();
    const int target = aiObjectOf(carrier)->getKnowledge(gunner->team, false);
    ASSERT_TRUE(h->aimStart(gunner->playerId, target, 1.0f));

    // Every step: the aim's frame (its look inputs written into the bot's
    // record), and the trigger held while Precision holds.
    int precise = 0;
    int firstPrecise = -1;
    ai::test::AimStepView last;
    std::ostringstream trace;
    gunner->onStep = [&](ai::test::BotDriverStep& step) {
        ai::test::AimStepView view;
        const bool solved = step.hooks.aimStep(step.playerId, 0.5f, &view);
        if (step.step % 5 == 0) {
            char line[320];
            std::snprintf(line, sizeof line,
                          "step %d solved %d pitch %.4f yaw %.4f inputs %.3f %.3f precise %d speed %.1f "
                          "gravity %.2f forward %.3f %.3f %.3f missing %d weapon %d\n",
                          step.step, solved, view.pitchError, view.yawError, view.vertical, view.horizontal,
                          view.precise, view.muzzleSpeed, view.gravityModifier, view.forward[0], view.forward[1],
                          view.forward[2], view.missing, view.weaponIndex);
            trace << line;
        }
        if (view.precise && firstPrecise < 0)
            firstPrecise = step.step;
        precise += view.precise ? 1 : 0;
        step.inputs.values[game::PIFire] = view.precise ? 1.0f : 0.0f;
        last = view;
    };
    const bool hit = drive([&] { return armor->getHitPoints() < full; }, 15.0);
    ASSERT_TRUE(hit) << trace.str();
    // The gun's own ballistic values reached the solver, the mount turned
    // from facing away on to the solution, and fire began only then.
    EXPECT_FLOAT_EQ(last.muzzleSpeed, 600.0f);
    EXPECT_FLOAT_EQ(last.gravityModifier, 1.0f);
    EXPECT_LT(std::fabs(last.yawError), 0.01f) << trace.str();
    EXPECT_LT(std::fabs(last.pitchError), 0.01f) << trace.str();
    EXPECT_GT(firstPrecise, 5) << trace.str();
    EXPECT_GT(precise, 0);
    gunner->onStep = nullptr;

    // The watcher saw the gun's bullets start at the nest and its copy of
    // the carrier lose hit points.
    auto lowestSeen = [&] {
        int lowest = -1;
        std::istringstream lines(seen);
        for (std::string l; std::getline(lines, l);) {
            int hitPoints = 0;
            if (std::sscanf(l.c_str(), "hitpoints 644 %d", &hitPoints) == 1 && (lowest < 0 || hitPoints < lowest))
                lowest = hitPoints;
        }
        return lowest;
    };
    auto shotsSeen = [&] {
        int shots = 0;
        std::istringstream lines(seen);
        for (std::string l; std::getline(lines, l);) {
            math::Vec3 at;
            const std::size_t from = l.find(" at ");
            if (l.find(" created template ") != std::string::npos && from != std::string::npos &&
                std::sscanf(l.c_str() + from, " at %f %f %f", &at.x, &at.y, &at.z) == 3 &&
                (at - kNestAt).length() < 3.0f)
                ++shots;
        }
        return shots;
    };
    run([&] {
        seen = game::test::readFile(watcherOut);
        const int lowest = lowestSeen();
        return shotsSeen() > 0 && lowest >= 0 && lowest < static_cast<int>(full);
    }, 10.0);
    EXPECT_GT(shotsSeen(), 0) << seen.substr(0, 4000);
    EXPECT_GE(lowestSeen(), 0) << seen.substr(0, 4000);
    EXPECT_LT(lowestSeen(), static_cast<int>(full)) << seen.substr(0, 4000);
}

} // namespace
