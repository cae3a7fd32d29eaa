#pragma once
// The node of a wheel on a suspension spring. It does not move the wheel
// part: each step it puts the part back at its rest place, keeps how far the
// spring is compressed, pushes the spring and damper force into the
// vehicle's node and turns the wheel by its spin. Forces given to it stay on
// it (they are not forwarded to the vehicle). While it sleeps the part has no
// update flag.

#include "Physics/PhysicsNode.h"

namespace physics {

class IWheelPart;

class SpringPhysicsNode : public PhysicsNode {
public:
    // part: the wheel part that creates the node.
    explicit SpringPhysicsNode(IWheelPart* part);

    void update(float dt) override;
    void sleep() override;
    void setSleepCounter(int counter) override;
    void decrementSleepCounter() override;
    void wakeUp() override;

    // A full reset, then the spring starts over uncompressed and still.
    void resetSpring();

    IWheelPart* getWheelPart() const { return m_part; }
    // Where the wheel sits relative to its parent at rest.
    void setRestPosition(const math::Vec3& position) { m_restPosition = position; }
    const math::Vec3& getRestPosition() const { return m_restPosition; }
    // World-space offset of the rest point from the wheel.
    const math::Vec3& getCompression() const { return m_compression; }
    // Rolling speed at the rim, units per second.
    float getWheelSpin() const { return m_wheelSpin; }
    void setWheelSpin(float spin);
    // Radians, within -pi..pi.
    float getWheelAngle() const { return m_wheelAngle; }
    // The radius the wheel rolls on.
    float getWheelRadius();

protected:
    ~SpringPhysicsNode() override;

private:
    void advanceWheel(float dt);
    void updateSpin(float dt);

    IWheelPart* m_part;
    math::Vec3 m_restPosition;
    math::Vec3 m_compression;
    float m_wheelSpin = 0.0f;
    float m_wheelAngle = 0.0f;
    bool m_firstStep = true;
};

} // namespace physics
