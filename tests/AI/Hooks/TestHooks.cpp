// The test hooks of the AI library: built into libbotmind_testhooks.so with
// the library's own sources and exports, never installed.

#include "TestHooks.h"

#include "PathFindingHooks.h"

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

const ai::test::BotmindTestHooks kHooks = {&interfaceEntry, &randomSeed,   &handleTablesExist, &liveServices,
                                           &countRecords,   &recordKind,   &unitStrength,      &armedWeapons,
                                           &refreshedStrength, &startEnvironment, &findUnits,
                                           &ai::test::pathFindingFolder, &ai::test::writeTestNavMesh,
                                           &ai::test::startPathFinding, &ai::test::acquirePathSlot,
                                           &ai::test::releasePathSlot, &ai::test::requestPath,
                                           &ai::test::updatePathFinding};

} // namespace

extern "C" __attribute__((visibility("default"))) const ai::test::BotmindTestHooks* botmindTestHooks()
{
    return &kHooks;
}
