#pragma once
// The level's geometry exported for the offline navigation-mesh generator,
// into `<level folder>/GTSData/Meshes/`: the terrain as "Ground.gts", every
// static object, destructible object, water mesh and ladder as its own
// numbered `.gts` mesh (static objects and ladders with their bounding-box
// meshes), "config.dat" with the movement parameters of the infantry and
// vehicle maps, the water and the key points and the lists of meshes, and
// "CombatArea.dat" with the combat area outline. Every file is replaced
// safely (a temporary file renamed over the old one); stale numbered files
// of an earlier, larger export are removed.

#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAITerrain.h"
#include "Core/Math/Vector.h"

#include <string>
#include <vector>

namespace ai {

// A mesh file name: the prefix and a number of at least five digits.
std::string gtsMeshName(const char* prefix, int number);

// Writes the mesh (vertices, edges as vertex pairs, faces as edge triples)
// as `<path>`; false when the file cannot be written or a face or edge
// names an element outside its list (nothing is written then).
bool writeGTSMesh(const AITerrainVertices& vertices, const AITerrainEdges& edges,
                  const AITerrainTriangles& triangles, const std::string& path);
bool writeGTSMesh(const AIMeshRecord& mesh, const std::string& path);

// The movement parameters of one map, as "config.dat" carries them.
struct NavExportMover {
    float maxSlope = 0.0f; // radians
    float radius = 0.0f;
    float headClearance = 0.0f;
    float allowedThresholdHeight = 0.0f;
};

struct NavExportSettings {
    NavExportMover infantry; // map 0
    NavExportMover vehicle;  // map 1
    float maxWaterDepth = 0.5f;
};

// What the level gives the export.
struct NavExportLevel {
    std::vector<AIGeometryRecord> staticObjects; // meshes[0] the object, meshes[1] its box
    std::vector<AIMeshRecord> waterMeshes;
    std::vector<AIDestroyableGeometry> destructibles;
    std::vector<AIGeometryRecord> ladders;       // meshes[0] the ladder, meshes[1] its box
    float waterLevel = 0.0f;
    std::vector<math::Vec3> infantryKeyPoints;
    std::vector<math::Vec3> vehicleKeyPoints;
    std::vector<math::Vec2> combatArea;
};

// Writes the object meshes and the two text files below the folder
// (ending in "/"). True only when every mesh and both text files were
// written; a mesh that fails does not stop the others.
bool exportMeshes(const std::string& meshFolder, const NavExportLevel& level, const NavExportSettings& settings);

// The export from the running level into `<level folder>/GTSData/Meshes/`:
// geometry and the vehicle key points from the object environment, the
// terrain triangulated over the combat areas' rectangle (the whole terrain
// when there is none) or, with a boundary, within the two corners; the
// infantry key points are the game's. False when the collection or the
// terrain fails (nothing written) or exportMeshes fails.
bool exportGTSMeshes(const std::string& levelFolder, const std::vector<math::Vec3>& infantryKeyPoints,
                     IAIObjectEnvironment& environment, IAITerrain& terrain, const NavExportSettings& settings);
bool exportGTSMeshesWithinBoundary(const std::string& levelFolder, const std::vector<math::Vec3>& infantryKeyPoints,
                                   IAIObjectEnvironment& environment, IAITerrain& terrain,
                                   const NavExportSettings& settings, const math::Vec2& corner1,
                                   const math::Vec2& corner2);

// The folder the export writes: `<level folder>/GTSData/Meshes/`.
std::string gtsMeshFolder(const std::string& levelFolder);

} // namespace ai
