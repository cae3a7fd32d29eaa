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
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ObjectHandleTable.h"

#include <cstring>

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

const ai::test::BotmindTestHooks kHooks = {&interfaceEntry, &randomSeed, &handleTablesExist, &liveServices};

} // namespace

extern "C" __attribute__((visibility("default"))) const ai::test::BotmindTestHooks* botmindTestHooks()
{
    return &kHooks;
}
