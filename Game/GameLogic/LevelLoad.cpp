// Level loading and unloading of the game logic: the archives, the console
// scripts in their order, the choice of the level's layout by map size, the
// world size and object grid, the load progress, and the level unload.

#include "AI/Interface/IAI.h"
#include "Game/Common/AISystem.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/LoadStat.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Objects/Base/BundleTemplate.h"
#include "Game/Objects/Game/GameTemplateAccess.h"
#include "Game/Objects/Game/IObjectSpawner.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/GameLogic/MessageManager.h"
#include "Game/GameLogic/TitanManager.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/AmbientEffectAreaRegistry.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/RemoteControlRegistry.h"
#include "Game/Objects/Game/SupplyDepot.h"

#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"
#include "Game/Common/IGameServer.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "Physics/IHeightmapCluster.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/ObjectFlags.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace game {

namespace {

const char* const kLevelLoadSource = "Game/GameLogic/GameLogic";
// Kept in ascending order: loadLevel collects the available sizes in this order, and chooseMapSize
// takes the last one for the largest.
constexpr int kLevelLoadMapSizes[] = {16, 32, 48, 64, 128};
// Stands in for "/common/" in the sort keys of runObjectScripts, so that the scripts of a common
// folder sort ahead of their neighbours. It is 17 characters long, a length the replacement back
// relies on.
const char* const kLevelLoadCommonMark = "/aaaaaaaaaaaaaaa/";

// The last percentage logged: -1 before the first of a load, -2 while no
// load runs.
int g_levelLoadLastPercent = -2;

// Runs a script with eight arguments, of which only the first can be filled. The callers here
// ignore the result, so a script that fails to run doesn't end the load.
bool levelLoadRun(const std::string& file, const std::string& firstArgument = std::string())
{
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return false;
    std::string arguments[8];
    arguments[0] = firstArgument;
    std::string result;
    return console->run(file, arguments, 8, result);
}

bool levelLoadFileExists(const std::string& path)
{
    return io::g_fileManager && io::g_fileManager->exists(path);
}

// Has the object manager finish off the objects marked as destroyed, so that the next step of a
// load doesn't meet them in the registry.
void levelLoadFlushDeletions()
{
    if (world::g_objectManager)
        world::g_objectManager->processDestroyedObjects();
}

std::string levelLoadLatin1Lower(const std::string& text)
{
    std::string out = text;
    for (char& c : out) {
        // A plain char may be negative, which would fail the range tests for the accented letters.
        const auto u = static_cast<unsigned char>(c);
        // In Latin-1 the capitals lie 32 below their small letters: 0xC0 becomes 0xE0. 0xD7 is the
        // multiplication sign inside that range and has no small form.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = static_cast<char>(u + 32);
    }
    return out;
}

} // namespace

// The size chosen from the sizes whose layout exists: the requested one
// when none exists, else the first at least as large, else the largest.
int chooseMapSize(int requested, const std::vector<int>& available)
{
    if (available.empty())
        return requested;
    // With 16 and 64 available, a request for 128 gives 64 and a request for 32 also gives 64, the
    // first size that is large enough.
    if (requested >= available.back())
        return available.back();
    for (int size : available)
        if (size >= requested)
            return size;
    return available.back();
}

