// The AI library's own code in the whole server, in process: the test hooks
// library (the library's sources with hooks) loaded through the real loader
// with "+botmind botmind_testhooks.dll" on the sample mod's conquest level.

#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIMobile.h"
#include "AI/AIInterface/AITimer.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/Interface/IAIWeaponInformation.h"
#include "Core/ClassManager.h"
#include "Game/Common/AISystem.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/WorldServices.h"
#include "IO/File/IFileSystem.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "InProcessApp.h"
#include "ServerJoinFixture.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/Player.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Physics/IPhysicsNode.h"
#include "BehaviourHooks.h"
#include "Platform/DynamicLibrary.h"
#include "TestHooks.h"
#include "tests/AI/Support/BotDriver.h"
#include "tests/AI/Support/ClientCopyLines.h"
#include "tests/AI/Support/LevelBots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <set>
#include <string>

namespace {

const char* const kLibraryNames[] = {
    "AI",
    "AISingletonServerUpdater",
    "IAIInformationCourier",
    "IAIPathfindingCourier",
    "IAIStrategicEnvironment",
    "IAIPlayerCourier",
    "IAIEventCourier",
    "IAICollisionHandler",
    "IAISettings",
    "IAISettingsModifier",
    "IAIMineManager",
    "IAIAutoControllersManager",
    "IInformationFactory",
    "IDPManager",
    "IDPStaticCreator",
    "IDPDynamicCreator",
    "IDPAIObjectCreator",
    "IAIInformationEnvironment",
    "IAIInformationEnvironmentModifiers",
};

std::set<std::string> libraryNames()
{
    std::set<std::string> names;
    for (const char* name : kLibraryNames)
        if (core::g_classManager->getSimpleSingleton(name))
            names.insert(name);
    return names;
}

class BotmindServerTest : public testclient::InProcessAppTest {
protected:
    BotmindServerTest() : InProcessAppTest("qv_server_botmind_hooks", "+botmind botmind_testhooks.dll") {}

    // The hooks of the loaded copy (the loader's reference keeps it mapped).
    static const ai::test::BotmindTestHooks* hooks()
    {
        const std::string path = std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so";
        void* library = platform::openLibrary(path);
        if (!library)
            return nullptr;
        auto function =
            reinterpret_cast<ai::test::BotmindTestHooksFunction>(platform::librarySymbol(library, "botmindTestHooks"));
        platform::closeLibrary(library);
        return function ? function() : nullptr;
    }
    // The behaviour hooks of the loaded copy.
    static const ai::test::BotmindBehaviourHooks* behaviourHooks()
    {
        const std::string path = std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so";
        void* library = platform::openLibrary(path);
        if (!library)
            return nullptr;
        auto function = reinterpret_cast<ai::test::BotmindBehaviourHooksFunction>(
            platform::librarySymbol(library, "botmindBehaviourHooks"));
        platform::closeLibrary(library);
        return function ? function() : nullptr;
    }
    // Once the AI is up, runs the co-op layout of the sample level, waits
    // until the AI has started on it in full mode and takes the level's own
    // bots out (the case makes AIMain again with AI.init); false when a wait
    // runs out or the level made no AIMain.
    bool startCoopLayout()
    {
        if (!run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }))
            return false;
        std::string output;
        io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                                   false);
        if (!run([] {
                return game::getAIObject() && game::getAIObject()->isInitialized() &&
                       !game::getAIObject()->isLimited();
            }, 40.0))
            return false;
        const ai::test::BotmindTestHooks* h = hooks();
        return h && ai::test::takeOutLevelBots(*h, [&](auto done, double seconds) { return run(done, seconds); });
    }
    // The soldiers' kind loses its look interpreter, so that only the test
    // writes a soldier bot's look inputs (the sample binds one).
    static void soldiersLookByTheTest()
    {
        std::string output;
        io::g_mainConsole->execute("aiSettings.removeInterpreterEntry Infantery MouseTurretLookAt\n", output, false,
                                   false, false, false, false);
    }
    // The bot player the game's effector makes, spawned and added to
    // AIMain's bot manager once the round is open; its id, -1 when that
    // fails (with the reason), -2 when the game registers no effector.
    int addEffectorBot(const ai::test::BotmindTestHooks& h, int& team, std::string& why)
    {
        auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
        if (!logic || !run([&] { return logic->isRoundOpen(); }, 20.0)) {
            why = "the round did not open";
            return -1;
        }
        const int id = h.createBotPlayer(&team);
        if (!ai::test::awaitEffectorSpawn(id, why, [&](auto done, double seconds) { return run(done, seconds); }))
            return id < 0 ? id : -1;
        if (!h.addBot(id, team)) {
            why = "AIMain refused the bot";
            return -1;
        }
        // These cases script what the bot does: its kind keeps none of the
        // AI scripts' behaviours.
        if (h.scriptedKindOnly(id) < 0) {
            why = "the bot's kind kept the scripts' behaviours";
            return -1;
        }
        return id;
    }
    static ai::IAIObject* aiObjectOf(world::IObject* object)
    {
        return object ? static_cast<ai::IAIObject*>(object->getExtension(ai::kIdAIObject, ai::kIdAIObject)) : nullptr;
    }
};

TEST_F(BotmindServerTest, TheConquestLevelRunsTheLimitedSetAndTheUnloadWithdrawsIt)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    ai::IAI* aiObject = game::getAIObject();
    EXPECT_TRUE(aiObject->isLimited());
    EXPECT_FALSE(aiObject->isSinglePlayer());
    EXPECT_EQ(libraryNames(),
              (std::set<std::string>{"AI", "AISingletonServerUpdater", "IAIInformationCourier", "IAISettings",
                                     "IAISettingsModifier", "IInformationFactory", "IAIPlayerCourier",
                                     "IAIEventCourier", "IAICollisionHandler", "IDPManager", "IDPStaticCreator",
                                     "IDPDynamicCreator", "IDPAIObjectCreator", "IAIAutoControllersManager"}));

    const std::string path = std::string(QV_BIN_DIR) + "/libbotmind_testhooks.so";
    void* library = platform::openLibrary(path);
    ASSERT_NE(library, nullptr);
    auto function =
        reinterpret_cast<ai::test::BotmindTestHooksFunction>(platform::librarySymbol(library, "botmindTestHooks"));
    platform::closeLibrary(library);
    ASSERT_NE(function, nullptr);
    const ai::test::BotmindTestHooks* hooks = function();
    EXPECT_EQ(hooks->liveServices(), 7);
    EXPECT_TRUE(hooks->handleTablesExist());
    EXPECT_NE(hooks->randomSeed(), 0u);
    // The library holds the server's own interfaces.
    for (const char* name : {"IQVTimer", "IQVModuleCourier", "IKitTemplateManager"}) {
        EXPECT_NE(hooks->interfaceEntry(name), nullptr) << name;
        EXPECT_EQ(hooks->interfaceEntry(name), core::g_classManager->getSimpleSingleton(name)) << name;
    }
    // A second of play steps the AI without its main loop.
    int frames = 0;
    run([&] { return ++frames > 30; });
    EXPECT_TRUE(aiObject->isInitialized());

    // The end of the program unloads the library: nothing of it stays named.
    app->shutdown();
    app = nullptr;
    EXPECT_TRUE(libraryNames().empty());
    EXPECT_EQ(game::getAIObject(), nullptr);
}

TEST_F(BotmindServerTest, ASpawnedSoldiersRecordsFollowItsSideAndItsStrengthItsHitPoints)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    testclient::TestClient& client = join("Rec", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    ai::IAIObject* soldier = aiObjectOf(player->getVehicle());
    ASSERT_NE(soldier, nullptr);

    // The game asks the library's factory for one record per side, with a
    // part per plug-in of the soldier's AI template: direct for the
    // object's own side and for every side when it has none, perceived
    // otherwise.
    const int team = soldier->getTeam();
    for (int side : {1, 2}) {
        const int handle = soldier->getKnowledge(side, false);
        EXPECT_EQ(h->recordKind(handle), team == 0 || team == side ? 0 : 1) << side << " of team " << team;
        EXPECT_EQ(soldier->getKnowledge(side, false), handle);
        const float strength = h->unitStrength(handle);
        EXPECT_GT(strength, 0.0f) << side;
        EXPECT_LE(strength, 1.0f) << side;
        // The sample soldier's AI template has an Armament plug-in: the
        // record holds a weapon record for each weapon the game lists.
        ASSERT_NE(soldier->getArmament(), nullptr);
        int listed = 0;
        for (ai::IAIWeaponInformation* weapon : soldier->getArmament()->getWeapons())
            listed += weapon ? 1 : 0;
        EXPECT_EQ(h->armedWeapons(handle), listed) << side;
    }

    // Hit points lost reach the Unit strength through the Physical part at
    // the record's next refresh: the health share weighs a quarter.
    const int own = soldier->getKnowledge(team == 0 ? 1 : team, false);
    const float whole = h->refreshedStrength(own, 1000.0);
    EXPECT_NEAR(whole, 1.0f, 1e-5f);
    auto* armor = dynamic_cast<game::ArmorGLComp*>(game::findArmor(player->getVehicle()));
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(0.01f * armor->getMaxHitPoints());
    const float hurt = h->refreshedStrength(own, 1001.0);
    EXPECT_LT(hurt, whole);
    EXPECT_NEAR(hurt, 0.75f, 0.01f);

    int direct = 0, perceived = 0, weapons = 0;
    h->countRecords(&direct, &perceived, &weapons);
    EXPECT_GE(direct + perceived, 1);

    // The level's carrier: each side's record has an Armament part with a
    // weapon record for each weapon the game's Armament lists.
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    ai::IAIObject* vehicle = aiObjectOf(carrier);
    ASSERT_NE(vehicle, nullptr);
    ASSERT_NE(vehicle->getArmament(), nullptr);
    int listed = 0;
    for (ai::IAIWeaponInformation* weapon : vehicle->getArmament()->getWeapons())
        listed += weapon ? 1 : 0;
    for (int side : {1, 2}) {
        const int handle = vehicle->getKnowledge(side, false);
        EXPECT_NE(h->recordKind(handle), -1) << side;
        EXPECT_EQ(h->armedWeapons(handle), listed) << side;
    }
    h->countRecords(&direct, &perceived, &weapons);
    EXPECT_GE(weapons, listed);

    // A second of play with the records in place, then the unload, which
    // deletes what the tables still hold.
    int frames = 0;
    run([&] { return ++frames > 30; });
    app->shutdown();
    app = nullptr;
    EXPECT_TRUE(libraryNames().empty());
}

TEST_F(BotmindServerTest, OnTheCoopLayoutItsSideFindsASpawnedSoldierNearItsSpawnAndNotFarAway)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    // The co-op layout runs the AI with path finding.
    std::string output;
    io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                               false);
    ASSERT_TRUE(run([] {
        return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
    }, 40.0));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    // The level's AIMain made the information environment at the load.
    ASSERT_FALSE(h->startEnvironment(-2048.0f, -2048.0f, 4096.0f, 4096.0f));
    testclient::TestClient& client = join("Seen", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    ai::IAIObject* soldier = aiObjectOf(player->getVehicle());
    ASSERT_NE(soldier, nullptr);
    const int team = soldier->getTeam();
    // The game enters the soldier's records in the sides' grids as it
    // announces them; its own side's record follows the object directly.
    for (int side : {1, 2})
        soldier->getKnowledge(side, true);
    const int side = team == 0 ? 2 : team;
    const int seen = soldier->getKnowledgeHandle(side);
    ASSERT_NE(seen, -1);

    const math::Vec3 spawn = soldier->getPosition();
    auto findsAt = [&](const math::Vec3& p, float radius) {
        int found[64];
        const int n = h->findUnits(side, p.x, p.z, radius, found, 64);
        return std::find(found, found + std::min(n, 64), seen) != found + std::min(n, 64);
    };
    EXPECT_TRUE(findsAt(spawn, 50.0f));
    // Moved 60 m: the game moves the entries with the object.
    const math::Vec3 away = spawn + math::Vec3(60.0f, 0.0f, 0.0f);
    ASSERT_TRUE(soldier->setPosition(away, team));
    soldier->updatePosition(0.0f);
    EXPECT_FALSE(findsAt(spawn, 50.0f));
    EXPECT_TRUE(findsAt(away, 50.0f));
}

