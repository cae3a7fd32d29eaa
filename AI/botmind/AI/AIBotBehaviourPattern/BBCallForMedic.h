#pragma once
// Calling for a medic: a hurt soldier bot calls for help (radio kind 3)
// when a medic of its side (a unit carrying a healing or revive item) is
// near. The urgency grows as health falls and as the nearest medic within
// 50 m gets closer: 1 - sampleThird(min(1, (d / the medic's top speed) /
// health)); a hurt soldier without a medic near has urgency 0 but keeps
// its pattern active, so when chosen it still calls. The pattern
// BBPCallForMedic ("CallForMedic") sends the one radio statement.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/Interface/IAIInformationEnvironment.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

// Accepts the records of the side whose Armament holds a healing (1) or
// revive (3) weapon.
class MedicFilter final : public IInformationFilter {
public:
    explicit MedicFilter(int side) : m_side(side) {}
    bool accept(const ObjectInformation& record) override;

private:
    int m_side;
};

class BBPCallForMedic final : public BehaviourPatternWithValue {
public:
    using BehaviourPatternWithValue::BehaviourPatternWithValue;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "CallForMedic"; }
};

class BBCallForMedic final : public Behaviour {
public:
    static constexpr float kMedicRadius = 50.0f;

    BBCallForMedic(int index, int evaluationLevel, BBPCallForMedic* pattern, UrgencyCurve* curve,
                   BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Soldiers only, not auto-controlled units.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
    // The full pass with the given medics (the environment's query gives
    // them in play; the nearest strictly within 50 m counts).
    float evaluateWithMedics(Bot& bot, const std::vector<int>& medics);
};

// "BBCallForMedic": BBPCallForMedic.
std::unique_ptr<BehaviourBuilder> makeCallForMedicBuilder();

} // namespace ai
