/*
 * Offers the online-services classes, two singletons and the console commands to the engine.
 * registerClasses and registerSingletons only append to the caller's lists, while init and deinit
 * attach the module to the console and event registries and detach it again. m_listening records
 * whether the event handlers were registered, which keeps the two calls paired.
 */
#include "Game/Persistence/StatsModule.h"

#include "Core/ClassManager.h"
#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/LeaderBoard.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/PlayerAwards.h"
#include "Game/Persistence/PlayerProgress.h"
#include "Game/Persistence/PlayerRankInfo.h"
#include "Game/Persistence/PlayerStats.h"
#include "Game/Persistence/PlayerUnlocks.h"
#include "Game/Persistence/SearchForPlayer.h"
#include "Game/Persistence/SelectPlayerUnlock.h"
#include "Game/Persistence/StatsManager.h"

#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

namespace game {

StatsModule::StatsModule() = default;
StatsModule::~StatsModule() = default;

// The class has two bases, so the pointer is cast to core::IModule before it becomes void*; the
// event handler side is not offered by id.
void* StatsModule::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == core::kIdModule ||
        interfaceId == core::kIdModuleServer)
        return static_cast<core::IModule*>(this);
    return nullptr;
}

// An entry ties a class id and name to the createInstance of that class, so the three have to be
// changed together.
void StatsModule::registerClasses(std::vector<core::ClassInfo>& classes)
{
    // The statistics manager and the web query classes join around the
    // server identity, in this order, with the online services.
    classes.push_back(core::ClassInfo{kClassIdStatsManager, kClassStatsManager, &core::createInstance<StatsManager>});
    classes.push_back(core::ClassInfo{kClassIdGameSpyAuth, kClassGameSpyAuth, &core::createInstance<GameSpyAuth>});
    classes.push_back(core::ClassInfo{kClassIdPlayerAwards, kClassPlayerAwards, &core::createInstance<PlayerAwards>});
    classes.push_back(core::ClassInfo{kClassIdPlayerStats, kClassPlayerStats, &core::createInstance<PlayerStats>});
    classes.push_back(
        core::ClassInfo{kClassIdPlayerUnlocks, kClassPlayerUnlocks, &core::createInstance<PlayerUnlocks>});
    classes.push_back(
        core::ClassInfo{kClassIdSearchForPlayer, kClassSearchForPlayer, &core::createInstance<SearchForPlayer>});
    classes.push_back(
        core::ClassInfo{kClassIdPlayerProgress, kClassPlayerProgress, &core::createInstance<PlayerProgress>});
    classes.push_back(core::ClassInfo{kClassIdLeaderBoard, kClassLeaderBoard, &core::createInstance<LeaderBoard>});
    classes.push_back(
        core::ClassInfo{kClassIdPlayerRankInfo, kClassPlayerRankInfo, &core::createInstance<PlayerRankInfo>});
    classes.push_back(core::ClassInfo{kClassIdSelectPlayerUnlock, kClassSelectPlayerUnlock,
                                      &core::createInstance<SelectPlayerUnlock>});
    classes.push_back(core::ClassInfo{kClassIdModInfo, kClassModInfo, &core::createInstance<ModInfo>});
}

namespace {

// pointer is the address of the global, not its value, so that the global can be filled in later.
// Both entries share the creation flag set here.
core::SingletonInfo statsModuleSingleton(const char* name, void** pointer, int interfaceId, int classId)
{
    core::SingletonInfo info;
    info.name = name;
    info.pptr = pointer;
    info.interfaceId = interfaceId;
    info.classId = classId;
    info.flags = core::SRFImmediateCreation;
    return info;
}

} // namespace

// The class ids named here are among those registerClasses adds, and the two lists have to stay in
// step.
void StatsModule::registerSingletons(std::vector<core::SingletonInfo>& singletons)
{
    singletons.push_back(
        statsModuleSingleton("ModInfo", reinterpret_cast<void**>(&g_modInfo), kIdModInfo, kClassIdModInfo));
    singletons.push_back(statsModuleSingleton("GameSpyAuth", reinterpret_cast<void**>(&g_gameSpyAuth), kIdGameSpyAuth,
                                              kClassIdGameSpyAuth));
}

namespace {
// In registration order. deinit walks the array backwards from a fixed last index of 2, so a
// change of length must be made there as well.
const int kStatsModuleCategories[] = {10, 0, 5};
} // namespace

void StatsModule::handleEvent(int, int, core::Event*, void*) {}

bool StatsModule::init()
{
    if (io::g_consoleObjects)
        io::g_consoleObjects->registerMethods(statsCommandList());
    // The flag keeps a second init from registering the handlers twice; without an event manager
    // it stays false and a later init can still register them.
    if (core::g_eventManager && !m_listening) {
        for (int category : kStatsModuleCategories)
            core::g_eventManager->registerEventHandler(category, this, 0);
        m_listening = true;
    }
    m_initialized = true;
    return true;
}

bool StatsModule::deinit()
{
    if (core::g_eventManager && m_listening) {
        for (int i = 2; i >= 0; --i)
            core::g_eventManager->unregisterEventHandler(kStatsModuleCategories[i], this);
    }
    // Cleared even without an event manager, so the next init registers afresh.
    m_listening = false;
    if (io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(statsCommandList());
    m_initialized = false;
    return true;
}

// The local static is built on the first call, so start-up registrations find a constructed list
// whatever the order of static initialisers.
io::ConsoleMethodList& statsCommandList()
{
    static io::ConsoleMethodList list;
    return list;
}

} // namespace game