// On the co-op layout the strategic map makes an area of each of the
// game's control points; the refresh from the game gives each its centre,
// height, size and owner.
TEST_F(BotmindServerTest, OnTheCoopLayoutTheControlPointsBecomeStrategicAreas)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    float areas[5 * 32];
    const int made = h->areasFromControlPoints(areas, 32);
    ASSERT_GT(made, 0);
    ASSERT_LE(made, 32);
    for (int i = 0; i < made; ++i) {
        const float* a = areas + 5 * i;
        // Moved from the origin to the point, height read from the game.
        EXPECT_NE(a[1], -666.0f) << i;
        EXPECT_TRUE(a[0] != 0.0f || a[2] != 0.0f) << i;
        EXPECT_GT(a[3], 0.0f) << i;
        EXPECT_GE(a[4], 0.0f);
        EXPECT_LE(a[4], 2.0f);
    }
}

// A stand-in bot for a joined player steps its plan through the library's
// interpreter table while the test drives the level's carrier up beside the
// player, 50 m above the ground so that nothing collides: the plan's test
// statements run from the frame the carrier comes within 20 m, and after
// 120 frames the plan prints as the plan dump writes it.
TEST_F(BotmindServerTest, OnTheCoopLayoutAPlanFollowsTheCarrierDrivenPastItsBot)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    testclient::TestClient& client = join("Planner", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    ai::IAIObject* soldier = aiObjectOf(player->getVehicle());
    ASSERT_NE(soldier, nullptr);
    const int side = soldier->getTeam() == 0 ? 1 : soldier->getTeam();
    game::PlayerControlObject* carrierObject = levelCarrier();
    ASSERT_NE(carrierObject, nullptr);
    ai::IAIObject* carrier = aiObjectOf(carrierObject);
    ASSERT_NE(carrier, nullptr);
    const int carrierHandle = carrier->getKnowledge(side, false);
    ASSERT_TRUE(h->startPlan(player->getIndex(), side, carrierHandle));

    // 15 m off the player's line, from 110 m behind to 9 m ahead: within
    // 20 m from 13 m behind on.
    int frame = 0;
    int firstNear = -1;
    bool placed = true, ok = true, finished = false, running = true;
    run([&] {
        // The wait may ask once more after the last frame.
        if (frame >= 120)
            return true;
        const math::Vec3 at = soldier->getPosition() + math::Vec3(static_cast<float>(frame - 110), 50.0f, 15.0f);
        placed = placed && carrier->setPosition(at, carrier->getTeam());
        running = running && h->stepPlan(&ok, &finished) && ok && !finished;
        if (firstNear == -1 && h->planSteps(0) == 1)
            firstNear = frame;
        return ++frame >= 120;
    });
    EXPECT_TRUE(placed);
    EXPECT_TRUE(running);
    EXPECT_EQ(firstNear, 97);
    EXPECT_EQ(h->planSteps(0), 1);
    EXPECT_EQ(h->planSteps(1), 22);

    char text[2048];
    std::string printed(text, static_cast<std::size_t>(h->printPlan(text, sizeof text)));
    h->endPlan();
    // The distance measured last: 17.49 m (9 m along, 15 m across).
    const std::size_t open = printed.find("<= [");
    const std::size_t close = printed.find("] <=", open);
    ASSERT_NE(close, std::string::npos) << printed;
    EXPECT_NEAR(std::stod(printed.substr(open + 4, close - open - 4)), 17.4929, 0.01);
    printed.replace(open + 4, close - open - 4, "d");
    EXPECT_EQ(printed, "Parallell combiner\n"
                       "{\n"
                       "\t/*Force update*/\n"
                       "\tif([true]ObjectDistance(0 <= [d] <= 20))\n"
                       "\t{\n"
                       "\t\tSerial combiner\n"
                       "\t\t{\n"
                       "\t\t\tIdle\n"
                       "\t\t\t/*Active serial statement*/\n"
                       "\t\t\tIdle\n"
                       "\t\t}\n"
                       "\t}\n"
                       "\telse\n"
                       "\t{\n"
                       "\t\twhile(Time)\n"
                       "\t\t{\n"
                       "\t\t}\n"
                       "\t}\n"
                       "\tif(false)\n"
                       "\t{\n"
                       "\t\tParallell combiner(1)\n"
                       "\t\t{\n"
                       "\t\t\tTrigger(PIFire)\n"
                       "\t\t\t[\n"
                       "\t\t\t\tStartCondition:  true\n"
                       "\t\t\t\tStopCondition:   \n"
                       "\t\t\t]\n"
                       "\t\t\tSoldierPose\n"
                       "\t\t}\n"
                       "\t}\n"
                       "}\n");
}

// The same plan run by a bot of AIMain on an effector-made player: the
// plan is its vehicle type's default behaviour, its own update builds and
// steps it through the type's interpreter table while the test drives the
// carrier past it; the bot manager's plan dump then equals the golden file.
TEST_F(BotmindServerTest, OnTheCoopLayoutAIMainsBotRunsItsPlanAndWritesTheGoldenPlanDump)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(id);
    ASSERT_NE(player, nullptr);
    ai::IAIObject* soldier = aiObjectOf(player->getVehicle());
    ASSERT_NE(soldier, nullptr);
    ai::IAIObject* carrier = aiObjectOf(levelCarrier());
    ASSERT_NE(carrier, nullptr);
    ASSERT_GE(h->giveDefaultPlan(id, carrier->getKnowledge(team, false)), 0);
    const int ids[] = {id};
    h->chooseSteppedBots(ids, 1);

    // 15 m off the bot's line, from 110 m behind to 9 m ahead: within 20 m
    // from 13 m behind on.
    const math::Vec3 origin = soldier->getPosition();
    int frame = 0;
    int firstNear = -1;
    bool placed = true;
    int stepped = 0;
    run([&] {
        if (frame >= 120)
            return true;
        placed = placed && carrier->setPosition(origin + math::Vec3(static_cast<float>(frame - 110), 50.0f, 15.0f),
                                                carrier->getTeam());
        stepped += h->stepBots();
        if (firstNear == -1 && h->givenPlanSteps(0) == 1)
            firstNear = frame;
        return ++frame >= 120;
    });
    EXPECT_TRUE(placed);
    EXPECT_EQ(stepped, 120);
    EXPECT_EQ(firstNear, 97);
    EXPECT_EQ(h->givenPlanSteps(0), 1);
    EXPECT_EQ(h->givenPlanSteps(1), 22);

    ASSERT_TRUE(h->writeBotPlans());
    std::string path;
    io::g_fileManager->getWritePath("Logs/BotPlans.cpp", path);
    std::string dump = game::test::readFile(path);
    h->chooseSteppedBots(nullptr, 0);
    // What moves from run to run: the bot's name (drawn from the settings'
    // names), its position and the distance measured last (17.49 m: 9 m
    // along, 15 m across).
    const std::string name = "/* Name:      " + player->getName() + "\n";
    const std::size_t named = dump.find(name);
    ASSERT_NE(named, std::string::npos) << dump;
    dump.replace(named, name.size(), "/* Name:      NAME\n");
    const std::size_t pos = dump.find("Pos: ");
    const std::size_t posEnd = dump.find("  */", pos);
    ASSERT_NE(posEnd, std::string::npos) << dump;
    dump.replace(pos + 5, posEnd - pos - 5, "X/Y/Z");
    const std::size_t open = dump.find("<= [");
    const std::size_t close = dump.find("] <=", open);
    ASSERT_NE(close, std::string::npos) << dump;
    EXPECT_NEAR(std::stod(dump.substr(open + 4, close - open - 4)), 17.4929, 0.01);
    dump.replace(open + 4, close - open - 4, "d");
    EXPECT_EQ(dump, game::test::readFile(std::string(QV_SOURCE_ROOT) +
                                         "/tests/Game/TestClient/golden/BotPlans.cpp.golden"));
}

