// A level load in process on a copy of the sample mod, with the real
// console, file manager, object manager, template manager and terrain: the
// scripts in their order, the progress lines, the world size, the layout's
// map size, and an abort that fails one load only.

#include "GameLogicTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/EventManager.h"
#include "Core/LoadStat.h"
#include "Core/SettingsRepository.h"
#include "Game/GameLogic/IMessageManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "Physics/IHeightmapCluster.h"
#include "Platform/Clock.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace game::test {
namespace {

std::vector<std::string> g_loadMarks;
// The load's clock: every marker line lets a tenth of a second pass, so the
// progress callback (at most once per 1/30 s) runs between scripts.
platform::ManualClock* g_loadClock = nullptr;
std::string g_loadLog;

bool loadMarkNote(std::string text)
{
    g_loadMarks.push_back(text);
    if (g_loadClock)
        g_loadClock->advanceSeconds(0.1);
    return true;
}

bool loadMarkAbort()
{
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEAbortLoadLevel, nullptr);
    return true;
}

void collectLoadLog(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                    const std::string&, void*)
{
    g_loadLog += text + "\n";
}

class LevelLoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g.env.repository->setString("GSModDirectory", "mods/qv7300");
        g.copySampleMod();
        worldModules = std::make_unique<WorldModules>();
        io::ConsoleCommandBuilder b(marks);
        b.object("loadmark", 1);
        b.method("note", &loadMarkNote);
        b.method("abort", &loadMarkAbort);
        io::g_consoleObjects->registerMethods(marks);

        // A marker line at the head of every script the load runs.
        const char* scripts[][2] = {
            {"Levels/sample_flats/ServerArchives.con", "archives"},
            {"Settings/ScoreManagerSetup.con", "scoresetup"},
            {"Objects/common/markers.con", "objects_common"},
            {"Objects/props/crates.con", "objects_props"},
            {"Common/Material/MaterialManagerSettings.con", "materials"},
            {"Levels/sample_flats/Init.con", "init"},
            {"Sound/VoiceMessages.con", "voice"},
            {"Levels/sample_flats/StaticObjects.con", "static"},
            {"Levels/sample_flats/GameModes/gpm_cq/16/GamePlayObjects.con", "gameplay16"},
            {"Levels/sample_flats/GameModes/gpm_cq/32/GamePlayObjects.con", "gameplay32"},
            {"Common/Score/ScoreManagerSettings.con", "scoresettings"},
        };
        for (const auto& [file, mark] : scripts) {
            const std::string old = g.env.exists(file) ? g.env.read(file) : std::string();
            std::string text = std::string("loadmark.note ") + mark + "\n";
            if (std::string(mark).rfind("gameplay", 0) == 0)
                text += "loadmark.note v_arg1\n";
            g.env.write(file, text + old);
        }
        g_loadMarks.clear();
        g_loadLog.clear();
        // Well past any callback time an earlier load left behind.
        clock = std::make_unique<platform::ManualClock>(std::max(platform::tickCounter(), s_clockEnd));
        clock->advanceSeconds(1000.0);
        g_loadClock = clock.get();
        // Loads of other tests ended without the game server's closing of
        // the progress: close it as the server does.
        core::g_loadStat->finish();
        g_loadLog.clear();
        core::setDebugCallback(core::DLInfo, &collectLoadLog, nullptr);
        logic = &g.createServerGameLogic();
    }
    void TearDown() override
    {
        g_loadClock = nullptr;
        s_clockEnd = clock->now();
        clock.reset();
        core::setDebugCallback(core::DLInfo, nullptr, nullptr);
        io::g_consoleObjects->unregisterMethods(marks);
        worldModules.reset();
    }

    int countLines(const std::string& line) const
    {
        int n = 0;
        for (std::size_t at = g_loadLog.find(line); at != std::string::npos; at = g_loadLog.find(line, at + 1))
            ++n;
        return n;
    }

    static inline std::int64_t s_clockEnd = 0;
    GameLogicEnvironment g;
    std::unique_ptr<platform::ManualClock> clock;
    std::unique_ptr<WorldModules> worldModules;
    io::ConsoleMethodList marks;
    ServerGameLogic* logic = nullptr;
};

