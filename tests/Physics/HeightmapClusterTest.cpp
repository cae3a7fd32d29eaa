#include "TerrainTestSupport.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "Physics/AreaEvent.h"
#include "Physics/HeightmapCluster.h"
#include "Physics/HeightmapClusterEditable.h"
#include "Physics/IHeightmapCluster.h"
#include "Physics/PhysicsModule.h"
#include "Physics/TerrainCommands.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <limits>
#include <sstream>

using namespace physics;
using physics::test::makeHeightmap;
using physics::test::OracleHit;

namespace {

// Editable heightmaps under a class name that keeps them editable through
// addHeightmap, as a terrain tool's own class would.
constexpr int kClassIdToolHeightmap = 999001;

void* createToolHeightmap(int interfaceId, core::IRefCounted* outer)
{
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<IHeightmap*>(new HeightmapEditable()), interfaceId);
}

class ToolModule : public core::RefCounted<core::IModule> {
public:
    void* queryInterface(int id) override { return id == core::kIdRefCounted ? this : nullptr; }
    void registerClasses(std::vector<core::ClassInfo>& classes) override
    {
        classes.push_back({kClassIdToolHeightmap, "vosk.zum.world.ToolHeightmap", &createToolHeightmap});
    }
    void registerSingletons(std::vector<core::SingletonInfo>&) override {}
    bool init() override { return true; }
    bool deinit() override { return true; }
};

// The physics module registered with a class manager (so the cluster
// singleton exists), an event manager, settings, the file manager over the
// fixture level and a console running the terrain commands.
class TerrainWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        runPhysicsStartupRegistrations();
        files->addSearchPath(iotest::workFolder() + "/" + test::terrainFixtures());
        events = new core::EventManager();
        core::g_eventManager = events;
        settings = new core::SettingsRepository();
        core::g_settingsRepository = settings;
        classes = new core::ClassManager();
        core::g_classManager = classes;
        io::g_consoleObjects = &registry;
        module = new PhysicsModule();
        classes->registerServer(module);
        tools = new ToolModule();
        classes->registerServer(tools);
        classes->createLateSingletons();
        module->init();
    }
    void TearDown() override
    {
        module->deinit();
        io::g_consoleObjects = nullptr;
        classes->unregisterServer(tools);
        tools->release();
        classes->unregisterServer(module);
        module->release();
        classes->release();
        core::g_classManager = nullptr;
        EXPECT_EQ(g_heightmapCluster, nullptr);
        core::g_settingsRepository = nullptr;
        settings->release();
        core::g_eventManager = nullptr;
        events->release();
    }

    std::string run(const std::string& text)
    {
        std::string all;
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) {
            std::string output;
            console.execute(line + "\n", output, false, false, false, false, true);
            if (!output.empty())
                all += output + "\n";
        }
        return all;
    }

    std::string fixtureScript()
    {
        return iotest::readFile(iotest::workFolder() + "/" + test::terrainFixtures() + "Levels/Fixture/Heightdata.con");
    }

    // Replaces the cluster singleton by an editable cluster made by class id.
    IHeightmapClusterEditable* makeEditable()
    {
        core::SingletonInfo info;
        info.name = kSingletonHeightmapCluster;
        info.pptr = reinterpret_cast<void**>(&g_heightmapCluster);
        info.interfaceId = kIdHeightmapCluster;
        info.classId = kClassIdHeightmapClusterEditable;
        info.flags = core::SRFImmediateCreation;
        info.holdsObject = true;
        classes->registerSingleton(info);
        return static_cast<IHeightmapClusterEditable*>(g_heightmapCluster->queryInterface(kIdHeightmapClusterEditable));
    }

    iotest::ManagerFixture files;
    io::ConsoleObjects registry;
    io::OldConsole console{&registry};
    core::EventManager* events = nullptr;
    core::SettingsRepository* settings = nullptr;
    core::ClassManager* classes = nullptr;
    PhysicsModule* module = nullptr;
    ToolModule* tools = nullptr;
};

// The editable heightmap of a cell.
IHeightmapEditable* editableAt(int x, int z)
{
    IHeightmap* hm = g_heightmapCluster->getHeightmap(x, z);
    return hm ? static_cast<IHeightmapEditable*>(hm->queryInterface(kIdHeightmapEditable)) : nullptr;
}