// Bots of players the test makes (joined clients: the game's effector,
// which would make bot players, is not part of this build): AIMain made
// through the hooks on the co-op layout adds them up to the settings'
// maximum, the game's events reach them through the event courier, and the
// plan dump writes one block per living bot.
TEST_F(BotmindServerTest, OnTheCoopLayoutAIMainTakesBotsUpToItsMaximumAndTheGamesEventsReachThem)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->botCount(), -1);
    ASSERT_TRUE(h->setMaxBots(2, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    const int humansAtStart = h->humanCount();

    // Three players join: each counts as a human.
    testclient::TestClient& first = join("First", false, 1);
    testclient::TestClient& second = join("Second", false, 2);
    testclient::TestClient& third = join("Third", false, 1);
    world::IPlayer* a = spawnedPlayer(first);
    world::IPlayer* b = spawnedPlayer(second);
    world::IPlayer* c = spawnedPlayer(third);
    ASSERT_TRUE(a && b && c);
    const int idA = a->getIndex();
    const int idB = b->getIndex();
    const int idC = c->getIndex();
    EXPECT_EQ(h->humanCount(), humansAtStart + 3);

    // Two bots; the third passes the maximum, and the game's effector
    // removes the player it was refused for.
    EXPECT_TRUE(h->addBot(a->getIndex(), 1));
    EXPECT_TRUE(h->addBot(b->getIndex(), 2));
    EXPECT_FALSE(h->addBot(idC, 1));
    c = nullptr;
    EXPECT_EQ(h->botCount(), 2);
    ai::test::BotScheduleView view;
    ASSERT_TRUE(h->scheduleRecord(a->getIndex(), &view));
    EXPECT_EQ(view.botIndex, 0);
    EXPECT_TRUE(view.enabled);
    EXPECT_NE(view.vehicleHandle, -1);
    EXPECT_FALSE(h->scheduleRecord(idC, &view));

    // The stepper drives both bots every server step; the bot manager's own
    // first pass leaves bots without a squad alone.
    const int ids[] = {a->getIndex(), b->getIndex()};
    h->chooseSteppedBots(ids, 2);
    int frames = 0;
    int stepped = 0;
    run([&] {
        stepped += h->stepBots();
        return ++frames > 30;
    });
    EXPECT_EQ(stepped, 2 * frames);
    ASSERT_TRUE(h->scheduleRecord(a->getIndex(), &view));
    EXPECT_EQ(view.updateCount, 0);

    // The plan dump: one block per living bot.
    ASSERT_TRUE(h->writeBotPlans());
    std::string path;
    io::g_fileManager->getWritePath("Logs/BotPlans.cpp", path);
    std::ifstream dump(path);
    ASSERT_TRUE(dump.good()) << path;
    std::stringstream text;
    text << dump.rdbuf();
    std::size_t blocks = 0;
    for (std::size_t at = text.str().find("/* Name:"); at != std::string::npos; at = text.str().find("/* Name:", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 2u);
    EXPECT_NE(text.str().find("/* Name:      First"), std::string::npos);

    // The game kills a bot's player: the bot waits for its spawn, and the
    // spawn binds its new soldier.
    ASSERT_TRUE(game::getServerGameLogic()->killPlayer(a, true, false));
    ASSERT_TRUE(run([&] { return h->scheduleRecord(idA, &view) && view.spawnPending; }, 5.0));
    EXPECT_EQ(view.removed, 1);
    EXPECT_EQ(view.vehicleHandle, -1);
    EXPECT_TRUE(run([&] { return h->scheduleRecord(idA, &view) && !view.spawnPending; }, 40.0));
    EXPECT_NE(view.vehicleHandle, -1);

    // The player the third bot was refused for is gone from the game; a
    // bot's player leaving deactivates the bot.
    EXPECT_EQ(world::g_playerManager->getPlayer(idC), nullptr);
    second.disconnect();
    run([&] { return h->scheduleRecord(idB, &view) == false; }, 10.0);
    EXPECT_FALSE(h->scheduleRecord(idB, &view));
    EXPECT_EQ(h->botCount(), 2);
}

// Bot players the game's effector makes: four are activated, a fifth
// beyond the maximum is refused and its player removed; a kill reaches the
// bot; the plan dump holds one block per living bot. Skipped while the game
// registers no effector. A bot player counts as spawned when it is alive with
// its soldier: before that its vehicle is the free camera, which has no AI
// records, and the bot manager rightly refuses it.
TEST_F(BotmindServerTest, OnTheCoopLayoutEffectorMadeBotsAreActivatedUpToTheMaximum)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    // Bots are spawned once the round is open (before that a spawn fails and
    // the player is left at its free camera without a spawn group).
    auto* logic = dynamic_cast<game::ServerGameLogic*>(game::getServerGameLogic());
    ASSERT_NE(logic, nullptr);
    ASSERT_TRUE(run([&] { return logic->isRoundOpen(); }, 20.0));
    std::vector<int> ids;
    for (int i = 0; i < 5; ++i) {
        int team = 0;
        const int id = h->createBotPlayer(&team);
        if (id == -2)
            GTEST_SKIP() << "the game registers no effector in this build";
        ASSERT_GE(id, 0);
        ids.push_back(id);
    }
    ASSERT_TRUE(run([&] {
        for (int id : ids) {
            world::IPlayer* player = world::g_playerManager->getPlayer(id);
            if (!player || !player->isAlive() || !player->getDefaultVehicle())
                return false;
        }
        return true;
    }, 30.0));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(h->addBot(ids[i], 1 + i % 2)) << i;
    EXPECT_FALSE(h->addBot(ids[4], 1));
    EXPECT_EQ(h->botCount(), 4);
    EXPECT_TRUE(run([&] { return world::g_playerManager->getPlayer(ids[4]) == nullptr; }, 5.0));

    // The game kills a bot: the bot waits for its spawn; the respawn binds it.
    ai::test::BotScheduleView view;
    ASSERT_TRUE(game::getServerGameLogic()->killPlayer(world::g_playerManager->getPlayer(ids[0]), true, false));
    EXPECT_TRUE(run([&] { return h->scheduleRecord(ids[0], &view) && view.spawnPending; }, 5.0));
    ASSERT_TRUE(h->writeBotPlans());
    std::string path;
    io::g_fileManager->getWritePath("Logs/BotPlans.cpp", path);
    std::ifstream dump(path);
    std::stringstream text;
    text << dump.rdbuf();
    std::size_t blocks = 0;
    for (std::size_t at = text.str().find("/* Name:"); at != std::string::npos; at = text.str().find("/* Name:", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 3u);
}

// A bot of AIMain on a player the game's effector made, its inputs in the
// game's AI input record: a forced crouch request crouches the soldier
// within a second of game time; standing, 16 skipped updates clear every
// input the skip resets.
TEST_F(BotmindServerTest, OnTheCoopLayoutABotsStanceRequestCrouchesItsSoldierAndSkipsClearItsInputs)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(id);
    ASSERT_NE(player, nullptr);
    // A bot player's input goes to what it controls: being made an AI
    // player switched its free camera off.
    auto* gamePlayer = dynamic_cast<game::Player*>(player);
    ASSERT_NE(gamePlayer, nullptr);
    EXPECT_FALSE(gamePlayer->isFreeCameraActive());
    // Its soldier's pose as the library reads it: 1 standing, 2 crouching.
    ai::IAIObject* soldier = aiObjectOf(player->getDefaultVehicle());
    ASSERT_NE(soldier, nullptr);

    // The stance: the bot's update presses crouch until the soldier takes it.
    EXPECT_EQ(soldier->getSoldierPose(), 1);
    const int ids[] = {id};
    h->chooseSteppedBots(ids, 1);
    ASSERT_TRUE(h->botRequestStance(id, 2, true));
    const unsigned asked = core::getTick();
    ASSERT_TRUE(run([&] {
        h->stepBots();
        return soldier->getSoldierPose() == 2 || core::getTick() - asked > 60;
    }, 10.0));
    EXPECT_EQ(soldier->getSoldierPose(), 2);
    EXPECT_LE(core::getTick() - asked, 30u) << "crouched after " << core::getTick() - asked << " ticks";

    // Standing again, clear of everything: 16 skipped updates clear every
    // input it drives.
    ASSERT_TRUE(h->botRequestStance(id, 1, true));
    ASSERT_TRUE(run([&] {
        h->stepBots();
        return soldier->getSoldierPose() == 1;
    }, 5.0));
    h->chooseSteppedBots(nullptr, 0);
    const int driven[] = {0, 1, 3, 4, 5, 8, 10, 13, 14, 23, 31, 32, 47};
    for (int input : driven)
        EXPECT_TRUE(h->botSetInput(id, input, 1.0f)) << input;
    EXPECT_FALSE(h->botSetInput(id, 6, 1.0f)) << "an input it does not drive";
    EXPECT_FALSE(h->botSetInput(id, 64, 1.0f));
    EXPECT_EQ(h->botSkipUpdates(id, 16), 16);
    for (int input : driven)
        EXPECT_EQ(h->botInput(id, input), 0.0f) << input;
}

// A bot of AIMain on a player the game's effector made, holding the sample
// rifle, runs Serial{SoldierPose 2, Trigger(fire, 0.5 s, released after the
// press), ResetControls(look), a wait} through its vehicle kind's table,
// its update run by the bot stepper: the server's soldier crouches, then
// fires one round (standing for it: the rifle's firing pose), and a client
// joined over UDP sees that one bullet leave the soldier; the look reset
// then stops the view the test had turning (the soldier's body is level,
// so the reset's pitch input is 0).
TEST_F(BotmindServerTest, OnTheCoopLayoutABotsPlanCrouchesItsSoldierThenFiresOneBulletSeenOverUDP)
{
    ASSERT_TRUE(startCoopLayout());
    soldiersLookByTheTest();
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    // The watching client plays first: the round starts again with him.
    testclient::TestClient& watcher = join("Watcher", false, 1);
    ASSERT_NE(spawnedPlayer(watcher), nullptr);
    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(id);
    ASSERT_NE(player, nullptr);
    // (Its input goes to its soldier, not to its free camera.)
    auto* gamePlayer = dynamic_cast<game::Player*>(player);
    ASSERT_NE(gamePlayer, nullptr);
    gamePlayer->setFreeCameraActive(false);
    world::IObject* body = player->getDefaultVehicle();
    game::ISoldier* soldier = game::asGameSoldier(body);
    ASSERT_NE(soldier, nullptr);
    ai::IAIObject* record = aiObjectOf(body);
    ASSERT_NE(record, nullptr);
    const int ids[] = {id};
    h->chooseSteppedBots(ids, 1);
    const auto stepFor = [&](double seconds) {
        run([&] {
            h->stepBots();
            return false;
        }, seconds);
    };

    // Its kit's rifle, taken with the rifle's weapon key.
    ASSERT_TRUE(h->botSetInput(id, game::PIWeaponSelect2, 1.0f));
    stepFor(0.5);
    ASSERT_TRUE(h->botSetInput(id, game::PIWeaponSelect2, 0.0f));
    stepFor(1.0);
    world::IObject* inHands = soldier->getItemInHands();
    ASSERT_NE(inHands, nullptr);
    ASSERT_EQ(inHands->getTemplate()->getName(), "sample_rifle");
    game::IFireArm* rifle = game::asFireArm(inHands);
    ASSERT_NE(rifle, nullptr);
    const int rounds = rifle->getMagazineRounds(0);
    ASSERT_GT(rounds, 1);
    EXPECT_EQ(record->getSoldierPose(), 1);

    // The infantry table holds the three interpreters as the registry made
    // them.
    const char* const names[] = {"SoldierPose", "Trigger", "InfanteryResetControls"};
    EXPECT_EQ(h->botInterpreters(id, names, 3), 3);

    world::IObjectTemplate* bullet = world::g_objectTemplateManager->findTemplate("sample_rifle_bullet");
    ASSERT_NE(bullet, nullptr);
    const std::string bulletLine = " created template " + std::to_string(bullet->getTemplateId()) + " ";
    const auto bulletLines = [&] {
        std::vector<std::string> found;
        for (const std::string& l : watcher.lines())
            if (l.rfind("object ", 0) == 0 && l.find(bulletLine) != std::string::npos)
                found.push_back(l);
        return found;
    };
    ASSERT_TRUE(bulletLines().empty());

    // The view turns upwards until something stops it.
    ASSERT_TRUE(h->botSetInput(id, game::PIMouseLookY, 0.1f));
    ASSERT_TRUE(h->givePoseFireResetPlan(id, 2, game::PIFire, 0.5, 3.0));
    const unsigned start = core::getTick();
    unsigned crouched = 0, shot = 0, reset = 0;
    float pitchAtShot = 0.0f, lookY = 0.0f, forwardY = 0.0f;
    ASSERT_TRUE(run([&] {
        h->stepBots();
        const unsigned tick = core::getTick() - start;
        if (!crouched && record->getSoldierPose() == 2)
            crouched = tick;
        if (!shot && rifle->getMagazineRounds(0) < rounds) {
            shot = tick;
            pitchAtShot = soldier->getPitch();
        }
        if (!reset && h->botPlanCursor(id) == 3) {
            reset = tick;
            lookY = h->botInput(id, game::PIMouseLookY);
            forwardY = record->getTransform().getRow(2).y;
        }
        return reset != 0;
    }, 10.0)) << "crouched at " << crouched << ", shot at " << shot;
    EXPECT_GT(crouched, 0u);
    EXPECT_GT(shot, crouched) << "crouched first";
    EXPECT_GE(shot, 15u) << "not before the trigger's 0.5 s";
    EXPECT_GT(pitchAtShot, 3.0f) << "the view turned until then";
    EXPECT_EQ(h->botInput(id, game::PIMouseLookX), 0.0f);
    EXPECT_FLOAT_EQ(lookY, -forwardY);

    // One round, one bullet for the client, leaving from the soldier; the
    // view stands still once the recoil has settled.
    stepFor(0.7);
    const float settled = soldier->getPitch();
    stepFor(1.0);
    EXPECT_EQ(h->botPlanCursor(id), 3) << "the plan still waits";
    EXPECT_NEAR(soldier->getPitch(), settled, 0.01f);
    EXPECT_EQ(rifle->getMagazineRounds(0), rounds - 1);
    EXPECT_EQ(h->botInput(id, game::PIFire), 0.0f) << "released after the press";
    const std::vector<std::string> seen = bulletLines();
    ASSERT_EQ(seen.size(), 1u);
    math::Vec3 at;
    ASSERT_EQ(std::sscanf(seen[0].c_str() + seen[0].find(" at ") + 4, "%f %f %f", &at.x, &at.y, &at.z), 3) << seen[0];
    const math::Vec3 from = body->getAbsolutePosition();
    EXPECT_LT(math::Vec3(at.x - from.x, 0.0f, at.z - from.z).length(), 3.0f) << seen[0];
    h->chooseSteppedBots(nullptr, 0);
}

// Seated at the wheel of the level's carrier rolling at 5 m/s, the bot's
// movement reset brakes with throttle -0.4: the carrier's AI record follows
// its motion, and the carrier slows.
TEST_F(BotmindServerTest, OnTheCoopLayoutABotsMovementResetBrakesTheCarrierItDrives)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(id);
    ASSERT_NE(player, nullptr);
    // A bot player's input goes to what it controls: being made an AI
    // player switched its free camera off.
    auto* gamePlayer = dynamic_cast<game::Player*>(player);
    ASSERT_NE(gamePlayer, nullptr);
    EXPECT_FALSE(gamePlayer->isFreeCameraActive());

    // At the carrier's wheel, rolling at 5 m/s.
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
    ASSERT_NE(node, nullptr);
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    ai::test::BotScheduleView view;
    ASSERT_TRUE(h->scheduleRecord(id, &view));
    const int onFoot = view.vehicleHandle;
    ASSERT_TRUE(server->setPlayerControlObject(player, carrier, false, false));
    ASSERT_EQ(player->getVehicle(), carrier);
    // The game's vehicle event moves the bot to the carrier's record.
    EXPECT_TRUE(run([&] {
        return h->scheduleRecord(id, &view) && view.vehicleHandle != onFoot && view.vehicleHandle != -1;
    }, 5.0)) << "on foot " << onFoot << " now " << view.vehicleHandle;
    EXPECT_EQ(view.vehicleHandle, aiObjectOf(carrier)->getKnowledge(team, false));
    // The bot's full throttle gets it going; it rolls on at 5 m/s.
    ASSERT_TRUE(h->botSetInput(id, 3, 1.0f));
    ASSERT_TRUE(run([&] { return node->getVelocity().length() >= 2.0f; }, 20.0))
        << "at " << node->getVelocity().length() << " m/s";
    node->setVelocity(node->getVelocity() * (5.0f / node->getVelocity().length()));
    // The carrier was placed with the level: its record reads its motion all
    // the same.
    ai::IAIMobile* mobile = aiObjectOf(carrier)->getMobile();
    ASSERT_NE(mobile, nullptr);
    EXPECT_NEAR(mobile->getSpeed(), 5.0f, 1e-3f);

    // The movement reset: every frame, as the bot's own update does while a
    // plan runs.
    ASSERT_TRUE(h->botResetInputs(id, true, false, false));
    EXPECT_FLOAT_EQ(h->botInput(id, 3), -0.4f) << "at " << node->getVelocity().length() << " m/s";
    const float rolling = node->getVelocity().length();
    run([&] {
        h->botResetInputs(id, true, false, false);
        return false;
    }, 3.0);
    const float braked = node->getVelocity().length();
    EXPECT_LT(braked, rolling - 1.0f);
    EXPECT_NEAR(mobile->getSpeed(), braked, 1e-3f);
}

