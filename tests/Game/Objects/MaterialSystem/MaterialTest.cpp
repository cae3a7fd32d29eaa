// Materials, pair cells and their lookups, the material scripts, the console
// objects "Material" and "MaterialManager" through the console, and the
// manager's creation by the module.
#include "Core/ClassManager.h"
#include "Core/DebugMessage.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/MaterialSystem/MaterialModule.h"
#include "Physics/TerrainMaterials.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"

#include "../../../Scene/Object/WorldTestObjects.h"
#include "../../../Scene/Sound/RecordingSound.h"
#include "Scene/Sound/SoundTemplate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using game::Material;
using game::MaterialCell;
using game::MaterialManager;

namespace {

// The data pointer is the reports vector handed over in SetUp. An entry joins the failed
// expression and the text with a blank, such as "materialId < 10000 mat:12000", and the tests
// compare that whole string.
void collectReport(int, const std::string&, const std::string&, int, const std::string& expression,
                   const std::string& text, const std::string&, void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back(expression + " " + text);
}

class MaterialTest : public ::testing::Test {
protected:
    // The global gets the same manager that the tests use directly, so console commands and the
    // module act on it as well. The flush comes before the callback is installed, so whatever it
    // puts out doesn't land in this test's reports.
    void SetUp() override
    {
        manager = new MaterialManager();
        game::g_materialManager = manager;
        core::flushRepeatedDebugMessages();
        core::setDebugCallback(core::DLLog, &collectReport, &reports);
    }
    // The callback is removed because its data is a member of this fixture. The global is cleared
    // before the manager is released, and the templates go last because cells of the manager may
    // still point at them.
    void TearDown() override
    {
        core::flushRepeatedDebugMessages();
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        game::g_materialManager = nullptr;
        manager->release();
        for (auto* t : templates)
            t->release();
    }
    // The list keeps the reference from construction until TearDown, so a test hands the template
    // to cells and doesn't release it.
    worldtest::TestTemplate* templ(const std::string& name)
    {
        templates.push_back(new worldtest::TestTemplate(name));
        return templates.back();
    }

