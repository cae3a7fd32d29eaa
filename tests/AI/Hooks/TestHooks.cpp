// The test hooks of the AI library: built into libbotmind_testhooks.so with
// the library's own sources and exports, never installed.

#include "TestHooks.h"

#include "AI/Main/AI.h"
#include "AI/Main/AIInformationCourier.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIPathfindingCourier.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AISingletonServerUpdater.h"
#include "AI/Main/AIStrategicEnvironment.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"
#include "AI/AIPathFinding/NavMesh/NavDebugMesh.h"
#include "AI/AIPathFinding/NavMesh/NavMeshExport.h"
#include "AI/AIPathFinding/NavMesh/NavMeshFile.h"
#include "AI/AIPathFinding/NavMesh/NavQuadTree.h"
#include "AI/AIPathFinding/NavMesh/PortalCostSearch.h"
#include "AI/AIPathFinding/NavMesh/QuadTreeManager.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Main/MaterialCostTable.h"

#include <cstring>
#include <vector>

namespace {

void* interfaceEntry(const char* name)
{
    for (int i = 0; i < ai::AIInterfaceTable::kCount; ++i) {
        const auto entry = static_cast<ai::AIInterfaceTable::Name>(i);
        if (name && std::strcmp(ai::AIInterfaceTable::name(entry), name) == 0)
            return ai::AIInterfaceTable::get(entry);
    }
    return nullptr;
}

std::uint32_t randomSeed()
{
    return ai::aiRandom() ? ai::aiRandom()->getSeed() : 0;
}

bool handleTablesExist()
{
    return ai::objectInformationTable() && ai::weaponInformationTable();
}

int liveServices()
{
    const bool alive[] = {
        ai::AISingletonServerUpdater::instance() != nullptr, ai::AIInformationCourier::instance() != nullptr,
        ai::AIPathfindingCourier::instance() != nullptr,     ai::AIStrategicEnvironment::instance() != nullptr,
        ai::AISettings::instance() != nullptr,               ai::aiRandom() != nullptr,
        ai::objectInformationTable() != nullptr,             ai::weaponInformationTable() != nullptr,
        ai::InformationFactory::instance() != nullptr,
    };
    int count = 0;
    for (bool one : alive)
        count += one ? 1 : 0;
    return count;
}

void countRecords(int* direct, int* perceived, int* weapons)
{
    *direct = *perceived = *weapons = 0;
    std::vector<void*> objects;
    if (ai::objectInformationTable())
        ai::objectInformationTable()->table().listObjects(objects);
    for (void* object : objects)
        ++*(static_cast<ai::ObjectInformation*>(object)->getInformationKind() == ai::OIKDirect ? direct : perceived);
    std::vector<void*> records;
    if (ai::weaponInformationTable())
        ai::weaponInformationTable()->table().listObjects(records);
    *weapons = static_cast<int>(records.size());
}

int recordKind(int handle)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    return record ? record->getInformationKind() : -1;
}

float unitStrength(int handle)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    return record && record->getUnit() ? record->getUnit()->getOverallStrength() : -1.0f;
}

int armedWeapons(int handle)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    if (!record || !record->getArmament())
        return -1;
    int count = 0;
    for (int weapon : record->getArmament()->getWeaponHandles())
        count += weapon != -1 ? 1 : 0;
    return count;
}

float refreshedStrength(int handle, double now)
{
    ai::ObjectInformation* record = ai::objectInformationOf(handle);
    if (!record || !record->getUnit())
        return -1.0f;
    record->update(now);
    return record->getUnit()->getOverallStrength();
}

bool startEnvironment(float originX, float originZ, float width, float depth)
{
    if (ai::InformationEnvironment::instance() || !ai::objectInformationTable())
        return false;
    new ai::InformationEnvironment({originX, originZ, width, depth, 32, 2}, &ai::objectInformationTable()->table());
    ai::AIInterfaceTable::refresh();
    return true;
}

int findUnits(int side, float x, float z, float radius, int* out, int capacity)
{
    ai::InformationEnvironment* environment = ai::InformationEnvironment::instance();
    if (!environment)
        return 0;
    std::vector<int> found;
    environment->findUnits(found, math::Vec3(x, 0.0f, z), radius, side, -1);
    for (std::size_t i = 0; i < found.size() && static_cast<int>(i) < capacity; ++i)
        out[i] = found[i];
    return static_cast<int>(found.size());
}

