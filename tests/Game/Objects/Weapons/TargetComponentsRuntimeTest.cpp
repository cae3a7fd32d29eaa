// The target components on real firearms: lock-on with its lock and
// lose-lock delays, the lock warning records sent to the occupants of the
// locked vehicle and their withdrawal, the seat mask, the immediate lock
// after a shot, the wire-guided remote lock, the connection effect, the
// dynamic launch speed, and the switch to a linked weapon on a lock change.

#include "FireArmTestSupport.h"

#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Base/IControlledObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/TargetComponents/LPTargetCompRuntime.h"
#include "Game/Objects/Weapons/TargetComponents/MultiFireArmTargetCompRuntime.h"
#include "Game/Objects/Weapons/TargetComponents/SimpleTargetCompRuntime.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/NeutralControlObject.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// The rules a server's game logic would register: the search answers what
// the test puts in front of the weapon; warnings are recorded.
class RecordingTargetingRules final : public game::ITargetingRules {
public:
    bool isServer() override { return server; }
    // The search is copied whole, so a test can check the cone, range and direction the component
    // asked for. Searches are counted even when the candidate is null, which separates "did not
    // search" from "searched and found nothing".
    world::IObject* findBestTarget(const game::TargetSearch& search) override
    {
        lastSearch = search;
        ++searches;
        return candidate;
    }
    // Each record is kept by value in the order sent: back() is the latest warning, and the size
    // shows whether a step sent one at all.
    void sendLockWarning(world::IObject* object, const game::LockWarningRecord& record) override
    {
        warnings.push_back({object, record});
    }
    // The terrain blocks rays that end at one of the points; the aim ray
    // meets the terrain at terrainPoint when terrainAhead is set.
    bool castTerrainRay(const math::Vec3& from, const math::Vec3& to, math::Vec3& hit) override
    {
        // Only the end of the ray is compared, within 1 mm, and the start is ignored. A test
        // blocks the sight to a missile by listing the missile's exact position, and this check
        // comes before the general terrain answer.
        for (const math::Vec3& p : blockedPoints)
            if ((p - to).length() < 1e-3f) {
                hit = p;
                return true;
            }
        (void)from;
        // On a miss the hit point is left as the caller passed it, so only the return value tells
        // whether terrain was met.
        if (terrainAhead)
            hit = terrainPoint;
        return terrainAhead;
    }
    // The aim ray meets the object in the way when the filter passes it.
    bool castObjectRay(const math::Vec3&, const math::Vec3&, world::ObjectFilter& filter, world::IObject*& object,
                       math::Vec3& hit) override
    {
        // The out pointer is cleared before the filter is asked, so a refused object leaves null
        // behind and not a stale pointer. A vehicle the filter refuses counts as absent, which
        // lets the ray go on to whatever lies behind it.
        object = nullptr;
        if (!inTheWay || !filter.test(inTheWay))
            return false;
        object = inTheWay;
        hit = inTheWayPoint;
        return true;
    }

    struct Warning {
        world::IObject* object;
        game::LockWarningRecord record;
    };
    // The default is the server role. Tests of the client side clear it, some of them after the
    // weapon exists, so the runtime has to ask again and not remember the answer.
    bool server = true;
    world::IObject* candidate = nullptr;
    std::vector<math::Vec3> blockedPoints;
    bool terrainAhead = false;
    math::Vec3 terrainPoint;
    world::IObject* inTheWay = nullptr;
    math::Vec3 inTheWayPoint;
    game::TargetSearch lastSearch;
    int searches = 0;
    std::vector<Warning> warnings;
};

// Reads the 32-bit word that starts at byte word * 4, lowest byte first, by shifting in the
// highest byte before the others. Bytes 4 to 7 holding 41, 0, 0, 0 give 41 for word 1; four bytes
// of 255 give -1. The result does not depend on the byte order of the machine running the test.
std::int32_t targetRuntimeWord(const game::LockWarningRecord& record, int word)
{
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = (value << 8) | record[static_cast<std::size_t>(word * 4 + b)];
    return static_cast<std::int32_t>(value);
}

// A lock-on target part of a vehicle.
class StandInTargetObject final : public worldtest::CountingObject, public game::ITargetObject {
public:
    explicit StandInTargetObject(int id) : CountingObject(nullptr), targetId(id) {}
    void* queryInterface(int id) override
    {
        // The cast matters because the class has two bases: the caller gets a void pointer and
        // casts it straight to the interface, so the address must already be that of the
        // ITargetObject part.
        if (id == game::kIdTargetObject)
            return static_cast<game::ITargetObject*>(this);
        return CountingObject::queryInterface(id);
    }
    int getTargetId() override { return targetId; }
    int getTargetKind() override { return 1; }
    bool isTargetActive() override { return active; }
    // The target stands for itself in the world, so tests can compare what the component reports
    // with the same pointer they put into the rules.
    world::IObject* getTargetWorldObject() override { return this; }
    void setTargetValue(std::uint8_t value) override { stamp = value; }
    int targetId;
    bool active = true;
    // A stamp arrives as an unsigned byte, so -1 cannot be the result of one and marks a target
    // that was not stamped yet.
    int stamp = -1;
};

// A vehicle whose active weapons and positions the test sets.
class StandInVehicle final : public worldtest::NeutralControlObject {
public:
    explicit StandInVehicle(world::IObjectTemplate* objectTemplate = nullptr) : NeutralControlObject(objectTemplate) {}
    // Three weapon groups exist; a number outside 0 to 2 gives null and does not read past the
    // array.
    world::IObject* getWeapon(int group) override { return group >= 0 && group < 3 ? weapons[group] : nullptr; }
    // Requests are recorded and nothing else happens: the weapon slots stay as the test set them,
    // and a repeated request shows up as a second entry.
    void activateWeapon(world::IObject* weapon) override { activated.push_back(weapon); }
    world::IObject* weapons[3] = {nullptr, nullptr, nullptr};
    std::vector<world::IObject*> activated;
};

