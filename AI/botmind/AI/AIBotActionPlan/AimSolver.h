#pragma once
// The ballistic solver of one weapon against one target: the projectile's
// muzzle speed, drag and gravity, a snapshot of the target relative to the
// muzzle (offset, velocity) and the shooter's own velocity. It simulates
// trajectories in steps of the game's tick, estimates flight times under
// drag, predicts where the target will be, searches the elevation that
// brings the shell down at the predicted target (the search step and the
// angle found are kept from call to call, so a solution refines frame by
// frame) and finds when a fixed direction passes closest to the target.
//
// A plain value object, embedded in the aiming statements and conditions;
// the owner loads it from the weapon every step and calls prepare before a
// solve. Every loop is bounded (a flight of at most 100 s, a search of at
// most effort · 8 + 2 simulations and 1024 adjustments), and a solve that
// would produce a direction that is not finite answers false.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class AimSolver {
public:
    static constexpr float kQuadraticDragSpeed = 200.0f;
    static constexpr float kElevationLimit = 2.9845130f;     // 171 degrees
    static constexpr float kIndirectStartAngle = 1.1780972f;  // 67.5 degrees
    static constexpr float kIndirectUpperAngle = 1.5079645f;  // 86.4 degrees
    static constexpr float kIndirectThreshold = 0.7853982f;   // 45 degrees
    static constexpr float kSmallestStep = 0.0001f;
    static constexpr float kWidestStep = 0.017f;
    static constexpr float kZeroSpeedHeightBias = 20.0f;
    static constexpr float kReseedFlightTime = 60.0f;
    static constexpr float kLongestFlight = 100.0f;
    static constexpr float kGiveUpTime = 1000.0f;
    static constexpr float kNoElevation = 666.0f;
    static constexpr int kMostAdjustments = 1024;
    // The tick lengths the simulation accepts (seconds).
    static constexpr double kShortestTick = 0.001;
    static constexpr double kLongestTick = 1.0;

    AimSolver() = default;

    // drag = k; its reciprocal 1/k, or 0 when k is 0.
    void setDrag(float k);
    float getDrag() const { return m_drag; }
    float getDragReciprocal() const { return m_dragReciprocal; }
    void setGravity(float gravity) { m_gravity = gravity; }
    float getGravity() const { return m_gravity; }
    void setMuzzleSpeed(float speed) { m_muzzleSpeed = speed; }
    float getMuzzleSpeed() const { return m_muzzleSpeed; }
    // The simulation step (the game's tick length, 1/30 s at first). A
    // length outside 1 ms to 1 s (or not a number) is refused and the step
    // keeps its value: the stepped loops need a step that advances and
    // whose count stays bounded.
    void setTickLength(double seconds);
    double getTickLength() const { return m_tickLength; }

    // Stores the snapshot; the forward axis is (0, 0, 1) rotated by the
    // transform (or (0, 0, 1) without one). Returns true.
    bool prepare(const math::Vec3& targetOffset, const math::Vec3& targetVelocity, const math::Vec3& shooterVelocity,
                 const math::Mat4* transform, double time);

    // Seconds to cover the distance along a straight line from the launch
    // speed under drag; 0 for a distance of 0 or less, 1000 when the
    // projectile never gets there.
    float timeOfFlight(float distance, float speed) const;
    // Displacement after the duration of a projectile launched with the
    // velocity (trapezoid steps of the tick length; quadratic drag when the
    // launch speed is above 200).
    void integrateTrajectory(const math::Vec3& velocity, float duration, math::Vec3& out) const;
    // False above 100 s; else the displacement after the time of a shell
    // launched along the unit direction (plus the shooter's velocity).
    bool trajectoryPoint(math::Vec3& out, const math::Vec3& direction, float time) const;
    // The target offset extrapolated to the game time.
    void predictTarget(double time, math::Vec3& out) const;
    // The elevation search; true when a firing direction was found. Without
    // convergence and with the step already at its widest, true with
    // direction and impact time left as they were.
    bool solveElevation(double now, float effort, bool indirect, math::Vec3& outDirection, math::Vec3& outTarget,
                        double* outImpactTime = nullptr);
    // The drag-free high arc to the still target; false when out of range.
    bool solveHighArc(math::Vec3& outDirection, math::Vec3& outTarget) const;
    // The time in [0, 100] s at which a shell fired along the direction
    // passes closest to the target, and the shell's point then.
    bool solveIntercept(const math::Vec3& direction, math::Vec3& outPoint, double& outTime) const;
    // The top of a throw along the unit direction (drag-free); false when
    // the direction does not point upwards.
    bool throwApex(const math::Vec3& direction, math::Vec3& outApex, float& outTime) const;

    double getSetupTime() const { return m_setupTime; }
    const math::Vec3& getTargetOffset() const { return m_targetOffset; }
    const math::Vec3& getTargetDirection() const { return m_targetDirection; }
    const math::Vec3& getTargetVelocity() const { return m_targetVelocity; }
    const math::Vec3& getShooterVelocity() const { return m_shooterVelocity; }
    const math::Vec3& getForwardAxis() const { return m_forwardAxis; }
    bool isPrepared() const { return m_prepared != 0; }
    double getHalfFlightTime() const { return m_halfFlightTime; }
    float getCachedElevation() const { return m_cachedElevation; }
    float getElevationStep() const { return m_elevationStep; }

private:
    float m_drag = 0.0f;
    float m_dragReciprocal = 0.0f;
    float m_gravity = 0.0f;
    float m_muzzleSpeed = 1.0f;
    double m_setupTime = 0.0;
    math::Vec3 m_targetOffset{1.0f, 0.0f, 0.0f};
    math::Vec3 m_targetDirection{1.0f, 0.0f, 0.0f};
    math::Vec3 m_targetVelocity{0.0f, 0.0f, 0.0f};
    math::Vec3 m_shooterVelocity{0.0f, 0.0f, 0.0f};
    math::Vec3 m_forwardAxis{0.0f, 0.0f, 1.0f};
    std::int32_t m_prepared = 0;
    double m_halfFlightTime = 0.0;
    float m_cachedElevation = kNoElevation;
    float m_elevationStep = 0.017453292f;
    double m_tickLength = 1.0 / 30.0;
};

} // namespace ai
