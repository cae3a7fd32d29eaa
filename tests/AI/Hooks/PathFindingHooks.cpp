// The path-finding hooks of the test library: the test level's mesh pair
// built in code, and the manager driven request by request.

#include "PathFindingHooks.h"

#include "../botmind/NavMeshFixtures.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IAISettingsModifier.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/LibraryPathFindingServices.h"
#include "IO/File/IFileSystem.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ai::test {

namespace {

// Builds a small navigation mesh, writes it to the level's folder and drives the path-finding
// manager on it. Write the mesh before startPathFinding, which loads it and creates the map and
// search slots; then take a slot, request paths with it, give the manager time through
// updatePathFinding and release the slot under the same owner. Requests, island lookups and bounds
// all read map 0, and the manager holds the state between calls. The aerial height map hook stands
// apart and only copies out that map's bytes.
constexpr int kInfantryKind = 3;

// Squares of side `side` over the cells whose flag is set, from (x0, z0).
void addSquares(std::vector<MeshPolygon>& mesh, const std::vector<std::vector<bool>>& cells, float side, float x0,
                float z0)
{
    // Rows advance along z and columns along x, on the plane y = 0. With side 10 from (-100,
    // -100), row 9 of column 10 becomes the square x 0 to 10, z -10 to 0.
    for (std::size_t r = 0; r < cells.size(); ++r)
        for (std::size_t c = 0; c < cells[r].size(); ++c) {
            if (!cells[r][c])
                continue;
            const float x = x0 + side * static_cast<float>(c), z = z0 + side * static_cast<float>(r);
            mesh.push_back(MeshPolygon{{{x, 0, z}, {x, 0, z + side}, {x + side, 0, z + side}, {x + side, 0, z}}});
        }
}

// Through the program's files, so the mod's own navigation files of the
// level are the ones replaced.
bool writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    return io::g_fileManager &&
           io::g_fileManager->writeFile(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()), true);
}

} // namespace

const char* pathFindingFolder()
{
    static std::string folder;
    // The static string keeps the returned pointer valid after the call, but the next call assigns
    // it again, so a caller that needs the folder for longer must copy it.
    folder = PathFindingManager::instance() ? libraryPathFindingServices()->levelFolder() : std::string();
    return folder.c_str();
}

bool writeTestNavMesh()
{
    const std::string folder = pathFindingFolder();
    if (folder.empty())
        return false;
    // The square: 20 x 20 cells from (-100, -100); cells of column 10 are
    // the wall but for rows 9 and 10.
    std::vector<std::vector<bool>> square(20, std::vector<bool>(20, true));
    // Column 10 covers x 0 to 10 and the two open rows z -10 to 10, so a path between the halves
    // has to pass through that opening.
    for (int r = 0; r < 20; ++r)
        square[r][10] = r == 9 || r == 10;
    std::vector<MeshPolygon> mesh;
    addSquares(mesh, square, 10.0f, -100.0f, -100.0f);
    // This patch covers x -20 to 20 and z 110 to 150. The square ends at z 100, so the two share
    // no edge although they lie in one tree.
    addSquares(mesh, std::vector<std::vector<bool>>(4, std::vector<bool>(4, true)), 10.0f, -20.0f, 110.0f);
    auto tree = makeTree(0, mesh, 8, 4, 1);
    if (!tree)
        return false;
    // The polygon count has to be read here, before the tree is moved into the island.
    auto graph = oneClusterGraph(tree->getPolygonCount());
    std::vector<NavIsland> islands;
    islands.push_back(NavIsland{std::move(tree), std::move(graph)});
    std::vector<std::uint8_t> qtr, clb;
    NavMeshFile::writePair(islands, qtr, clb);
    std::error_code ignored;
    // A folder that can't be created isn't reported here; the result comes from the writes below,
    // and the second file is skipped when the first fails.
    std::filesystem::create_directories(std::filesystem::path(folder) / "AIPathFinding", ignored);
    return writeBytes(QuadTreeManager::filePath(folder, "Infantry", ".qtr"), qtr) &&
           writeBytes(QuadTreeManager::filePath(folder, "Infantry", ".clb"), clb);
}

