// A stand-in for the AI library, for the tests of the game's side: it
// registers its object "AI", whose init creates the library's updater and
// settings, has the game create and prepare its interfaces, and whose
// shutdown takes it all back. Every event is one line appended to the file
// that QVTEST_BOTMIND_TRACE names:
//   initDll <loads of this copy>   init <limited> <single player>
//   names <game names registered>  updates <count>
//   aiobjects <records announced for sides 0, 1, 2 during the level>
//   records <knowledge records created> <released>  shutdown  deinitDll
//   aiplayer <index> <team> <alive> <kit name> <occupied Armament slots of
//            its soldier>   (once a second, for every player of the engine's
//            player manager, through an AI player made by index)
// With QVTEST_BOTMIND_EVENTS=1 also:
//   courier <operation> <arguments> (each call of the event courier)
//   event <id> (each event of the AI channel the game posts)
// With QVTEST_BOTMIND_BOTS=<n>, at the first update of a level whose round
// is played, n bots are made through the game effector (settings bot name
// "TestBot"), each with an AI player, its team's first spawn group and
// kit 0, and respawned (again each second while it is not alive):
//   bot <index> <team> <name>
//   left <bots the player manager still holds> (at shutdown)
//   aitable <AI players of the game's factory> <those without a player>
//            (at init, after the game made its interfaces)
// QVTEST_BOTMIND_FAIL=init makes initDll answer false, =init@<k> only at
// the k-th load of the run (counted from the trace's initDll lines); =noai
// registers no "AI". With QVTEST_BOTMIND_GTS=<file>, at the first update
// after the level was prepared (its terrain script has run by then) the
// terrain's heightmap is triangulated and written to the file as a GNU
// Triangulated Surface, and two lines are traced:
//   terrain <vertices> <edges> <triangles>
//   geometry <static records> <destroyable> <ladders> <walkable>

#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIGame.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIObjectEnvironment.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Interface/IAITerrain.h"
#include "AI/Interface/IQVModuleCourier.h"
#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "RecordingKnowledgeLibrary.h"
#include "RecordingLibraryInterfaces.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#define QV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using IAIPlayerTable = ai::IAIPlayer* const*;

core::ClassManager* g_classes = nullptr;
int g_loads = 0;

