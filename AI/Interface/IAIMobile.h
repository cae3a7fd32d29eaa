#pragma once
// The Mobile component of an AI object (kind 2): how the object moves and
// how far it is heard.

#include "AI/Interface/IAIObjectComponent.h"
#include "Core/Math/Vector.h"

namespace ai {

class IAIMobile : public IAIObjectComponent {
public:
    ~IAIMobile() override = default;
    // The physics node's velocity, acceleration and angular velocity.
    virtual math::Vec3 getMotionVector1() = 0;
    virtual math::Vec3 getMotionVector2() = 0;
    virtual math::Vec3 getMotionVector3() = 0;
    virtual float getSpeed() = 0;
    virtual int vehicleNumber() = 0;
    virtual float maxSpeed() = 0;
    virtual float spaceNeededTweak() = 0;
    virtual float speedAtZeroSpace() = 0;
    virtual float backingSpeed() = 0;
    virtual float brakeDistance() = 0;
    virtual float maxBrakePercentage() = 0;
    virtual float lookAheadTime() = 0;
    virtual float minSpeedForLookAhead() = 0;
    virtual float minAngleDiffForSlowDown() = 0;
    virtual float angleSlowDownScale() = 0;
    virtual float maxAngleDiffSlowDown() = 0;
    // From soundSphereRadiusA at rest to soundSphereRadiusB at full speed.
    virtual float getSoundSphereRadius() = 0;
    virtual float soundSphereRadiusA() = 0;
    virtual float soundSphereRadiusB() = 0;
    virtual float hearingProbabilityB() = 0;
    virtual float hearingProbabilityA() = 0;
    virtual float mobileTuning() = 0;
    virtual int getPortalData() = 0;
    virtual int getStoredValue() = 0;
    virtual void placeOnNavigationData() = 0;
    virtual float getSoldierControlValue() = 0;
    // kind 0: the record's value becomes the navigation value; other kinds
    // are answered (kind 1 clears the navigation value to -1).
    virtual int applyNavigationRecord(int kind, int value) = 0;
};

} // namespace ai
