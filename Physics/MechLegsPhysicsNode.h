#pragma once
// The node of the walking legs of a vehicle. The legs never move by
// themselves: all their work is done by their collision response, which acts
// on the vehicle's node. The node only follows the vehicle's sleep state, so
// that the legs rest exactly while the vehicle rests.

#include "Physics/PhysicsNode.h"

namespace physics {

class MechLegsPhysicsNode : public PhysicsNode {
public:
    MechLegsPhysicsNode();

    void update(float dt) override;

    // A full reset.
    void resetLegs();

protected:
    ~MechLegsPhysicsNode() override;
};

} // namespace physics
