#pragma once
// What the physics fuzz targets check after their input was taken: bodies
// simulated on the geometry for a number of whole steps keep every
// position, velocity, angular velocity and matrix a finite number.

#include "CollisionWorld.h"
#include "support/FuzzSupport.h"

#include <cmath>

namespace fuzz {

inline bool finiteVector(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Runs the world's steps and fails the input when any body's state stops
// being a number.
inline void stepAndCheckFinite(physicsscene::CollisionWorld& world, int steps)
{
    for (int step = 0; step < steps; ++step) {
        world.step();
        for (world::IObject* o : world.bodies) {
            physics::IPhysicsNode* node = physics::getPhysicsNode(o);
            if (!finiteVector(o->getAbsolutePosition()))
                fail("a body's position is not a finite number");
            if (node && (!finiteVector(node->getVelocity()) || !finiteVector(node->getAngularVelocity())))
                fail("a body's velocity is not a finite number");
            for (float f : o->getAbsoluteTransformation().m)
                if (!std::isfinite(f))
                    fail("a body's matrix is not a finite number");
        }
    }
}

} // namespace fuzz
