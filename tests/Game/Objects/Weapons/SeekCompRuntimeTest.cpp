// The per-projectile seekers: the tracking delay, the search through the
// game rules with the lose-lock retry, dropped inactive targets, the re-lock
// wait, the lock warnings with their 16-byte record, and the fixed-target
// seeker.

#include "ProjectileTestSupport.h"

#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Weapons/ProjectileComponents/SeekCompRuntime.h"
#include "Scene/Object/WorldTestObjects.h"

namespace projectiletest {
namespace {

// A target object of the world.
class SeekTarget final : public worldtest::CountingObject, public game::ITargetObject {
public:
    SeekTarget(world::IObjectTemplate* objectTemplate, int id) : CountingObject(objectTemplate), targetId(id) {}
    void* queryInterface(int id) override
    {
        // The cast to ITargetObject matters because the class has two bases: the result leaves as
        // a bare void pointer, so it must already point at the subobject the asker will cast back
        // to. Other ids fall through to CountingObject.
        return id == game::kIdTargetObject ? static_cast<game::ITargetObject*>(this) : CountingObject::queryInterface(id);
    }
    int getTargetId() override { return targetId; }
    int getTargetKind() override { return 2; }
    bool isTargetActive() override { return active; }
    world::IObject* getTargetWorldObject() override { return this; }
    int targetId;
    bool active = true;
};

class SeekCompRuntimeTest : public ProjectileFixture {
protected:
    void SetUp() override
    {
        ProjectileFixture::SetUp();
        targetTemplate = new worldtest::TestTemplate("target");
    }
    void TearDown() override
    {
        // The template reference taken in SetUp is given back last, so the template is still held
        // while the base fixture takes its own things down.
        ProjectileFixture::TearDown();
        targetTemplate->release();
    }
    static game::ISeekComp* seekOf(world::IObject* projectile)
    {
        return static_cast<game::ISeekComp*>(projectile->getExtension(game::kIdProjSeekComp, game::kIdProjSeekComp));
    }
    // Places the target on the z axis, so a test varies a single number. The seeker does not learn
    // of it from here: the test hands it over through rules.targets or setTarget.
    SeekTarget* target(int id, float distance)
    {
        auto* t = new SeekTarget(targetTemplate, id);
        t->setAbsolutePosition(math::Vec3(0.0f, 0.0f, distance));
        made.emplace_back(t->getHandle());
        return t;
    }
    // The projectile is launched at whatever tick is current, and the tracking delay counts from
    // there. A test that cares about the delay sets the tick before calling this.
    game::GenericProjectile* seeker()
    {
        game::GenericProjectile* projectile = makeProjectile();
        projectile->launch();
        return projectile;
    }

