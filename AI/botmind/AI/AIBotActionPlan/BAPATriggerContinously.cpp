#include "AI/AIBotActionPlan/BAPATriggerContinously.h"

#include "AI/AIBotActionPlan/BAPATrigger.h"
#include "AI/AIBotActionPlan/BAPCondition.h"
#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/DebugIndentation.h"
#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Console/AIEnumerationTexts.h"

namespace ai {

BAPATriggerContinously::BAPATriggerContinously(int button, BAPCondition* startCondition,
                                               BAPCondition* stopCondition, BAPCondition* abortCondition,
                                               std::uint64_t mask, int tag, double delay)
    : BAPStatement(tag), m_button(button), m_startCondition(adoptCondition(startCondition, this)),
      m_stopCondition(adoptCondition(stopCondition, this)), m_abortCondition(adoptCondition(abortCondition, this)),
      m_startTime(plan::now() + delay)
{
    if (button == kNoInput)
        reportTriggerWithoutButton("AI/AIBotActionPlan/BAPATriggerContinously", 66);
    setInputMask(mask);
}

BAPATriggerContinously::~BAPATriggerContinously()
{
    delete m_startCondition;
    delete m_stopCondition;
    delete m_abortCondition;
}

bool BAPATriggerContinously::execute(Bot&, bool& ok, bool& finished)
{
    ok = false;
    finished = true;
    return ok;
}

int BAPATriggerContinously::getType() const
{
    return BAPSTTriggerContinously;
}

void BAPATriggerContinously::printDebugLine(std::ostream& stream) const
{
    std::string name;
    texts::writePlayerInputMap(m_button, name);
    DebugIndentation::write(stream);
    stream << statementTypeName(getType()) << '(' << name << ')';
    endPrintLine(stream);
    DebugIndentation::write(stream);
    stream << '[';
    endPrintLine(stream);
    DebugIndentation::increase();
    DebugIndentation::write(stream);
    stream << "StartCondition:  ";
    printCondition(m_startCondition, stream);
    endPrintLine(stream);
    if (m_stopCondition) {
        DebugIndentation::write(stream);
        stream << "StopCondition:   ";
        m_stopCondition->print(stream);
        endPrintLine(stream);
    }
    if (m_abortCondition) {
        DebugIndentation::write(stream);
        stream << "AbortCondition:   ";
        m_abortCondition->print(stream);
        endPrintLine(stream);
    }
    DebugIndentation::decrease();
    DebugIndentation::write(stream);
    stream << ']';
    endPrintLine(stream);
}

} // namespace ai
