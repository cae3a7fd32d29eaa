#pragma once
// One test of a side's situation that a strategy's prerequisite weighs: a
// comparison of two values read from the side's friendly and enemy value
// vectors (or of one value with a constant), or the status of a strategic
// area. Conditions are made and owned by the strategy manager.

#include <array>
#include <string>

#include "AI/AIStrategicEntity/StrategicEntity.h"

namespace ai {

class AIStrategicObjectManager;

class StrategyCondition {
public:
    enum CompareType {
        Crisp = 0,
        Fuzzy = 1,
        FuzzySqr = 2,
    };
    enum Compare {
        Equal = 0,
        EqualGreater = 1,
        EqualSmaller = 2,
        Quotient = 3,
        QuotientGreater = 4,
        QuotientSmaller = 5,
        Difference = 6,
        DifferenceGreater = 7,
        DifferenceSmaller = 8,
    };
    enum ConditionSide {
        Friendly = 0,
        Enemy = 1,
        Both = 2,
    };
    enum ConditionStrength {
        Required = 0,
        RequiredPositive = 1,
        RequiredNegative = 2,
        Advisory = 3,
        AdvisoryPositive = 4,
        AdvisoryNegative = 5,
    };
    enum Conditional {
        Carrier = 0, BattleShip, LCVP, Naval, Bomber, Fighter, AntiAir, Air, Infantery, Artillery, AntiTank,
        HeavyAttack, FastAttack, Ticket, ControlPoint, Time, StartTime, Attacks, Defences, NumberOfFriendlyAreas,
        NumberOfNeutralAreas, NumberOfHostileAreas, Flank, Base, Close, Centre, Remote, Route, Bridge, North, West,
        South, East, FrontFlank, FrontBase, FrontClose, FrontCentre, FrontRemote, FrontNeutral, Front, Safe,
        EnemyObject, UnReachable, UnitConstant,
        NumberOfConditionals = 44,
    };

    // The values the side's strategic AI fills, indexed by Conditional.
    using ValueVector = std::array<float, NumberOfConditionals>;

    StrategyCondition(const std::string& name, int compareType, int compare, int side, int conditional);
    virtual ~StrategyCondition();
    StrategyCondition(const StrategyCondition&) = delete;
    StrategyCondition& operator=(const StrategyCondition&) = delete;

    // 0 constant, 1 homogeneous, 2 heterogeneous, 3 area.
    virtual int getType() const { return 4; }
    virtual float evaluate(const ValueVector& friendly, const ValueVector& enemy, int side) const = 0;

    // The comparison of a with b under the condition's compare, compare type
    // and target value: +1/-1 (Crisp), the signed distance (Fuzzy) or its
    // signed square (FuzzySqr); 0 for a compare or compare type outside its
    // enumeration and for a result that is not finite.
    float compare(float a, float b) const;
    static float compare(int compareType, int compare, float target, float a, float b);

    // A conditional the value vectors have.
    static bool isConditional(int conditional) { return conditional >= 0 && conditional < NumberOfConditionals; }

    const std::string& getName() const { return m_name; }
    bool isAbortCondition() const { return m_isAbortCondition; }
    void setIsAbortCondition(bool abort) { m_isAbortCondition = abort; }
    float getTargetValue() const { return m_targetValue; }
    // Not finite: the value is kept.
    void setTargetValue(float value);
    int getCompare() const { return m_compare; }
    int getCompareType() const { return m_compareType; }
    int getSide() const { return m_side; }
    int getConditional() const { return m_conditional; }
    int getConditionStrength() const { return m_strength; }
    void setConditionStrength(int strength) { m_strength = strength; }

protected:
    std::string m_name;
    bool m_isAbortCondition = false;
    float m_targetValue = 0.0f;
    // Kept as given: a value outside the enumeration evaluates to 0.
    int m_compare;
    int m_compareType;
    int m_side;
    int m_conditional;
    int m_strength = Required;
};

// A value of one vector against a constant.
class ConstantCondition final : public StrategyCondition {
public:
    ConstantCondition(const std::string& name, int compareType, int compare, int side, int conditional,
                      float constant);
    int getType() const override { return 0; }
    float evaluate(const ValueVector& friendly, const ValueVector& enemy, int side) const override;
    float getConstant() const { return m_constant; }

private:
    float m_constant;
};

// The same value of both vectors, friendly against enemy.
class HomogeneousCondition final : public StrategyCondition {
public:
    HomogeneousCondition(const std::string& name, int compareType, int compare, int conditional);
    int getType() const override { return 1; }
    float evaluate(const ValueVector& friendly, const ValueVector& enemy, int side) const override;
};

// Two different values, from one vector or (Both) friendly against enemy.
class HeterogeneousCondition final : public StrategyCondition {
public:
    HeterogeneousCondition(const std::string& name, int compareType, int compare, int side, int conditional,
                           int secondConditional);
    int getType() const override { return 2; }
    float evaluate(const ValueVector& friendly, const ValueVector& enemy, int side) const override;
    int getSecondConditional() const { return m_secondConditional; }

private:
    int m_secondConditional;
};

// Whether a named strategic area has the wanted status for the evaluating
// side: +1, else -1 (also while the name is unresolved or names no area).
class AreaCondition final : public StrategyCondition {
public:
    AreaCondition(const std::string& name, const std::string& areaName, int wantedStatus);
    int getType() const override { return 3; }
    float evaluate(const ValueVector& friendly, const ValueVector& enemy, int side) const override;
    const std::string& getAreaName() const { return m_areaName; }
    int getAreaIndex() const { return m_areaIndex; }
    // The active area's index of the object manager after it was asked to
    // make the area name active; -1 when none.
    void resolve(AIStrategicObjectManager* objects);
    void setAreaIndex(int index) { m_areaIndex = index; }
    int getWantedStatus() const { return m_wantedStatus; }

private:
    std::string m_areaName;
    int m_areaIndex = -1;
    int m_wantedStatus;
};

} // namespace ai