// A launched projectile that keeps the target it was handed and whether it holds the player's
// view. The flight and detonation calls do nothing or return neutral values, as these tests depend
// on neither.
class StandInProjectile final : public worldtest::CountingObject, public game::IProjectile {
public:
    StandInProjectile() : CountingObject(nullptr) {}
    void* queryInterface(int id) override
    {
        if (id == physics::kIdProjectile)
            return static_cast<game::IProjectile*>(this);
        return CountingObject::queryInterface(id);
    }
    void detonate(bool) override {}
    bool getHasDetonated() override { return false; }
    int getDetonationMaterial() override { return 0; }
    math::Vec3 getDetonationPoint() override { return {}; }
    world::IObject* getHitObject() override { return nullptr; }
    void setDetonation(int, const math::Vec3&, unsigned, world::IObject*) override {}
    void stopFlight() override {}
    world::IObject* getLocalPrediction(float&) override { return nullptr; }
    // Calls are counted apart from the pointer, because a projectile that was handed null looks
    // the same as one that was handed nothing. The test of a shot without a lock needs that
    // difference.
    void setTarget(world::IObject* object) override
    {
        target = object;
        ++targetsGiven;
    }
    bool isProjectileCameraActive() override { return holdsView; }
    void restoreLauncherCamera() override { holdsView = false; }
    world::IObject* target = nullptr;
    int targetsGiven = 0;
    bool holdsView = false;
};

// The steering part of a launched vehicle: it follows the object it is
// handed.
class StandInControlled final : public worldtest::CountingObject, public game::IControlledObject {
public:
    StandInControlled() : CountingObject(nullptr) {}
    void* queryInterface(int id) override
    {
        if (id == game::kIdControlledObject)
            return static_cast<game::IControlledObject*>(this);
        return CountingObject::queryInterface(id);
    }
    void setController(world::IObject* object) override
    {
        controller = object;
        ++calls;
    }
    world::IObject* controller = nullptr;
    int calls = 0;
};

// Shared scene for the target tests: an enemy vehicle with the target part "heat" as its child,
// both 50 m ahead on the z axis, and a carrier that holds the weapon under test. A test first
// gives the rifle template a component with useTarget, then makes the weapon, fetches its runtime
// object with runtimeOf and drives that with stepTarget.
class TargetComponentsRuntimeTest : public firearmtest::FireArmFixture {
protected:
    void SetUp() override
    {
        FireArmFixture::SetUp();
        // The rules are registered before a weapon is made, so the components already find them
        // when they start up.
        game::setTargetingRules(&rules);
        enemy = new StandInVehicle;
        enemy->setAbsolutePosition({0.0f, 0.0f, 50.0f});
        heat = new StandInTargetObject(41);
        // The parent link is what ties a target to its vehicle: a search answers with the target
        // part, while the lock object and the warnings name the enemy above it.
        enemy->addChild(heat);
        heat->setAbsolutePosition({0.0f, 0.0f, 50.0f});
        carrier = new StandInVehicle;
    }
    void TearDown() override
    {
        // Weapons leave the carrier before it is released, and the target leaves the enemy
        // likewise, so no vehicle goes away with children still attached.
        for (world::IObject* weapon : carried)
            carrier->removeChild(weapon);
        enemy->removeChild(heat);
        // Seats are made by the test that needs them but released here, so whatever is pushed into
        // the positions must come with a reference to give up.
        for (world::IObject* seat : enemy->positions)
            seat->release();
        heat->release();
        enemy->release();
        carrier->release();
        // The rules object is a member of this fixture. Its registration is withdrawn before the
        // fixture ends, otherwise the global pointer would outlive the object.
        game::setTargetingRules(nullptr);
        FireArmFixture::TearDown();
    }

    template <class Component>
    Component* useTarget()
    {
        // The rifle template keeps the component after this reference is released, so the returned
        // pointer is borrowed and must not be released by the test. Calling this again with the
        // same family replaces the component, after which an earlier pointer should no longer be
        // used.
        auto* component = new Component;
        rifle->setComponent(component->getFamilyId(), static_cast<world::ITemplateComponent*>(component));
        component->release();
        return component;
    }

    // A weapon of the rifle template held as the carrier's active weapon.
    game::GenericFireArm* carriedWeapon()
    {
        // The weapon goes into group 0, which makes it the active one. A second call takes over
        // that slot, while the earlier weapon stays a child of the carrier and in the list, so
        // that teardown detaches both.
        game::GenericFireArm* weapon = makeWeapon(false);
        carrier->addChild(weapon);
        carried.push_back(weapon);
        carrier->weapons[0] = weapon;
        return weapon;
    }

    template <class Runtime>
    Runtime* runtimeOf(game::GenericFireArm* weapon)
    {
        // The extension is first read as the interface it was asked for and then cast down, so
        // that the pointer is adjusted correctly. The second cast is unchecked: Runtime has to
        // match the component type given to useTarget. A null extension stays null.
        return static_cast<Runtime*>(
            static_cast<game::ITargetComp*>(weapon->getExtension(game::kIdTargetComp, game::kIdTargetComp)));
    }

    // Steps the component alone, as the firearm does after its zoom.
    void stepTarget(game::ITargetComp* target, int steps = 1)
    {
        // The tick moves before each update because the delays are measured on the tick counter
        // and not by adding up the frame time. One update per tick at 1/30 s also keeps the two
        // clocks in agreement.
        for (int i = 0; i < steps; ++i) {
            core::advanceTicks(1);
            target->update(1.0f / 30.0f, 0);
        }
    }

