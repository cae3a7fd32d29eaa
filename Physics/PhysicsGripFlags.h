#pragma once
// The grip kinds of a collision response (template property grip, low 8
// bits): which contacts and wheels hold the object against sliding.

namespace physics {

enum PhysicsGripFlags : int {
    PGFNoGrip = 1,
    PGFContactGrip = 2,
    PGFRollGrip = 4,
    PGFEngineGrip = 8,
    PGFRollGripWhenOccupied = 16,
    PGFDummyGrip = 32,
    PGFStaticFriction = 64,
    PGFEngineDummyGrip = 128,
};

} // namespace physics
