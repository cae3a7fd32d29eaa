/*
 * Gathers what the solver needs from the world and keeps the result of a solve. loadSolver
 * supplies the ballistic values and has to run before AimSolution::solve, which takes the
 * snapshot, runs the elevation search and decides whether a usable direction exists.
 */
#include "AI/AIBotActionPlan/AimingContext.h"

#include "AI/AIBotActionPlan/AimSolver.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/Interface/IAIPhysics.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/TargetRecord.h"

#include <cmath>
#include <limits>

namespace ai::plan {

float projectileGravity(float gravityModifier)
{
    auto* physics = AIInterfaceTable::get<IAIPhysics>(AIInterfaceTable::IAIPhysics);
    return physics ? gravityModifier * physics->getGravity() : 0.0f;
}

void loadSolver(AimSolver& solver, float drag, float muzzleSpeed, float gravityModifier)
{
    solver.setDrag(drag);
    solver.setMuzzleSpeed(muzzleSpeed);
    solver.setGravity(projectileGravity(gravityModifier));
    // Without a timer the solver keeps the tick length it had.
    if (IQVTimer* timer = AIInterfaceTable::timer())
        solver.setTickLength(timer->getTickLength());
}

const MobileInformation* movingPart(const ObjectInformation& target, int side)
{
    if (const MobileInformation* mobile = target.getMobile())
        return mobile;
    if (target.isVehicle())
        return nullptr;
    const ObjectInformation* vehicle = object(target.getVehicleHandle(side));
    // A handle that leads back to the target itself counts as no vehicle.
    return vehicle && vehicle != &target ? vehicle->getMobile() : nullptr;
}

math::Vec3 targetVelocity(const ObjectInformation& target, int side)
{
    const MobileInformation* mobile = movingPart(target, side);
    return mobile ? mobile->getVelocity() : math::Vec3();
}

math::Vec3 aimedPoint(const ObjectInformation& target, const TargetRecord& record)
{
    math::Vec3 point;
    target.getTransform().transformPoint(record.aimPoint, point);
    return point;
}

} // namespace ai::plan

namespace ai {

bool AimSolution::solve(AimSolver& solver, const math::Vec3& offset, const math::Vec3& targetVelocity,
                        const math::Vec3& shooterVelocity, const math::Mat4& fireTransform, float effort,
                        bool indirect)
{
    // Until a solve has written a direction, the line of sight is refreshed on every call so the
    // weapon has something to follow.
    if (!directionWritten) {
        math::Vec3 sight = offset;
        if (sight.normalize() == 0)
            direction = sight;
    }
    const double now = plan::now();
    solver.prepare(offset, targetVelocity, shooterVelocity, &fireTransform, now);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The search can answer true without writing a direction. Starting from values that are not
    // numbers makes that case visible, and the earlier direction and impact time then stay.
    math::Vec3 solved(nan, nan, nan);
    double impact = std::numeric_limits<double>::quiet_NaN();
    const bool found = solver.solveElevation(now, effort, indirect, solved, predictedTarget, &impact);
    if (found && std::isfinite(solved.x) && std::isfinite(solved.y) && std::isfinite(solved.z)) {
        direction = solved;
        impactTime = impact;
        directionWritten = true;
    }
    // A search that keeps its direction still counts once an earlier solve has written one; before
    // that it does not.
    hasSolution = found && directionWritten;
    predictedTarget += fireTransform.getTranslation();
    return hasSolution;
}

} // namespace ai
