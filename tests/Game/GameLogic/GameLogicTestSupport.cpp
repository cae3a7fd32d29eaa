/*
 * Builds the server-side surroundings that game-logic tests run in and takes them down again.
 * GameLogicEnvironment registers the modules, puts a player manager and a score manager behind
 * their globals and starts the test server; its helpers then create the game logic, add players
 * and search the events the server has sent. WorldModules adds the world, physics and effects
 * modules for tests that load objects or levels. Both work through global pointers and the shared
 * class manager, so the order of set-up matters, and both destructors release the game logic
 * before anything it may use.
 */
#include "GameLogicTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SimulationClock.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/GameLogicModule.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/GameModule.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Game/Persistence/StatsModule.h"
#include "Game/Objects/Base/EngineTemplateModule.h"
#include "Game/GameLogic/SpawnSystem/SpawnModule.h"
#include "Game/Objects/Game/WorldTemplateModule.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "IO/IoModules.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/NetworkableInfoCommands.h"
#include "Physics/PhysicsModule.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectTemplateModule.h"
#include "Scene/Object/WorldCommandLists.h"
#include "Scene/Object/WorldEditModule.h"
#include "Scene/Object/WorldModule.h"
#include "Scene/Object/WorldSceneModule.h"

#include <filesystem>

namespace game::test {

namespace {

// Makes the class manager build StandInPlayer objects when a player is asked for.
// GameLogicEnvironment::addPlayer casts to that type and depends on this registration.
class StandInPlayerClass final : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override { return id == core::kIdModule ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({50154, "vosk.test.Player", &createInstance});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }

private:
    static void* createInstance(int interfaceId, core::IRefCounted* outer)
    {
        // Being created as part of an outer object is not supported, so such a request gets null.
        if (outer)
            return nullptr;
        auto* player = new StandInPlayer();
        // The hook is optional. When a test sets it, each new player gets its server face before
        // anyone else sees the object.
        if (StandInPlayer::makeServerFace)
            player->serverFace = StandInPlayer::makeServerFace(*player);
        return core::queryNewObject(player, interfaceId);
    }
};

// Remembers whether the environment created the event manager, so that the destructor releases its
// own and leaves one that was already there.
bool g_ownsEventManager = false;

} // namespace

GameLogicEnvironment::GameLogicEnvironment()
{
    if (!core::g_eventManager) {
        core::g_eventManager = new core::EventManager();
        g_ownsEventManager = true;
    }
    core::ClassManager* classes = core::g_classManager;
    m_playerClass = new StandInPlayerClass();
    classes->registerServer(m_playerClass);
    m_gameModule = new GameModule();
    classes->registerServer(m_gameModule);
    core::SingletonInfo players;
    players.name = "PlayerManager";
    players.pptr = reinterpret_cast<void**>(&world::g_playerManager);
    players.interfaceId = world::kIdPlayerManager;
    players.classId = world::kClassIdPlayerManager;
    // Asks for the player manager to be created at registration, so the modules above have to be
    // registered by then.
    players.flags = core::SRFImmediateCreation;
    classes->registerSingleton(players);
    // The game-rule console objects exist before the module hands them to
    // the console, as in the program.
    runGameLogicStartupRegistrations();
    m_logicModule = new GameLogicModule();
    classes->registerServer(m_logicModule);
    m_logicModule->init();

    // Points to a member of this object; the destructor clears the global before the member goes.
    g_scoreManager = &scores;

    g_makeBeginRoundEvent = &makeBeginRoundEvent;
    // The tickets by map size are static and would carry over from an earlier environment in the
    // same process.
    ServerGameLogic::clearTicketsByMapSize();
    core::setTick(0);
    env.startServer();
}

GameLogicEnvironment::~GameLogicEnvironment()
{
    // The game logic goes first, while the server, players and modules it may use still exist. The
    // global is cleared before the release so that nothing finds the object while it is being
    // destroyed.
    if (g_gameLogic) {
        IGameLogic* logic = g_gameLogic;
        g_gameLogic = nullptr;
        logic->release();
    }
    g_makeBeginRoundEvent = nullptr;
    env.stopServer();
    core::ClassManager* classes = core::g_classManager;
    g_scoreManager = nullptr;
    // Players belong to whoever created them; the manager forgets them.
    if (PlayerManager* manager = getPlayerManager()) {
        // Works on a copy, because removePlayer changes the manager's own list during the loop.
        const std::vector<world::IPlayer*> list = manager->getPlayers();
        for (world::IPlayer* p : list) {
            manager->removePlayer(p);
            p->release();
        }
    }
    // Set only if copySampleMod was called.
    if (m_statsModule) {
        classes->unregisterServer(m_statsModule);
        m_statsModule->release();
    }
    classes->unregisterServer(m_logicModule);
    m_logicModule->release();
    // The singleton is withdrawn after its players are gone and before the modules registered
    // ahead of it.
    classes->unregisterSingleton("PlayerManager");
    classes->unregisterServer(m_gameModule);
    m_gameModule->release();
    classes->unregisterServer(m_playerClass);
    m_playerClass->release();
    if (g_ownsEventManager) {
        core::g_eventManager->release();
        core::g_eventManager = nullptr;
        g_ownsEventManager = false;
    }
}