struct AreaRecorder final : core::IEventHandler {
    std::vector<std::array<float, 4>> areas;
    void handleEvent(int, int eventId, core::Event* event, void*) override
    {
        if (eventId == kAreaEventId) {
            auto* area = static_cast<AreaEvent*>(event);
            areas.push_back({area->m_minX, area->m_minZ, area->m_maxX, area->m_maxZ});
        }
    }
};

TEST_F(TerrainWorld, TheFixtureScriptBuildsTheTerrainAndTheOuterEdgeHasNoHeight)
{
    ASSERT_NE(g_heightmapCluster, nullptr);
    EXPECT_EQ(run(fixtureScript()), "");
    IHeightmapCluster* c = g_heightmapCluster;
    IHeightmap* primary = c->getPrimaryHeightmap();
    ASSERT_NE(primary, nullptr);
    EXPECT_EQ(c->getCurrentHeightmap(), primary);
    EXPECT_EQ(c->getClusterWorldSize(), 512);
    EXPECT_EQ(c->getSeaWaterLevel(), -10000.0f);
    // Inside, the cluster answers the heightmap's heights.
    for (float x : {-255.9f, -100.3f, 0.0f, 77.7f, 255.9f})
        EXPECT_FLOAT_EQ(c->getHeight(x, -x / 2), primary->getHeight(x, -x / 2)) << x;
    // The outer edge is inside the cluster but on no heightmap.
    EXPECT_TRUE(c->isInside(256.0f, 10.0f));
    EXPECT_EQ(c->getHeightmapAt(256.0f, 10.0f), nullptr);
    EXPECT_EQ(c->getHeight(256.0f, 10.0f), 0.0f);
    EXPECT_NE(primary->getHeight(256.0f, 10.0f), 0.0f);
    Vec3 n;
    c->getNormal(256.0f, 10.0f, n);
    EXPECT_EQ(n, Vec3(0, 1, 0));
    EXPECT_EQ(c->getWaterHeight(256.0f, 10.0f), 0.0f);
    EXPECT_EQ(c->getWaterHeight(255.0f, 10.0f), -10000.0f);
    EXPECT_FALSE(c->isInside(256.01f, 0.0f));
}

TEST_F(TerrainWorld, CellsOfWorldPositions)
{
    run("heightmapcluster.setClusterSize 4\nheightmapcluster.setHeightmapSize 100");
    EXPECT_EQ(g_heightmapCluster->getClusterSize(), 5);
    struct Case {
        float v;
        int cell;
    } cases[] = {{-50.0f, 0}, {50.0f, 1}, {49.99f, 0}, {-50.01f, -1}, {149.0f, 1}, {150.0f, 2}, {-250.0f, -2},
                 {1e30f, 10000000}, {-3e8f, -3000000}};
    for (const Case& k : cases) {
        int cx, cz;
        g_heightmapCluster->worldToCell(k.v, 0.0f, cx, cz);
        if (std::fabs(k.v) < 1e6f)
            EXPECT_EQ(cx, k.cell) << k.v;
        else
            EXPECT_EQ(cx > 0, k.cell > 0) << k.v; // far away: answered, on the right side
        EXPECT_EQ(cz, 0);
    }
}

TEST_F(TerrainWorld, ScriptMistakesAreRefusedWithAMessage)
{
    iotest::LogCapture log;
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"heightmapcluster.addHeightmap Heightmap 0 0", "the cluster size is not set"},
        {"heightmapcluster.setHeightmapSize 512", "the cluster size is not set"},
        {"heightmapcluster.setClusterSize -3", "refused"},
        {"heightmapcluster.setClusterSize 21", "refused"},
    };
    for (const Case& k : cases) {
        const int before = log.count(k.message);
        run(k.line);
        EXPECT_EQ(log.count(k.message), before + 1) << k.line;
    }
    run("heightmapcluster.setClusterSize 3\nheightmapcluster.setHeightmapSize 0");
    EXPECT_EQ(log.count("must be above 0"), 1);
    run("heightmapcluster.setHeightmapSize 64\nheightmapcluster.addHeightmap Heightmap 1 1");
    IHeightmap* first = g_heightmapCluster->getHeightmap(1, 1);
    ASSERT_NE(first, nullptr);
    run("heightmapcluster.addHeightmap Heightmap 1 1\nheightmapcluster.addHeightmap Heightmap 2 0\n"
        "heightmapcluster.addHeightmap Nothing 0 0");
    EXPECT_EQ(log.count("already holds a heightmap"), 1);
    EXPECT_EQ(log.count("outside the cluster"), 1);
    EXPECT_EQ(log.count("no heightmap class"), 1);
    EXPECT_EQ(g_heightmapCluster->getHeightmap(1, 1), first);
    EXPECT_EQ(g_heightmapCluster->getPrimaryHeightmap(), nullptr);
    int ox, oz;
    first->getOffset(ox, oz);
    EXPECT_EQ(ox, 64);
    EXPECT_EQ(oz, 64);
}

