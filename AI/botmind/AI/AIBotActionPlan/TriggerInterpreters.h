#pragma once
// The button interpreters. Trigger presses its button once when the start
// condition holds (after its delay), releases it on the next step with
// release-after-press, and ends on the abort condition; a weapon select
// for the weapon already active ends at once. TriggerContinously holds its
// button while the start condition holds (or from start until stop) and
// ends only on its abort condition, leaving the button as it is. Fire
// buttons obey the fire rules (FireRules.h) and prepare the shot. While
// the bot's triggers are held both leave the step untouched.

#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

class TriggerInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

class TriggerContinouslyInterpreter final : public StatementInterpreter {
public:
    bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) override;
    int getStatementType() const override;
};

} // namespace ai
