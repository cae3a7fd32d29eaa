#pragma once
// The medic behaviour: a bot carrying a medic item (weapon type 1) heals
// the wounded soldier of its side it rates highest within the item's range
// (its temperature over the damage curve times the distance); humans
// (players without a bot) below 99 % health, bots below 75 %; a request by
// radio (kind 3) counts 1.5 times from a bot and 3 times from a human, and
// a human who asked makes the urgency 100 when the patient lies within
// 50 m. The bot heals itself when its squad flag A is clear and it is not
// holding the item already. Its pattern is BBPMedicAssist
// (AssistPatterns.h).

#include "AI/AIBotBehaviourPattern/AssistBehaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <memory>

namespace ai {

class BBMedicAssist final : public AssistBehaviour {
public:
    static constexpr float kBotLimit = 0.75f;
    static constexpr float kHumanLimit = 0.99f;
    static constexpr float kAskedUrgency = 100.0f;
    static constexpr float kAskedDistance = 50.0f;

    BBMedicAssist(int index, int evaluationLevel, BBPMedicAssist* pattern, UrgencyCurve* curve,
                  BehaviourWeights modifiers, int slotCount)
        : AssistBehaviour(index, evaluationLevel, pattern, curve, std::move(modifiers), slotCount)
    {
    }

protected:
    bool hasItem(const Bot& bot) const override;
    int itemIndex(const Bot& bot) const override;
    float rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale) override;
};

// "BBMedicAssist": BBPMedicAssist.
std::unique_ptr<BehaviourBuilder> makeMedicAssistBuilder();

} // namespace ai
