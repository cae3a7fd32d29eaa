#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"

namespace game {

namespace {

ITargetingRules* g_targetingRules = nullptr;

class NeutralTargetingRules final : public ITargetingRules {};

NeutralTargetingRules g_neutralTargetingRules;

void targetingRulesPutWord(LockWarningRecord& record, int word, std::uint32_t value)
{
    for (int b = 0; b < 4; ++b)
        record[static_cast<std::size_t>(word * 4 + b)] = static_cast<std::uint8_t>(value >> (8 * b));
}

} // namespace

void setTargetingRules(ITargetingRules* rules)
{
    g_targetingRules = rules;
}

ITargetingRules* getTargetingRules()
{
    return g_targetingRules;
}

ITargetingRules& targetingRules()
{
    return g_targetingRules ? *g_targetingRules : g_neutralTargetingRules;
}

LockWarningRecord makeLockWarningRecord(bool hasActiveMissile, bool locked, int targetId, int fireArmId,
                                        int targetType)
{
    LockWarningRecord record{};
    record[0] = hasActiveMissile ? 1 : 0;
    record[1] = 1;
    record[2] = locked ? 1 : 0;
    record[3] = 0;
    targetingRulesPutWord(record, 1, static_cast<std::uint32_t>(targetId));
    targetingRulesPutWord(record, 2, static_cast<std::uint32_t>(fireArmId));
    targetingRulesPutWord(record, 3, static_cast<std::uint32_t>(targetType));
    return record;
}

} // namespace game