bool exportNavigation()
{
    // The game makes its terrain when the level is prepared (AIMain's
    // creation, which the level's AI script would cause, asks for that).
    if (auto* courier = ai::AIInterfaceTable::get<ai::IQVModuleCourier>(ai::AIInterfaceTable::IQVModuleCourier))
        courier->prepareLevel();
    ai::AIInterfaceTable::refresh();
    auto* game = ai::AIInterfaceTable::get<ai::IAIGame>(ai::AIInterfaceTable::IAIGame);
    auto* environment = ai::AIInterfaceTable::get<ai::IAIObjectEnvironment>(ai::AIInterfaceTable::IAIObjectEnvironment);
    auto* terrain = ai::AIInterfaceTable::get<ai::IAITerrain>(ai::AIInterfaceTable::IAITerrain);
    if (!game || !environment || !terrain)
        return false;
    ai::NavExportSettings settings;
    settings.infantry = {0.785398163f, 0.5f, 1.8f, 0.35f};
    settings.vehicle = {0.523598776f, 1.5f, 2.5f, 0.5f};
    std::vector<math::Vec3> keyPoints;
    game->getInfantrySpawnPositions(keyPoints);
    return ai::exportGTSMeshes(game->getLevelPath(), keyPoints, *environment, *terrain, settings);
}

// Portal costs as the straight distance, one class with the default table.
class StraightCosts : public ai::PortalCostSearch {
public:
    int getCostClassCount(int) override { return 1; }
    const ai::MaterialCostTable* getCostClassTable(int, int) override { return &m_table; }
    float computePortalCostNow(int, int, const ai::NavPortal& a, const ai::NavPortal& b, int,
                               const std::vector<int>&) override
    {
        if (a.polygon < 0 || b.polygon < 0)
            return -1.0f;
        const math::Vec3 d(a.position[0] - b.position[0], a.position[1] - b.position[1], a.position[2] - b.position[2]);
        return d.length();
    }
    bool acquirePolygonSearch(int& slot, int) override
    {
        slot = -1;
        return false;
    }
    void releasePolygonSearch(int& slot, int) override { slot = -1; }
    bool computePortalCost(int, int, int, const ai::NavPortal&, const ai::NavPortal&, int, const std::vector<int>&,
                           float&) override
    {
        return false;
    }

private:
    ai::MaterialCostTable m_table;
};

int buildNavigation(const char* mapName, int* inside)
{
    auto* game = ai::AIInterfaceTable::get<ai::IAIGame>(ai::AIInterfaceTable::IAIGame);
    auto* environment = ai::AIInterfaceTable::get<ai::IAIObjectEnvironment>(ai::AIInterfaceTable::IAIObjectEnvironment);
    if (!game || !environment || !mapName)
        return -1;
    const std::string level = game->getLevelPath();
    ai::QuadTreeManager built;
    StraightCosts costs;
    if (!built.buildFromGTS(level, mapName, 8, 4, 0, environment, costs) || !built.save(level, mapName))
        return -1;
    ai::QuadTreeManager loaded;
    if (!loaded.load(level, mapName))
        return -2;
    std::vector<std::uint8_t> a, b, c, d;
    ai::NavMeshFile::writePair(built.getIslands(), a, b);
    ai::NavMeshFile::writePair(loaded.getIslands(), c, d);
    if (a != c || b != d)
        return -2;
    // Walkable polygons whose centre lies inside a static object's bounds.
    ai::AIAreaRectangle areas;
    std::vector<ai::AIGeometryRecord> objects, spawners, ladders;
    std::vector<ai::AIDestroyableGeometry> destroyables;
    std::vector<ai::AIMeshRecord> walkable;
    environment->collectLevelGeometry(areas, objects, spawners, destroyables, ladders, walkable);
    int count = 0;
    int polygons = 0;
    for (int i = 0; i < loaded.getTreeCount(); ++i) {
        const ai::NavQuadTree& tree = *loaded.getTree(i);
        polygons += tree.getPolygonCount();
        for (int p = 0; p < tree.getPolygonCount(); ++p) {
            if (tree.getMaterial(p) == 0)
                continue;
            const math::Vec3 c = tree.getPolygonCentre(p);
            for (const ai::AIGeometryRecord& o : objects)
                if (c.x > o.min.x && c.x < o.max.x && c.z > o.min.z && c.z < o.max.z && c.y > o.min.y - 0.5f &&
                    c.y < o.max.y - 0.5f) {
                    ++count;
                    break;
                }
        }
    }
    if (inside)
        *inside = count;
    // The generator's debug meshes load over the built islands, one per
    // island.
    ai::AIRandomGenerator random;
    random.setSeed(1);
    random.seedFromTimer();
    ai::NavDebugMeshes debug;
    if (!debug.loadDebugMeshes(level, mapName, loaded, {}, random) ||
        static_cast<int>(debug.getPolygonMeshes().size()) != loaded.getTreeCount())
        return -3;
    return polygons;
}

const ai::test::BotmindTestHooks kHooks = {&interfaceEntry, &randomSeed,   &handleTablesExist, &liveServices,
                                           &countRecords,   &recordKind,   &unitStrength,      &armedWeapons,
                                           &refreshedStrength, &startEnvironment, &findUnits, &exportNavigation,
                                           &buildNavigation};

} // namespace

extern "C" __attribute__((visibility("default"))) const ai::test::BotmindTestHooks* botmindTestHooks()
{
    return &kHooks;
}
