#include "AI/AIBotActionPlan/BAPStatement.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"

namespace ai {

void BAPStatement::printDebug(bool, std::string& text) const
{
    text = "Standard debug.";
}

void BAPStatement::printDebugLine(std::ostream& stream) const
{
    stream << statementTypeName(getType()) << '\n';
}

} // namespace ai