// A test client that loaded the level (its own program, over UDP) sees the
// carrier the bot brakes slow down. The server switched to the co-op layout
// before the client joined: the client numbers the layout's templates as
// the server does all the same, makes its copy of the bot's soldier and
// seats it in its carrier.
TEST_F(BotmindServerTest, OnTheCoopLayoutAWatchingClientSeesTheCarrierABotBrakesSlowDown)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(id);
    ASSERT_NE(player, nullptr);
    game::PlayerControlObject* carrier = levelCarrier();
    ASSERT_NE(carrier, nullptr);
    physics::IPhysicsNode* node = physics::getPhysicsNode(carrier);
    ASSERT_NE(node, nullptr);
    world::IObject* soldier = player->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    const int soldierTemplate = soldier->getTemplate()->getTemplateId();
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && soldier->getNetworkable());
    const std::string soldierId = std::to_string(game->getNetworkId(soldier->getNetworkable()));

    // The watching client: the test client program with the level loaded.
    const std::filesystem::path watcherOut = std::filesystem::absolute("watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "90", "--mod",
                             std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher", "--level"},
                            watcherOut, false);
    ASSERT_GT(watcher.pid(), 0);
    // The carrier's positions as the watcher's copy shows them, from the
    // ghost updates it received.
    const std::string carrierLine = "copy " + std::to_string(testclient::kLevelCarrierId) + " at ";
    auto carrierSeen = [&](const std::string& text) {
        std::vector<math::Vec3> seen;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            math::Vec3 at;
            if (line.compare(0, carrierLine.size(), carrierLine) == 0 &&
                line.find(" received ") != std::string::npos &&
                std::sscanf(line.c_str() + carrierLine.size(), "%f %f %f", &at.x, &at.y, &at.z) == 3)
                seen.push_back(at);
        }
        return seen;
    };
    // (The server runs only while the test runs its frames.)
    std::string text;
    ASSERT_TRUE(run([&] {
        text = game::test::readFile(watcherOut);
        return !carrierSeen(text).empty();
    }, 60.0)) << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
    ASSERT_EQ(joinTestCountLines(text, "level loaded sample_flats "), 1) << text.substr(0, 3000);
    // The objects the server made after the level (the bot's soldier among
    // them) have copies made from the templates of the ids it sent.
    EXPECT_NE(text.find("\nobject " + soldierId + " created template " +
                        std::to_string(soldierTemplate) + " "),
              std::string::npos)
        << text.substr(0, 6000);
    EXPECT_NE(text.find("\nsoldier copy " + soldierId + "\n"), std::string::npos)
        << text.substr(0, 6000);
    EXPECT_EQ(text.find(" has no copy (no template)"), std::string::npos) << text.substr(0, 6000);

    // At the carrier's wheel, rolling at 5 m/s.
    game::IGameServer* server = game::findGameServer();
    ASSERT_NE(server, nullptr);
    ai::test::BotScheduleView view;
    ASSERT_TRUE(h->scheduleRecord(id, &view));
    const int onFoot = view.vehicleHandle;
    ASSERT_TRUE(server->setPlayerControlObject(player, carrier, false, false));
    ASSERT_EQ(player->getVehicle(), carrier);
    EXPECT_TRUE(run([&] {
        return h->scheduleRecord(id, &view) && view.vehicleHandle != onFoot && view.vehicleHandle != -1;
    }, 5.0)) << "on foot " << onFoot << " now " << view.vehicleHandle;
    // The shop front stands 6 m before the carrier where the level puts it,
    // open ground lies behind it: it rolls backwards.
    ASSERT_TRUE(h->botSetInput(id, 3, -1.0f));
    ASSERT_TRUE(run([&] { return node->getVelocity().length() >= 2.0f; }, 20.0))
        << "at " << node->getVelocity().length() << " m/s";
    // It rolls on under its throttle until the watcher has seen it roll for
    // a while.
    const std::size_t seenBefore = carrierSeen(game::test::readFile(watcherOut)).size();
    run([&] {
        return carrierSeen(game::test::readFile(watcherOut)).size() >= seenBefore + 8;
    }, 4.0);

    // The movement reset: every frame, as the bot's own update does while a
    // plan runs; its throttle brakes against the motion.
    ASSERT_TRUE(h->botResetInputs(id, true, false, false));
    EXPECT_FLOAT_EQ(h->botInput(id, 3), 0.4f) << "at " << node->getVelocity().length() << " m/s";
    const std::vector<math::Vec3> rolling = carrierSeen(game::test::readFile(watcherOut));
    ASSERT_GE(rolling.size(), seenBefore + 6);
    const float rollingSpeed = node->getVelocity().length();
    EXPECT_GE(rollingSpeed, 2.0f);
    run([&] {
        h->botResetInputs(id, true, false, false);
        return false;
    }, 3.0);
    const float braked = node->getVelocity().length();
    EXPECT_LT(braked, rollingSpeed - 1.0f);

    // The watcher's copy of the carrier: its steps shrink.
    std::vector<math::Vec3> seen;
    run([&] {
        seen = carrierSeen(game::test::readFile(watcherOut));
        return seen.size() >= rolling.size() + 12;
    }, 10.0);
    ASSERT_GE(seen.size(), rolling.size() + 6);
    auto meanStep = [&](std::size_t from, std::size_t to) {
        float sum = 0.0f;
        for (std::size_t i = from + 1; i <= to; ++i)
            sum += math::Vec3(seen[i].x - seen[i - 1].x, 0.0f, seen[i].z - seen[i - 1].z).length();
        return sum / static_cast<float>(to - from);
    };
    const float early = meanStep(rolling.size() - 6, rolling.size() - 1);
    const float late = meanStep(seen.size() - 6, seen.size() - 1);
    EXPECT_GT(early, 0.05f) << "the watcher saw the carrier roll";
    EXPECT_LT(late, early * 0.5f) << "steps of " << early << " then " << late << " m";
}

// The co-op layout with the infantry mesh pair written into the test copy
// of the level: the library's path-finding manager loads it (the test makes
// the map and the slots, as the AI's main loop will) and answers 32 requests
// between random points on either side of the wall, one budget a server
// step, all found within 60 steps and every path through the gap; requests
// into the separate square fail.
TEST_F(BotmindServerTest, OnTheCoopLayoutPathRequestsAreAnsweredThroughTheGapWithinSixtySteps)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    const std::string folder = h->pathFindingFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(h->writeTestNavMesh()) << folder;
    const std::string slash = folder.back() == '/' ? "" : "/";
    EXPECT_FALSE(io::g_fileManager->resolveExisting(folder + slash + "AIPathFinding/Infantry.qtr", true).empty())
        << folder;
    ASSERT_EQ(h->startPathFinding(), 1);

    struct Request {
        float ax, az, bx, bz;
        int slot = -1;
        int answer = 0;
        std::vector<float> points;
    };
    std::mt19937 random(31);
    std::uniform_real_distribution<float> west(-95.0f, -5.0f), east(15.0f, 95.0f), across(-95.0f, 95.0f);
    std::vector<Request> requests;
    for (int i = 0; i < 32; ++i)
        requests.push_back(Request{west(random), across(random), east(random), across(random), -1, 0, {}});
    std::uniform_real_distribution<float> far(-15.0f, 15.0f), farZ(115.0f, 145.0f);
    for (int i = 0; i < 4; ++i)
        requests.push_back(Request{west(random), across(random), far(random), farZ(random), -1, 0, {}});

    int steps = 0;
    auto open = [&] {
        return std::any_of(requests.begin(), requests.end(), [](const Request& r) { return r.answer == 0; });
    };
    while (open() && steps < 60) {
        for (std::size_t i = 0; i < requests.size(); ++i) {
            Request& r = requests[i];
            if (r.answer != 0)
                continue;
            if (r.slot < 0)
                r.slot = h->acquirePathSlot(static_cast<int>(i));
            if (r.slot < 0)
                continue; // every slot lent: next step
            float points[2 * 256];
            int count = 0;
            const int answer = h->requestPath(r.slot, r.ax, r.az, r.bx, r.bz, points, 256, &count);
            if (answer == 1)
                continue;
            r.answer = answer;
            r.points.assign(points, points + 2 * count);
            h->releasePathSlot(r.slot, static_cast<int>(i));
        }
        int frames = 0;
        run([&] { return frames++ >= 1; });
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        ++steps;
    }
    RecordProperty("steps", steps);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        if (i >= 32) {
            EXPECT_EQ(r.answer, 3) << i;
            continue;
        }
        ASSERT_EQ(r.answer, 2) << i << " after " << steps << " steps";
        // The path crosses the wall's column (x 0..10) only in the gap.
        bool crossed = false;
        for (std::size_t p = 0; p + 1 < r.points.size(); p += 2) {
            const float x = r.points[p], z = r.points[p + 1];
            if (x >= 0.0f && x <= 10.0f) {
                crossed = true;
                EXPECT_GE(z, -10.0f) << i;
                EXPECT_LE(z, 10.0f) << i;
            }
        }
        EXPECT_TRUE(crossed) << i;
    }
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string runCommand(const std::string& command, int& status)
{
    std::string out;
    status = -1;
    if (FILE* pipe = ::popen((command + " 2>&1; echo \"#$?\"").c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    const std::size_t mark = out.rfind('#');
    if (mark != std::string::npos) {
        status = std::atoi(out.c_str() + mark + 1);
        out.erase(mark);
    }
    return out;
}

// The count after "Label: " in config.dat.
int configCount(const std::string& config, const std::string& label)
{
    const std::size_t at = config.find(label + ": ");
    return at == std::string::npos ? -1 : std::atoi(config.c_str() + at + label.size() + 2);
}

std::string meshName(const char* prefix, int number)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%05d", number);
    return std::string(prefix) + digits + ".gts";
}

// Whether the segment from (ax, az) to (bx, bz) passes through the
// rectangle [minX, maxX] x [minZ, maxZ] (clipped as a parametric line).
bool segmentCrossesBox(float ax, float az, float bx, float bz, float minX, float minZ, float maxX, float maxZ)
{
    float t0 = 0.0f, t1 = 1.0f;
    const float d[2] = {bx - ax, bz - az};
    const float from[2] = {ax, az};
    const float low[2] = {minX, minZ}, high[2] = {maxX, maxZ};
    for (int k = 0; k < 2; ++k) {
        if (d[k] == 0.0f) {
            if (from[k] <= low[k] || from[k] >= high[k])
                return false;
            continue;
        }
        float a = (low[k] - from[k]) / d[k], b = (high[k] - from[k]) / d[k];
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 >= t1)
            return false;
    }
    return true;
}

