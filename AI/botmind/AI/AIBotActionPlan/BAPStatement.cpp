#include "AI/AIBotActionPlan/BAPStatement.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"
#include "AI/Main/BotManager.h"

namespace ai {

void BAPStatement::printDebug(bool, std::string& text) const
{
    text = "Standard debug.";
}

void BAPStatement::printDebugLine(std::ostream& stream) const
{
    BotManager::writeIndent(stream);
    stream << statementTypeName(getType()) << '\n';
}

std::ostream& printStatement(std::ostream& stream, const BAPStatement& statement)
{
    statement.printDebugLine(stream);
    return stream;
}

} // namespace ai