TEST_F(TerrainWorld, CommandsAnswerOnlyWhereTheirObjectExists)
{
    const std::string unknown = "Unknown object or method!\n";
    // No heightmap yet.
    EXPECT_EQ(run("heightmap.setBitResolution 8"), unknown);
    // Editable-only commands on the plain cluster.
    EXPECT_EQ(run("heightmapcluster.simulatedWaterDepth"), unknown);
    EXPECT_EQ(run("heightmapcluster.stitchEdges"), unknown);
    // The writer's spelling names no class: the cluster stays.
    IHeightmapCluster* before = g_heightmapCluster;
    run("heightmapcluster.create HeighmapCluster");
    EXPECT_EQ(g_heightmapCluster, before);
    // "Editable" is dropped: a plain cluster again, made anew.
    run("heightmapcluster.create HeightmapClusterEditable");
    ASSERT_NE(g_heightmapCluster, nullptr);
    EXPECT_EQ(g_heightmapCluster->queryInterface(kIdHeightmapClusterEditable), nullptr);
    // A tool's editable cluster answers them.
    makeEditable();
    EXPECT_EQ(run("heightmapcluster.simulatedWaterDepth"), "1\n");
    run("heightmapcluster.simulatedWaterDepth 2.5\nheightmapcluster.simulateWater 1");
    EXPECT_EQ(run("heightmapcluster.simulatedWaterDepth"), "2.5\n");
    EXPECT_EQ(run("heightmapcluster.simulateWater"), "1\n");
    // Scripts still get plain heightmaps.
    run("heightmapcluster.setClusterSize 1\nheightmapcluster.setHeightmapSize 8\n"
        "heightmapcluster.addHeightmap HeightmapEditable 0 0\nheightmap.setSize 9 9");
    ASSERT_NE(g_heightmapCluster->getPrimaryHeightmap(), nullptr);
    EXPECT_EQ(g_heightmapCluster->getPrimaryHeightmap()->queryInterface(kIdHeightmapEditable), nullptr);
    int sx, sz;
    g_heightmapCluster->getPrimaryHeightmap()->getSize(sx, sz);
    EXPECT_EQ(sx, 9);
}

TEST_F(TerrainWorld, ClusterRayTestsMatchTheOracleAcrossHeightmaps)
{
    run("heightmapcluster.setClusterSize 3\nheightmapcluster.setHeightmapSize 32");
    std::vector<Heightmap*> cells;
    for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x) {
            run("heightmapcluster.addHeightmap ToolHeightmap " + std::to_string(x) + " " + std::to_string(z) +
                "\nheightmap.setSize 17 17\nheightmap.setScale 2/0.01/2\nheightmap.setBitResolution 16");
            IHeightmapEditable* e = editableAt(x, z);
            ASSERT_NE(e, nullptr);
            // One landscape over the whole cluster, so that neighbours share
            // their edge rows.
            std::vector<std::uint8_t> bytes;
            for (int j = 0; j < 17; ++j)
                for (int i = 0; i < 17; ++i) {
                    const int gx = x * 16 + i, gz = z * 16 + j;
                    const unsigned hash =
                        (static_cast<unsigned>(gx) * 73856093u ^ static_cast<unsigned>(gz) * 19349663u) % 600;
                    const auto v = static_cast<std::uint32_t>(2500 + 1800 * std::sin(gx * 0.3) * std::cos(gz * 0.2) + hash);
                    bytes.push_back(static_cast<std::uint8_t>(v));
                    bytes.push_back(static_cast<std::uint8_t>(v >> 8));
                }
            e->setSamples(bytes.data());
            cells.push_back(static_cast<Heightmap*>(g_heightmapCluster->getHeightmap(x, z)));
        }
    std::mt19937 rng(77);
    std::uniform_real_distribution<float> xz(-47.0f, 47.0f);
    int hits = 0;
    for (int i = 0; i < 400; ++i) {
        const Vec3 s(xz(rng), 60.0f + xz(rng) / 4, xz(rng));
        const Vec3 e(xz(rng), -2.0f + 50.0f * static_cast<float>(i % 5) / 5.0f, xz(rng));
        float best = 2.0f;
        OracleHit want;
        for (Heightmap* cell : cells) {
            int ox, oz;
            cell->getOffset(ox, oz);
            const Vec3 o(static_cast<float>(ox), 0, static_cast<float>(oz));
            OracleHit h;
            if (test::oracleRay(*cell, s - o, e - o, false, h)) {
                const float t = distance(h.position + o, s) / distance(e, s);
                if (t < best) {
                    best = t;
                    want = h;
                    want.position += o;
                }
            }
        }
        Vec3 hit, normal;
        float depth;
        std::uint8_t material;
        const bool got = g_heightmapCluster->rayTest(s, e, hit, depth, normal, material, false);
        ASSERT_EQ(got, best <= 1.0f) << "segment " << i << " from " << s.x << "/" << s.y << "/" << s.z << " to " << e.x
                                     << "/" << e.y << "/" << e.z << " hit " << hit.x << "/" << hit.y << "/" << hit.z;
        if (got) {
            ++hits;
            EXPECT_LT(distance(hit, want.position), 2e-2f) << "segment " << i;
        }
    }
    EXPECT_GT(hits, 150);
}

