// The islands of a path-finding map: saving, loading and island lookup.

#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "Core/DebugMessage.h"
#include "IO/File/Stream.h"

#include <memory>
#include <utility>

namespace ai {

namespace {

// Keeps the islands of one map in memory and moves them to and from a pair of files, then answers
// point and region queries and passes obstacle changes on to them. Loading reads both files into
// one shared buffer, parses them into a local list and installs that list only when both were
// accepted. Saving builds both byte images first and then swaps the files on disk as a pair.
// Queries and obstacle calls run over the islands in index order, and an island's position in the
// list is the index callers hold.
enum class ReadResult { Read, Missing, TooLarge, Failed };

// The whole file into bytes[offset ..), the buffer grown as needed. A
// file above the size limit is not read.
ReadResult readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes, std::size_t offset,
                         std::size_t& size)
{
    io::FileHandle file;
    if (!file.open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read))
        return ReadResult::Missing;
    // The limit is tested on the 64-bit size, before it is narrowed for the buffer and for the
    // 32-bit count that read takes.
    const std::uint64_t fileSize = file.getSize();
    if (fileSize > NavMeshFile::kMaxFileBytes)
        return ReadResult::TooLarge;
    size = static_cast<std::size_t>(fileSize);
    // Rounded up to whole words so that the second file's records start
    // aligned.
    const std::size_t needed = offset + ((size + 7) & ~std::size_t{7});
    // The buffer only grows here, and growing keeps the first file's bytes in front of offset. It
    // may therefore be longer than the data, so callers must go by size and not by the buffer's
    // length.
    if (bytes.size() < needed)
        bytes.resize(needed);
    // An empty file is not read at all and counts as Read with size 0.
    const std::uint32_t got = size > 0 ? file.read(bytes.data() + offset, static_cast<std::uint32_t>(size)) : 0;
    file.close();
    return got == size ? ReadResult::Read : ReadResult::Failed;
}

// False (with the log line a fault gets) unless the file was read.
bool reportRead(ReadResult result, const std::string& path)
{
    switch (result) {
    case ReadResult::Read:
        return true;
    // A missing file is an ordinary case and gets no log line; the other failures do.
    case ReadResult::Missing:
        return false;
    case ReadResult::TooLarge:
        QV_LOG << "Error: navigation mesh " << path << " refused: file is larger than 256 MiB";
        return false;
    case ReadResult::Failed:
        break;
    }
    QV_LOG << "Error: navigation mesh " << path << " could not be read";
    return false;
}

bool writeWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    io::FileHandle file;
    if (!file.open(path, io::FileOpenMode::CreateAlways, io::FileAccess::Write))
        return false;
    const std::uint32_t written =
        bytes.empty() ? 0 : file.write(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    // The result of close counts as well, since a write error may show only when the file is
    // closed.
    const bool closed = file.close();
    return written == bytes.size() && closed;
}

// Replaces both files or neither. Each is first written whole as
// "<path>.new"; then the old files step aside as "<path>.old" while the new
// ones move in, and come back when a move fails. The name of the file that
// failed goes to `failed`.
bool writeFilePair(const std::string (&paths)[2], const std::vector<std::uint8_t>* (&bytes)[2], std::string& failed)
{
    io::IFileManager* files = io::g_fileManager;
    std::string fresh[2], old[2];
    for (int i = 0; i < 2; ++i) {
        fresh[i] = paths[i] + ".new";
        old[i] = paths[i] + ".old";
    }
    for (int i = 0; i < 2; ++i) {
        // Nothing under the real names is touched until both new files are complete, so a failure
        // here leaves the old pair alone.
        if (files == nullptr || !writeWholeFile(fresh[i], *bytes[i])) {
            failed = paths[i];
            // Runs up to and including i, because the file that failed may exist half written.
            for (int j = 0; files != nullptr && j <= i; ++j)
                files->deleteFile(fresh[j]);
            return false;
        }
    }
    bool movedAside[2] = {false, false};
    bool placed[2] = {false, false};
    for (int i = 0; i < 2; ++i) {
        // A leftover from an earlier save is deleted first so that the name is free for the move.
        files->deleteFile(old[i]);
        // A false result is not treated as a failure: on a first save there is no file to move
        // aside. It is remembered so that the rollback restores just what was moved.
        movedAside[i] = files->moveFile(paths[i], old[i]);
    }
    bool ok = true;
    for (int i = 0; i < 2 && ok; ++i) {
        placed[i] = files->moveFile(fresh[i], paths[i]);
        if (!placed[i]) {
            failed = paths[i];
            ok = false;
        }
    }
    // Finishes or undoes the swap. If the second move fails, placed is {true, false}: the new
    // first file is deleted, both old files return, and the second ".new" file is removed.
    for (int i = 0; i < 2; ++i) {
        if (ok) {
            if (movedAside[i])
                files->deleteFile(old[i]);
            continue;
        }
        // The new file has to go before the old one can take its name back.
        if (placed[i])
            files->deleteFile(paths[i]);
        if (movedAside[i])
            files->moveFile(old[i], paths[i]);
        files->deleteFile(fresh[i]);
    }
    return ok;
}

} // namespace

