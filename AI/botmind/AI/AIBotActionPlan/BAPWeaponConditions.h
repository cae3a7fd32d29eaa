#pragma once
// Conditions over a plan's weapon variable (the weapon record a pattern
// chose), read at every evaluation: its magazine against a count, ready to
// fire, cool enough (with hysteresis between two heat limits), locked on a
// known object, its detonator active, and whether it is the bot's active
// weapon. A variable without a weapon makes each of them false.

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"

namespace ai {

// m magazines (none when m <= 0), a rounds in the first, c the count.
// compareMode: no magazine gives c != 0, else a != c. Otherwise: no
// magazine gives true, else c >= a (false for a negative a).
class BAPConditionWeaponMagAmmo final : public BAPCondition {
public:
    BAPConditionWeaponMagAmmo(const WeaponVariable* weapon, bool compareMode, const IntVariable* count)
        : m_weapon(weapon), m_compareMode(compareMode), m_count(count)
    {
    }
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTWeaponMagAmmo; }

private:
    const WeaponVariable* m_weapon;
    bool m_compareMode;
    const IntVariable* m_count;
};

// The weapon is the active one and reports ready to fire.
class BAPConditionWeaponReadyToFire final : public BAPCondition {
public:
    explicit BAPConditionWeaponReadyToFire(const WeaponVariable* weapon) : m_weapon(weapon) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTWeaponReadyToFire; }

private:
    const WeaponVariable* m_weapon;
};

// Cool: true until the heat reaches the high limit (then overheated and
// false), and false while overheated until it falls to the low limit. A
// heat that is not a finite number gives false and changes nothing.
class BAPConditionWeaponHeat final : public BAPCondition {
public:
    BAPConditionWeaponHeat(const WeaponVariable* weapon, float limit) : BAPConditionWeaponHeat(weapon, limit, limit, 0)
    {
    }
    static BAPConditionWeaponHeat* BAPConditionWeaponHeatRange(const WeaponVariable* weapon, float highLimit,
                                                               float lowLimit)
    {
        return new BAPConditionWeaponHeat(weapon, highLimit, lowLimit, 0);
    }
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTWeaponHeat; }
    bool isOverheated() const { return m_overheated; }

private:
    BAPConditionWeaponHeat(const WeaponVariable* weapon, float highLimit, float lowLimit, int)
        : m_weapon(weapon), m_highLimit(highLimit), m_lowLimit(lowLimit)
    {
    }

    const WeaponVariable* m_weapon;
    float m_highLimit;
    float m_lowLimit;
    bool m_overheated = false;
};

// The weapon reports a locked object that the bot's side knows. The target
// handle is kept, not read.
class BAPConditionWeaponHasLockOnTarget final : public BAPCondition {
public:
    BAPConditionWeaponHasLockOnTarget(const WeaponVariable* weapon, int targetHandle)
        : m_weapon(weapon), m_targetHandle(targetHandle)
    {
    }
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTWeaponHasLockOnTarget; }
    int getTargetHandle() const { return m_targetHandle; }

private:
    const WeaponVariable* m_weapon;
    int m_targetHandle;
};

// The weapon is the active one and its detonator state is 1.
class BAPConditionDetonatorActive final : public BAPCondition {
public:
    explicit BAPConditionDetonatorActive(const WeaponVariable* weapon) : m_weapon(weapon) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTDetonatorActive; }

private:
    const WeaponVariable* m_weapon;
};

// The weapon is the bot's active weapon.
class BAPConditionWeaponActive final : public BAPCondition {
public:
    explicit BAPConditionWeaponActive(const WeaponVariable* weapon) : m_weapon(weapon) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTWeaponActive; }

private:
    const WeaponVariable* m_weapon;
};

} // namespace ai