TEST_F(LevelLoadTest, TheSampleLevelLoadsItsScriptsInOrder)
{
    g.env.server.mapSize = 16;
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));

    EXPECT_TRUE(logic->isLevelLoaded());
    const std::vector<std::string> expected = {"archives",      "scoresetup", "objects_common", "objects_props",
                                               "materials",     "init",       "voice",          "static",
                                               "gameplay16",    "host",       "scoresettings"};
    EXPECT_EQ(g_loadMarks, expected);
    // The sample's voice tables are the message manager's.
    IMessageManager* messages = getMessageManager();
    ASSERT_NE(messages, nullptr);
    int message = -1, voice = -1, filter = -1;
    EXPECT_TRUE(messages->lookup("roger_that", "Voice_B", "radio_static", message, voice, filter));
    EXPECT_EQ(message, 2);
    EXPECT_EQ(voice, 1);
    EXPECT_EQ(filter, 0);
    EXPECT_EQ(g.env.server.loadedMapSize, 16);
    EXPECT_EQ(logic->getLevelPath(), "Levels/sample_flats");
    EXPECT_EQ(core::g_settingsRepository->getString("GLGameLevelPath", ""), "Levels/sample_flats/");
    // The terrain of Init.con sets the world size and the object grid.
    ASSERT_NE(physics::g_heightmapCluster, nullptr);
    EXPECT_EQ(core::g_settingsRepository->getInt("GLSWorldSizeX", 0),
              physics::g_heightmapCluster->getClusterWorldSize());
    EXPECT_GT(core::g_settingsRepository->getInt("GLSWorldSizeX", 0), 0);
    EXPECT_EQ(core::g_settingsRepository->getInt("GLSWorldSizeZ", 0),
              core::g_settingsRepository->getInt("GLSWorldSizeX", 0));
    // The static and game-play objects exist and are level objects.
    int roots = 0;
    for (const auto& entry : world::g_objectManager->getRegisteredObjects())
        if (logic->isLevelObject(entry.second))
            ++roots;
    EXPECT_GE(roots, 4);
    // A second load without an unload refuses and changes nothing.
    g_loadMarks.clear();
    EXPECT_FALSE(logic->loadLevel("Levels/sample_ridge/"));
    EXPECT_TRUE(g_loadMarks.empty());
    EXPECT_EQ(logic->getLevelPath(), "Levels/sample_flats");

    // Each percentage is logged once, the last at the end of the load.
    clock->advanceSeconds(1.0);
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEResourcesLoaded, nullptr);
    EXPECT_EQ(countLines("Loaded 100%"), 1);
    for (int percent = 0; percent <= 100; ++percent)
        EXPECT_LE(countLines("Loaded " + std::to_string(percent) + "%\n"), 1) << percent;
    EXPECT_GE(countLines("Loaded "), 2) << g_loadLog;

    // A load that ends within the reporter's interval (its closing callback
    // skipped) still logs its end once; a stray end without a load logs none.
    ASSERT_TRUE(logic->unloadLevel());
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));
    clock->advanceSeconds(1.0);
    core::g_loadStat->addProgress(1);
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEResourcesLoaded, nullptr);
    EXPECT_EQ(countLines("Loaded 100%"), 2) << g_loadLog;
    core::g_eventManager->sendEvent(core::kEventCategoryCore, core::ECCoreCEResourcesLoaded, nullptr);
    EXPECT_EQ(countLines("Loaded 100%"), 2);
}

TEST_F(LevelLoadTest, TheLayoutSizeIsTheFirstAvailableAtLeastAsLarge)
{
    struct Case {
        int requested;
        std::vector<int> available;
        int chosen;
    };
    const Case cases[] = {{40, {16, 32, 64}, 64}, {80, {16, 32, 64}, 64}, {16, {}, 16}, {48, {16, 128}, 128},
                          {32, {16, 32}, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(chooseMapSize(c.requested, c.available), c.chosen) << c.requested;

    // In a load: asked 40 with layouts 16, 32 and 64 present runs 64's.
    g.env.write("Levels/sample_flats/GameModes/gpm_cq/64/GamePlayObjects.con", "loadmark.note gameplay64\n");
    g.env.server.mapSize = 40;
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));
    EXPECT_EQ(g.env.server.loadedMapSize, 64);
    EXPECT_NE(std::find(g_loadMarks.begin(), g_loadMarks.end(), "gameplay64"), g_loadMarks.end());
    EXPECT_EQ(std::find(g_loadMarks.begin(), g_loadMarks.end(), "gameplay16"), g_loadMarks.end());
}

