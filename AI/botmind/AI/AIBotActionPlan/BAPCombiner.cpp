/*
 * Keeps the owned child list for the combiners and prints it as an indented block.
 */
#include "AI/AIBotActionPlan/BAPCombiner.h"

#include "AI/AIBotActionPlan/DebugIndentation.h"

namespace ai {

BAPCombiner::~BAPCombiner()
{
    for (BAPStatement* child : m_children)
        delete child;
}

// Ownership passes to the combiner here, so a statement must be added once only; a second entry
// would be deleted twice.
void BAPCombiner::addStatement(BAPStatement* statement)
{
    if (!statement)
        return;
    statement->setOwner(this);
    m_children.push_back(statement);
}

void BAPCombiner::printCombiner(std::ostream& stream, const char* name, int label, std::size_t activeCursor) const
{
    DebugIndentation::write(stream);
    stream << name;
    if (label != -1)
        stream << '(' << label << ')';
    endPrintLine(stream);
    DebugIndentation::write(stream);
    stream << '{';
    endPrintLine(stream);
    DebugIndentation::increase();
    for (std::size_t i = 0; i < m_children.size(); ++i) {
        // With three children, a cursor of 1 puts the marker before the second, and a cursor of 3
        // prints none.
        if (i == activeCursor) {
            DebugIndentation::write(stream);
            stream << "/*Active serial statement*/";
            endPrintLine(stream);
        }
        m_children[i]->printDebugLine(stream);
    }
    DebugIndentation::decrease();
    DebugIndentation::write(stream);
    stream << '}';
    endPrintLine(stream);
}

} // namespace ai
