#pragma once
// The SoldierPose interpreter, and the two interpreters a configuration
// may name although no table ever hands them a statement (the Sense type
// has no statement class; InfoWrapper statements execute themselves).
//
// SoldierPose: a moving bot wants to stand (1); the statement ends when
// the soldier's pose is the wanted one, otherwise asks the bot for it
// (unless the soldier is in pose 4) and runs on. Without an object it
// answers false and leaves ok and finished as they were.

#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

class SoldierPoseInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

// Should a statement reach them anyway, it fails at once.
class SenseInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class InfoWrapperInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

} // namespace ai
