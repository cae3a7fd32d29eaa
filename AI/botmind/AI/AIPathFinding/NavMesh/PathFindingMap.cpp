// A path-finding map's settings, files, cost classes and mine list set.

#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"

#include "AI/Interface/IAIMineManager.h"
#include "AI/Interface/IAISettings.h"
#include "Core/DebugMessage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace ai {

namespace {
// Holds one map's settings, passes saving, loading and building of its islands to the quad tree
// manager, and turns vehicle names into cost classes. A cost class is a position in the list of
// added names. Names are collected first, buildCostClasses then resolves them through the AI
// settings, and getCostClass reads the resulting table, so a name added later has no effect there
// until the table is rebuilt.
constexpr std::size_t kMaxVehicleNameLength = 63;
}

PathFindingMap::PathFindingMap(std::string name, int index)
    : m_index(index), m_name(std::move(name)), m_settings(std::make_unique<PathFindingMapSettings>()),
      m_quadTrees(std::make_unique<QuadTreeManager>())
{
}

PathFindingMap::~PathFindingMap() = default;

bool PathFindingMap::setFinite(float& field, float value)
{
    if (!std::isfinite(value))
        return false;
    field = value;
    return true;
}

float PathFindingMap::getMaxSlope() const
{
    // The clamp keeps acos from returning NaN if the stored cosine lies outside its domain.
    return std::acos(std::clamp(m_settings->cosMaxSlope, -1.0f, 1.0f));
}

bool PathFindingMap::setMaxSlope(float degrees)
{
    if (!std::isfinite(degrees))
        return false;
    // The setter takes degrees but getMaxSlope answers radians: 60 is stored as about 0.5 and read
    // back as about 1.047.
    m_settings->cosMaxSlope = std::cos(degrees * 0.017453292f);
    return true;
}

int PathFindingMap::getMineListSet(bool firstOtherMap) const
{
    // The name is compared exactly, case included, and wins over firstOtherMap.
    if (m_name == "Infantry")
        return 0;
    return firstOtherMap ? 1 : -1;
}

bool PathFindingMap::saveQuadTrees(const std::string& levelFolder)
{
    return m_quadTrees->save(levelFolder, m_name);
}

bool PathFindingMap::loadQuadTrees(const std::string& levelFolder, IAIMineManager* mines, bool firstOtherMap)
{
    const bool loaded = m_quadTrees->load(levelFolder, m_name);
    // The mine lists are prepared after the load because they take the tree count it leaves, and
    // this happens even when the load reports failure.
    const int set = getMineListSet(firstOtherMap);
    if (mines && set >= 0)
        mines->initMap(set, m_quadTrees->getTreeCount());
    return loaded;
}

bool PathFindingMap::buildFromGTS(const std::string& levelFolder, IAIObjectEnvironment* environment,
                                  PortalCostSearch& search, IAIMineManager* mines, bool firstOtherMap)
{
    const bool built = m_quadTrees->buildFromGTS(levelFolder, m_name, m_maxDepthInTree, m_minPolygonsInLeaf, m_index,
                                                 environment, search);
    const int set = getMineListSet(firstOtherMap);
    if (mines && set >= 0)
        mines->initMap(set, m_quadTrees->getTreeCount());
    return built;
}

void PathFindingMap::draw()
{
    m_drawn = true;
    m_debugMeshes.showDebugMeshes(false);
}

void PathFindingMap::undraw()
{
    m_drawn = false;
    m_debugMeshes.hideDebugMeshes(false);
}

void PathFindingMap::drawCluster()
{
    m_clustersDrawn = true;
    m_debugMeshes.showDebugMeshes(true);
}

void PathFindingMap::undrawCluster()
{
    m_clustersDrawn = false;
    m_debugMeshes.hideDebugMeshes(true);
}

bool PathFindingMap::addVehicleForClusterCost(const std::string& vehicleName)
{
    // A name of 63 bytes still passes and 64 is refused; a duplicate is accepted and takes a
    // position of its own.
    if (vehicleName.empty() || vehicleName.size() > kMaxVehicleNameLength ||
        getClusterCostVehicleCount() >= kMaxClusterCostVehicles) {
        QV_LOG << "Error: map " << m_name << ": vehicle name for cluster costs refused";
        return false;
    }
    m_clusterCostVehicles.push_back(vehicleName);
    return true;
}

int PathFindingMap::getClusterCostVehicleKind(int costClass, IAISettings& settings) const
{
    if (!isValidCostClass(costClass))
        return -1;
    return settings.getVehicleTypeIndex(m_clusterCostVehicles[costClass]);
}

// With names of kinds 2 and 0 and three kinds in the settings, the table becomes {1, 0, 0} and
// kind 1 is logged as missing.
void PathFindingMap::buildCostClasses(IAISettings& settings)
{
    std::map<int, int> classOfKind;
    for (int i = 0; i < getClusterCostVehicleCount(); ++i) {
        const int kind = settings.getVehicleTypeIndex(m_clusterCostVehicles[i]);
        if (kind >= 0)
            classOfKind.emplace(kind, i);
    }
    // A negative count would turn into a huge size in the cast below.
    const int kinds = std::max(0, settings.getNumberOfVehicleTypes());
    m_costClasses.assign(static_cast<std::size_t>(kinds), 0);
    std::ostringstream missing;
    int missingCount = 0;
    for (int kind = 0; kind < kinds; ++kind) {
        const auto found = classOfKind.find(kind);
        if (found != classOfKind.end()) {
            m_costClasses[kind] = found->second;
            continue;
        }
        missing << (missingCount++ ? ", " : "") << settings.getVehicle(kind);
    }
    if (missingCount > 0)
        QV_LOG << "Warning: map " << m_name << " has no cluster-cost vehicle for " << missing.str()
               << "; cost class 0 is used";
}

int PathFindingMap::getCostClass(int vehicleKind) const
{
    // Before buildCostClasses has run the table is empty, so every kind gets class 0.
    if (vehicleKind < 0 || vehicleKind >= static_cast<int>(m_costClasses.size()))
        return 0;
    return m_costClasses[vehicleKind];
}

bool PathFindingMap::recalculatePortalCosts(PortalCostSearch& search)
{
    return m_quadTrees->recomputeClusterCosts(m_index, search);
}

} // namespace ai