// Runs the whole load in one call. The order matters: archives come before the files in them,
// templates before the objects made from them, and level objects before they are marked. An abort
// is noticed between steps, so a running script is finished first. m_levelLoaded is set only at
// the very end, so a load that returns false doesn't count as loaded.
bool GameLogic::loadLevel(const std::string& levelPath)
{
    if (m_levelLoaded || levelPath.empty())
        return false;
    // An abort ends the load that was running; a new load starts afresh.
    m_abortLoading = false;
    io::IFileManager* files = io::g_fileManager;
    if (files)
        files->unmountArchive("*levels");
    // The path comes with a closing slash, which is dropped here: "Levels/a/" is stored as
    // "Levels/a". The script paths further down are built from levelPath and rely on the slash.
    const std::string stored = levelPath.substr(0, levelPath.size() - 1);
    m_levelPath = stored;

    if (files) {
        // Mounting is allowed just for the level's archive and its archive script, and is shut off
        // again before the other scripts run.
        files->setMountingAllowed(true);
        files->mountArchive(stored + "/server.zip", stored, true);
        if (io::g_mainConsole) {
            const std::string arguments[8];
            std::string result;
            io::g_mainConsole->runNested(stored + "/ServerArchives.con", arguments, 8, result);
        }
        files->setMountingAllowed(false);
    }

    IGameServer* server = findGameServer();
    // A game server decides the size and mode; without one the values from setLevelChoice count.
    const int requested = server ? server->getMapSize() : m_chosenMapSize;
    const std::string gameMode = server ? server->getGameModeName() : m_chosenGameMode;
    const std::string modeFolder = "GameModes/" + gameMode + "/";
    std::vector<int> available;
    // This has to follow the mounting, since the layout files may lie in the archive just mounted.
    // A size counts as available when its GamePlayObjects.con exists.
    for (int size : kLevelLoadMapSizes)
        if (levelLoadFileExists(levelPath + modeFolder + std::to_string(size) + "/GamePlayObjects.con"))
            available.push_back(size);
    const int chosen = chooseMapSize(requested, available);
    // The server is told the size really loaded, which can differ from the one it asked for.
    if (server)
        server->setLoadedMapSize(chosen);
    if (core::g_settingsRepository)
        core::g_settingsRepository->setString("GLGameLevelPath", levelPath);

    startLoadProgress(levelPath);
    setupLighting();
    if (core::g_eventManager) {
        // The event carries a pointer to the text, and static storage keeps that pointer valid
        // after the call.
        static char loadingText[] = "Loading Templates..";
        core::g_eventManager->sendEvent(10, 6, loadingText);
    }
    const std::string overlay =
        core::g_settingsRepository ? core::g_settingsRepository->getString("GSOverlayPath", "") : std::string();
    levelLoadRun(overlay + "Settings/ScoreManagerSetup.con");
    // 13. The AI scripts, while the AI object is initialised; without the
    // strategic AI (limited) the multiplayer defaults run.
    bool fullAI = false;
    if (ai::IAI* aiObject = getAIObject(); aiObject && aiObject->isInitialized()) {
        const bool multiplayer = aiObject->isLimited();
        levelLoadRun(multiplayer ? "AI/AIDefaultMultiplayer.ai" : "AI/AIDefault.ai");
        aiObject->applyMenuSettings(!multiplayer);
        levelLoadRun("AI/AIBehaviours.ai");
        // Stays false when the AI object is absent, not initialised or limited, and steers the
        // choice of AI scripts after the gameplay objects are loaded.
        fullAI = !multiplayer;
    }

    // The object scripts come before the level's own, which make their objects from the templates
    // defined there.
    if (!runObjectScripts("Objects/"))
        return false;
    levelLoadRun("Common/Material/MaterialManagerSettings.con");
    if (m_abortLoading || !initLevel(levelPath))
        return false;
    loadVoiceMessages();
    if (m_abortLoading)
        return false;

    const std::string side = m_isServer ? "host" : "client";
    // Clears out destroyed objects before the static objects are made, so that the conversion
    // after them starts from a tidy registry.
    levelLoadFlushDeletions();
    levelLoadRun(levelPath + "StaticObjects.con");
    // Done between the static and the gameplay objects, so that only what stands in the level by
    // now is turned into spawners.
    if (m_abortLoading || !convertDynamicObjects())
        return false;

    char sizeFolder[256];
    // Mode "conquest" and size 64 give "GameModes/conquest/64/", relative to levelPath.
    std::snprintf(sizeFolder, sizeof(sizeFolder), "GameModes/%s/%d/", gameMode.c_str(), chosen);
    // The script receives "host" or "client" as its first argument and can tell the two sides
    // apart by it.
    levelLoadRun(levelPath + sizeFolder + "GamePlayObjects.con", side);
    if (m_abortLoading)
        return false;
    // 21.
    if (fullAI) {
        levelLoadRun("AI/AIRadioMessages.ai");
        // The size is 0 only when 0 was requested and no layout exists; otherwise one of the
        // listed sizes or the requested one comes through.
        if (chosen != 0) {
            levelLoadRun(levelPath + sizeFolder + "AI/StrategicAreas.ai");
            levelLoadRun(levelPath + "AI/AI.ai");
            // A layout with its own strategies replaces both default scripts; the two sets are not
            // combined.
            if (levelLoadFileExists(levelPath + sizeFolder + "AI/Strategies.ai")) {
                levelLoadRun(levelPath + sizeFolder + "AI/Strategies.ai");
            } else {
                levelLoadRun("AI/AIDefaultStrategies.ai");
                levelLoadRun("AI/AIDefaultStrategiesAdd.ai");
            }
        }
        if (m_abortLoading)
            return false;
    } else if (m_isServer) {
        levelLoadRun("AI/AIMultiplayer.ai");
    }
    levelLoadRun("Common/Score/ScoreManagerSettings.con");

    levelLoadFlushDeletions();
    // While the switch is on, objects made by the pre-cache get no
    // networkable and pre-cache what they launch.
    world::ObjectUtils::setIsLoadingLevel(true);
    m_loadingObjects = true;
    if (world::g_objectTemplateManager)
        world::g_objectTemplateManager->preCacheTemplates();
    // The steps run from left to right and stop at the first that fails. Marking comes after
    // pre-caching, when the registry holds all that the load has made so far.
    if (m_abortLoading || !preCacheTemplates() || !markLevelObjects() || !applyPendingTransforms()) {
        // Each way out of this stretch has to switch both loading marks off, or objects made later
        // would still be treated as part of a load.
        m_loadingObjects = false;
        world::ObjectUtils::setIsLoadingLevel(false);
        return false;
    }
    clearConsoleScreen();
    levelLoadFlushDeletions();
    m_loadingObjects = false;
    world::ObjectUtils::setIsLoadingLevel(false);
    if (m_abortLoading)
        return false;
    // The voice server forgets the routing of the level before.
    if (m_isServer)
        if (VoipServerConnection* voip = VoipServerConnection::getIfExists())
            voip->sendResetRouting();
    if (world::IPlayerManager* players = world::g_playerManager) {
        // Copied, so that a player who joins or leaves during the callbacks can't upset the loop.
        const std::vector<world::IPlayer*> list = players->getPlayers();
        for (world::IPlayer* player : list)
            player->onLevelLoaded();
    }
    // The round services learn that the level is there.
    if (m_triggerManager)
        m_triggerManager->purge();
    TitanManager::getInstance().init();
    // Set last: from here on loadLevel refuses another load until unloadLevel clears the mark.
    m_levelLoaded = true;
    return true;
}

