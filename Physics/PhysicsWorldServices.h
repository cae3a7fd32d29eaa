#pragma once
// What the world objects ask of physics, answered by the physics module:
// registration, reset and switches of physics nodes and collision responses,
// node velocities for the world queries, and the latency-compensation
// switch. Collision instances, the terrain and soldiers are answered by their
// own subsystems; until they register, these services find nothing for them.

namespace physics {

// Registers the services with the world (world physics and world
// collision); unregisterWorldServices removes them.
void registerWorldServices();
void unregisterWorldServices();

} // namespace physics
