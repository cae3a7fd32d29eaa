#pragma once
// A combiner that steps one child per step. In mode sequence (true) it
// moves on only when the current child finished; in mode cycle (false)
// after every step. It finishes when the last child finished (sequence) or
// when a child finished or the last child ran (cycle), and then starts
// again from the first child. Its ok is the ok of the child stepped; its
// input mask is the mask of the child at the cursor.

#include "AI/AIBotActionPlan/BAPCombiner.h"

namespace ai {

class BAPSerial : public BAPCombiner {
public:
    // Mode sequence.
    BAPSerial(int tag, int label);
    BAPSerial(const std::vector<BAPStatement*>& statements, int tag, int label);
    static BAPSerial* BAPSerialEx(int tag, bool mode, int label);
    static BAPSerial* BAPSerialEx(const std::vector<BAPStatement*>& statements, int tag, bool mode, int label);

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    std::uint64_t getInputMask() const override;
    int getType() const override;
    void printDebugLine(std::ostream& stream) const override;
    void addStatement(BAPStatement* statement) override;

    int getLabel() const { return m_label; }
    // The index of the child to step next.
    std::size_t getCursor() const { return m_cursor; }

private:
    BAPSerial(int tag, bool mode, int label, int);

    int m_label;
};

} // namespace ai
