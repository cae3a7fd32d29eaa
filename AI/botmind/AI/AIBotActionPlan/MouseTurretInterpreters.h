#pragma once
// The look and aim interpreters of mouse-aimed turrets, mounted weapons and
// soldiers. MouseTurretLookAt turns the bot's view towards the direction a
// LookAt statement gives (the look/aim modes build such statements);
// MouseTurretAimAt turns the active weapon's firing direction along the
// AimAt statement's firing solution, damping the pitch with the mean of
// its last ten pitch errors, and leaves the solution in the bot's aim
// report. Both take the look controller's override while they run and
// hand pitch and yaw errors (and their rates) to the mouse-turret look
// steering. A yaw error of pi marks "no aim" for the next frame.

#include "AI/AIBotActionPlan/StatementInterpreter.h"
#include "Core/Math/Vector.h"

namespace ai {

class MouseTurretLookAtInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class MouseTurretAimAtInterpreter final : public StatementInterpreter {
public:
    // Without an active weapon it answers false and keeps the statement
    // (finished stays false).
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

namespace aim_errors {

// The yaw error no aim leaves behind.
constexpr float kNoAim = 3.14159265f;

// asin(clamp(direction.y - forward.y, -1, 1)).
float pitchError(const math::Vec3& forward, const math::Vec3& direction);
// Minus the signed horizontal angle from forward to direction.
float yawError(const math::Vec3& forward, const math::Vec3& direction);

} // namespace aim_errors

} // namespace ai
