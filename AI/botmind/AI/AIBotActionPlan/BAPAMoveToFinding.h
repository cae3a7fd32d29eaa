#pragma once
// MoveTo with path finding: the bot's path follower plans a path to the
// target point and hands out steering points along it. The movement ends
// when the bot is between innerRadius and outerRadius of the target (or
// the end condition holds). A bot that finds itself inside the keep-out
// circle (innerRadius + 1 about the target, for innerRadius above 1) walks
// to the first valid point on that circle instead, found once. A steering
// point near an area its side marked stops a bot that is not in one.

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"

#include <functional>

namespace ai {

class BAPAMoveToFinding final : public BAPAMoveStatement {
public:
    // outerRadius is the arrival radius, innerRadius the slow-down radius.
    BAPAMoveToFinding(Bot& bot, const math::Vec3& target, float paramA, float paramB, BAPCondition* endCondition,
                      std::uint32_t maskLow, std::uint32_t maskHigh, int tag, float outerRadius, float innerRadius);

    bool computeSteering(math::Vec2& point, bool& onPath, bool& stop, float targetSize) override;
    bool checkEnd(Bot& bot) override;
    bool nextPathPoint(math::Vec2& point) override;
    bool lookAheadAngle(float& angle, float lookAheadTime) override;
    float getRemainingPath() const override;
    bool usesPathFinding() const override { return true; }
    // innerRadius² <= d² <= outerRadius².
    bool isInRange() override;
    bool isPathStopped() const override;
    void printDebugLine(std::ostream& stream) const override;

    // The first point of the circle of innerRadius + 1 about the target,
    // tried at 0, 0.5, 1.0 ... radians below a full turn (x offset by the
    // sine, z by the cosine), that the test accepts; false when none does.
    static bool findKeepOutPoint(const math::Vec3& target, float innerRadius,
                                 const std::function<bool(const math::Vec3&)>& isValid, math::Vec2& point);

    float getOuterRadius() const { return m_outerRadius; }
    float getInnerRadius() const { return m_innerRadius; }
    bool isPathRequested() const { return m_pathRequested; }
    // The point on the keep-out circle; origin until one is found.
    const math::Vec2& getDetourPoint() const { return m_detourPoint; }
    bool hasDetourPoint() const { return m_hasDetourPoint; }

private:
    float m_outerRadius;
    float m_outerSquared;
    float m_innerRadius;
    float m_innerSquared;
    bool m_pathRequested = false;
    math::Vec2 m_detourPoint;
    bool m_hasDetourPoint = false;
};

} // namespace ai
