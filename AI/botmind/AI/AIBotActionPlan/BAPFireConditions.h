#pragma once
// Simple tests a fire plan makes before it presses the trigger: the target
// (an object or a point) lies in front of the bot's object within a cone
// whose apex sits forwardOffset ahead of it (ObjectInFront, PointInFront;
// both have code 23 and print "ObjectInFront"), the bot is allowed to fire
// at all (AllowFire), and the bot sees the target directly with no friend
// in the line of fire (ObjectLineOfFire).

#include "AI/AIBotActionPlan/BAPCondition.h"
#include "Core/Math/Vector.h"

namespace ai {

class BAPConditionObjectInFront final : public BAPCondition {
public:
    BAPConditionObjectInFront(int target, float forwardOffset, float cosLimit);
    // False when the target or the bot's object does not resolve.
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectInFront; }

private:
    int m_target;
    float m_forwardOffset;
    float m_cosLimit;
};

class BAPConditionPointInFront final : public BAPCondition {
public:
    BAPConditionPointInFront(const math::Vec3& point, float forwardOffset, float cosLimit);
    // False when the bot's object does not resolve.
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectInFront; }

private:
    math::Vec3 m_point;
    float m_forwardOffset;
    float m_cosLimit;
};

class BAPConditionObjectLineOfFire final : public BAPCondition {
public:
    explicit BAPConditionObjectLineOfFire(int target) : m_target(target) {}
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTObjectLineOfFire; }

private:
    int m_target;
};

class BAPConditionAllowFire final : public BAPCondition {
public:
    bool evaluate(Bot& bot) override;
    int getType() const override { return BAPCTAllowFire; }
};

} // namespace ai
