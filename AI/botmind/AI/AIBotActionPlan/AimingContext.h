#pragma once
// What the aiming statements and conditions read of the world beside the
// plan context: the gravity a projectile falls with, the solver loaded from
// a weapon's ballistic values and the game's tick, the velocity a target
// moves with (its own, or that of the vehicle it sits in) and the point of
// a target the bot aims at.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class AimSolver;
class MobileInformation;
class ObjectInformation;
struct TargetRecord;

namespace plan {

// The world's gravity times the modifier (0 without the game's physics).
float projectileGravity(float gravityModifier);
// Drag, muzzle speed, gravity (modifier times the world's) and the game's
// tick length into the solver.
void loadSolver(AimSolver& solver, float drag, float muzzleSpeed, float gravityModifier);
// The Mobile part a target moves with: its own; for a target without one
// that is not a vehicle, that of the vehicle it sits in for the side; else
// null.
const MobileInformation* movingPart(const ObjectInformation& target, int side);
// The moving part's velocity; zero without one.
math::Vec3 targetVelocity(const ObjectInformation& target, int side);
// The record's aim point taken to the world by the target's transform.
math::Vec3 aimedPoint(const ObjectInformation& target, const TargetRecord& record);

} // namespace plan

// The last firing solution of an AimAt statement. The direction starts as
// the line of sight; it counts as a solution only once a solve has written
// a direction (a search that keeps its previous direction writes none).
struct AimSolution {
    math::Vec3 direction{0.0f, 0.0f, 1.0f};
    // World position where shell and target meet (the last prediction).
    math::Vec3 predictedTarget;
    double impactTime = 0.0;
    bool hasSolution = false;
    bool directionWritten = false;

    // Prepares the solver with the snapshot (offset from the fire
    // transform's position) and solves at the game time now; answers
    // hasSolution.
    bool solve(AimSolver& solver, const math::Vec3& offset, const math::Vec3& targetVelocity,
               const math::Vec3& shooterVelocity, const math::Mat4& fireTransform, float effort, bool indirect);
};
} // namespace ai
