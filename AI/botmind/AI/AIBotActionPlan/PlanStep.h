#pragma once
// How a statement steps another one: always through the bot's interpreter
// table, with ok = true and finished = false set before the call, so that a
// child that writes neither flag reports "running".

#include "AI/Main/Bot.h"
#include "AI/Main/InterpreterTable.h"

namespace ai {

class BAPStatement;

// One step of the statement for the bot; a bot without an interpreter table
// cannot run anything: ok = false, finished = true.
inline bool stepStatement(BAPStatement* statement, Bot& bot, bool& ok, bool& finished)
{
    ok = true;
    finished = false;
    InterpreterTable* table = bot.getInterpreters();
    if (!table) {
        ok = false;
        finished = true;
        return false;
    }
    return table->interpret(statement, bot, ok, finished);
}

} // namespace ai
