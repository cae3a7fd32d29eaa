#pragma once
// The idle patterns: the plans that stand a bot by when its idle behaviour
// (BBIdle.h) wins.
//
//   BBPIdleInfantery ("IdleInfantery"): a soldier stops; within the area of
//     the most attractive strategic object of its side it zooms its weapon
//     and crouches.
//   BBPIdle2d ("Idle2d"): a ground vehicle stops and fires flares against
//     missile locks, telling a comrade who asked for a ride that it waits;
//     an auto-controlled unit with the simple fire plan only keeps firing.
//   BBPIdle3d ("Idle3d"): an aircraft stops, or, while flying, keeps going
//     (a transport helicopter without weapons to its order's target 25 m
//     above the terrain, any other straight on).
//
// Each keeps per bot slot the comrade it waits for (-1; the 3d pattern
// also a value, 100 at construction and 50 once a comrade is handed over).

#include "AI/AIBotBehaviourPattern/BehaviourPattern.h"

#include <string>
#include <vector>

namespace ai {

class BBPIdle : public BehaviourPatternWithValue {
public:
    BBPIdle(int tag, int slotCount);

    // Activates the pattern for the bot and takes the comrade the behaviour
    // chose (-1 for none).
    virtual void receiveResult(Bot& bot, int comrade);
    int getComrade(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;
    int slot(const Bot& bot) const { return botSlotIn(m_comrades.size(), bot); }

private:
    std::vector<int> m_comrades;
};

class BBPIdleInfantery final : public BBPIdle {
public:
    using BBPIdle::BBPIdle;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "IdleInfantery"; }
    int getUnitKind() const override { return 3; }
    // The infantry pattern takes no comrade: an activation only.
    void receiveResult(Bot& bot, int comrade) override;
};

class BBPIdle2d final : public BBPIdle {
public:
    using BBPIdle::BBPIdle;
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "Idle2d"; }
    int getUnitKind() const override { return 1; }
};

class BBPIdle3d final : public BBPIdle {
public:
    static constexpr float kFlightHeight = 25.0f;
    static constexpr float kStraightOn = 500.0f;

    BBPIdle3d(int tag, int slotCount);
    BAPStatement* buildPlan(Bot& bot) override;
    std::string getName() const override { return "Idle3d"; }
    int getUnitKind() const override { return 2; }
    // Also sets the bot's value to 50.
    void receiveResult(Bot& bot, int comrade) override;
    float getValue(const Bot& bot) const;

protected:
    void growArrays(std::size_t count) override;

private:
    std::vector<float> m_values;
};

// The pattern of an idle pattern type name (made with the behaviour index),
// or null for a name that is not one.
BBPIdle* makeIdlePattern(const std::string& typeName, int behaviourIndex);
bool isIdlePatternName(const std::string& typeName);

} // namespace ai
