/*
 * Hands a nested statement to the bot's interpreter table, and ends it as failed at once when the
 * bot has no table.
 */
#include "AI/AIBotActionPlan/PlanStep.h"

#include "AI/Main/Bot.h"
#include "AI/Main/InterpreterTable.h"

namespace ai {

bool stepStatement(BAPStatement* statement, Bot& bot, bool& ok, bool& finished)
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
