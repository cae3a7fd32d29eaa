#pragma once
// The terrain console objects of the physics module: heightmapcluster, whose
// commands act on the cluster singleton, and heightmap, whose commands act
// on the cluster's current heightmap.

namespace io {
class ConsoleMethodList;
}

namespace physics {

// The command list holding both objects.
io::ConsoleMethodList& terrainCommandList();

// Builds the list: first heightmapcluster with its eleven commands, then
// heightmap with its seven. Once per process.
void runTerrainStartupRegistrations();

} // namespace physics
