#pragma once
// The base of the two combiners: an owned, ordered list of child
// statements, a cursor into it and a combination mode whose meaning each
// combiner gives. Children are adopted (their owner becomes the combiner)
// and deleted with it; a null child is ignored.

#include "AI/AIBotActionPlan/BAPStatement.h"

#include <cstddef>
#include <vector>

namespace ai {

class BAPCombiner : public BAPStatement {
public:
    ~BAPCombiner() override;
    bool executesItself() const override { return true; }

    virtual void addStatement(BAPStatement* statement);

    const std::vector<BAPStatement*>& getChildren() const { return m_children; }
    bool getMode() const { return m_mode; }

protected:
    BAPCombiner(int tag, bool mode) : BAPStatement(tag), m_mode(mode) {}
    // Prints "name", "(label)" unless the label is -1, then the children
    // between braces one level deeper; the child at activeCursor (when not
    // beyond the list) is preceded by the active-statement comment line.
    void printCombiner(std::ostream& stream, const char* name, int label, std::size_t activeCursor) const;

    std::vector<BAPStatement*> m_children;
    std::size_t m_cursor = 0;
    bool m_mode;
};

} // namespace ai
