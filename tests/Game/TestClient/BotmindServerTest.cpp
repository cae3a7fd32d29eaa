// The AI library's own code in the whole server, in process: the test hooks
// library (the library's sources with hooks) loaded through the real loader
// with "+botmind botmind_testhooks.dll" on the sample mod's conquest level.

#include "AI/Interface/IAI.h"
#include "AI/Interface/IAIArmament.h"
#include "AI/Interface/IAIObject.h"
#include "Core/ClassManager.h"
#include "Game/Common/AISystem.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "IO/Console/IConsole.h"
#include "InProcessApp.h"
#include "Platform/DynamicLibrary.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(libraryNames(), (std::set<std::string>{"AI", "AISingletonServerUpdater", "IAIInformationCourier",
                                                     "IAISettings", "IAISettingsModifier", "IInformationFactory"}));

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
    ASSERT_TRUE(h->startEnvironment(-2048.0f, -2048.0f, 4096.0f, 4096.0f));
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
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    std::string output;
    io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                               false);
    ASSERT_TRUE(run([] {
        return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
    }, 40.0));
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
    ASSERT_TRUE(run([] { return game::getAIObject() && game::getAIObject()->isInitialized(); }));
    std::string output;
    io::g_mainConsole->execute("admin.runLevel sample_flats gpm_coop 16\n", output, false, false, false, false,
                               false);
    ASSERT_TRUE(run([] {
        return game::getAIObject() && game::getAIObject()->isInitialized() && !game::getAIObject()->isLimited();
    }, 40.0));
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

} // namespace
