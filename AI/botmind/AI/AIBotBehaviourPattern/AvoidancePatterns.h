#pragma once
// The avoidance patterns: the short plans that take a bot out of the way of
// the object its avoidance behaviour chose (BBAvoid.h). A new plan is
// fresh: the running plan goes first. The running plan is kept while the
// object to avoid is the one it was built against (the bot asks its chosen behaviour for a plan at every
// decision; a plan made anew each time would never take its first step).
// A stored object that is gone gives no plan.
//
//   BBPAvoidCollisionInfantery ("AvoidCollisionInfantery"): a soldier steps
//     10 m away from a wreck or obstacle (15 m from where it got stuck),
//     or aside from a mover's course, to a point on the navigation mesh.
//   BBPAvoidCollision2d ("AvoidCollision2d"): a ground vehicle steers past
//     the other's side, honking at a friend driven by a player.
//   BBPAvoidCollision3d ("AvoidCollision3d"): an aircraft turns 45 degrees
//     and climbs or dives away from the other.

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ai {

class ObjectInformation;

class BBPAvoidCollision : public BehaviourPatternWithValue {
public:
    BBPAvoidCollision(int tag, int slotCount);

    // Activates the pattern for the bot and keeps what it is to avoid: the
    // contact point (relative, zero for the static and stuck cases), the
    // object's handle (-1 when stuck), its relative velocity and the time
    // the avoidance lasts (seconds).
    void setAvoidTarget(Bot& bot, const math::Vec3& contactPoint, int handle, const math::Vec3& relativeVelocity,
                        float value);

    // The bot's entries: -1, the origin and 0 outside the slots.
    int getAvoidHandle(const Bot& bot) const;
    math::Vec3 getAvoidVector(const Bot& bot) const;
    float getAvoidValue(const Bot& bot) const;
    math::Vec3 getContactPoint(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;
    // The bot's running plan when this pattern built it against the object
    // stored now; null otherwise.
    BAPStatement* keepRunningPlan(Bot& bot) const;
    // The running plan goes; false (no plan) while inactive.
    bool startFreshPlan(Bot& bot);
    // The stored object's record when it is still there and has Mobile
    // information; null otherwise.
    const ObjectInformation* storedMover(const Bot& bot) const;
    // A fresh plan against the stored mover: the bot's own record and the
    // mover's; false (no plan) while inactive or when either is missing.
    bool startAgainstMover(Bot& bot, const ObjectInformation*& own, const ObjectInformation*& other);

private:
    int slot(const Bot& bot) const { return botSlotIn(m_avoidHandles.size(), bot); }

    std::vector<int> m_avoidHandles;
    std::vector<math::Vec3> m_avoidVectors;
    std::vector<float> m_avoidValues;
    std::vector<math::Vec3> m_contactPoints;
    // Set when the stored object changes; cleared by a fresh plan.
    std::vector<std::uint8_t> m_targetChanged;
};

class BBPAvoidCollisionInfantery final : public BBPAvoidCollision {
public:
    static constexpr float kStepFromObject = 10.0f;
    static constexpr float kStepWhenStuck = 15.0f;

    using BBPAvoidCollision::BBPAvoidCollision;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "AvoidCollisionInfantery"; }
};

class BBPAvoidCollision2d final : public BBPAvoidCollision {
public:
    using BBPAvoidCollision::BBPAvoidCollision;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "AvoidCollision2d"; }
};

class BBPAvoidCollision3d final : public BBPAvoidCollision {
public:
    using BBPAvoidCollision::BBPAvoidCollision;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "AvoidCollision3d"; }
};

// The pattern of an avoidance pattern type name (made with the behaviour
// index), or null for a name that is not one.
BBPAvoidCollision* makeAvoidancePattern(const std::string& typeName, int behaviourIndex);
bool isAvoidancePatternName(const std::string& typeName);

} // namespace ai
