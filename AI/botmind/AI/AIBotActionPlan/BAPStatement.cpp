/*
 * Gives statements their default debug text, a single indented line; a statement with children
 * overrides printDebugLine to print a nested block, and printStatement reaches that override
 * through the virtual call.
 */
#include "AI/AIBotActionPlan/BAPStatement.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/StatementInterpreter.h"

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

std::ostream& printStatement(std::ostream& stream, const BAPStatement& statement)
{
    statement.printDebugLine(stream);
    return stream;
}

} // namespace ai