TEST_F(TerrainWorld, VerticalProbesAndFlatTerrain)
{
    IHeightmapClusterEditable* editable = makeEditable();
    run(fixtureScript());
    IHeightmapCluster* c = g_heightmapCluster;
    const float h = c->getHeight(10, 20);
    Vec3 hit, normal;
    float depth;
    std::uint8_t material;
    // A vertical probe reports whether its end is at or below the surface.
    EXPECT_FALSE(c->rayTest(Vec3(10, h + 100, 20), Vec3(10, h + 1, 20), hit, depth, normal, material, false));
    ASSERT_TRUE(c->rayTest(Vec3(10, h - 5, 20), Vec3(10, h - 1, 20), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.y, h, 1e-4f);
    EXPECT_NEAR(depth, -1.0f, 1e-3f);
    // Flat terrain: height 0, up, material 0, water as simulated.
    AreaRecorder areas;
    events->registerEventHandler(kTerrainEventChannel, &areas, 0);
    editable->setFlatTerrain(true);
    ASSERT_EQ(areas.areas.size(), 1u);
    EXPECT_EQ(areas.areas[0][2], 256.0f);
    ASSERT_TRUE(c->rayTest(Vec3(3, 10, 4), Vec3(3, -10, 4), hit, depth, normal, material, false));
    EXPECT_EQ(hit, Vec3(3, 0, 4));
    EXPECT_EQ(normal, Vec3(0, 1, 0));
    EXPECT_EQ(material, 0);
    EXPECT_EQ(c->getWaterHeight(1e6f, 0), -10000.0f);
    editable->setSimulateWater(true);
    EXPECT_EQ(c->getWaterHeight(1e6f, 0), 1.0f);
    EXPECT_TRUE(c->isInside(1e9f, 1e9f));
    events->unregisterEventHandler(kTerrainEventChannel, &areas);
}

// A level's flat ground of one heightmap given a size and no height data
// (the sample level's terrain lines): a falling object's short step that
// ends just below height 0 meets the ground, as does a steep one; a step
// wholly below the ground does not.
TEST_F(TerrainWorld, AStepThroughFlatGroundWithoutHeightDataMeetsIt)
{
    run("heightmapcluster.setClusterSize 1\nheightmapcluster.setHeightmapSize 256\n"
        "heightmapcluster.addHeightmap Heightmap 0 0\nheightmap.setSize 9 9\nheightmap.setScale 32/0.1/32\n"
        "heightmap.setBitResolution 8");
    IHeightmapCluster* c = g_heightmapCluster;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getHeight(40, 17), 0.0f);
    Vec3 hit, normal;
    float depth = 0.0f;
    std::uint8_t material = 255;
    ASSERT_TRUE(c->rayTest(Vec3(40, 0.28f, 16.7f), Vec3(40, -0.0066f, 17.4f), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.y, 0.0f, 1e-6f);
    EXPECT_GT(hit.z, 16.7f);
    EXPECT_LT(hit.z, 17.4f);
    EXPECT_LT(depth, 0.0f);
    ASSERT_TRUE(c->rayTest(Vec3(-20, 3, 5), Vec3(-19, -2, 5.5f), hit, depth, normal, material, false));
    EXPECT_NEAR(hit.x, -19.4f, 1e-3f);
    EXPECT_FALSE(c->rayTest(Vec3(40, -0.01f, 17.4f), Vec3(40, -0.3f, 18.0f), hit, depth, normal, material, false));
}

TEST_F(TerrainWorld, TheWriterWritesTheTerrainScriptBackByteForByte)
{
    IHeightmapClusterEditable* editable = makeEditable();
    run(fixtureScript());
    const std::string saveFolder = iotest::workFolder() + "/saved";
    iotest::LogCapture log;
    // Without the save folder setting nothing is written.
    EXPECT_FALSE(editable->saveTerrainScript("Levels/Fixture"));
    EXPECT_EQ(log.count("names no save folder"), 1);
    settings->setString("Editor_LevelSavePath", saveFolder);
    // The script's heightmap is a plain one: its data files cannot be saved,
    // which the result and the log say; the script is still written.
    EXPECT_FALSE(editable->saveTerrainScript("Levels/Fixture"));
    EXPECT_EQ(log.count("Terrain data file not saved"), 2);
    EXPECT_EQ(iotest::readFile(saveFolder + "/Levels/Fixture/Heightdata.con"), fixtureScript());
}

TEST_F(TerrainWorld, AWrittenClusterOfNineRunsBackToTheSameScript)
{
    IHeightmapClusterEditable* editable = makeEditable();
    settings->setString("Editor_LevelSavePath", iotest::workFolder() + "/saved9");
    run("heightmapcluster.setClusterSize 3\nheightmapcluster.setHeightmapSize 16");
    // Secondary heightmaps need editable ones for their files: the writer
    // is a tool's; here the script lines build plain ones, and the text is
    // what is compared.
    for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x) {
            run("heightmapcluster.addHeightmap Heightmap " + std::to_string(x) + " " + std::to_string(z) +
                "\nheightmap.setSize 9 9\nheightmap.setScale " + (x || z ? "4/0.5/4" : "2/0.25/2") +
                "\nheightmap.setBitResolution 8");
        }
    g_heightmapCluster->getHeightmap(1, 1)->setScale(Vec3(8, 1, 8)); // written with the first's scale
    editable->saveTerrainScript("Levels\\Nine\\");
    const std::string text = iotest::readFile(iotest::workFolder() + "/saved9/Levels/Nine/Heightdata.con");
    EXPECT_NE(text.find("heightmap.loadHeightData Levels\\Nine\\HeightmapSecondary_L1U1.raw\n"), std::string::npos);
    EXPECT_NE(text.find("heightmap.loadHeightData Levels\\Nine\\HeightmapSecondary_R1D1.raw\n"), std::string::npos);
    EXPECT_EQ(text.find("8/1/8"), std::string::npos);
    EXPECT_NE(text.find("rem --- secondary ---\n\nheightmapcluster.addHeightmap Heightmap -1 -1\n"),
              std::string::npos);
    std::size_t blocks = 0;
    for (std::size_t at = text.find("heightmap.setScale 4/0.5/4"); at != std::string::npos;
         at = text.find("heightmap.setScale 4/0.5/4", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 8u);
    // The script runs back into the same terrain and the same text.
    g_heightmapCluster->reset();
    run(text);
    editable->saveTerrainScript("Levels\\Nine\\");
    EXPECT_EQ(iotest::readFile(iotest::workFolder() + "/saved9/Levels/Nine/Heightdata.con"), text);
    struct Case {
        int x, z;
        const char* suffix;
    } suffixes[] = {{-1, 0, "L1"}, {1, 1, "R1D1"}, {0, -1, "U1"}, {0, 0, ""}, {-9, 9, "L9D9"}};
    for (const Case& k : suffixes)
        EXPECT_EQ(terrainCellSuffix(k.x, k.z), k.suffix);
}

TEST_F(TerrainWorld, AnEditableHeightmapMadeByClassIdWritesItsFilesBackByteForByte)
{
    auto* hm = static_cast<IHeightmap*>(classes->createObject(kClassIdHeightmapEditable, kIdHeightmap));
    ASSERT_NE(hm, nullptr);
    hm->setSize(257, 257);
    hm->setScale(Vec3(2, 0.015625f, 2));
    hm->setBitResolution(16);
    hm->loadHeightData("Levels/Fixture/HeightmapPrimary.raw");
    hm->setMaterialScale(1);
    hm->loadMaterialData("Levels/Fixture/HeightmapPrimary.mat");
    const std::string out = iotest::workFolder() + "/written/";
    iotest::run("mkdir -p '" + out + "'");
    EXPECT_TRUE(hm->saveHeightData(out + "copy.raw"));
    EXPECT_TRUE(hm->saveMaterialData(out + "copy.mat"));
    const std::string level = iotest::workFolder() + "/" + test::terrainFixtures() + "Levels/Fixture/";
    EXPECT_EQ(iotest::readFile(out + "copy.raw"), iotest::readFile(level + "HeightmapPrimary.raw"));
    EXPECT_EQ(iotest::readFile(out + "copy.mat"), iotest::readFile(level + "HeightmapPrimary.mat"));
    // An empty name writes to the file the samples came from... here a copy
    // loaded from the written folder.
    hm->loadHeightData(out + "copy.raw");
    auto* editable = static_cast<IHeightmapEditable*>(hm->queryInterface(kIdHeightmapEditable));
    editable->setSample(0, 0, 1);
    EXPECT_TRUE(hm->saveHeightData(""));
    EXPECT_NE(iotest::readFile(out + "copy.raw"), iotest::readFile(level + "HeightmapPrimary.raw"));
    EXPECT_EQ(iotest::readFile(out + "copy.raw").size(), 132098u);
    hm->release();
}

TEST_F(TerrainWorld, ImportOfTheSurroundingRawHeightMap)
{
    IHeightmapClusterEditable* editable = makeEditable();
    iotest::LogCapture log;
    run("heightmapcluster.setClusterSize 5\nheightmapcluster.setHeightmapSize 8");
    EXPECT_FALSE(editable->importSurroundingRawHeightMap("whatever.raw"));
    EXPECT_EQ(log.count("not 3 x 3"), 1);
    g_heightmapCluster->reset();
    run("heightmapcluster.setClusterSize 3\nheightmapcluster.setHeightmapSize 8");
    for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x)
            run("heightmapcluster.addHeightmap ToolHeightmap " + std::to_string(x) + " " + std::to_string(z) +
                "\nheightmap.setSize 5 5\nheightmap.setScale 2/1/2\nheightmap.setBitResolution 8");
    for (int z = -1; z <= 1; ++z)
        for (int x = -1; x <= 1; ++x)
            ASSERT_TRUE(editableAt(x, z)->createFlat(3));
    // 3n - 2 = 13 bytes per side; sample (r, c) of the file is r * 13 + c.
    std::string file(169, '\0');
    for (int i = 0; i < 169; ++i)
        file[i] = static_cast<char>(i);
    const std::string dir = iotest::workFolder() + "/import/";
    iotest::run("mkdir -p '" + dir + "'");
    iotest::writeFile(dir + "short.raw", file.substr(0, 168));
    iotest::writeFile(dir + "good.raw", file);
    EXPECT_FALSE(editable->importSurroundingRawHeightMap(dir + "short.raw"));
    EXPECT_EQ(g_heightmapCluster->getHeightmap(-1, -1)->getSample(-2, -2), 3u);
    ASSERT_TRUE(editable->importSurroundingRawHeightMap(dir + "good.raw"));
    // Cell (-1, -1) takes rows and columns 0 .. 4; cell (1, 1) starts at 8.
    EXPECT_EQ(g_heightmapCluster->getHeightmap(-1, -1)->getSample(-2, -2), 0u);
    EXPECT_EQ(g_heightmapCluster->getHeightmap(-1, -1)->getSample(2, 2), 4u * 13 + 4);
    EXPECT_EQ(g_heightmapCluster->getHeightmap(1, 1)->getSample(-2, -2), 8u * 13 + 8);
    EXPECT_EQ(g_heightmapCluster->getHeightmap(1, -1)->getSample(0, 1), 3u * 13 + 10);
    EXPECT_EQ(g_heightmapCluster->getPrimaryHeightmap()->getSample(0, 0), 3u); // the primary stays
    // Neighbours of another size are refused.
    g_heightmapCluster->getHeightmap(0, 1)->setSize(9, 9);
    EXPECT_FALSE(editable->importSurroundingRawHeightMap(dir + "good.raw"));
    EXPECT_EQ(log.count("of one size"), 1);
}

