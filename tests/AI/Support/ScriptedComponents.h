#pragma once
// The game's per-object data as the library's record tests script it: a
// weapon's knowledge, an Armament of eight slots, Mobile motion and
// template values, Physical hit points and shape values, and Unit
// strengths and manning. Each answers what its public fields say and counts
// the reads a test needs to see; every other operation answers as empty
// game data would.

#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIControlInfo.h"
#include "AI/Interface/IAIMobile.h"
#include "AI/Interface/IAIPhysical.h"
#include "AI/Interface/IAIUnit.h"
#include "AI/Interface/IAIWeaponInformation.h"

#include <vector>

namespace ai::test {

// One weapon as the library sees it. Ammunition is scripted in three separate places, ammoCount,
// clips and capacity, and no method changes one of them or derives one from another.
class ScriptedWeapon final : public IAIWeaponInformation {
public:
    // The count starts at 1 and each call returns the new value. Reaching zero deletes nothing, so
    // the test owns the object, may keep it on the stack, and can compare refs before and after to
    // find a reference left behind.
    int addRef() override { return ++refs; }
    int getRefCount() override { return refs; }
    int release() override { return --refs; }
    void* queryInterface(int) override { return nullptr; }
    int getClassId() override { return kIdAIWeaponInformation; }
    void setObject(world::IObject*) override {}
    void start(world::IObject*) override {}
    void stop() override {}
    bool needsUpdate() override { return false; }

