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
#include "IO/File/IFileSystem.h"
#include "InProcessApp.h"
#include "Platform/DynamicLibrary.h"
#include "TestHooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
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

TEST_F(BotmindServerTest, OnTheCoopLayoutTheLevelIsExportedGeneratedBuiltAndLoadedBack)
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
}

} // namespace