// A client's game logic takes the layout's game mode from the server's
// level record: only a plain name, never a path.
TEST_F(LevelLoadTest, AGameModeFromTheServerIsAPlainNameOrRefused)
{
    const std::pair<const char*, bool> cases[] = {
        {"gpm_coop", true}, {"gpm-cq2", true}, {"", false}, {"../gpm_cq", false}, {"gpm_cq/16", false},
        {"gpm\\cq", false}, {"gpm cq", false}, {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false}};
    for (const auto& [mode, accepted] : cases)
        EXPECT_EQ(logic->setLevelChoice(mode, 16), accepted) << mode;
}

TEST_F(LevelLoadTest, AnAbortInTheStaticObjectsFailsThatLoadAndTheNextSucceeds)
{
    const std::string file = "Levels/sample_flats/StaticObjects.con";
    const std::string text = g.env.read(file);
    g.env.write(file, "loadmark.abort\n" + text);
    EXPECT_FALSE(logic->loadLevel("Levels/sample_flats/"));
    EXPECT_FALSE(logic->isLevelLoaded());
    EXPECT_EQ(std::find(g_loadMarks.begin(), g_loadMarks.end(), "gameplay16"), g_loadMarks.end());
    // The game server unloads after a failed load; the next load runs whole.
    ASSERT_TRUE(logic->unloadLevel());
    g.env.write(file, text);
    g_loadMarks.clear();
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));
    EXPECT_NE(std::find(g_loadMarks.begin(), g_loadMarks.end(), "gameplay16"), g_loadMarks.end());
    // The level unload tells the world and empties the level.
    EXPECT_TRUE(logic->unloadLevel());
    EXPECT_FALSE(logic->isLevelLoaded());
    EXPECT_EQ(logic->getGameStatus(), 3);
}

// The objects of a template, and the first one's position.
struct LevelLoadTemplateObjects {
    std::vector<world::IObject*> objects;
    explicit LevelLoadTemplateObjects(const std::string& name)
    {
        for (const auto& entry : world::g_objectManager->getRegisteredObjects())
            if (entry.second->getTemplate() && entry.second->getTemplate()->getName() == name &&
                !entry.second->isObjectDestroyed())
                objects.push_back(entry.second);
    }
};

// The sample level's shop front and shed, and a second shed, are replaced
// by spawners of their templates (one spawner template per template) at
// their places (the real server's test sees them spawn).
TEST_F(LevelLoadTest, DestroyablesOfTheLevelBecomeSpawnersOfTheirTemplates)
{
    const std::string file = "Levels/sample_flats/StaticObjects.con";
    g.env.write(file, g.env.read(file) + "Object.create sample_shed\nObject.absolutePosition 30/0.5/30\n");
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));

    auto* front = dynamic_cast<ObjectSpawnerTemplate*>(
        world::g_objectTemplateManager->findTemplate("sample_shopfront_dynamic_objectSpawner"));
    ASSERT_NE(front, nullptr);
    EXPECT_EQ(front->getObjectTemplate(0), "sample_shopfront");
    EXPECT_FLOAT_EQ(front->getDistance(), 10.0f);
    EXPECT_FLOAT_EQ(front->getMinSpawnDelay(), 10.0f) << "its respawnDelay";
    EXPECT_FLOAT_EQ(front->getMaxSpawnDelay(), 10.0f);
    EXPECT_EQ(front->getMaxNrOfObjectSpawned(), 1u);
    EXPECT_EQ(front->getNrOfObjectToSpawn(), 1);
    auto* shed = dynamic_cast<ObjectSpawnerTemplate*>(
        world::g_objectTemplateManager->findTemplate("sample_shed_dynamic_objectSpawner"));
    ASSERT_NE(shed, nullptr);
    EXPECT_EQ(shed->getObjectTemplate(0), "sample_shed");
    EXPECT_FLOAT_EQ(shed->getMinSpawnDelay(), 30.0f);
    EXPECT_FLOAT_EQ(shed->getMaxSpawnDelay(), 30.0f);
    EXPECT_EQ(shed->getNrOfObjectToSpawn(), 2) << "its nrOfRespawns";

    EXPECT_TRUE(LevelLoadTemplateObjects("sample_shopfront").objects.empty());
    EXPECT_TRUE(LevelLoadTemplateObjects("sample_shed").objects.empty());
    const auto frontSpawners = LevelLoadTemplateObjects("sample_shopfront_dynamic_objectSpawner").objects;
    ASSERT_EQ(frontSpawners.size(), 1u);
    EXPECT_EQ(frontSpawners[0]->getAbsolutePosition(), math::Vec3(-12.0f, 0.5f, -24.0f));
    const auto shedSpawners = LevelLoadTemplateObjects("sample_shed_dynamic_objectSpawner").objects;
    ASSERT_EQ(shedSpawners.size(), 2u) << "both sheds share the one spawner template";
    EXPECT_EQ(shedSpawners[0]->getAbsolutePosition(), math::Vec3(-20.0f, 0.5f, -24.0f));
    EXPECT_EQ(shedSpawners[1]->getAbsolutePosition(), math::Vec3(30.0f, 0.5f, 30.0f));
}

