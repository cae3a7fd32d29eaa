/*
 * Fills and empties the table that maps each statement type to its interpreter; the table stores
 * bare pointers and never deletes them.
 */
#include "AI/Main/InterpreterTable.h"

#include "AI/AIBotActionPlan/BAPStatement.h"
#include "AI/Main/Bot.h"

namespace ai {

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
    // An entry held by a different interpreter is left alone, yet the answer is still true.
    if (m_interpreters[type] == interpreter)
        m_interpreters[type] = nullptr;
    return true;
}

bool InterpreterTable::isFree(int statementType) const
{
    return inTable(statementType) && !m_interpreters[statementType];
}

} // namespace ai
