#pragma once
// The attack plans of vehicles, the patterns of the vehicle fire behaviour
// (BBFire3d.h). The behaviour hands a pattern a target and the armament
// index of the weapon to use (or a position to bomb); the pattern builds
// the bot's plan from it.
//
//   BBPFire3d ("Fire3d"): inside the battle zone a plane attacks in passes
//     (lines up and fires while the target is in front and in range, flies
//     on past it otherwise); outside the zone it flies back to the level
//     centre at a height of 200. Modes: 0 an air target, 1 a ground target
//     with a direct weapon, 2 a ground target with an indirect weapon (and
//     a bombing run on a position), 3 a bot object that cannot move, which
//     only aims and fires.
//   BBPHeliFire3d ("HeliFire3d"): a helicopter chooses its weapon again at
//     each build (the behaviour's choice counts three times), fires while
//     the target is in front, within 20 m to the weapon's range and in its
//     line of fire, and otherwise moves 150 m away and back; outside the
//     zone it closes to 30 m. Its trigger is paced by the weapon's fire
//     rate, slower as the bot skill falls. A ground target for an indirect
//     weapon gives no plan.
//
// Both keep a running plan while it wraps the same target (and, for
// Fire3d, the same weapon).

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

class BAPCondition;
class BAPStatement;
class ObjectInformation;

class VehicleFirePattern : public BehaviourPatternWithArrays {
public:
    VehicleFirePattern(int tag, int slotCount);

    // A position to attack: target -1, the weapon index n, the object
    // handle p and the position.
    void setTargetPoint(Bot& bot, int p, const math::Vec3& point, int n) override;
    // A target with the weapon index n; notes whether the target changed.
    void setTargetObject(Bot& bot, int handle, int n) override;
    int getUnitKind() const override { return 2; }

    int getTag() const { return m_tag; }
    bool getWrapperFlag() const { return m_wrapperFlag; }

protected:
    // The running plan when it runs, carries the tag and wraps the slot's
    // target (and, with compareWeapon, its weapon); else null.
    BAPStatement* keptFirePlan(Bot& bot, bool compareWeapon) const;
    // The plan's weapon variable and the count of 0 its magazine test
    // compares with, made anew for each plan (the old plan is gone by
    // then).
    WeaponVariable* newWeaponVariable(Bot& bot, WeaponInformation* weapon);
    const IntVariable* emptyCount() const { return &m_emptyCount; }
    // The bot's game object refreshes its parts (a bot without a usable
    // weapon).
    static void refreshGameObject(const ObjectInformation& own);
    // The target is alive: it exists, stays manned when it was manned,
    // has health left and, for a weapon that heats, the weapon is cool
    // enough (the heat limit).
    BAPCondition* aliveCondition(int handle, const ObjectInformation& target, WeaponVariable* weapon,
                                 float heatLimit) const;
    void growArrays(std::size_t count) override;

private:
    int m_tag;
    bool m_wrapperFlag = false;
    IntVariable m_emptyCount{0};
    std::vector<std::unique_ptr<WeaponVariable>> m_weapons;
};

class BBPFire3d final : public VehicleFirePattern {
public:
    // The level centre's height.
    static constexpr float kCentreHeight = 200.0f;
    static constexpr float kZone = 150.0f;
    static constexpr float kHomeZone = 200.0f;
    // The nearest distance at which a pass fires, and at which a chase
    // of an air target ends.
    static constexpr float kAttackNearest = 0.9f;
    static constexpr float kChaseNearest = 0.8f;
    static constexpr float kPositionSize = 20.0f;
    static constexpr float kPositionDeviation = 40.0f;
    static constexpr float kMinBombDeviation = 10.0f;

    using VehicleFirePattern::VehicleFirePattern;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "Fire3d"; }

    // The level centre at the height: the middle of the terrain's extent.
    static math::Vec3 levelCentre();

private:
    struct Build;
    BAPStatement* targetPlan(Bot& bot, Build& b);
    BAPStatement* positionPlan(Bot& bot, Build& b);
    BAPStatement* fireBlock(Bot& bot, Build& b);
};

class BBPHeliFire3d final : public VehicleFirePattern {
public:
    static constexpr float kZone = 150.0f;
    static constexpr float kNearest = 20.0f;
    static constexpr float kMoveAway = 150.0f;
    static constexpr float kCloseTo = 30.0f;
    static constexpr float kHeatLimit = 0.8f;

    using VehicleFirePattern::VehicleFirePattern;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "HeliFire3d"; }

    // The trigger's pace: presses per minute for the weapon's fire rate
    // and the bot skill; -1 for an unpaced weapon (fire rate -1), 0 or
    // less for one that fires once and then never again.
    static int pressesPerMinute(int fireRate, float skill);

private:
    struct Build;
    BAPStatement* fireBlock(Bot& bot, Build& b);
};

// The pattern of a vehicle fire pattern type name (made with the
// behaviour index), or null for a name that is not one.
VehicleFirePattern* makeVehicleFirePattern(const std::string& typeName, int behaviourIndex);
bool isVehicleFirePatternName(const std::string& typeName);

} // namespace ai
