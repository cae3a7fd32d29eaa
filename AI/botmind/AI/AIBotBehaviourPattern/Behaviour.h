#pragma once
// A behaviour and its pattern. The behaviour measures: from a bot's
// situation it computes an urgency and remembers per bot what it found. The
// pattern acts: when its behaviour wins the bot's choice it builds the
// bot's action plan. One behaviour object serves every bot of a vehicle
// kind, so all per-bot state lives in arrays indexed by the bot's slot,
// sized at construction for the settings' bots and auto controllers and
// grown when a bot of a higher slot binds (resetFor); a slot outside the
// arrays reads as empty and is never written.
//
// An urgency is stored as a finite number of at least 0: a class whose
// product with the scale is not a number stores 0, an overflow the largest
// float.

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"
#include "AI/Interface/IAISettings.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace ai {

class BAPStatement;
class Bot;
class ObjectInformation;
class UrgencyCurve;

// The common base of behaviours and the bot's behaviour selector.
class BehaviourBase {
public:
    virtual ~BehaviourBase() = default;
};

class Behaviour : public BehaviourBase {
public:
    // The committed urgency every slot starts with, and the one a reset
    // leaves.
    static constexpr float kInitialCommittedUrgency = 0.00001f;
    static constexpr float kResetCommittedUrgency = 0.0001f;
    // The highest slot count the arrays grow to: 254 bots and 254 auto
    // controllers.
    static constexpr int kMaxSlots = 508;

    // modifiers: the row applied to every behaviour's weight while this one
    // is the bot's current behaviour (may be null); the curve is not owned.
    Behaviour(BehaviourWeights modifiers, UrgencyCurve* curve, int slotCount);
    ~Behaviour() override;
    Behaviour(const Behaviour&) = delete;
    Behaviour& operator=(const Behaviour&) = delete;

    // Defined here, so a class that calls them on itself reads its arrays
    // without a call.
    virtual float getUrgency(const Bot& bot) const
    {
        const int slot = slotOf(bot);
        return slot >= 0 ? m_urgency[static_cast<std::size_t>(slot)] : 0.0f;
    }
    virtual float getCommittedUrgency(const Bot& bot) const
    {
        const int slot = slotOf(bot);
        return slot >= 0 ? m_committedUrgency[static_cast<std::size_t>(slot)] : 0.0f;
    }
    // Copies the urgency into the committed urgency and answers it.
    virtual float commitUrgency(Bot& bot);
    virtual bool needsReplan(const Bot& bot) const
    {
        const int slot = slotOf(bot);
        return slot >= 0 && m_replanFlags[static_cast<std::size_t>(slot)] != 0;
    }
    // With committed urgency c and urgency u: when c is 0, u > 0; else u is
    // 0, or u / c lies below low or above high.
    virtual bool hasUrgencyChanged(const Bot& bot, float low, float high) const;
    virtual bool needsReplanAndChanged(const Bot& bot, float low, float high) const;
    virtual Behaviour* getBehaviour() { return this; }
    // Pattern inactive, urgency 0, committed urgency 0.0001, replan flag set,
    // no target. The arrays (and the pattern's) first grow to hold the
    // bot's slot.
    virtual void resetFor(Bot& bot);
    // full: a first-pass evaluation (else the cheap pass); answers the
    // bot's new urgency.
    virtual float evaluateUrgency(Bot& bot, bool full, float scale) = 0;
    // The plan for the bot, or null (see Behaviour.cpp).
    virtual BAPStatement* buildPlan(Bot& bot);
    virtual bool isAllowedFor(ObjectInformation* record, Bot& bot) = 0;

