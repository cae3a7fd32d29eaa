#pragma once
// The bases of behaviour patterns: a pattern builds the action plan a bot
// runs when its behaviour wins the bot's choice, and keeps per bot slot
// whether it is active for that bot. One pattern serves every bot of a
// vehicle kind, so per-bot state lives in arrays indexed by the bot's slot,
// sized at construction (the settings' maximum number of bots) and grown by
// the owning behaviour when a bot of a higher slot binds; a slot outside
// them reads as empty and is never written.
//
// BehaviourPatternWithValue adds the tag its statements carry and the unit
// kind; BehaviourPatternWithArrays adds a target per bot (an object handle,
// or -1 with a point) for the patterns that fire at something.

#include "AI/Main/Bot.h"
#include "Core/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ai {

class BAPStatement;
class Behaviour;
class Bot;

// The bot's slot when it lies below size; else -1.
inline int botSlotIn(std::size_t size, const Bot& bot)
{
    const int slot = bot.getSlot();
    return slot >= 0 && static_cast<std::size_t>(slot) < size ? slot : -1;
}
// The bot's entry of a per-bot array; the fallback outside it.
template <class T>
T slotValue(const std::vector<T>& values, const Bot& bot, const T& fallback)
{
    const int slot = botSlotIn(values.size(), bot);
    return slot >= 0 ? values[static_cast<std::size_t>(slot)] : fallback;
}
// The settings' maximum number of bots; 0 without settings.
int maxBotSlots();

class BehaviourPattern {
public:
    explicit BehaviourPattern(int slotCount);
    // Slots for the settings' maximum number of bots.
    BehaviourPattern();
    virtual ~BehaviourPattern() = default;
    BehaviourPattern(const BehaviourPattern&) = delete;
    BehaviourPattern& operator=(const BehaviourPattern&) = delete;

    // The root of the bot's new plan, or null.
    virtual BAPStatement* buildPlan(Bot& bot) = 0;
    virtual bool isActiveFor(const Bot& bot) const;
    virtual void deactivateFor(Bot& bot);
    virtual void activateFor(Bot& bot);
    // Empty in the base; every concrete pattern answers its own name.
    virtual std::string getName() const { return {}; }

    int getSlotCount() const { return static_cast<int>(m_activeFlags.size()); }
    // Grows the per-slot arrays to count slots (never shrinks them); new
    // slots start as at construction.
    void growSlots(int count);

protected:
    // Grows the arrays a derived base adds; called by growSlots.
    virtual void growArrays(std::size_t) {}

private:
    std::vector<std::uint8_t> m_activeFlags;
};

class BehaviourPatternWithValue : public BehaviourPattern {
public:
    BehaviourPatternWithValue(int tag, int slotCount) : BehaviourPattern(slotCount), m_tag(tag) {}
    explicit BehaviourPatternWithValue(int tag) : m_tag(tag) {}

    // 0 in the base.
    virtual int getUnitKind() const { return 0; }
    int getTag() const { return m_tag; }

private:
    int m_tag;
};

class BehaviourPatternWithArrays : public BehaviourPattern {
public:
    explicit BehaviourPatternWithArrays(int slotCount);
    BehaviourPatternWithArrays();

    // Point target: the handle becomes -1; n and p are kept with it.
    virtual void setTargetPoint(Bot& bot, int p, const math::Vec3& point, int n) = 0;
    virtual void setTargetObject(Bot& bot, int handle, int n) = 0;
    // 0 in the base.
    virtual int getUnitKind() const { return 0; }

    void setBehaviour(Behaviour* behaviour) { m_behaviour = behaviour; }
    Behaviour* getBehaviour() const { return m_behaviour; }

    // The bot's entries; -1, false, 0, 0 and the origin outside the slots.
    int getTargetHandle(const Bot& bot) const;
    bool hasTargetChanged(const Bot& bot) const;
    int getTargetParam(const Bot& bot) const;
    int getPointParam(const Bot& bot) const;
    math::Vec3 getTargetPoint(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;
    // The bot's slot in the arrays, or -1.
    int arraySlot(const Bot& bot) const { return botSlotIn(m_targetHandle.size(), bot); }

    std::vector<int> m_targetHandle;
    std::vector<std::uint8_t> m_targetChanged;
    std::vector<int> m_targetParam;
    std::vector<int> m_pointParam;
    std::vector<math::Vec3> m_targetPoint;

private:
    Behaviour* m_behaviour = nullptr;
};

} // namespace ai
