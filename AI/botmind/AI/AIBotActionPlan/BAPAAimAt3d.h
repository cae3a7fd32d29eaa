#pragma once
// The AimAt statements of the plane and helicopter interpreters: an object
// (BAPAAimAt3dObject) or a fixed world point (BAPAAimAt3dPoint) to aim at,
// the last firing solution, two distances the fire patterns give the
// interpreters and the interpreters' working values kept between frames.
// A bomb (muzzle speed about 0) is solved only from a moving shooter.
// Unlike the turret AimAt, the getters write the last (possibly stale)
// values always and answer whether they form a solution.

#include "AI/AIBotActionPlan/AimSolver.h"
#include "AI/AIBotActionPlan/AimingContext.h"
#include "AI/AIBotActionPlan/BAPStatement.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPCondition;

class BAPAAimAt3d : public BAPStatement {
public:
    ~BAPAAimAt3d() override;

    // Meant for the interpreters: ok = false, finished = true.
    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    bool executesItself() const override { return false; }

    virtual bool aimsAtObject() const = 0;
    virtual bool directionToTarget(const math::Vec3& from, math::Vec3& out) const = 0;
    virtual bool computeAim(const math::Mat4& fireTransform, const math::Vec3& shooterVelocity, math::Vec3& direction,
                            float effort, float drag, float muzzleSpeed, float gravityModifier, bool indirect);
    virtual const math::Mat4& getFireTransform() const { return m_fireTransform; }
    virtual bool hasSolution() const { return m_solution.hasSolution; }
    virtual bool getAimDirection(math::Vec3& out) const;
    // The target predicted the seconds ahead of now, as a world point.
    virtual void predictTargetAt(float seconds, math::Vec3& out) const;
    virtual bool getPredictedTarget(math::Vec3& out) const;
    virtual bool getImpactTime(double& out) const;
    virtual bool trajectoryPoint(math::Vec3& out, float time) const;
    // The closest pass of a shell fired along the fire transform's forward
    // row: the shell's world point and the time after firing.
    virtual bool solveIntercept(math::Vec3& outPoint, double& outTime) const;

    BAPCondition* getStopCondition() const { return m_stopCondition; }
    AimSolver& getSolver() { return m_solver; }
    float getRangeA() const { return m_rangeA; }
    float getRangeB() const { return m_rangeB; }
    double getInterpreterTime() const { return m_interpreterTime; }
    void setInterpreterTime(double time) { m_interpreterTime = time; }
    math::Vec3& previousTargetPosition() { return m_previousTargetPosition; }

    // The aiming interpreters' working values: the solution's yaw and pitch
    // errors against the weapon, the velocity and the aim direction of the
    // previous frame.
    float getYawError() const { return m_yawError; }
    float getPitchError() const { return m_pitchError; }
    void setErrors(float yaw, float pitch)
    {
        m_yawError = yaw;
        m_pitchError = pitch;
    }
    void setYawError(float yaw) { m_yawError = yaw; }
    const math::Vec3& getPreviousVelocity() const { return m_previousVelocity; }
    void setPreviousVelocity(const math::Vec3& velocity) { m_previousVelocity = velocity; }
    const math::Vec3& getPreviousDirection() const { return m_previousDirection; }
    void setPreviousDirection(const math::Vec3& direction) { m_previousDirection = direction; }

protected:
    BAPAAimAt3d(const math::Vec3& offset, BAPCondition* stopCondition, std::uint64_t inputMask, int tag, float rangeA,
                float rangeB);
    // The aimed world point and the target's velocity; false when the
    // target does not resolve.
    virtual bool aimedPoint(math::Vec3& point, math::Vec3& velocity) const = 0;
    const math::Vec3& getOffset() const { return m_offset; }

private:
    BAPCondition* m_stopCondition;
    math::Vec3 m_offset;
    math::Vec3 m_previousTargetPosition;
    AimSolution m_solution;
    math::Mat4 m_fireTransform;
    AimSolver m_solver;
    double m_interpreterTime = -5000000000.0;
    float m_rangeA;
    float m_rangeB;
    float m_yawError = 0.0f;
    float m_pitchError = 0.0f;
    math::Vec3 m_previousVelocity;
    math::Vec3 m_previousDirection;
};

class BAPAAimAt3dObject final : public BAPAAimAt3d {
public:
    BAPAAimAt3dObject(Bot* bot, int target, const math::Vec3& offset, BAPCondition* stopCondition,
                      std::uint64_t inputMask, int tag, float rangeA, float rangeB);
    bool aimsAtObject() const override { return true; }
    bool directionToTarget(const math::Vec3& from, math::Vec3& out) const override;
    int getTarget() const { return m_target; }

protected:
    bool aimedPoint(math::Vec3& point, math::Vec3& velocity) const override;

private:
    Bot* m_bot;
    int m_target;
};

class BAPAAimAt3dPoint final : public BAPAAimAt3d {
public:
    BAPAAimAt3dPoint(const math::Vec3& point, const math::Vec3& offset, BAPCondition* stopCondition,
                     std::uint64_t inputMask, int tag, float rangeA, float rangeB);
    bool aimsAtObject() const override { return false; }
    bool directionToTarget(const math::Vec3& from, math::Vec3& out) const override;
    const math::Vec3& getTargetPoint() const { return m_targetPoint; }

protected:
    bool aimedPoint(math::Vec3& point, math::Vec3& velocity) const override;

private:
    math::Vec3 m_targetPoint;
};

} // namespace ai
