// The special fire components on a real firearm: the thrown weapon's pull
// back, launch delay and held strength; placed charges, the switch to the
// detonator after the last one and the detonation; the laser painter's
// marked line; the spawn-object weapon's fall test.

#include "ThrowingFixture.h"

#include "Game/Objects/Weapons/FireComponents/ExplosivesFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/LPFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/ThrownFireCompRuntime.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Physics/IPhysicsNode.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Drives a rifle template, dressed up by script with one fire component at a time, through
// presses, releases and single ticks, and checks the states, projectiles and strengths that
// result. SetUp gives the rifle a grenade to launch; arm() then adds the component under test,
// builds the weapon and puts it in the player's hands, so it has to come before fire(), act() or
// stepsUntilState(). From there act() feeds input in, stepsUntilState() lets time pass, and fire()
// and projectiles() read the outcome. The player and the current weapon are shared by these
// helpers, and TearDown detaches whatever weapon is still held.
class SpecialFireRuntimeTest : public firearmtest::ThrowingFixture {
protected:
    SpecialFireRuntimeTest() : ThrowingFixture("grenade") {}

    void SetUp() override
    {
        // The base SetUp comes first because the script below needs the template system it
        // prepares; the grenade is created before the rifle names it as its projectile.
        ThrowingFixture::SetUp();
        run("ObjectTemplate.create GenericProjectile grenade\n"
            "ObjectTemplate.timeToLive CRD_NONE/60/0/0\n"
            "ObjectTemplate.hasMobilePhysics 1\n"
            "ObjectTemplate.hasCollisionPhysics 1\n"
            "ObjectTemplate.physicsType Point\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate grenade\n"
            "ObjectTemplate.velocity 20\n");
        core::setTick(100);
    }
    void TearDown() override
    {
        // The weapon is null when a test has already detached it itself, as the held throw test
        // does after each of its cases.
        if (weapon)
            weapon->detach(&player, nullptr);
        ThrowingFixture::TearDown();
    }

    // The script runs before makeWeapon() so that the new weapon is built from the finished
    // template. Its lines apply to the rifle because activeSafe makes that the active template
    // again. Calling this twice replaces the pointer, so an earlier weapon must be detached first.
    game::GenericFireArm* arm(const std::string& script)
    {
        run("ObjectTemplate.activeSafe GenericFireArm rifle\n" + script);
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
        weapon->select();
        return weapon;
    }
    game::IFireComp* fire() const
    {
        // The cast is unchecked and relies on kIdFireComp naming an IFireComp. Tests that need the
        // concrete component go on with a dynamic_cast and assert that it is not null.
        return static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
    }
    void act(int input, int action)
    {
        // The action carries no input of its own, so the player's current input has to be set
        // before the weapon handles it.
        player.currentInput = input;
        weapon->handleAction(action, &player);
    }
    std::vector<world::IObject*> projectiles() { return thrown(); }
    // Steps until the fire state is the one wanted; the steps taken (-1:
    // never within the limit).
    int stepsUntilState(int state, int limit = 200)
    {
        for (int n = 1; n <= limit; ++n) {
            // The step comes before the look at the state, so a state already reached before the
            // call does not count and the smallest answer is 1.
            step(weapon);
            if (fire()->getFireState() == state)
                return n;
        }
        return -1;
    }

    firearmtest::FireArmPlayer player{"p", 0, 1};
    game::GenericFireArm* weapon = nullptr;
};