    RecordingTargetingRules rules;
    StandInVehicle* enemy = nullptr;
    StandInTargetObject* heat = nullptr;
    StandInVehicle* carrier = nullptr;
    std::vector<world::IObject*> carried;
};

// Taking a target and locking it are separate steps. The first update only takes the target, so
// even a zero delay needs one more update for the lock.
TEST_F(TargetComponentsRuntimeTest, LockComesAfterTheLockDelay)
{
    struct Case {
        float lockDelay;
        int stepsBeforeLock; // steps after the target was taken
    };
    // At 30 ticks a second, 0.5 s is 15 ticks. The lock needs more than that to have passed: 15
    // steps after the target was taken it is still open, and the 16th brings it. With no delay the
    // first step already exceeds 0 ticks.
    for (const Case c : {Case{0.0f, 1}, Case{0.5f, 16}}) {
        SCOPED_TRACE(c.lockDelay);
        auto* component = useTarget<game::MultiFireArmTargetComp>();
        component->setTargetSystem(game::TSHeatSeeking);
        component->setLockDelay(c.lockDelay);
        auto* target = runtimeOf<game::MultiFireArmTargetCompRuntime>(carriedWeapon());
        ASSERT_NE(target, nullptr);
        rules.candidate = heat;
        stepTarget(target);
        EXPECT_EQ(target->getTarget(), heat);
        EXPECT_FALSE(target->hasLock());
        EXPECT_TRUE(target->takeTargetChanged());
        int steps = 0;
        // The bound of 40 ends the loop if the lock does not come, and the comparison below then
        // fails with the count instead of hanging.
        while (!target->hasLock() && steps < 40) {
            stepTarget(target);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsBeforeLock);
        EXPECT_TRUE(target->isAcquiredPending());
        EXPECT_EQ(target->getLockObject(), enemy);
        rules.warnings.clear();
    }
    // The search ran from the weapon along its forward axis, for its cone in
    // radians and its range, leaving the weapon's own vehicle out.
    EXPECT_NEAR(rules.lastSearch.maxAngle, 45.0f * 0.0174533f, 1e-6f);
    // The test sets neither cone nor range, so 45 degrees, about 0.785 rad, and 100 m are
    // defaults. A change to those defaults has to be matched here.
    EXPECT_FLOAT_EQ(rules.lastSearch.maxDistance, 100.0f);
    EXPECT_FLOAT_EQ(rules.lastSearch.direction.z, 1.0f);
    EXPECT_EQ(rules.lastSearch.weaponRoot, carrier);
}

// The two conditions are broken one at a time: first the weapon is active but not ready to aim,
// then ready but in no weapon group. The search count shows that the rules are not even asked in
// either case.
TEST_F(TargetComponentsRuntimeTest, NoSearchUnlessTheWeaponIsActiveAndAimReady)
{
    useTarget<game::MultiFireArmTargetComp>()->setTargetSystem(game::TSLaserGuided);
    auto* target = runtimeOf<game::MultiFireArmTargetCompRuntime>(carriedWeapon());
    rules.candidate = heat;
    target->setAimReady(false);
    stepTarget(target);
    carrier->weapons[0] = nullptr;
    target->setAimReady(true);
    stepTarget(target);
    EXPECT_EQ(rules.searches, 0);
    EXPECT_EQ(target->getTarget(), nullptr);
    // Group 2 serves as well as group 0: a weapon counts as active when it is found in one of the
    // vehicle's groups, not just the first.
    carrier->weapons[2] = carried.back();
    stepTarget(target);
    EXPECT_EQ(rules.searches, 1);
    EXPECT_EQ(target->getTarget(), heat);
}

TEST_F(TargetComponentsRuntimeTest, ALostLockHoldsForTheLoseLockDelay)
{
    auto* component = useTarget<game::MultiFireArmTargetComp>();
    component->setTargetSystem(game::TSHeatSeeking);
    // Without this flag the projectile in flight is not promised the news of the lost target,
    // which the end of the test checks.
    component->m_notifyProjectileOnLostTarget = true;
    auto* target = runtimeOf<game::MultiFireArmTargetCompRuntime>(carriedWeapon());
    rules.candidate = heat;
    // One step takes the target and the next locks it, as the default lock delay is short enough
    // for that.
    stepTarget(target, 2);
    ASSERT_TRUE(target->hasLock());
    auto* missile = new StandInProjectile;
    game::ShotRecord shot;
    shot.launchedObject = missile;
    target->onProjectileLaunched(shot);
    EXPECT_EQ(missile->target, heat) << "a locked target goes to the projectile";

    // Seen again within the delay: the lock holds.
    rules.candidate = nullptr;
    stepTarget(target, 3);
    EXPECT_TRUE(target->isLosingLock());
    rules.candidate = heat;
    stepTarget(target);
    EXPECT_FALSE(target->isLosingLock());
    EXPECT_TRUE(target->hasLock());

    // Lost for more than 6 ticks: unlocked, the projectile loses its
    // target, the warning is withdrawn.
    rules.warnings.clear();
    rules.candidate = nullptr;
    int steps = 0;
    // If the target is first missed at tick T, the seventh step is at T + 6, which is not yet more
    // than 6 ticks. The eighth, at T + 7, drops the lock. The three steps in the earlier part
    // reach only T + 2, and finding the target again there starts the count afresh.
    while (target->hasLock() && steps < 20) {
        stepTarget(target);
        ++steps;
    }
    // Losing starts at the first step without the target and ends once more
    // than 6 ticks have passed since.
    EXPECT_EQ(steps, 8);
    EXPECT_EQ(target->getTarget(), nullptr);
    EXPECT_EQ(missile->target, nullptr);
    ASSERT_EQ(rules.warnings.size(), 1u);
    EXPECT_EQ(rules.warnings[0].object, enemy);
    // A withdrawal goes to the same vehicle as the warning did, with -1 in the place of the
    // target's id. The vehicle must therefore be told before the lock object is forgotten.
    EXPECT_EQ(targetRuntimeWord(rules.warnings[0].record, 1), -1);
    EXPECT_EQ(target->getLockObject(), nullptr);
    missile->release();
}

