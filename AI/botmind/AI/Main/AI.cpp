#include "AI/Main/AI.h"

#include "AI/Main/LibrarySquadWorld.h"

#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIPathFinding/NavMesh/AerialHeightMap.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/Console/AIConsole.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAISettingsModifier.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "AI/Main/AICollisionHandler.h"
#include "AI/Main/AIEventCourier.h"
#include "AI/Main/AIInformationCourier.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIPlayerCourier.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/AIPathfindingCourier.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/AISingletonServerUpdater.h"
#include "AI/Main/AIStrategicEnvironment.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "AI/Main/AutoControllersManager.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Main/BotPlacementLists.h"
#include "AI/Main/DPManager.h"
#include "AI/Main/InformationEnvironment.h"
#include "AI/Main/InformationFactory.h"
#include "AI/Main/LibraryBotPeers.h"
#include "AI/Main/LibraryMineServices.h"
#include "AI/Main/LibraryPathFindingServices.h"
#include "AI/Main/LibraryStrategicNavigation.h"
#include "AI/Main/LibraryTrackedGeometry.h"
#include "AI/AIStrategicEntity/StrategicNavigation.h"
#include "AI/Main/LibraryRadioWorld.h"
#include "AI/Main/LibrarySensingWorld.h"
#include "AI/Main/MineManager.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/RecentEventRegistry.h"
#include "AI/Main/TeamRadioHandler.h"
#include "AI/Main/WeaponInformation.h"

#include <set>
#include <vector>