// Constructor and destructor are defined here, where the tree and graph types are complete, as
// unique_ptr needs in order to delete them.
QuadTreeManager::QuadTreeManager() = default;

QuadTreeManager::~QuadTreeManager() { clear(); }

// Adds the slash only when the folder lacks one: "levels/a" and "levels/a/" both give
// "levels/a/AIPathFinding/m1.qtr" for map "m1". An empty folder gives a relative path.
std::string QuadTreeManager::filePath(const std::string& levelFolder, const std::string& mapName,
                                      const char* extension)
{
    std::string path = levelFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + "AIPathFinding/" + mapName + extension;
}

void QuadTreeManager::clear() { m_islands.clear(); }

void QuadTreeManager::addIsland(std::unique_ptr<NavQuadTree> tree, std::unique_ptr<ClusterGraph> graph)
{
    m_islands.push_back(NavIsland{std::move(tree), std::move(graph)});
    m_treeCount = static_cast<std::int32_t>(m_islands.size());
}

bool QuadTreeManager::save(const std::string& levelFolder, const std::string& mapName)
{
    m_treeCount = static_cast<std::int32_t>(m_islands.size());
    std::vector<std::uint8_t> qtr;
    std::vector<std::uint8_t> clb;
    // Both images are made in memory before any file is opened.
    NavMeshFile::writePair(m_islands, qtr, clb);
    const std::string paths[2] = {filePath(levelFolder, mapName, ".qtr"), filePath(levelFolder, mapName, ".clb")};
    const std::vector<std::uint8_t>* bytes[2] = {&qtr, &clb};
    std::string failed;
    if (!writeFilePair(paths, bytes, failed)) {
        QV_LOG << "Error: navigation mesh " << failed << " could not be written; both files left as they were";
        return false;
    }
    return true;
}

bool QuadTreeManager::loadFromBytes(const std::uint8_t* qtr, std::size_t qtrSize, const std::uint8_t* clb,
                                    std::size_t clbSize, const std::string& name)
{
    clear();
    // clear leaves the count alone, so it is zeroed here; after a refused load getCount gives 0.
    m_treeCount = 0;
    // Parsing fills a local list, so islands read before a fault was met never reach the manager.
    std::vector<NavIsland> islands;
    std::int32_t count = 0;
    std::string error;
    if (!NavMeshFile::readPair(qtr, qtrSize, clb, clbSize, islands, count, error)) {
        QV_LOG << "Error: navigation mesh " << name << " refused: " << error;
        return false;
    }
    if (count > 1)
        QV_LOG << "Navigation mesh " << name << " holds " << count << " islands";
    m_islands = std::move(islands);
    m_treeCount = count;
    return true;
}

bool QuadTreeManager::load(const std::string& levelFolder, const std::string& mapName)
{
    clear();
    m_treeCount = 0;
    const std::string qtrPath = filePath(levelFolder, mapName, ".qtr");
    const std::string clbPath = filePath(levelFolder, mapName, ".clb");
    // Both files go into one buffer, kept for the next load while it is
    // small (a reload then allocates nothing for the bytes).
    std::size_t qtrSize = 0;
    std::size_t clbSize = 0;
    bool ok = reportRead(readWholeFile(qtrPath, m_readBuffer, 0, qtrSize), qtrPath);
    // Must match the rounding in readWholeFile. A first file of 13 bytes gives (13 + 7) & ~7 = 16,
    // so the second starts at byte 16.
    const std::size_t clbOffset = (qtrSize + 7) & ~std::size_t{7};
    // The second file is skipped when the first failed, so one load logs at most one read fault.
    ok = ok && reportRead(readWholeFile(clbPath, m_readBuffer, clbOffset, clbSize), clbPath);
    // The pointers are taken only now, because reading the second file may have moved the buffer.
    if (ok)
        ok = loadFromBytes(m_readBuffer.data(), qtrSize, m_readBuffer.data() + clbOffset, clbSize, qtrPath);
    // Swapping with an empty vector gives the memory back; clear would keep the capacity.
    if (m_readBuffer.size() > kKeptReadBuffer)
        std::vector<std::uint8_t>().swap(m_readBuffer);
    return ok;
}