TEST_F(TargetComponentsRuntimeTest, AShotWithATargetMakesTheNextLockImmediate)
{
    auto* component = useTarget<game::MultiFireArmTargetComp>();
    component->setTargetSystem(game::TSHeatSeeking);
    // This delay is 15 ticks, so the single step before the shot cannot lock by itself and the
    // lock afterwards must come from the shot.
    component->setLockDelay(0.5f);
    auto* target = runtimeOf<game::MultiFireArmTargetCompRuntime>(carriedWeapon());
    core::setTick(1000);
    rules.candidate = heat;
    stepTarget(target);
    ASSERT_EQ(target->getTarget(), heat);
    ASSERT_FALSE(target->hasLock());
    auto* missile = new StandInProjectile;
    game::ShotRecord shot;
    shot.launchedObject = missile;
    target->onProjectileLaunched(shot);
    // The shot moves the start of the lock delay back to -70. At tick 1002 the elapsed time is
    // then 1072 ticks, far more than the 15 required, whereas counting from tick 1001 would have
    // left the lock open.
    EXPECT_EQ(target->getLockStartTick(), -70);
    EXPECT_EQ(missile->targetsGiven, 1);
    EXPECT_EQ(missile->target, nullptr) << "no lock, no target for the projectile";
    // The tick is far beyond -70: the lock comes at the next step.
    stepTarget(target);
    EXPECT_TRUE(target->hasLock());
    missile->release();
}

TEST_F(TargetComponentsRuntimeTest, WarningRecordAndSeatMask)
{
    auto* component = useTarget<game::MultiFireArmTargetComp>();
    component->setTargetSystem(game::TSHeatSeeking);
    game::GenericFireArm* weapon = carriedWeapon();
    auto* target = runtimeOf<game::MultiFireArmTargetCompRuntime>(weapon);
    // Forty positions: occupied 0, 2, 31 and 35; past the 32nd nothing
    // reaches the mask.
    worldtest::NeutralPlayer occupant("gunner", 3, 2);
    // Seat i sets bit i, so seats 0, 2 and 31 give 1 + 4 + 0x80000000 = 0x80000005. Seat 35 checks
    // the upper limit: a shift that wrapped round at 32 would set bit 3 and give 0x8000000D. All
    // seats share one occupant, since the mask records that a seat is taken and not by whom.
    for (int i = 0; i < 40; ++i) {
        auto* seat = new worldtest::NeutralControlObject(nullptr);
        if (i == 0 || i == 2 || i == 31 || i == 35)
            seat->occupant = &occupant;
        enemy->positions.push_back(seat);
    }
    target->setTarget(heat, true, enemy);
    EXPECT_EQ(target->getLockedSeatMask(), 0x80000005u);
    ASSERT_EQ(rules.warnings.size(), 1u);
    // The first four bytes are single values, and 32-bit words follow from byte 4 on: the target's
    // id, the weapon's object id and the projectile's seek value.
    const game::LockWarningRecord& record = rules.warnings[0].record;
    EXPECT_EQ(record[0], 0) << "no active missile";
    EXPECT_EQ(record[1], 1);
    EXPECT_EQ(record[2], 1) << "locked";
    EXPECT_EQ(record[3], 0);
    EXPECT_EQ(targetRuntimeWord(record, 1), 41);
    EXPECT_EQ(targetRuntimeWord(record, 2), static_cast<std::int32_t>(weapon->getObjectId()));
    EXPECT_EQ(targetRuntimeWord(record, 3), 0) << "no seek component on the projectile";

    // Nothing changed: no warning. A seat emptied: warned again.
    target->setTarget(heat, true, enemy);
    EXPECT_EQ(rules.warnings.size(), 1u);
    // Clearing bit 2 turns 0x80000005 into 0x80000001. The target, the lock and the vehicle stay
    // the same, so the changed mask alone is enough for a new warning.
    static_cast<worldtest::NeutralControlObject*>(enemy->positions[2])->occupant = nullptr;
    target->setTarget(heat, true, enemy);
    EXPECT_EQ(target->getLockedSeatMask(), 0x80000001u);
    EXPECT_EQ(rules.warnings.size(), 2u);

    // Switched off in the template: no warnings at all.
    component->m_sendVehicleLockWarning = false;
    target->deactivate(false);
    EXPECT_EQ(rules.warnings.size(), 2u);
    // Away from a server nothing is sent, though the lock object changes.
    component->m_sendVehicleLockWarning = true;
    rules.server = false;
    target->setTarget(heat, true, enemy);
    EXPECT_EQ(rules.warnings.size(), 2u);
    EXPECT_EQ(target->getLockObject(), enemy);
}

