#pragma once
// The movement interpreters of the aircraft: the plane's MoveTo and
// MoveToObject (the latter matches the speed of an aircraft it follows
// within twice its follow radius), the helicopter's MoveTo and
// MoveToObject, the air transport's MoveTo and the helicopter's
// MoveAwayFromObject (it flies on ahead, 40 above the ground, until it is
// farther than the statement's distance from the object). They execute
// the plain aircraft statements and hand a target point to the flight
// steering of their kind; the helicopter and the air transport also hand
// their acceleration over the last frame, worked out from the velocity the
// statement keeps.

#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

class PlaneMoveToInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class PlaneMoveToObjectInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class HeliMoveToInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class HeliMoveToObjectInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class AirTransportMoveToInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class HeliMoveAwayFromObjectInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

namespace plane_move {

// The throttle of a plane that follows a target aircraft: at squared
// distance D within the follow radius R the speed controller matches the
// target's speed S, within 2R it aims at D * S / R, and farther away the
// throttle is full. state is the current throttle; previous the own speed
// of the last frame.
float followThrottle(float state, float distanceSquared, float radius, float targetSpeed, float ownSpeed,
                     float previousOwnSpeed);

} // namespace plane_move

} // namespace ai
