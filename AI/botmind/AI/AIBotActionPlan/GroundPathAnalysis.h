#pragma once
// The path analysis of the ground vehicles (tank, walking mech, wheeled
// car), one family: probes the free room around the vehicle (navigation-
// mesh rays and the nearby objects), picks and remembers a blocking object
// and the side to pass it on, limits the speed by the free room and the
// traffic, and steps the bot's small recovery state machine (driving,
// turning, reversing, backing off a blocker). Its result is the drive
// direction (1 forward, -1 backward, 0 turn on the spot, 666 stop now), the
// steering angle, the motion sign and the speed limit, which the vehicle's
// steer routine turns into inputs.

#include "AI/AIBotActionPlan/GroundScene.h"

namespace ai {

class Bot;
class ObjectInformation;

enum class GroundVehicle { Tank, Mech, Car };

struct GroundPathResult {
    float direction = 1.0f;
    float angle = 0.0f;
    float motionSign = 1.0f;
    float speedLimit = 0.0f;
};

constexpr float kStopNow = 666.0f;

// One frame of the analysis over the scene; `wanted` is the horizontal
// wanted direction, `distance` the remaining distance to the target (T) and
// `target` the target point. Reads and writes the scene's memory.
void analyseGroundPath(GroundVehicle vehicle, const GroundScene& scene, const math::Vec3& wanted, float distance,
                       const math::Vec3& target, GroundPathResult& result);

// The bot's entry points: the distance is the remaining path length, or,
// when it is 0, the horizontal distance to the target. False when the bot's
// object lacks Mobile or Physical information (nothing is written).
namespace TankControl {
bool analysePath(Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target, float& direction,
                 float& angle, float& motionSign, float& speedLimit);
} // namespace TankControl
namespace MechControl {
bool analysePath(Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target, float& direction,
                 float& angle, float& motionSign, float& speedLimit);
} // namespace MechControl
namespace CarControl {
bool analysePath(Bot& bot, const math::Vec3& wanted, float distance, const math::Vec3& target, float& direction,
                 float& angle, float& motionSign, float& speedLimit);
} // namespace CarControl

} // namespace ai