TEST_F(SpecialFireRuntimeTest, AThrowPullsBackSixTicksThenWaitsItsLaunchDelay)
{
    // The delay of 0.5 seconds is 15 ticks at 30 ticks a second, which is the second count
    // expected below. Each count starts anew, so the shot falls on tick 6 + 15 = 21 after the
    // press.
    arm("ObjectTemplate.createComponent ThrownFireComp\nObjectTemplate.fire.fireLaunchDelay 0.5\n"
        "ObjectTemplate.createComponent DefaultAmmoComp\n");
    act(io::PIFire, game::ECEPressed);
    ASSERT_EQ(fire()->getFireState(), game::FSStartDelayElapsed) << "a press pulls back at once";
    EXPECT_EQ(stepsUntilState(game::FSLaunchDelay), 6);
    EXPECT_EQ(stepsUntilState(game::FSShooting), 15);
    ASSERT_EQ(projectiles().size(), 1u);
    EXPECT_FALSE(weapon->getFlags() & world::OFIsVisible) << "the weapon is hidden once thrown";
    // The speed is read in the same tick as the launch, before further steps can change it.
    physics::IPhysicsNode* node = physics::getPhysicsNode(projectiles().front());
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(node->getVelocity().length(), 20.0f, 1e-3f) << "a plain throw has full strength";
    EXPECT_GT(stepsUntilState(game::FSIdle), 0);
    EXPECT_EQ(weapon->getMagazineRounds(0), 29) << "the pull back counts the round";
}

TEST_F(SpecialFireRuntimeTest, AThrowHeldOnTheAlternateInputBuildsUpStrength)
{
    struct Case {
        int heldTicks;
        float strength;
        float shown;
    };
    // Strength grows by a thirtieth per held tick and stops at 1: 15 ticks give 15/30 = 0.5, and
    // 40 ticks would give 1.33 but give 1. The value shown on the weapon stops slightly lower, at
    // 0.99.
    for (const Case c : {Case{15, 0.5f, 0.5f}, Case{40, 1.0f, 0.99f}}) {
        SCOPED_TRACE(c.heldTicks);
        arm("ObjectTemplate.createComponent ThrownFireComp\nObjectTemplate.fire.altFireInput PIAltFire\n"
            "ObjectTemplate.createComponent DefaultAmmoComp\n");
        auto* thrown = dynamic_cast<game::ThrownFireCompRuntime*>(fire());
        ASSERT_NE(thrown, nullptr);
        act(io::PIAltFire, game::ECEPressed);
        for (int n = 0; n < c.heldTicks; ++n)
            step(weapon);
        // Both holds outlast the six ticks of a plain pull back, so being in this state still is
        // the work of the held input and not of the timer.
        EXPECT_EQ(fire()->getFireState(), game::FSStartDelayElapsed) << "holding keeps the pull back";
        EXPECT_NEAR(thrown->getStrength(), c.strength, 1e-5f);
        EXPECT_NEAR(weapon->getThrowStrength(), c.shown, 1e-5f);
        // The first case's grenade may still be there in the second pass, so the launch is checked
        // as one more than before.
        const std::size_t before = projectiles().size();
        act(io::PIAltFire, game::ECEReleased);
        ASSERT_GT(stepsUntilState(game::FSShooting), 0);
        ASSERT_EQ(projectiles().size(), before + 1);
        physics::IPhysicsNode* node = physics::getPhysicsNode(projectiles().back());
        ASSERT_NE(node, nullptr);
        // The template's velocity of 20 is scaled by the strength: 10 for the half throw, 20 for
        // the full one.
        EXPECT_NEAR(node->getVelocity().length(), 20.0f * c.strength, 1e-3f);
        stepsUntilState(game::FSIdle);
        EXPECT_FALSE(weapon->hasThrowStrength()) << "the end of the throw clears the strength";
        // The next pass arms a new weapon and overwrites the pointer, and TearDown would then
        // detach the last one only.
        weapon->detach(&player, nullptr);
        weapon = nullptr;
    }
}

