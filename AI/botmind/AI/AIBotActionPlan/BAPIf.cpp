/*
 * Runs one of two owned branches and keeps the running one in m_current between steps. A null
 * m_current makes the next execute test the condition again. m_lastChosen is kept apart from it
 * for the debug text, because m_current is cleared when a branch finishes.
 */
#include "AI/AIBotActionPlan/BAPIf.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlanStep.h"

namespace ai {

BAPIf::BAPIf(BAPCondition* condition, BAPStatement* thenStatement, BAPStatement* elseStatement, int tag,
             bool forceUpdate, bool freezeElse)
    : BAPStatement(tag), m_condition(adoptCondition(condition, this)), m_then(thenStatement), m_else(elseStatement),
      m_forceUpdate(forceUpdate), m_freezeElse(freezeElse)
{
    if (m_then)
        m_then->setOwner(this);
    if (m_else)
        m_else->setOwner(this);
}

// The current and last chosen pointers are aliases of the two branches and must not be deleted as
// well.
BAPIf::~BAPIf()
{
    delete m_condition;
    delete m_then;
    delete m_else;
}

// Covers both branches whichever one runs, so the mask stays the same when the choice changes:
// masks 1 and 4 give 5.
std::uint64_t BAPIf::getInputMask() const
{
    return (m_then ? m_then->getInputMask() : 0) | (m_else ? m_else->getInputMask() : 0);
}

bool BAPIf::execute(Bot& bot, bool& ok, bool& finished)
{
    // With both flags set, a running then branch is tested again on each step, while a running
    // else branch is left to finish. Without forceUpdate either branch runs to its end.
    const bool choose = !m_current || (m_forceUpdate && !(m_freezeElse && m_current == m_else));
    if (choose) {
        // Without a condition the else branch is taken.
        const bool holds = m_condition && m_condition->evaluate(bot);
        m_current = holds ? m_then : m_else;
        m_lastChosen = m_current;
        // A missing branch counts as success, and m_current stays null, so the next step tests the
        // condition again.
        if (!m_current) {
            ok = true;
            finished = true;
            return ok;
        }
    }
    stepStatement(m_current, bot, ok, finished);
    // Cleared just on finishing, so an unfinished branch resumes at the next step.
    if (finished)
        m_current = nullptr;
    return ok;
}

int BAPIf::getType() const
{
    return BAPSTIf;
}

void BAPIf::printDebug(bool, std::string& text) const
{
    // Also the case after a missing branch was chosen, since that stores null here.
    if (!m_lastChosen) {
        text = "If, now about to test condition...";
        return;
    }
    text = "If, currently executing ";
    text += m_lastChosen == m_then ? "Then" : "Else";
    text += " block...";
}

void BAPIf::printDebugLine(std::ostream& stream) const
{
    auto block = [&stream](const BAPStatement* branch) {
        DebugIndentation::write(stream);
        stream << '{';
        endPrintLine(stream);
        DebugIndentation::increase();
        if (branch)
            branch->printDebugLine(stream);
        DebugIndentation::decrease();
        DebugIndentation::write(stream);
        stream << '}';
        endPrintLine(stream);
    };
    if (m_forceUpdate) {
        DebugIndentation::write(stream);
        stream << (m_freezeElse ? "/*Force update, but freeze false-statement*/" : "/*Force update*/");
        endPrintLine(stream);
    }
    DebugIndentation::write(stream);
    stream << "if(";
    // The marker appears while a branch is running; between runs the condition is printed alone.
    if (m_current)
        stream << (m_current == m_then ? "[true]" : "[false]");
    printCondition(m_condition, stream);
    stream << ')';
    endPrintLine(stream);
    block(m_then);
    if (m_else) {
        DebugIndentation::write(stream);
        stream << "else";
        endPrintLine(stream);
        block(m_else);
    }
}

} // namespace ai
