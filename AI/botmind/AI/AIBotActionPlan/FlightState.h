#pragma once
// What the aircraft steering reads of a bot's own object on every call: the
// transform's rows (right, up, forward, position), the velocity and speed,
// the body rates (the angular velocity taken into the object's frame: x
// pitch, y yaw, z roll), the drive input indexes of its ControlInfo and
// the bot's input record, which every write goes through under the mask
// rule. Also the heading of a direction and the aerial height map's
// ground, shared by the helicopter, plane and air-transport steering.

#include "AI/AIBotActionPlan/PlayerInputAccess.h"
#include "AI/Interface/AIPlayerInputRecord.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <cmath>

namespace ai {

class AerialHeightMap;
class Bot;
class ControlInformation;
class IAIControlInfo;
class MobileInformation;
class ObjectInformation;

struct FlightState {
    ObjectInformation* object = nullptr;
    const ControlInformation* controls = nullptr;
    const MobileInformation* mobile = nullptr;
    PlayerInputRecord* inputs = nullptr;
    // The level's aerial height map; null without one.
    const AerialHeightMap* map = nullptr;
    math::Vec3 right;
    math::Vec3 up;
    math::Vec3 fwd;
    math::Vec3 pos;
    math::Vec3 vel;
    float speed = 0.0f;
    math::Vec3 rates;
    int throttleInput = kNoInputIndex;
    int turnInput = kNoInputIndex;
    int pitchInput = kNoInputIndex;
    int rollInput = kNoInputIndex;

    static constexpr int kNoInputIndex = 64;

    // Nothing read: no object, no inputs.
    FlightState() = default;
    // The given record (the bot's own object) read afresh with the bot's
    // inputs: every member made from its reading, none written twice.
    FlightState(const Bot& bot, ObjectInformation& own);

    // Reads the bot's own object afresh; false when it is not found.
    bool read(const Bot& bot);
    // Reads the given record (the bot's own object) with the bot's inputs.
    void read(const Bot& bot, ObjectInformation& own);
    // Writes the input under the mask rule (nothing for an index outside
    // 0 to 63, an unmarked input or a value that is not finite).
    void write(int input, float value) const { setInputValue(inputs, input, value); }

    // The height map's ground under the position (0 without a map) and the
    // position's height above it, read from the map once a call: the
    // look-ahead's first sample, taken at the position, keeps it.
    float groundBelow() const;
    float heightAboveGround() const { return pos.y - groundBelow(); }
    // The look-ahead along the forward row: for the samples first to
    // first + count - 1 (at most kAheadBlock), sample i at
    // pos + fwd * (i * spacing), its height into heights and the map's
    // ground under it into grounds. heights takes kAheadBlock values (every
    // point of the block is made), grounds count. The points come first
    // and the map reads the ground under all of them in one batched
    // lookup. The first sample, at the position, is kept as the ground
    // below.
    static constexpr int kAheadBlock = 16;
    void groundsAhead(float spacing, int first, int count, float* heights, float* grounds) const;

private:
    FlightState(const Bot& bot, ObjectInformation& own, const math::Mat4& transform,
                const ControlInformation* controlInfo, const MobileInformation* mobileInfo);
    FlightState(const Bot& bot, ObjectInformation& own, const math::Mat4& transform,
                const ControlInformation* controlInfo, const MobileInformation* mobileInfo, IAIControlInfo* game,
                const math::Vec3& angular);

    mutable float m_groundBelow = 0.0f;
    mutable bool m_groundBelowRead = false;
};

namespace flight {

inline float clamp(float x, float low, float high)
{
    return x < low ? low : (x > high ? high : x);
}
inline float sign(float x)
{
    return x > 0.0f ? 1.0f : (x < 0.0f ? -1.0f : 0.0f);
}
// atan2(-d.x, d.z) in degrees within [0, 360); 0 for a direction without
// a horizontal part.
float headingDegrees(const math::Vec3& direction);
// A heading difference brought toward [-180, 180] by one turn.
float wrapDegrees(float difference);
// The wanted heading minus the current one (of the forward row) in
// degrees, within [-180, 180] (a half turn counts as 180): the same as
// wrapDegrees(headingDegrees(direction) - headingDegrees(forward)) with
// one arc tangent.
float headingError(const math::Vec3& forward, const math::Vec3& direction);
// The height map's ground under the point (0 without a map) and the
// point's height above it (the point's own height without a map).
float groundHeight(const AerialHeightMap* map, const math::Vec3& point);
float heightAboveGround(const AerialHeightMap* map, const math::Vec3& point);
// The better evade side: two look directions (0.7 forward plus or minus
// 0.1 right), 12 height samples 22 apart each; true when the right one's
// sum of heights above ground is the greater. lowestClearance: the chosen
// side's lowest sample, starting from 0.
bool pickEvadeSide(const FlightState& s, float& lowestClearance);
// Vec3::normalize, its usual case inline: a length already within
// rounding of 1 is kept, otherwise the vector is scaled by 1 / length; a
// vector near zero or with an infinite part takes the full routine.
inline void normalize(math::Vec3& v)
{
    const float s = v.x * v.x + v.y * v.y + v.z * v.z;
    if (std::fabs(s - 1.0f) < math::kEpsilon)
        return;
    if (std::fabs(s) < math::kEpsilon || !std::isfinite(s)) {
        v.normalize();
        return;
    }
    const float r = 1.0f / std::sqrt(s);
    v.x *= r;
    v.y *= r;
    v.z *= r;
}
// The unit direction (x, 0, z) of the vector; (0, 0, 1) when it has no
// horizontal part.
inline math::Vec3 flatDirection(const math::Vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    if (!(length > 0.0f))
        return math::Vec3(0.0f, 0.0f, 1.0f);
    const float r = 1.0f / length;
    return math::Vec3(v.x * r, 0.0f, v.z * r);
}

} // namespace flight
} // namespace ai
