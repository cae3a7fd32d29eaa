// Shots of a real firearm with the single-fire and multi-fire runtimes made
// by its script template: projectiles per press and per batch, the shot
// length at a rate, burst refires, the speed cap, the world limit and its
// handles, the notices launched objects get when the weapon goes, the
// weapon-model actions and the barrels fired in turn.

#include "../../GameServer/NeutralGameServer.h"
#include "FireArmTestSupport.h"
#include "FileTestSupport.h"

#include "Core/ClassManager.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Scene/Object/IPlayerControlObject.h"

#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Weapons/AimComponents/DeviationCompRuntime.h"
#include "Game/Objects/Weapons/AimComponents/RecoilCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/MultiFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/SingleFireCompRuntime.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/FireComponents/ExplosivesFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/LPFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/SpawnObjectFireCompRuntime.h"
#include "Game/Objects/Weapons/FireComponents/ThrownSpawnPointCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/ActiveDefenseAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/CamouflageAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/PulseMeterAmmoCompRuntime.h"
#include "Game/Objects/Weapons/AmmoComponents/ReplenishingAmmoCompRuntime.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Base/TemplatePhysicsServices.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PhysicsNodeManager.h"
#include "Physics/PhysicsWorldServices.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class FireShotTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        // The bullet is made first, then the rifle is made active again so that the last two lines
        // go to it. The life of 1.5 seconds matters to the tests about kept handles, and the speed
        // of 800 lies below the cap.
        run("ObjectTemplate.create GenericProjectile bullet\n"
            "ObjectTemplate.timeToLive CRD_NONE/1.5/0/0\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.projectileTemplate bullet\n"
            "ObjectTemplate.velocity 800\n");
    }
    void TearDown() override
    {
        // A test that has already detached its weapon sets the pointer to null, so the weapon is
        // not let go of twice. The detach comes before the base fixture takes its own things down.
        if (weapon)
            weapon->detach(&player, nullptr);
        FireArmFixture::TearDown();
    }

    // A selected weapon of the rifle template held by the player, after the
    // script lines for the rifle.
    game::GenericFireArm* arm(const std::string& script)
    {
        // The script runs before the weapon is made, since the weapon gets its runtimes from the
        // components the template has then. Components stay on the template between calls, so a
        // later arm with an empty script still gives a weapon that fires.
        run("ObjectTemplate.activeSafe GenericFireArm rifle\n" + script);
        weapon = makeWeapon(false);
        weapon->attach(&player, nullptr);
        weapon->select();
        player.currentInput = io::PIFire;
        return weapon;
    }
    game::IFireComp* fire() const
    {
        // Needs an armed weapon. The cast goes to the interface named by the second id.
        return static_cast<game::IFireComp*>(weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
    }
    // These two casts are not checked: the caller must have armed the rifle with the matching
    // component.
    game::SingleFireCompRuntime* single() const { return static_cast<game::SingleFireCompRuntime*>(fire()); }
    game::MultiFireCompRuntime* multi() const { return static_cast<game::MultiFireCompRuntime*>(fire()); }
    // The weapon's step leaves the player's current input at the last one
    // it polled: each action names its input first.
    void press()
    {
        player.currentInput = io::PIFire;
        weapon->handleAction(game::ECEPressed, &player);
    }
    void release()
    {
        player.currentInput = io::PIFire;
        weapon->handleAction(game::ECEReleased, &player);
    }

    // Projectiles of the bullet template that are still in the world, in
    // the order they were made (after the removals of the frame).
    std::vector<world::IObject*> bullets()
    {
        // Carries out pending removals first, so counting also changes the world: a pointer to a
        // removed projectile can be compared afterwards but not followed.
        objects->processDestroyedObjects();
        std::vector<world::IObject*> found;
        for (const auto& entry : objects->getRegisteredObjects()) {
            world::IObject* object = entry.second;
            // Objects that lie in the object cache stay registered without being in the world, so
            // they are left out along with the destroyed ones.
            if (object && !object->isObjectDestroyed() && !(object->getFlags() & world::OFIsLocatedInObjectCache) &&
                object->getTemplate() &&
                object->getTemplate()->getName() == "bullet")
                found.push_back(object);
        }
        return found;
    }

    // Steps until the shot in progress has ended; the number of steps.
    int stepsUntilShotEnds(int limit = 100)
    {
        // The state is looked at after each step, so the smallest answer is 1, even when no shot
        // was in progress. A shot that outlasts the limit gives -1, which the callers' checks for
        // more than 0 turn into a failure.
        for (int n = 1; n <= limit; ++n) {
            step(weapon);
            if (fire()->getFireState() != game::FSShooting)
                return n;
        }
        return -1;
    }

    firearmtest::FireArmPlayer player{"p", 0, 1};
    // Null while no weapon is held; TearDown goes by it.
    game::GenericFireArm* weapon = nullptr;
};

