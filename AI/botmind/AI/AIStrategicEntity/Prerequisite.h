#pragma once
// A strategy's prerequisite: an ordered list of weighted strategy
// conditions whose strengths decide how each weighted value counts
// (required ones veto the whole prerequisite, advisory ones add). The
// conditions belong to the strategy manager.

#include "AI/AIStrategicEntity/StrategyCondition.h"

#include <string>
#include <utility>
#include <vector>

namespace ai {

class Prerequisite {
public:
    using Entry = std::pair<StrategyCondition*, float>;

    explicit Prerequisite(const std::string& name) : m_name(name) {}

    const std::string& getName() const { return m_name; }
    void addCondition(StrategyCondition* condition, float weight) { m_entries.emplace_back(condition, weight); }
    const std::vector<Entry>& getEntries() const { return m_entries; }

    // The sum of the weighted condition values; 0 as soon as a required
    // condition fails. Abort conditions count only for the running strategy.
    float evaluate(const StrategyCondition::ValueVector& friendly, const StrategyCondition::ValueVector& enemy,
                   bool running, int side) const;

private:
    std::string m_name;
    std::vector<Entry> m_entries;
};

} // namespace ai
