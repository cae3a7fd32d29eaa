#pragma once
// The navigation data of one path-finding map: one pair of a mesh tree and
// a cluster graph per island of the level, in island order. It saves the
// pairs to `<level folder>/AIPathFinding/<map name>.qtr` and `.clb`, loads
// them again and answers which island holds a point.

#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "Core/Math/Vector.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ai {

class ClusterGraph;
class IAIObjectEnvironment;
class MaterialCostTable;
class NavQuadTree;
class PortalCostSearch;

class QuadTreeManager {
public:
    QuadTreeManager();
    ~QuadTreeManager();
    QuadTreeManager(const QuadTreeManager&) = delete;
    QuadTreeManager& operator=(const QuadTreeManager&) = delete;

    // `<level folder>/AIPathFinding/<map name>.qtr` (or ".clb").
    static std::string filePath(const std::string& levelFolder, const std::string& mapName, const char* extension);

    // Writes both files, or (false) neither: the old pair stays.
    bool save(const std::string& levelFolder, const std::string& mapName);
    // Replaces the islands with those of both files. A missing file leaves
    // the manager empty without a word; a file with a fault or another
    // version is refused whole with one log line naming the file and the
    // field, the manager left empty.
    bool load(const std::string& levelFolder, const std::string& mapName);
    // The same over the files' bytes.
    bool loadFromBytes(const std::uint8_t* qtr, std::size_t qtrSize, const std::uint8_t* clb, std::size_t clbSize,
                       const std::string& name = std::string());

    // `<level folder>/GTSData/Output/<map name>.qti` (or ".cls", ".vbf").
    static std::string toolFilePath(const std::string& levelFolder, const std::string& mapName,
                                    const char* extension);
    // Replaces the islands with those built from the generator's output:
    // each island's triangles (material 0 where a corner lies outside the
    // combat area), the game's obstacle objects covering them, merged into
    // convex polygons, regrouped clusters, the quad tree, the portals and
    // the portal costs (through the search). The environment may be null
    // (no obstacles, everything inside the combat area). False with the
    // manager empty when a file is missing (without a word), holds no
    // island, or has a fault (one log line naming the file and field).
    bool buildFromGTS(const std::string& levelFolder, const std::string& mapName, int maxDepthInTree,
                      int minPolygonsInLeaf, int mapIndex, IAIObjectEnvironment* environment,
                      PortalCostSearch& search);
    // The same over the files' bytes; error names the file and field.
    bool buildFromToolBytes(const std::uint8_t* qti, std::size_t qtiSize, const std::uint8_t* cls,
                            std::size_t clsSize, int maxDepthInTree, int minPolygonsInLeaf, int mapIndex,
                            IAIObjectEnvironment* environment, PortalCostSearch& search, std::string& error);

    // Appends an island (its tree carries the next island index).
    void addIsland(std::unique_ptr<NavQuadTree> tree, std::unique_ptr<ClusterGraph> graph);
    void clear();

    int getTreeCount() const { return static_cast<int>(m_islands.size()); }
    // The number saved, built or read from the file.
    int getCount() const { return m_treeCount; }
    NavQuadTree* getTree(int island) const { return m_islands[island].tree.get(); }
    ClusterGraph* getClusterGraph(int island) const { return m_islands[island].graph.get(); }
    const std::vector<NavIsland>& getIslands() const { return m_islands; }

    // The first island whose tree finds a polygon under the point; -1 when
    // none.
    int findIsland(const math::Vec3& point, int& polygon, const MaterialCostTable& costs, float maxAbove,
                   float* heightDiff = nullptr) const;
    // The known island and polygon when the point still lies on it, else
    // findIsland.
    int findIslandNear(const math::Vec3& point, int& polygon, int knownPolygon, int knownIsland,
                       const MaterialCostTable& costs, float maxAbove, float* heightDiff = nullptr) const;

    // Region queries on one island (ignored for an island that is not one).
    void collectPolygonsInSphere(std::vector<int>& list, int island, int start, const math::Vec3& centre,
                                 float radius) const;
    void collectPolygonsInTriangle(std::vector<int>& list, int island, int start, const math::Vec3& p0,
                                   const math::Vec3& p1, const math::Vec3& p2) const;

    // Obstacles, on every island with its cluster graph.
    void addObstacle(int id, int passableWhenInactive, const math::Vec3& boxMin, const math::Vec3& boxMax,
                     const float matrix[16]);
    void applyObstacle(int id);
    void resetObstacle(int id);
    void restoreObstacle(int id);
    void resetAllObstacles();

    // Fills every island's cost table, island by island; false when an
    // island's table would pass its cap (that island keeps its old one).
    bool recomputeClusterCosts(int map, PortalCostSearch& search);

private:
    // A read buffer up to this size is kept between loads.
    static constexpr std::size_t kKeptReadBuffer = 4u << 20;

    std::vector<NavIsland> m_islands;
    std::vector<std::uint8_t> m_readBuffer;
    std::int32_t m_treeCount = 0;
};

} // namespace ai