// The runtime's class is tested with dynamic_cast, since the accessors of the fixture would take
// whatever runtime they get.
TEST_F(FireShotTest, ThePlainTemplateComponentsMakeTheirRuntimesOnTheFirearm)
{
    arm("ObjectTemplate.createComponent SingleFireComp\n");
    ASSERT_NE(fire(), nullptr);
    EXPECT_NE(dynamic_cast<game::SingleFireCompRuntime*>(fire()), nullptr);
    // A second template shows the multi-fire case without touching the rifle or the weapon in
    // hand.
    run("ObjectTemplate.create GenericFireArm launcher\nObjectTemplate.createComponent MultiFireComp\n");
    world::IObject* launcher = fireArm("launcher")->createObject();
    made.push_back(launcher);
    EXPECT_NE(dynamic_cast<game::MultiFireCompRuntime*>(static_cast<game::IFireComp*>(
                  launcher->getExtension(game::kIdFireComp, game::kIdFireComp))),
              nullptr);
    // Every special fire and ammo component makes its own runtime.
    struct Case {
        // The three fields give the script name of the component, the test for its runtime class,
        // and the extension slot to look in, fire or ammo.
        const char* component;
        bool (*isRuntime)(core::IRefCounted*);
        int runtimeId;
    };
    const Case cases[] = {
        {"SpawnObjectFireComp", [](core::IRefCounted* c) { return dynamic_cast<game::SpawnObjectFireCompRuntime*>(c) != nullptr; }, game::kIdFireComp},
        {"LPFireComp", [](core::IRefCounted* c) { return dynamic_cast<game::LPFireCompRuntime*>(c) != nullptr; }, game::kIdFireComp},
        {"ThrownFireComp", [](core::IRefCounted* c) { return dynamic_cast<game::ThrownFireCompRuntime*>(c) != nullptr; }, game::kIdFireComp},
        {"ThrownSpawnPointComp", [](core::IRefCounted* c) { return dynamic_cast<game::ThrownSpawnPointCompRuntime*>(c) != nullptr; }, game::kIdFireComp},
        {"ExplosivesFireComp", [](core::IRefCounted* c) { return dynamic_cast<game::ExplosivesFireCompRuntime*>(c) != nullptr; }, game::kIdFireComp},
        {"CamouflageAmmoComp", [](core::IRefCounted* c) { return dynamic_cast<game::CamouflageAmmoCompRuntime*>(c) != nullptr; }, game::kIdAmmoComp},
        {"ActiveDefenseAmmoComp", [](core::IRefCounted* c) { return dynamic_cast<game::ActiveDefenseAmmoCompRuntime*>(c) != nullptr; }, game::kIdAmmoComp},
        {"PulseMeterAmmoComp", [](core::IRefCounted* c) { return dynamic_cast<game::PulseMeterAmmoCompRuntime*>(c) != nullptr; }, game::kIdAmmoComp},
        {"ReplenishingAmmoComp", [](core::IRefCounted* c) { return dynamic_cast<game::ReplenishingAmmoCompRuntime*>(c) != nullptr; }, game::kIdAmmoComp},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.component);
        // The templates of earlier rounds are still there, so each one gets a name of its own:
        // special0, special1 and so on.
        const std::string name = "special" + std::to_string(index++);
        run("ObjectTemplate.create GenericFireArm " + name + "\nObjectTemplate.createComponent " + c.component + "\n");
        world::IObject* object = fireArm(name)->createObject();
        made.push_back(object);
        // Fire and ammo runtimes share IWeaponComponent, so one request serves both slots. From
        // there the pointer goes to IRefCounted, the type from which the tests in the table cast
        // down.
        auto* runtime = static_cast<core::IRefCounted*>(
            static_cast<game::IWeaponComponent*>(object->getExtension(c.runtimeId, game::kIdWeaponComponent)));
        ASSERT_NE(runtime, nullptr);
        EXPECT_TRUE(c.isRuntime(runtime));
    }
}

TEST_F(FireShotTest, APressLaunchesOneBatchOfProjectiles)
{
    struct Case {
        const char* batchSize;
        std::size_t expected;
    };
    // Zero and negative sizes launch nothing, and a huge one is held at kMaxBatchSize.
    const Case cases[] = {{"1", 1}, {"5", 5}, {"0", 0}, {"-3", 0}, {"100000", game::FireComp::kMaxBatchSize}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batchSize);
        arm(std::string("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.batchSize ") + c.batchSize +
            "\n");
        // Projectiles of the earlier cases are still in the world, so only the difference counts.
        const std::size_t before = bullets().size();
        press();
        EXPECT_EQ(bullets().size() - before, c.expected);
        EXPECT_EQ(single()->getShotObjects().size(), c.expected);
        // Reads one less than the batch, so 5 gives 4, and 0 when nothing was launched.
        EXPECT_EQ(single()->getRemainingBatch(), c.expected > 0 ? static_cast<int>(c.expected) - 1 : 0);
        for (world::IObject* object : single()->getShotObjects()) {
            game::IProjectile* projectile = game::asProjectile(object);
            ASSERT_NE(projectile, nullptr);
            EXPECT_TRUE(projectile->isLaunched());
            EXPECT_EQ(projectile->getLauncher(), static_cast<world::IObject*>(weapon));
            EXPECT_EQ(projectile->getOwningPlayer(), &player);
        }
        weapon->detach(&player, nullptr);
        // Cleared for TearDown, as the weapon is already detached.
        weapon = nullptr;
    }
}

