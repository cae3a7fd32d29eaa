// The projectile object: launch, start delay, time to live, end of flight
// and its messages, the arming delay, thrust and braking, the firearm's
// end-of-flight notice and reuse through the object cache.

#include "ProjectileTestSupport.h"

#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/ProjectileResponseAnswers.h"
#include "Scene/Object/ObjectFlags.h"
#include "memcore/GlobalNew.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace projectiletest {
namespace {

class GenericProjectileTest : public ProjectileFixture {};

TEST_F(GenericProjectileTest, TheTemplateMakesAnIdleProjectileThatAnswersItsInterfaces)
{
    game::GenericProjectile* projectile = makeProjectile();
    world::IObject* object = projectile;
    EXPECT_EQ(game::asProjectile(object), static_cast<game::IProjectile*>(projectile));
    EXPECT_EQ(object->getFlags() & (world::OFHasUpdate | world::OFIsInGrid), 0u);
    EXPECT_FALSE(projectile->isLaunched());
    EXPECT_FLOAT_EQ(projectile->getCurrentDamage(), 10.0f);
    // Without components every forwarding query is neutral.
    EXPECT_EQ(projectile->getTarget(), nullptr);
    EXPECT_FALSE(projectile->hasExplosionMaterial());
    EXPECT_FALSE(projectile->getHasDetonated());
    EXPECT_FALSE(projectile->bouncesOffMaterial(3));
}

// The soldiers' collision asks whether a projectile reaches a soldier whose
// player lies man down: its template's setting says, and an object that is
// no projectile never does.
TEST_F(GenericProjectileTest, OnlyATemplateThatDamagesManDownSoldiersReachesThem)
{
    game::GenericProjectile* plain = makeProjectile();
    EXPECT_FALSE(game::projectileDamagesManDownSoldiers(plain));
    run("ObjectTemplate.active shell\nObjectTemplate.damageMandownSoldiers 1\n");
    EXPECT_TRUE(game::projectileDamagesManDownSoldiers(plain));
    EXPECT_TRUE(game::projectileDamagesManDownSoldiers(makeProjectile()));
    EXPECT_FALSE(game::projectileDamagesManDownSoldiers(nullptr));
}

TEST_F(GenericProjectileTest, EveryRelaunchStartsFromTheFullLaunchState)
{
    game::GenericProjectile* projectile = makeProjectile({"collision", "penetrate", "detonation"});
    projectile->launch();
    steps(3);
    // A flight that leaves a hit record, lowered damage and hit statistics.
    projectile->onHit(nullptr, math::Vec3(0, 0, 50), math::Vec3(0, 1, 0), math::Vec3(1, 0, 0), 0, 7, nullptr, nullptr);
    parts.penetrate->remaining = 0.3f;
    projectile->tryPenetrate(nullptr, math::Vec3(), 0, 7, 1.0f);
    projectile->setCountsHits(true);
    projectile->setFirstHitTick(5);
    projectile->setUserValue(9);
    ASSERT_FLOAT_EQ(projectile->getCurrentDamage(), 3.0f);
    ASSERT_EQ(projectile->getHitMaterial(), 7);
    projectile->endFlight(false);
    EXPECT_FALSE(projectile->isLaunched());
    EXPECT_EQ(projectile->getHitTick(), -1000);

    steps(2);
    projectile->launch();
    EXPECT_TRUE(projectile->isLaunched());
    EXPECT_FALSE(projectile->isEnded());
    EXPECT_FLOAT_EQ(projectile->getCurrentDamage(), 10.0f);
    EXPECT_EQ(projectile->getHitTick(), -1000);
    EXPECT_EQ(projectile->getHitMaterial(), 0);
    EXPECT_EQ(projectile->getHitObject(), nullptr);
    EXPECT_EQ(projectile->getHitNormal(), math::Vec3(0, 0, 1));
    EXPECT_FALSE(projectile->getHasCollided());
    EXPECT_FALSE(projectile->countsHits());
    EXPECT_EQ(projectile->getFirstHitTick(), 0u);
    EXPECT_EQ(projectile->getUserValue(), 0);
    EXPECT_EQ(projectile->getLaunchCount(), 2);
    EXPECT_EQ(projectile->getLaunchTick(), core::getTick());
    // A second launch call while launched changes nothing.
    projectile->launch();
    EXPECT_EQ(projectile->getLaunchCount(), 2);
}

TEST_F(GenericProjectileTest, AStartDelayLaunchesAtOnceAndStartsTheFlightLater)
{
    run("ObjectTemplate.startDelay 2\nObjectTemplate.timeToLive CRD_NONE/10/0/0\n");
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    EXPECT_TRUE(projectile->isLaunched());
    EXPECT_TRUE(projectile->getFlags() & world::OFIsVisible);
    EXPECT_FALSE(projectile->isInFlight());
    steps(58);
    EXPECT_FALSE(projectile->isInFlight());
    steps(4);
    EXPECT_TRUE(projectile->isInFlight());

    // Without a delay the flight starts with the launch.
    run("ObjectTemplate.startDelay 0\n");
    game::GenericProjectile* prompt = makeProjectile();
    prompt->launch();
    EXPECT_TRUE(prompt->isInFlight());
}

TEST_F(GenericProjectileTest, TheEndOfTheTimeToLiveDetonatesOrRemoves)
{
    struct Case {
        const char* onTimeEffect;
        bool detonates;
    };
    for (const Case c : {Case{"1", true}, Case{"0", false}}) {
        SCOPED_TRACE(c.onTimeEffect);
        run(std::string("ObjectTemplate.timeToLive CRD_NONE/1/0/0\nObjectTemplate.hasOnTimeEffect ") +
            c.onTimeEffect + "\n");
        game::GenericProjectile* projectile = makeProjectile({"detonation"});
        projectile->launch();
        steps(28);
        EXPECT_TRUE(alive(projectile));
        steps(4);
        EXPECT_FALSE(alive(projectile));
        EXPECT_EQ(parts.detonation->detonated, c.detonates);
    }
}

TEST_F(GenericProjectileTest, ALocalCopyLivesOneSecondWhileItMayBeRemoved)
{
    run("ObjectTemplate.timeToLive CRD_NONE/10/0/0\n");
    game::GenericProjectile* copy = makeProjectile({"detonation"});
    copy->setIsLocalCopy(true);
    copy->launch();
    steps(28);
    EXPECT_TRUE(alive(copy));
    steps(4);
    EXPECT_FALSE(alive(copy));
    // A local copy is never detonated by its time to live.
    EXPECT_FALSE(parts.detonation->detonated);

    // A copy that a linked projectile took over (mayRemove cleared) stays.
    game::GenericProjectile* first = makeProjectile();
    game::GenericProjectile* kept = makeProjectile();
    first->launch();
    first->setLinkedProjectile(kept);
    EXPECT_FALSE(kept->getMayRemove());
    EXPECT_FALSE(first->isInFlight());
    EXPECT_FALSE(first->getFlags() & world::OFIsVisible);
    kept->setIsLocalCopy(true);
    kept->launch();
    steps(32);
    EXPECT_TRUE(alive(kept));
}

TEST_F(GenericProjectileTest, TheEndOfAFlightCancelsTheMessagesItSentItself)
{
    // A flight ended early and relaunched at once: the first flight's time
    // to live (1 s) and start delay must not reach the second.
    run("ObjectTemplate.timeToLive CRD_NONE/1/0/0\nObjectTemplate.startDelay 0.5\n");
    game::GenericProjectile* projectile = makeProjectile();
    projectile->launch();
    steps(6);
    projectile->endFlight(false);
    steps(6);
    projectile->launch();
    steps(12);
    // 0.4 s after the second launch: the first flight's start delay (due
    // 0.1 s after the relaunch) did not start this one.
    EXPECT_FALSE(projectile->isInFlight());
    steps(8);
    // Its own start delay has run; the first flight's time to live (due
    // 0.6 s after the relaunch) did not end it.
    EXPECT_TRUE(projectile->isInFlight());
    EXPECT_TRUE(projectile->isLaunched());
    EXPECT_TRUE(alive(projectile));
    steps(12);
    EXPECT_FALSE(alive(projectile));
}

TEST_F(GenericProjectileTest, TheArmingDelayHoldsBackSeekFollowAndDetonation)
{
    run("ObjectTemplate.armingDelay 0.1\n");
    game::GenericProjectile* projectile = makeProjectile({"collision", "detonation", "seek", "follow"});
    parts.seek->wantsUpdate = true;
    projectile->launch();
    EXPECT_TRUE(projectile->getFlags() & world::OFHasUpdate);
    log.clear();
    steps(2);
    EXPECT_EQ(log, (CallLog{"collision.update", "collision.update"}));
    log.clear();
    steps(1);
    EXPECT_EQ(log, (CallLog{"seek.update", "follow.update", "collision.update", "detonation.update"}));

    // A target that appears starts the follow component after the
    // tracking delay, and the detonation component gets it too.
    world::IObject* target = makeProjectile();
    parts.seek->target = target;
    parts.seek->delay = 6;
    log.clear();
    steps(1);
    EXPECT_EQ(log.front(), "seek.update");
    EXPECT_EQ(log[1], "follow.start " + std::to_string(core::getTick() + 6));
    EXPECT_EQ(parts.follow->target, target);
    EXPECT_EQ(parts.detonation->lastTarget, target);
}

TEST_F(GenericProjectileTest, ThrustAndBrakingFollowTheSpeedLimit)
{
    run("ObjectTemplate.acceleration 50\nObjectTemplate.maxSpeed 100\nObjectTemplate.deAcceleration 20\n");
    struct Case {
        const char* name;
        bool follow;
        bool hasDirection;
        float speed;
        float expected; // along the nose (+z)
    };
    const Case cases[] = {
        {"no follow, too fast: no force", false, true, 120.0f, 0.0f},
        {"follow, too fast: braking", true, true, 120.0f, -20.0f},
        {"follow, below the limit: thrust", true, true, 80.0f, 50.0f},
        {"no follow, below the limit: thrust", false, true, 80.0f, 50.0f},
        {"no direction, no follow: no force", false, false, 80.0f, 0.0f},
        {"at rest: nothing, and nothing undefined", true, true, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        run(std::string("ObjectTemplate.hasDirection ") + (c.hasDirection ? "1" : "0") + "\n");
        game::GenericProjectile* projectile =
            c.follow ? makeProjectile({"follow"}) : makeProjectile();
        projectile->launch();
        physics::IPhysicsNode* node = nodeOf(projectile);
        node->setVelocity(math::Vec3(0, 0, c.speed));
        node->setAcceleration(math::Vec3());
        projectile->update(1.0f / 30.0f, 0);
        const math::Vec3 a = node->getAcceleration();
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
        EXPECT_FLOAT_EQ(a.z, c.expected);
        EXPECT_FLOAT_EQ(a.x, 0.0f);
    }

    // acceleration above 0 with the default maxSpeed 0 gives no thrust.
    run("ObjectTemplate.maxSpeed 0\nObjectTemplate.hasDirection 1\n");
    game::GenericProjectile* unlimited = makeProjectile();
    unlimited->launch();
    nodeOf(unlimited)->setVelocity(math::Vec3(0, 0, 10));
    unlimited->update(1.0f / 30.0f, 0);
    EXPECT_EQ(nodeOf(unlimited)->getAcceleration(), math::Vec3());
}

TEST_F(GenericProjectileTest, TheFireArmHearsTheEndOfEachFlightOnce)
{
    auto* shellTemplate = static_cast<game::GenericProjectileTemplate*>(shell);
    shellTemplate->setTimeToLive({math::RandomDistribution::CRD_NONE, 1.0f, 0.0f, false});
    shellTemplate->setHasOnTimeEffect(false);
    run("ObjectTemplate.create GenericFireArm rifle\n");
    world::IObjectTemplate* rifleTemplate = templates->findTemplate("rifle");
    world::IObject* rifle = rifleTemplate->createObject();
    rifle->initialize();
    game::GenericFireArm* fireArm = game::asGenericFireArm(rifle);
    ASSERT_NE(fireArm, nullptr);

    game::GenericProjectile* projectile = makeProjectile({"collision", "sound"});
    projectile->setLauncher(rifle);
    projectile->launch();
    projectile->endFlight(true);
    projectile->endFlight(true);
    EXPECT_EQ(fireArm->getEndedFlightCount(), 1);
    EXPECT_EQ(log, (CallLog{"sound.launch", "collision.launch", "collision.stop 1", "sound.stop"}));
    // The launcher is let go at the end of a flight.
    EXPECT_EQ(projectile->getLauncher(), nullptr);

    // A flight that ends by its time to live, through the object manager.
    game::GenericProjectile* second = makeProjectile();
    second->setLauncher(rifle);
    second->launch();
    steps(35);
    objects->processDestroyedObjects();
    EXPECT_FALSE(alive(second));
    EXPECT_EQ(fireArm->getEndedFlightCount(), 2);
    objects->deleteObject(rifle);
}

TEST_F(GenericProjectileTest, TenThousandLaunchesReuseThePooledObjectsWithoutAllocating)
{
    auto* shellTemplate = static_cast<game::GenericProjectileTemplate*>(shell);
    shellTemplate->setTimeToLive({math::RandomDistribution::CRD_NONE, 0.1f, 0.0f, false});
    shellTemplate->setHasOnTimeEffect(false);
    // The server's step: objects (updates, messages, parking), then their
    // culler placement.
    auto serverSteps = [&](int count) {
        for (int i = 0; i < count; ++i) {
            core::advanceTicks(1);
            objects->update(1.0f / 30.0f, 0, 0);
            objects->processCullerUpdates();
        }
    };
    std::set<world::IObject*> seen;
    std::size_t registeredAfterWarmUp = 0;
    long long newCallsAfterWarmUp = 0;
    const int launches = 10000;
    const int warmUp = 200;
    rules.destroyed.reserve(launches);
    int mostLaunches = 0;
    for (int i = 0; i < launches; ++i) {
        if (i == warmUp) {
            registeredAfterWarmUp = objects->getRegisteredObjects().size();
            newCallsAfterWarmUp = core::countedNewCalls();
        }
        world::IObject* object = objects->createObject(shell, 0, nullptr);
        ASSERT_NE(object, nullptr);
        seen.insert(object);
        game::GenericProjectile* projectile = game::asGenericProjectile(object);
        object->setAbsolutePosition(math::Vec3(static_cast<float>(i % 64), 1.5f, 0.0f));
        projectile->launch();
        projectile->onLaunched();
        ASSERT_TRUE(projectile->isLaunched());
        EXPECT_FALSE(projectile->isEnded());
        mostLaunches = std::max(mostLaunches, projectile->getLaunchCount());
        // Every eighth launch four steps pass and the oldest flights run out.
        if (i % 8 == 7)
            serverSteps(4);
    }
    // After the warm-up no launch, flight, end or parking allocated: the
    // object manager's lists, the timed messages, the cache, the handle
    // records and the cullers reuse what the warm-up made.
    EXPECT_EQ(core::countedNewCalls() - newCallsAfterWarmUp, 0);
    serverSteps(4);
    // The pool holds the few objects in flight at once, and the registry
    // did not grow.
    EXPECT_LE(seen.size(), 16u);
    EXPECT_EQ(objects->getRegisteredObjects().size(), registeredAfterWarmUp);
    EXPECT_GE(static_cast<int>(rules.destroyed.size()), launches - 16);
    // Each pooled object flew hundreds of times.
    EXPECT_GE(mostLaunches, launches / 16);
    rules.destroyed.clear();
}

} // namespace
} // namespace projectiletest