// Dynamic bundles come back through spawners too, with their respawnDelay
// as both delays: one left at -1 gets a spawner that never replaces it.
TEST_F(LevelLoadTest, DynamicBundlesOfTheLevelBecomeSpawnersThatKeepTheirRespawnDelay)
{
    const std::string file = "Levels/sample_flats/StaticObjects.con";
    g.env.write(file, g.env.read(file) +
                          "ObjectTemplate.create DynamicBundle test_cart\nObjectTemplate.respawnDelay 15\n"
                          "ObjectTemplate.create DynamicBundle test_wreck\n"
                          "Object.create test_cart\nObject.absolutePosition 5/0.5/5\n"
                          "Object.create test_wreck\nObject.absolutePosition 6/0.5/6\n");
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));

    const struct {
        const char* name;
        float delay;
        math::Vec3 at;
    } cases[] = {{"test_cart", 15.0f, math::Vec3(5.0f, 0.5f, 5.0f)},
                 {"test_wreck", -1.0f, math::Vec3(6.0f, 0.5f, 6.0f)}};
    for (const auto& c : cases) {
        auto* spawner = dynamic_cast<ObjectSpawnerTemplate*>(
            world::g_objectTemplateManager->findTemplate(std::string(c.name) + "_dynamic_objectSpawner"));
        ASSERT_NE(spawner, nullptr) << c.name;
        EXPECT_EQ(spawner->getObjectTemplate(0), c.name);
        EXPECT_FLOAT_EQ(spawner->getMinSpawnDelay(), c.delay) << c.name;
        EXPECT_FLOAT_EQ(spawner->getMaxSpawnDelay(), c.delay) << c.name;
        EXPECT_EQ(spawner->getNrOfObjectToSpawn(), 1) << c.name;
        EXPECT_TRUE(LevelLoadTemplateObjects(c.name).objects.empty()) << c.name;
        const auto placed = LevelLoadTemplateObjects(std::string(c.name) + "_dynamic_objectSpawner").objects;
        ASSERT_EQ(placed.size(), 1u) << c.name;
        EXPECT_EQ(placed[0]->getAbsolutePosition(), c.at) << c.name;
    }
}

TEST_F(LevelLoadTest, CommonObjectFoldersRunFirstAndOnlyConScriptsRun)
{
    g.env.write("Objects/b/a.con", "loadmark.note b_a\n");
    g.env.write("Objects/a/common/z.con", "loadmark.note a_common_z\n");
    g.env.write("Objects/x.ai", "loadmark.note ai\n");
    g.env.write("Objects/X.CON", "loadmark.note upper\n");
    g.env.write("Objects/y.con.bak", "loadmark.note bak\n");
    ASSERT_TRUE(logic->runObjectScripts("Objects/"));
    // Common folders sort first wherever they sit; the tests are on the
    // listed names, case-sensitive and by substring.
    const std::vector<std::string> expected = {"a_common_z", "objects_common", "b_a", "objects_props", "bak"};
    EXPECT_EQ(g_loadMarks, expected);
}

} // namespace
} // namespace game::test