// Three pellets with real physics nodes leave in one shot. The deviation has to grow once for each
// of them, while the recoil is looked at for a kick that ends after the tick of the press.
TEST_F(FireShotTest, EveryProjectileOfAShotReachesTheDeviationAndTheFirstKicksTheWeapon)
{
    // Pellets get their point nodes from the template, as on the server.
    auto* nodes = new physics::PhysicsNodeManager();
    // The manager and both sets of services are in place before the pellet template and its
    // objects are made, so that the pellets find them and get their nodes.
    physics::g_physicsNodeManager = nodes;
    physics::registerWorldServices();
    world::registerTemplatePhysicsServices();
    run("ObjectTemplate.create GenericProjectile pellet\n"
        "ObjectTemplate.timeToLive CRD_NONE/1.5/0/0\n"
        "ObjectTemplate.hasMobilePhysics 1\n"
        "ObjectTemplate.hasCollisionPhysics 1\n"
        "ObjectTemplate.physicsType Point\n");
    arm("ObjectTemplate.projectileTemplate pellet\n"
        "ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.batchSize 3\n"
        "ObjectTemplate.createComponent SoldierDeviationComp\nObjectTemplate.deviation.setFireDev 5 0.5 0\n"
        "ObjectTemplate.createComponent WeaponBasedRecoilComp\nObjectTemplate.recoil.recoilSpeed 3.14\n");
    auto* deviation = static_cast<game::DeviationCompRuntime*>(
        static_cast<game::IDeviationComp*>(weapon->getExtension(game::kIdDeviationComp, game::kIdDeviationComp)));
    auto* recoil = static_cast<game::WeaponBasedRecoilCompRuntime*>(
        static_cast<game::IRecoilComp*>(weapon->getExtension(game::kIdRecoilComp, game::kIdRecoilComp)));
    ASSERT_NE(deviation, nullptr);
    ASSERT_NE(recoil, nullptr);
    // A known tick to measure from: the kick must end after 100. It is put back to 0 further down,
    // because the tick is shared and outlives this test.
    core::setTick(100);
    press();
    ASSERT_EQ(single()->getShotObjects().size(), 3u);
    for (world::IObject* pellet : single()->getShotObjects())
        ASSERT_NE(physics::getPhysicsNode(pellet), nullptr);
    // Each pellet adds 0.5, so three give 1.5; counting once per shot would give 0.5.
    EXPECT_FLOAT_EQ(deviation->getFireDeviation(), 1.5f) << "each of the three pellets grows the deviation";
    const unsigned kickEnd = recoil->getKickEndTick();
    EXPECT_GT(kickEnd, 100u) << "the first pellet kicks the weapon";
    weapon->detach(&player, nullptr);
    weapon = nullptr;
    core::setTick(0);
    // The pellets' nodes go before the node manager does.
    std::vector<world::IObject*> pellets;
    // The pellets are gathered first and deleted afterwards, so that nothing changes the registry
    // while it is being walked.
    for (const auto& entry : objects->getRegisteredObjects())
        if (world::IObject* object = entry.second;
            object && object->getTemplate() && object->getTemplate()->getName() == "pellet")
            pellets.push_back(object);
    for (world::IObject* pellet : pellets)
        objects->deleteObject(pellet);
    // Deleting only marks the objects for removal; this carries it out while the physics services
    // and the manager are still there. The services go next, then the global pointer, and the
    // reference to the manager last.
    objects->processDestroyedObjects();
    world::unregisterTemplatePhysicsServices();
    physics::unregisterWorldServices();
    physics::g_physicsNodeManager = nullptr;
    nodes->release();
}

TEST_F(FireShotTest, TheRateDecidesWhenAShotEnds)
{
    struct Case {
        int roundsPerMinute;
        int steps;
    };
    // The steps are 1800 divided by the rate with the fraction cut off: 600 gives 3, and 1000
    // gives 1 from 1.8.
    for (const Case c : {Case{600, 3}, Case{1000, 1}, Case{300, 6}, Case{1800, 1}}) {
        SCOPED_TRACE(c.roundsPerMinute);
        // Mode 0 replaces the automatic default, which could ask for a refire at the end of the
        // shot and so keep the state at shooting.
        arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
            "ObjectTemplate.fire.roundsPerMinute " +
            std::to_string(c.roundsPerMinute) + "\n");
        // Taken before the press, because the next shot is due the given number of steps after
        // this tick.
        const unsigned pressed = core::getTick();
        press();
        ASSERT_EQ(fire()->getFireState(), game::FSShooting);
        EXPECT_EQ(single()->getNextShotTick(), static_cast<int>(pressed) + c.steps);
        EXPECT_EQ(stepsUntilShotEnds(), c.steps);
        weapon->detach(&player, nullptr);
        weapon = nullptr;
    }
}

// One press, then nothing but steps: the second and third shot come from the refire requests at
// the shot ends.
TEST_F(FireShotTest, ABurstOfThreeFiresTwiceMoreByItself)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 1\n"
        "ObjectTemplate.fire.burstSize 3\n");
    press();
    ASSERT_EQ(bullets().size(), 1u);
    // At the default of 3 steps a shot, three shots are over well within 20 steps, so a fourth one
    // would have time to show.
    for (int i = 0; i < 20; ++i)
        step(weapon);
    EXPECT_EQ(bullets().size(), 3u) << "two refires";
    EXPECT_EQ(fire()->getBurstCount(), 0);
    EXPECT_EQ(fire()->getFireState(), game::FSIdle);
}

TEST_F(FireShotTest, TheLaunchSpeedIsHeldAt1500AlongTheFireDirection)
{
    struct Case {
        const char* velocity;
        float expected;
    };
    // 800 lies under the cap and is kept, 2000 is cut to 1500. The square of 1e30 does not fit
    // into a float, so the cap must also hold where a plain length would become infinite.
    for (const Case c : {Case{"800", 800.0f}, Case{"2000", 1500.0f}, Case{"1e30", 1500.0f}}) {
        SCOPED_TRACE(c.velocity);
        arm(std::string("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.velocity ") + c.velocity +
            "\n");
        // Turned and moved away from the origin, so that neither the direction nor the position
        // can come out right by default.
        math::Mat4 facing;
        facing.setRotationDegrees(90.0f, 0.0f, 0.0f);
        facing.setTranslation(math::Vec3(1.0f, 2.0f, 3.0f));
        weapon->setAbsoluteTransformation(facing);
        press();
        const math::Vec3 velocity = single()->getLaunchVelocity();
        EXPECT_NEAR(velocity.length(), c.expected, 0.01f);
        // Row 2 is the fire direction. The part of the velocity along it equals the whole speed,
        // which is possible only if the two are parallel.
        const math::Vec3 forward = facing.getRow(2);
        EXPECT_NEAR(velocity.x * forward.x + velocity.y * forward.y + velocity.z * forward.z, c.expected, 0.01f);
        ASSERT_EQ(single()->getShotObjects().size(), 1u);
        world::IObject* shot = single()->getShotObjects().front();
        const math::Vec3 at = shot->getAbsolutePosition();
        EXPECT_NEAR(at.x, 1.0f, 1e-4f);
        EXPECT_NEAR(at.y, 2.0f, 1e-4f);
        EXPECT_NEAR(at.z, 3.0f, 1e-4f);
        // The projectile's own speed is compared only where it has a physics node.
        if (physics::IPhysicsNode* node = physics::getPhysicsNode(shot)) {
            EXPECT_NEAR(node->getVelocity().length(), c.expected, 0.01f);
        }
        weapon->detach(&player, nullptr);
        weapon = nullptr;
    }
}

