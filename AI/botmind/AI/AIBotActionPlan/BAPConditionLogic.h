#pragma once
// The logical conditions: And (every child, in order, stopping at the first
// false; empty is true), Or (some child, stopping at the first true; empty
// is false), Not (of its one child) and the constants true and false.

#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class BAPConditionAnd final : public BAPConditionList {
public:
    BAPConditionAnd() = default;
    explicit BAPConditionAnd(const std::vector<BAPCondition*>& conditions) : BAPConditionList(conditions) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTAnd; }
    void print(std::ostream& stream) const override { printJoined(stream, " && "); }
};

class BAPConditionOr final : public BAPConditionList {
public:
    BAPConditionOr() = default;
    explicit BAPConditionOr(const std::vector<BAPCondition*>& conditions) : BAPConditionList(conditions) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTOr; }
    void print(std::ostream& stream) const override { printJoined(stream, " || "); }
};

// Holds at most one child; further ones are ignored (and not adopted). Not
// of nothing is true.
class BAPConditionNot final : public BAPConditionList {
public:
    BAPConditionNot() = default;
    explicit BAPConditionNot(BAPCondition* condition) { addCondition(condition); }
    // Adopts the first element of the list only.
    explicit BAPConditionNot(const std::vector<BAPCondition*>& conditions)
    {
        if (!conditions.empty())
            addCondition(conditions.front());
    }
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTNot; }
    void print(std::ostream& stream) const override;
    void addCondition(BAPCondition* condition) override;
};

class BAPConditionTrue final : public BAPCondition {
public:
    bool evaluate(Bot&) override { return true; }
    int getType() const override { return BAPCTTrue; }
};

class BAPConditionFalse final : public BAPCondition {
public:
    bool evaluate(Bot&) override { return false; }
    int getType() const override { return BAPCTFalse; }
};

} // namespace ai
