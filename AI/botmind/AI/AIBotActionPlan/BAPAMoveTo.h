#pragma once
// The plain MoveTo the aircraft interpreters execute: a target point, the
// wanted speed, a slow speed and the altitude offset to keep, an end
// condition, and what the bot's object was like when the statement was
// made (its speed and the axis rows of its transform). The interpreters
// keep the velocity of the previous frame in it. Its own execute fails (ok
// false, finished true).

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class BAPCondition;

class BAPAMoveTo final : public BAPStatement {
public:
    // paramA the speed, paramB the slow speed, paramC the altitude offset.
    // Adopts the end condition (may be null).
    BAPAMoveTo(Bot& bot, const math::Vec3& target, float paramA, float paramB, BAPCondition* endCondition,
               std::uint32_t maskLow, std::uint32_t maskHigh, float paramC, int tag);
    ~BAPAMoveTo() override;

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    // The end condition exists and holds.
    bool checkEnd(Bot& bot);
    bool isDone(Bot& bot) { return checkEnd(bot); }

    const math::Vec3& getTarget() const { return m_target; }
    float getSpeed() const { return m_paramA; }
    float getSlowSpeed() const { return m_paramB; }
    float getAltitudeOffset() const { return m_paramC; }
    float getParamA() const { return m_paramA; }
    float getParamB() const { return m_paramB; }
    float getParamC() const { return m_paramC; }
    BAPCondition* getEndCondition() const { return m_endCondition; }
    // The speed of the bot's object at construction (0 without a Mobile
    // component) and its transform's right, up and forward rows.
    float getStartSpeed() const { return m_startSpeed; }
    const math::Vec3& getStartRight() const { return m_startAxes[0]; }
    const math::Vec3& getStartUp() const { return m_startAxes[1]; }
    const math::Vec3& getStartForward() const { return m_startAxes[2]; }

    const math::Vec3& getPreviousVelocity() const { return m_previousVelocity; }
    void setPreviousVelocity(const math::Vec3& velocity) { m_previousVelocity = velocity; }

private:
    math::Vec3 m_target;
    float m_paramA;
    float m_paramB;
    float m_paramC;
    BAPCondition* m_endCondition;
    float m_startSpeed = 0.0f;
    math::Vec3 m_startAxes[3];
    math::Vec3 m_previousVelocity;
};

} // namespace ai