    world::IObject* getWeaponObject() override { return nullptr; }
    bool isAvailable() override { return true; }
    // Handle requests answer -1 whatever they are asked, so no handle is ever given out and the
    // two release calls have nothing to undo.
    int getInformationHandle(int, int) override { return -1; }
    int refreshInformationHandle(double, float, int, int) override { return -1; }
    int createInformationHandle(int, int) override { return -1; }
    void releaseInformationHandle(int) override {}
    void releaseInformationHandles() override {}
    math::Mat4 getAimTransform() override { return aim; }
    // Taken from the aim matrix, so a test that moves the weapon sets aim alone and both aim
    // queries agree.
    math::Vec3 getAimPosition() override { return aim.getTranslation(); }
    math::Mat4 getFireData() override { return fire; }
    int getActivateInput() override { return activateInput; }
    int getFireInput() override { return fireInput; }
    int getZoomInput() override { return zoomInput; }
    int getFireComponentInput() override { return fireComponentInput; }
    bool isReady() override { return ready; }
    int firearmQuery96() override { return 0; }
    float getProjectileDrag() override { return drag; }
    float getProjectileGravityModifier() override { return gravityModifier; }
    float getProjectileVelocity() override { return velocity; }
    float getMinRange() override { return minRange; }
    float getMaxRange() override { return maxRange; }
    float getOptimalRangePercentage() override { return optimalRange; }
    int getFiringPose() override { return 1; }
    float getAllowedDeviation() override { return allowedDeviation; }
    bool firesThroughTransparent() override { return throughTransparent; }
    bool isEmpWeapon() override { return emp; }
    bool explodesOnImpact() override { return false; }
    const float* getBattleStrengths() override { return strengths; }
    // An index outside 0 to 7 answers 0. The array returned by getBattleStrengths has no such
    // guard, so its reader must stay within eight entries itself.
    float getStrength(int index) override { return index >= 0 && index < 8 ? strengths[index] : 0.0f; }
    float getExplosionRadius() override { return explosionRadius; }
    bool isThrown() override { return thrown; }
    bool getSpareFlag() override { return false; }
    // Answers from the template flag usableItem. The setter below drops its value, so a write by
    // the library does not show up in later reads.
    bool getShouldRearm() override { return usableItem; }
    void setShouldRearm(bool) override {}
    bool isAntiAirWeapon() override { return false; }
    void setAntiAirWeapon(bool) override {}
    int getFireRate() override { return fireRate; }
    int firearmQuery35() override
    {
        // Counted on each call, so a test can tell how often the library asked for the ammunition.
        // getMagazineValue reads ammoCount directly and leaves this counter alone.
        ++ammoReads;
        return ammoCount;
    }
    int getTotalAmmo() override
    {
        // The sum comes from clips, not from ammoCount. The defaults agree, 30 + 30 + 30 = 90, but
        // a test that changes one must change the other if the two should still match.
        int total = 0;
        for (int c : clips)
            total += c;
        return total;
    }
    int firearmQuery41(int index) override
    {
        // The sign is checked before the cast, because a negative index turned into an unsigned
        // size would become a huge number. With the three default clips, index 2 answers 30 and
        // index 3 answers 0.
        return index >= 0 && static_cast<std::size_t>(index) < clips.size() ? clips[static_cast<std::size_t>(index)]
                                                                          : 0;
    }
    int getWeaponValueB() override { return capacity; }
    int getWeaponValueC() override { return valueC; }
    // A negative ammoCount answers -1 in place of a clip count. Otherwise the answer is the number
    // of entries in clips, empty ones included, which is 3 by default.
    int getMagazineValue() override { return ammoCount < 0 ? -1 : static_cast<int>(clips.size()); }
    bool getWeaponStatus() override { return status; }
    float firearmQuery49() override { return 0.0f; }
    bool addAmmo(float fraction, float) override
    {
        // Stored before the decision, so a refused request can be checked too. Nothing is added to
        // clips or ammoCount: the answer only says whether the fraction reached grantAt. With the
        // default of 1.0, a fraction of 0.5 is refused and 1.0 is granted.
        lastFraction = fraction;
        return fraction >= grantAt;
    }
    void firearmQuery54(int) override {}
    int getWeaponType() override { return weaponType; }
    int getWeaponKind() override { return weaponKind; }
    // This setter does keep its value, since ScriptedArmament::getLastUsedWeapon compares these
    // times to pick a weapon.
    void setLastAimTime(double time) override { lastAim = time; }
    double getLastAimTime() override { return lastAim; }
    bool isWeaponModeTwo() override { return modeTwo; }
    bool isIndirect() override { return indirect; }
    float firearmQuery9() override { return heat; }
    bool firearmQuery11() override { return overheated; }
    bool firearmQuery12() override { return usesHeat; }
    bool firearmQuery36() override { return itemReady; }
    bool firearmQuery92() override { return selectable; }
    bool firearmTest94() override { return false; }
    float getSoundSphereRadius() override { return soundRadius; }
    int getWeaponValueA() override { return 0; }
    int getReplenishingAmmoValue() override { return replenishing; }
    float applyAimDeviation(float skill, double, float scale) override
    {
        // Both inputs are kept for the test, while the time argument is ignored. The deviation
        // shrinks in a straight line as skill grows: skill 0.75 with scale 2 gives 0.5, and skill
        // 1 gives 0. There is no randomness, so a test can expect an exact value.
        lastPrecision = skill;
        lastSpread = scale;
        return (1.0f - skill) * scale;
    }
    int firearmQuery94() override { return detonator; }
    bool setTargetObject(std::uint32_t) override { return false; }
    bool firearmQuery82() override { return false; }
    IAIObject* getTargetAIObject() override { return target; }
    std::string getWeaponTemplateName() override { return "scripted_weapon"; }
    void setAlternateSelect(bool) override {}
    bool getAlternateSelect() override { return false; }
    double getLastFireTime() override { return lastFire; }

