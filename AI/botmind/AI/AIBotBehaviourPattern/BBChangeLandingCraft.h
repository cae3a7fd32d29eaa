#pragma once
// Riding a transport: a passenger keeps the best seat while the transport
// travels and gets out when it has arrived (slower than 2.0 within 4 m of
// its path's end point, or for an aircraft the bot flies itself, near its
// squad's order position with no player aboard), when it is stuck without
// a path, or when an aircraft's passengers are told to get out. Leaving
// has urgency 4.0; a better seat 4 x sampleFirst(0.5 x best / own), six
// times during the first 15 s after the bot got in. Its pattern is
// BBPChangeLandingCraft or BBPChange (ChangePatterns.h); an aircraft's
// passengers always leave through BBPChange's plan when it is the pattern.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"

#include <memory>

namespace ai {

class BBChangeLandingCraft final : public Behaviour {
public:
    static constexpr float kLeaveUrgency = 4.0f;
    static constexpr float kArrivedSpeed = 2.0f;
    static constexpr float kArrivedDistanceSquared = 16.0f;
    static constexpr double kBoardingTime = 15.0;

    // The pattern is a BBPChangeLandingCraft or a BBPChange.
    BBChangeLandingCraft(int index, int evaluationLevel, BehaviourPattern* pattern, UrgencyCurve* curve,
                         BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;
    // No controlling player sits in the vehicle or its seats.
    static bool noControllingPlayerAboard(const ObjectInformation& vehicle, int side);
    // Whether the transport has arrived (see above).
    static bool hasArrived(const ObjectInformation& vehicle);

private:
    // Hands the target to the pattern, with the operation of its kind.
    void handOver(Bot& bot, int target, bool seatSwitch, const ObjectInformation& vehicle);
    float finish(Bot& bot, float urgency);
};

// "BBChangeLandingCraft": BBPChangeLandingCraft, BBPChange.
std::unique_ptr<BehaviourBuilder> makeChangeLandingCraftBuilder();

} // namespace ai
