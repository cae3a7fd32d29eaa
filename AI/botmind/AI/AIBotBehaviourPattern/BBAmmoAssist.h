#pragma once
// The ammunition behaviour: a bot carrying an ammunition item (weapon type
// 2) resupplies the human soldier or vehicle of its side that is shortest
// of ammunition within the item's range (bots are never its patients). A
// record's share is the smallest share of any of its weapons of types 0, 5
// and 8 with limited ammunition; it needs ammunition below 0.99 and is
// taken below 0.6 (0.99 while the bot holds the item), or below 1.0 when it
// asked by radio (kind 10), which also weighs it 70 times and the urgency
// 100 times. Its pattern is BBPAmmoAssist (AssistPatterns.h).

#include "AI/AIBotBehaviourPattern/AssistBehaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <memory>

namespace ai {

class BBAmmoAssist final : public AssistBehaviour {
public:
    static constexpr int kRequestKind = 10;

    BBAmmoAssist(int index, int evaluationLevel, BBPAmmoAssist* pattern, UrgencyCurve* curve,
                 BehaviourWeights modifiers, int slotCount)
        : AssistBehaviour(index, evaluationLevel, pattern, curve, std::move(modifiers), slotCount)
    {
    }

    // The record's ammunition share (1.0 when no weapon counts); false when
    // it needs none (no Armament, or every counted share at least 0.99).
    static bool ammunitionShare(ObjectInformation& record, float& share);

protected:
    bool hasItem(const Bot& bot) const override;
    int itemIndex(const Bot& bot) const override;
    float rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale) override;
};

// "BBAmmoAssist": BBPAmmoAssist.
std::unique_ptr<BehaviourBuilder> makeAmmoAssistBuilder();

} // namespace ai
