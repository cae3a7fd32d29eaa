#pragma once
// The repair behaviour: a bot carrying a repair item (weapon type 4) mends
// the damaged vehicle of its side it rates highest within the item's
// range; soldiers never, boats only with a human aboard. Damage below 0.6
// (0.99 while the bot holds the item) counts, or any damage when a player
// aboard asked by radio (kind 4). A vehicle is rated by its temperature
// over the damage curve times the distance; the one it is repairing has
// the curve's place taken by 1, so its value stays as its damage shrinks
// and the bot finishes it; an unrequested
// vehicle is left while the bot stands at its squad's order position. A
// human aboard makes the urgency 10 times (100 when a human asked and the
// vehicle lies within 50 m), otherwise it is 2 times the curve. Its
// pattern is BBPRepairVehicle (AssistPatterns.h).

#include "AI/AIBotBehaviourPattern/AssistBehaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <memory>

namespace ai {

class BBRepairVehicle final : public AssistBehaviour {
public:
    static constexpr int kRequestKind = 4;

    BBRepairVehicle(int index, int evaluationLevel, BBPRepairVehicle* pattern, UrgencyCurve* curve,
                    BehaviourWeights modifiers, int slotCount)
        : AssistBehaviour(index, evaluationLevel, pattern, curve, std::move(modifiers), slotCount)
    {
    }

protected:
    bool hasItem(const Bot& bot) const override;
    int itemIndex(const Bot& bot) const override;
    bool keepsStoredTarget(const ObjectInformation&) const override { return true; }
    float rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale) override;
};

// "BBRepairVehicle": BBPRepairVehicle.
std::unique_ptr<BehaviourBuilder> makeRepairVehicleBuilder();

} // namespace ai
