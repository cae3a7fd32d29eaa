#pragma once
// Explosive charges: a soldier bot carrying a charge (weapon type 5) lays
// it on the charge objective its side's strategic AI names around it, and
// blows it up later when the strategic AI names that same objective as the
// one to blow up and no player of its side (planes aside) stands within
// 15 m of where the charge was laid. The bot keeps a laid charge as its
// timed action (code 0, the position it laid it from, the objective's
// index). The pattern BBPC4 ("C4") selects the charge, switches it between
// laying and detonator mode, fires, records or clears the timed action and
// switches back to the weapon at Armament index 2.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

class ObjectInformation;
class SAI;

class BBPC4 final : public BehaviourPatternWithValue {
public:
    // The weapon index the plan's wrapper carries.
    static constexpr int kWrapperWeapon = 4;
    static constexpr double kSwitchTime = 0.7;

    BBPC4(int tag, int slotCount);

    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "C4"; }
    // Stores the three values in the bot's slot and activates the pattern.
    void setTarget(Bot& bot, bool detonate, int objective, int weaponIndex);
    bool getDetonate(const Bot& bot) const;
    // The objective's index in the strategic object manager; -1 for none.
    int getObjective(const Bot& bot) const;
    int getWeaponIndex(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    std::vector<unsigned char> m_detonate;
    std::vector<int> m_objectives;
    std::vector<int> m_weapons;
};

class BBC4 final : public Behaviour {
public:
    static constexpr int kChargeType = 5;
    static constexpr int kPlacedCode = 0;
    static constexpr float kFriendRadius = 15.0f;
    static constexpr float kUrgency = 100.0f;

    BBC4(int index, int evaluationLevel, BBPC4* pattern, UrgencyCurve* curve, BehaviourWeights modifiers,
         int slotCount);

    // The scale is not used.
    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Soldiers that are not auto-controlled units.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;

private:
    float setNone(Bot& bot);
    BBPC4& chargePattern() const { return *static_cast<BBPC4*>(getPattern()); }
};

// "BBC4": BBPC4.
std::unique_ptr<BehaviourBuilder> makeC4Builder();

} // namespace ai