    MaterialManager* manager = nullptr;
    std::vector<std::string> reports;
    std::vector<worldtest::TestTemplate*> templates;
};

TEST_F(MaterialTest, LookupsFallBackToMaterialZeroAndPairFrictionCombines)
{
    EXPECT_FLOAT_EQ(manager->getFriction(5), 1.0f) << "no materials at all";
    EXPECT_FLOAT_EQ(manager->getResistance(5), 1.0f);
    // Activating an unused id creates its material. Once material 0 exists it stands in for
    // missing ids: getMaterialPtr(42) and the resistance lookup use it, while getMaterialById
    // stays exact and gives null.
    manager->setActiveMaterial(0);
    manager->getActiveMaterial()->setResistance(0.3f);
    EXPECT_EQ(manager->getMaterialPtr(42), manager->getMaterialById(0));
    EXPECT_EQ(manager->getMaterialById(42), nullptr);
    EXPECT_FLOAT_EQ(manager->getResistance(42), 0.3f);

    manager->setActiveMaterial(1);
    manager->getActiveMaterial()->setFriction(0.5f);
    manager->setActiveMaterial(2);
    manager->getActiveMaterial()->setFriction(0.8f);
    // Without the multiply flag the pair gets the mean, (0.5 + 0.8) / 2 = 0.65. With the flag on
    // material 2 alone it becomes the product, 0.5 * 0.8 = 0.4.
    EXPECT_FLOAT_EQ(manager->getPairFriction(1, 2), 0.65f);
    manager->getActiveMaterial()->setMultiplyFriction(true);
    EXPECT_FLOAT_EQ(manager->getPairFriction(1, 2), 0.4f);

    Material copy(*manager->getActiveMaterial());
    EXPECT_FLOAT_EQ(copy.getFriction(), 0.8f);
    EXPECT_TRUE(copy.getMultiplyFriction());
    manager->getActiveMaterial()->setIsBarbwire(true);
    EXPECT_FALSE(manager->getActiveMaterial()->getIsBarbwire());

    // Ids 0 to 2 are taken, so the new material gets 3. It copies the friction of its source, 0.8,
    // but the name passed in is not kept.
    Material* made = manager->createMaterial("steel", manager->getMaterialById(2));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(manager->getMaterialById(3), made) << "the first free id";
    EXPECT_FLOAT_EQ(made->getFriction(), 0.8f);
    EXPECT_EQ(made->getName(), "");
    manager->clear();
    EXPECT_TRUE(manager->getMaterials().empty());
    EXPECT_EQ(manager->getCellCount(), 0u);
}

TEST_F(MaterialTest, DamageModifierAndTemplatesFallBackToTheSecondIdZero)
{
    EXPECT_FLOAT_EQ(manager->getDamageMod(5, 7), 1.0f);
    // The cell (5, 0) answers for (5, 7) while that pair has no modifier of its own. A cell that
    // merely exists doesn't stop the fallback, but an explicit 0 does, so zero is a real value and
    // can't serve as the mark for "not set".
    manager->getOrCreateCell(5, 0)->setDamageMod(3.0f);
    EXPECT_FLOAT_EQ(manager->getDamageMod(5, 7), 3.0f);
    manager->getOrCreateCell(5, 7);
    EXPECT_FLOAT_EQ(manager->getDamageMod(5, 7), 3.0f) << "a new cell's modifier is not set";
    manager->getCell(5, 7)->setDamageMod(0.0f);
    EXPECT_FLOAT_EQ(manager->getDamageMod(5, 7), 0.0f);

    auto* spark = templ("spark");
    auto* dust = templ("dust");
    manager->getCell(5, 0)->setEffectTemplate(0, dust);
    manager->getCell(5, 7)->setEffectTemplate(2, spark);
    // Key 2 is found in the pair itself. For key 9 the pair is tried with 9 and 0 before the cell
    // (5, 0), whose key 0 holds dust. The first id has no fallback: nothing under 6 gives null.
    // Decals are kept apart from effects.
    EXPECT_EQ(manager->getEffectTemplate(5, 7, 2), spark);
    EXPECT_EQ(manager->getEffectTemplate(5, 7, 9), dust) << "the pair has no key 9 nor key 0";
    EXPECT_EQ(manager->getEffectTemplate(6, 7, 2), nullptr);
    EXPECT_EQ(manager->getDecalTemplate(5, 7, 2), nullptr);

    // A refused id gives null before the active pair is touched, so 5 and 7 remain from the last
    // successful getOrCreateCell, which also selects the cell it returns.
    EXPECT_EQ(manager->getOrCreateCell(3, 10000), nullptr);
    EXPECT_EQ(manager->getActiveMaterialId(), 5u) << "the active pair stays";
    EXPECT_EQ(manager->getActiveSecondId(), 7u);
}

TEST_F(MaterialTest, RadioMessagesWaitForTheirIntervalOfGameTime)
{
    // The game clock is shared by the process, so the test sets it explicitly and puts it back to
    // 0 at the end.
    core::setGameTime(100.0);
    MaterialCell* cell = manager->getOrCreateCell(1, 2);
    cell->setRadioMessage(3, "Taking fire", 10.0);
    // Handing out a text starts its wait: asked again at time 100, key 3 is still blocked. With
    // the last argument true the lookup then tries key 0, which has a text once the default is
    // set; with false it gives an empty string.
    EXPECT_EQ(cell->getRadioMessage(3, true), "Taking fire");
    EXPECT_EQ(cell->getRadioMessage(3, true), "") << "key 0 has no text";
    cell->setDefaultRadioMessage("Contact");
    EXPECT_EQ(cell->getRadioMessage(3, true), "Contact");
    EXPECT_EQ(cell->getRadioMessage(3, false), "");
    // The interval of 10 has passed exactly, 100 + 10 = 110, and that is already enough.
    core::setGameTime(110.0);
    EXPECT_EQ(manager->getRadioMessage(1, 2, 3, false), "Taking fire");

    // Key 0 was made by setDefaultRadioMessage, which takes no interval, and holds 10. This call
    // replaces the text, but its 8 is ignored.
    cell->setRadioMessage(0, "Second", 8.0);
    EXPECT_EQ(cell->radioMessages().at(0).text, "Second");
    EXPECT_EQ(cell->radioMessages().at(0).interval, 10.0) << "an existing entry keeps its interval";
    core::setGameTime(0.0);
}

TEST_F(MaterialTest, SoundsAreAnnouncedOnceAndMadeOnFirstUseByTheSoundManager)
{
    soundtest::PublishedSound published;
    auto* bang = new sound::SoundTemplate();
    auto* thud = new sound::SoundTemplate();
    MaterialCell* cell = manager->getOrCreateCell(1, 1);
    // The first template under key 1 is marked as used and loads its samples. Replacing it with
    // thud changes the template but triggers no second load.
    cell->setSoundTemplate(1, bang);
    cell->setSoundTemplate(1, thud);
    ASSERT_EQ(published.sound.banks.size(), 2u);
    EXPECT_EQ(published.sound.banks[0]->loads, 1) << "a new key loads the template's samples";
    EXPECT_EQ(published.sound.banks[1]->loads, 0) << "only a new key announces";
    EXPECT_TRUE(bang->getFlags() & world::TFTemplateHasBeenUsed);
    // The sound is made on the first request, from the template set at that time, so it uses bank
    // 1 and not bang's bank 0. Later requests return the same object without a reference for the
    // caller, who must not release it.
    core::IRefCounted* made = cell->getSound(1, false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(cell->getSound(1, false), made);
    ASSERT_EQ(published.sound.sounds.size(), 1u) << "made once, from thud's data";
    EXPECT_EQ(published.sound.sounds[0]->bank(), 1);
    // Removing the template keeps the entry and its sound object. The manager's lookup
    // nevertheless gives null, so a held sound isn't handed out once its template is gone.
    cell->setSoundTemplate(1, nullptr);
    EXPECT_EQ(cell->getSoundTemplate(1, false), nullptr);
    EXPECT_EQ(cell->soundTemplates().at(1).sound, made) << "the sound object stays";
    EXPECT_EQ(manager->getSound(1, 1, 1, true), nullptr);
    manager->clear(); // the cell releases the sound object it holds
    EXPECT_EQ(published.sound.sounds[0]->refs, 0);
    bang->release();
    thud->release();
}

TEST_F(MaterialTest, CopyCellsCopiesRowsColumnsAndTheDiagonal)
{
    for (unsigned id : {1u, 2u, 3u})
        manager->setActiveMaterial(id);
    auto* spark = templ("spark");
    // Sets up one cell for each case of the copy: the row cell (1, 3), the column cell (3, 1) and
    // the diagonal (1, 1). The cell (2, 2) already has a 9, which shows that existing cells are
    // overwritten.
    manager->getOrCreateCell(1, 3)->setDamageMod(2.0f);
    manager->getCell(1, 3)->setEffectTemplate(4, spark);
    manager->getOrCreateCell(3, 1)->setRadioMessage(1, "hit", 5.0);
    manager->getOrCreateCell(1, 1)->setDamageMod(7.0f);
    manager->getOrCreateCell(2, 2)->setDamageMod(9.0f);

    // Material 2 takes over the behaviour of 1: (1, 3) goes to (2, 3) and (3, 1) to (3, 2). The
    // diagonal (1, 1) goes to (2, 2) and also to the mixed pairs (1, 2) and (2, 1), so its 7 is
    // expected in three places.
    manager->copyCells(1, 2);
    ASSERT_NE(manager->getCell(2, 3), nullptr);
    EXPECT_FLOAT_EQ(manager->getCell(2, 3)->getDamageMod(), 2.0f);
    EXPECT_EQ(manager->getCell(2, 3)->getEffectTemplate(4, false), spark);
    ASSERT_NE(manager->getCell(3, 2), nullptr);
    EXPECT_EQ(manager->getCell(3, 2)->radioMessages().at(1).text, "hit");
    for (auto [a, b] : {std::pair{2u, 2u}, {1u, 2u}, {2u, 1u}})
        EXPECT_FLOAT_EQ(manager->getCell(a, b)->getDamageMod(), 7.0f) << a << "," << b;

    manager->copyCells(9, 2);
    EXPECT_FLOAT_EQ(manager->getCell(2, 2)->getDamageMod(), 7.0f) << "no material 9: nothing happens";
    manager->copyCells(2, 2);
    EXPECT_EQ(manager->getCell(2, 3)->getEffectTemplate(4, false), spark) << "onto itself: nothing happens";
}

TEST_F(MaterialTest, IdsOutsideTheTableAreReportedAndLeaveNoActiveMaterial)
{
    manager->setActiveMaterial(4);
    // The id is reported and the active material becomes null instead of staying at 4, so commands
    // that follow a bad id can't change the material chosen before it.
    manager->setActiveMaterial(12000);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], "materialId < 10000 mat:12000");
    EXPECT_EQ(manager->getActiveMaterial(), nullptr);
    EXPECT_EQ(manager->getMaterialById(12000), nullptr);
    // 10000 is the first id outside the table. Unlike getOrCreateCell, this setter reports the bad
    // id and still stores it, so a stored second id is no proof of a valid one.
    manager->setActiveSecondId(10000);
    EXPECT_EQ(reports.back(), "defMaterial < 10000 mat:10000");
    EXPECT_EQ(manager->getActiveSecondId(), 10000u);
}

