#pragma once
// Conditions about simple facts of the bot and of objects: the bot's player
// inside the combat area, a strategic area's status for a side, an object
// existing, healthy (at most a limit), or down, and the bot sprinting or
// zoomed with its active weapon.

#include "AI/AIBotActionPlan/BAPCondition.h"

namespace ai {

class StrategicEntity;

// The game's combat-area test for the bot's player. The stored value is
// kept for the patterns and not read.
class BAPConditionInsideBattleZone final : public BAPCondition {
public:
    explicit BAPConditionInsideBattleZone(float value) : m_value(value) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTInsideBattleZone; }
    float getValue() const { return m_value; }

private:
    float m_value;
};

// requireOwned: the area is Owned by the side; otherwise: it is not. No
// area: false.
class BAPConditionStrategicObjectStatus final : public BAPCondition {
public:
    BAPConditionStrategicObjectStatus(const StrategicEntity* area, int side, bool requireOwned = true)
        : m_area(area), m_side(side), m_requireOwned(requireOwned)
    {
    }
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTStrategicObjectStatus; }

private:
    const StrategicEntity* m_area;
    int m_side;
    bool m_requireOwned;
};

class BAPConditionObjectExists final : public BAPCondition {
public:
    explicit BAPConditionObjectExists(int handle) : m_handle(handle) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectExists; }

private:
    int m_handle;
};

// The object's health share is at most the limit; false when the handle
// does not resolve or the object has no Physical part.
class BAPConditionObjectHealth final : public BAPCondition {
public:
    BAPConditionObjectHealth(int handle, float limit) : m_handle(handle), m_limit(limit) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectHealth; }
    void print(std::ostream& stream) const override;

private:
    int m_handle;
    float m_limit;
};

// The object's Physical part reports man down; false without one.
class BAPConditionObjectManDown final : public BAPCondition {
public:
    explicit BAPConditionObjectManDown(int handle) : m_handle(handle) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectManDown; }

private:
    int m_handle;
};

// The bot drives the sprint input and its value is not 0.
class BAPConditionSprinting final : public BAPCondition {
public:
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTSprinting; }
};

// The bot's active weapon reports that it is zoomed; false without one.
class BAPConditionZoomed final : public BAPCondition {
public:
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTZoomed; }
};

} // namespace ai
