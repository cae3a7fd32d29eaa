#pragma once
// Running over soldiers: a bot driving a vehicle at 10 m/s or more steers
// at an enemy soldier it sees ahead of it (within 50 m and a cone of about
// 32 degrees either side) when the vehicle can drive there in a straight
// line over its navigation mesh without crossing material 5. The
// behaviour finds the soldier (urgency 65); its pattern builds a plan of
// one RunOverObject statement that steers onto the soldier's predicted
// position until the soldier is gone or out of straight reach.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include <memory>
#include <string>
#include <vector>

namespace ai {

class ObjectInformation;

class BBPRunOverSoldier final : public BehaviourPatternWithValue {
public:
    // The weapon index the plan's wrapper carries.
    static constexpr int kWrapperWeapon = 4;

    BBPRunOverSoldier(int tag, int slotCount);

    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "RunOverSoldier"; }
    // Stores the soldier and activates the pattern for the bot.
    void setTarget(Bot& bot, int handle);
    int getStoredTarget(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    std::vector<int> m_targets;
};

class BBRunOverSoldier final : public Behaviour {
public:
    static constexpr float kMinSpeed = 10.0f;
    static constexpr float kReach = 50.0f;
    static constexpr float kNearest = 1.0f;
    static constexpr float kAhead = 0.85f;
    static constexpr float kUrgency = 65.0f;
    static constexpr int kAvoidedMaterial = 5;

    // Takes the pattern (made with the index).
    BBRunOverSoldier(int index, int evaluationLevel, BBPRunOverSoldier* pattern, UrgencyCurve* curve,
                     BehaviourWeights modifiers, int slotCount);

    // The scale is not used.
    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Not for auto-controlled units.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;

    // The vehicle can drive from its own path position to the point in a
    // straight line over its map without crossing material 5.
    static bool straightWalk(const ObjectInformation& own, const math::Vec3& point);

private:
    // Whether the record's object is a soldier to run over.
    bool qualifies(const Bot& bot, const ObjectInformation& own, int handle) const;
};

// "BBRunOverSoldier": BBPRunOverSoldier.
std::unique_ptr<BehaviourBuilder> makeRunOverSoldierBuilder();

} // namespace ai