// Stores the mode and size that loadLevel uses when there is no game server. A refused mode leaves
// the earlier choice untouched. The size isn't checked here, since chooseMapSize fits it to the
// layouts that exist.
bool GameLogic::setLevelChoice(const std::string& gameMode, int mapSize)
{
    // The mode names a folder of the level: no path may come in with it.
    if (gameMode.empty() || gameMode.size() > 32)
        return false;
    for (const char c : gameMode) {
        const auto u = static_cast<unsigned char>(c);
        // Slashes and dots fail this test, so a name like "../x" is refused and the mode stays a
        // single folder name.
        if (!std::isalnum(u) && c != '_' && c != '-')
            return false;
    }
    m_chosenGameMode = gameMode;
    m_chosenMapSize = mapSize;
    return true;
}

// Runs the .con scripts found under a folder in sorted order, those of common folders first. The
// sort works on changed keys, which are turned back into real paths just before each run. It
// returns false only for an abort.
bool GameLogic::runObjectScripts(const std::string& folder)
{
    if (m_abortLoading)
        return false;
    std::vector<io::FileInfo> listed;
    if (io::g_fileManager)
        io::g_fileManager->findFiles(folder, true, listed);
    // The set sorts the keys and drops paths that differ only in case, since they are lowered
    // first.
    std::set<std::string> scripts;
    int retained = 0;
    for (const io::FileInfo& file : listed) {
        if (file.isDirectory)
            continue;
        // Script files of the AI join once the AI object runs.
        if (file.name.find(".con") == std::string::npos)
            continue;
        ++retained;
        std::string path = levelLoadLatin1Lower(file.name);
        // The leading slash lets a common folder at the very top match "/common/" too; substr(1)
        // takes it off again.
        const std::string relative = "/" + path;
        std::string keyed = relative;
        const std::size_t common = keyed.find("/common/");
        // "/vehicles/common/a.con" gets the key "/vehicles/aaaaaaaaaaaaaaa/a.con", which sorts
        // before "/vehicles/tank/a.con". Only the first common folder in a path is replaced.
        if (common != std::string::npos)
            keyed.replace(common, 8, kLevelLoadCommonMark);
        scripts.insert(folder + keyed.substr(1));
        if (m_abortLoading)
            return false;
    }
    if (core::g_eventManager) {
        static char statsText[] = "Objects";
        core::LoadStat::Step step;
        // Two units are announced for each script counted, so 10 scripts make a step of 20 units.
        // This has to be sent before the scripts run, for the progress to be measured against it.
        step.units = 2 * retained;
        step.weight = 1.0f;
        step.text = statsText;
        core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEUpdateLoadStats, &step);
    }
    for (const std::string& keyed : scripts) {
        std::string path = "/" + keyed;
        const std::size_t mark = path.find(kLevelLoadCommonMark);
        // The mark was put in for "/common/", so swapping all 17 characters back gives the path
        // that was listed, in small letters.
        if (mark != std::string::npos)
            path.replace(mark, 17, "/common/");
        levelLoadRun(path.substr(1));
        if (m_abortLoading)
            return false;
    }
    return true;
}

