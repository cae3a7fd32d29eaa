#pragma once
// The node of a wing part. It does not move the part: each step it turns the
// air flowing over the wing into a lift force on the vehicle's node and, for
// a regulated wing, reports how far the lift is from the lift it should
// give. While it sleeps the part has no update flag.

#include "Core/Math/Matrix.h"
#include "Physics/PhysicsNode.h"

namespace physics {

class IWingPart;

class WingPhysicsNode : public PhysicsNode {
public:
    // part: the wing part that creates the node.
    explicit WingPhysicsNode(IWingPart* part);

    void update(float dt) override;
    void reset(bool full) override;
    void sleep() override;
    void setSleepCounter(int counter) override;
    void decrementSleepCounter() override;
    void wakeUp() override;

    // Orientation of the wing surface; its second row is the lift axis.
    void setWingMatrix(const math::Mat4& matrix) { m_wingMatrix = matrix; }
    const math::Mat4& getWingMatrix() const { return m_wingMatrix; }
    // First tick at which the wing acts; -1 until its first step.
    int getStartTick() const { return m_startTick; }

protected:
    ~WingPhysicsNode() override;

private:
    void setUpdateFlag(bool on);

    IWingPart* m_part;
    int m_startTick = -1;
    math::Mat4 m_wingMatrix;
};

} // namespace physics