// The offset 1/2/3 is measured along the rows of the weapon's own rotation and not along the world
// axes.
TEST_F(FireShotTest, TheStartPositionMovesAlongTheFireAxes)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.projectileStartPosition 1/2/3\n");
    math::Mat4 facing;
    facing.setRotationDegrees(90.0f, 0.0f, 0.0f);
    weapon->setAbsoluteTransformation(facing);
    const math::Mat4 transform = single()->getFireTransform();
    // The weapon stands at the origin, so the turned offset alone is the expected position.
    const math::Vec3 expected = facing.getRow(0) * 1.0f + facing.getRow(1) * 2.0f + facing.getRow(2) * 3.0f;
    const math::Vec3 at = transform.getTranslation();
    EXPECT_NEAR(at.x, expected.x, 1e-4f);
    EXPECT_NEAR(at.y, expected.y, 1e-4f);
    EXPECT_NEAR(at.z, expected.z, 1e-4f);
    // The rotation rows must keep their length of 1: the offset may move the transform but not
    // scale it.
    for (int row = 0; row < 3; ++row)
        EXPECT_NEAR(transform.getRow(row).length(), 1.0f, 1e-5f);
    // An offset that would leave the finite numbers is not applied.
    run("ObjectTemplate.fire.projectileStartPosition 3e38/0/0\n");
    weapon->setAbsoluteTransformation(math::Mat4::identity());
    weapon->setAbsolutePosition(math::Vec3(3.0e38f, 1.0f, 2.0f));
    const math::Vec3 kept = single()->getFireTransform().getTranslation();
    EXPECT_EQ(kept.x, 3.0e38f);
    EXPECT_EQ(kept.y, 1.0f);
}

// The third launch goes over the limit and removes the oldest projectile, so shots two and three
// stay, in that order.
TEST_F(FireShotTest, AWorldLimitOfTwoKeepsTheTwoNewest)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.fire.maxProjectilesInWorld 2\n");
    std::vector<world::IObject*> launched;
    for (int shot = 0; shot < 3; ++shot) {
        press();
        ASSERT_EQ(single()->getShotObjects().size(), 1u);
        // Kept for comparing only. The first of these objects is gone by the end and its pointer
        // must not be followed.
        launched.push_back(single()->getShotObjects().front());
        ASSERT_GT(stepsUntilShotEnds(), 0);
    }
    const std::vector<world::IObject*> left = bullets();
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0], launched[1]);
    EXPECT_EQ(left[1], launched[2]);
    EXPECT_EQ(single()->getLaunchedObjectCount(), 2u);
}

// A projectile that soon goes by itself is not worth a handle; with a life of 20 seconds the same
// shot is kept. Handles of objects that have gone are cleared when the next one is added.
TEST_F(FireShotTest, OnlyLongLivedOrLimitedProjectilesAreKeptAndGoneOnesAreDropped)
{
    // 1.5 s of life and no limit: nothing kept.
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n");
    press();
    EXPECT_EQ(single()->getLaunchedObjectCount(), 0u);
    weapon->detach(&player, nullptr);
    weapon = nullptr;

    // The life is changed on the template and a new weapon is armed. The empty script is enough,
    // since the rifle still has its fire component.
    run("ObjectTemplate.activeSafe GenericProjectile bullet\nObjectTemplate.timeToLive CRD_NONE/20/0/0\n");
    arm("");
    press();
    ASSERT_EQ(single()->getLaunchedObjectCount(), 1u);
    world::IObject* first = single()->getLaunchedObject(0);
    // Removes the projectile behind the runtime's back, so its handle now refers to an object that
    // is gone.
    objects->deleteObject(first);
    objects->processDestroyedObjects();
    ASSERT_GT(stepsUntilShotEnds(), 0);
    press();
    // The dead handle and the new one would make 2.
    EXPECT_EQ(single()->getLaunchedObjectCount(), 1u) << "the gone handle went at the append";
}

TEST_F(FireShotTest, LaunchedObjectsHearOfTheirWeaponsEnd)
{
    // Only kept objects can be told, so the bullets get a long life first; at 1.5 seconds the list
    // would be empty.
    run("ObjectTemplate.activeSafe GenericProjectile bullet\nObjectTemplate.timeToLive CRD_NONE/20/0/0\n");
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n");
    press();
    ASSERT_GT(stepsUntilShotEnds(), 0);
    press();
    ASSERT_EQ(bullets().size(), 2u);
    // Tells the kept objects and empties the list with it, as the two checks below show.
    fire()->notifyLaunchedObjects();
    // Event 32 removes a projectile.
    EXPECT_EQ(bullets().size(), 0u);
    EXPECT_EQ(single()->getLaunchedObjectCount(), 0u);
}