TEST_F(TerrainWorld, BrushesChangeTheTerrainInsideTheirClippedArea)
{
    IHeightmapClusterEditable* editable = makeEditable();
    run("heightmapcluster.setClusterSize 1\nheightmapcluster.setHeightmapSize 32\n"
        "heightmapcluster.addHeightmap ToolHeightmap 0 0\nheightmap.setSize 33 33\n"
        "heightmap.setScale 1/0.1/1\nheightmap.setBitResolution 16");
    ASSERT_TRUE(editableAt(0, 0)->createFlat(10));
    AreaRecorder areas;
    events->registerEventHandler(kTerrainEventChannel, &areas, 0);
    editable->raiseBrush(14, 0, 4.0f, 2.0f, kSampleRaise);
    EXPECT_NEAR(g_heightmapCluster->getHeight(14, 0), 12.0f, 0.11f);
    EXPECT_NEAR(g_heightmapCluster->getHeight(-5, 0), 10.0f, 1e-4f);
    ASSERT_EQ(areas.areas.size(), 1u);
    // Clipped to the cluster's square.
    EXPECT_EQ(areas.areas[0], (std::array<float, 4>{10, -4, 16, 4}));
    // Flatten toward the centre's height: a position within reach lands on it.
    editable->flattenBrush(14, 0, 4.0f, 100.0f, -1.0f, kSampleRaise | kSampleLower);
    EXPECT_NEAR(g_heightmapCluster->getHeight(13, 1), g_heightmapCluster->getHeight(14, 0), 0.11f);
    // Raising only never lowers.
    editable->raiseBrush(-10, -10, 3.0f, -5.0f, kSampleRaise);
    EXPECT_NEAR(g_heightmapCluster->getHeight(-10, -10), 10.0f, 1e-4f);
    events->unregisterEventHandler(kTerrainEventChannel, &areas);
}

