/*
 * Holds the data of a single button press and provides the debug print shared by the trigger
 * statements. The constructor adopts the conditions and fixes the earliest start time; the pressed
 * flag and press time are changed only through their setters, since execute does no pressing.
 * printDebugLine passes its conditions to printTriggerDebugLine, which writes the nested block.
 */
#include "AI/AIBotActionPlan/BAPATrigger.h"

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Console/AIEnumerationTexts.h"
#include "Core/DebugMessage.h"

namespace ai {

namespace {

std::string inputName(int button)
{
    std::string name;
    texts::writePlayerInputMap(button, name);
    return name;
}
} // namespace

void reportTriggerWithoutButton(const char* source, int line)
{
    // Content may name no input; the statement is built all the same.
    core::DebugMessage(core::DLLog, source, line, "miButton != io::PINone").stream()
        << "Debug assertion failed! miButton != io::PINone";
}

// The delay counts from construction, not from the first execution. Either condition may be null,
// because adoptCondition passes null through.
BAPATrigger::BAPATrigger(int button, BAPCondition* startCondition, BAPCondition* abortCondition, std::uint64_t mask,
                         int tag, double delay, bool releaseAfterPress)
    : BAPStatement(tag), m_button(button), m_startCondition(adoptCondition(startCondition, this)),
      m_abortCondition(adoptCondition(abortCondition, this)), m_startTime(plan::now() + delay),
      m_releaseAfterPress(releaseAfterPress)
{
    if (button == kNoInput)
        reportTriggerWithoutButton("AI/AIBotActionPlan/BAPATrigger", 64);
    setInputMask(mask);
}

BAPATrigger::~BAPATrigger()
{
    // Both conditions are owned, so they must be two separate objects; one passed twice would be
    // deleted twice.
    delete m_startCondition;
    delete m_abortCondition;
}

bool BAPATrigger::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPATrigger::getType() const
{
    return BAPSTTrigger;
}

void BAPATrigger::printDebug(bool verbose, std::string& text) const
{
    // When not verbose, the caller's text is left as it was.
    if (verbose)
        text = "Pushed button with id '" + inputName(m_button) + "'";
}

void BAPATrigger::printDebugLine(std::ostream& stream) const
{
    // Both lines are marked as always printed, so a missing condition still shows its label.
    printTriggerDebugLine(stream, getType(), m_button,
                          {{"StartCondition:  ", m_startCondition, true}, {"StopCondition:   ", m_abortCondition, true}});
}

void printTriggerDebugLine(std::ostream& stream, int type, int button, std::initializer_list<TriggerPrintLine> lines)
{
    DebugIndentation::write(stream);
    stream << statementTypeName(type) << '(' << inputName(button) << ')';
    endPrintLine(stream);
    DebugIndentation::write(stream);
    stream << '[';
    endPrintLine(stream);
    // The indentation level is shared by the debug prints, so this increase must be matched by the
    // decrease below or later output would stay shifted.
    DebugIndentation::increase();
    for (const TriggerPrintLine& line : lines) {
        // For example, a null condition with always false is skipped before any indentation is
        // written, leaving no blank line.
        if (!line.condition && !line.always)
            continue;
        DebugIndentation::write(stream);
        stream << line.label;
        printCondition(line.condition, stream);
        endPrintLine(stream);
    }
    DebugIndentation::decrease();
    DebugIndentation::write(stream);
    stream << ']';
    endPrintLine(stream);
}

} // namespace ai