TEST_F(MaterialTest, ScriptsWriteCellsInIdOrderAndNoNamelessMaterials)
{
    auto* spark = templ("spark");
    manager->setActiveMaterial(1);
    manager->setActiveMaterial(2);
    // Created before the cell (1, 1) to show that the output below is sorted by ids and not by
    // creation. Its modifier is not set, and no damageMod line is written for it.
    manager->getOrCreateCell(2, 1)->setRadioMessage(0, "hit", 2.5);
    MaterialCell* cell = manager->getOrCreateCell(1, 1);
    cell->setDamageMod(0.5f);
    cell->setDecalTemplate(3, spark);
    cell->setEffectTemplate(1, spark);
    manager->getOrCreateCell(1, 7); // 7 is no material: not written
    std::ostringstream materials;
    // Materials 1 and 2 have no names and are left out. An empty result still counts as success.
    EXPECT_TRUE(manager->writeMaterials(materials));
    EXPECT_EQ(materials.str(), "");
    std::ostringstream cells;
    EXPECT_TRUE(manager->writeCells(cells));
    // Within a cell the effect is written before the decal, although the decal was set first. Each
    // createCell line selects the cell that the lines after it fill.
    EXPECT_EQ(cells.str(), "MaterialManager.createCell 1 1\n"
                           "MaterialManager.damageMod 0.5\n"
                           "MaterialManager.setEffectTemplate 1 spark\n"
                           "MaterialManager.setDecalTemplate 3 spark\n"
                           "MaterialManager.createCell 2 1\n"
                           "MaterialManager.setRadioMessage 0 hit 2.5\n");
}

