#pragma once
// The common frame of the medic, ammunition and repair behaviours: a bot
// carrying the item of the behaviour's weapon type looks for a patient in
// the item's range. The cheap pass keeps the stored patient while it still
// resolves (and, for the medic and ammunition, is no wreck); the full pass
// lists the friendly or neutral units in range and rates them (see the
// derived classes); the chosen patient and its urgency are handed to the
// pattern. Derived classes answer the item and rate the candidates.

#include "AI/AIBotBehaviourPattern/AssistPatterns.h"
#include "AI/AIBotBehaviourPattern/Behaviour.h"

#include <vector>

namespace ai {

class WeaponInformation;

class AssistBehaviour : public Behaviour {
public:
    AssistBehaviour(int index, int evaluationLevel, AssistPattern* pattern, UrgencyCurve* curve,
                    BehaviourWeights modifiers, int slotCount);

    float evaluateUrgency(Bot& bot, bool full, float scale) final;
    bool isAllowedFor(ObjectInformation*, Bot&) override { return true; }
    // The full pass over a given candidate list (the environment's range
    // query gives it in play; tests and the fuzzer give their own).
    float evaluateCandidates(Bot& bot, const std::vector<int>& candidates, float scale);

    AssistPattern& assistPattern() const { return *static_cast<AssistPattern*>(getPattern()); }

protected:
    // The bot carries the item; its index.
    virtual bool hasItem(const Bot& bot) const = 0;
    virtual int itemIndex(const Bot& bot) const = 0;
    // The stored patient keeps the behaviour in the cheap pass.
    virtual bool keepsStoredTarget(const ObjectInformation& target) const;
    // Rates the candidates and hands the chosen one over (setChosen); the
    // weapon is the item's.
    virtual float rate(Bot& bot, const std::vector<int>& candidates, const WeaponInformation& item, float scale) = 0;

    // Stores the chosen patient: replan flag when it changed, pattern
    // target, urgency times the squad's order urgency of the kind.
    float setChosen(Bot& bot, int target, int requester, float urgency, int orderKind);
    // No patient: urgency 0, replan when one was stored, pattern inactive.
    float setNone(Bot& bot);
};

// The squad's order urgency of the kind for the bot's work on the target;
// 1.0 for a bot without squads.
float squadOrderUrgency(const Bot& bot, int target, int kind);

} // namespace ai