TEST_F(FireShotTest, TheWeaponIsHiddenAndShownAfterAReload)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.hideWeaponAfterReloadDelay 0.5\n");
    ASSERT_NE(weapon->getFlags() & world::OFIsVisible, 0u);
    // Ammo state 1 starts the timed weapon actions. 0.5 seconds are 15 steps, so the weapon is
    // still visible after 14 and hidden after the next one.
    fire()->onAmmoStateChanged(1);
    for (int n = 0; n < 14; ++n)
        step(weapon);
    EXPECT_NE(weapon->getFlags() & world::OFIsVisible, 0u) << "14 steps";
    step(weapon);
    EXPECT_EQ(weapon->getFlags() & world::OFIsVisible, 0u) << "15 steps";
    // The action is used up once it has been carried out.
    EXPECT_FALSE(single()->isActionPending(game::WVAHide));
    // Ammo state 2 times nothing.
    fire()->activate();
    EXPECT_NE(weapon->getFlags() & world::OFIsVisible, 0u) << "activation shows it";
    fire()->onAmmoStateChanged(2);
    EXPECT_FALSE(single()->isActionPending(game::WVAHide));
}

// The shot is ended by activate itself and not by a step, and its finish carries the tick at which
// it was due, not the later tick of the activation. Both runtimes have to do this.
TEST_F(FireShotTest, AShotThatFellDueWhileTheWeaponWasAwayEndsAtItsDueTickOnActivation)
{
    for (const char* component : {"SingleFireComp", "MultiFireComp"}) {
        SCOPED_TRACE(component);
        arm(std::string("ObjectTemplate.createComponent ") + component + "\nObjectTemplate.fire.addFireRate 0\n");
        const int pressed = static_cast<int>(core::getTick());
        press();
        ASSERT_EQ(fire()->getFireState(), game::FSShooting);
        auto* runtime = static_cast<game::FireCompRuntime*>(fire());
        const int due = runtime->getNextShotTick();
        ASSERT_GT(due, pressed);
        // Clears a finish that may be left over, so the one read after the activation can only
        // come from it.
        fire()->takeShotFinished();
        // Put away past the due tick: the step never saw the shot end.
        core::advanceTicks(static_cast<unsigned>(due - pressed + 5));
        fire()->activate();
        EXPECT_EQ(fire()->getFireState(), game::FSIdle);
        EXPECT_TRUE(fire()->takeShotFinished());
        EXPECT_EQ(fire()->getShotFinishedTick(), due);
        // Back to 0, so the shot that has ended is not due a second time.
        EXPECT_EQ(runtime->getNextShotTick(), 0);
        weapon->detach(&player, nullptr);
        weapon = nullptr;
    }
}

// 0.1 seconds are 3 steps. The launch comes once more than 3 have passed, so the fourth step is
// the one that fires.
TEST_F(FireShotTest, ALaunchDelayWaitsThenLaunches)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.fire.fireLaunchDelay 0.1\n");
    press();
    EXPECT_EQ(fire()->getFireState(), game::FSLaunchDelay);
    EXPECT_TRUE(bullets().empty());
    for (int n = 0; n < 3; ++n)
        step(weapon);
    EXPECT_TRUE(bullets().empty()) << "3 steps are not more than the delay";
    step(weapon);
    EXPECT_EQ(bullets().size(), 1u);
    EXPECT_EQ(fire()->getFireState(), game::FSShooting);
}

// At the default rate the shot would be over after 3 steps. After 10 it is still going, and the
// input cannot be switched either, because the button is down.
TEST_F(FireShotTest, BusyUntilReleaseHoldsTheShotUntilTheButtonIsLetGo)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.fire.busyUntilButtonRelease 1\n");
    press();
    for (int n = 0; n < 10; ++n)
        step(weapon);
    EXPECT_EQ(fire()->getFireState(), game::FSShooting);
    EXPECT_FALSE(fire()->allowInputSwitch(false));
    release();
    EXPECT_GT(stepsUntilShotEnds(), 0);
}

// The inputs are set by position in the array. Position 31 turns the counter on, 48 adds a step
// and 49 takes one away.
TEST_F(FireShotTest, TheDistanceCounterTogglesStepsAndKeepsItsMinimum)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.useDistanceCounter 1\n"
        "ObjectTemplate.fire.distanceStep 50\nObjectTemplate.fire.minimumDistance 100\n");
    std::vector<float> inputs(64, 0.0f);
    inputs[31] = 1.0f;
    // Two calls with the button down stand for a held button; toggling on each call would leave
    // the counter off again.
    single()->handleDistanceInput(inputs.data(), 64, 0);
    single()->handleDistanceInput(inputs.data(), 64, 0);
    EXPECT_TRUE(single()->isDistanceOn()) << "a held button toggles once";
    EXPECT_EQ(single()->getDistance(), 100);
    inputs[31] = 0.0f;
    inputs[48] = 1.0f;
    single()->handleDistanceInput(inputs.data(), 64, 0);
    // Turning on starts at the minimum of 100, and one step of 50 is added.
    EXPECT_EQ(single()->getDistance(), 150);
    inputs[48] = 0.0f;
    inputs[49] = 1.0f;
    single()->handleDistanceInput(inputs.data(), 64, 0);
    single()->handleDistanceInput(inputs.data(), 64, 0);
    // 150 less 50 is 100, and the second call must not take it below the minimum.
    EXPECT_EQ(single()->getDistance(), 100);
    // Neither a value that is not a number nor one of 5000 is taken over.
    single()->setMeasuredDistance(std::nanf(""));
    single()->setMeasuredDistance(5000.0f);
    EXPECT_EQ(single()->getDistance(), 100) << "out of range measures change nothing";
    single()->setMeasuredDistance(243.6f);
    // Rounded to the nearest whole number; cutting the fraction off would give 243.
    EXPECT_EQ(single()->getDistance(), 244);
    // The same ammo state that starts the timed weapon actions also turns the counter off and
    // clears its distance.
    fire()->onAmmoStateChanged(1);
    EXPECT_FALSE(single()->isDistanceOn());
    EXPECT_EQ(single()->getDistance(), 0);
}

