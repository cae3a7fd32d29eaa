#pragma once
// MoveTo without path finding: the bot steers straight at the target point
// until the end condition holds.

#include "AI/AIBotActionPlan/BAPAMoveStatement.h"

namespace ai {

class BAPAMoveToDirect final : public BAPAMoveStatement {
public:
    BAPAMoveToDirect(Bot& bot, const math::Vec3& target, float paramA, float paramB, BAPCondition* endCondition,
                     std::uint32_t maskLow, std::uint32_t maskHigh, int tag);

    // The target's (x, z); never on a path and never a stop.
    bool computeSteering(math::Vec2& point, bool& onPath, bool& stop, float targetSize) override;
    float getRemainingPath() const override { return 0.0f; }
    bool usesPathFinding() const override { return false; }
    bool isInRange() override { return false; }

    const math::Vec2& getTarget2D() const { return m_target2D; }

private:
    math::Vec2 m_target2D;
};

} // namespace ai