namespace ai {

AI* AI::s_instance = nullptr;

AI::AI()
{
    if (!s_instance)
        s_instance = this;
}

AI::~AI()
{
    shutdown();
    if (s_instance == this)
        s_instance = nullptr;
}

namespace {

// What the bots' sensing agents read of the game. It holds no state of a
// level, so it lives as long as the library: an agent of a bot that
// outlives the AI's shutdown still has it.
LibrarySensingWorld& sharedSensingWorld()
{
    static LibrarySensingWorld world;
    return world;
}

} // namespace

bool AI::init(bool limited, bool singlePlayer)
{
    // 1.
    m_singlePlayer = singlePlayer;
    m_limited = limited;
    m_initializing = true;
    if (m_initialized)
        return false;
    // 2, 3.
    setObjectInformationTable(new ObjectHandleTableHolder());
    new WeaponInformationTable();
    m_initialized = true;
    // 4, 5.
    new AISingletonServerUpdater();
    AIInterfaceTable::refresh();
    // 6.
    if (auto* courier = AIInterfaceTable::get<IQVModuleCourier>(AIInterfaceTable::IQVModuleCourier))
        courier->createGameInterfaces();
    // 7. In this order: the information courier; unless limited the
    // path-finding courier and the strategic environment; the debug
    // primitives, the information factory, the settings, the collision
    // handler, the event and player couriers, the auto controllers, the
    // console object (with the interpreter registry) and the behaviour
    // registry; unless limited the mine manager, the strategic object and
    // strategy managers, path finding and team radio; then the aerial height map, the random generator and
    // the auto controller templates. A service whose code the library does
    // not hold is left out, and everything that reads it finds it null.
    new AIInformationCourier();
    if (!limited) {
        new AIPathfindingCourier();
        new AIStrategicEnvironment();
    }
    new DPManager();
    new InformationFactory();
    new AISettings();
    new AICollisionHandler();
    new AIEventCourier();
    new AIPlayerCourier();
    // The auto controllers look their templates up in the template store,
    // which is made here for them when it does not exist yet.
    if (!AutoControllerTemplateManager::getInstance())
        new AutoControllerTemplateManager();
    // Every bot made from here on gets its sensing agent from its look
    // controller.
    if (!librarySensingWorld()) {
        setLibrarySensingWorld(&sharedSensingWorld());
        m_installedSensingWorld = true;
    }
    if (!AutoControllersManager::instance())
        new AutoControllersManager(AIMain::currentAutoControllerHost(), AutoControllerTemplateManager::getInstance());
    if (!limited && !MineManager::instance()) {
        m_mineServices = std::make_unique<LibraryMineServices>();
        m_mineManager = std::make_unique<MineManager>(m_mineServices.get(), nullptr);
    }
    if (!limited && !PathFindingManager::instance())
        new PathFindingManager(libraryPathFindingServices());
    // The strategic map finds the path-finding maps through its view.
    if (!limited && !strategic::navigation())
        strategic::setNavigation(libraryStrategicNavigation());
    if (m_mineManager)
        m_mineManager->setPathFinding(pathFinding());
    if (!limited && !installedBotPeers()) {
        m_botPeers = std::make_unique<LibraryBotPeers>();
        setBotPeers(m_botPeers.get());
    }
    if (!AIConsole::instance())
        new AIConsole();
    new BehaviourRegistry();
    setAerialHeightMap(new AerialHeightMap());
    AIRandomGenerator* random = new AIRandomGenerator();
    random->seedFromTimer();
    if (!AutoControllerTemplateManager::getInstance())
        new AutoControllerTemplateManager();
    if (!RecentEventRegistry::getInstance())
        new RecentEventRegistry();
    if (!LandingZoneManager::getInstance())
        new LandingZoneManager();
    if (!limited && !AIStrategicObjectManager::getInstance())
        (new AIStrategicObjectManager())->setTrackedObjectGeometry(&LibraryTrackedGeometry::instance());
    if (!limited && !AIStrategyManager::getInstance())
        new AIStrategyManager();
    if (!limited && !TeamRadioHandler::getInstance()) {
        m_radioWorld = std::make_unique<LibraryRadioWorld>();
        new TeamRadioHandler(*m_radioWorld);
    }
    // 8, 9.
    AIInterfaceTable::refresh();
    m_initializing = false;
    return true;
}

namespace {

// Deletes every record the tables still hold: the object records first
// (each with its parts; an Armament part that two records share goes once,
// and the weapon records an Armament made go with it), then the weapon
// records left.
void deleteRemainingRecords()
{
    if (ObjectHandleTableHolder* holder = objectInformationTable()) {
        std::vector<void*> objects;
        holder->table().listObjects(objects);
        std::set<ArmamentInformation*> armaments;
        for (void* object : objects) {
            auto* record = static_cast<ObjectInformation*>(object);
            if (record->getArmament() && !armaments.insert(record->getArmament()).second)
                record->dropArmament();
        }
        for (void* object : objects)
            delete static_cast<ObjectInformation*>(object);
    }
    if (WeaponInformationTable* holder = weaponInformationTable()) {
        std::vector<void*> weapons;
        holder->table().listObjects(weapons);
        for (void* weapon : weapons)
            delete static_cast<WeaponInformation*>(weapon);
    }
}

} // namespace

bool AI::shutdown()
{
    // 1.
    if (!m_initialized)
        return true;
    m_initialized = false;
    // The squads lend records to the bots and go before them.
    destroyLibrarySquads();
    // AIMain (made by the level's AI script) goes first, with its bots.
    delete AIMain::instance();
    // The console object, with the interpreters and look/aim modes the
    // settings refer to, which no bot uses any more.
    delete AIConsole::instance();
    // 2. The library's own updater (an object of another owner registered
    // under the name is not the library's to destroy).
    delete AISingletonServerUpdater::instance();
    // 3.
    delete AIInformationCourier::instance();
    delete AIPathfindingCourier::instance();
    delete AIStrategicEnvironment::instance();
    delete InformationFactory::instance();
    delete AICollisionHandler::instance();
    delete AIEventCourier::instance();
    delete AIPlayerCourier::instance();
    delete DPManager::instance();
    if (m_botPeers) {
        if (installedBotPeers() == m_botPeers.get())
            setBotPeers(nullptr);
        m_botPeers.reset();
    }
    m_mineManager.reset();
    m_mineServices.reset();
    if (strategic::navigation() == libraryStrategicNavigation())
        strategic::setNavigation(nullptr);
    delete PathFindingManager::instance();
    delete AutoControllersManager::instance();
    if (m_installedSensingWorld) {
        if (librarySensingWorld() == &sharedSensingWorld())
            setLibrarySensingWorld(nullptr);
        m_installedSensingWorld = false;
    }
    // 4. The information environment, made for the level by whoever starts
    // the AI's step (or by the test hooks).
    delete InformationEnvironment::instance();
    // 5.
    AIInterfaceTable::refresh();
    // 6.
    delete BehaviourRegistry::instance();
    delete aerialHeightMap();
    setAerialHeightMap(nullptr);
    // 8. The records still held go with their tables.
    deleteRemainingRecords();
    delete objectInformationTable();
    setObjectInformationTable(nullptr);
    delete weaponInformationTable();
    // 9.
    delete AISettings::instance();
    // 10.
    if (auto* courier = AIInterfaceTable::get<IQVModuleCourier>(AIInterfaceTable::IQVModuleCourier))
        courier->destroyGameInterfaces();
    AIInterfaceTable::clear();
    // 11.
    delete aiRandom();
    delete AutoControllerTemplateManager::getInstance();
    delete RecentEventRegistry::getInstance();
    delete AIStrategyManager::getInstance();
    delete AIStrategicObjectManager::getInstance();
    delete LandingZoneManager::getInstance();
    if (m_radioWorld) {
        delete TeamRadioHandler::getInstance();
        m_radioWorld.reset();
    }
    // The placement lists go with the AI; the next library load makes them
    // again.
    delete BotPlacementLists::getInstance();
    return true;
}

bool AI::terminate()
{
    shutdown();
    return true;
}

void AI::applyMenuSettings(bool useMenu)
{
    // 1.
    auto* settings = AIInterfaceTable::get<IAISettings>(AIInterfaceTable::IAISettings);
    if (useMenu && settings && settings->getOverrideMenuSettings())
        return;
    // 2.
    int maxBots = 0;
    bool includeHumans = true;
    float botSkill = 0.8f;
    // 3.
    if (useMenu) {
        if (auto* game = AIInterfaceTable::get<IAIGame>(AIInterfaceTable::IAIGame))
            game->getMenuSettings(maxBots, includeHumans, botSkill);
    }
    // 4.
    if (auto* modifier = AIInterfaceTable::get<IAISettingsModifier>(AIInterfaceTable::IAISettingsModifier)) {
        modifier->setMaxNBots(maxBots);
        modifier->maxBotsIncludeHumans(includeHumans);
        modifier->setBotSkill(botSkill);
    }
}

void AI::update(double)
{
    // The step belongs to AIMain, which the level's AI script makes with the
    // console command AI.init; until it exists there is nothing to step.
    if (AIMain* main = AIMain::instance())
        main->update();
}

} // namespace ai
