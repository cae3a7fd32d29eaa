#pragma once
// The terrain console objects of the physics module: heightmapcluster, whose
// commands act on the cluster singleton, and heightmap, whose commands act
// on the cluster's current heightmap.

namespace io {
class ConsoleMethodList;
}

namespace physics {

// Adds both objects to the module's list: first heightmapcluster with its
// eleven commands, then heightmap with its seven.
void addTerrainCommands(io::ConsoleMethodList& list);

} // namespace physics
