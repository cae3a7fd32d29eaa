#pragma once
// A behaviour builder: the stateless object behind one BB* name that turns
// a configuration line into a behaviour around one of the patterns it
// accepts (named exactly, case-sensitively). The behaviour registry owns
// its builders and asks accepts() before build(), so a builder is only
// ever handed a pattern name it knows.

#include "AI/Interface/IAISettings.h"

#include <string>
#include <utility>

namespace ai {

class Behaviour;
class UrgencyCurve;

class BehaviourBuilder {
public:
    virtual ~BehaviourBuilder() = default;
    // The new behaviour for the index, around the named pattern (made with
    // the index), filed at the evaluation level, with the curve (not owned)
    // and the modifier row (shared).
    virtual Behaviour* build(int behaviourIndex, const std::string& patternTypeName, int evaluationLevel,
                             UrgencyCurve* curve, BehaviourWeights modifiers) const = 0;
    // Whether the pattern type name is one this builder makes.
    virtual bool accepts(const std::string& patternTypeName) const = 0;
};

// The number of bot slots a new behaviour's per-bot arrays start with: the
// AI settings' bots and auto controllers (0 without settings).
int behaviourSlotCount();

// The builder of a behaviour class made around the one pattern class it
// accepts: both get the index and behaviourSlotCount() slots.
template <class BehaviourType, class PatternType>
class SinglePatternBuilder final : public BehaviourBuilder {
public:
    explicit SinglePatternBuilder(std::string patternTypeName) : m_patternTypeName(std::move(patternTypeName)) {}

    Behaviour* build(int index, const std::string& patternTypeName, int evaluationLevel, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        if (!accepts(patternTypeName))
            return nullptr;
        const int slots = behaviourSlotCount();
        return new BehaviourType(index, evaluationLevel, new PatternType(index, slots), curve, std::move(modifiers),
                                 slots);
    }
    bool accepts(const std::string& patternTypeName) const override { return patternTypeName == m_patternTypeName; }

private:
    std::string m_patternTypeName;
};

} // namespace ai