// On a client a wire-guided weapon takes its lock from the mode bit and not from setTarget, which
// still changes the target itself.
TEST_F(TargetComponentsRuntimeTest, WireGuidedLockFollowsTheRemoteBitAndTheServer)
{
    auto* component = useTarget<game::SimpleTargetComp>();
    component->setTargetSystem(game::TSWireGuided);
    auto* target = runtimeOf<game::SimpleTargetCompRuntime>(carriedWeapon());
    rules.server = false;
    target->setTarget(heat, true, nullptr);
    EXPECT_EQ(target->getTarget(), heat) << "the target changes";
    EXPECT_FALSE(target->hasLock()) << "the lock does not";
    target->setModeBit(true);
    EXPECT_TRUE(target->getRemoteLock());
    EXPECT_TRUE(target->hasLock());
    // The system is changed on the template while the weapon exists, and the runtime follows at
    // once because it reads the setting at each use. The cleared bit is still stored, but under
    // laser guidance it leaves the lock alone.
    component->setTargetSystem(game::TSLaserGuided);
    target->setModeBit(false);
    EXPECT_TRUE(target->hasLock()) << "only a wire-guided weapon takes the remote bit";
    EXPECT_FALSE(target->getRemoteLock());
}

// The rules offer no candidate, so each lock comes from setTarget, and the update only decides
// whether it may stay. An inactive target and one out of range are tried separately, with the lock
// renewed in between.
TEST_F(TargetComponentsRuntimeTest, LockUpkeepDropsALockOutOfRangeOrOnAnInactiveTarget)
{
    useTarget<game::SimpleTargetComp>();
    auto* target = runtimeOf<game::SimpleTargetCompRuntime>(carriedWeapon());
    target->setTarget(heat, true, enemy);
    stepTarget(target);
    EXPECT_TRUE(target->hasLock());
    heat->active = false;
    stepTarget(target);
    EXPECT_FALSE(target->hasLock());
    EXPECT_EQ(target->getTarget(), heat) << "the target stays";
    heat->active = true;
    target->setTarget(heat, true, enemy);
    // The weapon stands at the origin with a range of 100 m, so 100.5 m is just past the limit.
    heat->setAbsolutePosition({0.0f, 0.0f, 100.5f});
    stepTarget(target);
    EXPECT_FALSE(target->hasLock());
}

TEST_F(TargetComponentsRuntimeTest, DynamicLaunchSpeed)
{
    auto* component = useTarget<game::SimpleTargetComp>();
    // The template's own speed differs from the results below, so the source of each value can be
    // told apart.
    rifle->setVelocity(250.0f);
    game::GenericFireArm* weapon = carriedWeapon();
    auto* target = runtimeOf<game::SimpleTargetCompRuntime>(weapon);
    heat->setAbsolutePosition({0.0f, 0.0f, 100.0f});
    target->setTargetObject(heat);
    EXPECT_FLOAT_EQ(weapon->getVelocity(), 250.0f) << "without the dynamic speed, the template's";
    component->m_useDynamicVelocity = true;
    component->m_velocityModifier = 3.0f;
    EXPECT_FLOAT_EQ(target->getLaunchVelocity(), 30.0f);
    EXPECT_FLOAT_EQ(weapon->getVelocity(), 30.0f);
    // The computed speed of 30 is held between the two limits: a maximum of 20 lowers it to 20,
    // and a minimum of 40 raises it to 40. The maximum is raised along with the minimum so that
    // the limits do not cross.
    component->m_maxVelocity = 20.0f;
    EXPECT_FLOAT_EQ(target->getLaunchVelocity(), 20.0f);
    component->m_minVelocity = 40.0f;
    component->m_maxVelocity = 1000.0f;
    EXPECT_FLOAT_EQ(target->getLaunchVelocity(), 40.0f);
    target->setTargetObject(nullptr);
    // With no target there is no distance to work from, and -1 tells the caller that no dynamic
    // speed is available.
    EXPECT_FLOAT_EQ(target->getLaunchVelocity(), -1.0f);
    // The save carries the speed settings.
    EXPECT_NE(componentLines("rifle", "SimpleTargetComp").find("ObjectTemplate.target.useDynamicVelocity 1\n"
                                                               "ObjectTemplate.target.minVelocity 40\n"
                                                               "ObjectTemplate.target.maxVelocity 1000\n"
                                                               "ObjectTemplate.target.velocityModifier 3\n"),
              std::string::npos);
}

// The target is not searched for by rays: the component looks through the children of the default
// vehicle of the weapon's owner. Stamping comes before taking, so the first activation finds no
// current target to stamp, and the second marks it with the player's index, 5.
TEST_F(TargetComponentsRuntimeTest, ParentTargetTakesTheTargetOfTheDefaultVehicle)
{
    useTarget<game::ParentTargetComp>();
    game::GenericFireArm* weapon = carriedWeapon();
    auto* target = runtimeOf<game::ParentTargetCompRuntime>(weapon);
    struct DefaultVehiclePlayer final : worldtest::NeutralPlayer {
        using NeutralPlayer::NeutralPlayer;
        world::IObject* getDefaultVehicle() override { return defaultVehicle; }
        world::IObject* defaultVehicle = nullptr;
    } player("pilot", 5, 1);
    player.defaultVehicle = enemy;
    weapon->setOwner(&player);
    target->activate();
    EXPECT_EQ(target->getTarget(), heat);
    EXPECT_EQ(heat->stamp, -1) << "taken after the stamp";
    target->activate();
    EXPECT_EQ(heat->stamp, 5) << "the current target carries the player's index";
    auto* missile = new StandInProjectile;
    // The steering part sits two levels below the launched object.
    auto* steering = new StandInControlled;
    auto* holder = new worldtest::CountingObject(nullptr);
    missile->addChild(holder);
    holder->addChild(steering);
    game::ShotRecord shot;
    shot.launchedObject = missile;
    target->onProjectileLaunched(shot);
    EXPECT_EQ(missile->target, heat) << "locked or not";
    EXPECT_EQ(steering->controller, heat) << "the launched force object follows the target";
    EXPECT_EQ(steering->calls, 1);
    // The player is a local object and would be gone before the weapon, so the weapon must drop
    // its owner first.
    weapon->setOwner(nullptr);
    holder->removeChild(steering);
    missile->removeChild(holder);
    steering->release();
    holder->release();
    missile->release();
}