bool GameLogic::initLevel(const std::string& levelPath)
{
    const std::string init = levelPath + "Init.con";
    if (!levelLoadFileExists(init))
        return false;
    levelLoadRun(init);
    const int size = physics::g_heightmapCluster ? physics::g_heightmapCluster->getClusterWorldSize() : 0;
    if (world::g_objectManager) {
        // The grid is centred on the origin: a world size of 2048 spans -1024 to 1024 on both
        // axes. Without a heightmap cluster the size is 0.
        const float half = static_cast<float>(size) / 2.0f;
        world::g_objectManager->initGrid(math::Vec2(-half, -half), math::Vec2(half, half), 7,
                                         math::Vec3(0.0f, 200.0f, 2000.0f));
    }
    if (core::g_settingsRepository) {
        core::g_settingsRepository->setInt("GLSWorldSizeX", size);
        core::g_settingsRepository->setInt("GLSWorldSizeZ", size);
    }
    return true;
}

void GameLogic::loadVoiceMessages()
{
    // Both teams speak the language whose voices exist.
    const std::string path = MessageManager::voicePath(MessageManager::chooseLanguage());
    // The manager of an earlier load is released first, since the assignment below would otherwise
    // lose the only owning pointer.
    dropVoiceMessages();
    m_messageManager = new MessageManager(path, path, path);
    // Published before the script runs, so that whatever the script looks up is the new manager.
    // The sound banks are built afterwards, from what the script has added.
    setMessageManager(m_messageManager);
    levelLoadRun("Sound/VoiceMessages.con");
    m_messageManager->buildSoundBanks();
}