// Scales from scripts: not finite, heights that would not be finite and
// cells that are not square are refused with a message, and the heightmap
// keeps its scale.
TEST_F(TerrainWorld, ScriptScalesThatBreakTheTerrainAreRefused)
{
    iotest::LogCapture log;
    run("heightmapcluster.setClusterSize 1\nheightmapcluster.setHeightmapSize 16\n"
        "heightmapcluster.addHeightmap Heightmap 0 0\nheightmap.setSize 9 9\nheightmap.setScale 2/0.5/2\n"
        "heightmap.setBitResolution 16");
    IHeightmap* hm = g_heightmapCluster->getHeightmap(0, 0);
    ASSERT_NE(hm, nullptr);
    for (const char* scale : {"2/3.4e38/2", "2/0.01/4", "1e36/1/1e36", "1e20/1e20/1e20"}) {
        const int before = log.count("refused");
        run(std::string("heightmap.setScale ") + scale);
        EXPECT_EQ(log.count("refused"), before + 1) << scale;
        EXPECT_EQ(hm->getScale(), Vec3(2.0f, 0.5f, 2.0f)) << scale;
    }
    // The console reads no text as a number that is not finite; a caller
    // can still hand one over.
    const float inf = std::numeric_limits<float>::infinity();
    for (const Vec3& scale : {Vec3(2, std::nanf(""), 2), Vec3(inf, 1, inf), Vec3(2, -inf, 2)}) {
        const int before = log.count("refused");
        hm->setScale(scale);
        EXPECT_EQ(log.count("refused"), before + 1);
        EXPECT_EQ(hm->getScale(), Vec3(2.0f, 0.5f, 2.0f));
    }
    run("heightmap.setScale 4/2/4");
    EXPECT_EQ(hm->getScale(), Vec3(4.0f, 2.0f, 4.0f)) << "a sound scale is taken";
    EXPECT_TRUE(std::isfinite(hm->getHeight(1.0f, 1.0f)));
}

