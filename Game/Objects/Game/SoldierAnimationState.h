#pragma once
// The soldier's body state between steps: the inputs last fed to its
// animation system, the jump and landing marks, the look-around of the
// head, the three first-person weapon springs, the smoothed camera place
// and the dead camera that follows the ragdoll. Plain values, so that the
// soldier's tests can see them whole.

#include "Core/Math/Vector.h"

namespace game {

struct SoldierAnimationState {
    // The inputs of the last animation update.
    math::Vec3 direction;
    float speed = 0.0f;
    math::Vec3 turn;
    bool jumping = false;
    bool landing = false;
    // The material of the ground the last landing came down on, -1 before
    // the first.
    int lastContactMaterial = -1;
    // Look-around: the head's angle, where it goes, the idle offset and
    // the time to the next idle choice.
    float lookAngle = 0.0f;
    float lookTarget = 0.0f;
    float idleOffset = 0.0f;
    float idleTimer = 0.0f;
    // The look pose of the last skeleton update (degrees).
    float lookPitch = 0.0f;
    float lookYaw = 0.0f;
    // Sideways, vertical and roll, each within -1..1.
    float springs[3] = {0.0f, 0.0f, 0.0f};
    // The camera's place relative to the soldier, moved smoothly.
    math::Vec3 cameraPosition;
    bool cameraPlaced = false;
    // The dead camera: its angles (yaw, pitch, roll), the angles it turns
    // to, and its position.
    math::Vec3 deadAngles;
    math::Vec3 deadTargets;
    math::Vec3 deadPosition;
};

} // namespace game
