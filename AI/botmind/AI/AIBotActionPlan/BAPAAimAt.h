#pragma once
// The AimAt statement of the mouse-aimed turret and soldier interpreters:
// what the bot's weapon must point at (an object by handle) and the last
// firing solution for it (direction, predicted meeting point, impact time),
// which the precision conditions read. It does not move the weapon: the
// AimAt interpreter of the vehicle kind asks it for a direction each frame
// and turns the weapon. Its solver carries the elevation search from frame
// to frame. Given two shared plan variables it mirrors them instead (the
// aim then comes from an AimingWrapper of the same plan).
//
// The direction starts as the line of sight; it counts as a solution only
// once a solve has written a direction.

#include "AI/AIBotActionPlan/AimSolver.h"
#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotBehaviourPattern/PlanVariable.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPCondition;

using Vec3Variable = PlanVariable<math::Vec3>;

class BAPAAimAt : public BAPStatement {
public:
    // Adopts the stop condition.
    BAPAAimAt(Bot* bot, int target, const math::Vec3& offset, BAPCondition* stopCondition, std::uint64_t inputMask,
              int tag, BoolVariable* sharedValid, Vec3Variable* sharedDirection);
    ~BAPAAimAt() override;

    // Meant for the interpreters: ok = false, finished = true.
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    virtual bool aimsAtObject() const { return true; }
    // Solves (or mirrors the shared variables) and answers whether there
    // is a solution; direction is the statement's aim direction.
    virtual bool computeAim(const math::Mat4& fireTransform, const math::Vec3& shooterVelocity, math::Vec3& direction,
                            float effort, float drag, float muzzleSpeed, float gravityModifier, bool indirect,
                            Bot& bot);
    // Target position minus from; false when the target does not resolve.
    virtual bool directionToTarget(const math::Vec3& from, math::Vec3& out) const;
    virtual const math::Mat4& getFireTransform() const { return m_fireTransform; }
    virtual bool hasSolution() const { return m_solution.hasSolution; }
    // Without a solution these leave out as it was and answer false.
    virtual bool getAimDirection(math::Vec3& out) const;
    virtual bool getPredictedTarget(math::Vec3& out) const;
    virtual bool getImpactTime(double& out) const;
    // The shell's world point after the time along the fire transform's
    // forward row; false above 100 s.
    virtual bool trajectoryPoint(math::Vec3& out, float time) const;

    // The mean of the interpreter's ten pitch errors.
    float meanPitchError() const;

    BAPCondition* getStopCondition() const { return m_stopCondition; }
    AimSolver& getSolver() { return m_solver; }
    int getTarget() const { return m_target; }
    double getInterpreterTime() const { return m_interpreterTime; }
    void setInterpreterTime(double time) { m_interpreterTime = time; }
    float getYawError() const { return m_yawError; }
    void setYawError(float error) { m_yawError = error; }
    // The interpreter's ring of pitch errors.
    void pushPitchError(float error);
    // The pitch error pushed last (0 before the first).
    float newestPitchError() const { return m_pitchErrors[(m_pitchErrorIndex + 9) % 10]; }

private:
    math::Vec3 m_offset;
    double m_interpreterTime = -5000000000.0;
    BAPCondition* m_stopCondition;
    AimSolver m_solver;
    float m_yawError = 0.0f;
    float m_pitchErrors[10] = {};
    int m_pitchErrorIndex = 0;
    BoolVariable* m_sharedValid;
    Vec3Variable* m_sharedDirection;
    Bot* m_bot;
    int m_target;
    AimSolution m_solution;
    math::Mat4 m_fireTransform;
};

} // namespace ai