void GameLogic::dropVoiceMessages()
{
    if (!m_messageManager)
        return;
    // Only our own manager is withdrawn, and before it is deleted, so that nobody can fetch a
    // pointer to a deleted object.
    if (getMessageManager() == m_messageManager)
        setMessageManager(nullptr);
    delete m_messageManager;
    m_messageManager = nullptr;
}

// Notes the ids of the root objects that exist at the end of the load. Later clean-ups of a round
// tell the level's own objects from those made during play. Child objects aren't noted, as the
// clean-up looks at roots alone.
bool GameLogic::markLevelObjects()
{
    if (!world::g_objectManager)
        return !m_abortLoading;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
        if (m_abortLoading)
            return false;
        world::IObject* object = entry.second;
        if (object && (object->getFlags() & world::OFIsRoot))
            m_levelObjects.insert(object->getObjectId());
    }
    return !m_abortLoading;
}

bool GameLogic::applyPendingTransforms()
{
    // Each object pushes a changed transformation to its physics node in its
    // own update; the load only honours an abort here.
    return !m_abortLoading;
}

void GameLogic::setupLighting()
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    // The template is made only when none of that name exists, so calling this again doesn't make
    // a second one.
    if (templates && !templates->findTemplate("sunlight"))
        templates->createTemplate("LightSource", "sunlight");
}

void GameLogic::clearConsoleScreen()
{
    if (!io::g_mainConsole)
        return;
    // Thirty lines with a single blank push the earlier output up and out of view.
    for (int i = 0; i < 30; ++i)
        io::g_mainConsole->print(" ");
}

bool GameLogic::preCacheTemplates()
{
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    // A set, so that a template shared by several kits is pre-cached once, while its cache
    // reservation is still made for each table entry.
    std::set<world::IObjectTemplate*> found;
    // The number beside each table is the reservation made for each of its entries: 16 for the
    // kits, 32 for the other two.
    const std::pair<const std::map<int, std::string>*, int> tables[] = {
        {&m_kitTemplates, 16}, {&m_kitSeconds, 32}, {&m_kitThirds, 32}};
    for (const auto& [table, count] : tables) {
        for (const auto& entry : *table) {
            if (m_abortLoading)
                return false;
            world::IObjectTemplate* t = templates ? templates->findTemplate(entry.second) : nullptr;
            // A name without a template is passed over and doesn't fail the load.
            if (!t)
                continue;
            addObjectCacheReservation(t->getTemplateId(), count, count);
            found.insert(t);
        }
    }
    for (const char* name : {"ordermarker_move", "ordermarker_defend", "ordermarker_attack", "squad_beacon"}) {
        if (m_abortLoading)
            return false;
        if (world::IObjectTemplate* t = templates ? templates->findTemplate(name) : nullptr)
            found.insert(t);
    }
    for (world::IObjectTemplate* t : found) {
        if (m_abortLoading)
            return false;
        t->preCache();
    }
    return true;
}

