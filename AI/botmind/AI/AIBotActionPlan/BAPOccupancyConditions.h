#pragma once
// Conditions about who sits in a vehicle: an object's Unit has a
// controlling player (Occupied), an enemy player controls a vehicle or one
// of its occupants (ObjectEnemyOccupied), and a soldier near the bot could
// still board it (WaitForPassengers, until its deadline).

#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

// False when the handle does not resolve or the object has no Unit.
class BAPConditionOccupied final : public BAPCondition {
public:
    explicit BAPConditionOccupied(int handle) : m_handle(handle) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectOccupied; }

private:
    int m_handle;
};

// A player controls the object's vehicle (for the bot's side) or one of its
// occupants, and the object belongs to another side than the bot.
class BAPConditionObjectEnemyOccupied final : public BAPCondition {
public:
    explicit BAPConditionObjectEnemyOccupied(int handle) : m_handle(handle) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectEnemyOccupied; }

private:
    int m_handle;
};

// Until the deadline: true when a soldier of the bot's side stands within
// 75 m of the bot's object and either is no bot or the bot's vehicle has a
// free seat; bots are skipped with ignoreBots. False after the deadline
// and without an own object. A bot is an object whose player is
// computer-controlled.
class BAPConditionWaitForPassengers final : public BAPCondition {
public:
    static constexpr float kRadius = 75.0f;

    BAPConditionWaitForPassengers(double waitTime, bool ignoreBots);
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTWaitForPassengers; }

private:
    double m_deadline;
    bool m_ignoreBots;
};

} // namespace ai
