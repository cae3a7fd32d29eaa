/*
 * Runs child statements one at a time, keeping its place in a cursor. Each execute call steps the
 * child at the cursor, then uses the mode and that child's finished flag to decide whether the
 * cursor stays, advances or returns to the start. The input mask reads the same cursor, so after a
 * step it belongs to the child due next.
 */
#include "AI/AIBotActionPlan/BAPSerial.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanStep.h"

namespace ai {

BAPSerial::BAPSerial(int tag, bool mode, int label, int) : BAPCombiner(tag, mode), m_label(label) {}

BAPSerial::BAPSerial(int tag, int label) : BAPSerial(tag, true, label, 0) {}

BAPSerial::BAPSerial(const std::vector<BAPStatement*>& statements, int tag, int label) : BAPSerial(tag, true, label, 0)
{
    // Null entries are dropped by addStatement, so the list may contain them.
    for (BAPStatement* statement : statements)
        addStatement(statement);
}

BAPSerial* BAPSerial::BAPSerialEx(int tag, bool mode, int label)
{
    return new BAPSerial(tag, mode, label, 0);
}

BAPSerial* BAPSerial::BAPSerialEx(const std::vector<BAPStatement*>& statements, int tag, bool mode, int label)
{
    BAPSerial* serial = new BAPSerial(tag, mode, label, 0);
    for (BAPStatement* statement : statements)
        serial->addStatement(statement);
    return serial;
}

void BAPSerial::addStatement(BAPStatement* statement)
{
    if (!statement)
        return;
    BAPCombiner::addStatement(statement);
    // Adding a child restarts the run: with the cursor at 2, the next step runs child 0.
    m_cursor = 0;
}

std::uint64_t BAPSerial::getInputMask() const
{
    return m_cursor < m_children.size() ? m_children[m_cursor]->getInputMask() : 0;
}

bool BAPSerial::execute(Bot& bot, bool& ok, bool& finished)
{
    if (m_children.empty()) {
        ok = true;
        finished = true;
        m_cursor = 0;
        return ok;
    }
    if (m_cursor >= m_children.size())
        m_cursor = 0;
    stepStatement(m_children[m_cursor], bot, ok, finished);
    const bool childFinished = finished;
    ++m_cursor;
    const bool more = m_cursor < m_children.size();
    if (m_mode) {
        if (!childFinished) {
            // Takes back the advance so the same child is stepped again; finished is still false
            // from its own step.
            --m_cursor;
            return ok;
        }
        if (more) {
            finished = false;
            return ok;
        }
    } else if (!childFinished && more) {
        // Three children that never finish report false, false, true over three steps; if the
        // second finishes, the third is not reached.
        finished = false;
        return ok;
    }
    finished = true;
    m_cursor = 0;
    return ok;
}

int BAPSerial::getType() const
{
    return BAPSTSerial;
}

void BAPSerial::printDebugLine(std::ostream& stream) const
{
    printCombiner(stream, "Serial combiner", m_label, m_cursor);
}

} // namespace ai