// The console objects through the console.
class MaterialConsoleTest : public MaterialTest {
protected:
    // The registrations must run before the command list is handed to the registry, as they fill
    // that list. The manager from the base class is in place by then.
    void SetUp() override
    {
        MaterialTest::SetUp();
        game::runMaterialStartupRegistrations();
        io::g_consoleObjects = &registry;
        registry.registerMethods(game::materialCommandList());
    }
    void TearDown() override
    {
        registry.unregisterMethods(game::materialCommandList());
        io::g_consoleObjects = nullptr;
        MaterialTest::TearDown();
    }
    // Feeds the lines one at a time and drops empty outputs, so the result holds what was printed
    // and not one entry per line. "Material.friction 0.25" followed by "Material.friction" gives
    // just "0.25" and a line break.
    std::string run(const std::string& text)
    {
        std::string all;
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            std::string output;
            console.execute(line + "\n", output, false, false, false, false, true);
            if (!output.empty())
                all += output + "\n";
        }
        return all;
    }

    io::ConsoleObjects registry;
    // Declared after the registry because it keeps a pointer to it; members are destroyed in
    // reverse, so the console goes first.
    io::OldConsole console{&registry};
};

TEST_F(MaterialConsoleTest, PropertiesReadBackAsSet)
{
    EXPECT_EQ(run("Material.friction"), "Unknown object or method!\n") << "no active material";
    // Activating 7 creates it silently. The two outputs are its default friction of 1 and the
    // active id.
    EXPECT_EQ(run("Material.active 7\nMaterial.friction\nMaterial.active"), "1\n7\n");
    EXPECT_EQ(run("Material.friction 0.25\nMaterial.friction\n"
                  "Material.elasticity 0.5\nMaterial.elasticity\n"
                  "Material.hasWaterPhysics 1\nMaterial.hasWaterPhysics\n"
                  "Material.pythonEvent 12\nMaterial.pythonEvent\n"
                  "Material.type 3\nMaterial.type\n"
                  "Material.name \"grass\"\nMaterial.name"),
              "0.25\n0.5\n1\n12\n3\n")
        << "the name is not kept: its read prints nothing";
    EXPECT_TRUE(manager->getMaterialById(7)->getHasWaterPhysics());

    // An id outside the table: the following lines write nothing.
    EXPECT_EQ(run("Material.active 10000\nMaterial.friction 0.9"), "Unknown object or method!\n");
    EXPECT_FLOAT_EQ(manager->getMaterialById(7)->getFriction(), 0.25f);
    EXPECT_EQ(std::count(reports.begin(), reports.end(), "materialId < 10000 mat:10000"), 1)
        << ::testing::PrintToString(reports);
}