namespace {

// The level objects that come back once destroyed.
enum LevelLoadReplaced { LLRDestroyableObject, LLRWindowsBundle, LLRDynamicBundle, LLRNone };

// Without a template the class id is 0, which leads to LLRNone. convertDynamicObjects relies on
// this, as it dereferences the template once LLRNone is ruled out.
LevelLoadReplaced levelLoadReplacedKind(world::IObjectTemplate* t)
{
    const int classId = t ? t->getClassId() : 0;
    if (classId == kClassIdDestroyableObjectTemplate)
        return LLRDestroyableObject;
    if (classId == kClassIdDestroyableWindowsBundleTemplate)
        return LLRWindowsBundle;
    if (classId == world::kClassIdDynamicBundleTemplate)
        return LLRDynamicBundle;
    return LLRNone;
}

// The spawner template that keeps a destroyable object's, window bundle's
// or dynamic bundle's template in the level: made once per template and
// load, null when the template manager makes none. A spawner whose delays
// are -1 never replaces what it spawned.
world::IObjectTemplate* levelLoadSpawnerTemplate(world::IObjectTemplate& replaced, LevelLoadReplaced kind,
                                                 std::map<int, world::IObjectTemplate*>& made)
{
    // Objects of the same template share one spawner template, so a level with 20 equal crates
    // makes a single one.
    const auto found = made.find(replaced.getTemplateId());
    if (found != made.end())
        return found->second;
    world::IObjectTemplateManager* templates = world::g_objectTemplateManager;
    world::IObjectTemplate* spawner =
        templates ? templates->createTemplate("ObjectSpawner", replaced.getName() + "_dynamic_objectSpawner") : nullptr;
    auto* access =
        spawner ? static_cast<IObjectSpawnerTemplateAccess*>(spawner->queryInterface(kIdObjectSpawnerTemplateAccess))
                : nullptr;
    // Nothing is remembered on failure, so the next object of this template tries again. The
    // caller leaves the object in place.
    if (!access)
        return nullptr;
    access->setObjectTemplate(0, replaced.getName());
    access->setDistance(10.0f);
    access->setMaxNrOfObjectSpawned(1);
    // One spawn is the default; only a destroyable object overrides it with its own number of
    // respawns.
    access->setNrOfObjectToSpawn(1);
    float delay = 0.0f;
    if (kind == LLRDestroyableObject) {
        auto* destroyable = static_cast<IDestroyableObjectTemplateAccess*>(
            replaced.queryInterface(kIdDestroyableObjectTemplateAccess));
        if (destroyable) {
            delay = destroyable->getRespawnDelay();
            access->setNrOfObjectToSpawn(destroyable->getNrOfRespawns());
        }
    } else if (kind == LLRWindowsBundle) {
        if (auto* windows = static_cast<IDestroyableWindowsBundleTemplateAccess*>(
                replaced.queryInterface(kIdDestroyableWindowsBundleTemplateAccess)))
            delay = windows->getRespawnDelay();
    } else if (auto* dynamic = dynamic_cast<world::DynamicBundleTemplate*>(&replaced)) {
        delay = dynamic->getRespawnDelay();
    }
    // Both limits get the same value, so the wait is fixed: a respawn delay of 30 gives a spawner
    // that waits 30. The delay stays 0 when the template offers no access to one.
    access->setMinSpawnDelay(delay);
    access->setMaxSpawnDelay(delay);
    made[replaced.getTemplateId()] = spawner;
    return spawner;
}

} // namespace

// Replaces the level's destroyable and dynamic root objects by spawners of their templates. An
// abort in the middle leaves the objects handled so far converted and returns false, which ends
// the load.
bool GameLogic::convertDynamicObjects()
{
    if (m_abortLoading)
        return false;
    world::IObjectManager* objects = world::g_objectManager;
    if (!objects) {
        levelLoadFlushDeletions();
        return true;
    }
    // Destroyable objects, window bundles and dynamic bundles of the level
    // become spawners of their template, so they come back after they were
    // destroyed; beyond the limits of the first two they stay as they are.
    core::SettingsRepository* settings = core::g_settingsRepository;
    // The two limits are indexed by the kind, so LLRDestroyableObject and LLRWindowsBundle must
    // keep the values 0 and 1. Dynamic bundles have no limit and must never index these arrays.
    const int limits[2] = {settings ? settings->getInt("GSDestroyableObjectsLimit", 100) : 100,
                           settings ? settings->getInt("GSDestroyableWindowsBundlesLimit", 50) : 50};
    int counts[2] = {0, 0};
    std::map<int, world::IObjectTemplate*> made;
    std::vector<world::IObject*> list;
    // Copied first, because creating spawners and deleting objects changes the registry during the
    // loop below.
    for (const auto& entry : objects->getRegisteredObjects())
        list.push_back(entry.second);
    for (world::IObject* object : list) {
        if (m_abortLoading)
            return false;
        if (!object || object->isObjectDestroyed() || !(object->getFlags() & world::OFIsRoot))
            continue;
        world::IObjectTemplate* t = object->getTemplate();
        const LevelLoadReplaced kind = levelLoadReplacedKind(t);
        if (kind == LLRNone)
            continue;
        if (kind != LLRDynamicBundle && counts[kind] >= limits[kind])
            continue;
        world::IObjectTemplate* spawner = levelLoadSpawnerTemplate(*t, kind, made);
        if (!spawner)
            continue;
        // Counted only after a spawner template was found, so an object that stays as it is
        // doesn't use up the limit.
        if (kind != LLRDynamicBundle)
            ++counts[kind];
        // The spawner is placed only on the server, at the old object's exact transformation. The
        // old object is deleted on both sides, so a client keeps no copy of its own.
        if (m_isServer) {
            if (world::IObject* placed = spawner->createObject()) {
                // The transformation is set before initialize, so the spawner already stands in
                // its place when it starts up.
                placed->setAbsoluteTransformation(object->getAbsoluteTransformation());
                placed->initialize();
            }
        }
        objects->deleteObject(object);
    }
    levelLoadFlushDeletions();
    return true;
}