PlayerManager& GameLogicEnvironment::players()
{
    // Dereferences without a check, so it may be called only while the player manager is
    // registered.
    return *getPlayerManager();
}

ServerGameLogic& GameLogicEnvironment::createServerGameLogic()
{
    return *static_cast<ServerGameLogic*>(createGameLogic(kClassIdServerGameLogic));
}

void GameLogicEnvironment::copySampleMod()
{
    namespace fs = std::filesystem;
    const fs::path source = fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300";
    // Tracked content only: what a run leaves in the working tree stays out.
    for (const char* part : {"mod.desc", "GameLogicInit.con", "Objects", "Levels", "Sound"})
        fs::copy(source / part, fs::path(env.folder()) / part,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // A repeated call copies the files again but registers the module and loads the mod
    // information just once.
    if (!m_statsModule) {
        m_statsModule = new StatsModule();
        core::g_classManager->registerServer(m_statsModule);
        findModInfo()->load();
    }
}

std::vector<int> GameLogicEnvironment::beginRoundPhases() const
{
    // Phases come out in the order the events were sent; events of other types are passed over.
    std::vector<int> phases;
    for (NetworkEvent* event : env.server.sent)
        if (auto* round = dynamic_cast<BeginRoundEvent*>(event))
            phases.push_back(round->getRoundPhase());
    return phases;
}

EndOfRoundEvent* GameLogicEnvironment::lastEndOfRound() const
{
    // Searches from the newest event backwards, so after several rounds the latest end is found.
    // The result is null if no round has ended.
    for (auto it = env.server.sent.rbegin(); it != env.server.sent.rend(); ++it)
        if (auto* end = dynamic_cast<EndOfRoundEvent*>(*it))
            return end;
    return nullptr;
}

StandInPlayer* GameLogicEnvironment::addPlayer(const std::string& name, int team)
{
    auto* p = static_cast<StandInPlayer*>(players().createPlayer("Player", name, -1));
    // A null from createPlayer is handed on, so the caller has to check for it.
    if (p)
        p->team = team;
    return p;
}

WorldModules::WorldModules()
{
    // The start-up registrations all run before the first module is created, and each module's
    // commands and types have to be in place by then.
    world::runWorldStartupRegistrations();
    world::runEngineTemplateRegistrations();
    game::runWorldTemplateRegistrations();
    game::runSpawnSystemRegistrations();
    game::runVehiclePartTemplateRegistrations();
    game::runTemplateComponentRegistrations();
    physics::runPhysicsStartupRegistrations();
    // Levels name effect templates (a vehicle's wake) as the server has them.
    world::runEffectsStartupRegistrations();
    // The network module brings the networkable infos that object scripts
    // name.
    m_modules = {new io::NetworkModule(),          new world::WorldSceneModule(),
                 new world::WorldModule(),         new world::ObjectTemplateModule(),
                 new world::WorldEditModule(),     new world::EngineTemplateModule(),
                 new physics::PhysicsModule(),     new game::WorldTemplateModule(),
                 new game::VehiclePartTemplateModule(), new game::SpawnModule(),
                 new game::TemplateComponentModule(), new world::EffectsModule()};
    // Registration, late singletons and init are three separate passes. By the time any init runs,
    // every module is registered and the late singletons have been requested, so the order within
    // the list matters less.
    for (core::IModule* m : m_modules)
        core::g_classManager->registerServer(m);
    core::g_classManager->createLateSingletons();
    // Its commands, when the start-up registrations of the IO library did
    // not run in this process.
    if (io::networkCommandList().size() == 0)
        io::addNetworkableInfoCommands(io::networkCommandList());
    for (core::IModule* m : m_modules)
        m->init();
}

WorldModules::~WorldModules()
{
    if (g_gameLogic) {
        IGameLogic* logic = g_gameLogic;
        g_gameLogic = nullptr;
        logic->release();
    }
    // Modules shut down in the reverse of their init order, so one that builds on an earlier
    // module stops before it.
    for (auto it = m_modules.rbegin(); it != m_modules.rend(); ++it)
        (*it)->deinit();
    // The object manager is shut down while the modules are still registered; the loop below then
    // unregisters and releases them.
    if (world::g_objectManager)
        world::g_objectManager->shutdown();
    for (core::IModule* m : m_modules) {
        core::g_classManager->unregisterServer(m);
        m->release();
    }
}

} // namespace game::test