TEST_F(SpecialFireRuntimeTest, TheLastChargeSwitchesToTheDetonatorWhichSetsEveryChargeOff)
{
    // One magazine of two rounds makes the second charge the last. The trigger time of 0.5 seconds
    // is the 15 ticks counted below.
    arm("ObjectTemplate.createComponent ExplosivesFireComp\nObjectTemplate.fire.altFireInput PIAltFire\n"
        "ObjectTemplate.fire.triggerChargesTime 0.5\n"
        "ObjectTemplate.createComponent DefaultAmmoComp\nObjectTemplate.ammo.nrOfMags 1\n"
        "ObjectTemplate.ammo.magSize 2\n");
    auto* explosives = dynamic_cast<game::ExplosivesFireCompRuntime*>(fire());
    ASSERT_NE(explosives, nullptr);
    // Handles are kept instead of plain pointers because a detonated charge may be deleted before
    // the final check, which accepts an empty handle.
    std::vector<world::ObjectHandlePtr> placed;
    for (int charge = 0; charge < 2; ++charge) {
        act(io::PIFire, game::ECEPressed);
        ASSERT_EQ(explosives->getChargeCount(), charge + 1);
        placed.emplace_back(projectiles().back()->getHandle());
        EXPECT_EQ(explosives->getMode(), game::ExplosivesFireCompRuntime::ModePlacing)
            << "placing is not switched away from while the shot runs";
        stepsUntilState(game::FSIdle);
        // The change of mode is looked for one tick after the shot has ended, so the component
        // gets an update in the idle state.
        step(weapon);
    }
    EXPECT_EQ(explosives->getMode(), game::ExplosivesFireCompRuntime::ModeDetonator)
        << "the last charge switches to the detonator once its shot ends";
    EXPECT_EQ(weapon->getMagazineRounds(0), 0);
    // The empty weapon still detonates; the charges go off after 15 ticks.
    act(io::PIFire, game::ECEPressed);
    ASSERT_TRUE(explosives->isTriggerPending());
    // After 14 ticks both charges must still be listed; the fifteenth sets them off and empties
    // the list.
    for (int n = 0; n < 14; ++n)
        step(weapon);
    EXPECT_EQ(explosives->getChargeCount(), 2);
    step(weapon);
    EXPECT_EQ(explosives->getChargeCount(), 0);
    for (const world::ObjectHandlePtr& handle : placed) {
        auto* charge = game::asGenericProjectile(handle.get());
        EXPECT_TRUE(!charge || charge->isObjectDestroyed() || charge->isEnded()) << "every charge detonated";
    }
}

TEST_F(SpecialFireRuntimeTest, TheAlternateInputTogglesModesAndAGoneChargeIsNotListed)
{
    // Five rounds leave four after the one charge placed here, so the alternate input can lead
    // back from the detonator to placing.
    arm("ObjectTemplate.createComponent ExplosivesFireComp\nObjectTemplate.fire.altFireInput PIAltFire\n"
        "ObjectTemplate.createComponent DefaultAmmoComp\nObjectTemplate.ammo.nrOfMags 1\n"
        "ObjectTemplate.ammo.magSize 5\n");
    auto* explosives = dynamic_cast<game::ExplosivesFireCompRuntime*>(fire());
    ASSERT_NE(explosives, nullptr);
    act(io::PIAltFire, game::ECEPressed);
    // A toggle is checked after a tick has passed, not straight after the press.
    step(weapon);
    EXPECT_EQ(explosives->getMode(), game::ExplosivesFireCompRuntime::ModePlacing) << "nothing placed: no detonator";
    act(io::PIFire, game::ECEPressed);
    world::IObject* charge = projectiles().back();
    stepsUntilState(game::FSIdle);
    act(io::PIAltFire, game::ECEPressed);
    step(weapon);
    EXPECT_EQ(explosives->getMode(), game::ExplosivesFireCompRuntime::ModeDetonator);
    act(io::PIAltFire, game::ECEPressed);
    step(weapon);
    EXPECT_EQ(explosives->getMode(), game::ExplosivesFireCompRuntime::ModePlacing) << "charges are left to place";
    // A charge whose flight ends leaves the list through its weapon.
    auto* ended = game::asGenericProjectile(charge);
    ASSERT_NE(ended, nullptr);
    ended->endFlight(false);
    EXPECT_EQ(explosives->getChargeCount(), 0);
    // Ending the flight has already taken the charge off the list, so removing it again finds
    // nothing and answers false.
    EXPECT_FALSE(explosives->removeCharge(charge));
}