// Follows the distance from the input to the projectile: first toggled by the button, then led by
// a zoom component. A projectile launched with the counter on carries the distance, and one
// launched with it off carries 0.
TEST_F(FireShotTest, TheDistanceCounterFollowsTheStepsInputOrTheZoomAndReachesTheProjectile)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.fire.useDistanceCounter 1\nObjectTemplate.fire.minimumDistance 100\n");
    io::PlayerInputFrame input;
    input.values[io::PIAltFire] = 1.0f;
    // Goes through the weapon and not straight to the runtime, which is the path that a player's
    // input takes.
    weapon->receivePlayerInput(input, false);
    ASSERT_TRUE(single()->isDistanceOn()) << "the step's record reaches the counter";
    // No camera: the range finds nothing and the minimum holds.
    EXPECT_EQ(single()->getDistance(), 100);
    single()->setMeasuredDistance(243.6f);
    press();
    ASSERT_EQ(single()->getShotObjects().size(), 1u);
    game::GenericProjectile* projectile = game::asGenericProjectile(single()->getShotObjects().front());
    ASSERT_NE(projectile, nullptr);
    EXPECT_EQ(projectile->getDistance(), 244);
    // Flag 0x800 goes along with the distance: it is set here and clear on the later shot with the
    // counter off.
    EXPECT_TRUE(projectile->getFlags() & 0x800);
    ASSERT_GT(stepsUntilShotEnds(), 0);
    release();
    // A frame with the button up has to come between, since a held button toggles just once.
    input.values[io::PIAltFire] = 0.0f;
    weapon->receivePlayerInput(input, false);
    input.values[io::PIAltFire] = 1.0f;
    weapon->receivePlayerInput(input, false);
    ASSERT_FALSE(single()->isDistanceOn());
    press();
    ASSERT_EQ(single()->getShotObjects().size(), 1u);
    projectile = game::asGenericProjectile(single()->getShotObjects().front());
    EXPECT_EQ(projectile->getDistance(), 0);
    EXPECT_FALSE(projectile->getFlags() & 0x800);
    weapon->detach(&player, nullptr);

    // With a zoom component the counter is on exactly while zoomed.
    arm("ObjectTemplate.createComponent DefaultZoomComp\nObjectTemplate.zoom.addZoomFactor 20\n");
    auto* zoom = static_cast<game::IZoomComp*>(weapon->getExtension(game::kIdZoomComp, game::kIdZoomComp));
    ASSERT_NE(zoom, nullptr);
    io::PlayerInputFrame none;
    struct Case {
        int level;
        bool on;
        int distance;
    };
    // No button is down in these frames, so just the zoom level can move the counter. Level 1
    // comes twice in a row to show that staying zoomed does not toggle it off again; zooming out
    // sets the distance back to 0.
    for (const Case& c : {Case{0, false, 0}, Case{1, true, 100}, Case{1, true, 100}, Case{0, false, 0}}) {
        zoom->setZoomLevel(c.level);
        weapon->receivePlayerInput(none, false);
        EXPECT_EQ(single()->isDistanceOn(), c.on) << c.level;
        EXPECT_EQ(single()->getDistance(), c.distance) << c.level;
    }
}

// Records what the weapon tells every client.
class ShotEventServer final : public gametest::NeutralGameServer {
public:
    void sendEventToAll(game::NetworkEvent* event) override
    {
        // The event is read during the call and not kept. teams gets an entry for team changes
        // alone, so it can be shorter than types.
        types.push_back(event->getTypeId());
        if (auto* team = dynamic_cast<game::ChangePcoTeamEvent*>(event))
            teams.push_back(team->team);
    }
    bool setPlayerControlObject(world::IPlayer* player, world::IObject* object, bool, bool) override
    {
        // Only notes the request and reports success; the player is not really seated.
        seated.push_back({player, object});
        return true;
    }
    std::vector<int> types;
    std::vector<int> teams;
    std::vector<std::pair<world::IPlayer*, world::IObject*>> seated;
};

// Fires from a weapon that hangs on a tank, with the seat empty, taken by another player or taken
// by the firer. The projectile must know the team, the vehicle it may not hit and who sits in it.
TEST_F(FireShotTest, AProjectileCarriesItsTeamItsVehicleAndTheOtherOccupants)
{
    run("ObjectTemplate.create PlayerControlObject tank\n");
    firearmtest::FireArmPlayer other{"q", 5, 1};
    struct Case {
        const char* seated;
        std::vector<int> occupants;
    };
    // The firing player is left out; an empty first position counts.
    const Case cases[] = {{"nobody", {-1}}, {"other", {5}}, {"firer", {}}};
    // Differs from the tank's team of 1, so the check shows which of the two is used.
    player.team = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seated);
        arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n");
        world::IObject* tank = templates->findTemplate("tank")->createObject();
        made.push_back(tank);
        auto* control = static_cast<world::IPlayerControlObject*>(tank->queryInterface(world::kIdPlayerControlObject));
        control->setTeam(1);
        tank->addChild(weapon);
        world::IPlayer* seated = std::string(c.seated) == "other"   ? &other
                                 : std::string(c.seated) == "firer" ? static_cast<world::IPlayer*>(&player)
                                                                    : nullptr;
        // The stand-in players refuse the vehicle change, but the seat is
        // taken first.
        if (seated) {
            control->enterFromPosition(seated);
            ASSERT_EQ(control->getOccupingPlayer(), seated);
        }
        press();
        ASSERT_EQ(single()->getShotObjects().size(), 1u);
        world::IObject* object = single()->getShotObjects().front();
        game::IProjectile* projectile = game::asProjectile(object);
        ASSERT_NE(projectile, nullptr);
        EXPECT_EQ(projectile->getLauncherValue(), 2) << "the player's team over the tank's";
        EXPECT_EQ(projectile->getNoCollisionObject(), tank);
        EXPECT_EQ(projectile->getOccupants(), c.occupants);
        EXPECT_EQ(single()->getLastProjectileId(), static_cast<int>(object->getObjectId()));
        EXPECT_EQ(single()->getCompanionCountdown(), 0) << "no projectile here asks for companions";
        // The weapon comes off the tank before the player lets go of it, and the seat is freed
        // last, so that the next case starts with nobody seated.
        tank->removeChild(weapon);
        weapon->detach(&player, nullptr);
        weapon = nullptr;
        if (seated)
            control->exit();
    }

    // Held without a vehicle: the player's team, no vehicle, no occupants.
    arm("ObjectTemplate.createComponent SingleFireComp\n");
    // Changed from 2, so the value on the projectile must come from the player at the time of this
    // shot.
    player.team = 1;
    press();
    ASSERT_EQ(single()->getShotObjects().size(), 1u);
    game::IProjectile* alone = game::asProjectile(single()->getShotObjects().front());
    EXPECT_EQ(alone->getLauncherValue(), 1);
    EXPECT_EQ(alone->getNoCollisionObject(), nullptr);
    EXPECT_TRUE(alone->getOccupants().empty());
}

