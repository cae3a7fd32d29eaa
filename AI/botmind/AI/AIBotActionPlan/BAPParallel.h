#pragma once
// A combiner that steps every child once per step, in list order. In mode
// all (true) it finishes when every child reported finished in the same
// step, in mode any (false) when at least one did; neverFinish keeps it
// running regardless. It fails in a step in which any child failed. Its
// input mask is the union of its children's masks.

#include "AI/AIBotActionPlan/BAPCombiner.h"

namespace ai {

class BAPParallel : public BAPCombiner {
public:
    // Mode all.
    BAPParallel(int tag, int label, bool neverFinish);
    BAPParallel(const std::vector<BAPStatement*>& statements, int tag, int label, bool neverFinish);
    static BAPParallel* BAPParallelWithMode(int tag, bool mode, int label, bool neverFinish);
    static BAPParallel* BAPParallelWithMode(const std::vector<BAPStatement*>& statements, int tag, bool mode,
                                            int label, bool neverFinish);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    int getType() const override;
    void printDebugLine(std::ostream& stream) const override;
    void addStatement(BAPStatement* statement) override;

    int getLabel() const { return m_label; }
    bool getNeverFinish() const { return m_neverFinish; }

private:
    BAPParallel(int tag, bool mode, int label, bool neverFinish);

    int m_label;
    bool m_neverFinish;
};

} // namespace ai
