/*
 * Empties the list either by deleting its statements or by handing them to a caller who then owns
 * them.
 */
#include "AI/AIBotActionPlan/StatementList.h"

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

void StatementList::deleteAll()
{
    for (BAPStatement* statement : m_statements)
        delete statement;
    m_statements.clear();
}

std::vector<BAPStatement*> StatementList::release()
{
    std::vector<BAPStatement*> out;
    out.swap(m_statements);
    return out;
}

} // namespace ai
