// The path-finding manager: maps, slots, requests, queries, obstacles and
// portal costs.

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/PathFindingServices.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IQVTimer.h"
#include "AI/Main/MaterialCostTable.h"
#include "Core/DebugMessage.h"

#include <chrono>

namespace ai {

namespace {

constexpr int kInfantryKind = 3;

// The tolerance handed to the point lookups on the mesh: 2.5 for kind 3, twice that for the
// others.
float toleranceOf(int kind)
{
    return kind == kInfantryKind ? 2.5f : 5.0f;
}

math::Vec3 positionOf(const NavPortal& portal)
{
    return math::Vec3(portal.position[0], portal.position[1], portal.position[2]);
}

// What a path request answers while its slot's search is busy or done:
// Running, the path of a finished search (Found) or the search's own
// state; Idle when a new search may start.
template <class Search, class Path>
int answerOfSearch(Search& search, Path& path)
{
    switch (search.state) {
    case Idle:
        return Idle;
    case Running:
        return Running;
    case Found:
        // The state stays Found, so asking again builds the same result again.
        search.buildResult(path);
        return Found;
    // A failed search keeps answering with its own state; asking again does not restart it.
    default:
        return search.state;
    }
}

// Whether both polygons are in the tree.
bool polygonsInTree(const NavQuadTree& tree, int a, int b)
{
    const int count = tree.getPolygonCount();
    return a >= 0 && a < count && b >= 0 && b < count;
}

// Starts the search from the start node to the goal node (the goal made
// only when the start was); without both the one made goes back to the
// map and the search fails.
template <class Search, class MakeStart, class MakeGoal>
int startBetween(Search& search, MakeStart&& makeStart, MakeGoal&& makeGoal)
{
    auto* startNode = makeStart();
    auto* goalNode = startNode ? makeGoal() : nullptr;
    if (!goalNode) {
        // The search never received this node, so its own reset would not return it.
        if (startNode)
            search.map().giveNode(startNode);
        search.state = Failed;
        return Failed;
    }
    return search.start(startNode, goalNode);
}

// The program's monotonic clock, for a manager without the game's timer.
class SteadyClock final : public IQVTimer {
public:
    // Game time and elapsed time both follow real time here, and pausing has no effect.
    double getGameTime() override { return getRealTime(); }
    double getTickLength() override { return 0.0; }
    double getElapsedTime() override { return getRealTime(); }
    double getRealTime() override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    bool setPaused(bool) override { return false; }
    bool isPaused() override { return false; }
    void reset() override {}
};

} // namespace

// The first manager built while none is registered. It is not owned, and a second manager leaves
// it in place.
PathFindingManager* PathFindingManager::s_instance = nullptr;

// Null before a manager is constructed and after the registered one is destroyed.
IPathFinding* pathFinding()
{
    return PathFindingManager::instance();
}

IPathFindingMaps* pathFindingMaps()
{
    return PathFindingManager::instance();
}

// The services may be null; the helpers below then fall back to this clock and to null settings.
PathFindingManager::PathFindingManager(PathFindingServices* services)
    : m_services(services), m_fallbackClock(std::make_unique<SteadyClock>())
{
    if (!s_instance)
        s_instance = this;
    // A classifier that is already set is kept, and the destructor clears it just when it is this
    // manager.
    if (!pathMapClassifier())
        setPathMapClassifier(this);
}

PathFindingManager::~PathFindingManager()
{
    reset();
    if (pathMapClassifier() == this)
        setPathMapClassifier(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

// The game's timer is asked for on each call, so one that appears later is used from then on.
IQVTimer& PathFindingManager::clock()
{
    IQVTimer* timer = m_services ? m_services->timer() : nullptr;
    return timer ? *timer : *m_fallbackClock;
}

// Null without services or settings. Callers take that as a refusal, except startPolygonSearch,
// which hands it on to the search map.
const MaterialCostTable* PathFindingManager::costTableOf(int kind)
{
    IAISettings* settings = m_services ? m_services->settings() : nullptr;
    return settings ? settings->getMaterialCostTable(kind) : nullptr;
}

// Null for a slot the scheduler does not know, which lets the slot setters below ignore bad
// numbers.
PolygonPathSearch* PathFindingManager::polygonSearch(int slot)
{
    return m_polygonScheduler.isValidSlot(slot) ? &m_polygonScheduler.search<PolygonPathSearch>(slot) : nullptr;
}

ClusterPathSearch* PathFindingManager::clusterSearch(int slot)
{
    return m_clusterScheduler.isValidSlot(slot) ? &m_clusterScheduler.search<ClusterPathSearch>(slot) : nullptr;
}

// Checks map and island together, so a non-null tree also tells the caller that both numbers are
// valid.
NavQuadTree* PathFindingManager::treeOf(int map, int island)
{
    PathFindingMap* m = getMap(map);
    if (!m || island < 0 || island >= m->getQuadTreeManager().getTreeCount())
        return nullptr;
    return m->getQuadTreeManager().getTree(island);
}

// Clears the tool's state and allows searches again. Maps, slots and running searches are left
// alone.
bool PathFindingManager::reset()
{
    m_toolTimer = -1000.0;
    m_toolEnabled = false;
    m_toolClickStep = 0;
    m_toolPolygonPath.clear();
    m_toolClusterPath.clear();
    m_searchesDisabled = false;
    return true;
}

void PathFindingManager::resetObstacles()
{
    for (auto& map : m_maps)
        map->getQuadTreeManager().resetAllObstacles();
}

// Counts active searches at both levels; update returns early under the same condition.
bool PathFindingManager::isIdle()
{
    return m_polygonScheduler.activeCount() == 0 && m_clusterScheduler.activeCount() == 0;
}

// Slots and requests.

int PathFindingManager::createSearchSlots()
{
    auto maxBots = [this] {
        IAISettings* settings = m_services ? m_services->settings() : nullptr;
        return settings ? settings->getMaxNBots() : -1;
    };
    int m = maxBots();
    // Adds one polygon and one cluster slot per four bots, rounded up, and at least two of each.
    // With 10 bots the offsets 0, 4 and 8 give three pairs; with -1 (no settings) 0 and 4 give
    // two. The count is read again after each pair.
    for (int offset = 0; !(offset >= m && offset > 7); offset += 4) {
        auto polygon = std::make_unique<PolygonPathSearch>();
        polygon->maxExpansions = kPolygonMaxExpansions;
        m_polygonScheduler.addSearch(std::move(polygon), kPolygonTreeCapacity, kPolygonBuckets);
        auto cluster = std::make_unique<ClusterPathSearch>();
        cluster->maxExpansions = kClusterMaxExpansions;
        m_clusterScheduler.addSearch(std::move(cluster), kClusterTreeCapacity, kClusterBuckets);
        m = maxBots();
    }
    // This is the bot count last read, not the number of slots made.
    return m;
}

bool PathFindingManager::acquirePolygonSearch(int& slot, int owner)
{
    // While searches are disabled the slot is set to -1, so a caller that ignores the result holds
    // a number that is no slot.
    if (m_searchesDisabled) {
        slot = -1;
        return false;
    }
    return m_polygonScheduler.acquire(slot, owner);
}

void PathFindingManager::releasePolygonSearch(int& slot, int owner)
{
    m_polygonScheduler.release(slot, owner);
}

bool PathFindingManager::acquireClusterSearch(int& slot, int owner)
{
    if (m_searchesDisabled) {
        slot = -1;
        return false;
    }
    return m_clusterScheduler.acquire(slot, owner);
}

void PathFindingManager::releaseClusterSearch(int& slot, int owner)
{
    m_clusterScheduler.release(slot, owner);
}

// This and the next setter reach polygon slots alone; cluster searches keep the limit given in
// createSearchSlots.
void PathFindingManager::setMaxExpansions(int slot, int value)
{
    if (PolygonPathSearch* search = polygonSearch(slot))
        search->maxExpansions = value;
}

void PathFindingManager::setMaxDepth(int slot, int value)
{
    if (PolygonPathSearch* search = polygonSearch(slot))
        search->maxDepth = value;
}

void PathFindingManager::setGoalSet(int slot, const std::vector<int>& polygons)
{
    if (PolygonPathSearch* search = polygonSearch(slot))
        search->map().setGoalSet(std::vector<std::int32_t>(polygons.begin(), polygons.end()));
}

void PathFindingManager::setAllowedClusters(int slot, const std::vector<int>& clusters)
{
    PolygonPathSearch* search = polygonSearch(slot);
    if (!search)
        return;
    std::vector<std::uint16_t> ids;
    ids.reserve(clusters.size());
    // Cluster ids are stored in 16 bits. A larger number would wrap onto another cluster, 70000
    // becoming 4464, so it is dropped.
    for (int cluster : clusters)
        if (cluster >= 0 && cluster <= 0xFFFF)
            ids.push_back(static_cast<std::uint16_t>(cluster));
    search->map().setPendingAllowedClusters(std::move(ids));
}

void PathFindingManager::setVehicleCostFlag(int slot, bool on)
{
    if (PolygonPathSearch* search = polygonSearch(slot))
        search->map().setVehicleCostFlag(on);
}

// An unknown slot reads as Failed, so a loop waiting while the state is Running ends.
int PathFindingManager::getSearchState(int slot)
{
    PolygonPathSearch* search = polygonSearch(slot);
    return search ? search->state : Failed;
}

// Setting Idle lets a finished or failed slot take a new search at its next requestPolygonPath.
void PathFindingManager::setSearchState(int slot, int state)
{
    if (PolygonPathSearch* search = polygonSearch(slot))
        search->state = static_cast<SearchState>(state);
}

void PathFindingManager::setSearchIsland(int slot, int map, int island)
{
    PolygonPathSearch* search = polygonSearch(slot);
    NavQuadTree* tree = treeOf(map, island);
    if (search && tree)
        search->map().setTree(tree);
}

// Prices an existing path without searching. The slot's map stays set to the given tree
// afterwards. A bad slot, map or island gives 0, which cannot be told from a path that costs
// nothing.
float PathFindingManager::getPathCost(int slot, int map, int island, const PolygonPath& path)
{
    PolygonPathSearch* search = polygonSearch(slot);
    NavQuadTree* tree = treeOf(map, island);
    if (!search || !tree)
        return 0.0f;
    search->map().setTree(tree);
    return search->map().pathCost(path);
}

// Meant to be called repeatedly with the same slot: the first call on an idle slot starts the
// search, later ones report Running and then fill the path. Once a search exists the polygons and
// points are not looked at, so different ones still get the old search's answer.
int PathFindingManager::requestPolygonPath(int slot, int map, int island, int startPolygon, const math::Vec3& start,
                                           int goalPolygon, const math::Vec3& goal, int kind, PolygonPath& path)
{
    PolygonPathSearch* search = polygonSearch(slot);
    if (!search)
        return 4;
    if (const int answer = answerOfSearch(*search, path); answer != Idle)
        return answer;
    // The -1 tests come after the state answer, so a finished search can still be collected with
    // no polygons given.
    if (island == -1 || startPolygon == -1 || goalPolygon == -1)
        return 4;
    return startPolygonSearch(slot, map, island, startPolygon, start, goalPolygon, goal, kind, path);
}

// Differs from requestPolygonPath in that a slot whose search ended without a path is reset and
// searched again instead of repeating its failure.
int PathFindingManager::startPolygonSearch(int slot, int map, int island, int startPolygon, const math::Vec3& start,
                                           int goalPolygon, const math::Vec3& goal, int kind, PolygonPath& path)
{
    PolygonPathSearch* search = polygonSearch(slot);
    if (!search)
        return 4;
    if (search->state == Running)
        return Running;
    if (search->state == Found) {
        search->buildResult(path);
        return Found;
    }
    NavQuadTree* tree = treeOf(map, island);
    // Both polygon numbers must lie in the tree before nodes are made from them.
    if (!tree || !polygonsInTree(*tree, startPolygon, goalPolygon))
        return 4;
    path.island = island;
    // The nodes of the last search go back to the pool first.
    search->reset();
    PolygonSearchMap& searchMap = search->map();
    // The tree and cost table of this request are set before makeNode is called, so no node is
    // made against the previous ones.
    searchMap.setTree(tree);
    searchMap.setCostTable(costTableOf(kind));
    return startBetween(*search, [&] { return searchMap.makeNode(startPolygon, start); },
                        [&] { return searchMap.makeNode(goalPolygon, goal); });
}

// Follows the same start, poll and collect pattern as requestPolygonPath, but searches between the
// clusters that hold the two polygons.
int PathFindingManager::requestClusterPath(int slot, int map, int island, int startPolygon, const math::Vec3& start,
                                           int goalPolygon, const math::Vec3& goal, int kind, NavPath& path)
{
    ClusterPathSearch* search = clusterSearch(slot);
    if (!search)
        return 4;
    if (const int answer = answerOfSearch(*search, path); answer != Idle)
        return answer;
    NavQuadTree* tree = treeOf(map, island);
    if (!tree || !polygonsInTree(*tree, startPolygon, goalPolygon))
        return 4;
    // Indexing the map directly is allowed because treeOf has already checked map and island.
    const ClusterGraph* graph = m_maps[map]->getQuadTreeManager().getClusterGraph(island);
    const int startCluster = tree->getPolygons()[startPolygon].cluster;
    const int goalCluster = tree->getPolygons()[goalPolygon].cluster;
    // An island may have no graph, and a polygon's cluster may lie beyond the graph's count;
    // neither can be searched.
    if (!graph || startCluster >= graph->getClusterCount() || goalCluster >= graph->getClusterCount())
        return 4;
    path.island = island;
    path.vehicleClass = map;
    // The cost class stored here is also the one the search uses below, so the path records the
    // costs it was found with.
    path.mapRef = getCostClass(map, kind);
    search->reset();
    ClusterSearchMap& searchMap = search->map();
    searchMap.setGraph(graph);
    searchMap.setPositions(start, goal);
    searchMap.setCostClass(static_cast<std::uint16_t>(path.mapRef));
    return startBetween(*search, [&] { return searchMap.makeNode(startCluster); },
                        [&] { return searchMap.makeNode(goalCluster); });
}

void PathFindingManager::update(double budget)
{
    IQVTimer& timer = clock();
    const double t0 = timer.getRealTime();
    const int clusters = m_clusterScheduler.activeCount();
    const int polygons = m_polygonScheduler.activeCount();
    // Besides saving work, this keeps the division below from dividing by zero.
    if (clusters + polygons == 0)
        return;
    m_clusterScheduler.run(budget * clusters / (polygons + clusters), timer);
    m_polygonScheduler.run(t0 + budget - timer.getRealTime(), timer);
}

// Queries.

bool PathFindingManager::isValidPosition(int map, int kind, const math::Vec3& point, bool ignoreMaterials,
                                         float& height)
{
    // A negative map accepts every point and leaves height unwritten.
    if (map < 0)
        return true;
    PathFindingMap* m = getMap(map);
    const MaterialCostTable* table = costTableOf(kind);
    if (!m || !table)
        return false;
    int polygon = -1;
    const int island = m->getQuadTreeManager().findIsland(point, polygon, *table, toleranceOf(kind), &height);
    if (island < 0 || polygon < 0)
        return false;
    // Material 5 makes a position invalid unless the caller ignores materials, as the debug tool
    // does.
    return ignoreMaterials || m->getQuadTreeManager().getTree(island)->getMaterial(polygon) != 5;
}

// Tries the caller's last known polygon first, which spares the search over the islands while a
// point stays on it. Without a map or cost table it returns before writing polygon or island.
bool PathFindingManager::findPolygonWithHint(const math::Vec3& point, int map, int& polygon, int& island,
                                             int hintPolygon, int hintIsland, int kind, float& height)
{
    PathFindingMap* m = getMap(map);
    const MaterialCostTable* table = costTableOf(kind);
    if (!m || !table)
        return false;
    const QuadTreeManager& trees = m->getQuadTreeManager();
    // The island is checked before its tree is read, and the polygon against that tree's count, so
    // a stale hint just leads to the full lookup.
    if (hintIsland >= 0 && hintIsland < trees.getTreeCount() && hintPolygon >= 0 &&
        hintPolygon < trees.getTree(hintIsland)->getPolygonCount() &&
        trees.getTree(hintIsland)->isPointOnPolygon(point, hintPolygon, toleranceOf(kind), &height, table)) {
        polygon = hintPolygon;
        island = hintIsland;
        return true;
    }
    int found = -1;
    const int at = trees.findIsland(point, found, *table, toleranceOf(kind), &height);
    island = at;
    // Without an island the polygon is set to -1 too, so the two outputs never disagree.
    polygon = at >= 0 ? found : -1;
    return island >= 0 && polygon >= 0;
}

// Walks from start to end in equal steps and stops at the first sample on the mesh, leaving that
// sample in point. When nothing is hit, point ends one step beyond the last sample.
bool PathFindingManager::findFirstPointOnMesh(int& polygon, int& island, math::Vec3& point, int map,
                                              const math::Vec3& start, const math::Vec3& end, int samples, int kind)
{
    polygon = -1;
    island = -1;
    PathFindingMap* m = getMap(map);
    const MaterialCostTable* table = costTableOf(kind);
    if (!m || !table || samples <= 0)
        return false;
    math::Vec3 step = end - start;
    // Both ends are samples: 5 samples over 8 units test 0, 2, 4, 6 and 8. A single sample tests
    // the start alone and must skip this division by zero.
    if (samples >= 2)
        step = step / static_cast<float>(samples - 1);
    point = start;
    for (int i = 0; i < samples; ++i) {
        int found = -1;
        const int at = m->getQuadTreeManager().findIsland(point, found, *table, toleranceOf(kind));
        if (at >= 0 && found >= 0) {
            polygon = found;
            island = at;
            return true;
        }
        point += step;
    }
    return false;
}

bool PathFindingManager::getPortalPoint(int map, int island, int costClass, int cluster, int column,
                                        math::Vec3& position, int& polygon)
{
    PathFindingMap* m = getMap(map);
    if (!m || island < 0 || island >= m->getQuadTreeManager().getTreeCount() || costClass < 0 || column < 0)
        return false;
    const ClusterGraph* graph = m->getQuadTreeManager().getClusterGraph(island);
    if (!graph || cluster < 0 || cluster >= graph->getClusterCount())
        return false;
    const NavCluster& c = graph->getClusters()[cluster];
    // Portals lie in one row per cost class within a cluster. With firstPortal 40, 6 portals per
    // class, class 2 and column 3 the index is 40 + 12 + 3 = 55.
    const long index = static_cast<long>(c.firstPortal) + static_cast<long>(c.portalsPerClass) * costClass + column;
    // Without the column test, column 6 in that example would give 58, the first portal of class
    // 3.
    if (column >= c.portalsPerClass || index >= graph->getPortalCount())
        return false;
    const NavPortal& portal = graph->getPortals()[static_cast<std::size_t>(index)];
    position = positionOf(portal);
    polygon = portal.polygon;
    return true;
}

// Maps.

bool PathFindingManager::isAcceptableMapName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxMapNameLength)
        return false;
    // Any ".." is refused, even inside a name such as "a..b".
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
        name.find("..") != std::string::npos)
        return false;
    // Read as unsigned so that bytes above 0x7F pass; as negative signed values they would count
    // as below 0x20.
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

bool PathFindingManager::createMap(const std::string& name)
{
    // A name already in use also clears the active map, while the refusals below leave it as it
    // was.
    if (getMapIndex(name) != -1) {
        m_activeMap = nullptr;
        return false;
    }
    if (!isAcceptableMapName(name)) {
        QV_LOG << "Error: createMap: map name refused (1 to 63 bytes without \"/\", \"\\\", \"..\" or control "
                  "characters)";
        return false;
    }
    if (getMapCount() >= kMaxMaps) {
        QV_LOG << "Error: createMap " << name << ": at most " << kMaxMaps << " maps";
        return false;
    }
    // A map's index is its position in m_maps, and the two must stay equal because callers pass
    // that index back.
    const int index = getMapCount();
    m_maps.push_back(std::make_unique<PathFindingMap>(name, index));
    // The raw pointer survives growth of the vector, since the vector holds owning pointers and
    // the maps themselves do not move.
    m_activeMap = m_maps.back().get();
    return true;
}

// An unknown name leaves no map active rather than keeping the previous one.
void PathFindingManager::setActiveMap(const std::string& name)
{
    const int index = getMapIndex(name);
    m_activeMap = index == -1 ? nullptr : m_maps[static_cast<std::size_t>(index)].get();
}

std::string PathFindingManager::getActiveMapName()
{
    return m_activeMap ? m_activeMap->getName() : std::string("* NO ACTIVE MAPPROPERTIES *");
}

void PathFindingManager::setTraceMap(const std::string& name)
{
    const int index = getMapIndex(name);
    m_traceMap = index == -1 ? kNoTraceMap : index;
}

std::string PathFindingManager::getTraceMapName()
{
    return isValidMapIndex(m_traceMap) ? m_maps[m_traceMap]->getName() : std::string("* NO ACTIVE TRACE MAP*");
}

std::string PathFindingManager::getMapName(int map)
{
    if (map < 0 || !isValidMapIndex(map))
        return "No Map";
    return m_maps[map]->getName();
}

int PathFindingManager::getMapIndex(const std::string& name)
{
    // At most kMaxMaps names, most of them of other lengths: a walk beats
    // an ordered index's string comparisons.
    for (std::size_t i = 0; i < m_maps.size(); ++i) {
        if (m_maps[i]->getName() == name)
            return static_cast<int>(i);
    }
    return -1;
}

// Names are separated by newlines with none at the end; no maps give an empty string.
std::string PathFindingManager::getMapList()
{
    std::string list;
    for (std::size_t i = 0; i < m_maps.size(); ++i) {
        if (i > 0)
            list += '\n';
        list += m_maps[i]->getName();
    }
    return list;
}

void PathFindingManager::saveQuadTrees()
{
    const std::string folder = m_services ? m_services->levelFolder() : std::string();
    // Without the level's folder the files would land beside the program.
    if (folder.empty()) {
        // With no maps there is nothing to lose, so the missing folder is not reported.
        if (!m_maps.empty())
            QV_LOG << "Error: saveQuadTrees: the game names no level folder; nothing written";
        return;
    }
    for (auto& map : m_maps)
        map->saveQuadTrees(folder);
}

// Unlike saving, an empty folder name is passed on to each map. The services are told once, after
// the last map's load has returned.
void PathFindingManager::loadQuadTrees()
{
    const std::string folder = m_services ? m_services->levelFolder() : std::string();
    IAIMineManager* mines = m_services ? m_services->mineManager() : nullptr;
    for (int i = 0; i < getMapCount(); ++i)
        m_maps[i]->loadQuadTrees(folder, mines, isFirstOtherMap(i));
    if (m_services)
        m_services->navigationLoaded();
}

void PathFindingManager::buildCostClasses()
{
    IAISettings* settings = m_services ? m_services->settings() : nullptr;
    if (!settings)
        return;
    for (auto& map : m_maps)
        map->buildCostClasses(*settings);
}

// A missing map gives 0, which is also a valid class number, so callers that care must check the
// map first.
int PathFindingManager::getCostClass(int map, int kind)
{
    PathFindingMap* m = getMap(map);
    return m ? m->getCostClass(kind) : 0;
}

// Obstacles.

void PathFindingManager::addObstacle(int& id, int passableWhenInactive, const math::Vec3& boxMin,
                                     const math::Vec3& boxMax, const float matrix[16])
{
    // One id serves the obstacle in every map, so the calls below take no map. The counter moves
    // on with each obstacle, and a map created later does not receive earlier ones.
    id = m_obstacleCounter++;
    for (auto& map : m_maps)
        map->getQuadTreeManager().addObstacle(id, passableWhenInactive, boxMin, boxMax, matrix);
}

void PathFindingManager::applyObstacle(int id)
{
    for (auto& map : m_maps)
        map->getQuadTreeManager().applyObstacle(id);
}

void PathFindingManager::resetObstacle(int id)
{
    for (auto& map : m_maps)
        map->getQuadTreeManager().resetObstacle(id);
}

void PathFindingManager::restoreObstacle(int id)
{
    for (auto& map : m_maps)
        map->getQuadTreeManager().restoreObstacle(id);
}

// The debug path tool's switches.

void PathFindingManager::setToolPathfinding(bool on)
{
    m_toolEnabled = on;
    // Switching off drops the polygon path and any half-made pick, so the tool begins with a start
    // when enabled again.
    if (!on) {
        m_toolPolygonPath.clear();
        m_toolClickStep = 0;
    }
}

// Without settings the kind becomes -1, which getToolMap places on map 1.
void PathFindingManager::setPathfindingDebugToolVehicle(const std::string& name)
{
    IAISettings* settings = m_services ? m_services->settings() : nullptr;
    m_toolVehicleKind = settings ? settings->getVehicleTypeIndex(name) : -1;
}

std::string PathFindingManager::getPathfindingDebugToolVehicle()
{
    IAISettings* settings = m_services ? m_services->settings() : nullptr;
    return settings ? settings->getVehicle(m_toolVehicleKind) : std::string();
}

// Portal costs.

int PathFindingManager::getCostClassCount(int map)
{
    PathFindingMap* m = getMap(map);
    return m ? m->getClusterCostVehicleCount() : 0;
}

// Goes from the class to a vehicle kind that stands for it, then to that kind's table. Null when
// any link is missing.
const MaterialCostTable* PathFindingManager::getCostClassTable(int map, int costClass)
{
    PathFindingMap* m = getMap(map);
    IAISettings* settings = m_services ? m_services->settings() : nullptr;
    if (!m || !settings || !m->isValidCostClass(costClass))
        return nullptr;
    const int kind = m->getClusterCostVehicleKind(costClass, *settings);
    return kind >= 0 ? costTableOf(kind) : nullptr;
}

// Checks a portal pair and readies the slot without starting a search. False means no path is
// possible, with cost left at -1 and the slot's settings untouched.
bool PathFindingManager::preparePortalRequest(int slot, int map, int island, const NavPortal& from,
                                              const NavPortal& to, int costClass,
                                              const std::vector<int>& allowedClusters, int& kind,
                                              const MaterialCostTable*& table, float& cost)
{
    // This path is shared by all portal requests. It is emptied, filled and read within one call,
    // so several slots can take turns with it.
    m_portalCostPath.clear();
    PathFindingMap* m = getMap(map);
    IAISettings* settings = m_services ? m_services->settings() : nullptr;
    kind = m && settings ? m->getClusterCostVehicleKind(costClass, *settings) : -1;
    table = kind >= 0 ? costTableOf(kind) : nullptr;
    NavQuadTree* tree = treeOf(map, island);
    cost = -1.0f;
    // The bounds are checked before the materials are read by polygon number in the next test.
    if (!table || !tree || from.polygon < 0 || to.polygon < 0 || from.polygon >= tree->getPolygonCount() ||
        to.polygon >= tree->getPolygonCount())
        return false;
    if (!table->isPassable(tree->getMaterial(from.polygon)) || !table->isPassable(tree->getMaterial(to.polygon)))
        return false;
    setAllowedClusters(slot, allowedClusters);
    // The flag is switched on for maps other than 0 and not switched off here, so on map 0 the
    // slot keeps what it had.
    if (map != 0)
        setVehicleCostFlag(slot, true);
    return true;
}

// Turns a search's answer into a cost: -1 when no path was found, else the path's own cost or an
// estimate.
float PathFindingManager::portalCostOf(int result, int map, int island, const NavPortal& from,
                                       const math::Vec3& fromPoint, const math::Vec3& toPoint,
                                       const MaterialCostTable* table)
{
    if (result != Found)
        return -1.0f;
    if (m_portalCostPath.cost != 0.0f)
        return m_portalCostPath.cost;
    const NavQuadTree* tree = treeOf(map, island);
    // A found path can carry cost 0, which would make the link free. The straight distance times
    // the cost of the first polygon's material is used instead: portals 5 units apart at cost 1.5
    // give 7.5.
    return (toPoint - fromPoint).length() * table->getCost(tree->getMaterial(from.polygon));
}

// The polled form: false means still searching, so call again with the same slot and pair. True
// means cost is final, with -1 for no path. The slot then stays Found or failed, and must be set
// back before another pair is asked for.
bool PathFindingManager::computePortalCost(int slot, int map, int island, const NavPortal& from, const NavPortal& to,
                                           int costClass, const std::vector<int>& allowedClusters, float& cost)
{
    int kind = -1;
    const MaterialCostTable* table = nullptr;
    if (!preparePortalRequest(slot, map, island, from, to, costClass, allowedClusters, kind, table, cost))
        return true;
    const math::Vec3 fromPoint = positionOf(from), toPoint = positionOf(to);
    const int result =
        requestPolygonPath(slot, map, island, from.polygon, fromPoint, to.polygon, toPoint, kind, m_portalCostPath);
    if (result == Running)
        return false;
    cost = portalCostOf(result, map, island, from, fromPoint, toPoint, table);
    return true;
}

// The blocking form. False means just that no slot was free; an unreachable pair returns true with
// cost -1.
bool PathFindingManager::computePortalCostNow(int map, int island, const NavPortal& from, const NavPortal& to,
                                              int costClass, const std::vector<int>& allowedClusters, float& cost)
{
    cost = -1.0f;
    int slot = -1;
    if (!acquirePolygonSearch(slot, kBlockingCostOwner)) {
        QV_LOG << "Error: portal cost on map " << map << " island " << island << ": no search slot is free";
        return false;
    }
    int kind = -1;
    const MaterialCostTable* table = nullptr;
    if (preparePortalRequest(slot, map, island, from, to, costClass, allowedClusters, kind, table, cost)) {
        const math::Vec3 fromPoint = positionOf(from), toPoint = positionOf(to);
        int result = requestPolygonPath(slot, map, island, from.polygon, fromPoint, to.polygon, toPoint, kind,
                                        m_portalCostPath);
        if (result != Found) {
            PolygonPathSearch* search = polygonSearch(slot);
            // The loop has no cap of its own and relies on the search ending. Progress is reported
            // after each run, since a single pair can take many of them.
            while (search->state == Running) {
                m_polygonScheduler.run(kBlockingBudget, clock());
                if (m_services)
                    m_services->reportProgress();
            }
            // The first request only started the search, so the path is still empty; this one
            // fills it.
            result = requestPolygonPath(slot, map, island, from.polygon, fromPoint, to.polygon, toPoint, kind,
                                        m_portalCostPath);
        }
        cost = portalCostOf(result, map, island, from, fromPoint, toPoint, table);
    }
    // Reached whether or not the pair passed its checks, so the slot acquired above is released on
    // both ways.
    releasePolygonSearch(slot, kBlockingCostOwner);
    if (m_services)
        m_services->reportProgress();
    return true;
}

} // namespace ai
