#pragma once
// The aim interpreters of the helicopter and the plane: they point the
// whole aircraft so that its fixed weapon fires along the AimAt statement's
// firing solution. The solution's direction is taken into the weapon's
// frame and brought back out with the aircraft's rotation (the local
// direction), which the flight steering flies along. The helicopter also
// hands its acceleration and a small pitch correction; the plane slows to
// half throttle against ground targets and pulls out of steep dives. Only
// statements that aim at an object are served; a point fails as a target
// that does not resolve.

#include "AI/AIBotActionPlan/StatementInterpreter.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

namespace ai {

class HeliAimAtInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class PlaneAimAtInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

namespace aircraft_aim {

// The direction taken into the firing transform's frame and out again with
// the object's rotation.
math::Vec3 localDirection(const math::Vec3& direction, const math::Mat4& fire, const math::Mat4& object);

// The pitch and yaw errors of a solution against the weapon's aim
// transform: acos of its dot products with the up and the right rows minus
// pi/2; the yaw folded by pi when the solution points backwards.
void solutionErrors(const math::Vec3& solution, const math::Mat4& aim, float& pitch, float& yaw);

} // namespace aircraft_aim

} // namespace ai