TEST_F(SpecialFireRuntimeTest, TheLaserPainterMarksAHundredMetreLineAndLaunchesNothing)
{
    arm("ObjectTemplate.createComponent LPFireComp\nObjectTemplate.fire.radioMessageDelay 1\n");
    // A turned and shifted weapon shows that the line follows its transformation: it starts at the
    // translation (1, 2, 3) and runs along row 2, the forward axis.
    math::Mat4 facing;
    facing.setRotationDegrees(90.0f, 0.0f, 0.0f);
    facing.setTranslation(math::Vec3(1.0f, 2.0f, 3.0f));
    weapon->setAbsoluteTransformation(facing);
    act(io::PIFire, game::ECEPressed);
    EXPECT_EQ(fire()->getFireState(), game::FSShooting);
    EXPECT_TRUE(projectiles().empty());
    const math::Vec3 start = fire()->getShotLineStart();
    const math::Vec3 end = fire()->getShotLineEnd();
    EXPECT_NEAR((start - math::Vec3(1.0f, 2.0f, 3.0f)).length(), 0.0f, 1e-4f);
    EXPECT_NEAR((end - start).length(), 100.0f, 1e-3f);
    const math::Vec3 forward = facing.getRow(2);
    // Scaling the 100 metre line by 0.01 gives a vector of length 1 that can be compared with the
    // forward row directly.
    EXPECT_NEAR(((end - start) * 0.01f - forward).length(), 0.0f, 1e-4f);
    auto* painter = dynamic_cast<game::LPFireCompRuntime*>(fire());
    ASSERT_NE(painter, nullptr);
    EXPECT_TRUE(painter->isRadioPending());
    // No tick passes between press and release, so the radio message is still waiting out its
    // delay of 1 and the release cancels it.
    act(io::PIFire, game::ECEReleased);
    EXPECT_FALSE(painter->isRadioPending());
    EXPECT_EQ(fire()->getFireState(), game::FSIdle);
}

TEST_F(SpecialFireRuntimeTest, OnlyASquadLeaderThrowsTheSquadBeacon)
{
    arm("ObjectTemplate.createComponent ThrownSpawnPointComp\nObjectTemplate.createComponent DefaultAmmoComp\n");
    EXPECT_FALSE(fire()->isSelectable());
    act(io::PIFire, game::ECEPressed);
    EXPECT_EQ(fire()->getFireState(), game::FSIdle) << "refused for a squad member";
    // The same weapon is asked again without being armed anew, so leadership is looked up at the
    // time of the question and the press, not stored when the weapon is selected.
    player.squadLeader = true;
    EXPECT_TRUE(fire()->isSelectable());
    act(io::PIFire, game::ECEPressed);
    EXPECT_EQ(fire()->getFireState(), game::FSStartDelayElapsed) << "a leader pulls back";
    // The throw ends without a squad manager: nothing is set and nothing breaks.
    EXPECT_GT(stepsUntilState(game::FSShooting), 0);
    EXPECT_EQ(projectiles().size(), 1u);
    EXPECT_GT(stepsUntilState(game::FSIdle), 0);
    player.squadLeader = false;
}

TEST_F(SpecialFireRuntimeTest, ASpawnObjectWeaponIsNotSelectableWithoutAFallingSoldier)
{
    arm("ObjectTemplate.createComponent SpawnObjectFireComp\n");
    // The player controls no soldier here.
    EXPECT_FALSE(fire()->isSelectable());
    EXPECT_TRUE(projectiles().empty());
}

} // namespace
