// Building a map's islands from the offline generator's output:
// `<level folder>/GTSData/Output/<map name>.qti` and `.cls`.

#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavMeshBuilder.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/NavToolRecord.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"

#include <memory>

namespace ai {

namespace {

// The whole file; false when it is missing, larger than the limit or
// cannot be read (reason says which).
bool readToolFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& reason)
{
    io::FileHandle file;
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read)) {
        // buildFromGTS compares the reason with this exact word to stay silent about an absent
        // file, so the two must change together.
        reason = "missing";
        return false;
    }
    const std::uint64_t size = file.getSize();
    if (size > NavMeshFile::kMaxFileBytes) {
        reason = "file is larger than 256 MiB";
        return false;
    }
    bytes.resize(static_cast<std::size_t>(size));
    const std::uint32_t got = size > 0 ? file.read(bytes.data(), static_cast<std::uint32_t>(size)) : 0;
    file.close();
    // An empty file passes with 0 equal to 0 and leaves bytes empty; a short read is a failure.
    if (got != size) {
        reason = "could not be read";
        return false;
    }
    return true;
}

} // namespace

// Joins as filePath does: "levels/a", "m1" and ".cls" give "levels/a/GTSData/Output/m1.cls".
std::string QuadTreeManager::toolFilePath(const std::string& levelFolder, const std::string& mapName,
                                          const char* extension)
{
    std::string path = levelFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "GTSData/Output/" + mapName + extension;
}

bool QuadTreeManager::buildFromGTS(const std::string& levelFolder, const std::string& mapName, int maxDepthInTree,
                                   int minPolygonsInLeaf, int mapIndex, IAIObjectEnvironment* environment,
                                   PortalCostSearch& search)
{
    // The old islands go before the files are looked at, so a missing file also leaves the manager
    // empty.
    clear();
    m_treeCount = 0;
    const std::string qtiPath = toolFilePath(levelFolder, mapName, ".qti");
    const std::string clsPath = toolFilePath(levelFolder, mapName, ".cls");
    std::vector<std::uint8_t> qti;
    std::vector<std::uint8_t> cls;
    std::string reason;
    // The second file is read only if the first succeeded, so reason belongs to the file that
    // failed.
    if (!readToolFile(qtiPath, qti, reason) || !readToolFile(clsPath, cls, reason)) {
        if (reason != "missing")
            QV_LOG << "Error: navigation tool output " << mapName << " refused: " << reason;
        return false;
    }
    const bool ok = buildFromToolBytes(qti.data(), qti.size(), cls.data(), cls.size(), maxDepthInTree,
                                       minPolygonsInLeaf, mapIndex, environment, search, reason);
    // An empty reason with a false result means the output held no island, which is not logged.
    if (!ok && !reason.empty())
        QV_LOG << "Error: navigation tool output " << mapName << " refused: " << reason;
    return ok;
}

bool QuadTreeManager::buildFromToolBytes(const std::uint8_t* qti, std::size_t qtiSize, const std::uint8_t* cls,
                                         std::size_t clsSize, int maxDepthInTree, int minPolygonsInLeaf, int mapIndex,
                                         IAIObjectEnvironment* environment, PortalCostSearch& search,
                                         std::string& error)
{
    clear();
    m_treeCount = 0;
    error.clear();
    std::vector<NavIsland>& islands = m_islands;
    // Each reader keeps its place across the loop: every round takes one island's record from the
    // first and its clusters from the second, so both must list the islands in the same order.
    NavToolReader qtiIn(qti, qtiSize);
    NavToolReader clsIn(cls, clsSize);
    std::int32_t count = 0;
    // An island takes at least its two counts and four bounds.
    if (!qtiIn.count(count, 40, 65535)) {
        error = "qti: island count exceeds the bytes left or its cap";
        return false;
    }
    if (count == 0)
        return false;
    std::vector<AIDestroyableObject> obstacles;
    // Stays an empty function when there is no environment; readToolRecord is then given no test
    // for the combat area.
    std::function<bool(const math::Vec3&)> inside;
    if (environment != nullptr) {
        environment->getAIDestroyableObjects(obstacles);
        // The areas are refreshed before the first record is read, since reading it is what uses
        // the inside test.
        environment->refreshCombatAreas();
        inside = [environment](const math::Vec3& p) { return environment->isInsideCombatArea(p); };
    }
    for (std::int32_t i = 0; i < count; ++i) {
        // Each round appends exactly one island or ends the build, so i is also the island's index
        // in the list.
        auto tree = std::make_unique<NavQuadTree>(i);
        tree->setBuildParameters(maxDepthInTree, minPolygonsInLeaf, 1);
        NavToolRecord record;
        std::string fault;
        if (!readToolRecord(qtiIn, record, inside, fault)) {
            error = "qti island " + std::to_string(i) + ": " + fault;
            islands.clear();
            return false;
        }
        // Obstacles go into the record before its triangles are merged, because the polygons are
        // built from the record.
        for (const AIDestroyableObject& o : obstacles)
            record.addObstacle(o.initiallyWalkable, o.minCorner, o.maxCorner, o.transform.m);
        auto graph = std::make_unique<ClusterGraph>();
        if (!graph->readToolClusters(record, clsIn, fault)) {
            error = "cls island " + std::to_string(i) + ": " + fault;
            islands.clear();
            return false;
        }
        if (!buildFromToolTriangles(*tree, record, *graph)) {
            error = "island " + std::to_string(i) + ": the merged mesh passes the cluster or quad tree limits";
            islands.clear();
            return false;
        }
        // Portals are placed on the finished polygons, and the cost table below in turn needs the
        // portals.
        if (!graph->buildPortals(mapIndex, *tree, search)) {
            error = "island " + std::to_string(i) + ": more than 65535 portals";
            islands.clear();
            return false;
        }
        NavIsland island;
        island.tree = std::move(tree);
        island.graph = std::move(graph);
        // The island joins the list before its costs are computed, because the search is told only
        // the map and the island index, not the tree. A failure from here on must therefore clear
        // the list too.
        islands.push_back(std::move(island));
        if (!islands.back().graph->computeCostTable(mapIndex, i, search)) {
            error = "island " + std::to_string(i) + ": more than 65535 portal costs, or no search slot to cost them";
            islands.clear();
            return false;
        }
    }
    // Both readers must end exactly at the last island; leftover bytes mean the count and the data
    // disagree, and the whole build is dropped.
    if (qtiIn.remaining() != 0 || clsIn.remaining() != 0) {
        error = qtiIn.remaining() != 0 ? "qti: bytes after the last island" : "cls: bytes after the last island";
        islands.clear();
        return false;
    }
    // Set only on full success; the failing returns above leave it at 0.
    m_treeCount = count;
    return true;
}

} // namespace ai
