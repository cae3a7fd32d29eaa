#pragma once
// The navigation debug meshes a level designer looks at: the merged
// polygons coloured by material, the polygons coloured by cluster, and the
// generator's own triangles from its `.vbf` output. Meshes are cut into
// triangle meshes of at most 21845 triangles (65535 indices) each. On the
// dedicated server the debug primitives create nothing, so a mesh is built
// and counted but keeps no registration; the drawing aids work out what
// they would draw and answer how many primitives they asked for.

#include "Core/Math/Vector.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ai {

class AIRandomGenerator;
class ClusterGraph;
class MaterialCostTable;
class QuadTreeManager;

struct NavDebugMesh {
    std::int32_t vertexCount = 0;
    std::int32_t polygonCount = 0;
    std::int32_t indexCount = 0;
    std::vector<std::int32_t> polygonStart;
    std::vector<std::int32_t> polygonSize;
    std::vector<float> vertices; // x, y, z per vertex, zeroed
    std::vector<std::int32_t> indices;
    std::vector<std::uint8_t> materials;
    std::vector<std::uint32_t> colours;
    // The registration in the debug primitives; 0 for none.
    std::int32_t handle = 0;

    void allocate(std::int32_t vertices, std::int32_t polygons, std::int32_t indices);
    // Registers the mesh; the server's primitives create none.
    void show();
    void hide() { handle = 0; }
};

// The corner test of the combat area; empty: every corner inside.
using NavCombatAreaTest = std::function<bool(const math::Vec3&)>;

class NavDebugMeshes {
public:
    // Polygons per batch, and triangles per mesh after the split.
    static constexpr int kMaxBatchPolygons = 21845;
    static constexpr int kMaxMeshTriangles = 21845;

    // Reads the generator's `.vbf` bytes into the polygon meshes (the old
    // ones unloaded first). A triangle whose number is not below the
    // polygon count of island m's tree, and every triangle of a mesh past
    // the islands, gets material 9. False (nothing loaded) with error
    // naming the field when a count passes the bytes left or an index its
    // vertices, or a coordinate is not finite.
    bool loadDebugMeshes(const std::uint8_t* data, std::size_t size, const QuadTreeManager& manager,
                         const NavCombatAreaTest& inside, AIRandomGenerator& random, std::string& error);
    // The same from `<level folder>/GTSData/Output/<map name>.vbf`: a
    // missing file loads nothing without a word; a fault, or a file above
    // 256 MiB, loads nothing with one log line naming the file.
    bool loadDebugMeshes(const std::string& levelFolder, const std::string& mapName, const QuadTreeManager& manager,
                         const NavCombatAreaTest& inside, AIRandomGenerator& random);
    void buildDebugMeshes(const QuadTreeManager& manager, const NavCombatAreaTest& inside, AIRandomGenerator& random);
    void buildDebugClusterMeshes(const QuadTreeManager& manager, AIRandomGenerator& random);
    // Cuts every mesh of the list into triangle meshes.
    static void splitDebugMeshes(std::vector<NavDebugMesh>& meshes);
    void showDebugMeshes(bool clusters);
    void hideDebugMeshes(bool clusters);
    void unloadDebugMeshes() { m_polygonMeshes.clear(); }
    void unloadDebugClusterMeshes() { m_clusterMeshes.clear(); }

    const std::vector<NavDebugMesh>& getPolygonMeshes() const { return m_polygonMeshes; }
    const std::vector<NavDebugMesh>& getClusterMeshes() const { return m_clusterMeshes; }

    // The portals around the point: a marker over it and, on every island
    // whose tree finds a polygon under it (with the vehicle table, 100
    // above), a label per portal of that polygon's cluster in class 0.
    // Answers the number of primitives asked for.
    int showPolygonDebug(const QuadTreeManager& manager, const math::Vec3& point, const MaterialCostTable& costs,
                         AIRandomGenerator& random);

private:
    std::vector<NavDebugMesh> m_polygonMeshes;
    std::vector<NavDebugMesh> m_clusterMeshes;
};

// One line per edge of the polygon (both ends at the height when given);
// answers the number of lines asked for.
int drawPolygonEdges(const QuadTreeManager& manager, int island, int polygon, const float* height);
// The cluster's number, a marker per portal of the class and a line with
// the cost between every pair; answers the number of primitives asked for.
int drawCostLabels(const ClusterGraph& graph, int cluster, int costClass);

} // namespace ai
