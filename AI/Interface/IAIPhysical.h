#pragma once
// The Physical component of an AI object (kind 3): the object's collision
// box and ground footprint, hit points and wreck state, plug-in values, and
// its physics, which the AI may switch on and off for its own side.

#include "AI/Interface/IAIObjectComponent.h"
#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"

#include <vector>

namespace ai {

class IAIPhysical : public IAIObjectComponent {
public:
    ~IAIPhysical() override = default;
    virtual float getHitPoints() = 0;
    virtual float getPhysicalValue1() = 0;
    virtual float getPhysicalValue2() = 0;
    virtual float getPhysicalValue3() = 0;
    virtual float getPhysicalScale() = 0;
    virtual float getPhysicalValue4() = 0;
    // The box of the object's collision of level 1 in the object's frame.
    virtual const math::AABB& getCollisionBox() = 0;
    // The box's eight corners placed by the object's world matrix, or by the
    // given one.
    virtual math::BoxCorners createWorldBoxCorners() = 0;
    virtual math::BoxCorners createBoxCorners(const math::Mat4& matrix) = 0;
    virtual float getCollisionLodRadius() = 0;
    virtual void getBoxCentre(math::Vec3& out) = 0;
    virtual float getBoxRadius() = 0;
    // Points (x, z) spread along the box's longer horizontal axis; answers
    // their spacing, or the box radius for the one centre point.
    virtual float fillFootprintPoints(std::vector<math::Vec2>& points) = 0;
    virtual int getStrengthType() = 0;
    virtual bool getContact(math::Vec3& out) = 0;
    virtual bool lacksGroundContact() = 0;
    virtual bool isPhysicsValuePositive() = 0;
    virtual int getReserved() = 0;
    virtual float getManDownTimeLeft() = 0;
    virtual float getWreckStayTime() = 0;
    virtual bool isWreck() = 0;
    virtual bool isUsedByAi() = 0;
    virtual int getObstacleId() = 0;
    // For the object's own side only.
    virtual bool activatePhysics(int team) = 0;
    virtual bool deactivatePhysics(int team) = 0;
    virtual bool isPhysicsActive() = 0;
};

} // namespace ai
