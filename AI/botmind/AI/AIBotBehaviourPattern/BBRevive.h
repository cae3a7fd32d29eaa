#pragma once
// Reviving: a bot carrying a revive item (weapon type 3) brings back the
// downed soldier of its side it can reach soonest relative to the time he
// has left: value 1 - min(1, reach time / time left), ten times for a
// human player; a soldier lying in water deeper than 0.75 m, or one it
// cannot reach in time, is never chosen. With a patient the urgency is
// 100 (times the squad's order urgency). Its pattern BBPRevive
// ("Revive") selects the item, runs to the soldier and revives him within
// 1.6 m, for as long as he exists and is down.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

class BBPRevive final : public BehaviourPatternWithValue {
public:
    static constexpr float kReviveDistance = 1.6f;

    BBPRevive(int tag, int slotCount);

    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "Revive"; }
    // Stores both and activates the pattern.
    void setTarget(int handle, int weaponIndex, Bot& bot);
    int getTargetHandle(const Bot& bot) const;
    int getWeaponIndex(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    std::vector<int> m_targets;
    std::vector<int> m_weapons;
};

class BBRevive final : public Behaviour {
public:
    static constexpr float kUrgency = 100.0f;
    static constexpr float kDeepWater = 0.75f;

    BBRevive(int index, int evaluationLevel, BBPRevive* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
             int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
    // The full pass over given downed soldiers, with the item's weapon
    // index (the environment's wreck query gives them in play).
    float evaluateCandidates(Bot& bot, const std::vector<int>& candidates, int weaponIndex);
    // The value of reviving the record for the bot; 0 for one it may not or
    // cannot revive.
    float valueOf(Bot& bot, int handle) const;

private:
    float setNone(Bot& bot);
    BBPRevive& revivePattern() const { return *static_cast<BBPRevive*>(getPattern()); }
};

// "BBRevive": BBPRevive.
std::unique_ptr<BehaviourBuilder> makeReviveBuilder();

} // namespace ai
