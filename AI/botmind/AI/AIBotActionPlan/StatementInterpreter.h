#pragma once
// The interpreter of one statement type of an action plan for one vehicle
// kind: it executes a statement for a bot by writing the bot's player
// inputs for the current frame. A vehicle kind's interpreter table holds
// one per statement type.

#include "AI/AIBotActionPlan/BAPStatementType.h"

namespace ai {

class BAPStatement;
class Bot;

// The number of statement types an interpreter table has room for.
constexpr int kStatementTypeCount = BAPSTNumberOfTypes;

class StatementInterpreter {
public:
    virtual ~StatementInterpreter() = default;
    // Runs the statement for one frame. The caller sets ok = true and
    // finished = false before the call; answers ok.
    virtual bool execute(BAPStatement& statement, Bot& bot, bool& ok, bool& finished) = 0;
    // The statement type this interpreter executes.
    virtual int getStatementType() const = 0;
};

} // namespace ai
