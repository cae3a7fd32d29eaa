#pragma once
// The Mobile component of an AI object: how the object moves (its physics
// node's motion and the Mobile plug-in's driving settings) and how far it
// is heard.

#include "AI/Interface/IAIMobile.h"

namespace physics {
class IPhysicsNode;
}

namespace ai {

class IAIObject;
class MobilePlugIn;

class AIMobileInformation final : public IAIMobile {
public:
    AIMobileInformation(IAIObject* aiObject, MobilePlugIn* plugIn);

    int getKind() override { return Mobile; }
    void createRecord(int handle, bool own) override;
    // Caches the physics node and places the object on the navigation data.
    void refresh() override;
    void update() override {}
    math::Vec3 getMotionVector1() override;
    math::Vec3 getMotionVector2() override;
    math::Vec3 getMotionVector3() override;
    float getSpeed() override { return getMotionVector1().length(); }
    int vehicleNumber() override;
    float maxSpeed() override;
    float spaceNeededTweak() override;
    float speedAtZeroSpace() override;
    float backingSpeed() override;
    float brakeDistance() override;
    float maxBrakePercentage() override;
    float lookAheadTime() override;
    float minSpeedForLookAhead() override;
    float minAngleDiffForSlowDown() override;
    float angleSlowDownScale() override;
    float maxAngleDiffSlowDown() override;
    float getSoundSphereRadius() override;
    float soundSphereRadiusA() override;
    float soundSphereRadiusB() override;
    float hearingProbabilityB() override;
    float hearingProbabilityA() override;
    float mobileTuning() override;
    int getPortalData() override { return 0; }
    int getStoredValue() override { return 0; }
    void placeOnNavigationData() override;
    float getSoldierControlValue() override;
    int applyNavigationRecord(int kind, int value) override;

    int getNavigationValue() const { return m_navigationValue; }

private:
    IAIObject* m_aiObject;
    MobilePlugIn* m_plugIn;
    physics::IPhysicsNode* m_physicsNode = nullptr;
    int m_navigationValue = -1;
};

} // namespace ai