    worldtest::TestTemplate* targetTemplate = nullptr;
};

TEST_F(SeekCompRuntimeTest, TheDefaultSeekerWaitsSixTicksBeforeItsFirstSearch)
{
    run("ObjectTemplate.createComponent SeekClosestTargetComp\n");
    // Set before the launch, so six ticks of delay end at 10 + 6 = 16.
    core::setTick(10);
    game::GenericProjectile* projectile = seeker();
    game::ISeekComp* seek = seekOf(projectile);
    ASSERT_NE(seek, nullptr);
    EXPECT_EQ(seek->getTrackingDelayTicks(), 6);
    rules.targets = {target(3, 50.0f)};
    // Five ticks after the launch. The empty query list shows that the delay holds back the search
    // itself and not merely its result.
    core::setTick(15);
    EXPECT_FALSE(seek->update(1.0f / 30.0f, 0));
    EXPECT_TRUE(rules.queries.empty());
    core::setTick(16);
    EXPECT_TRUE(seek->update(1.0f / 30.0f, 0));
    EXPECT_EQ(seek->getTarget(), rules.targets[0]);
    ASSERT_EQ(rules.queries.size(), 1u);
    // The reference stays good because no further update runs that could add to the vector and
    // move its elements.
    const game::ProjectileTargetQuery& q = rules.queries[0];
    EXPECT_EQ(q.targetType, 2);
    EXPECT_FLOAT_EQ(q.maxDistance, 9999.0f);
    EXPECT_FLOAT_EQ(q.maxAngle, 0.7853982f);
    EXPECT_EQ(q.ignoredObject, projectile);
    EXPECT_TRUE(q.checkTerrain && q.checkLineOfSight);
}

// Two seekers look at the same target, one with a lock and one without. At 150 the limits of 100
// and 200 give them different answers; at 250 the lock is lost as well.
TEST_F(SeekCompRuntimeTest, AHeldLockSurvivesOutToTheLoseLockDistanceButANewTargetThereIsNotTaken)
{
    run("ObjectTemplate.createComponent SeekClosestTargetComp\nObjectTemplate.seek.trackingDelay 0\n"
        "ObjectTemplate.seek.maxDistLock 100\nObjectTemplate.seek.distLoseLock 200\n");
    SeekTarget* held = target(1, 150.0f);
    rules.targets = {held};
    game::ISeekComp* locked = seekOf(seeker());
    locked->setTarget(held, false);
    EXPECT_TRUE(locked->update(1.0f / 30.0f, 0)) << "150 is within the lose-lock distance";
    EXPECT_EQ(locked->getTarget(), held);
    game::ISeekComp* fresh = seekOf(seeker());
    EXPECT_FALSE(fresh->update(1.0f / 30.0f, 0)) << "a new lock needs the lock distance";
    // The target object stays the same and just moves, so the seeker has to measure the distance
    // anew in its update.
    held->setAbsolutePosition(math::Vec3(0.0f, 0.0f, 250.0f));
    EXPECT_FALSE(locked->update(1.0f / 30.0f, 0)) << "beyond 200 the lock goes";
    EXPECT_EQ(locked->getTarget(), nullptr);
}

TEST_F(SeekCompRuntimeTest, LockWarningsGoToTheNewTargetAndAreWithdrawnFromTheOld)
{
    run("ObjectTemplate.createComponent SeekClosestTargetComp\nObjectTemplate.seek.trackingDelay 0\n");
    // The two low bytes of this id differ, so the record check below also fixes their order.
    SeekTarget* first = target(0x0102, 50.0f);
    SeekTarget* second = target(7, 60.0f);
    game::GenericProjectile* projectile = seeker();
    game::ISeekComp* seek = seekOf(projectile);
    // The expected records keep zeros above these two bytes, so the comparison holds for object
    // ids below 65536.
    const auto id = static_cast<std::uint8_t>(projectile->getObjectId() & 0xFF);
    const auto idHigh = static_cast<std::uint8_t>((projectile->getObjectId() >> 8) & 0xFF);
    rules.targets = {first};
    seek->update(1.0f / 30.0f, 0);
    seek->update(1.0f / 30.0f, 0);
    ASSERT_EQ(rules.warnings.size(), 1u) << "once per lock";
    EXPECT_EQ(rules.warnings[0].first, first);
    // Bytes 4 to 7 carry the target id and bytes 8 to 11 the projectile's, low byte first: 0x0102
    // becomes 2, 1, 0, 0.
    EXPECT_EQ(rules.warnings[0].second,
              (game::LockWarningRecord{1, 1, 1, 0, 0x02, 0x01, 0, 0, id, idHigh, 0, 0, 2, 0, 0, 0}));
    rules.targets = {second};
    seek->update(1.0f / 30.0f, 0);
    // One warning from before, one withdrawal and one new lock. The order counts too: the old
    // target is told before the new one.
    ASSERT_EQ(rules.warnings.size(), 3u);
    EXPECT_EQ(rules.warnings[1].first, first);
    EXPECT_EQ(rules.warnings[1].second,
              (game::LockWarningRecord{1, 1, 1, 0, 0xFF, 0xFF, 0xFF, 0xFF, id, idHigh, 0, 0, 2, 0, 0, 0}))
        << "withdrawn with target id -1";
    EXPECT_EQ(rules.warnings[2].first, second);
    EXPECT_EQ(rules.warnings[2].second[4], 7);
}

TEST_F(SeekCompRuntimeTest, AnInactiveOrDestroyedTargetIsDropped)
{
    run("ObjectTemplate.createComponent SeekClosestTargetComp\nObjectTemplate.seek.trackingDelay 0\n");
    SeekTarget* t = target(1, 50.0f);
    // This test gives the rules no targets, so a dropped lock has no replacement and update must
    // return false.
    game::ISeekComp* seek = seekOf(seeker());
    seek->setTarget(t, false);
    t->active = false;
    EXPECT_FALSE(seek->update(1.0f / 30.0f, 0));
    EXPECT_EQ(seek->getTarget(), nullptr);
    // Made active again so that the second half can lose the target through its destruction alone.
    t->active = true;
    seek->setTarget(t, false);
    objects->deleteObject(t);
    // Asked before another update runs, so getTarget itself must notice that the object is gone.
    EXPECT_EQ(seek->getTarget(), nullptr) << "a destroyed target counts as none";
    EXPECT_FALSE(seek->update(1.0f / 30.0f, 0));
}

TEST_F(SeekCompRuntimeTest, AfterALostLockTheSeekerWaitsTheReLockTimeForANewTarget)
{
    // At 30 ticks a second, 0.2 seconds are 6 ticks.
    run("ObjectTemplate.createComponent SeekClosestTargetComp\nObjectTemplate.seek.trackingDelay 0\n"
        "ObjectTemplate.seek.reLockTime 0.2\n");
    SeekTarget* lost = target(1, 50.0f);
    SeekTarget* next = target(2, 60.0f);
    game::ISeekComp* seek = seekOf(seeker());
    seek->setTarget(lost, true);
    lost->active = false;
    rules.targets = {next};
    // This update both loses the old lock and finds the candidate, so the wait starts at tick 20.
    // At 26 exactly 6 ticks have passed, which is not enough; at 27 the seventh is.
    core::setTick(20);
    EXPECT_FALSE(seek->update(1.0f / 30.0f, 0)) << "the candidate waits";
    core::setTick(26);
    EXPECT_FALSE(seek->update(1.0f / 30.0f, 0));
    core::setTick(27);
    EXPECT_TRUE(seek->update(1.0f / 30.0f, 0)) << "past 6 ticks the candidate is locked";
    EXPECT_EQ(seek->getTarget(), next);
}

TEST_F(SeekCompRuntimeTest, TheFixedSeekerKeepsOnlyTheTargetItIsHanded)
{
    run("ObjectTemplate.createComponent FixedTargetComp\nObjectTemplate.seek.trackingDelay 0.1\n");
    SeekTarget* t = target(1, 50.0f);
    // A nearer target is on offer as bait; a seeker that searched would leave a query behind.
    rules.targets = {target(2, 10.0f)};
    game::ISeekComp* seek = seekOf(seeker());
    ASSERT_NE(seek, nullptr);
    EXPECT_FLOAT_EQ(seek->getMaxDistLock(), 9999.0f);
    seek->setTarget(t, false);
    core::setTick(2);
    EXPECT_FALSE(seek->update(1.0f / 30.0f, 0)) << "3 ticks of tracking delay";
    core::setTick(3);
    EXPECT_TRUE(seek->update(1.0f / 30.0f, 0));
    EXPECT_EQ(seek->getTarget(), t) << "it never searches";
    EXPECT_TRUE(rules.queries.empty());
    // Launching clears the target, so a fixed target has to be set after the launch, as seeker()
    // followed by setTarget does above.
    seek->onLaunch();
    EXPECT_EQ(seek->getTarget(), nullptr);
}

} // namespace
} // namespace projectiletest
