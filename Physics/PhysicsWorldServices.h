#pragma once
// What the world objects ask of physics, answered by the physics module:
// registration, reset and switches of physics nodes and collision responses,
// the objects' collision meshes and the terrain for the world queries, node
// velocities, and the latency-compensation switch. Soldiers have their own
// collision and pose, answered by the soldier subsystem; until it registers,
// these services find no soldier.

namespace physics {

// Registers the services with the world (world physics and world
// collision); unregisterWorldServices removes them.
void registerWorldServices();
void unregisterWorldServices();

} // namespace physics