TEST_F(MaterialConsoleTest, CellCommandsActOnTheActiveCell)
{
    EXPECT_EQ(run("MaterialManager.setEffectTemplate 0 spark"), "Unknown object or method!\n");
    // Neither 3 nor 4 has a material here, and the cell is created all the same. The -1 is what a
    // modifier that was never set reads as, the state in which getDamageMod falls back to the cell
    // with second id 0.
    EXPECT_EQ(run("MaterialManager.createCell 3 4\nMaterialManager.damageMod"), "-1\n");
    EXPECT_EQ(run("MaterialManager.damageMod 2.5\nMaterialManager.damageMod"), "2.5\n");
    run("MaterialManager.setEffectTemplate 1 spark\n"
        "MaterialManager.setSoundTemplate 2 nothing\n"
        "MaterialManager.setRadioMessage 0 first 5\n"
        "MaterialManager.setRadioMessage 0 second 8");
    MaterialCell* cell = manager->getCell(3, 4);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->getEffectTemplate(1, false), nullptr) << "no template manager: no template";
    // The second command for key 0 replaces the text but not the interval, so 5 stays and the 8 is
    // dropped.
    EXPECT_EQ(cell->radioMessages().at(0).text, "second");
    EXPECT_DOUBLE_EQ(cell->radioMessages().at(0).interval, 5.0);
    EXPECT_EQ(cell->getSoundTemplate(2, false), nullptr);
}

