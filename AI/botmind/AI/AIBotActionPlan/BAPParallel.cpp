/*
 * Runs a list of child statements side by side by stepping each of them in every step and folding
 * their results into one ok and one finished. Building goes through addStatement, which also
 * merges input masks, so children should be added that way and not put into the list directly. The
 * mode chosen at construction decides how the finished flags combine.
 */
#include "AI/AIBotActionPlan/BAPParallel.h"

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/PlanStep.h"

namespace ai {

BAPParallel::BAPParallel(int tag, bool mode, int label, bool neverFinish)
    : BAPCombiner(tag, mode), m_label(label), m_neverFinish(neverFinish)
{
}

BAPParallel::BAPParallel(int tag, int label, bool neverFinish) : BAPParallel(tag, true, label, neverFinish) {}

BAPParallel::BAPParallel(const std::vector<BAPStatement*>& statements, int tag, int label, bool neverFinish)
    : BAPParallel(tag, true, label, neverFinish)
{
    // Inside a constructor this call resolves to BAPParallel's own addStatement, so the masks are
    // merged here too.
    for (BAPStatement* statement : statements)
        addStatement(statement);
}

BAPParallel* BAPParallel::BAPParallelWithMode(int tag, bool mode, int label, bool neverFinish)
{
    return new BAPParallel(tag, mode, label, neverFinish);
}

BAPParallel* BAPParallel::BAPParallelWithMode(const std::vector<BAPStatement*>& statements, int tag, bool mode,
                                              int label, bool neverFinish)
{
    BAPParallel* parallel = new BAPParallel(tag, mode, label, neverFinish);
    for (BAPStatement* statement : statements)
        parallel->addStatement(statement);
    return parallel;
}

void BAPParallel::addStatement(BAPStatement* statement)
{
    if (!statement)
        return;
    BAPCombiner::addStatement(statement);
    // The child's mask is read once, here; a mask changed after adding does not reach the parent.
    setInputMask(getInputMask() | statement->getInputMask());
}

bool BAPParallel::execute(Bot& bot, bool& ok, bool& finished)
{
    // The start value is the neutral one for the fold. With no children, mode all therefore
    // finishes at once and mode any keeps running.
    finished = m_mode;
    ok = true;
    for (BAPStatement* child : m_children) {
        bool childOk = true;
        bool childFinished = false;
        // No early exit: a failed or finished child does not stop the ones after it from being
        // stepped.
        stepStatement(child, bot, childOk, childFinished);
        ok = ok && childOk;
        finished = m_mode ? finished && childFinished : finished || childFinished;
    }
    if (m_neverFinish)
        finished = false;
    return ok;
}

int BAPParallel::getType() const
{
    return BAPSTParallel;
}

void BAPParallel::printDebugLine(std::ostream& stream) const
{
    printCombiner(stream, "Parallell combiner", m_label, m_children.size());
}

} // namespace ai