TEST_F(BotmindServerTest, OnTheCoopLayoutTheLevelIsExportedGeneratedBuiltAndLoadedBack)
{
    ASSERT_TRUE(startCoopLayout());
    std::string output;
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->exportNavigation());
    const std::string meshes = "Levels/sample_flats/GTSData/Meshes/";
    const std::string configPath = io::g_fileManager->resolveExisting(meshes + "config.dat", true);
    ASSERT_FALSE(configPath.empty());
    const std::string diskMeshes = configPath.substr(0, configPath.size() - std::string("config.dat").size());
    const std::string diskLevel = diskMeshes.substr(0, diskMeshes.size() - std::string("GTSData/Meshes/").size());
    std::string config = readText(configPath);
    // Numbered meshes: the last static object's, none after it.
    const int objects = configCount(config, "NumberOfMeshes");
    ASSERT_GE(objects, 0);
    EXPECT_TRUE(std::ifstream(diskMeshes + "Ground.gts").good());
    if (objects > 0) {
        EXPECT_TRUE(std::ifstream(diskMeshes + meshName("Object", objects - 1)).good());
        EXPECT_TRUE(std::ifstream(diskMeshes + meshName("ObjectBB", objects - 1)).good());
    }
    EXPECT_FALSE(std::ifstream(diskMeshes + meshName("Object", objects)).good());
    // The combat area: its count, then that many points.
    std::istringstream area(readText(diskMeshes + "CombatArea.dat"));
    int points = -1;
    area >> points;
    ASSERT_GE(points, 0);
    double x = 0.0, z = 0.0;
    int read = 0;
    while (area >> x >> z)
        ++read;
    EXPECT_EQ(read, points);

    // Ladders of an earlier, larger export go at the next export.
    const int ladders = configCount(config, "NumberOfLadders");
    ASSERT_GE(ladders, 0);
    for (int i = ladders; i < ladders + 2; ++i)
        for (const char* prefix : {"Ladder", "LaddertBB"})
            ASSERT_TRUE(io::g_fileManager->writeFile(meshes + meshName(prefix, i), "x", 1, true));
    ASSERT_TRUE(h->exportNavigation());
    for (int i = ladders; i < ladders + 2; ++i)
        for (const char* prefix : {"Ladder", "LaddertBB"})
            EXPECT_FALSE(std::ifstream(diskMeshes + meshName(prefix, i)).good()) << meshName(prefix, i);

    // The generator on the export, then the library's build of its output.
    int status = -1;
    const std::string generated =
        runCommand("'" + std::string(QV_BIN_DIR) + "/qv_navgen' '" + diskLevel + "' --map Infantry=infantry", status);
    ASSERT_EQ(status, 0) << generated;
    int inside = -1;
    const int polygons = h->buildNavigation("Infantry", &inside);
    ASSERT_GT(polygons, 0);
    EXPECT_EQ(inside, 0);
    // The saved files as the dump script reads them.
    const std::string dump = runCommand("python3 '" + std::string(QV_SOURCE_ROOT) + "/scripts/navmesh_dump.py' '" +
                                            diskLevel + "AIPathFinding/Infantry.qtr'",
                                        status);
    ASSERT_EQ(status, 0) << dump;
    int dumped = 0;
    for (std::size_t at = dump.find(" polygons "); at != std::string::npos; at = dump.find(" polygons ", at + 1))
        dumped += std::atoi(dump.c_str() + at + 10);
    EXPECT_EQ(dumped, polygons) << dump;

    // The saved mesh serves path requests: 50 between random points of the
    // ground's island within the combat area (the export clips the ground
    // to it) are all found, and no leg of a path passes through a static
    // object standing on the ground.
    ASSERT_GT(h->startPathFinding(), 0);
    float bounds[4];
    ASSERT_TRUE(h->pathMeshBounds(bounds));
    std::vector<float> boxes(6 * 1024);
    const int boxCount = h->staticObjectBoxes(boxes.data(), 1024);
    ASSERT_GT(boxCount, 0);
    std::mt19937 random(129);
    std::uniform_real_distribution<float> xs(bounds[0], bounds[2]), zs(bounds[1], bounds[3]);
    // The ground's island is the one most random points fall on.
    std::map<int, int> hits;
    for (int i = 0; i < 400; ++i)
        ++hits[h->pathIslandAt(xs(random), zs(random), nullptr)];
    hits.erase(-1);
    ASSERT_FALSE(hits.empty());
    const int groundIsland =
        std::max_element(hits.begin(), hits.end(), [](const auto& a, const auto& b) { return a.second < b.second; })
            ->first;
    float groundHeight = 0.0f;
    auto groundPoint = [&](float& x, float& z) {
        for (int tries = 0; tries < 1000; ++tries) {
            x = xs(random);
            z = zs(random);
            if (h->pathIslandAt(x, z, &groundHeight) == groundIsland)
                return true;
        }
        return false;
    };
    struct Request {
        float ax = 0, az = 0, bx = 0, bz = 0;
        int slot = -1;
        int answer = 0;
        std::vector<float> points;
    };
    std::vector<Request> requests(50);
    for (Request& r : requests) {
        ASSERT_TRUE(groundPoint(r.ax, r.az));
        ASSERT_TRUE(groundPoint(r.bx, r.bz));
    }
    for (int step = 0; step < 5000; ++step) {
        bool open = false;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            Request& r = requests[i];
            if (r.answer != 0)
                continue;
            open = true;
            if (r.slot < 0)
                r.slot = h->acquirePathSlot(static_cast<int>(i));
            if (r.slot < 0)
                continue;
            std::vector<float> points(2 * 4096);
            int count = 0;
            const int answer = h->requestPath(r.slot, r.ax, r.az, r.bx, r.bz, points.data(), 4096, &count);
            if (answer == 1)
                continue;
            r.answer = answer;
            r.points.assign(points.begin(), points.begin() + 2 * count);
            h->releasePathSlot(r.slot, static_cast<int>(i));
        }
        if (!open)
            break;
        h->updatePathFinding(0.01);
    }
    int legs = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const Request& r = requests[i];
        ASSERT_EQ(r.answer, 2) << "request " << i << " from " << r.ax << ", " << r.az << " to " << r.bx << ", " << r.bz;
        std::vector<float> way{r.ax, r.az};
        way.insert(way.end(), r.points.begin(), r.points.end());
        way.push_back(r.bx);
        way.push_back(r.bz);
        for (std::size_t p = 0; p + 3 < way.size(); p += 2) {
            ++legs;
            for (int o = 0; o < boxCount; ++o) {
                const float* box = &boxes[6 * static_cast<std::size_t>(o)];
                // Objects standing on the ground, shrunk by 5 cm for the
                // rounding of the generator's cells.
                if (box[1] > groundHeight + 1.0f || box[4] < groundHeight + 0.3f)
                    continue;
                EXPECT_FALSE(segmentCrossesBox(way[p], way[p + 1], way[p + 2], way[p + 3], box[0] + 0.05f,
                                               box[2] + 0.05f, box[3] - 0.05f, box[5] - 0.05f))
                    << "request " << i << " leg " << p / 2 << " crosses object " << o;
            }
        }
    }
    RecordProperty("legs", legs);
    EXPECT_GT(legs, 50);
}

// The level script's map lines load the committed navigation data of the
// sample level; then scripts run the console commands that export the
// level, build the generator's output and save it, and a line typed at the
// server console is refused.
TEST_F(BotmindServerTest, OnTheCoopLayoutTheNavigationCommandsLoadExportBuildAndSave)
{
    ASSERT_TRUE(startCoopLayout());
    std::string output;
    const std::string level = "Levels/sample_flats/";
    const std::string script = io::g_fileManager->resolveExisting(level + "AI/AI.ai", true);
    ASSERT_FALSE(script.empty());
    const std::string diskLevel = script.substr(0, script.size() - std::string("AI/AI.ai").size());
    // Runs script lines with a script's access; answers v_result.
    auto runScript = [&](const std::string& lines) {
        const std::string text = "var v_result\n" + lines;
        EXPECT_TRUE(io::g_fileManager->writeFile(level + "check.con", text.data(), text.size(), true));
        std::string result;
        EXPECT_TRUE(io::g_mainConsole->run(level + "check.con", nullptr, 0, result)) << result;
        return result;
    };

    // The level's AI script made both maps and loaded their files.
    EXPECT_EQ(runScript("AIPathFinding.getMapList -> v_result\n"), "Infantry\nVehicle");
    EXPECT_EQ(runScript("AIPathFinding.activeMap -> v_result\n"), "Vehicle");
    const std::string onMesh = runScript("AIPathFinding.activeMap Infantry\n"
                                         "AIPathFinding.map.getPolygonDebug 0/0/0 -> v_result\n");
    EXPECT_GE(std::atoi(onMesh.c_str()), 0) << onMesh;
    EXPECT_EQ(runScript("AIPathFinding.map.getPolygonDebug 0/500/0 -> v_result\n"), "-1");
    EXPECT_EQ(runScript("AIPathFinding.map.maxSlope -> v_result\n"), "0.785398");
    EXPECT_EQ(runScript("AIPathFinding.createMap ../x -> v_result\n"), "0");
    // The committed aerial height map: a grid of 16 x 16 cells over the
    // 256 m level, read by the AI's main object the level's AI script made,
    // and read back again from the file.
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->aerialHeightCells(), 256);
    runScript("AI.readHeightMapFromFile\n");
    EXPECT_EQ(h->aerialHeightCells(), 256);

    // Typed at the server console: refused, nothing changed.
    output.clear();
    {
        io::ConsoleAccessScope typed(1);
        io::g_mainConsole->execute("AIPathFinding.createMap Typed\n", output, false, false, false, false, false);
    }
    EXPECT_NE(output.find("Unauthorised method!"), std::string::npos) << output;
    EXPECT_EQ(runScript("AIPathFinding.getMapList -> v_result\n"), "Infantry\nVehicle");

    // The export, the generator on it, and the build from its output.
    std::filesystem::remove_all(diskLevel + "GTSData");
    EXPECT_EQ(runScript("AIPathFinding.exportGTSMeshes -> v_result\n"), "1");
    ASSERT_TRUE(std::ifstream(diskLevel + "GTSData/Meshes/config.dat").good());
    int status = -1;
    const std::string generated = runCommand("'" + std::string(QV_BIN_DIR) + "/qv_navgen' '" + diskLevel +
                                                 "' --map Infantry=infantry --map Vehicle=vehicle",
                                             status);
    ASSERT_EQ(status, 0) << generated;
    std::filesystem::remove_all(diskLevel + "AIPathFinding");
    runScript("AIPathFinding.loadGTSData\nAIPathFinding.saveQuadTrees\n");
    for (const char* file : {"Infantry.qtr", "Infantry.clb", "Vehicle.qtr", "Vehicle.clb"}) {
        const std::string saved = readText(diskLevel + "AIPathFinding/" + file);
        EXPECT_FALSE(saved.empty()) << file;
        // The same data as the committed files the build script made.
        EXPECT_EQ(saved, readText(std::string(QV_SOURCE_ROOT) + "/mods/qv7300/Levels/sample_flats/AIPathFinding/" +
                                  file))
            << file;
    }
    // Loaded back through the console, the polygon probe finds the mesh.
    EXPECT_EQ(runScript("AIPathFinding.loadQuadTrees\n"
                        "AIPathFinding.activeMap Infantry\n"
                        "AIPathFinding.map.getPolygonDebug 0/0/0 -> v_result\n"),
              onMesh);
    const std::string dump = runCommand("python3 '" + std::string(QV_SOURCE_ROOT) + "/scripts/navmesh_dump.py' '" +
                                            diskLevel + "AIPathFinding/Vehicle.qtr'",
                                        status);
    EXPECT_EQ(status, 0) << dump;
    EXPECT_NE(dump.find("islands "), std::string::npos) << dump;
}