    int getIndex() const { return m_index; }
    int getEvaluationLevel() const { return m_evaluationLevel; }
    UrgencyCurve* getCurve() const { return m_curve; }
    BehaviourPattern* getPattern() const { return m_pattern; }
    // The modifier row's entry for a behaviour index: 1.0 without a row,
    // 0.0 for an index beyond it.
    float getModifier(int behaviourIndex) const
    {
        if (!m_modifiers)
            return 1.0f;
        if (behaviourIndex < 0 || static_cast<std::size_t>(behaviourIndex) >= m_modifiers->size())
            return 0.0f;
        return (*m_modifiers)[static_cast<std::size_t>(behaviourIndex)];
    }
    // The modifier row itself; null without one.
    const std::vector<float>* getModifierRow() const { return m_modifiers.get(); }
    // The target handle of the bot's slot; -1 for none.
    int getTarget(const Bot& bot) const;
    // The number of bot slots the arrays hold.
    int getSlotCount() const { return static_cast<int>(m_urgency.size()); }
    // Grows the arrays (and the pattern's) to hold the bot's slot, up to
    // kMaxSlots; new slots start as at construction.
    void growFor(const Bot& bot);

protected:
    // Set by the derived constructors; the pattern becomes owned.
    void setIdentity(int index, int evaluationLevel, BehaviourPattern* pattern);
    // Gives every slot a target handle of -1 (classes that keep targets).
    void keepTargets();
    void setTarget(const Bot& bot, int handle);
    // Stores the bot's urgency (ignored outside the slots).
    void setUrgency(const Bot& bot, float urgency)
    {
        const int slot = slotOf(bot);
        if (slot < 0)
            return;
        // Not a number (0 times an overflowed scale) or below 0: no urgency;
        // an overflow: the largest urgency there is.
        if (!(urgency > 0.0f))
            urgency = 0.0f;
        else if (urgency > std::numeric_limits<float>::max())
            urgency = std::numeric_limits<float>::max();
        m_urgency[static_cast<std::size_t>(slot)] = urgency;
    }
    void setReplan(const Bot& bot, bool replan)
    {
        const int slot = slotOf(bot);
        if (slot >= 0)
            m_replanFlags[static_cast<std::size_t>(slot)] = replan ? 1 : 0;
    }
    // The steps behaviours end an evaluation with; each answers the bot's
    // new urgency. standDown: urgency 0, the pattern inactive, a new plan
    // asked for when the bot had an urgency.
    float standDown(Bot& bot);
    // Urgency 0, the pattern inactive, the target kept, a new plan asked
    // for (the bot cannot act on its target now).
    float holdTarget(Bot& bot);
    // Urgency 0, the pattern inactive, no target, a new plan asked for when
    // the bot had a target.
    float dropTarget(Bot& bot);
    // The cheap pass on a stored target: while it still stands the urgency
    // stays (0 once the pattern is inactive) and no new plan is asked for;
    // else standDown.
    float recheckTarget(Bot& bot, bool targetStands);
    // The bot's slot, or -1 when it lies outside the arrays.
    int slotOf(const Bot& bot) const { return botSlotIn(m_urgency.size(), bot); }
    // A bot without what the behaviour needs (its item) has no work: urgency
    // 0, the pattern deactivated, and a new plan asked for only when the
    // pattern had work until now; answers 0. (A reset leaves the replan flag
    // set; a behaviour that returned early without clearing it would have
    // its bot decide again at every pass.)
    float dropWork(Bot& bot);

private:
    std::uint8_t m_index = 0;
    std::uint8_t m_evaluationLevel = 0;
    bool m_keepsTargets = false;
    std::vector<int> m_targets;
    BehaviourPattern* m_pattern = nullptr;
    // The pattern's name, read when the pattern is set (a pattern's name is
    // fixed): a plan built names it in the bot's description at every
    // decision, without a string made each time.
    std::string m_patternName;
    std::vector<float> m_urgency;
    BehaviourWeights m_modifiers;
    std::vector<std::uint8_t> m_replanFlags;
    std::vector<float> m_committedUrgency;
    UrgencyCurve* m_curve;
};

} // namespace ai