    int refs = 1;
    math::Mat4 aim;
    math::Mat4 fire;
    float drag = 0.0f;
    float gravityModifier = 1.0f;
    float explosionRadius = 0.0f;
    bool thrown = false;
    int weaponType = 0;
    int weaponKind = 0;
    int zoomInput = 64;
    bool indirect = false;
    // The default is the first selection input that ScriptedArmament::weaponSlotIndex accepts, so
    // it names slot 0. A weapon placed in slot 2 needs 16 here for the two to agree.
    int activateInput = 14;
    int fireInput = 8;
    // The template's third input (a charge's detonator switch).
    int fireComponentInput = 64;
    bool ready = true;
    float velocity = 300.0f;
    float maxRange = 100.0f;
    int fireRate = 600;
    float allowedDeviation = 0.0f;
    float soundRadius = 0.0f;
    double lastFire = -1.0;
    float strengths[8] = {};
    // May be set negative, which also makes getMagazineValue answer -1.
    int ammoCount = 90;
    // The ammunition capacity the weapon's template gives (0: unknown).
    int capacity = 0;
    // Rounds in each clip; getTotalAmmo, firearmQuery41 and getMagazineValue read it.
    std::vector<int> clips = {30, 30, 30};
    float heat = 0.0f;
    bool overheated = false;
    bool usesHeat = false;
    bool itemReady = true;
    // Equal to the starting time in getLastUsedWeapon, whose comparison is strict, so a weapon
    // that has not been aimed yet is not picked.
    double lastAim = -1.0;
    // Smallest fraction that addAmmo accepts; 0 accepts any fraction that is not negative.
    float grantAt = 1.0f;
    float lastFraction = 0.0f;
    int ammoReads = 0;
    int detonator = 0;
    int replenishing = 0;
    IAIObject* target = nullptr;
    // Starts at -1, as does lastSpread, so a test using ordinary non-negative values can tell that
    // applyAimDeviation has not run.
    float lastPrecision = -1.0f;
    float lastSpread = -1.0f;
    // Template and weapon values the fire behaviours read.
    float minRange = 0.0f;
    float optimalRange = 0.5f;
    bool throughTransparent = false;
    bool emp = false;
    int valueC = 30;
    bool status = false;
    bool modeTwo = false;
    bool selectable = true;
    // The template's usable-item flag (a kit item the bots use).
    bool usableItem = true;
};

// The weapon slots of one object, owned by one team. Requests made for a team other than ownTeam
// change nothing, which lets a test check that the library passes the right team.
class ScriptedArmament final : public IAIArmament {
public:
    // Creates the slots empty. Indexes are checked against kArmamentSlots and not against the
    // vector's size, so a test should assign to slots and never shrink the vector.
    ScriptedArmament() : weapons(kArmamentSlots, nullptr) {}
    int getKind() override { return Armament; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    int isAntiAircraft() override { return antiAircraft; }
    int getCurrentWeaponIndex() override { return current; }
    void setCurrentWeapon(int index, int team) override
    {
        // Another team's request leaves the selection as it was. For the own team an index out of
        // range falls back to slot 0, so current stays a usable index: 3 selects slot 3, while -1
        // selects slot 0.
        if (team == ownTeam)
            current = index >= 0 && index < kArmamentSlots ? index : 0;
    }
    IAIWeaponInformation* getWeapon(int index) override
    {
        // Null means either an empty slot or an index out of range; the caller can't tell which.
        return index >= 0 && index < kArmamentSlots ? weapons[static_cast<std::size_t>(index)] : nullptr;
    }
    void markCurrentWeaponUsed() override {}
    IAIWeaponInformation* getLastUsedWeapon() override
    {
        IAIWeaponInformation* best = nullptr;
        double bestTime = -1.0;
        // Scans the slots in order for the latest aim time. The strict comparison lets the lower
        // slot win a tie: times 5, 9 and 9 in slots 0, 1 and 2 give slot 1. Null comes back when
        // the slots are empty or no time is above -1.
        for (IAIWeaponInformation* w : weapons)
            if (w && w->getLastAimTime() > bestTime) {
                best = w;
                bestTime = w->getLastAimTime();
            }
        return best;
    }
    const std::vector<IAIWeaponInformation*>& getWeapons() override
    {
        // Only reads of the whole list count; getWeapon and getLastUsedWeapon do not. The caller
        // gets a reference to the live vector, so later changes by the test show through it.
        ++listReads;
        return weapons;
    }
    // Selection inputs 14 to 21 name the slots.
    int weaponSlotIndex(int selectInput, int) override
    {
        // Input 14 gives slot 0 and 16 gives slot 2; anything outside the range gives -1. The
        // answer says nothing about whether the slot holds a weapon.
        return selectInput >= 14 && selectInput < 14 + kArmamentSlots ? selectInput - 14 : -1;
    }
    bool resupplyWeapon(IAIWeaponInformation* weapon, float fraction, int team, float argument) override
    {
        // The checks run left to right, so a null weapon or a wrong team answers false before
        // addAmmo is called, and the weapon's lastFraction keeps its old value.
        return weapon && team == ownTeam && weapon->addAmmo(fraction, argument);
    }
    bool getCurrentWeaponPosition(math::Vec3& out) override
    {
        // Written even when the answer is false, so the caller must go by the return value and not
        // by a change in out. The velocity query works the same way.
        out = weaponPosition;
        return hasWeaponMotion;
    }
    bool getCurrentWeaponVelocity(math::Vec3& out) override
    {
        out = weaponVelocity;
        return hasWeaponMotion;
    }

    // Plain pointers that nothing here deletes. The test owns the weapons and must keep them alive
    // as long as the armament may be asked about them.
    std::vector<IAIWeaponInformation*> weapons;
    // Where the current weapon is and how it moves (answered while
    // hasWeaponMotion is set).
    bool hasWeaponMotion = false;
    math::Vec3 weaponPosition;
    math::Vec3 weaponVelocity;
    int antiAircraft = 0;
    int current = 0;
    int ownTeam = 1;
    int listReads = 0;
};

// Motion and handling of one vehicle or soldier. Values a test needs to vary are fields, while the
// tuning queries that return a literal stay the same for every object.
class ScriptedMobile final : public IAIMobile {
public:
    int getKind() override { return Mobile; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    math::Vec3 getMotionVector1() override { return velocity; }
    math::Vec3 getMotionVector2() override { return acceleration; }
    math::Vec3 getMotionVector3() override { return angularVelocity; }
    // Derived from velocity so the two can't disagree: a velocity of (3, 0, 4) gives a speed of 5.
    // It is not limited by topSpeed.
    float getSpeed() override { return velocity.length(); }
    int vehicleNumber() override { return vehicle; }
    float maxSpeed() override { return topSpeed; }
    float spaceNeededTweak() override { return 1.3f; }
    float speedAtZeroSpace() override { return 3.0f; }
    float backingSpeed() override { return backing; }
    float brakeDistance() override { return brakeLength; }
    float maxBrakePercentage() override { return brakePercentage; }
    float lookAheadTime() override { return 1.0f; }
    float minSpeedForLookAhead() override { return lookAheadSpeed; }
    float minAngleDiffForSlowDown() override { return 0.2f; }
    float angleSlowDownScale() override { return 1.8f; }
    float maxAngleDiffSlowDown() override { return 0.7f; }
    float getSoundSphereRadius() override { return soundRadius; }
    float soundSphereRadiusA() override { return 0.0f; }
    float soundSphereRadiusB() override { return 30.0f; }
    float hearingProbabilityB() override { return 0.1f; }
    float hearingProbabilityA() override { return 0.01f; }
    float mobileTuning() override { return 2.0f; }
    int getPortalData() override { return 0; }
    int getStoredValue() override { return storedValue; }
    void placeOnNavigationData() override {}
    float getSoldierControlValue() override { return 0.0f; }
    // Hands back the kind it was given, as if the record were applied unchanged.
    int applyNavigationRecord(int kind, int) override { return kind; }

    math::Vec3 velocity;
    math::Vec3 acceleration;
    math::Vec3 angularVelocity;
    float topSpeed = 10.0f;
    float backing = 7.0f;
    float brakeLength = 11.0f;
    float brakePercentage = 0.8f;
    float lookAheadSpeed = 1.0f;
    int vehicle = 0;
    int storedValue = 0;
    float soundRadius = 0.0f;
};

// Hit points, shape and ground contact of one object. The fields are independent: zero hitPoints
// does not set wreck, for example, so a test sets both when it wants a destroyed object.
class ScriptedPhysical final : public IAIPhysical {
public:
    int getKind() override { return Physical; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    float getHitPoints() override { return hitPoints; }
    // Set apart from hitPoints, so a damaged object is scripted by lowering hitPoints alone: 25
    // against the default 100 is a quarter.
    float getPhysicalValue1() override { return referenceHitPoints; }
    float getPhysicalValue2() override { return 0.0f; }
    float getPhysicalValue3() override { return 0.0f; }
    float getPhysicalScale() override { return 1.0f; }
    float getPhysicalValue4() override { return 0.0f; }
    // Returned by reference, so the box must outlive its reader and a later change by the test is
    // seen at once. The corner queries below do not use it and answer with default corners.
    const math::AABB& getCollisionBox() override { return box; }
    math::BoxCorners createWorldBoxCorners() override { return math::BoxCorners(); }
    math::BoxCorners createBoxCorners(const math::Mat4&) override { return math::BoxCorners(); }
    // The same radius answers getBoxRadius and fillFootprintPoints, so an object can't be given
    // different sizes for the three.
    float getCollisionLodRadius() override { return radius; }
    void getBoxCentre(math::Vec3& out) override { out = math::Vec3(); }
    float getBoxRadius() override { return radius; }
    // Adds no points to the caller's list and only reports the radius.
    float fillFootprintPoints(std::vector<math::Vec2>&) override { return radius; }
    int getStrengthType() override { return strengthType; }
    bool getContact(math::Vec3& out) override
    {
        // Filled in whether or not there is a contact; hasContact alone decides the answer.
        out = contact;
        return hasContact;
    }
    bool lacksGroundContact() override { return noGroundContact; }
    bool isPhysicsValuePositive() override { return physicsPositive; }
    int getReserved() override { return 0; }
    float getManDownTimeLeft() override { return manDownTimeLeft; }
    float getWreckStayTime() override { return 1.0f; }
    bool isWreck() override { return wreck; }
    bool isUsedByAi() override { return false; }
    int getObstacleId() override { return -1; }
    bool activatePhysics(int) override { return false; }
    bool deactivatePhysics(int) override { return false; }
    bool isPhysicsActive() override { return true; }

    float hitPoints = 100.0f;
    float referenceHitPoints = 100.0f;
    float radius = 0.0f;
    int strengthType = 0;
    bool wreck = false;
    float manDownTimeLeft = 0.0f;
    bool noGroundContact = false;
    bool physicsPositive = false;
    bool hasContact = false;
    math::Vec3 contact;
    math::AABB box;
};

// Strengths, seats and manning of one unit. Apart from the lock count, the setters store nothing,
// so what a test scripts stays in force however the library writes to it.
class ScriptedUnit final : public IAIUnit {
public:
    int getKind() override { return Unit; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    // Eight battle strengths and, in the next query, two strategic ones; an index beyond either
    // range answers 0 instead of reading past the array.
    float getBattleStrength(int index) override { return index >= 0 && index < 8 ? battle[index] : 0.0f; }
    int getStrategicStrength(int index) override { return index >= 0 && index < 2 ? strategic[index] : 0; }
    // Returns the value as though it had been accepted but leaves battle alone, so
    // getBattleStrength goes on giving the scripted number.
    float setBattleStrength(int, float value) override { return value; }
    void setStrategicStrength(int, int) override {}
    // Not added up from strategic: with {2, 3} there and reference left at 0, the answer is 0. A
    // test that needs the sum to match sets reference itself.
    int getStrategicStrengthSum() override { return reference; }
    int getLockCount() override { return lockCount; }
    // Unlike its neighbours this setter takes effect, and getLockCount returns what was last
    // written.
    void setLockCount(int count) override { lockCount = count; }
    int equipmentType() override { return equipment; }
    bool useNoPathfindingToGetToObject() override { return noPathfinding; }
    bool hasExposedSoldier() override { return exposed; }
    bool exposedSoldierFlag() override { return false; }
    bool isOccupied() override { return occupied; }
    // At most one seat counts as taken, following the occupied flag.
    int countSeatsTaken() override { return occupied ? 1 : 0; }
    float cullDistance() override { return 1000.0f; }
    float cullDistanceSquared() override { return 1000000.0f; }
    float getDefaultRange() override { return 10.0f; }
    world::IObject* getDriverData() override { return nullptr; }
    world::IObject* getRootData() override { return nullptr; }
    double getSideTime(int) override { return sideTime; }
    void setSideTime(double, int) override {}
    float getControlValue() override { return 0.0f; }
    // Independent of occupied. Both are false by default, so a test that wants a consistent
    // unmanned unit sets empty to true.
    bool isEmpty() override { return empty; }
    // The driver field counts only while occupied is set: the default 3 is answered for an
    // occupied unit, and -1 otherwise.
    int getDriverIndex() override { return occupied ? driver : -1; }
    int selectKey() override { return 23; }

    float battle[8] = {};
    int strategic[2] = {};
    int reference = 0;
    int lockCount = 0;
    int equipment = 777;
    bool occupied = false;
    bool empty = false;
    bool exposed = false;
    bool noPathfinding = false;
    int driver = 3;
    double sideTime = -1000.0;
};

// Aims anywhere whose x is not negative.
class ScriptedControlInfo final : public IAIControlInfo {
public:
    int getKind() override { return ControlInfo; }
    void createRecord(int, bool) override {}
    void refresh() override {}
    void update() override {}
    // The control masks are handed over as set. They start at 0, so a test must fill in drive, aim
    // or look before any control shows in them.
    std::uint64_t getDriveControls() override { return drive; }
    int driveThrottleControl() override { return throttleInput; }
    int driveTurnControl() override { return turnInput; }
    std::uint64_t getAimControls() override { return aim; }
    int aimVerticalControl() override { return 1; }
    int aimHorizontalControl() override { return 0; }
    std::uint64_t getLookControls() override { return look; }
    int lookVerticalControl() override { return 1; }
    int lookHorizontalControl() override { return 0; }
    bool isFloating() override { return false; }
    float proportionalConstant() override { return kP; }
    float derivativeConstant() override { return kD; }
    float angleSpeedConstant() override { return kA; }
    float yawScale() override { return 1.0f; }
    float cameraRelativeDofRotationOffset() override { return 0.0f; }
    const math::Vec3& cameraRelativeMinRotation() override { return limits; }
    // Until separateMax is set, minimum and maximum are the same vector, which leaves no room
    // between them. Filling in maxLimits alone has no effect.
    const math::Vec3& cameraRelativeMaxRotation() override { return separateMax ? maxLimits : limits; }
    void getLookAngles(math::Vec3& out) override { out = math::Vec3(); }
    // Only this query follows view. The right, up, forward and position queries below answer with
    // fixed world axes and a default position, so turning view does not turn them.
    math::Mat4 getAimTransform() override { return view; }
    void getCameraRelativeTransform(math::Mat4& out) override { out = math::Mat4(); }
    void getRight(math::Vec3& out) override { out = math::Vec3(1.0f, 0.0f, 0.0f); }
    void getUp(math::Vec3& out) override { out = math::Vec3(0.0f, 1.0f, 0.0f); }
    void getForward(math::Vec3& out) override { out = math::Vec3(0.0f, 0.0f, 1.0f); }
    void getPosition(math::Vec3& out) override { out = math::Vec3(); }
    // Accepts any rotation, whatever limits and maxLimits hold.
    bool isWithinRotationLimits(const math::Vec3&) override { return true; }
    bool canAimAt(const math::Vec3& target) override
    {
        // Kept before the test on x, so a refused target can be checked as well. An x of exactly 0
        // is accepted.
        lastTarget = target;
        return target.x >= 0.0f;
    }
    float maxClimbAngle() override { return climbLimit; }
    float maxRollAngle() override { return rollLimit; }
    int driveRollControl() override { return rollInput; }
    int drivePitchControl() override { return pitchInput; }
    int aimThrottleControl() override { return 64; }
    int aimRollControl() override { return 64; }

    std::uint64_t drive = 0;
    std::uint64_t aim = 0;
    std::uint64_t look = 0;
    math::Vec3 limits;
    // The maximum rotation differs from the minimum while set.
    bool separateMax = false;
    math::Vec3 maxLimits;
    // The view (aim) transform: rows right, up, forward, position.
    math::Mat4 view;
    // Controller gains for the proportional, derivative and angle speed terms; with kD at 0 the
    // derivative term drops out by default.
    float kP = 1.0f;
    float kD = 0.0f;
    float kA = 1.0f;
    math::Vec3 lastTarget;
    // The drive input indexes and the aircraft limits.
    int throttleInput = 3;
    int turnInput = 0;
    int rollInput = 64;
    int pitchInput = 64;
    float climbLimit = 0.0f;
    float rollLimit = 0.0f;
};

} // namespace ai::test
