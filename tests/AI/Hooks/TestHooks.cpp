// The test hooks of the AI library: built into libbotmind_testhooks.so with
// the library's own sources and exports, never installed.

#include "TestHooks.h"

#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIInformationCourier.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIPathfindingCourier.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/Bot.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/AISingletonServerUpdater.h"
#include "AI/Main/AIStrategicEnvironment.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/UnitInformation.h"

#include <cstring>
#include <string>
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

const char* initAIMain()
{
    static std::string answer;
    answer.clear();
    ai::AI* object = ai::AI::instance();
    if (!object || !object->isInitialized())
        return answer.c_str();
    ai::AIMain* main = ai::AIMain::instance();
    if (!main)
        main = new ai::AIMain();
    answer = main->init();
    return answer.c_str();
}

bool setMaxBots(int count, bool includeHumans)
{
    ai::AISettings* settings = ai::AISettings::instance();
    if (!settings || !settings->setMaxNBots(count))
        return false;
    settings->maxBotsIncludeHumans(includeHumans);
    return true;
}

bool addBot(int playerId, int side)
{
    ai::AIMain* main = ai::AIMain::instance();
    ai::AISettings* settings = ai::AISettings::instance();
    return main && main->addBot(playerId, side, settings ? settings->getStandardPersonality(side) : nullptr, nullptr);
}

bool scheduleRecord(int playerId, ai::test::BotScheduleView* out)
{
    ai::BotManager* manager = ai::BotManager::instance();
    ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
    const ai::BotScheduleRecord* record = bot ? manager->getRecord(bot->getBotIndex()) : nullptr;
    if (!record || !out)
        return false;
    out->botIndex = bot->getBotIndex();
    out->removed = record->removed;
    out->decisionPriority = record->decisionPriority;
    out->sensingPriority = record->sensingPriority;
    out->decisionScore = record->decisionScore;
    out->updateCount = record->updateCount;
    out->decisionCount = record->decisionCount;
    out->sensingCount = record->sensingCount;
    out->sinceDecision = record->sinceDecision;
    out->pendingAmount = record->pendingAmount;
    out->enabled = bot->isEnabled();
    out->spawnPending = bot->isSpawnPending();
    out->vehicleHandle = bot->getVehicleHandle();
    return true;
}

bool writeBotPlans()
{
    ai::BotManager* manager = ai::BotManager::instance();
    return manager && manager->writeBotPlans();
}

int botCount()
{
    ai::BotManager* manager = ai::BotManager::instance();
    return manager ? manager->getBotCount() : -1;
}

int humanCount()
{
    ai::AIMain* main = ai::AIMain::instance();
    return main ? main->getHumanCount() : -1;
}

std::vector<int> g_steppedPlayers;

void chooseSteppedBots(const int* playerIds, int count)
{
    g_steppedPlayers.assign(playerIds, playerIds + (playerIds && count > 0 ? count : 0));
}

int stepBots()
{
    ai::BotManager* manager = ai::BotManager::instance();
    int stepped = 0;
    for (int playerId : g_steppedPlayers) {
        ai::Bot* bot = manager ? manager->getBotByPlayerId(playerId) : nullptr;
        if (!bot || bot->isInactive())
            continue;
        bot->update(0.0f);
        bot->decide(0.001);
        bot->updateSensing(0.0005);
        bool busy = false, slotUnavailable = false;
        bot->pathFollowerStep(busy, slotUnavailable);
        ++stepped;
    }
    return stepped;
}

int createBotPlayer(int* team)
{
    using ai::AIInterfaceTable;
    auto* effector = AIInterfaceTable::get<ai::IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
    auto* factory = AIInterfaceTable::get<ai::IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    auto* game = AIInterfaceTable::get<ai::IAIGame>(AIInterfaceTable::IAIGame);
    if (!effector || !factory || !game)
        return -2;
    int index = -1;
    int side = 0;
    std::string name;
    effector->createBot(index, side, name);
    if (index < 0)
        return -1;
    ai::IAIPlayer* player = factory->getAIPlayer(index);
    if (!player)
        player = factory->createAIPlayerByIndex(index);
    if (!player)
        return -1;
    player->setTeam(side);
    const std::vector<int>& groups = game->getSpawnGroups(side);
    if (!groups.empty())
        player->setSpawnGroup(groups.front());
    effector->respawn(player);
    if (team)
        *team = side;
    return index;
}

const ai::test::BotmindTestHooks kHooks = {&interfaceEntry,    &randomSeed,     &handleTablesExist, &liveServices,
                                           &countRecords,      &recordKind,     &unitStrength,      &armedWeapons,
                                           &refreshedStrength, &startEnvironment, &findUnits,       &initAIMain,
                                           &setMaxBots,        &addBot,         &scheduleRecord,    &writeBotPlans,
                                           &botCount,          &humanCount,     &chooseSteppedBots, &stepBots,
                                           &createBotPlayer};

} // namespace

extern "C" __attribute__((visibility("default"))) const ai::test::BotmindTestHooks* botmindTestHooks()
{
    return &kHooks;
}
