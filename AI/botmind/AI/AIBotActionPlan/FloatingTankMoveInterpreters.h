#pragma once
// The MoveTo and MoveToObject interpreters of the floating (hover) tank.
// It follows the movement statement's waypoints with the direct steering
// (which walks round units in the way), wants a speed made of the turn
// and brake factors but never below its backingSpeed, and hands speed,
// direction and its acceleration over the last frame to the hover tank's
// velocity controller. The MoveToObject form fails once its target is
// gone and does not count the target as an obstacle unless it detours.

#include "AI/AIBotActionPlan/MoveSpeedRules.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

namespace floating_move {

// The wanted speed: max(min(B^2, A) * maxSpeed, backingSpeed), with the
// tank's angle factor A (the path's turn ahead, counted above
// minSpeedForLookAhead) and the brake factor B with the percentage floor,
// counted at any speed.
float wantedSpeed(const MoveTemplate& values, float speed, float remaining, float ownLength, bool lookAheadValid,
                  float lookAheadAngle);

} // namespace floating_move

class FloatingTankMoveInterpreter : public StatementInterpreter {
public:
    explicit FloatingTankMoveInterpreter(bool toObject) : m_toObject(toObject) {}
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) final;
    int getStatementType() const final;

private:
    bool m_toObject;
};

class FloatingTankMoveToInterpreter final : public FloatingTankMoveInterpreter {
public:
    FloatingTankMoveToInterpreter() : FloatingTankMoveInterpreter(false) {}
};

class FloatingTankMoveToObjectInterpreter final : public FloatingTankMoveInterpreter {
public:
    FloatingTankMoveToObjectInterpreter() : FloatingTankMoveInterpreter(true) {}
};

} // namespace ai
