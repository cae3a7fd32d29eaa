/*
 * Steers by a fixed horizontal copy of the target, taken at construction.
 */
#include "AI/AIBotActionPlan/BAPAMoveToDirect.h"

namespace ai {

BAPAMoveToDirect::BAPAMoveToDirect(Bot& bot, const math::Vec3& target, float paramA, float paramB,
                                   BAPCondition* endCondition, std::uint32_t maskLow, std::uint32_t maskHigh, int tag)
    : BAPAMoveStatement(bot, target, paramA, paramB, endCondition, maskLow, maskHigh, tag),
      m_target2D(target.x, target.z)
{
}

bool BAPAMoveToDirect::computeSteering(math::Vec2& point, bool& onPath, bool& stop, float)
{
    // Succeeds even when the bot stands on the target; the movement's end comes from the inherited
    // checkEnd alone.
    point = m_target2D;
    onPath = false;
    stop = false;
    return true;
}

} // namespace ai
