/*
 * Scores one condition of a side's situation as a float, where higher means better fulfilled. The
 * value-based conditions check their conditional indexes, pick two operands from the friendly and
 * enemy vectors or a constant, and pass them to the shared compare, which applies relation, target
 * and scoring mode. The area condition bypasses that path: its name must first be resolved to an
 * index, and evaluation then looks up the object's status for the side.
 */
#include "AI/AIStrategicEntity/StrategyCondition.h"

#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"

#include <cmath>

namespace ai {

namespace {

// Crisp: +1 when the relation holds, else -1. Fuzzy: the signed distance.
// False for a compare outside the enumeration.
bool compareValue(int compare, bool crisp, float target, float a, float b, float& out)
{
    // Difference and quotient are both prepared, though each case uses one. A zero divisor gives q
    // = 0 as a placeholder, so the quotient cases must test zero themselves.
    const float d = a - b;
    const bool zero = b == 0.0f;
    const float q = zero ? 0.0f : a / b;
    auto crispOf = [](bool holds) { return holds ? 1.0f : -1.0f; };
    switch (compare) {
    case StrategyCondition::Equal:
    case StrategyCondition::Difference:
        // The fuzzy score peaks at 0 on an exact match and is negative otherwise: a = 8, b = 5,
        // target 5 gives d = 3 and a score of -2.
        out = crisp ? crispOf(d == target) : -std::fabs(d - target);
        return true;
    case StrategyCondition::EqualGreater:
    case StrategyCondition::DifferenceGreater:
        // With a = 10, b = 4 and target 5, d is 6: crisp gives +1, fuzzy gives 1, the margin above
        // the target.
        out = crisp ? crispOf(d >= target) : d - target;
        return true;
    case StrategyCondition::EqualSmaller:
    case StrategyCondition::DifferenceSmaller:
        out = crisp ? crispOf(d <= target) : target - d;
        return true;
    case StrategyCondition::Quotient:
        if (crisp)
            out = crispOf(!zero && q == target);
        else
            out = zero ? -1000.0f : -std::fabs(q - target);
        return true;
    case StrategyCondition::QuotientGreater:
        // A zero divisor counts as an unboundedly large quotient whatever a is, so "greater" holds
        // here, while the equal and smaller cases fail with -1 or -1000.
        if (crisp)
            out = crispOf(zero || q >= target);
        else
            out = zero ? 1000.0f : q - target;
        return true;
    case StrategyCondition::QuotientSmaller:
        if (crisp)
            out = crispOf(!zero && q <= target);
        else
            out = zero ? -1000.0f : target - q;
        return true;
    default:
        return false;
    }
}

} // namespace

StrategyCondition::StrategyCondition(const std::string& name, int compareType, int compare, int side,
                                     int conditional)
    : m_name(name), m_compare(compare), m_compareType(compareType), m_side(side), m_conditional(conditional)
{
}

StrategyCondition::~StrategyCondition() = default;

void StrategyCondition::setTargetValue(float value)
{
    if (std::isfinite(value))
        m_targetValue = value;
}

float StrategyCondition::compare(float a, float b) const
{
    return compare(m_compareType, m_compare, m_targetValue, a, b);
}

float StrategyCondition::compare(int compareType, int compare, float target, float a, float b)
{
    // Checked up front because compareValue only knows crisp or not, and would score an unknown
    // type as fuzzy.
    if (compareType != Crisp && compareType != Fuzzy && compareType != FuzzySqr)
        return 0.0f;
    float s = 0.0f;
    if (!compareValue(compare, compareType == Crisp, target, a, b, s))
        return 0.0f;
    // Plain squaring would lose the sign, so it is put back: -3 becomes -9, and the -1000 of a
    // zero divisor becomes -1000000.
    if (compareType == FuzzySqr)
        s = (s > 0.0f ? 1.0f : (s < 0.0f ? -1.0f : 0.0f)) * s * s;
    // A score that is not a number would poison every sum it enters.
    return std::isfinite(s) ? s : 0.0f;
}

ConstantCondition::ConstantCondition(const std::string& name, int compareType, int compare, int side,
                                     int conditional, float constant)
    : StrategyCondition(name, compareType, compare, side, conditional), m_constant(constant)
{
}

float ConstantCondition::evaluate(const ValueVector& friendly, const ValueVector& enemy, int) const
{
    // Constructors store the conditional unchecked and array indexing does no bounds test, so this
    // guard prevents a read past the vectors; such a condition scores 0.
    if (!isConditional(m_conditional))
        return 0.0f;
    // Any side other than Friendly, Both included, reads the enemy vector.
    const float v = m_side == Friendly ? friendly[m_conditional] : enemy[m_conditional];
    return compare(v, m_constant);
}

HomogeneousCondition::HomogeneousCondition(const std::string& name, int compareType, int compare, int conditional)
    : StrategyCondition(name, compareType, compare, Both, conditional)
{
}

float HomogeneousCondition::evaluate(const ValueVector& friendly, const ValueVector& enemy, int) const
{
    if (!isConditional(m_conditional))
        return 0.0f;
    // Friendly is the first operand, so a positive difference means the friendly side has more.
    return compare(friendly[m_conditional], enemy[m_conditional]);
}

HeterogeneousCondition::HeterogeneousCondition(const std::string& name, int compareType, int compare, int side,
                                               int conditional, int secondConditional)
    : StrategyCondition(name, compareType, compare, side, conditional), m_secondConditional(secondConditional)
{
}

float HeterogeneousCondition::evaluate(const ValueVector& friendly, const ValueVector& enemy, int) const
{
    if (!isConditional(m_conditional) || !isConditional(m_secondConditional))
        return 0.0f;
    switch (m_side) {
    case Friendly:
        return compare(friendly[m_conditional], friendly[m_secondConditional]);
    case Enemy:
        return compare(enemy[m_conditional], enemy[m_secondConditional]);
    case Both:
        // With Both, the first conditional is read from the friendly vector and the second from
        // the enemy one; swapping them would flip the difference and invert the quotient.
        return compare(friendly[m_conditional], enemy[m_secondConditional]);
    default:
        return 0.0f;
    }
}

AreaCondition::AreaCondition(const std::string& name, const std::string& areaName, int wantedStatus)
    : StrategyCondition(name, Crisp, 9, Both, NumberOfConditionals), m_areaName(areaName),
      m_wantedStatus(wantedStatus)
{
}

void AreaCondition::resolve(AIStrategicObjectManager* objects)
{
    // Cleared first so that a null manager or failed lookup doesn't leave an earlier index behind.
    // A successful lookup also changes which area is active in the manager.
    m_areaIndex = -1;
    if (objects && objects->setActiveArea(m_areaName))
        m_areaIndex = objects->getActiveArea()->getIndex();
}

float AreaCondition::evaluate(const ValueVector&, const ValueVector&, int side) const
{
    AIStrategicObjectManager* objects = AIStrategicObjectManager::getInstance();
    // The stored index is used, not the name, so resolve or setAreaIndex has to run before this
    // can give +1. The manager is fetched anew on each call and may be absent.
    const StrategicEntity* object = objects ? objects->getObject(m_areaIndex) : nullptr;
    // Order matters: the null test guards the calls after it, and only an object of kind 0 has its
    // status compared.
    if (!object || object->getEntityKind() != 0 || object->getStatus(side) != m_wantedStatus)
        return -1.0f;
    return 1.0f;
}

} // namespace ai
