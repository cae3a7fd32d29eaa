#pragma once
// The obstacle probes of the ground path analyses, each one pass over the
// bot's nearby objects without allocating: how far a line runs free before
// it meets an object's sphere, which object blocks the way and how to get
// round it, and how fast the bot may drive behind the traffic ahead (with
// a honk at a friend in the way).

#include "AI/AIBotActionPlan/GroundScene.h"

namespace ai::SteeringProbes {

// What findBlocker tells of the blocker.
struct BlockerInfo {
    int found = -1;
    bool oldBlockerSeen = false;
    // Cosine between the forward direction and the direction to the blocker.
    float ahead = 0.0f;
    // Radians.
    float lateralOffset = 0.0f;
    bool stationary = false;
    bool passable = false;
    bool clear = false;
    float evadeAngle = 0.0f;
    // -666 when the predicted position lies inside the enlarged circle.
    float bearing = 0.0f;
    // What the three angles are worked out from: the horizontal unit
    // vectors to the blocker from the bot and from its predicted position,
    // whether that position lies inside the enlarged circle, the sine of
    // half the angle the circle fills seen from it, and the avoidance side.
    float towardsX = 0.0f, towardsZ = 0.0f;
    float predictedX = 0.0f, predictedZ = 0.0f;
    bool inside = false;
    float halfSine = 0.0f;
    int side = 0;
};

constexpr float kInsideBlocker = -666.0f;
constexpr float kNoSpeedLimit = 9999.0f;

// Lowers front and back to where the line from the origin along the unit
// direction (forward and backward) enters the sphere of a nearby object
// (not a soldier, not the excluded handle) of radius its length.
void nearbyObjectPass(const GroundScene& scene, const math::Vec3& origin, const math::Vec3& direction, float& front,
                      float& back, int excluded);

// What the blocker search is asked: the bot's forward and wanted
// directions (horizontal units), the target's offset from the bot and its
// distance, the motion sign, the avoidance side and whether the car's
// shorter prediction applies.
struct BlockerQuery {
    math::Vec3 forward;
    math::Vec3 wanted;
    math::Vec3 targetOffset;
    float targetDistance = 0.0f;
    float motionSign = 1.0f;
    int avoidSide = 0;
    bool carMode = false;
};

// Picks the blocker among the nearby objects; currentBlocker is the bot's
// remembered one (set to -1 when it is dropped as passed). True when a
// blocker is reported in info.found.
// Without withAngles the bearing, evade angle and lateral offset (an arcsine
// each) are left for blockerAngles, called with the same forward and
// wanted directions when a step steers by them.
bool findBlocker(const GroundScene& scene, const BlockerQuery& query, int& currentBlocker, BlockerInfo& info,
                 bool withAngles = true);
bool findBlocker(const GroundScene& scene, const math::Vec3& forward, const math::Vec3& wanted,
                 const math::Vec3& targetOffset, float targetDistance, float motionSign, int avoidSide, bool carMode,
                 int& currentBlocker, BlockerInfo& info, bool withAngles = true);
void blockerAngles(const math::Vec3& forward, const math::Vec3& wanted, BlockerInfo& info);

// The speed limit behind the traffic (9999 none); hardTurn when a vehicle
// closes faster than 10 while the tank state is 0. Honks at a friend in the
// way when the bot's object has a controlling player, and notes the
// limiting object in the memory.
float pathSpeedLimit(const GroundScene& scene, float signedSpeed, bool& hardTurn);

// What probeFrame finds.
struct FrameProbeResult {
    // nearbyObjectPass's front and back.
    float front = 0.0f;
    float back = 0.0f;
    // findBlocker's answer, and the reported blocker's body (the first of
    // the nearby objects with its handle) when it answers true.
    bool blockerFound = false;
    const GroundBody* blocker = nullptr;
    // pathSpeedLimit's answers.
    float speedLimit = kNoSpeedLimit;
    bool hardTurn = false;
};

// The probes of one analysis frame in a single pass over the nearby
// objects, with the outcome (side effects included) of the three calls on
// their own: nearbyObjectPass from the bot's position along the query's
// forward direction (no object excluded) starting from front and back,
// findBlocker without the angles, and pathSpeedLimit.
FrameProbeResult probeFrame(const GroundScene& scene, const BlockerQuery& query, float signedSpeed, float front,
                            float back, int& currentBlocker, BlockerInfo& info);

} // namespace ai::SteeringProbes
