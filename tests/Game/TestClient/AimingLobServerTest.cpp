// The soldier's lob on the whole server in process: a soldier bot driven
// by the test takes its kit's grenade, aims it with the AimAt statement's
// solution and the look steering, and throws it on to its target.

#include "tests/AI/Support/BotDriver.h"

#include "Game/Objects/Game/Soldier.h"
#include "Game/Objects/Weapons/IFireArm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace aiming_lob {

class AimingLobServerTest : public ai::test::BotDriverTest {
protected:
    AimingLobServerTest() : BotDriverTest("qv_aiming_lob") {}
};

// The soldier takes his kit's grenade and lobs it at the carrier beside
// his team's spawn, about 17 m off to the side and out of his sight: the
// aiming wrapper solves the high arc, the AimAt's look inputs turn his
// view, and with it the grenade's fire transform, on to its heading and
// elevation. He then throws, still aiming through the pull-back, and the
// grenade comes down within 3.5 m of the point the wrapper aimed at.
TEST_F(AimingLobServerTest, ASoldierBotLobsItsGrenadeOnToTheCarrier)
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
    ASSERT_TRUE(h->lobStart(thrower->playerId, target, 1.0f));
    std::ostringstream trace;
    ai::test::AimStepView first, last;
    bool solvedOnce = false;
    bool firstSeen = false;
    // Steps of fire pressed once the view is on the solution (-1: not yet).
    int throwStep = -1;
    thrower->onStep = [&](ai::test::BotDriverStep& step) {
        ai::test::AimStepView view;
        const bool solved = step.hooks.aimStep(step.playerId, 0.5f, &view);
        if (!firstSeen) {
            first = view;
            firstSeen = true;
        }
        solvedOnce = solvedOnce || solved;
        last = view;
        const bool onIt = solved && std::fabs(view.yawError) < 0.05f && std::fabs(view.pitchError) < 0.05f;
        if (throwStep < 0 && onIt)
            throwStep = step.step;
        // A short press: the grenade goes when the pull-back and the launch
        // delay have passed, at full strength.
        step.inputs.values[game::PIFire] = throwStep >= 0 && step.step < throwStep + 3 ? 1.0f : 0.0f;
        if (step.step % 5 == 0) {
            char line[320];
            std::snprintf(line, sizeof line,
                          "step %d solved %d speed %.1f yaw %.4f pitch %.4f inputs %.3f %.3f fire forward %.3f "
                          "%.3f %.3f solution %.3f %.3f %.3f\n",
                          step.step, solved, view.muzzleSpeed, view.yawError, view.pitchError, view.horizontal,
                          view.vertical, view.forward[0], view.forward[1], view.forward[2], view.direction[0],
                          view.direction[1], view.direction[2]);
            trace << line;
        }
    };
    // Up to 8 s of game time to turn on to the solution (the turn from
    // facing away takes about 3 s), then the throw's pull-back and launch
    // delay (0.9 s).
    auto grenade = [&]() -> world::IObject* {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects())
            if (world::IObject* o = entry.second;
                o && o->getTemplate() && o->getTemplate()->getName() == "sample_thrown_grenade")
                return o;
        return nullptr;
    };
    drive([&] { return grenade() != nullptr; }, 10.0);
            ASSERT_TRUE(solvedOnce) << trace.str();
    ASSERT_GE(throwStep, 0) << "the view never came on to the solution\n" << trace.str();
    world::IObject* thrown = grenade();
    ASSERT_NE(thrown, nullptr) << trace.str();
    // The grenade's own values reached the solver (20 m/s, no drag), and the
    // view turned on to the throw from well off to the side.
    EXPECT_FLOAT_EQ(last.muzzleSpeed, 20.0f);
    EXPECT_FLOAT_EQ(last.drag, 0.0f);
    EXPECT_GT(std::fabs(first.yawError), 0.3f) << trace.str();
    const math::Vec3 aimed(last.predicted[0], last.predicted[1], last.predicted[2]);
    const world::ObjectHandlePtr handle(thrown->getHandle());
    thrower->onStep = nullptr;
    h->aimEnd(thrower->playerId);

    // Where it comes down: the first point of its fall through the aimed
    // point's height, or where it comes to rest above that height (on the
    // hull), whichever comes first. The fuse is 3.5 s.
    std::ostringstream flight;
    math::Vec3 previous = thrown->getAbsolutePosition();
    float apex = previous.y;
    int still = 0;
    bool landed = false;
    math::Vec3 landing;
    int frames = 0;
    drive(
        [&] {
            world::IObject* g = handle.get();
            if (!g || landed)
                return true;
            const math::Vec3 at = g->getAbsolutePosition();
            apex = std::max(apex, at.y);
            if (frames++ % 5 == 0)
                flight << "at " << at.x << " " << at.y << " " << at.z << "\n";
            if (at.y <= aimed.y && previous.y > aimed.y) {
                const float t = (previous.y - aimed.y) / (previous.y - at.y);
                landing = previous + (at - previous) * t;
                landed = true;
            } else if (at.y < apex - 1.0f && (at - previous).length() < 0.01f) {
                // Two frames without moving, well down from the top.
                if (++still >= 2) {
                    landing = at;
                    landed = true;
                }
            } else {
                still = 0;
            }
            previous = at;
            return landed;
        },
        4.0);
    ASSERT_TRUE(landed) << flight.str();
    const float dx = landing.x - aimed.x, dz = landing.z - aimed.z;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 3.5f)
        << "aimed at " << aimed.x << " " << aimed.y << " " << aimed.z << ", came down at " << landing.x << " "
        << landing.y << " " << landing.z << "\n"
        << flight.str() << trace.str();
}

} // namespace aiming_lob