void GameLogic::startLoadProgress(const std::string& levelPath)
{
    // A value no real percentage can have, so that the first callback is logged even at 0 percent.
    g_levelLoadLastPercent = -1;
    if (core::g_eventManager) {
        // Static for the same reason as the loading text: both events pass its address, not a
        // copy. Each load overwrites it.
        static std::string pathText;
        pathText = levelPath;
        core::g_eventManager->sendEvent(2, 5, &pathText);
        core::g_eventManager->sendEvent(10, 3, &pathText);
    }
    core::LoadStat::setUpdateInterval(1.0 / 30.0);
    if (core::g_loadStat) {
        // A load starts from a progress of 0, whatever an earlier load left.
        core::g_loadStat->reset();
        core::g_loadStat->start(&GameLogic::onLoadProgress);
    }
}

// Called by the load reporter while a load is under way. The server is updated first, even without
// a reporter, and the progress is logged only when the whole percentage has changed.
void GameLogic::onLoadProgress()
{
    if (IGameServer* server = findGameServer())
        if (getGameServerServices())
            server->update(0, -1.0f);
    core::LoadStat* stat = core::g_loadStat;
    if (!stat)
        return;
    int percent = 100;
    if (!stat->isFinal()) {
        const float start = stat->getPreviousProgress();
        float fraction = start;
        if (stat->getUnits() > 0) {
            // The work is capped at the announced units, so a step that does more than it
            // announced can't run past its own share.
            const int done = stat->getWork() < stat->getUnits() ? stat->getWork() : stat->getUnits();
            // The step fills the span between the previous progress and its own. From 0.25 to 0.75
            // with 5 of 10 units done, the fraction is 0.5 and 50 percent is logged.
            fraction = start + static_cast<float>(done) / static_cast<float>(stat->getUnits()) *
                                   (stat->getProgress() - start);
        }
        percent = static_cast<int>(fraction * 100.0f);
    }
    if (percent != g_levelLoadLastPercent) {
        g_levelLoadLastPercent = percent;
        core::DebugMessage(core::DLInfo, kLevelLoadSource, __LINE__, "").stream()
            << "Loaded " << percent << "%";
    }
}

void GameLogic::finishLoadProgress()
{
    if (core::g_loadStat)
        core::g_loadStat->finish();
    // The reporter skips its closing callback when the previous one ran
    // within the update interval (a fast load); the end of a load is still
    // logged once.
    if (g_levelLoadLastPercent != 100 && g_levelLoadLastPercent != -2) {
        core::DebugMessage(core::DLInfo, kLevelLoadSource, __LINE__, "").stream() << "Loaded 100%";
    }
    g_levelLoadLastPercent = -2;
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(2, 8, nullptr);
}

