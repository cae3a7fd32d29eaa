// The soldier's lob on the whole server in process: a soldier bot driven
// by the test takes its kit's grenade, aims it with the AimAt statement's
// solution and the look steering, and throws it.

#include "tests/AI/Support/BotDriver.h"

#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/IFireArm.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>

namespace aiming_lob {

class AimingLobServerTest : public ai::test::BotDriverTest {
protected:
    AimingLobServerTest() : BotDriverTest("qv_aiming_lob") {}
};

// The soldier takes his kit's grenade and aims it at the carrier beside
// his team's spawn, about 17 m off to the side: the AimAt's look inputs
// turn his body, and with it the grenade's fire transform, on to the
// solution's heading. (The throw's elevation is not checked: the grenade's
// fire transform takes the hand's, which does not pitch with the look on
// the server.)
TEST_F(AimingLobServerTest, ASoldierBotTurnsItsGrenadeOnToTheSolution)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    std::string why;
    ai::test::BotDriver* thrower = addDriver(why);
    if (!thrower && why == "the game registers no effector in this build")
        GTEST_SKIP() << why;
    ASSERT_NE(thrower, nullptr) << why;
    world::IObject* soldier = thrower->player->getVehicle();
    ASSERT_TRUE(makeDrivenKind(soldier, why)) << why;
    world::IObject* carrier = findVehicle("sample_carrier", soldier->getAbsolutePosition());
    ASSERT_NE(carrier, nullptr);
    const float apart = (carrier->getAbsolutePosition() - soldier->getAbsolutePosition()).length();
    ASSERT_LT(apart, 25.0f) << "within the grenade's reach";

    // The grenade's key for half a second, then released.
    thrower->onStep = [&](ai::test::BotDriverStep& step) {
        step.inputs.values[game::PIWeaponSelect4] = step.step < 15 ? 1.0f : 0.0f;
    };
    drive([] { return false; }, 1.5);
    auto* body = dynamic_cast<game::Soldier*>(soldier);
    ASSERT_NE(body, nullptr);
    world::IObject* inHands = body->getItemInHands();
    ASSERT_TRUE(inHands && inHands->getTemplate());
    ASSERT_EQ(inHands->getTemplate()->getName(), "sample_grenade");

    const int target = aiObjectOf(carrier)->getKnowledge(thrower->team, false);
    ASSERT_TRUE(h->aimStart(thrower->playerId, target, 1.0f));
    std::ostringstream trace;
    ai::test::AimStepView first, last;
    bool solvedOnce = false;
    bool firstSeen = false;
    thrower->onStep = [&](ai::test::BotDriverStep& step) {
        ai::test::AimStepView view;
        const bool solved = step.hooks.aimStep(step.playerId, 0.5f, &view);
        if (!firstSeen) {
            first = view;
            firstSeen = true;
        }
        solvedOnce = solvedOnce || solved;
        last = view;
        if (step.step % 5 == 0) {
            char line[320];
            std::snprintf(line, sizeof line,
                          "step %d solved %d speed %.1f yaw %.4f pitch %.4f inputs %.3f %.3f fire forward %.3f "
                          "%.3f %.3f\n",
                          step.step, solved, view.muzzleSpeed, view.yawError, view.pitchError, view.horizontal,
                          view.vertical, view.forward[0], view.forward[1], view.forward[2]);
            trace << line;
        }
    };
    drive([&] { return solvedOnce && std::fabs(last.yawError) < 0.05f; }, 8.0);
    thrower->onStep = nullptr;
    h->aimEnd(thrower->playerId);
    // The grenade's own values reached the solver (20 m/s, no drag), the
    // solver found a throw, and the body turned the fire transform on to it
    // from well off to the side.
    EXPECT_FLOAT_EQ(last.muzzleSpeed, 20.0f);
    EXPECT_FLOAT_EQ(last.drag, 0.0f);
    EXPECT_TRUE(solvedOnce) << trace.str();
    EXPECT_GT(std::fabs(first.yawError), 0.3f) << trace.str();
    EXPECT_LT(std::fabs(last.yawError), 0.05f) << trace.str();
    const math::Vec3 facing = soldier->getAbsoluteTransformation().getRow(2);
    EXPECT_GT(facing.x * last.direction[0] + facing.z * last.direction[2], 0.9f * std::sqrt(last.direction[0] * last.direction[0] + last.direction[2] * last.direction[2]))
        << "the body faces the throw";
}

} // namespace aiming_lob
