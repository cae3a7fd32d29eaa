#include "AI/Main/InterpreterTable.h"

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/Main/Bot.h"

namespace ai {

namespace {
bool inTable(int type)
{
    return type >= 0 && type < kStatementTypeCount;
}
} // namespace

bool InterpreterTable::interpret(BAPStatement* statement, Bot& bot, bool& running, bool& finished)
{
    if (bot.consumeDeathOrRespawn()) {
        finished = false;
        running = true;
        return true;
    }
    if (statement) {
        running = true;
        finished = false;
        if (statement->executesItself())
            return statement->execute(bot, running, finished);
        if (StatementInterpreter* interpreter = getInterpreter(statement->getType()))
            return interpreter->execute(*statement, bot, running, finished);
    }
    finished = true;
    running = false;
    return false;
}

bool InterpreterTable::add(StatementInterpreter* interpreter)
{
    if (!interpreter)
        return false;
    const int type = interpreter->getStatementType();
    if (!inTable(type) || m_interpreters[type])
        return false;
    m_interpreters[type] = interpreter;
    return true;
}

bool InterpreterTable::remove(StatementInterpreter* interpreter)
{
    if (!interpreter)
        return false;
    const int type = interpreter->getStatementType();
    if (!inTable(type))
        return false;
    if (m_interpreters[type] == interpreter)
        m_interpreters[type] = nullptr;
    return true;
}

bool InterpreterTable::isFree(int statementType) const
{
    return inTable(statementType) && !m_interpreters[statementType];
}

StatementInterpreter* InterpreterTable::getInterpreter(int statementType) const
{
    return inTable(statementType) ? m_interpreters[statementType] : nullptr;
}

} // namespace ai
