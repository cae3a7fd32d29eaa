/*
 * Takes one reading of a bot's own aircraft and answers questions about its heading and the ground
 * around it. A read builds a complete new FlightState through the chain of constructors and
 * assigns it over the old one. The ground below is fetched on first need, or picked up from the
 * look-ahead, and then kept until the next read. The functions in the flight namespace hold no
 * state; they share one heading convention and one rule for a missing map, a ground of 0.
 */
#include "AI/AIBotActionPlan/FlightState.h"

#include "AI/AIBotActionPlan/PlanContext.h"
#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/Main/Bot.h"
#include "AI/Main/ControlInformation.h"
#include "AI/Main/MobileInformation.h"
#include "AI/Interface/IAIControlInfo.h"
#include "AI/Main/ObjectInformation.h"

#include <algorithm>
#include <cmath>

namespace ai {

bool FlightState::read(const Bot& bot)
{
    ObjectInformation* own = plan::ownObject(bot);
    // On failure the members keep the previous reading, so the caller has to check the result
    // before using them.
    if (!own)
        return false;
    read(bot, *own);
    return true;
}

// The private constructors make the reading; they come first and inline,
// so that the public one is a single call.
inline FlightState::FlightState(const Bot& bot, ObjectInformation& own, const math::Mat4& transform,
                                const ControlInformation* controlInfo, const MobileInformation* mobileInfo,
                                IAIControlInfo* game, const math::Vec3& angular)
    : object(&own), controls(controlInfo), mobile(mobileInfo), inputs(bot.getPlayerInput()), map(aerialHeightMap()),
      right(transform.getRow(0)), up(transform.getRow(1)), fwd(transform.getRow(2)), pos(transform.getTranslation()),
      vel(mobileInfo ? mobileInfo->getVelocity() : math::Vec3()), speed(std::sqrt(vel.lengthSquared())),
      // The angular velocity in the aircraft's own axes: the transposed
      // rotation applied to it, one dot product per axis row.
      rates(math::Vec3::dot(angular, right), math::Vec3::dot(angular, up), math::Vec3::dot(angular, fwd)),
      throttleInput(game ? game->driveThrottleControl() : kNoInputIndex),
      turnInput(game ? game->driveTurnControl() : kNoInputIndex),
      pitchInput(game ? game->drivePitchControl() : kNoInputIndex),
      rollInput(game ? game->driveRollControl() : kNoInputIndex)
{
}

// Without a ControlInfo the four indexes become 64, which write ignores; without a mobile part
// velocity and rates are zero. The speed is computed from vel and the rates from right, up and
// fwd, so those members must stay declared before them.
inline FlightState::FlightState(const Bot& bot, ObjectInformation& own, const math::Mat4& transform,
                                const ControlInformation* controlInfo, const MobileInformation* mobileInfo)
    // The game's ControlInfo data once for the four indexes.
    : FlightState(bot, own, transform, controlInfo, mobileInfo,
                  controlInfo ? controlInfo->getGameControlInfo() : nullptr,
                  mobileInfo ? mobileInfo->getMotionC() : math::Vec3())
{
}

FlightState::FlightState(const Bot& bot, ObjectInformation& own)
    : FlightState(bot, own, own.getTransform(), own.getControlInfo(), own.getMobile())
{
}

// Replacing the whole object also clears the kept ground height, which belonged to the old
// position.
void FlightState::read(const Bot& bot, ObjectInformation& own)
{
    *this = FlightState(bot, own);
}

float FlightState::groundBelow() const
{
    // The kept height is tied to the position of the last read; changing pos alone would leave the
    // old ground in place.
    if (!m_groundBelowRead) {
        m_groundBelow = flight::groundHeight(map, pos);
        m_groundBelowRead = true;
    }
    return m_groundBelow;
}

void FlightState::groundsAhead(float spacing, int first, int count, float* heights, float* grounds) const
{
    float along[kAheadBlock];
    float xs[kAheadBlock];
    float zs[kAheadBlock];
    // A longer look-ahead needs further calls with first raised by 16. With spacing 20 and first
    // 16, the points start 320 ahead.
    count = std::min(count, kAheadBlock);
    // Every point of the block is made, the map then reads count of them:
    // loops of a fixed length over local copies, which the compiler turns
    // into a few vector operations.
    const math::Vec3 p = pos;
    const math::Vec3 f = fwd;
    for (int k = 0; k < kAheadBlock; ++k)
        along[k] = static_cast<float>(first + k) * spacing;
    for (int k = 0; k < kAheadBlock; ++k) {
        xs[k] = p.x + f.x * along[k];
        heights[k] = p.y + f.y * along[k];
        zs[k] = p.z + f.z * along[k];
    }
    if (map)
        map->getHeights(xs, zs, count, grounds);
    else
        for (int k = 0; k < count; ++k)
            grounds[k] = 0.0f;
    // The ground under a point over the position is the ground below.
    if (first == 0 && count > 0 && xs[0] == pos.x && zs[0] == pos.z) {
        // With first 0 the offset is 0 and x and z match the position exactly. A forward row that
        // is not finite would make them NaN, and the comparison then keeps the sample out of the
        // stored value.
        m_groundBelow = grounds[0];
        m_groundBelowRead = true;
    }
}

namespace flight {

float headingDegrees(const math::Vec3& direction)
{
    if (std::fabs(direction.x) < 1e-7f && std::fabs(direction.z) < 1e-7f)
        return 0.0f;
    // Heading 0 is along +z and 90 along -x; +x gives -90, which becomes 270.
    float heading = std::atan2(-direction.x, direction.z) * 57.29577951f;
    if (heading < 0.0f)
        heading += 360.0f;
    return heading;
}

// One turn is enough for the difference of two headings within [0, 360): 350 - 10 = 340 becomes
// -20. Larger differences may stay outside the range.
float wrapDegrees(float difference)
{
    if (difference < -180.0f)
        return difference + 360.0f;
    if (difference > 180.0f)
        return difference - 360.0f;
    return difference;
}

float headingError(const math::Vec3& forward, const math::Vec3& direction)
{
    // A vanishing horizontal part has heading 0: (0, 0, 1).
    const bool noForward = std::fabs(forward.x) < 1e-7f && std::fabs(forward.z) < 1e-7f;
    const bool noDirection = std::fabs(direction.x) < 1e-7f && std::fabs(direction.z) < 1e-7f;
    const float fx = noForward ? 0.0f : forward.x, fz = noForward ? 1.0f : forward.z;
    const float dx = noDirection ? 0.0f : direction.x, dz = noDirection ? 1.0f : direction.z;
    // The arguments are the cross and dot product of the horizontal parts, both scaled alike by
    // the lengths, so neither vector has to be a unit vector. Forward +z and direction +x give
    // atan2(-1, 0), or -90.
    const float error = std::atan2(fx * dz - dx * fz, fx * dx + fz * dz) * 57.29577951f;
    return error == -180.0f ? 180.0f : error;
}

float groundHeight(const AerialHeightMap* map, const math::Vec3& point)
{
    return map ? map->getHeight(point.x, point.z) : 0.0f;
}

float heightAboveGround(const AerialHeightMap* map, const math::Vec3& point)
{
    return point.y - groundHeight(map, point);
}

bool pickEvadeSide(const FlightState& s, float& lowestClearance)
{
    constexpr int kSamples = 12;
    constexpr float kSpacing = 22.0f;
    // With unit rows at right angles, each direction has a length of about 0.707, so neighbouring
    // samples lie about 15.6 apart and the last about 171 from the aircraft.
    const math::Vec3 directions[2] = {s.fwd * 0.7f + s.right * 0.1f, s.fwd * 0.7f - s.right * 0.1f};
    float sums[2] = {0.0f, 0.0f};
    float lowest[2] = {0.0f, 0.0f};
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kSamples; ++i) {
            const float clearance =
                heightAboveGround(s.map, s.pos + directions[side] * (static_cast<float>(i) * kSpacing));
            sums[side] += clearance;
            // Starting from 0, the result is never positive: 0 means no sample lay below the
            // ground, and -5 that the ground rose 5 above one.
            lowest[side] = std::min(lowest[side], clearance);
        }
    // Equal sums choose the left side.
    const bool rightSide = sums[0] > sums[1];
    lowestClearance = lowest[rightSide ? 0 : 1];
    return rightSide;
}

} // namespace flight
} // namespace ai