// The effect shows only while there is a lock and, with the zoom option set, a zoom level. Each
// change is checked after an update, since that is where the flag is brought up to date.
TEST_F(TargetComponentsRuntimeTest, ConnectionEffectShowsWhileLocked)
{
    run("ObjectTemplate.create SimpleObject laserLine\n");
    auto* component = useTarget<game::SimpleTargetComp>();
    // The spelling differs from the template's on purpose of the check: the effect is found by
    // name without regard to case.
    component->m_connectionEffect = "LASERLINE";
    component->m_connectionEffectOnlyWhenZoomed = true;
    world::IObject* effect = templates->findTemplate("laserLine")->createObject();
    ASSERT_NE(effect, nullptr);
    // The flag is set beforehand so that finding it clear after init proves that init hid the
    // effect. The effect must be a child of the weapon by then to be found.
    effect->updateFlags(game::TargetCompRuntime::kConnectionEffectShown, 0);
    game::GenericFireArm* weapon = makeWeapon(false);
    weapon->addChild(effect);
    auto* target = runtimeOf<game::SimpleTargetCompRuntime>(weapon);
    target->init({});
    EXPECT_EQ(target->getConnectionEffectObject(), effect);
    EXPECT_EQ(effect->getFlags() & 2u, 0u) << "hidden at first";
    target->setTarget(heat, true, nullptr);
    stepTarget(target);
    EXPECT_EQ(effect->getFlags() & 2u, 0u) << "only when zoomed";
    target->setZoomLevel(1);
    stepTarget(target);
    EXPECT_EQ(effect->getFlags() & 2u, 2u);
    // The zoom stays on here, so the loss of the lock alone hides the effect.
    target->setTarget(heat, false, nullptr);
    stepTarget(target);
    EXPECT_EQ(effect->getFlags() & 2u, 0u);
    weapon->removeChild(effect);
    objects->deleteObject(effect);
}

// The fire input is consumed, returning false, when it switches the vehicle to the linked weapon,
// and passed on with true otherwise. The switch needs the owner to sit in a vehicle of the player
// control class, and that vehicle must carry a weapon of the named template.
TEST_F(TargetComponentsRuntimeTest, LockChangeSwitchesTheVehicleToTheLinkedWeapon)
{
    run("ObjectTemplate.create GenericFireArm missiles\n");
    auto* component = useTarget<game::SimpleTargetComp>();
    // The first argument is the lock state that triggers the switch, here a gained lock. The name
    // is again matched without regard to case.
    component->setOnLockChangeToWeapon(true, "MISSILES");
    auto* jeepTemplate = new worldtest::TestTemplate("jeep", game::kClassIdPlayerControlObjectTemplate);
    auto* jeep = new StandInVehicle(jeepTemplate);
    world::IObject* linkedObject = fireArm("missiles")->createObject();
    game::GenericFireArm* linked = game::asGenericFireArm(linkedObject);
    ASSERT_NE(linked, nullptr);
    linkedObject->initialize();
    jeep->addChild(linkedObject);
    game::GenericFireArm* weapon = makeWeapon(false);
    jeep->addChild(weapon);
    auto* target = runtimeOf<game::SimpleTargetCompRuntime>(weapon);
    firearmtest::FireArmPlayer player("driver", 2, 1);
    player.vehicle = jeep;
    weapon->setOwner(&player);
    weapon->select();
    // The linked weapon is already a child of the vehicle, and the owner is set, before init looks
    // for it.
    target->init({});
    EXPECT_EQ(target->getLockChangeWeapon(), linkedObject);

    EXPECT_TRUE(target->onFireInput(false, false)) << "not locked: the input goes on";
    target->setTarget(heat, true, nullptr);
    EXPECT_FALSE(target->onFireInput(false, false)) << "locked: consumed";
    ASSERT_EQ(jeep->activated.size(), 1u);
    EXPECT_EQ(jeep->activated[0], linkedObject);
    EXPECT_FALSE(linked->isSelected()) << "readied once and put back";
    // Once a tick.
    EXPECT_TRUE(target->onFireInput(false, false));
    // The limit depends on the tick: the second call within one tick is passed on without a
    // request, and the next tick allows another.
    core::advanceTicks(1);
    EXPECT_FALSE(target->onFireInput(false, false));
    EXPECT_EQ(jeep->activated.size(), 2u);
    // Without a seat in such a vehicle nothing switches.
    player.vehicle = nullptr;
    core::advanceTicks(1);
    EXPECT_TRUE(target->onFireInput(false, false));
    // The weapon is put away while it still has its owner. The vehicle then loses its children
    // before it is released, and its template goes last because the vehicle refers to it.
    weapon->deselect();
    weapon->setOwner(nullptr);
    jeep->removeChild(weapon);
    jeep->removeChild(linkedObject);
    objects->deleteObject(linkedObject);
    jeep->release();
    jeepTemplate->release();
}

// The laser painter: a weapon of the rifle template with a painting target
// whose target object template is "spot".
class LaserPaintTest : public TargetComponentsRuntimeTest {
protected:
    // The base set-up comes first because it prepares the script runner and the rifle. The spot's
    // template has to exist before a weapon tries to create the painted object from it.
    void SetUp() override
    {
        TargetComponentsRuntimeTest::SetUp();
        run("ObjectTemplate.create TargetObject spot\n");
        component = useTarget<game::LPTargetComp>();
        component->setTargetObjectTemplateName("spot");
    }

    // The guidance system is chosen before the weapon is made and activated, because the painted
    // object's first state depends on it: a laser spot starts inactive.
    game::LPTargetCompRuntime* painter(int system)
    {
        component->setTargetSystem(system);
        weapon = carriedWeapon();
        auto* target = runtimeOf<game::LPTargetCompRuntime>(weapon);
        target->activate();
        return target;
    }