// Four stand-in bots for a joined player decide over the behaviours a
// configuration made through the loaded library's published registry: the
// highest committed urgency wins, a change inside the band 0.87-1.15 keeps
// the choice, the current behaviour's modifier row and tiring curve scale
// the next decision, and each choice is stamped with the game time.
TEST_F(BotmindServerTest, OnTheCoopLayoutFourBotsChooseAmongRegistryBuiltBehaviours)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindBehaviourHooks* h = behaviourHooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->registryPublished());
    testclient::TestClient& client = join("Decider", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    ai::IAIObject* soldier = aiObjectOf(player->getVehicle());
    ASSERT_NE(soldier, nullptr);
    const int side = soldier->getTeam() == 0 ? 1 : soldier->getTeam();
    ASSERT_EQ(h->configure(), 3);
    ASSERT_TRUE(h->startBots(player->getIndex(), side, 4));

    // Idle 0.1, MoveTo 0.5 for all; Fire 0, 0.4, 0.6, 2.0.
    const float fire[4] = {0.0f, 0.4f, 0.6f, 2.0f};
    for (int b = 0; b < 4; ++b) {
        h->setRawUrgency(b, 0, 0.1f);
        h->setRawUrgency(b, 1, 0.5f);
        h->setRawUrgency(b, 2, fire[b]);
    }
    EXPECT_EQ(h->decideAll(), 12);
    const double first = h->gameTime();
    const int firstChoice[4] = {1, 1, 2, 2};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(h->chosen(b), firstChoice[b]) << "bot " << b;
        EXPECT_EQ(h->stampTime(b), first) << "bot " << b;
    }
    char text[1024];
    std::string plan(text, static_cast<std::size_t>(h->printPlan(3, text, sizeof text)));
    EXPECT_EQ(plan, "Scripted2\n"
                    "Serial combiner\n"
                    "{\n"
                    "\t/*Active serial statement*/\n"
                    "\tIdle\n"
                    "\tIdle\n"
                    "}\n");
    plan.assign(text, static_cast<std::size_t>(h->printPlan(0, text, sizeof text)));
    EXPECT_EQ(plan.substr(0, plan.find('\n')), "Scripted1");

    // Two seconds of game time on: the firing bots' Fire scales by its row
    // (1.2) and its curve at 2 s (0.5), their MoveTo by 0.5; bot 2's Fire
    // (0.36) still beats MoveTo (0.25) after the change out of the band.
    double start = h->gameTime();
    ASSERT_TRUE(run([&] { return h->gameTime() >= start + 2.0; }, 10.0));
    h->decideAll();
    const double second = h->gameTime();
    const double since = second - first;
    const float tired = static_cast<float>(1.0 - 0.25 * since) * 1.2f;
    EXPECT_NEAR(h->committedUrgency(2, 2), 0.6f * tired, 1e-4f);
    EXPECT_NEAR(h->committedUrgency(3, 2), 2.0f * tired, 1e-4f);
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(h->chosen(b), firstChoice[b]) << "bot " << b;
        EXPECT_EQ(h->stampTime(b), second) << "bot " << b;
    }

    // Bot 1 (moving): both urgencies move inside the band, so the committed
    // ones decide although Fire is now the higher; out of it, Fire wins.
    h->setRawUrgency(1, 1, 0.44f);
    h->setRawUrgency(1, 2, 0.45f);
    h->decideAll();
    EXPECT_EQ(h->chosen(1), 1);
    EXPECT_FLOAT_EQ(h->committedUrgency(1, 1), 0.5f);
    h->setRawUrgency(1, 2, 0.6f);
    h->decideAll();
    EXPECT_EQ(h->chosen(1), 2);
    EXPECT_FLOAT_EQ(h->committedUrgency(1, 2), 0.6f);
    plan.assign(text, static_cast<std::size_t>(h->printPlan(1, text, sizeof text)));
    EXPECT_EQ(plan.substr(0, plan.find('\n')), "Scripted2");
    h->endBots();
}

} // namespace

namespace {

// The co-op layout with the sample mounted gun 10 m in front of the
// players' marker.
void placeNestOnTheCoopLayout()
{
    std::ofstream(std::filesystem::path("mods/qv7300/Levels/sample_flats/GameModes/gpm_coop/16/GamePlayObjects.con"),
                  std::ios::app)
        << "\nObject.create sample_mg_nest\nObject.absolutePosition 0/0.5/-10\n";
}

game::PlayerManager* gamePlayers()
{
    return dynamic_cast<game::PlayerManager*>(world::g_playerManager);
}

} // namespace

// The mounted gun on the co-op layout: the game hands it to the library's
// auto controllers manager at level load; once someone has spawned the
// server starts the controllers, and the nest gets a player of its own (an
// auto-controller player from 256, seated in the nest) and an
// auto-controller bot. The level's end releases that player. On the next
// load with the maximum number of auto controllers 0 (the settings'
// default) it gets neither. (The level's own bots are taken out after each
// load.)
TEST_F(BotmindServerTest, OnTheCoopLayoutTheNestGetsItsOwnPlayerAndBotUpToTheMaximum)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    placeNestOnTheCoopLayout();
    std::string output;
    io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                               false);
    ASSERT_TRUE(run([] {
        return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
    }, 40.0));
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ai::test::takeOutLevelBots(*h, [&](auto done, double seconds) { return run(done, seconds); }));
    // Handed over at load; nothing made for it before the start.
    EXPECT_EQ(h->autoControllerEntries(), 1);
    EXPECT_EQ(h->autoControllerPlayer(), -1);
    ASSERT_TRUE(h->setMaxAutoControllers(1));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    ASSERT_NE(gamePlayers(), nullptr);
    EXPECT_EQ(gamePlayers()->getNumberOfAutoControllerPlayers(), 0);

    testclient::TestClient& client = join("Gunner", false, 1);
    ASSERT_NE(spawnedPlayer(client), nullptr);
    ASSERT_TRUE(run([&] { return h->autoControllerPlayer() != -1; }, 5.0));
    EXPECT_EQ(h->autoControllerEntries(), 1);
    EXPECT_EQ(h->autoControllerBots(), 1);
    EXPECT_EQ(h->botCount(), 1);
    const int id = h->autoControllerPlayer();
    EXPECT_EQ(id, 256);
    ASSERT_EQ(gamePlayers()->getNumberOfAutoControllerPlayers(), 1);
    world::IPlayer* gunner = gamePlayers()->getAutoControllerPlayer(id);
    ASSERT_NE(gunner, nullptr);
    EXPECT_TRUE(gunner->isAutoController());
    // Seated in the nest.
    world::IPlayerControlObject* seat = nullptr;
    world::IObject* nest = world::findPlayerControlAncestor(gunner->getVehicle(), &seat);
    ASSERT_NE(nest, nullptr);
    EXPECT_EQ(nest->getTemplate()->getName(), "sample_mg_nest");
    // The nest's team changes in the game: its bot follows.
    ai::test::BotScheduleView view;
    game::PlayerControlObject* gun = game::asPlayerControlObject(nest);
    ASSERT_NE(gun, nullptr);
    for (int team : {2, 1}) {
        gun->setTeam(team);
        ASSERT_TRUE(h->scheduleRecord(id, &view));
        EXPECT_EQ(view.team, team);
    }
    // The client's player is no bot, and the nest's player is in no list
    // that the clients or the scoreboard read.
    EXPECT_EQ(world::g_playerManager->getPlayer(id), nullptr);

    // The next load (carried out in a later server step, the old level's
    // unload first): the nest's player goes with the level; without a
    // maximum of auto controllers the new nest gets no player.
    client.disconnect();
    io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                               false);
    ASSERT_TRUE(run([] { return gamePlayers()->getNumberOfAutoControllerPlayers() == 0; }, 40.0));
    ASSERT_TRUE(run([] {
        return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
    }, 40.0));
    h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(ai::test::takeOutLevelBots(*h, [&](auto done, double seconds) { return run(done, seconds); }));
    EXPECT_EQ(h->autoControllerEntries(), 1);
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    testclient::TestClient& again = join("Again", false, 1);
    ASSERT_NE(spawnedPlayer(again), nullptr);
    run([] { return false; }, 1.0);
    EXPECT_EQ(h->autoControllerPlayer(), -1);
    EXPECT_EQ(h->autoControllerBots(), 0);
    EXPECT_EQ(h->botCount(), 0);
    EXPECT_EQ(gamePlayers()->getNumberOfAutoControllerPlayers(), 0);
}

// A bot hurt below half health calls for a medic: its messaging (given
// through the hooks, run by the bot stepper) queues the medic request, the
// team radio broadcasts it through the game's radio, and a client of the
// same team receives the radio event over UDP.
TEST_F(BotmindServerTest, OnTheCoopLayoutABotBelowHalfHealthCallsAMedicHeardByItsTeamOverUDP)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(1, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    testclient::TestClient& hurt = join("Hurt", false, 1);
    testclient::TestClient& mate = join("Mate", false, 1);
    world::IPlayer* player = spawnedPlayer(hurt);
    ASSERT_NE(player, nullptr);
    ASSERT_NE(spawnedPlayer(mate), nullptr);
    const int id = player->getIndex();
    ASSERT_TRUE(h->addBot(id, 1));
    ASSERT_TRUE(h->giveMessaging(id));
    h->chooseSteppedBots(&id, 1);
    const auto radioEvents = [&] { return linesStartingWith(mate, "event ").size(); };
    const auto stepFor = [&](double seconds) {
        run([&] {
            h->stepBots();
            return false;
        }, seconds);
    };

    // At full health the bot says nothing.
    const std::size_t before = radioEvents();
    stepFor(2.5);
    EXPECT_EQ(h->queuedMessages(id), 0);
    std::vector<std::string> radio;
    for (const std::string& line : linesStartingWith(mate, "event "))
        if (line.find("RadioMessageEvent") != std::string::npos)
            radio.push_back(line);
    EXPECT_TRUE(radio.empty()) << radio.front();

    // Below half health: the medic request goes out within the next
    // outgoing passes, and the team mate's client receives it.
    auto* armor = dynamic_cast<game::ArmorGLComp*>(game::findArmor(player->getVehicle()));
    ASSERT_NE(armor, nullptr);
    armor->setHitPoints(0.4f * armor->getMaxHitPoints());
    std::string heardLine;
    const bool heard = run([&] {
        h->stepBots();
        for (const std::string& line : linesStartingWith(mate, "event "))
            if (line.find("RadioMessageEvent") != std::string::npos) {
                heardLine = line;
                return true;
            }
        return false;
    }, 10.0);
    ASSERT_TRUE(heard) << "events before the hurt: " << before << ", after: " << radioEvents()
                       << ", still queued: " << h->queuedMessages(id);
    // It goes out as the level's "medic" message.
    game::IMessageManager* messages = game::getMessageManager();
    ASSERT_NE(messages, nullptr);
    int medic = -1, voice = -1, filter = -1;
    ASSERT_TRUE(messages->lookup("medic", "", "", medic, voice, filter));
    EXPECT_NE(heardLine.find(" message " + std::to_string(medic) + " "), std::string::npos) << heardLine;
}

