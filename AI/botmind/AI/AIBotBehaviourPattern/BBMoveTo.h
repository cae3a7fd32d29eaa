#pragma once
// The move-to behaviour: turns the bot's current waypoint order into an
// urgency (the order's own, times the factor of a strategic request naming
// this behaviour; 1000 near an area its side marked when its squad member
// reacts to orders) and keeps its movement pattern active while that
// urgency is above 0. The pattern (MovementPatterns.h) drives the bot to
// the order's current waypoint. Its builder accepts the four movement
// pattern names.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <memory>

namespace ai {

class BehaviourPatternWithValue;

class BBMoveTo final : public Behaviour {
public:
    static constexpr float kMarkedAreaUrgency = 1000.0f;

    // Takes the pattern (made with the index).
    BBMoveTo(int index, int evaluationLevel, BehaviourPatternWithValue* pattern, UrgencyCurve* curve,
             BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // Not for auto-controlled units.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
};

// "BBMoveTo": BBPGotoWaypoint2d, BBPGotoWaypointBoat, BBPGotoWaypoint3d,
// BBPGotoWaypointInfantery.
std::unique_ptr<BehaviourBuilder> makeMoveToBuilder();

} // namespace ai
