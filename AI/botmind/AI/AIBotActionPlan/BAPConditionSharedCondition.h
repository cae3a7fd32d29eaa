#pragma once
// A condition whose result several places of one plan read: the first
// member of a group owns the source condition and stores each result in a
// holder shared by all members; the others answer what the first computed
// last (false before it ever evaluated). The holder lives as long as its
// last member. Its print shows the holder's identity (its address, 16 hex
// digits), after the source's text for the first member.

#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPConditionSharedCondition final : public BAPCondition {
public:
    // The first member of a new group; adopts the source.
    explicit BAPConditionSharedCondition(BAPCondition* source);
    // A further member of the other's group.
    explicit BAPConditionSharedCondition(const BAPConditionSharedCondition& other);
    static BAPConditionSharedCondition* create(const BAPConditionSharedCondition& member)
    {
        return new BAPConditionSharedCondition(member);
    }
    ~BAPConditionSharedCondition() override;
    BAPConditionSharedCondition& operator=(const BAPConditionSharedCondition&) = delete;

    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTSharedCondition; }
    void print(std::ostream& stream) const override;

    int getReferenceCount() const;

private:
    struct Holder {
        bool value = false;
        int referenceCount = 1;
    };

    Holder* m_holder;
    BAPCondition* m_source;
};

} // namespace ai
