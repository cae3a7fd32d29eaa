#pragma once
// Two statements that only carry data for the interpreters that execute
// them (their own execute fails: ok false, finished true):
// MoveAwayFromObject (the object to get away from, how far, an end
// condition, the last known position of the object and the velocity the
// interpreter keeps between frames) and LookAtPoint (look at a fixed world
// point from the bot's object).

#include "AI/AIBotActionPlan/BAPALookAt.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class BAPCondition;

class BAPAMoveAwayFromObject final : public BAPStatement {
public:
    // Adopts the end condition (may be null).
    BAPAMoveAwayFromObject(int targetHandle, float distance, BAPCondition* endCondition, std::uint32_t maskLow,
                           std::uint32_t maskHigh, int tag);
    ~BAPAMoveAwayFromObject() override;
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    // Refreshed while the target exists (a mobile target's reported
    // position, else its position); the last known one after.
    math::Vec3 getObjectPosition();
    bool isEndConditionMet(Bot& bot);
    int getTargetHandle() const { return m_target; }
    float getDistance() const { return m_distance; }
    bool isTargetMobile() const { return m_targetIsMobile; }
    const math::Vec3& getPreviousVelocity() const { return m_previousVelocity; }
    void setPreviousVelocity(const math::Vec3& velocity) { m_previousVelocity = velocity; }

private:
    int m_target;
    math::Vec3 m_objectPosition;
    bool m_targetIsMobile;
    float m_distance;
    math::Vec3 m_previousVelocity;
    BAPCondition* m_endCondition;
};

class BAPALookAtPoint final : public BAPALookAtBase {
public:
    BAPALookAtPoint(const math::Vec3& point, float tolerance, BAPCondition* endCondition, std::uint32_t maskLow,
                    std::uint32_t maskHigh, int tag);
    // The unit vector from the bot's object to the point; invalid and zero
    // without the object (or on the point itself).
    void getTarget(Bot& bot, math::Vec3& target, bool& valid) const override;
    const math::Vec3& getPoint() const { return m_point; }

private:
    math::Vec3 m_point;
};

} // namespace ai