// A bot's own sensing on the real server: its agent (made by its look
// controller, run by the bot stepper) looks from the soldier's eyes, as the
// server's players have no camera. An enemy soldier behind the bot is not
// seen; once it stands in the bot's view it is seen within a second; once
// the level's crate is held up before the bot's eyes the ray test finds the
// soldier out of sight, and the bot keeps the position where it was last
// seen.
TEST_F(BotmindServerTest, OnTheCoopLayoutABotSeesASoldierInItsViewAndLosesItBehindTheCrate)
{
    ASSERT_TRUE(startCoopLayout());
    soldiersLookByTheTest();
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    // The level's AIMain made the information environment at the load.
    ASSERT_FALSE(h->startEnvironment(-2048.0f, -2048.0f, 4096.0f, 4096.0f));
    ASSERT_TRUE(h->setMaxBots(1, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    testclient::TestClient& watcherClient = join("Watcher", false, 2);
    testclient::TestClient& seenClient = join("Seen", false, 1);
    world::IPlayer* watcher = spawnedPlayer(watcherClient);
    world::IPlayer* seen = spawnedPlayer(seenClient);
    ASSERT_NE(watcher, nullptr);
    ASSERT_NE(seen, nullptr);
    ai::IAIObject* eyes = aiObjectOf(watcher->getVehicle());
    ai::IAIObject* target = aiObjectOf(seen->getVehicle());
    ASSERT_NE(eyes, nullptr);
    ASSERT_NE(target, nullptr);
    const int side = eyes->getTeam();
    ASSERT_NE(side, target->getTeam());
    const int id = watcher->getIndex();
    ASSERT_TRUE(h->addBot(id, side));
    h->chooseSteppedBots(&id, 1);
    world::IObject* crate = nullptr;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (entry.second && !entry.second->isObjectDestroyed() && entry.second->getTemplate() &&
            entry.second->getTemplate()->getName() == "sample_crate")
            crate = entry.second;
    ASSERT_NE(crate, nullptr);

    // The bot stands 40 m out in the open, looking along +z.
    const math::Vec3 stand(40.0f, eyes->getPosition().y, 40.0f);
    math::Mat4 facing;
    facing.setTranslation(stand);
    ASSERT_TRUE(eyes->setTransform(facing, side));
    const auto place = [&](const math::Vec3& p) {
        ASSERT_TRUE(target->setPosition(p, target->getTeam()));
        target->updatePosition(0.0f);
    };
    bool holdCrate = false;
    const math::Vec3 cratePlace = stand + math::Vec3(0.0f, 1.6f, 1.3f);
    const auto stepUntil = [&](double seconds, const std::function<bool()>& done) {
        return run([&] {
            eyes->setTransform(facing, side);
            if (holdCrate)
                crate->setAbsolutePosition(cratePlace);
            h->stepBots();
            return done();
        }, seconds);
    };
    const int handle = target->getKnowledge(side, true);
    ASSERT_NE(handle, -1);
    int flags = 0;
    float remembered[3] = {};
    const auto record = [&] { return h->sensingRecord(id, handle, &flags, remembered); };
    ASSERT_EQ(record(), 0) << "the bot has no sensing agent";

    // Behind the bot: not seen (the sensing gate after the bot's start
    // passes meanwhile).
    place(stand + math::Vec3(0.0f, 0.0f, -10.0f));
    stepUntil(2.0, [] { return false; });
    EXPECT_EQ(record(), 0);

    // Walks into the bot's view, 10 m ahead: seen within 1 s.
    const math::Vec3 inView = stand + math::Vec3(0.0f, 0.0f, 10.0f);
    place(inView);
    const bool sighted = stepUntil(1.0, [&] { return record() == 1 && (flags & 2) && !(flags & 8); });
    ASSERT_TRUE(sighted) << "record " << record() << " flags " << flags;
    EXPECT_NEAR(remembered[2], inView.z, 0.5f);

    // The crate held up before the bot's eyes (its collision follows it at
    // the next physics steps), the soldier steps 2 m back: out of sight,
    // remembered where it was last seen.
    holdCrate = true;
    run([&] {
        crate->setAbsolutePosition(cratePlace);
        return false;
    }, 0.2);
    place(inView + math::Vec3(0.0f, 0.0f, 2.0f));
    const bool lost = stepUntil(3.0, [&] { return record() == 1 && (flags & 8); });
    ASSERT_TRUE(lost) << "record " << record() << " flags " << flags;
    EXPECT_NEAR(remembered[2], inView.z, 0.5f);
}

namespace {

// Writes the lines as a level script and runs it with a script's access;
// answers v_result.
std::string runLevelScript(const std::string& lines)
{
    const std::string level = "Levels/sample_flats/";
    const std::string text = "var v_result\n" + lines;
    EXPECT_TRUE(io::g_fileManager->writeFile(level + "check.con", text.data(), text.size(), true));
    std::string result;
    EXPECT_TRUE(io::g_mainConsole->run(level + "check.con", nullptr, 0, result)) << result;
    return result;
}

std::string typedAtTheConsole(const std::string& line)
{
    std::string output;
    io::ConsoleAccessScope typed(1);
    io::g_mainConsole->execute(line + "\n", output, false, false, false, false, false);
    return output;
}

} // namespace

// The aerial height map of the running co-op level: built with 8 samples a
// cell into the level's folder, the file holds exactly the library's map;
// the read replaces the map with whatever valid file lies there, reads the
// built file back equal, and leaves the map as it was for a cut-off file.
TEST_F(BotmindServerTest, OnTheCoopLayoutTheAerialHeightMapIsWrittenAndReadBackEqual)
{
    ASSERT_TRUE(startCoopLayout());
    const auto* h = hooks();
    ASSERT_NE(h, nullptr);
    const std::string script = io::g_fileManager->resolveExisting("Levels/sample_flats/AI/AI.ai", true);
    ASSERT_FALSE(script.empty());
    const std::string file =
        script.substr(0, script.size() - std::string("AI/AI.ai").size()) + "AIPathFinding/AerialHeighMap.ahm";
    std::filesystem::remove(file);
    auto mapBytes = [&] {
        const int size = h->aerialHeightMapBytes(nullptr, 0);
        std::string bytes(static_cast<std::size_t>(std::max(size, 0)), '\0');
        if (size > 0)
            h->aerialHeightMapBytes(reinterpret_cast<unsigned char*>(bytes.data()), size);
        return bytes;
    };
    auto writeFile = [&](const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    };

    runLevelScript("AI.createHeightMap 8\n");
    const std::string built = readText(file);
    ASSERT_GT(built.size(), 20u) << "no height map file at " << file;
    std::uint32_t width = 0, height = 0;
    std::memcpy(&width, built.data() + 4, 4);
    std::memcpy(&height, built.data() + 8, 4);
    EXPECT_GT(width, 0u);
    EXPECT_GT(height, 0u);
    EXPECT_EQ(built.size(), 20u + 2u * width * height);
    EXPECT_EQ(mapBytes(), built);

    // Another valid grid in the file replaces the map; the built file read
    // back gives the built map again.
    std::string other = built;
    other[20] = static_cast<char>(other[20] ^ 0x5a);
    writeFile(other);
    runLevelScript("AI.readHeightMapFromFile\n");
    EXPECT_EQ(mapBytes(), other);
    writeFile(built);
    runLevelScript("AI.readHeightMapFromFile\n");
    EXPECT_EQ(mapBytes(), built);

    // A cut-off file is refused and the map stays.
    writeFile(built.substr(0, built.size() - 1));
    runLevelScript("AI.readHeightMapFromFile\n");
    EXPECT_EQ(mapBytes(), built);

    // Typed at the console: refused, the file untouched.
    writeFile(built);
    EXPECT_NE(typedAtTheConsole("AI.createHeightMap 1").find("Unauthorised method!"), std::string::npos);
    EXPECT_EQ(readText(file), built);
}

// AI.pause from a level script sets the pause flag of the game's AI timer,
// which the library reads back; typed at the console it is refused.
TEST_F(BotmindServerTest, OnTheCoopLayoutAIPauseSetsTheFlagOfTheGamesTimer)
{
    ASSERT_TRUE(startCoopLayout());
    ai::GameAIManager* manager = ai::GameAIManager::get();
    ASSERT_NE(manager, nullptr);
    ai::AITimer* timer = manager->getTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_FALSE(timer->isPaused());
    EXPECT_EQ(runLevelScript("AI.pause -> v_result\n"), "0");

    runLevelScript("AI.pause 1\n");
    EXPECT_TRUE(timer->isPaused());
    EXPECT_EQ(runLevelScript("AI.pause -> v_result\n"), "1");

    EXPECT_NE(typedAtTheConsole("AI.pause 0").find("Unauthorised method!"), std::string::npos);
    EXPECT_TRUE(timer->isPaused());

    runLevelScript("AI.pause 0\n");
    EXPECT_FALSE(timer->isPaused());
    EXPECT_EQ(runLevelScript("AI.pause -> v_result\n"), "0");
}

// A bot stands in the open looking along +z; a soldier of the other side
// (a test client) stands 8 m behind it, out of its view, facing away, and
// holds the trigger over UDP when `fires`. The bot's manager hears the shots
// (the rifle's sound carries 50 m for 3 s after each) and the bot's sensing
// agent takes the shooter as a heard target; a silent soldier stays unknown.
// recordState: the shooter's sensing record for the bot after the trial
// (see sensingRecord).
class BotmindHearingTest : public BotmindServerTest {
protected:
    void gunfireBehindTheBot(bool fires, int& recordState)
    {
        recordState = -2;
        ASSERT_TRUE(startCoopLayout());
        // Soldiers hear every noise that reaches them (the sample's 1 to 10 %
        // chance per hearing would make the trial a lottery).
        std::string output;
        io::g_mainConsole->execute("AITemplatePlugIn.active sample_soldier_mobile\n"
                                   "AITemplatePlugIn.setHearingProbability 1 1\n",
                                   output, false, false, false, false, false);
        const ai::test::BotmindTestHooks* h = hooks();
        ASSERT_NE(h, nullptr);
        // The level's AIMain made the information environment at the load.
        ASSERT_FALSE(h->startEnvironment(-2048.0f, -2048.0f, 4096.0f, 4096.0f));
        ASSERT_TRUE(h->setMaxBots(1, false));
        EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
        testclient::TestClient& listenerClient = join("Listener", false, 2);
        testclient::TestClient& shooterClient = join("Shooter", false, 1);
        world::IPlayer* listener = spawnedPlayer(listenerClient);
        world::IPlayer* shooter = spawnedPlayer(shooterClient);
        ASSERT_NE(listener, nullptr);
        ASSERT_NE(shooter, nullptr);
        // The rifle in hand (slot 2) for both trials.
        selectWeapon(shooterClient, 2);
        ai::IAIObject* ears = aiObjectOf(listener->getVehicle());
        ai::IAIObject* source = aiObjectOf(shooter->getVehicle());
        ASSERT_NE(ears, nullptr);
        ASSERT_NE(source, nullptr);
        const int side = ears->getTeam();
        ASSERT_NE(side, source->getTeam());
        const int id = listener->getIndex();
        ASSERT_TRUE(h->addBot(id, side));
        h->chooseSteppedBots(&id, 1);

        const math::Vec3 stand(40.0f, ears->getPosition().y, 40.0f);
        math::Mat4 facing;
        facing.setTranslation(stand);
        // 8 m behind and to the side, turned away: its shots fly clear.
        const math::Vec3 behind = stand + math::Vec3(-4.8f, 0.0f, -6.4f);
        math::Mat4 away;
        away.setRotationY(180.0f);
        away.setTranslation(behind);
        const auto hold = [&] {
            ears->setTransform(facing, side);
            source->setTransform(away, source->getTeam());
            source->updatePosition(0.0f);
        };
        const auto stepUntil = [&](double seconds, const std::function<bool()>& done) {
            return run([&] {
                hold();
                h->stepBots();
                return done();
            }, seconds);
        };
        const int handle = source->getKnowledge(side, true);
        ASSERT_NE(handle, -1);
        int flags = 0;
        float remembered[3] = {};
        const auto record = [&] { return h->sensingRecord(id, handle, &flags, remembered); };
        ASSERT_EQ(record(), 0) << "the bot has no sensing agent";

        // Standing silent behind the bot (past the sensing gate after its
        // start): neither seen nor heard.
        stepUntil(2.0, [] { return false; });
        ASSERT_EQ(record(), 0) << "seen or heard before a shot";

        // The trigger pressed for a quarter second in each half second (the
        // rifle fires once a press).
        ArmamentShots rifle{source};
        int frame = 0;
        stepUntil(8.0, [&] {
            game::PlayerInput& input = clientInput[&shooterClient];
            input = game::PlayerInput{};
            if (fires && (frame++ / 8) % 2 == 0) {
                input.setValid(game::PIFire, true);
                input.setValue(game::PIFire, 1.0f);
            }
            return record() == 1;
        });
        clientInput[&shooterClient] = game::PlayerInput{};
        recordState = record();
        if (fires) {
            EXPECT_GT(rifle.lastFireTime(), 0.0) << "the shooter's rifle never fired";
            EXPECT_NEAR(remembered[0], behind.x, 0.5f);
            EXPECT_NEAR(remembered[2], behind.z, 0.5f);
        } else {
            EXPECT_LT(rifle.lastFireTime(), 0.0);
        }
    }

    // The latest shot among the object's weapons, negative when none fired.
    struct ArmamentShots {
        ai::IAIObject* object;
        double lastFireTime() const
        {
            double latest = -1.0;
            if (ai::IAIArmament* armament = object->getArmament())
                for (ai::IAIWeaponInformation* weapon : armament->getWeapons())
                    if (weapon)
                        latest = std::max(latest, weapon->getLastFireTime());
            return latest;
        }
    };
};

TEST_F(BotmindHearingTest, OnTheCoopLayoutABotHearsGunfireEightMetresBehindIt)
{
    int state = -2;
    gunfireBehindTheBot(true, state);
    EXPECT_EQ(state, 1) << "the shots were not heard";
}

TEST_F(BotmindHearingTest, OnTheCoopLayoutASilentSoldierEightMetresBehindABotStaysUnknown)
{
    int state = -2;
    gunfireBehindTheBot(false, state);
    EXPECT_EQ(state, 0);
}

// A bot soldier's own record on the co-op layout serves the level's
// infantry map (the templates name it before the level makes its maps) and
// reads the soldier's equipment type, the infantry kind.
TEST_F(BotmindServerTest, OnTheCoopLayoutASoldierBotsRecordServesTheInfantryMap)
{
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    int equipment = -1;
    char name[64] = {};
    const int map = h->botPathMap(id, &equipment, name, sizeof name);
    EXPECT_GE(map, 0);
    EXPECT_STREQ(name, "Infantry");
    EXPECT_EQ(equipment, 3) << "the sample registers the soldier's type at index 3";
}

namespace {

struct StaticBox {
    float low[3], high[3];
    bool holds(const math::Vec3& p) const
    {
        return p.x > low[0] && p.x < high[0] && p.y > low[1] && p.y < high[1] && p.z > low[2] && p.z < high[2];
    }
};

using ai::test::copiesOf;

} // namespace

// A bot spawned at its camp follows its path follower (driven by the bot
// stepper, its soldier walked toward each steering point) past the other
// camp: more than 100 m, never inside a static object's box; the client
// that loaded the level (over UDP) sees its copy of the soldier walk the
// same way.
TEST_F(BotmindServerTest, OnTheCoopLayoutABotFollowsItsPathToTheOtherCampRoundTheStaticObjects)
{
    ASSERT_TRUE(startCoopLayout());
    soldiersLookByTheTest();
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxBots(4, false));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");
    // The search slots the AI's main loop would make; the level's own
    // committed maps.
    ASSERT_GE(h->startPathFinding(), 1);
    // The watching client, with the level loaded before the bot's soldier
    // is made (it makes copies of soldiers it hears created).
    const std::filesystem::path watcherOut = std::filesystem::absolute("watcher.txt");
    JoinTestProcess watcher(std::filesystem::current_path(), std::string(QV_BIN_DIR) + "/qv_test_client",
                            {"127.0.0.1:" + std::to_string(port), "--seconds", "120", "--mod",
                             std::filesystem::absolute("mods/qv7300").string(), "--name", "Watcher", "--level"},
                            watcherOut, false);
    ASSERT_GT(watcher.pid(), 0);
    ASSERT_TRUE(run([&] { return joinTestCountLines(game::test::readFile(watcherOut), "level loaded") >= 1; }, 60.0))
        << game::test::readFile(watcherOut).substr(0, 3000);

    int team = 0;
    std::string why;
    const int id = addEffectorBot(*h, team, why);
    if (id == -2)
        GTEST_SKIP() << why;
    ASSERT_GE(id, 0) << why;
    world::IPlayer* player = world::g_playerManager->getPlayer(id);
    auto* gamePlayer = dynamic_cast<game::Player*>(player);
    ASSERT_NE(gamePlayer, nullptr);
    gamePlayer->setFreeCameraActive(false);
    world::IObject* soldier = player->getDefaultVehicle();
    ASSERT_NE(soldier, nullptr);
    world::IWorldGame* game = world::getWorldGame();
    ASSERT_TRUE(game && soldier->getNetworkable());
    const int networkId = game->getNetworkId(soldier->getNetworkable());

    std::vector<float> raw(6 * 256);
    const int boxCount = h->staticObjectBoxes(raw.data(), 256);
    ASSERT_GT(boxCount, 0);
    std::vector<StaticBox> boxes;
    for (int i = 0; i < boxCount; ++i)
        boxes.push_back(StaticBox{{raw[6 * i], raw[6 * i + 1], raw[6 * i + 2]},
                                  {raw[6 * i + 3], raw[6 * i + 4], raw[6 * i + 5]}});

    // Past the other camp: its mirror point and 28 m beyond.
    const math::Vec3 start = soldier->getPosition();
    const float side = start.x < 0.0f ? 1.0f : -1.0f;
    const math::Vec3 goal(-start.x + side * 28.0f, 0.0f, start.z);
    ASSERT_TRUE(h->botSetDestination(id, goal.x, goal.y, goal.z));
    const int ids[] = {id};
    h->chooseSteppedBots(ids, 1);
    int state = 0;
    float steering[3] = {};
    int steps = 0, noPath = 0;
    std::vector<math::Vec3> walked{start};
    run([&] {
        h->stepBots();
        state = h->botDriveAlongPath(id, steering);
        h->updatePathFinding(1.0 / 30.0 * 0.2);
        noPath += state == 3;
        ++steps;
        walked.push_back(soldier->getPosition());
        return state == 2 || noPath > 30;
    }, 90.0);
    h->chooseSteppedBots(nullptr, 0);
    const math::Vec3 end = soldier->getPosition();
    ASSERT_EQ(state, 2) << "after " << steps << " steps at " << end.x << " " << end.z << " steering to "
                        << steering[0] << " " << steering[2];
    EXPECT_LT(math::Vec3(end.x - goal.x, 0.0f, end.z - goal.z).length(), 4.0f);
    float travelled = 0.0f;
    for (std::size_t i = 1; i < walked.size(); ++i)
        travelled += math::Vec3(walked[i].x - walked[i - 1].x, 0.0f, walked[i].z - walked[i - 1].z).length();
    EXPECT_GT(travelled, 100.0f);
    for (const math::Vec3& p : walked)
        for (const StaticBox& box : boxes)
            EXPECT_FALSE(box.holds(p)) << p.x << " " << p.y << " " << p.z;

    // The client hears the soldier's state all the way and its copy of the
    // soldier walks the same way: more than 100 m, never inside a box.
    run([] { return false; }, 1.0);
    const std::string watched = game::test::readFile(watcherOut);
    EXPECT_GT(joinTestCountLines(watched, "ghost " + std::to_string(networkId) + " update"), 20) << networkId;
    ASSERT_EQ(joinTestCountLines(watched, "soldier copy " + std::to_string(networkId)), 1)
        << networkId << "\n" << watched.substr(0, 6000);
    const std::vector<math::Vec3> seen = copiesOf(watched, networkId);
    ASSERT_GT(seen.size(), 20u) << networkId;
    float copyWalked = 0.0f;
    for (std::size_t i = 1; i < seen.size(); ++i)
        copyWalked += math::Vec3(seen[i].x - seen[i - 1].x, 0.0f, seen[i].z - seen[i - 1].z).length();
    EXPECT_GT(copyWalked, 100.0f);
    EXPECT_GT(std::fabs(seen.back().x - seen.front().x), 80.0f);
    EXPECT_LT(math::Vec3(seen.back().x - end.x, 0.0f, seen.back().z - end.z).length(), 1.0f);
    for (const math::Vec3& p : seen)
        for (const StaticBox& box : boxes)
            EXPECT_FALSE(box.holds(p)) << p.x << " " << p.y << " " << p.z;
}

// The mounted gun fights on its own: with the nest on the enemy's team and
// a soldier of the other team standing in the open 25 m in front of it, the
// nest's auto-controller bot (the content's behaviours, no plan given by a
// test) sees him, aims and fires through the server's step: the gun's
// weapon fires and his hit points fall.
TEST_F(BotmindServerTest, OnTheCoopLayoutTheNestFiresAtAnEnemySoldierStandingInFrontOfIt)
{
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    placeNestOnTheCoopLayout();
    ASSERT_TRUE(startCoopLayout());
    const ai::test::BotmindTestHooks* h = hooks();
    ASSERT_NE(h, nullptr);
    ASSERT_TRUE(h->setMaxAutoControllers(1));
    EXPECT_STREQ(h->initAIMain(), "AIMain initiated.");

    testclient::TestClient& client = join("Target", false, 1);
    world::IPlayer* player = spawnedPlayer(client);
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(run([&] { return h->autoControllerPlayer() != -1; }, 5.0));
    world::IPlayer* gunner = gamePlayers()->getAutoControllerPlayer(h->autoControllerPlayer());
    ASSERT_NE(gunner, nullptr);
    world::IObject* nest = world::findPlayerControlAncestor(gunner->getVehicle(), nullptr);
    game::PlayerControlObject* gun = game::asPlayerControlObject(nest);
    ASSERT_NE(gun, nullptr);
    gun->setTeam(player->getTeam() == 1 ? 2 : 1);

    // He walks out in front of the gun, 25 m along its forward axis.
    const math::Mat4& mount = nest->getAbsoluteTransformation();
    math::Vec3 ahead = mount.getRow(2);
    ahead.y = 0.0f;
    ASSERT_GT(ahead.lengthSquared(), 0.1f);
    ahead.normalize();
    const math::Vec3 spot = mount.getTranslation() + ahead * 25.0f + math::Vec3(0.0f, 1.0f, 0.0f);
    ASSERT_NE(player->getVehicle(), nullptr);
    player->getVehicle()->setAbsolutePosition(spot);

    auto* armor = dynamic_cast<game::ArmorGLComp*>(game::findArmor(player->getVehicle()));
    ASSERT_NE(armor, nullptr);
    const float full = armor->getHitPoints();
    ASSERT_GT(full, 0.0f);
    auto lastFire = [&] {
        double fired = -1.0;
        if (ai::IAIObject* gunObject = aiObjectOf(nest))
            if (gunObject->getArmament())
                for (ai::IAIWeaponInformation* w : gunObject->getArmament()->getWeapons())
                    if (w)
                        fired = std::max(fired, w->getLastFireTime());
        return fired;
    };
    const bool hit = run([&] {
        return !player->isAlive() || !player->getVehicle() || armor->getHitPoints() < full;
    }, 40.0);
    ASSERT_TRUE(hit) << "the nest never hurt the soldier in front of it";
    EXPECT_GE(lastFire(), 0.0);
}
