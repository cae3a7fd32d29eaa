#pragma once
// A control statement that chooses a branch by its condition and steps it
// until the branch finishes; then the next step chooses again. With
// forceUpdate it chooses on every step (freezeElse: not while the else
// branch runs). A missing chosen branch finishes at once. Its input mask is
// the union of both branches' masks.

#include "AI/AIBotActionPlan/BAPStatement.h"

namespace ai {

class BAPCondition;

class BAPIf final : public BAPStatement {
public:
    // Adopts the condition and the branches that exist.
    BAPIf(BAPCondition* condition, BAPStatement* thenStatement, BAPStatement* elseStatement, int tag,
          bool forceUpdate, bool freezeElse);
    ~BAPIf() override;

    bool execute(Bot& bot, bool& ok, bool& finished) override;
    std::uint64_t getInputMask() const override;
    int getType() const override;
    bool executesItself() const override { return true; }
    void printDebug(bool verbose, std::string& text) const override;
    void printDebugLine(std::ostream& stream) const override;

    BAPStatement* getCurrent() const { return m_current; }
    BAPStatement* getThen() const { return m_then; }
    BAPStatement* getElse() const { return m_else; }

private:
    BAPCondition* m_condition;
    BAPStatement* m_then;
    BAPStatement* m_else;
    BAPStatement* m_current = nullptr;
    BAPStatement* m_lastChosen = nullptr;
    bool m_forceUpdate;
    bool m_freezeElse;
};

} // namespace ai