// Takes the level down in the reverse sense of its load: first the objects, then their templates,
// then the registers that point to them, and last the archives and the AI.
bool GameLogic::unloadLevel()
{
    GameLogic::reset();
    // Objects refer to their templates, so they have to be gone before the templates are deleted.
    if (world::g_objectManager)
        world::g_objectManager->shutdown();
    if (world::g_objectTemplateManager)
        world::g_objectTemplateManager->deleteTemplates(true);
    // These registers refer to objects of the old level that were just shut down, and must be
    // empty before a new level fills them.
    m_pcos.clear();
    m_projectiles.clear();
    m_spawners.clear();
    m_supplyDepots.clear();
    m_remoteControlled->clear();
    m_controlPoints.clear();
    m_controlPointGroups.clear();
    if (g_spawnManager)
        g_spawnManager->clear();
    m_targetObjects.clear();
    m_levelObjects.clear();
    if (m_combatAreaManager)
        m_combatAreaManager->clear();
    if (m_triggerManager)
        m_triggerManager->clear();
    if (m_ambientEffectAreas)
        m_ambientEffectAreas->clear();
    // Drops what the titan manager set up for this level; loadLevel calls its init again for the
    // next one.
    TitanManager::getInstance().destroySyncs();
    if (g_materialManager)
        g_materialManager->clear();
    if (physics::g_heightmapCluster)
        physics::g_heightmapCluster->clear();
    if (core::g_eventManager)
        core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEUnloadLevel, nullptr);
    if (io::g_fileManager)
        io::g_fileManager->unmountArchive("*levels");
    // 8. The AI library goes with the level.
    if (game::getAIObject())
        if (IAISystem* system = getAISystem())
            system->unloadAI();
    m_kitCache.clear();
    m_kitTemplates.clear();
    // Allows loadLevel to run again.
    m_levelLoaded = false;
    return true;
}

// Puts the level back to the start of a round without loading it again. The round's objects go
// first: anything a spawner made during its reset would otherwise count as one of them and be
// removed too.
void GameLogic::resetObjects()
{
    world::IObjectManager* objects = world::g_objectManager;
    if (objects)
        removeRoundObjects(*objects);
    // Copied: a reset control point may leave and join again.
    std::vector<IControlPoint*> controlPoints;
    for (const auto& entry : m_controlPoints)
        controlPoints.push_back(entry.second);
    for (IControlPoint* controlPoint : controlPoints)
        controlPoint->resetCaptureState();
    for (const auto& entry : m_supplyDepots)
        if (SupplyDepot* depot = asSupplyDepot(entry.second))
            depot->resetSupplies();
    for (const auto& entry : m_spawners)
        if (auto* spawner = entry.second ? static_cast<IObjectSpawner*>(entry.second->queryInterface(kIdObjectSpawner))
                                         : nullptr)
            spawner->reset();
    // Only now are the destroyed objects taken out, together with those the resets above have
    // destroyed.
    if (objects)
        objects->processDestroyedObjects();
}

// Destroys the root objects that came into being after the load. Level objects stay, and so do
// those waiting in the object cache, which are kept for reuse.
void GameLogic::removeRoundObjects(world::IObjectManager& objects)
{
    std::vector<world::IObject*> roundObjects;
    // Collected first and destroyed afterwards, because destroying objects while walking the
    // registry could invalidate the loop.
    for (const auto& entry : objects.getRegisteredObjects()) {
        world::IObject* object = entry.second;
        if (!object || object->isObjectDestroyed())
            continue;
        if ((object->getFlags() & world::OFIsRoot) && !isLevelObject(object) &&
            !(object->getFlags() & world::OFIsLocatedInObjectCache))
            roundObjects.push_back(object);
    }
    for (world::IObject* object : roundObjects)
        if (!object->isObjectDestroyed())
            object->destroy(true);
}

} // namespace game
