#pragma once
// A vehicle kind's table of statement interpreters: one entry per statement
// type, empty until an interpreter for that type is added. The AI settings
// keep one table per vehicle type.

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"
#include "AI/Main/Bot.h"

namespace ai {

// Final, so that the statements stepping their children through it reach
// the one interpret without an indirect call per node.
class InterpreterTable final {
public:
    InterpreterTable() = default;
    virtual ~InterpreterTable() = default;
    // Runs the statement for the bot for one frame and answers running.
    // While the bot's player is dead (and once when it comes back) every
    // statement runs on untouched. A statement that executes itself does;
    // otherwise the interpreter of its type does; a statement without one
    // (or no statement) ends: finished, not running.
    virtual bool interpret(BAPStatement* statement, Bot& bot, bool& running, bool& finished)
    {
        if (bot.consumeDeathOrRespawn()) {
            finished = false;
            running = true;
            return true;
        }
        if (statement) {
            running = true;
            finished = false;
            if (statement->runsItself())
                return statement->execute(bot, running, finished);
            if (StatementInterpreter* interpreter = getInterpreter(statement->getType()))
                return interpreter->execute(*statement, bot, running, finished);
        }
        finished = true;
        running = false;
        return false;
    }
    InterpreterTable(const InterpreterTable&) = delete;
    InterpreterTable& operator=(const InterpreterTable&) = delete;

    // Stores the interpreter at its statement type when the type lies in the
    // table and the entry is empty; whether it was stored.
    bool add(StatementInterpreter* interpreter);
    // False for a type outside the table; clears the entry when it holds
    // this interpreter and answers true.
    bool remove(StatementInterpreter* interpreter);
    // True when the type lies in the table and its entry is empty.
    bool isFree(int statementType) const;

    int getCount() const { return kStatementTypeCount; }
    // Null outside the table or for an empty entry.
    StatementInterpreter* getInterpreter(int statementType) const
    {
        return inTable(statementType) ? m_interpreters[statementType] : nullptr;
    }

private:
    static bool inTable(int type) { return type >= 0 && type < kStatementTypeCount; }

    StatementInterpreter* m_interpreters[kStatementTypeCount] = {};
};

} // namespace ai
