#pragma once
// The plain MoveToObject the aircraft interpreters execute: a target
// object, the arrival distance (the radius within which a plane follows
// it), the speed (followed when the target reports none), a slow speed,
// the altitude offset to keep and an end condition. The target position is
// the Mobile component's reported position when the target had one at
// construction, else the object's position, and the last one known once
// the handle no longer resolves. The interpreters keep the velocity and
// the own speed of the previous frame in it. Its own execute fails (ok
// false, finished true).

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class BAPCondition;

class BAPAMoveToObject final : public BAPStatement {
public:
    // paramA the arrival distance, paramB the speed, paramC the slow speed,
    // paramD the altitude offset. Adopts the end condition (may be null).
    BAPAMoveToObject(int targetHandle, float paramA, float paramB, float paramC, float paramD,
                     BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag);
    ~BAPAMoveToObject() override;

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    // The end condition exists and holds.
    bool checkEnd(Bot& bot);
    bool isDone(Bot& bot) { return checkEnd(bot); }

    int getTargetHandle() const { return m_targetHandle; }
    // Refreshes the cached position while the target resolves.
    math::Vec3 getTargetPosition();
    bool isTargetMobile() const { return m_targetMobile; }
    float getFollowRadius() const { return m_paramA; }
    float getFollowSpeed() const { return m_paramB; }
    float getSlowSpeed() const { return m_paramC; }
    float getAltitudeOffset() const { return m_paramD; }
    float getParamA() const { return m_paramA; }
    float getParamB() const { return m_paramB; }
    float getParamC() const { return m_paramC; }
    float getParamD() const { return m_paramD; }
    BAPCondition* getEndCondition() const { return m_endCondition; }

    const math::Vec3& getPreviousVelocity() const { return m_previousVelocity; }
    void setPreviousVelocity(const math::Vec3& velocity) { m_previousVelocity = velocity; }
    float getPreviousOwnSpeed() const { return m_previousOwnSpeed; }
    void setPreviousOwnSpeed(float speed) { m_previousOwnSpeed = speed; }

private:
    int m_targetHandle;
    float m_paramA;
    float m_paramB;
    float m_paramC;
    float m_paramD;
    BAPCondition* m_endCondition;
    math::Vec3 m_targetPosition;
    bool m_targetMobile = false;
    math::Vec3 m_previousVelocity;
    float m_previousOwnSpeed = 0.0f;
};

} // namespace ai
