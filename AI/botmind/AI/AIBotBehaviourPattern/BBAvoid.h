#pragma once
// The avoidance behaviour: watches the objects near the bot's way (its path
// follower's list) and rates how urgently the bot must get out of the way
// of one of them. Wrecks and obstacles within reach push the bot away
// (rating 100 each); movers whose course meets the bot's within the
// look-ahead time are dodged (closing speed over distance); a bot whose
// path follower got a destination less than 2.8 s ago without anything in
// the way is stuck and steps aside at urgency 1000. The object it reacts to
// and the contact go to its pattern (AvoidancePatterns.h), which builds a
// short plan to step or steer aside. Its builder accepts the three
// avoidance pattern names.

#include "AI/AIBotBehaviourPattern/Behaviour.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "Core/Math/Vector.h"

#include <memory>
#include <vector>

namespace ai {

class BBPAvoidCollision;

// Where and when an object at p moving with v relative to the bot comes
// within the contact radius (1.5 R² of the squared distance) in the next T
// seconds: false when it does not (a relative speed below 1e-3, closest
// approach behind or too far, contact beyond T); else the contact point
// (p + v t, relative) and time t. Every result is a finite number.
bool predictContact(const math::Vec3& p, const math::Vec3& v, float lookAhead, float radius, math::Vec3& point,
                    float& time);

class BBAvoid final : public Behaviour {
public:
    static constexpr float kStaticRating = 100.0f;
    static constexpr float kStuckUrgency = 1000.0f;
    static constexpr float kMinRatedDistanceSquared = 9.0f;
    static constexpr float kContactTimeFloor = 1.1920929e-7f;

    // Takes the pattern (made with the index).
    BBAvoid(int index, int evaluationLevel, BBPAvoidCollision* pattern, UrgencyCurve* curve,
            BehaviourWeights modifiers, int slotCount);

    // The full pass rates the objects of the bot's path follower's list.
    float evaluateUrgency(Bot& bot, bool full, float scale) override;
    // The full pass over the given object handles.
    float evaluateAmong(Bot& bot, const std::vector<int>& nearby, float scale);
    // Not for auto-controlled units.
    bool isAllowedFor(ObjectInformation* record, Bot& bot) override;

    BBPAvoidCollision& avoidPattern() const;
};

// "BBAvoid": BBPAvoidCollision2d, BBPAvoidCollision3d,
// BBPAvoidCollisionInfantery.
std::unique_ptr<BehaviourBuilder> makeAvoidBuilder();

} // namespace ai
