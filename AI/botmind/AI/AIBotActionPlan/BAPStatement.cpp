#include "AI/AIBotActionPlan/BAPStatement.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"

namespace ai {

void BAPStatement::printDebug(bool, std::string& text) const
{
    text = "Standard debug.";
}

void BAPStatement::printDebugLine(std::ostream& stream) const
{
    DebugIndentation::write(stream);
    stream << statementTypeName(getType());
    endPrintLine(stream);
}

} // namespace ai