// Every heightmap alive shares one budget of height, material and water
// bytes; a heightmap that would pass it is refused, naming its file, and
// answers height 0. A missing height file holds no sample buffer. (The
// budget is lowered here so that the test stays small.)
TEST_F(TerrainWorld, TheClusterHoldsItsTerrainWithinOneBudget)
{
    EXPECT_EQ(terrainMemoryBudget(), std::uint64_t(1) << 30);
    struct BudgetScope {
        BudgetScope() { setTerrainMemoryBudget(40u << 20); }
        ~BudgetScope() { setTerrainMemoryBudget(std::uint64_t(1) << 30); }
    } budget;
    iotest::LogCapture log;
    const std::uint64_t before = terrainBytesInUse();
    const std::string shape = "\nheightmap.setSize 2049 2049\nheightmap.setScale 4/0.01/4\nheightmap.setBitResolution 16";
    run("heightmapcluster.setClusterSize 3\nheightmapcluster.setHeightmapSize 8192");
    for (int i = -1; i <= 1; ++i)
        run("heightmapcluster.addHeightmap Heightmap " + std::to_string(i) + " 0" + shape +
            "\nheightmap.loadHeightData Missing" + std::to_string(i + 1) + ".raw");
    // Three missing files: no sample buffers, only the default material maps.
    EXPECT_EQ(terrainBytesInUse() - before, 3ull * 2049 * 2049);
    EXPECT_EQ(log.count("above its budget"), 0);
    // Height data of 8 MB per heightmap until the budget runs out.
    for (int i = -1; i <= 1; ++i)
        for (int k : {-1, 1})
            run("heightmapcluster.addHeightmap Heightmap " + std::to_string(i) + " " + std::to_string(k) + shape);
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) {
            IHeightmap* hm = g_heightmapCluster->getHeightmap(i, k);
            ASSERT_NE(hm, nullptr);
            hm->createHeightData("Made" + std::to_string(i + 1) + std::to_string(k + 1) + ".raw");
            EXPECT_EQ(hm->getHeight(static_cast<float>(i) * 8192.0f, static_cast<float>(k) * 8192.0f), 0.0f);
        }
    EXPECT_LE(terrainBytesInUse(), terrainMemoryBudget());
    EXPECT_GT(log.count("above its budget"), 0);
    EXPECT_GT(log.count("Heightmap \"Made"), 0) << "the refusal names the heightmap's file";
    g_heightmapCluster->simulateWaterAll();
    EXPECT_LE(terrainBytesInUse(), terrainMemoryBudget()) << "water heights count too";
    // Heightmaps that go give their bytes back.
    run("heightmapcluster.setClusterSize 1");
    EXPECT_EQ(terrainBytesInUse(), before);
}

