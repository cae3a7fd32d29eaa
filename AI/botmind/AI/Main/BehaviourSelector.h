#pragma once
// A bot's behaviour selector: over the bot's behaviour slots it commits
// every urgency and picks the behaviour with the highest (the lower slot
// wins a tie, an urgency must be above 0 to win), and tells whether any
// behaviour's urgency moved outside a band of its last committed value.
// The bot manager makes one per bot; the slot array is the bot's.

#include "AI/AIBotBehaviourPattern/Behaviour.h"

namespace ai {

class BehaviourSelector final : public BehaviourBase {
public:
    // behaviours: count slots shared with the bot (not owned).
    BehaviourSelector(int count, BehaviourWeights modifiers, Behaviour** behaviours);
    ~BehaviourSelector() override = default;

    // The best behaviour's urgency and committed urgency; 0 without a best.
    virtual float bestValueA(const Bot& bot) const;
    virtual float bestValueB(const Bot& bot) const;
    // Commits every behaviour's urgency; answers the winning urgency (0
    // when none is above 0, and then there is no best).
    virtual float chooseBest(Bot& bot);
    virtual bool allReady(const Bot& bot) const;
    virtual bool allChanged(const Bot& bot, float low, float high) const;
    // True at the first behaviour whose urgency changed or that asks for a
    // new plan.
    virtual bool needsDecision(const Bot& bot, float low, float high) const;
    virtual Behaviour* getBest() const { return m_best; }
    virtual void resetAll(Bot& bot);
    virtual int getCount() const { return m_count; }

private:
    int m_count;
    BehaviourWeights m_modifiers;
    Behaviour** m_behaviours;
    Behaviour* m_best = nullptr;
};

} // namespace ai
