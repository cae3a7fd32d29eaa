#pragma once
// The steer routines of the ground vehicles: turn a drive direction, a
// steering angle, a wanted speed and a speed limit (from the path analysis)
// into the turn and throttle inputs of the object's ControlInfo data. The
// tank steers more the faster it rolls and throttles by the speed error;
// the walking mech turns at full lock and walks at full throttle; the car
// damps its turn by the yaw rate and slows down while it rocks; the hover
// tank is a velocity controller that pushes forward and sideways at once
// (its commands are not clamped: up to 10 is written as it stands). All
// writes go through the input record under the mask rule.

#include "AI/Interface/AIPlayerInputRecord.h"
#include "Core/Math/Vector.h"

namespace ai {

class ObjectInformation;

// What a steer routine reads of the vehicle.
struct GroundDrive {
    math::Vec3 forward{0.0f, 0.0f, 1.0f};
    math::Vec3 velocity;
    // World frame; y is the yaw rate.
    math::Vec3 angularVelocity;
    float maxSpeed = 0.0f;
    float yawScale = 1.0f;
    int turnInput = game::PINone;
    int throttleInput = game::PINone;
    PlayerInputRecord* record = nullptr;

    // From the object's Mobile and ControlInfo information (values that are
    // not finite read 0).
    static GroundDrive read(const ObjectInformation& object, PlayerInputRecord* record);
};

namespace TankControl {
bool steer(const GroundDrive& drive, float wantedSpeed, float direction, float angle, float motionSign,
           float speedLimit);
} // namespace TankControl

namespace MechControl {
// The speed limit is not used.
bool steer(const GroundDrive& drive, float wantedSpeed, float direction, float angle, float motionSign,
           float speedLimit);
} // namespace MechControl

namespace CarControl {
bool steer(const GroundDrive& drive, float wantedSpeed, float direction, float angle, float motionSign,
           float speedLimit);
} // namespace CarControl

namespace FloatingTankControl {
// wanted: the horizontal unit direction; acceleration: the change of
// velocity over the frame. Writes the throttle and PIYaw (sideways).
bool steer(const GroundDrive& drive, float wantedSpeed, const math::Vec3& wanted, const math::Vec3& acceleration);
} // namespace FloatingTankControl

} // namespace ai
