/*
 * Registers the path-finding commands under two lookups, the manager and its active map. Small
 * wrappers stand between the console and the map where a setter's answer has to be dropped or
 * where the work belongs to the manager. Some map commands act on the manager without testing it,
 * which holds only because the map lookup can succeed solely through an existing manager.
 */
#include "AI/Console/AIPathFindingCommands.h"

#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "IO/Console/ConsoleBinding.h"

#include <string>

namespace ai {

namespace {

PathFindingManager* pathFindingManager()
{
    return PathFindingManager::instance();
}

// Looks the map up on each call, so a handler acts on the map active at that moment; null means no
// manager or no active map.
PathFindingMap* activePathFindingMap()
{
    PathFindingManager* m = pathFindingManager();
    return m ? m->getActiveMap() : nullptr;
}

// The map's setters answer whether they took the value; a command has no
// answer to give for them (a value that does not read is 0 already, with
// the console's warning).
void setMaxSlope(float degrees)
{
    // The void return type is what drops the map's answer, and the test makes the call do nothing
    // when no map is active. The setters below follow the same pattern.
    if (PathFindingMap* map = activePathFindingMap())
        map->setMaxSlope(degrees);
}
void setHeadClearance(float value)
{
    if (PathFindingMap* map = activePathFindingMap())
        map->setHeadClearance(value);
}
void setAllowedThresholdHeight(float value)
{
    if (PathFindingMap* map = activePathFindingMap())
        map->setAllowedThresholdHeight(value);
}
void setRadius(float value)
{
    if (PathFindingMap* map = activePathFindingMap())
        map->setRadius(value);
}
void setAllowedHeightDiff(float value)
{
    if (PathFindingMap* map = activePathFindingMap())
        map->setAllowedHeightDiff(value);
}
void addVehicleForClusterCost(const std::string& vehicle)
{
    if (PathFindingMap* map = activePathFindingMap())
        map->addVehicleForClusterCost(vehicle);
}
// Asks the manager rather than the map, although it is registered as a map command and so needs an
// active map as well.
void drawClusterNeighbourIndices(math::Vec3 point)
{
    if (PathFindingManager* m = pathFindingManager())
        m->drawClusterNeighbourIndices(point);
}
void unloadDebugMeshes()
{
    // Unloading goes straight to the active map's debug meshes, whereas the build and load
    // commands go through the manager.
    if (PathFindingMap* map = activePathFindingMap())
        map->getDebugMeshes().unloadDebugMeshes();
}
void unloadDebugClusterMeshes()
{
    if (PathFindingMap* map = activePathFindingMap())
        map->getDebugMeshes().unloadDebugClusterMeshes();
}
int getPolygonDebug(math::Vec3 point)
{
    PathFindingManager* m = pathFindingManager();
    // Without a manager the answer is -1; otherwise the manager's result is passed on unchanged.
    return m ? m->getPolygonDebug(point) : -1;
}
void drawDynamicAIObjects()
{
    if (PathFindingManager* m = pathFindingManager())
        m->drawDynamicAIObjects();
}

} // namespace

void buildAIPathFindingCommands(io::ConsoleMethodList& list)
{
    using M = PathFindingManager;
    using P = PathFindingMap;
    io::ConsoleCommandBuilder builder(list);
    builder.object("AIPathFinding", 2, 0);
    // The function itself is handed over, not its result, so the manager need not exist yet when
    // the list is built.
    const auto pathFinding = builder.on(&pathFindingManager);
    pathFinding.method("createMap", &M::createMap);
    pathFinding.property("activeMap", &M::getActiveMapName, &M::setActiveMap);
    pathFinding.property("traceMap", &M::getTraceMapName, &M::setTraceMap);
    pathFinding.method("getMapList", &M::getMapList);

    // Commands bound here need an active map. The "map." prefix is written out in every name, so a
    // new command has to carry it too.
    const auto map = builder.on(&activePathFindingMap);
    map.property("map.maxSlope", &P::getMaxSlope, &setMaxSlope);
    map.property("map.headClearance", &P::getHeadClearance, &setHeadClearance);
    map.property("map.allowedThresholdHeight", &P::getAllowedThresholdHeight, &setAllowedThresholdHeight);
    map.property("map.radius", &P::getRadius, &setRadius);
    map.property("map.allowedHeightDiff", &P::getAllowedHeightDiff, &setAllowedHeightDiff);
    map.property("map.minPolygonsInLeaf", &P::getMinPolygonsInLeaf, &P::setMinPolygonsInLeaf);
    map.property("map.maxDepthInTree", &P::getMaxDepthInTree, &P::setMaxDepthInTree);
    map.method("map.addVehicleForClusterCost", &addVehicleForClusterCost);
    map.method("map.draw", &P::draw);
    map.method("map.undraw", &P::undraw);
    map.method("map.drawCluster", &P::drawCluster);
    map.method("map.undrawCluster", &P::undrawCluster);
    map.method("map.drawClusterNeighbourIndices", &drawClusterNeighbourIndices);
    // Following the manager pointer untested relies on the map lookup, which yields a map only
    // when the manager exists. Bound under a lookup without that guarantee, this could dereference
    // null.
    map.method("map.buildDebugMeshes", [] { pathFindingManager()->buildDebugMeshes(); });
    map.method("map.buildDebugClusterMeshes", [] { pathFindingManager()->buildDebugClusterMeshes(); });
    map.method("map.loadGTSDebugMeshes", [] { pathFindingManager()->loadGTSDebugMeshes(); });
    map.method("map.unloadDebugMeshes", &unloadDebugMeshes);
    map.method("map.unloadDebugClusterMeshes", &unloadDebugClusterMeshes);
    map.method("map.recalculatePortalCosts", [] { pathFindingManager()->recalculateActiveMapPortalCosts(); });
    map.method("map.getPolygonDebug", &getPolygonDebug);
    // Shares its name with loadQuadTrees below except for the prefix: this one loads for the
    // active map and needs one, the other needs only the manager.
    map.method("map.loadQuadTrees", [] { pathFindingManager()->loadActiveMapQuadTrees(); });

    // Back to the manager lookup, so these work with no map active. Their place after the map
    // commands fixes their place in the list.
    pathFinding.method("saveQuadTrees", &M::saveQuadTrees);
    pathFinding.method("loadQuadTrees", &M::loadQuadTrees);
    pathFinding.method("loadGTSData", &M::loadGTSData);
    pathFinding.method("exportGTSMeshes", &M::exportGTSMeshes);
    pathFinding.method("exportGTSMeshesWithinBoundary", &M::exportGTSMeshesWithinBoundary);
    pathFinding.property("maxWaterDepth", &M::getMaxWaterDepth, &M::setMaxWaterDepth);
    pathFinding.method("drawDynamicAIObjects", &drawDynamicAIObjects);
}

} // namespace ai