void trace(const std::string& line)
{
    const char* path = std::getenv("QVTEST_BOTMIND_TRACE");
    if (!path || !*path)
        return;
    if (std::FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

bool failing(const char* what)
{
    const char* fail = std::getenv("QVTEST_BOTMIND_FAIL");
    return fail && std::strcmp(fail, what) == 0;
}

// The loads of the run so far: the trace's initDll lines (the library is
// loaded afresh for every level, so its own count starts again).
int loadsTraced()
{
    const char* path = std::getenv("QVTEST_BOTMIND_TRACE");
    std::FILE* file = path && *path ? std::fopen(path, "r") : nullptr;
    if (!file)
        return g_loads;
    int loads = 0;
    char line[512];
    while (std::fgets(line, sizeof line, file))
        loads += std::strncmp(line, "initDll ", 8) == 0;
    std::fclose(file);
    return loads;
}

// "init@<k>" fails the k-th load of the run only.
bool failingThisLoad()
{
    const char* fail = std::getenv("QVTEST_BOTMIND_FAIL");
    return fail && std::strncmp(fail, "init@", 5) == 0 && std::atoi(fail + 5) == loadsTraced();
}

// The game's names, in the order the trace lists them.
const char* const kGameNames[] = {
    "QVSingletonServerUpdater", "IQVModuleCourier", "IQVTimer",         "IAIGameEffector",  "IAIObjectEnvironment",
    "IAIPhysics",               "IDebugRenderer",   "IAIPlayerFactory", "IQVCommander",     "IQVSquad",
    "IQVRadioComm",             "IAIGame",          "IQVGraphCreator",  "IKitTemplateManager", "IAITerrain",
    "IQVCollisionHandler",
};

// Hears the game's AI channel (registered after the game's own listener, so
// it hears each event first).
class AIChannelTrace final : public core::IEventHandler {
public:
    void handleEvent(int, int eventId, core::Event*, void*) override { trace("event " + std::to_string(eventId)); }
};

class TestAI final : public ai::IAI {
public:
    ~TestAI() override { shutdown(); }

    bool init(bool limited, bool singlePlayer) override
    {
        // 1.
        m_limited = limited;
        m_singlePlayer = singlePlayer;
        m_initializing = true;
        trace("init " + std::to_string(limited ? 1 : 0) + " " + std::to_string(singlePlayer ? 1 : 0));
        if (m_initialized)
            return false;
        // 2, 3.
        m_initialized = true;
        m_updates = 0;
        // 4, 5.
        m_updater = new ai::test::RecordingServerUpdater(g_classes);
        refresh();
        // 6.
        if (auto* courier = moduleCourier())
            courier->createGameInterfaces();
        // 7. The limited set of services (no path finding, no mines).
        m_settings = new ai::test::RecordingAISettings(g_classes, 64);
        m_settings->botName = "TestBot";
        m_bots.clear();
        m_botsMade = false;
        m_knowledge = new ai::test::RecordingKnowledgeLibrary(g_classes);
        m_knowledge->keepCalls = false;
        m_knowledge->keepCourierCalls = false;
        if (const char* events = std::getenv("QVTEST_BOTMIND_EVENTS"); events && std::strcmp(events, "1") == 0)
            m_knowledge->sink = trace;
        // 8, 9.
        refresh();
        m_initializing = false;
        // Making the central object prepares the level.
        if (auto* courier = moduleCourier())
            courier->prepareLevel();
        if ((m_events = eventManager()))
            m_events->registerEventHandler(core::kEventCategoryAI, &m_channelTrace, 0);
        if (std::getenv("QVTEST_BOTMIND_BOTS"))
            traceStaleAIPlayers();
        std::string names = "names";
        for (const char* name : kGameNames)
            if (g_classes->getSimpleSingleton(name))
                names += std::string(" ") + name;
        trace(names);
        m_surfaceWritten = false;
        return true;
    }

    bool shutdown() override
    {
        if (!m_initialized)
            return true;
        m_initialized = false;
        if (m_events)
            m_events->unregisterEventHandler(core::kEventCategoryAI, &m_channelTrace);
        m_events = nullptr;
        trace("updates " + std::to_string(m_updates));
        if (m_knowledge) {
            trace("aiobjects " + std::to_string(m_knowledge->announced[0]) + " " +
                  std::to_string(m_knowledge->announced[1]) + " " + std::to_string(m_knowledge->announced[2]));
            trace("records " + std::to_string(m_knowledge->created) + " " + std::to_string(m_knowledge->released));
        }
        if (m_botsMade)
            trace("left " + std::to_string(botsLeft()));
        delete m_knowledge;
        m_knowledge = nullptr;
        delete m_updater;
        m_updater = nullptr;
        refresh();
        delete m_settings;
        m_settings = nullptr;
        if (auto* courier = moduleCourier())
            courier->destroyGameInterfaces();
        trace("shutdown");
        return true;
    }

    bool terminate() override
    {
        shutdown();
        return true;
    }
    void applyMenuSettings(bool) override {}
    void update(double stepTime) override
    {
        ++m_updates;
        if (!m_botsMade)
            makeBots();
        m_sinceTrace += stepTime;
        if (m_sinceTrace >= 1.0) {
            m_sinceTrace = 0.0;
            respawnBots();
            tracePlayers();
        }
        if (m_surfaceWritten)
            return;
        m_surfaceWritten = true;
        if (const char* gts = std::getenv("QVTEST_BOTMIND_GTS"); gts && *gts)
            writeSurface(gts);
    }
    bool isInitialized() override { return m_initialized; }
    bool isInitializing() override { return m_initializing; }
    bool isLimited() override { return m_limited; }
    bool isSinglePlayer() override { return m_singlePlayer; }

private:
    // The level's terrain as a GNU Triangulated Surface: "nv ne nf", the
    // vertices, the edges by 1-based vertex numbers, the faces by 1-based
    // edge numbers; then the level's geometry counts.
    static void writeSurface(const char* path)
    {
        auto* terrain = static_cast<ai::IAITerrain*>(g_classes->getSimpleSingleton("IAITerrain"));
        if (terrain) {
            ai::AITerrainVertices vertices;
            ai::AITerrainEdges edges;
            ai::AITerrainTriangles triangles;
            const ai::AITerrainClip everything{-1.0e9f, -1.0e9f, 1.0e9f, 1.0e9f};
            terrain->triangulateHeightmap(everything, vertices, edges, triangles);
            if (std::FILE* file = std::fopen(path, "w")) {
                std::fprintf(file, "%zu %zu %zu\n", vertices.size(), edges.size(), triangles.size());
                for (const math::Vec3& v : vertices)
                    std::fprintf(file, "%.9g %.9g %.9g\n", v.x, v.y, v.z);
                for (const ai::AITerrainEdge& e : edges)
                    std::fprintf(file, "%d %d\n", e.first + 1, e.second + 1);
                for (const ai::AITerrainTriangle& t : triangles)
                    std::fprintf(file, "%d %d %d\n", t.edges[0] + 1, t.edges[1] + 1, t.edges[2] + 1);
                std::fclose(file);
            }
            trace("terrain " + std::to_string(vertices.size()) + " " + std::to_string(edges.size()) + " " +
                  std::to_string(triangles.size()));
        }
        auto* environment =
            static_cast<ai::IAIObjectEnvironment*>(g_classes->getSimpleSingleton("IAIObjectEnvironment"));
        if (environment) {
            ai::AIAreaRectangle areas;
            std::vector<ai::AIGeometryRecord> staticObjects, spawners, ladders;
            std::vector<ai::AIDestroyableGeometry> destroyables;
            std::vector<ai::AIMeshRecord> walkable;
            environment->refreshCombatAreas();
            environment->collectLevelGeometry(areas, staticObjects, spawners, destroyables, ladders, walkable);
            trace("geometry " + std::to_string(staticObjects.size()) + " " + std::to_string(destroyables.size()) +
                  " " + std::to_string(ladders.size()) + " " + std::to_string(walkable.size()));
        }
    }

    // The bots of QVTEST_BOTMIND_BOTS, once the round is played.
    void makeBots()
    {
        const char* wanted = std::getenv("QVTEST_BOTMIND_BOTS");
        auto* game = static_cast<ai::IAIGame*>(g_classes->getSimpleSingleton("IAIGame"));
        auto* effector = static_cast<ai::IAIGameEffector*>(g_classes->getSimpleSingleton("IAIGameEffector"));
        auto* factory = static_cast<ai::IAIPlayerFactory*>(g_classes->getSimpleSingleton("IAIPlayerFactory"));
        auto* players = static_cast<world::IPlayerManager*>(g_classes->getSingleton("PlayerManager"));
        if (!wanted || !game || !effector || !factory || !players || !game->isRoundPlaying())
            return;
        m_botsMade = true;
        for (int n = std::atoi(wanted); n > 0; --n) {
            int index = -1;
            int team = 0;
            std::string name;
            effector->createBot(index, team, name);
            // The game may have made the bot's AI player already (a new one
            // would replace it in the table, not delete it).
            ai::IAIPlayer* bot = factory->getAIPlayer(index);
            if (!bot && index >= 0)
                bot = factory->createAIPlayerByIndex(index);
            if (!bot)
                continue;
            bot->setTeam(team);
            bot->setKitIndex(0);
            respawn(*bot, *game, *effector);
            m_bots.emplace_back(index, players->getPlayer(index));
            trace("bot " + std::to_string(index) + " " + std::to_string(team) + " " + bot->getName());
        }
    }
    // The bot at its team's first spawn group.
    static void respawn(ai::IAIPlayer& bot, ai::IAIGame& game, ai::IAIGameEffector& effector)
    {
        const std::vector<int>& groups = game.getSpawnGroups(bot.getTeam());
        if (!groups.empty())
            bot.setSpawnGroup(groups.front());
        effector.respawn(&bot);
    }
    // A bot that is not alive (its spawn was refused, or it died) asks
    // again, once a second.
    void respawnBots()
    {
        auto* game = static_cast<ai::IAIGame*>(g_classes->getSimpleSingleton("IAIGame"));
        auto* effector = static_cast<ai::IAIGameEffector*>(g_classes->getSimpleSingleton("IAIGameEffector"));
        auto* factory = static_cast<ai::IAIPlayerFactory*>(g_classes->getSimpleSingleton("IAIPlayerFactory"));
        if (!game || !effector || !factory)
            return;
        for (const auto& bot : m_bots)
            if (ai::IAIPlayer* aiPlayer = factory->getAIPlayer(bot.first);
                aiPlayer && aiPlayer->getPlayer() == bot.second && bot.second && !aiPlayer->isAlive())
                respawn(*aiPlayer, *game, *effector);
    }
    // After the game made its interfaces: the AI players of its factory
    // and those whose player is gone.
    static void traceStaleAIPlayers()
    {
        auto* factory = static_cast<ai::IAIPlayerFactory*>(g_classes->getSimpleSingleton("IAIPlayerFactory"));
        if (!factory)
            return;
        int entries = 0;
        int stale = 0;
        IAIPlayerTable table = factory->getAIPlayers();
        for (int i = 0; i < ai::kAIPlayerTableSize; ++i) {
            if (!table[i])
                continue;
            ++entries;
            stale += table[i]->getPlayer() == nullptr;
        }
        trace("aitable " + std::to_string(entries) + " " + std::to_string(stale));
    }
    // The bots the player manager still holds (compared, not touched).
    int botsLeft() const
    {
        auto* players = static_cast<world::IPlayerManager*>(g_classes->getSingleton("PlayerManager"));
        if (!players)
            return 0;
        int left = 0;
        for (const auto& bot : m_bots)
            for (world::IPlayer* held : players->getPlayers())
                left += held == bot.second && bot.second;
        return left;
    }

    // The AI player of every player of the engine's player manager, made by
    // index, and what it answers.
    static void tracePlayers()
    {
        auto* players = static_cast<world::IPlayerManager*>(g_classes->getSingleton("PlayerManager"));
        auto* factory = static_cast<ai::IAIPlayerFactory*>(g_classes->getSimpleSingleton("IAIPlayerFactory"));
        if (!players || !factory)
            return;
        for (world::IPlayer* player : players->getPlayers()) {
            if (!player)
                continue;
            // The AI player made a second before goes first: a new one
            // replaces the table's entry without deleting it.
            if (ai::IAIPlayer* before = factory->getAIPlayer(player->getIndex()))
                factory->destroyAIPlayer(before);
            ai::IAIPlayer* aiPlayer = factory->createAIPlayerByIndex(player->getIndex());
            if (!aiPlayer)
                continue;
            std::string line = "aiplayer " + std::to_string(aiPlayer->getIndex()) + " " +
                               std::to_string(aiPlayer->getTeam()) + " " + (aiPlayer->isAlive() ? "1" : "0") + " " +
                               (aiPlayer->getKitName().empty() ? "-" : aiPlayer->getKitName());
            ai::IAIObject* soldier = player->getDefaultVehicle() ? aiPlayer->getDefaultAIObject() : nullptr;
            if (ai::IAIArmament* armament = soldier ? soldier->getArmament() : nullptr) {
                armament->refresh();
                const auto& slots = armament->getWeapons();
                for (std::size_t i = 0; i < slots.size(); ++i)
                    if (slots[i])
                        line += " " + std::to_string(i);
            }
            trace(line);
        }
    }
    static ai::IQVModuleCourier* moduleCourier()
    {
        return static_cast<ai::IQVModuleCourier*>(g_classes->getSimpleSingleton("IQVModuleCourier"));
    }
    static core::EventManager* eventManager()
    {
        // Only a real program publishes a real event manager.
        const char* wanted = std::getenv("QVTEST_BOTMIND_EVENTS");
        if (!wanted || std::strcmp(wanted, "1") != 0)
            return nullptr;
        return static_cast<core::EventManager*>(g_classes->getSingleton("EventManager"));
    }
    static void refresh()
    {
        if (auto* updater =
                static_cast<ai::ISingletonServerUpdater*>(g_classes->getSimpleSingleton("QVSingletonServerUpdater")))
            updater->update();
    }

    bool m_initialized = false;
    bool m_surfaceWritten = true;
    bool m_initializing = false;
    bool m_limited = true;
    bool m_singlePlayer = true;
    long m_updates = 0;
    double m_sinceTrace = 0.0;
    ai::test::RecordingServerUpdater* m_updater = nullptr;
    ai::test::RecordingAISettings* m_settings = nullptr;
    ai::test::RecordingKnowledgeLibrary* m_knowledge = nullptr;
    core::EventManager* m_events = nullptr;
    bool m_botsMade = false;
    std::vector<std::pair<int, world::IPlayer*>> m_bots;
    AIChannelTrace m_channelTrace;
};

TestAI* g_ai = nullptr;

} // namespace

QV_PLUGIN_EXPORT bool initDll(core::ClassManager* classManager)
{
    g_classes = classManager;
    ++g_loads;
    trace("initDll " + std::to_string(g_loads));
    if (failing("init") || failingThisLoad() || !classManager)
        return false;
    if (!failing("noai")) {
        g_ai = new TestAI();
        classManager->registerSimpleSingleton("AI", static_cast<ai::IAI*>(g_ai));
    }
    return true;
}

QV_PLUGIN_EXPORT void deinitDll()
{
    if (g_classes && g_ai && g_classes->getSimpleSingleton("AI") == static_cast<ai::IAI*>(g_ai))
        g_classes->unregisterSimpleSingleton("AI");
    delete g_ai;
    g_ai = nullptr;
    trace("deinitDll");
}