TEST(MaterialModuleTest, ModuleManagerStepReplacesTheLateSingleton)
{
    // This test has no fixture, so it puts its own class manager in the global and restores the
    // saved one at the end. The module must be registered before the late singletons are created,
    // because it supplies the material manager.
    core::ClassManager* saved = core::g_classManager;
    auto* classes = new core::ClassManager();
    core::g_classManager = classes;
    auto* module = new game::MaterialModule();
    classes->registerServer(module);
    classes->createLateSingletons();
    MaterialManager* first = game::g_materialManager;
    ASSERT_NE(first, nullptr);
    first->setActiveMaterial(3);
    // Replaces the singleton, so the pointer in first must not be used from here on. The check
    // looks for material 3 because a fresh manager doesn't have it, whereas comparing addresses
    // could mislead if memory were reused.
    game::createMaterialManager();
    ASSERT_NE(game::g_materialManager, nullptr);
    EXPECT_EQ(game::g_materialManager->getMaterialById(3), nullptr) << "a fresh manager";
    EXPECT_EQ(classes->getSingleton("MaterialManager"), game::g_materialManager);
    classes->unregisterServer(module);
    module->release();
    classes->release();
    core::g_classManager = saved;
    EXPECT_EQ(game::g_materialManager, nullptr);
}

// A template whose material map is set by the test.
struct MappedTemplate : worldtest::TestTemplate {
    using worldtest::TestTemplate::TestTemplate;
    std::vector<world::MaterialMapEntry> map;
    // The result is an untyped pointer to the vector, so the reader has to know the element type.
    // It stays valid while the template lives; an empty map is reported as null.
    void* getMaterialMap() override { return map.empty() ? nullptr : &map; }
};

TEST_F(MaterialTest, TheModuleAnswersTheTerrainWhileInitialised)
{
    auto* module = new game::MaterialModule();
    EXPECT_EQ(physics::getTerrainMaterials(), nullptr);
    // From init until deinit the terrain gets its answers through this module. The materials below
    // are created after init and still show up, so the answers are read from the manager at the
    // time of the question.
    ASSERT_TRUE(module->init());
    physics::ITerrainMaterials* terrain = physics::getTerrainMaterials();
    ASSERT_NE(terrain, nullptr);

    manager->setActiveMaterial(0);
    manager->setActiveMaterial(7);
    manager->getActiveMaterial()->setHasWaterPhysics(true);
    // hasMaterial is exact and denies 8, while the water question falls back to material 0 for it.
    EXPECT_TRUE(terrain->hasMaterial(7));
    EXPECT_FALSE(terrain->hasMaterial(8));
    EXPECT_TRUE(terrain->hasWaterPhysics(7));
    EXPECT_FALSE(terrain->hasWaterPhysics(0));
    EXPECT_FALSE(terrain->hasWaterPhysics(8)) << "material 0 answers for 8";

    auto* dry = new MappedTemplate("dry");
    // A template counts as water when an entry of its map leads to a material with water physics:
    // wet has one through 7. The -1 entry in dry leads to no water, and a missing map or a null
    // template gives false too.
    dry->map = {{"stone", 0}, {"none", -1}};
    auto* wet = new MappedTemplate("wet");
    wet->map = {{"stone", 0}, {"water", 7}};
    auto* unmapped = new MappedTemplate("unmapped");
    EXPECT_FALSE(terrain->mapsWaterMaterial(dry));
    EXPECT_TRUE(terrain->mapsWaterMaterial(wet));
    EXPECT_FALSE(terrain->mapsWaterMaterial(unmapped));
    EXPECT_FALSE(terrain->mapsWaterMaterial(nullptr));
    for (auto* t : {dry, wet, unmapped})
        t->release();

    ASSERT_TRUE(module->deinit());
    EXPECT_EQ(physics::getTerrainMaterials(), nullptr);
    module->release();
}

} // namespace