// A heightmap narrower than its cell and rays of (almost) no x or z
// extent: every answer of the cluster's walk is a number, and hits lie on
// the segment (within the one cell by which a heightmap places a segment
// that enters it below its surface).
TEST_F(TerrainWorld, TheClusterWalkGivesOnlyNumbers)
{
    run("heightmapcluster.setClusterSize 3\nheightmapcluster.setHeightmapSize 256");
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k)
            run("heightmapcluster.addHeightmap ToolHeightmap " + std::to_string(i) + " " + std::to_string(k) +
                "\nheightmap.setSize 65 65\nheightmap.setScale 2/0.01/2\nheightmap.setBitResolution 16");
    for (int i = -1; i <= 1; ++i)
        for (int k = -1; k <= 1; ++k) {
            IHeightmapEditable* e = editableAt(i, k);
            ASSERT_NE(e, nullptr);
            ASSERT_TRUE(e->createFlat(5));
        }
    int hits = 0;
    for (float tiny : {1e-39f, -1e-39f, 1e-30f, 0.0f, 1e-7f, 3e-3f})
        for (float z0 : {-300.0f, -130.0f, -64.0f, 0.0f, 70.0f})
            for (float dz : {600.0f, -600.0f, 260.0f, 10.0f})
                for (bool swap : {false, true}) {
                    Vec3 start(20.0f, 30.0f, z0);
                    Vec3 end(20.0f + tiny, -20.0f, z0 + dz);
                    if (swap) {
                        std::swap(start.x, start.z);
                        std::swap(end.x, end.z);
                    }
                    Vec3 hit, normal;
                    float distance = 0.0f;
                    std::uint8_t material = 0;
                    if (!g_heightmapCluster->rayTest(start, end, hit, distance, normal, material, false))
                        continue;
                    ++hits;
                    ASSERT_TRUE(std::isfinite(distance)) << tiny << " " << z0 << " " << dz << " " << swap;
                    ASSERT_TRUE(std::isfinite(hit.x) && std::isfinite(hit.y) && std::isfinite(hit.z));
                    // The hit lies on the segment, within a cell (2 units).
                    const Vec3 d = end - start;
                    const float t = Vec3::dot(hit - start, d) / Vec3::dot(d, d);
                    EXPECT_GE(t, -1e-3f);
                    EXPECT_LE(t, 1.0f + 1e-3f);
                    EXPECT_LT((start + d * t - hit).length(), 2.0f) << tiny << " " << z0 << " " << dz;
                }
    EXPECT_GT(hits, 20);
}

} // namespace
