// The path-finding manager's navigation data as the level's AI scripts
// handle it: building every map from the generator's output, loading one
// map's files, the export for the generator, and the debug meshes and lines
// of the active map.

#include "AI/AIPathFinding/NavMesh/NavMeshExport.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/PathFindingServices.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAISettings.h"
#include "AI/Interface/IDPStaticCreator.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/MaterialCostTable.h"
#include "Core/DebugMessage.h"

#include <array>

namespace ai {

namespace {

// The colours are packed with alpha in the top byte, then red, green and blue, as the red and
// yellow values show.
constexpr std::uint32_t kProbeGreen = 0xFF00FF00u;
constexpr std::uint32_t kProbeRed = 0xFFFF0000u;
constexpr std::uint32_t kBoxYellow = 0xFFFFFF00u;
constexpr float kProbeLineLifetime = 0.1f;
// The vehicle kinds whose cost tables the polygon probe uses: infantry on
// map 0, the ground vehicle kind on the others.
constexpr int kProbeInfantryKind = 3;
// A kind picks the cost table and not the map: the probes take the kind from the active map's
// index, so map 0 is probed with kind 3 and the others with kind 2.
constexpr int kProbeVehicleKind = 2;

// Copies the limits of one map into the exporter's form. Without a map the mover keeps its default
// values, so an export still runs when the manager has fewer than two maps.
NavExportMover moverOf(const PathFindingMap* map)
{
    NavExportMover mover;
    if (!map)
        return mover;
    mover.maxSlope = map->getMaxSlope();
    mover.radius = map->getRadius();
    mover.headClearance = map->getHeadClearance();
    mover.allowedThresholdHeight = map->getAllowedThresholdHeight();
    return mover;
}

} // namespace

// Goes by the map's name, not by its index. With maps named "Infantry", "A" and "B" it holds for
// index 1 alone; with no other map it holds for none. The result is handed to the map when it
// builds or loads its trees.
bool PathFindingManager::isFirstOtherMap(int map)
{
    for (int i = 0; i < getMapCount(); ++i)
        if (m_maps[i]->getName() != "Infantry")
            return i == map;
    return false;
}

// Builds the maps in index order after preparing what their portal cost search needs. A map that
// can't be built is logged and the loop goes on, so one bad file doesn't cost the level its other
// maps.
void PathFindingManager::loadGTSData()
{
    const std::string folder = m_services ? m_services->levelFolder() : std::string();
    IAIMineManager* mines = m_services ? m_services->mineManager() : nullptr;
    IAIObjectEnvironment* environment = m_services ? m_services->environment() : nullptr;
    // Portal costs are searched with the polygon slots and the maps' cost
    // classes.
    buildCostClasses();
    // Slots are made once; a second load finds them there and keeps them, together with whatever
    // searches hold them.
    if (m_polygonScheduler.slotCount() == 0)
        createSearchSlots();
    for (int i = 0; i < getMapCount(); ++i) {
        PathFindingMap& map = *m_maps[i];
        // The manager passes itself along because the map runs its portal cost searches through
        // it, which is why cost classes and slots have to exist before this loop.
        if (!map.buildFromGTS(folder, environment, *this, mines, isFirstOtherMap(i)))
            QV_LOG << "Error: loadGTSData: map " << map.getName() << " was not built from "
                   << QuadTreeManager::toolFilePath(folder, map.getName(), ".qti");
    }
    // Sent once after the loop and also when some map failed, so a listener can't take it as proof
    // that every map is there.
    if (m_services)
        m_services->navigationLoaded();
}

// Reloads the files of the active map alone. Unlike loadGTSData it prepares neither cost classes
// nor search slots and hands over no environment, since nothing is built here.
void PathFindingManager::loadActiveMapQuadTrees()
{
    if (!m_activeMap)
        return;
    const std::string folder = m_services ? m_services->levelFolder() : std::string();
    IAIMineManager* mines = m_services ? m_services->mineManager() : nullptr;
    m_activeMap->loadQuadTrees(folder, mines, isFirstOtherMap(m_activeMap->getIndex()));
    if (m_services)
        m_services->navigationLoaded();
}

bool PathFindingManager::exportGTSMeshes()
{
    return exportGTS(nullptr, nullptr);
}

bool PathFindingManager::exportGTSMeshesWithinBoundary(const math::Vec2& corner1, const math::Vec2& corner2)
{
    return exportGTS(&corner1, &corner2);
}

// The shared body of both exports. The corners are pointers so that null can mean the whole level;
// the boundary counts when both are given.
bool PathFindingManager::exportGTS(const math::Vec2* corner1, const math::Vec2* corner2)
{
    const std::string folder = m_services ? m_services->levelFolder() : std::string();
    IAIObjectEnvironment* environment = m_services ? m_services->environment() : nullptr;
    IAITerrain* terrain = m_services ? m_services->terrain() : nullptr;
    // Checked before anything is collected. A non-null environment also proves that m_services is
    // set, which the unguarded call for the key points below relies on.
    if (folder.empty() || !environment || !terrain) {
        QV_LOG << "Error: exportGTSMeshes: the level's folder, objects or terrain are not available";
        return false;
    }
    NavExportSettings settings;
    // Map 0 supplies the infantry limits and map 1 the vehicle limits; further maps have no
    // influence on the export.
    settings.infantry = moverOf(getMap(0));
    settings.vehicle = moverOf(getMap(1));
    settings.maxWaterDepth = m_maxWaterDepth;
    std::vector<math::Vec3> keyPoints;
    m_services->infantryKeyPoints(keyPoints);
    // The ai:: prefix is needed: inside the class the plain name would find the member function of
    // the same name, which takes other arguments.
    if (corner1 && corner2)
        return ai::exportGTSMeshesWithinBoundary(folder, keyPoints, *environment, *terrain, settings, *corner1,
                                                 *corner2);
    return ai::exportGTSMeshes(folder, keyPoints, *environment, *terrain, settings);
}

// Draws the box edges of the mobile objects and returns how many lines were asked for. The count
// grows even when there is no line creator, so it tells how many objects were found: three mobile
// objects give 36.
int PathFindingManager::drawDynamicAIObjects()
{
    IAIObjectEnvironment* environment = m_services ? m_services->environment() : nullptr;
    IDPStaticCreator* lines = m_services ? m_services->debugLines() : nullptr;
    if (!environment)
        return 0;
    std::vector<IAIObject*> objects;
    environment->collectAllAIObjects(objects, nullptr);
    int asked = 0;
    for (IAIObject* object : objects) {
        if (!object || !object->hasMobile())
            continue;
        // The box about the object's position that its bounding radius spans.
        const math::Vec3 centre = object->getPosition();
        const float r = object->getBoundingRadius();
        std::array<math::Vec3, 8> corner;
        for (int i = 0; i < 8; ++i)
            corner[i] = math::Vec3(centre.x + (i & 1 ? r : -r), centre.y + (i & 2 ? r : -r),
                                   centre.z + (i & 4 ? r : -r));
        // Bits 0, 1 and 2 of a corner's index choose the sign of x, y and z, so two corners whose
        // indices differ in one bit share an edge.
        for (int a = 0; a < 8; ++a)
            for (int bit = 1; bit < 8; bit <<= 1) {
                // Takes each edge from the end whose bit is clear. Corner 1 gives 1-3 and 1-5 but
                // not 1-0, which corner 0 has drawn; this leaves 12 edges instead of 24.
                if (a & bit)
                    continue;
                ++asked;
                if (lines)
                    lines->createLine(kProbeLineLifetime, kBoxYellow, corner[a], corner[a | bit]);
            }
    }
    return asked;
}

// Returns the index of the polygon under the point on the active map, or -1, and draws the answer.
// The index is relative to its island, which isn't returned.
int PathFindingManager::getPolygonDebug(const math::Vec3& point)
{
    if (!m_activeMap)
        return -1;
    const bool infantry = m_activeMap->getIndex() == 0;
    const float tolerance = infantry ? 2.5f : 5.0f;
    const MaterialCostTable* table = costTableOf(infantry ? kProbeInfantryKind : kProbeVehicleKind);
    // Stands in when the kind has no cost table, so that the probe can still look for a polygon.
    const MaterialCostTable fallback;
    IDPStaticCreator* lines = m_services ? m_services->debugLines() : nullptr;
    const QuadTreeManager& trees = m_activeMap->getQuadTreeManager();
    int polygon = -1;
    float heightDiff = 0.0f;
    const int island = trees.findIsland(point, polygon, table ? *table : fallback, tolerance, &heightDiff);
    if (island < 0) {
        // A miss is shown by a red line straight down from the point, 5.01 long on every map,
        // whatever tolerance the search used.
        if (lines)
            lines->createLine(kProbeLineLifetime, kProbeRed, point, math::Vec3(point.x, point.y - 5.0f - 0.01f, point.z));
        return -1;
    }
    const math::Vec3 normal = trees.getTree(island)->getPolygonNormal(polygon);
    // heightDiff leads from the point to the surface, and 0.01 lifts the foot just above it. A
    // point at height 10 with a difference of -0.4 puts the foot at 9.61.
    const math::Vec3 foot(point.x, point.y + heightDiff + 0.01f, point.z);
    if (lines) {
        // The green line follows the polygon's normal and the red one goes the opposite way, so a
        // polygon that faces down shows its green line below the surface.
        lines->createLine(kProbeLineLifetime, kProbeGreen, foot, foot + normal);
        lines->createLine(kProbeLineLifetime, kProbeRed, foot, foot - normal);
    }
    return polygon;
}

// Returns the debug meshes' own result, or 0 without an active map or a random generator.
int PathFindingManager::drawClusterNeighbourIndices(const math::Vec3& point)
{
    AIRandomGenerator* random = m_services ? m_services->random() : nullptr;
    if (!m_activeMap || !random)
        return 0;
    const MaterialCostTable* table = costTableOf(m_activeMap->getIndex() == 0 ? kProbeInfantryKind : kProbeVehicleKind);
    const MaterialCostTable fallback;
    return m_activeMap->getDebugMeshes().showPolygonDebug(m_activeMap->getQuadTreeManager(), point,
                                                          table ? *table : fallback, *random);
}

namespace {

// Wraps the environment's test as a callable. It captures the bare pointer, so the callable must
// not be used after the environment is gone; without an environment the test is empty.
NavCombatAreaTest combatAreaTest(IAIObjectEnvironment* environment)
{
    if (!environment)
        return {};
    return [environment](const math::Vec3& point) { return environment->isInsideCombatArea(point); };
}

} // namespace

// Loads the debug meshes from the level folder for the active map's trees. A non-null generator
// proves that m_services is set, so the later calls need no check of their own.
void PathFindingManager::loadGTSDebugMeshes()
{
    AIRandomGenerator* random = m_services ? m_services->random() : nullptr;
    if (!m_activeMap || !random)
        return;
    const std::string folder = m_services->levelFolder();
    m_activeMap->getDebugMeshes().loadDebugMeshes(folder, m_activeMap->getName(), m_activeMap->getQuadTreeManager(),
                                                  combatAreaTest(m_services->environment()), *random);
}

// Works from the quad trees in memory and needs no level folder, unlike loadGTSDebugMeshes.
void PathFindingManager::buildDebugMeshes()
{
    AIRandomGenerator* random = m_services ? m_services->random() : nullptr;
    if (!m_activeMap || !random)
        return;
    m_activeMap->getDebugMeshes().buildDebugMeshes(m_activeMap->getQuadTreeManager(),
                                                   combatAreaTest(m_services->environment()), *random);
}

void PathFindingManager::buildDebugClusterMeshes()
{
    AIRandomGenerator* random = m_services ? m_services->random() : nullptr;
    if (!m_activeMap || !random)
        return;
    m_activeMap->getDebugMeshes().buildDebugClusterMeshes(m_activeMap->getQuadTreeManager(), *random);
}

// Needs the same preparation as loadGTSData, since the costs are searched through the manager:
// cost classes first, then at least one slot, then the map.
void PathFindingManager::recalculateActiveMapPortalCosts()
{
    if (!m_activeMap)
        return;
    buildCostClasses();
    if (m_polygonScheduler.slotCount() == 0)
        createSearchSlots();
    m_activeMap->recalculatePortalCosts(*this);
}

} // namespace ai