int startPathFinding()
{
    PathFindingManager* manager = PathFindingManager::instance();
    if (!manager)
        return -1;
    // The vehicle kinds the level's AI scripts would register, infantry as
    // kind 3.
    auto* settings = AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings);
    auto* modifier = AIInterfaceTable::get<IAISettingsModifier>(AIInterfaceTable::IAISettingsModifier);
    // Kinds are added only while none exist, so repeated calls don't duplicate them. The order of
    // the names matters, because the lookups pass Infantry as kind 3.
    if (settings && modifier && settings->getNumberOfVehicleTypes() == 0)
        for (const char* name : {"Tank", "Jeep", "Boat", "Infantry"})
            modifier->setVehicle(name);
    if (manager->getMapIndex("Infantry") < 0)
        manager->createMap("Infantry");
    // Like the map above, slots are created only when there are none; the trees are loaded on
    // every call.
    if (manager->polygonScheduler().slotCount() == 0)
        manager->createSearchSlots();
    manager->loadQuadTrees();
    return manager->getMap(0)->getQuadTreeManager().getTreeCount();
}

int acquirePathSlot(int owner)
{
    int slot = -1;
    if (PathFindingManager* manager = PathFindingManager::instance())
        manager->acquirePolygonSearch(slot, owner);
    return slot;
}

void releasePathSlot(int slot, int owner)
{
    if (PathFindingManager* manager = PathFindingManager::instance())
        manager->releasePolygonSearch(slot, owner);
}

// The count is cleared before anything can return, so points holds a path only when the answer is
// 2. Without a manager the answer is 4.
int requestPath(int slot, float ax, float az, float bx, float bz, float* points, int capacity, int* count)
{
    *count = 0;
    PathFindingManager* manager = PathFindingManager::instance();
    if (!manager)
        return 4;
    int from = -1, to = -1, fromIsland = -1, toIsland = -1;
    float height = 0.0f;
    const math::Vec3 a(ax, 0.0f, az), b(bx, 0.0f, bz);
    manager->findPolygonWithHint(a, 0, from, fromIsland, -1, -1, kInfantryKind, height);
    manager->findPolygonWithHint(b, 0, to, toIsland, -1, -1, kInfantryKind, height);
    PolygonPath path;
    const int answer = manager->requestPolygonPath(slot, 0, fromIsland, from, a, to, b, kInfantryKind, path);
    if (answer == 2) {
        for (const PolygonPathEntry& entry : path.entries) {
            // A path longer than capacity is cut off, and count then gives the points copied, not
            // the full length: five entries with capacity 2 leave count at 2 and four floats
            // written.
            if (*count >= capacity)
                break;
            points[(*count) * 2] = entry.point.x;
            points[(*count) * 2 + 1] = entry.point.z;
            ++*count;
        }
    }
    return answer;
}

void updatePathFinding(double budget)
{
    if (PathFindingManager* manager = PathFindingManager::instance())
        manager->update(budget);
}

int pathIslandAt(float x, float z, float* height)
{
    PathFindingManager* manager = PathFindingManager::instance();
    int polygon = -1, island = -1;
    float y = 0.0f;
    // A point with no polygon under it answers -1 and leaves height untouched.
    if (!manager || !manager->findPolygonWithHint(math::Vec3(x, 0.0f, z), 0, polygon, island, -1, -1, kInfantryKind, y))
        return -1;
    if (height)
        *height = y;
    return island;
}

bool pathMeshBounds(float* out)
{
    PathFindingManager* manager = PathFindingManager::instance();
    PathFindingMap* map = manager ? manager->getMap(0) : nullptr;
    if (!map)
        return false;
    QuadTreeManager& trees = map->getQuadTreeManager();
    bool any = false;
    for (int i = 0; i < trees.getTreeCount(); ++i)
        for (const math::Vec3& v : trees.getTree(i)->getVertices()) {
            // The first vertex seeds all four bounds, so no sentinel values are needed; without
            // vertices out stays unwritten and the answer is false. The order is min x, min z, max
            // x, max z: the test mesh alone gives -100, -100, 100, 150.
            if (!any) {
                out[0] = out[2] = v.x;
                out[1] = out[3] = v.z;
                any = true;
            }
            out[0] = std::min(out[0], v.x);
            out[1] = std::min(out[1], v.z);
            out[2] = std::max(out[2], v.x);
            out[3] = std::max(out[3], v.z);
        }
    return any;
}

int aerialHeightMapBytes(unsigned char* out, int capacity)
{
    AerialHeightMap* map = aerialHeightMap();
    if (!map || !map->hasGrid())
        return -1;
    std::vector<std::uint8_t> bytes;
    map->write(bytes);
    // A negative capacity is raised to 0 before the cast, which would otherwise turn it into a
    // huge size. The answer is the full size even when less was copied, so a call with a null out
    // tells how large a buffer to pass.
    const std::size_t copied = std::min(bytes.size(), static_cast<std::size_t>(std::max(capacity, 0)));
    if (out)
        std::copy_n(bytes.begin(), copied, out);
    return static_cast<int>(bytes.size());
}

} // namespace ai::test