int QuadTreeManager::findIsland(const math::Vec3& point, int& polygon, const MaterialCostTable& costs,
                                float maxAbove, float* heightDiff) const
{
    // The order decides: where islands lie above each other, the lowest index that accepts the
    // point wins, not the closest one.
    for (std::size_t i = 0; i < m_islands.size(); ++i) {
        if (m_islands[i].tree->findPolygon(point, polygon, costs, maxAbove, heightDiff))
            return static_cast<int>(i);
    }
    return -1;
}

int QuadTreeManager::findIslandNear(const math::Vec3& point, int& polygon, int knownPolygon, int knownIsland,
                                    const MaterialCostTable& costs, float maxAbove, float* heightDiff) const
{
    // The index is checked before it is used, and the polygon is looked up before the point test,
    // so an outdated pair falls through to the full search. The costs are used only by that
    // search.
    if (knownPolygon != -1 && knownIsland != -1 && knownIsland >= 0 && knownIsland < getTreeCount()) {
        const NavQuadTree& tree = *m_islands[knownIsland].tree;
        if (tree.getPolygon(knownPolygon) != nullptr && tree.isPointOnPolygon(point, knownPolygon, maxAbove, heightDiff)) {
            polygon = knownPolygon;
            return knownIsland;
        }
    }
    return findIsland(point, polygon, costs, maxAbove, heightDiff);
}

void QuadTreeManager::collectPolygonsInSphere(std::vector<int>& list, int island, int start,
                                              const math::Vec3& centre, float radius) const
{
    if (island >= 0 && island < getTreeCount())
        m_islands[island].tree->collectPolygonsInSphere(list, start, centre, radius);
}

void QuadTreeManager::collectPolygonsInTriangle(std::vector<int>& list, int island, int start, const math::Vec3& p0,
                                                const math::Vec3& p1, const math::Vec3& p2) const
{
    if (island >= 0 && island < getTreeCount())
        m_islands[island].tree->collectPolygonsInTriangle(list, start, p0, p1, p2);
}

// Nothing here tests which islands the box touches; each tree gets the obstacle under the same id,
// together with its own graph, so the later calls need only the id.
void QuadTreeManager::addObstacle(int id, int passableWhenInactive, const math::Vec3& boxMin,
                                  const math::Vec3& boxMax, const float matrix[16])
{
    for (NavIsland& island : m_islands)
        island.tree->addObstacle(id, passableWhenInactive, boxMin, boxMax, matrix, island.graph.get());
}

void QuadTreeManager::applyObstacle(int id)
{
    for (NavIsland& island : m_islands)
        island.tree->applyObstacle(id, island.graph.get());
}

void QuadTreeManager::resetObstacle(int id)
{
    for (NavIsland& island : m_islands)
        island.tree->resetObstacle(id, island.graph.get());
}

void QuadTreeManager::restoreObstacle(int id)
{
    for (NavIsland& island : m_islands)
        island.tree->restoreObstacle(id, island.graph.get());
}

void QuadTreeManager::resetAllObstacles()
{
    for (NavIsland& island : m_islands)
        island.tree->resetAllObstacles(island.graph.get());
}

// A failing island does not stop the loop: the rest still get their costs, and the result is false
// if at least one failed.
bool QuadTreeManager::recomputeClusterCosts(int map, PortalCostSearch& search)
{
    bool all = true;
    for (std::size_t i = 0; i < m_islands.size(); ++i) {
        if (!m_islands[i].graph->computeCostTable(map, static_cast<int>(i), search)) {
            QV_LOG << "Error: island " << i
                   << ": its portal costs could not be computed (more than its cluster graph can hold, or no search "
                      "slot)";
            all = false;
        }
    }
    return all;
}

} // namespace ai