// The player notes each still time he is given, so two launches must give two entries of 0.5. A
// time of 0 makes no call at all, rather than a call with 0.
TEST_F(FireShotTest, AStillTimeHoldsThePlayerAtEveryLaunch)
{
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.fire.noMovementAfterFireTime 0.5\n");
    press();
    ASSERT_GT(stepsUntilShotEnds(), 0);
    release();
    press();
    EXPECT_EQ(player.stillTimes, (std::vector<float>{0.5f, 0.5f}));
    weapon->detach(&player, nullptr);
    player.stillTimes.clear();
    arm("ObjectTemplate.fire.noMovementAfterFireTime 0\n");
    press();
    EXPECT_TRUE(player.stillTimes.empty());
}

// Adds a recording game server to the shot tests. It is registered under the name Game, where the
// fire code looks it up when it has something to tell the clients or a player to seat.
class FireShotEventsTest : public FireShotTest {
protected:
    void SetUp() override
    {
        FireShotTest::SetUp();
        // Set before the registration, which is given the address of this member. The pointer must
        // therefore stay in place until the name is unregistered. The cast goes through
        // IGameServer to pick the matching IRefCounted base.
        serverPointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = reinterpret_cast<void**>(&serverPointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
    }
    void TearDown() override
    {
        // Taken out before the base fixture goes down, while the class registry and the server are
        // both still there.
        classes->unregisterSingleton("Game");
        FireShotTest::TearDown();
    }

    ShotEventServer server;
    core::IRefCounted* serverPointer = nullptr;
};

// A weapon on a vehicle marked as a missile silo sends one event at the launch and puts the
// missile on its destroy list.
TEST_F(FireShotEventsTest, ASiloTellsEveryClientOfItsMissileAndKeepsIt)
{
    run("ObjectTemplate.create PlayerControlObject silo\nObjectTemplate.isMissileSilo 1\n");
    arm("ObjectTemplate.createComponent SingleFireComp\n");
    world::IObject* silo = templates->findTemplate("silo")->createObject();
    made.push_back(silo);
    silo->addChild(weapon);
    press();
    EXPECT_EQ(server.types, (std::vector<int>{game::MissileSiloFireEvent::kTypeId}));
    ASSERT_EQ(single()->getDestroyList().size(), 1u);
    EXPECT_EQ(single()->getDestroyList().front().get(), single()->getShotObjects().front());
    // Called with null, it empties the list.
    fire()->releaseLaunchedObject(nullptr);
    EXPECT_TRUE(single()->getDestroyList().empty());
    silo->removeChild(weapon);
}

// The projectile template may also name a vehicle. With teamOnSpawn the launched one gets the
// player's team and the clients are told of it in one event.
TEST_F(FireShotEventsTest, ALaunchedVehicleTakesThePlayersTeam)
{
    run("ObjectTemplate.create PlayerControlObject drone\nObjectTemplate.teamOnSpawn 1\n"
        "ObjectTemplate.create PlayerControlObject plain_drone\n");
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.projectileTemplate drone\n");
    player.team = 2;
    press();
    ASSERT_EQ(single()->getShotObjects().size(), 1u);
    world::IObject* drone = single()->getShotObjects().front();
    EXPECT_EQ(server.types, (std::vector<int>{game::ChangePcoTeamEvent::kTypeId}));
    EXPECT_EQ(server.teams, (std::vector<int>{2}));
    // The bullets' life of 1.5 seconds would not have been kept; for a vehicle that rule does not
    // apply.
    EXPECT_EQ(single()->getLaunchedObjectCount(), 1u) << "a vehicle is no projectile: it is kept";
    // Without teamOnSpawn nobody hears of it.
    ASSERT_GT(stepsUntilShotEnds(), 0);
    // The weapon in hand reads its projectile template at the launch, so the change reaches it
    // without arming again.
    run("ObjectTemplate.activeSafe GenericFireArm rifle\nObjectTemplate.projectileTemplate plain_drone\n");
    press();
    // Still the one event of the first drone.
    EXPECT_EQ(server.types.size(), 1u);
    made.push_back(drone);
}

// The pod asks the server to seat the launcher. The automatic drone does not, but it keeps the
// launcher's id if he leads a squad and the weapon has a minimum squad size.
TEST_F(FireShotEventsTest, ALauncherEntersAVehicleThatAsksForItAndALeadersAutoVehicleRemembersHim)
{
    run("ObjectTemplate.create PlayerControlObject pod\nObjectTemplate.enterOnSpawn 1\n"
        "ObjectTemplate.create PlayerControlObject auto_drone\nObjectTemplate.autoControllerTemplateName bot\n");
    arm("ObjectTemplate.createComponent SingleFireComp\nObjectTemplate.fire.addFireRate 0\n"
        "ObjectTemplate.projectileTemplate pod\n");
    player.team = 2;
    iotest::LogCapture log;
    press();
    ASSERT_EQ(single()->getShotObjects().size(), 1u);
    world::IObject* pod = single()->getShotObjects().front();
    made.push_back(pod);
    // The server here only notes the request, so the check is on the pair it was given: the
    // launcher and the pod.
    ASSERT_EQ(server.seated.size(), 1u);
    EXPECT_EQ(server.seated[0].first, &player);
    EXPECT_EQ(server.seated[0].second, pod);
    EXPECT_EQ(log.count("-------LaunchProjectile, Enter on spawn------"), 1);
    EXPECT_EQ(log.count("Player: p PlayerId: 0"), 1);
    EXPECT_EQ(log.count("Projectile: pod"), 1);

    struct Case {
        bool leader;
        int squadSize;
        int remembered;
    };
    // Both conditions are needed. A leader with a minimum of 2 gives his id, which is 0; without
    // the lead, or with a minimum of 0, the vehicle keeps -1. An id of 0 is thus a real player and
    // not an empty value.
    for (const Case& c : {Case{true, 2, 0}, Case{false, 2, -1}, Case{true, 0, -1}}) {
        SCOPED_TRACE(std::to_string(c.leader) + " " + std::to_string(c.squadSize));
        // Lets the shot of the round before end, the pod's in the first round, before the weapon
        // is put away.
        ASSERT_GT(stepsUntilShotEnds(), 0);
        weapon->detach(&player, nullptr);
        player.squadLeader = c.leader;
        arm("ObjectTemplate.projectileTemplate auto_drone\nObjectTemplate.minimumSquadSizeForSelection " +
            std::to_string(c.squadSize) + "\n");
        press();
        ASSERT_EQ(single()->getShotObjects().size(), 1u);
        world::IObject* drone = single()->getShotObjects().front();
        made.push_back(drone);
        auto* control = static_cast<world::IPlayerControlObject*>(drone->queryInterface(world::kIdPlayerControlObject));
        EXPECT_EQ(control->getAuxiliaryInt(), c.remembered);
        EXPECT_EQ(control->getTeam(), 2) << "an automatic vehicle fights for the launcher's team";
    }
    // Still the pod's entry alone: none of the drones asked for a player.
    EXPECT_EQ(server.seated.size(), 1u);
    player.squadLeader = false;
}

// Adds a launcher with barrels to the shot tests. The barrels are child objects of the weapon that
// the runtime finds by name.
class MultiFireShotTest : public FireShotTest {
protected:
    // A launcher with three barrels at x = 1, 2, 3.
    void armLauncher(const std::string& extra = "")
    {
        // The same tube template is added three times, and the number after each position picks
        // the child it is meant for. The single barrel name given below therefore matches all
        // three.
        run("ObjectTemplate.create SimpleObject tube\n"
            "ObjectTemplate.activeSafe GenericFireArm rifle\n"
            "ObjectTemplate.addTemplate tube\nObjectTemplate.setPosition 1/0/0 0\n"
            "ObjectTemplate.addTemplate tube\nObjectTemplate.setPosition 2/0/0 1\n"
            "ObjectTemplate.addTemplate tube\nObjectTemplate.setPosition 3/0/0 2\n");
        arm("ObjectTemplate.createComponent MultiFireComp\nObjectTemplate.fire.addBarrelName tube\n"
            "ObjectTemplate.fire.addFireRate 0\n" +
            extra);
    }
};

// The x position of a fresh projectile tells which barrel it left from. The fourth shot comes from
// x = 1 again, so the turn wraps round after the last barrel.
TEST_F(MultiFireShotTest, ThreeBarrelsFireInTurn)
{
    armLauncher();
    ASSERT_EQ(multi()->getBarrelCount(), 3);
    std::vector<float> xs;
    for (int shot = 0; shot < 4; ++shot) {
        press();
        ASSERT_EQ(multi()->getShotObjects().size(), 1u);
        // Read straight after the press, before a step could move the projectile.
        xs.push_back(multi()->getShotObjects().front()->getAbsolutePosition().x);
        ASSERT_GT(stepsUntilShotEnds(), 0);
    }
    EXPECT_EQ(xs, (std::vector<float>{1.0f, 2.0f, 3.0f, 1.0f}));
}

// With dummy projectiles a barrel object stands for its loaded round: two shots hide barrels 0 and
// 1, and the third stays visible.
TEST_F(MultiFireShotTest, DummyBarrelsHideWhenFiredAndShowAtTheBurstReset)
{
    armLauncher("ObjectTemplate.fire.useDummyProjectiles 1\n");
    press();
    ASSERT_GT(stepsUntilShotEnds(), 0);
    press();
    EXPECT_EQ(multi()->getBarrel(0)->getFlags() & world::OFIsVisible, 0u);
    EXPECT_EQ(multi()->getBarrel(1)->getFlags() & world::OFIsVisible, 0u);
    EXPECT_NE(multi()->getBarrel(2)->getFlags() & world::OFIsVisible, 0u);
    // Shows the fired barrels again, as after a reload.
    fire()->resetBurst();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(multi()->getBarrel(i)->getFlags() & world::OFIsVisible, 0u);
}

// No barrel name is given, so there is no place to launch from. The call still reports one round
// used and leaves the component busy, as a normal shot would.
TEST_F(MultiFireShotTest, WithoutBarrelsAShotUsesARoundAndLaunchesNothing)
{
    arm("ObjectTemplate.createComponent MultiFireComp\n");
    EXPECT_EQ(fire()->launch(false, -1), 1);
    EXPECT_TRUE(bullets().empty());
    EXPECT_TRUE(fire()->isBusy());
}

} // namespace