    // Returns null when there is no painted object, so tests that expect one check the result
    // before using it.
    game::ITargetObject* spotOf(game::LPTargetCompRuntime* target)
    {
        world::IObject* object = target->getTargetObject();
        return object ? static_cast<game::ITargetObject*>(object->queryInterface(game::kIdTargetObject)) : nullptr;
    }

    // The position is set before the launch is reported, as guidance may look at it from then on.
    // The fixture keeps its own reference, so a test can still read a missile after the weapon has
    // let go of it.
    StandInProjectile* launch(game::LPTargetCompRuntime* target, const math::Vec3& at)
    {
        auto* missile = new StandInProjectile;
        missile->setAbsolutePosition(at);
        missiles.push_back(missile);
        game::ShotRecord shot;
        shot.launchedObject = missile;
        target->onProjectileLaunched(shot);
        return missile;
    }

    void TearDown() override
    {
        for (StandInProjectile* missile : missiles)
            missile->release();
        TargetComponentsRuntimeTest::TearDown();
    }

    game::LPTargetComp* component = nullptr;
    game::GenericFireArm* weapon = nullptr;
    std::vector<StandInProjectile*> missiles;
};

TEST_F(LaserPaintTest, TheSpotGoesWhereTheAimMeetsTerrainOrAHostileVehicle)
{
    game::LPTargetCompRuntime* target = painter(game::TSLaserGuided);
    ASSERT_NE(spotOf(target), nullptr);
    EXPECT_FALSE(spotOf(target)->isTargetActive()) << "a laser spot starts switched off";
    EXPECT_EQ(target->getTarget(), target->getTargetObject());
    // All three vehicles get the collision flag, which leaves the team as the only difference
    // between the friendly vehicle and the enemy.
    carrier->team = 1;
    carrier->updateFlags(world::OFHasCollision, 0);
    auto* friendly = new StandInVehicle;
    friendly->team = 1;
    friendly->updateFlags(world::OFHasCollision, 0);
    enemy->team = 2;
    enemy->updateFlags(world::OFHasCollision, 0);
    rules.terrainAhead = true;
    rules.terrainPoint = {0.0f, 0.0f, 80.0f};

    // A friendly vehicle in the way: the spot sits on the terrain behind
    // it, and no warning names the friend.
    rules.inTheWay = friendly;
    // The friendly vehicle is nearer, at 30 m, but the filter refuses it, so the terrain at 80 m
    // decides. Terrain is enough for a lock, yet gives no vehicle to warn.
    rules.inTheWayPoint = {0.0f, 0.0f, 30.0f};
    target->aimGuidance({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    EXPECT_FLOAT_EQ(target->getTargetObject()->getAbsolutePosition().z, 80.0f);
    EXPECT_TRUE(target->hasLock());
    EXPECT_TRUE(spotOf(target)->isTargetActive());
    EXPECT_EQ(target->getLockObject(), nullptr);
    for (const auto& w : rules.warnings)
        EXPECT_NE(w.object, friendly);

    // A hostile one: the spot on it, its occupants warned.
    rules.inTheWay = enemy;
    // The enemy at 50 m lies in front of the terrain at 80 m, so the nearer hit wins.
    rules.inTheWayPoint = {0.0f, 0.0f, 50.0f};
    target->aimGuidance({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    EXPECT_FLOAT_EQ(target->getTargetObject()->getAbsolutePosition().z, 50.0f);
    EXPECT_EQ(target->getLockObject(), enemy);
    ASSERT_FALSE(rules.warnings.empty());
    EXPECT_EQ(rules.warnings.back().object, enemy);
    EXPECT_EQ(rules.warnings.back().record[2], 1);

    // Nothing hit at all: the spot stays at the aim point.
    rules.inTheWay = nullptr;
    rules.terrainAhead = false;
    target->aimGuidance({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    EXPECT_FLOAT_EQ(target->getTargetObject()->getAbsolutePosition().z, 10.0f);
    friendly->release();
}

// The sight runs from the weapon along z. The missile's position is projected on it, with values
// behind the origin raised to 0, and the spot is set 20 m further on: -2 gives 0 + 20 = 20, and 60
// gives 80.
TEST_F(LaserPaintTest, WireGuidanceFollowsTheSightAheadOfTheMissile)
{
    game::LPTargetCompRuntime* target = painter(game::TSWireGuided);
    // Without a missile the sight line gives the look-ahead point and no lock.
    stepTarget(target);
    EXPECT_FLOAT_EQ(target->getTargetObject()->getAbsolutePosition().z, 20.0f);
    EXPECT_FALSE(target->hasLock());
    // A missile 2 m behind the sight origin: t = 0, the point 20 m ahead.
    launch(target, {0.0f, 0.0f, -2.0f});
    stepTarget(target);
    EXPECT_FLOAT_EQ(target->getTargetObject()->getAbsolutePosition().z, 20.0f);
    EXPECT_TRUE(target->hasLock());
    // Ahead of the origin: the point moves with it.
    missiles.back()->setAbsolutePosition({0.0f, 0.0f, 60.0f});
    stepTarget(target);
    EXPECT_FLOAT_EQ(target->getTargetObject()->getAbsolutePosition().z, 80.0f);
    // One guidance step a tick: the update right after a step does nothing.
    const long long stamped = target->getLastGuidanceTick();
    // The tick has not moved since the last step, so the stamp must keep its value.
    target->update(1.0f / 30.0f, 0);
    EXPECT_EQ(target->getLastGuidanceTick(), stamped);
    // Beyond the range (100 m): unlocked at the next step.
    missiles.back()->setAbsolutePosition({0.0f, 0.0f, 100.5f});
    stepTarget(target);
    EXPECT_FALSE(target->hasLock());
}

// A second launch does not take guidance from the missile already being steered. When the sight to
// that one is blocked, the newer one takes over and the lock survives.
TEST_F(LaserPaintTest, BlockedSightPassesGuidanceToTheNewerMissile)
{
    game::LPTargetCompRuntime* target = painter(game::TSWireGuided);
    StandInProjectile* older = launch(target, {0.0f, 0.0f, 30.0f});
    StandInProjectile* newer = launch(target, {0.0f, 0.0f, 10.0f});
    EXPECT_EQ(target->getActiveMissile(), older);
    EXPECT_EQ(older->target, target->getTargetObject()) << "missiles steer for the painted object";
    EXPECT_EQ(target->getGuidedMissiles(), (std::vector<world::IObject*>{older, newer}));
    rules.blockedPoints = {older->getAbsolutePosition()};
    stepTarget(target);
    EXPECT_EQ(target->getActiveMissile(), newer);
    EXPECT_TRUE(target->hasLock());
    rules.blockedPoints = {newer->getAbsolutePosition()};
    // The older missile is visible again by now, but guidance does not go back to it: the lock
    // drops and the newer missile stays the active one.
    stepTarget(target);
    EXPECT_FALSE(target->hasLock());
    EXPECT_EQ(target->getActiveMissile(), newer);
    // Not lost while the template keeps guidance through obstruction.
    component->m_dontLooseGuidanceOnObstruction = true;
    stepTarget(target);
    EXPECT_TRUE(target->hasLock());
}

// Refusal depends on the active missile and not on the lock. Letting go of the active missile
// passes the role to the next in the list, and the weapon can fire again only once none is left.
TEST_F(LaserPaintTest, MissileListAndFireRefusal)
{
    component->m_disableFireWhenActiveMissile = true;
    component->setOnLockChangeToWeapon(false, "rifle");
    game::LPTargetCompRuntime* target = painter(game::TSLaserGuided);
    EXPECT_TRUE(target->onFireInput(false, false));
    StandInProjectile* first = launch(target, {0.0f, 0.0f, 5.0f});
    StandInProjectile* second = launch(target, {0.0f, 0.0f, 6.0f});
    EXPECT_TRUE(target->hasActiveMissile());
    EXPECT_FALSE(target->onFireInput(false, false)) << "refused while the active missile flies";
    // The alternate input unlocks on the server and always passes.
    target->setTarget(target->getTarget(), true, nullptr);
    EXPECT_TRUE(target->onFireInput(false, true));
    EXPECT_FALSE(target->hasLock());

    target->releaseLaunchedObject(first);
    EXPECT_EQ(target->getActiveMissile(), second);
    target->releaseLaunchedObject(second);
    EXPECT_EQ(target->getActiveMissile(), nullptr);
    EXPECT_TRUE(target->getGuidedMissiles().empty());
    EXPECT_TRUE(target->onFireInput(false, false));
}

TEST_F(LaserPaintTest, ReloadAndTheEndOfTheWeapon)
{
    component->m_disableGuidanceOnReload = true;
    game::LPTargetCompRuntime* target = painter(game::TSLaserGuided);
    launch(target, {0.0f, 0.0f, 5.0f});
    // A launched object that is no projectile is reported and still listed.
    auto* crate = new worldtest::CountingObject(nullptr);
    game::ShotRecord shot;
    shot.launchedObject = crate;
    target->onProjectileLaunched(shot);
    EXPECT_EQ(target->getGuidedMissiles().size(), 2u);
    target->setTarget(target->getTarget(), true, nullptr);
    // With the reload option set, this state change ends the lock and the active missile but
    // leaves both launched objects listed, so they can still be let go of one by one.
    target->onAmmoStateChanged(2);
    EXPECT_FALSE(target->hasLock());
    EXPECT_EQ(target->getActiveMissile(), nullptr);
    EXPECT_EQ(target->getGuidedMissiles().size(), 2u) << "the list is kept";
    // The painted object goes with the weapon's launched objects.
    ASSERT_NE(target->getTargetObject(), nullptr);
    target->notifyLaunchedObjects();
    EXPECT_EQ(target->getTargetObject(), nullptr);
    EXPECT_EQ(target->getTarget(), nullptr);
    // The crate is taken off the list before the test gives up its reference, so the list does not
    // keep a pointer to an object that is gone.
    target->releaseLaunchedObject(crate);
    crate->release();
    // Put away, the weapon takes its view back from a missile that holds it.
    launch(target, {0.0f, 0.0f, 8.0f});
    auto* viewer = dynamic_cast<StandInProjectile*>(target->getActiveMissile());
    ASSERT_NE(viewer, nullptr);
    viewer->holdsView = true;
    target->deactivate(false);
    EXPECT_FALSE(viewer->holdsView);
    EXPECT_EQ(target->getActiveMissile(), nullptr);
}

// The two causes are tried apart: an unknown template name on the server, then a valid name on a
// client. Guidance without a painted object must neither crash nor lock.
TEST_F(LaserPaintTest, NoTargetObjectWithoutItsTemplateOrAwayFromTheServer)
{
    component->setTargetObjectTemplateName("noSuchTemplate");
    game::LPTargetCompRuntime* target = painter(game::TSLaserGuided);
    EXPECT_EQ(target->getTargetObject(), nullptr);
    target->aimGuidance({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f});
    EXPECT_EQ(target->getTarget(), nullptr);
    EXPECT_FALSE(target->hasLock());
    component->setTargetObjectTemplateName("spot");
    rules.server = false;
    EXPECT_EQ(painter(game::TSLaserGuided)->getTargetObject(), nullptr);
}

} // namespace
