#pragma once
// The base of every condition of an action plan: a boolean test for one bot
// that control statements choose and loop by, movement statements end on
// and triggers start, stop and abort on. A condition knows the statement or
// condition that adopted it and prints itself (by default its type's
// name). The list base owns an ordered list of child conditions.

#include <ostream>
#include <vector>

namespace ai {

class Bot;

// The condition type codes (48 is not assigned).
enum BAPConditionType {
    BAPCTLookDeviation = 0,
    BAPCTPrecision = 1,
    BAPCTPrecision3d = 2,
    BAPCTBombPrecision3d = 3,
    BAPCTAnd = 4,
    BAPCTEndOfPath = 5,
    BAPCTFalse = 6,
    BAPCTGeneric1Arg = 7,
    BAPCTGeneric2Arg = 8,
    BAPCTInsideBattleZone = 9,
    BAPCTIteration = 10,
    BAPCTLineOfFire = 11,
    BAPCTPointDistance = 12,
    BAPCTPointInFront = 13,
    BAPCTNot = 14,
    BAPCTDistanceToProj = 15,
    BAPCTStrategicObjectStatus = 16,
    BAPCTObjectBehind = 17,
    BAPCTObjectDistance = 18,
    BAPCTObjectDistanceToPoint = 19,
    BAPCTObjectEnemyOccupied = 20,
    BAPCTObjectExists = 21,
    BAPCTObjectHealth = 22,
    BAPCTObjectInFront = 23,
    BAPCTObjectInLandingZone = 24,
    BAPCTObjectInsideFrustum = 25,
    BAPCTObjectLineOfFire = 26,
    BAPCTObjectManDown = 27,
    BAPCTObjectMoved = 28,
    BAPCTObjectOccupied = 29,
    BAPCTObjectSpeed = 30,
    BAPCTObjectTouchingGround = 31,
    BAPCTObjectValidAiming = 32,
    BAPCTObjectValidPosition = 33,
    BAPCTObjectVisible = 34,
    BAPCTOr = 35,
    BAPCTPointAt = 36,
    BAPCTPosition = 37,
    BAPCTSharedCondition = 38,
    BAPCTTime = 39,
    BAPCTTrue = 40,
    BAPCTWeaponMagAmmo = 41,
    BAPCTWeaponTotalAmmo = 42,
    BAPCTTotalWeaponAmmo = 43,
    BAPCTWeaponReadyToFire = 44,
    BAPCTWeaponTargetReachable = 45,
    BAPCTWeaponHeat = 46,
    BAPCTWeaponHasLockOnTarget = 47,
    BAPCTIsTriggered = 49,
    BAPCTAllowFire = 50,
    BAPCTSprinting = 51,
    BAPCTZoomed = 52,
    BAPCTDetonatorActive = 53,
    BAPCTWeaponActive = 54,
    BAPCTLessThan = 55,
    BAPCTOkToThrowGrenade = 56,
    BAPCTSplashDamage = 57,
    BAPCTWaitForPassengers = 58,
};

class BAPCondition {
public:
    BAPCondition() = default;
    BAPCondition(const BAPCondition&) = delete;
    BAPCondition& operator=(const BAPCondition&) = delete;

    virtual bool evaluate(Bot& bot) = 0;
    virtual int getType() const = 0;
    // The printed name of the type.
    virtual void print(std::ostream& stream) const;
    virtual ~BAPCondition() = default;

    void* getOwner() const { return m_owner; }
    void setOwner(void* owner) { m_owner = owner; }

private:
    void* m_owner = nullptr;
};

// Prints the condition, or nothing for none.
void printCondition(const BAPCondition* condition, std::ostream& stream);
// Adopts the condition (its owner becomes owner) and answers it.
BAPCondition* adoptCondition(BAPCondition* condition, void* owner);

class BAPConditionList : public BAPCondition {
public:
    ~BAPConditionList() override;
    // Adopts the condition and appends it; null is ignored.
    virtual void addCondition(BAPCondition* condition);
    const std::vector<BAPCondition*>& getConditions() const { return m_conditions; }

protected:
    BAPConditionList() = default;
    explicit BAPConditionList(const std::vector<BAPCondition*>& conditions);
    // "(" children separated by the operator ")".
    void printJoined(std::ostream& stream, const char* separator) const;

    std::vector<BAPCondition*> m_conditions;
};

} // namespace ai
