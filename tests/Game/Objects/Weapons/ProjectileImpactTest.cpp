// What a projectile does at an impact and when it detonates: the hit
// record, the dud and material rules, penetration and ricochet, the damage
// fall-off, the detonation point and the removal of a networked projectile,
// and the answers the collision responses ask of projectiles.

#include "ProjectileTestSupport.h"

#include "Game/Objects/Game/PlayerControlObject.h"

#include "Game/Objects/Game/SoldierPhysicsServices.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Physics/LatencyCompensation.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IArmorComponent.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/NeutralControlObject.h"
#include "Scene/Object/NeutralPlayer.h"
#include "Scene/Object/ObjectFlags.h"

namespace projectiletest {
namespace {

// Checks what a projectile does when it hits something and when it detonates. makeProjectile hangs
// the named parts on a new projectile and points parts at them; a test then launches it, lets
// steps pass and calls onHit, tryPenetrate, tryRicochet or detonate by hand. The outcome is read
// from the call log, the parts, the projectile's own state and rules, which switches between
// server and client and collects damage and announcements. The small classes at the top supply the
// armor, network state and player that the code under test asks for.
class ImpactArmor final : public world::IArmorComponent {
public:
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    // Only counts and never deletes, because the armor is a local variable of its test. The count
    // starts at 1 for the test's own hold.
    int release() override { return --refs; }
    void* queryInterface(int id) override { return id == world::kExtArmor ? this : nullptr; }
    int getEmpLevel() override { return 0; }
    bool takesEmpDamage() override { return false; }
    int getEmpDamageNumStep() override { return 0; }
    int refs = 1;
};

// A network state stand-in: the projectile only asks whether it has one.
class ImpactNetworkable final : public core::RefCounted<core::IRefCounted> {
public:
    void* queryInterface(int id) override { return id == world::kExtNetworkable ? this : nullptr; }
};

// Joins the general player and the latency interface in one object, so a test can check that the
// physics services find the second from the first.
class ImpactPlayer final : public worldtest::NeutralPlayer, public physics::ILatencyPlayer {
public:
    using NeutralPlayer::NeutralPlayer;
    bool isRemote() override { return true; }
    int getPing() override { return 80; }
    int getClientDelay() override { return 0; }
};

class ProjectileImpactTest : public ProjectileFixture {
protected:
    // The cast is unchecked and holds only as long as the fixture's shell is a GenericProjectile
    // template.
    game::GenericProjectileTemplate* shellTemplate() { return static_cast<game::GenericProjectileTemplate*>(shell); }
};

TEST_F(ProjectileImpactTest, DamageFallsOffWithDistanceAndFasterUnderWater)
{
    run("ObjectTemplate.damage 100\nObjectTemplate.minDamage 20\nObjectTemplate.distToStartLoseDamage 50\n"
        "ObjectTemplate.distToMinDamage 150\n");
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    // The fall-off is measured from the start position. With it at the origin, the z of the
    // queried point is the whole distance.
    projectile->setStartPosition(0, 0, 0);
    struct Case {
        float depth;
        float distance;
        float expected;
    };
    // In the air the loss runs from 50 to 150, so 100 is halfway: 100 - 0.5 * (100 - 20) = 60, and
    // past 150 the minimum of 20 stays. The rows with a water depth fit ranges a hundredth as
    // long, 0.5 to 1.5, where 1.0 is halfway and gives 60 again.
    const Case cases[] = {
        {0.0f, 40.0f, 100.0f}, {0.0f, 100.0f, 60.0f}, {0.0f, 200.0f, 20.0f},
        {0.5f, 0.4f, 100.0f},  {0.5f, 1.0f, 60.0f},   {0.5f, 1.6f, 20.0f},
    };
    for (const Case& c : cases) {
        nodeOf(projectile)->setWaterDepth(c.depth);
        EXPECT_FLOAT_EQ(projectile->getDamageAt(math::Vec3(0, 0, c.distance), 0.0f), c.expected)
            << c.depth << " " << c.distance;
    }
    // Back into the air, or the distances of the checks below would count as under water.
    nodeOf(projectile)->setWaterDepth(0.0f);
    // Percentage damage against armor comes before the fall-off.
    run("ObjectTemplate.percentDamage 25\n");
    EXPECT_FLOAT_EQ(projectile->getDamageAt(math::Vec3(0, 0, 10), 400.0f), 100.0f);
    // minDamage left at -1: the minimum is the damage, no fall-off.
    run("ObjectTemplate.percentDamage 0\nObjectTemplate.minDamage -1\n");
    EXPECT_FLOAT_EQ(projectile->getDamageAt(math::Vec3(0, 0, 200), 0.0f), 100.0f);
}

TEST_F(ProjectileImpactTest, WithoutACollisionComponentAHitIsRecordedAndIgnored)
{
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    steps(2);
    projectile->setAbsolutePosition(math::Vec3(5, 0, 0));
    // The fourth argument is the offset of the contact point from the projectile, and the 4 is the
    // material that was hit.
    EXPECT_FALSE(projectile->onHit(nullptr, math::Vec3(0, 0, 9), math::Vec3(0, 1, 0), math::Vec3(0, -1, 0), 0, 4,
                                   nullptr, nullptr));
    EXPECT_TRUE(projectile->getHasCollided());
    EXPECT_EQ(projectile->getHitMaterial(), 4);
    EXPECT_EQ(projectile->getHitTick(), static_cast<int>(core::getTick()));
    // The recorded point is the position plus that offset: (5, 0, 0) + (0, -1, 0).
    EXPECT_EQ(projectile->getHitPosition(), math::Vec3(5, -1, 0));
    EXPECT_FALSE(projectile->isEnded());
    // An ended projectile swallows hits.
    projectile->stop();
    EXPECT_TRUE(projectile->onHit(nullptr, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 0, 4, nullptr, nullptr));
}

TEST_F(ProjectileImpactTest, DuringTheDetonateDelayAHitIsADudAndAPenetrationRemovesWithoutABlast)
{
    run("ObjectTemplate.material 3\nObjectTemplate.detonateDelay 0.5\nObjectTemplate.dudMaterial 66\n");
    game::GenericProjectile* projectile = makeProjectile({"collision", "detonation", "penetrate"});
    projectile->launch();
    steps(9); // 0.3 s
    projectile->onHit(nullptr, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 1, 12, nullptr, nullptr);
    // The log line ends with the material the projectile presents. After 9 of the 15 steps of
    // delay that is the dud material 66, not the template's 3.
    EXPECT_EQ(log.back(), "collision.hit 1 12 66");
    // The stub would let the projectile through, but during the delay it is removed, and without a
    // detonation.
    EXPECT_TRUE(projectile->tryPenetrate(nullptr, math::Vec3(), 66, 12, 1.0f));
    EXPECT_FALSE(alive(projectile));
    EXPECT_FALSE(parts.detonation->detonated);

    // Past the delay the template's own material is presented, and a failed
    // penetration detonates.
    game::GenericProjectile* late = makeProjectile({"collision", "detonation", "penetrate"});
    late->launch();
    steps(18); // 0.6 s
    late->onHit(nullptr, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 1, 12, nullptr, nullptr);
    EXPECT_EQ(log.back(), "collision.hit 1 12 3");
    // Makes the stub refuse, so that the call below takes the failing path. The parts now belong
    // to the second projectile.
    parts.penetrate->through = false;
    EXPECT_FALSE(late->tryPenetrate(nullptr, math::Vec3(), 3, 12, 1.0f));
    EXPECT_TRUE(parts.detonation->detonated);
    EXPECT_FALSE(alive(late));
}

TEST_F(ProjectileImpactTest, AWrongMaterialOnAnArmoredObjectGivesItTheFatalDamage)
{
    run("ObjectTemplate.onlyDetonateOnMaterial 5\n");
    game::GenericProjectile* projectile = makeProjectile({"collision"});
    // A second projectile serves merely as some object that can carry the armor extension.
    world::IObject* armored = makeProjectile();
    ImpactArmor armor;
    armored->setExtension(world::kExtArmor, &armor);
    projectile->launch();
    steps(60);
    log.clear();
    // Material 8 is not the required 5. The collision part is not even asked, which is why the log
    // has to stay empty below.
    EXPECT_FALSE(projectile->onHit(armored, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 0, 8, nullptr, nullptr));
    ASSERT_EQ(rules.damaged.size(), 1u);
    EXPECT_EQ(rules.damaged[0], armored);
    EXPECT_FLOAT_EQ(rules.damage, 1e10f);
    EXPECT_TRUE(log.empty());

    // The right material, and a client (no damage there), go on or stop
    // as the rule says.
    EXPECT_TRUE(projectile->onHit(armored, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 0, 5, nullptr, nullptr));
    rules.server = false;
    EXPECT_FALSE(projectile->onHit(armored, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 0, 8, nullptr, nullptr));
    // Still the one entry from the server's hit: the client refuses the wrong material in the same
    // way but deals no damage.
    EXPECT_EQ(rules.damaged.size(), 1u);
    // The armor is a local of this test, so it has to be taken off before it goes out of scope and
    // leaves the object with a dangling pointer.
    armored->setExtension(world::kExtArmor, nullptr);
}

TEST_F(ProjectileImpactTest, ADetonationRightAfterAHitBlastsAtTheHitPoint)
{
    game::GenericProjectile* projectile = makeProjectile({"collision", "detonation"});
    projectile->launch();
    steps(3);
    projectile->setAbsolutePosition(math::Vec3(10, 0, 0));
    // Contact lies at (10, 0, 0) + (0, -2, 0) = (10, -2, 0), on material 6.
    projectile->onHit(nullptr, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(0, -2, 0), 0, 6, nullptr, nullptr);
    log.clear();
    // The physics moved it on before the detonation of the next step.
    projectile->setAbsolutePosition(math::Vec3(14, -3, 0));
    core::advanceTicks(1);
    projectile->detonate(false);
    // One step after the hit the stored contact point still counts, not the (14, -3, 0) the
    // projectile has reached.
    EXPECT_EQ(parts.detonation->where, math::Vec3(10, -2, 0));
    // The detonation gets the material and the step of the hit, one before the current one, and
    // the collision part is stopped after it.
    EXPECT_EQ(log, (CallLog{"detonation.detonate 6 " + std::to_string(core::getTick() - 1), "collision.stop 0"}));
    EXPECT_FALSE(alive(projectile));

    // Without a recent hit the blast is where the projectile is.
    game::GenericProjectile* late = makeProjectile({"collision", "detonation"});
    late->launch();
    late->onHit(nullptr, math::Vec3(), math::Vec3(0, 1, 0), math::Vec3(), 0, 6, nullptr, nullptr);
    late->setAbsolutePosition(math::Vec3(1, 2, 3));
    // Two steps are already too many for the hit to count as recent, so the blast takes the
    // current position.
    core::advanceTicks(2);
    late->detonate(false);
    EXPECT_EQ(parts.detonation->where, math::Vec3(1, 2, 3));
}

TEST_F(ProjectileImpactTest, ANetworkedProjectileStaysHiddenHalfASecondAfterItsDetonation)
{
    game::GenericProjectile* projectile = makeProjectile({"collision", "detonation"});
    auto* networkable = new ImpactNetworkable();
    projectile->setExtension(world::kExtNetworkable, networkable);
    // The projectile keeps its own reference to the extension, so the test gives up the one it got
    // from new.
    networkable->release();
    projectile->launch();
    steps(2);
    projectile->detonate(false);
    EXPECT_TRUE(projectile->isEnded());
    EXPECT_FALSE(projectile->getFlags() & (world::OFIsVisible | world::OFHasCollision));
    EXPECT_TRUE(parts.detonation->detonated);
    // Half a second is 15 steps. After 13 the projectile must still be there, and the 3 further
    // steps below take it past the end.
    steps(13);
    EXPECT_TRUE(alive(projectile));
    // A second detonation request of an ended projectile is ignored.
    projectile->handleEvent(game::kProjectileDetonate, 0, 0);
    steps(3);
    EXPECT_FALSE(alive(projectile));

    // On a client a networked template is detonated by the server only.
    shellTemplate()->setNetworkableInfo("GenericProjectile");
    rules.server = false;
    // parts now points at the components of this new projectile, so detonated starts out false
    // again.
    game::GenericProjectile* remote = makeProjectile({"detonation"});
    remote->launch();
    remote->detonate(false);
    EXPECT_FALSE(parts.detonation->detonated);
    // The argument true forces the detonation, and that is what gets past the client's refusal.
    remote->detonate(true);
    EXPECT_TRUE(parts.detonation->detonated);
    shellTemplate()->setNetworkableInfo("");
}

TEST_F(ProjectileImpactTest, AForcedDetonationOfAGuidedProjectileStopsItsLinkedProjectile)
{
    game::GenericProjectile* linked = makeProjectile();
    // Made after the linked one on purpose: parts follows the newest projectile, and the check
    // below needs this one's detonation part.
    game::GenericProjectile* guided = makeProjectile({"follow", "detonation"});
    // Networked, so the guided projectile itself stays half a second and
    // only the forced stop ends the linked one now.
    auto* networkable = new ImpactNetworkable();
    guided->setExtension(world::kExtNetworkable, networkable);
    networkable->release();
    guided->launch();
    linked->launch();
    guided->setLinkedProjectile(linked);
    ASSERT_FALSE(linked->isEnded());
    guided->detonate(true);
    EXPECT_TRUE(parts.detonation->detonated);
    EXPECT_TRUE(alive(guided));
    EXPECT_TRUE(linked->isEnded());
    EXPECT_FALSE(linked->isInFlight());
}

TEST_F(ProjectileImpactTest, PreCachingMakesAndDropsOneProjectileOnce)
{
    const std::size_t before = objects->getRegisteredObjects().size();
    shell->preCache();
    // Carries out the pending deletions, so the count is compared once the pre-cached projectile
    // is really gone.
    objects->processDestroyedObjects();
    EXPECT_EQ(objects->getRegisteredObjects().size(), before);
    EXPECT_TRUE(shell->getFlags() & world::TFTemplateHasBeenUsed);
}

TEST_F(ProjectileImpactTest, ARicochetRestartsTheFallOffAndAFailedOneDetonatesUnlessItBounces)
{
    game::GenericProjectile* projectile = makeProjectile({"collision", "detonation"});
    projectile->launch();
    parts.collision->bouncing = true;
    // This projectile has no ricochet part, so the answer hangs on the collision part alone: a
    // bouncing one makes the call succeed and holds back the detonation.
    EXPECT_TRUE(projectile->tryRicochet(math::Vec3(), math::Vec3(0, 0, 10), math::Vec3(0, 1, 0), 1.0f));
    EXPECT_FALSE(parts.detonation->detonated);
    parts.collision->bouncing = false;
    EXPECT_FALSE(projectile->tryRicochet(math::Vec3(), math::Vec3(0, 0, 10), math::Vec3(0, 1, 0), 1.0f));
    EXPECT_TRUE(parts.detonation->detonated);
}

TEST_F(ProjectileImpactTest, TheCollisionResponsesReadTheShooterAndActiveDefenseFromTheProjectile)
{
    // The services are registered globally, so the test has to take them out again at its end.
    game::registerSoldierPhysicsServices();
    physics::IResponseGameServices* services = physics::getResponseGameServices();
    ASSERT_NE(services, nullptr);
    game::GenericProjectile* projectile = makeProjectile();
    world::IObject* vehicle = makeProjectile();
    ImpactPlayer player("shooter", 3, 1);
    player.vehicle = vehicle;

    EXPECT_EQ(services->getShooterVehicle(projectile), nullptr);
    EXPECT_EQ(services->getOwningLatencyPlayer(projectile), nullptr);
    projectile->setOwningPlayer(&player);
    EXPECT_EQ(services->getShooterVehicle(projectile), vehicle);
    EXPECT_EQ(services->getOwningLatencyPlayer(projectile), static_cast<physics::ILatencyPlayer*>(&player));
    // An object that is no projectile answers nothing.
    EXPECT_EQ(services->getShooterVehicle(vehicle->getFirstChild()), nullptr);

    EXPECT_FALSE(services->isActiveDefenseEnabled(projectile));
    // The setting is changed on the template after the projectile was made and still shows, so it
    // is looked up there and not copied at creation.
    run("ObjectTemplate.activeDefenseEnabled 1\n");
    EXPECT_TRUE(services->isActiveDefenseEnabled(projectile));
    services->setActiveDefenseHit(projectile);
    EXPECT_TRUE(projectile->getActiveDefenseHit());
    projectile->setOwningPlayer(nullptr);
    // The projectile held a reference to its owner and has given it back. The player is a local,
    // so it must be let go before the test ends.
    EXPECT_EQ(player.refs, 1);
    game::unregisterSoldierPhysicsServices();
}

TEST_F(ProjectileImpactTest, AVehicleAnswersTheActiveDefenseSphereItsWeaponHandedIt)
{
    game::registerSoldierPhysicsServices();
    physics::IResponseGameServices* services = physics::getResponseGameServices();
    ASSERT_NE(services, nullptr);
    run("ObjectTemplate.create PlayerControlObject guarded_jeep\n");
    world::IObjectTemplate* jeepTemplate = templates->findTemplate("guarded_jeep");
    ASSERT_NE(jeepTemplate, nullptr);
    world::IObject* jeep = jeepTemplate->createObject();
    ASSERT_NE(jeep, nullptr);
    jeep->initialize();
    made.emplace_back(jeep->getHandle());
    game::PlayerControlObject* control = game::asPlayerControlObject(jeep);
    ASSERT_NE(control, nullptr);

    physics::ActiveDefense sphere;
    EXPECT_FALSE(services->getActiveDefense(jeep, sphere)) << "no sphere until a weapon hands one";
    control->setActiveDefense(4, 2.5f);
    ASSERT_TRUE(services->getActiveDefense(jeep, sphere));
    EXPECT_EQ(sphere.material, 4);
    EXPECT_FLOAT_EQ(sphere.radius, 2.5f);
    // Nonsense radii switch the sphere off.
    for (const float radius : {0.0f, -1.0f, NAN, INFINITY}) {
        control->setActiveDefense(4, radius);
        EXPECT_FALSE(services->getActiveDefense(jeep, sphere)) << radius;
    }
    // Set again so that there is a sphere to clear; the last radius of the loop had already
    // switched it off.
    control->setActiveDefense(4, 2.5f);
    control->clearActiveDefense();
    EXPECT_FALSE(services->getActiveDefense(jeep, sphere));
    // A parked vehicle comes back from the object cache without it.
    control->setActiveDefense(4, 2.5f);
    // The sphere has to be gone as soon as the vehicle is parked, so the check comes before the
    // restore.
    jeep->disableCachedObject();
    EXPECT_FALSE(services->getActiveDefense(jeep, sphere));
    jeep->restoreFromObjectCache();
    // Objects that are no controllable object have none.
    game::GenericProjectile* projectile = makeProjectile();
    EXPECT_FALSE(services->getActiveDefense(projectile, sphere));
    EXPECT_FALSE(services->getActiveDefense(nullptr, sphere));
    game::unregisterSoldierPhysicsServices();
}

TEST_F(ProjectileImpactTest, ANetworkedLaunchOnTheServerIsAnnouncedWhenEverythingItNamesExists)
{
    game::GenericProjectile* projectile = makeProjectile();
    auto* networkable = new ImpactNetworkable();
    projectile->setExtension(world::kExtNetworkable, networkable);
    networkable->release();
    auto* vehicle = new worldtest::NeutralControlObject(nullptr);
    run("ObjectTemplate.create GenericFireArm rifle\nObjectTemplate.itemIndex 2\n");
    world::IObject* weapon = templates->findTemplate("rifle")->createObject();
    weapon->initialize();
    ImpactPlayer player("shooter", 4, 2);

    projectile->setLauncher(weapon);
    projectile->setNoCollisionObject(vehicle);
    projectile->launch();
    // Placed after the launch, so the start position checked below can only have been taken by
    // onLaunched.
    projectile->setAbsolutePosition(math::Vec3(1, 2, 3));
    // Without an owning player nothing is announced; the start position is
    // taken all the same.
    projectile->onLaunched();
    EXPECT_TRUE(rules.announced.empty());
    EXPECT_EQ(projectile->getStartPosition(), math::Vec3(1, 2, 3));

    projectile->setOwningPlayer(&player);
    projectile->onLaunched();
    ASSERT_EQ(rules.announced.size(), 1u);
    // The first number is the 4 the player was made with. The last is the flag for a soldier in
    // the carrier, here still 0.
    EXPECT_EQ(rules.announcement, (std::vector<int>{4, 2, 0}));
    // The carrier occupied by a soldier sets the flag.
    vehicle->occupant = &player;
    projectile->onLaunched();
    EXPECT_EQ(rules.announcement, (std::vector<int>{4, 2, 1}));
    vehicle->occupant = nullptr;
    // A client announces nothing.
    rules.server = false;
    projectile->onLaunched();
    // The two announcements are those made on the server; the call on the client added none.
    EXPECT_EQ(rules.announced.size(), 2u);

    // The owner is a local and the weapon and vehicle are deleted by hand, so the projectile lets
    // go of the player and ends its flight before they disappear.
    projectile->setOwningPlayer(nullptr);
    projectile->endFlight(false);
    objects->deleteObject(weapon);
    objects->deleteObject(vehicle);
}

} // namespace
} // namespace projectiletest
