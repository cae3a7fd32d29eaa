// Both sample levels loaded in process with the game-rule commands
// registered: every script line of the load finds its command, and the
// levels' teams, kits and combat areas arrive in the game logic; the unload
// clears the areas.

#include "GameLogicTestSupport.h"

#include "Core/DebugMessage.h"
#include "Core/LoadStat.h"
#include "Core/SettingsRepository.h"
#include "Game/GameLogic/CombatArea.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/GameLogicCommands.h"
#include "Game/GameLogic/GameLogicEnumerations.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/Game/Kit.h"
#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Scene/Object/AbilityRecord.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Game/Objects/Game/TemplateEnumerations.h"
#include "Game/Common/IPythonHost.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "Game/Python/PythonHostCommands.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace game::test {
namespace {

// At file scope because the debug callback is a plain function and is registered without user
// data, so it has no other way to reach the fixture.
std::string g_sampleRulesLog;

void collectSampleRulesLog(int, const std::string&, const std::string&, int, const std::string&,
                           const std::string& text, const std::string&, void*)
{
    g_sampleRulesLog += text + "\n";
}

class SampleLevelRulesTest : public ::testing::Test {
protected:
    // Builds the environment, the world modules and the game logic in that order, and TearDown
    // takes them down the other way round. The text collector is put in before the game logic is
    // made, so messages from its creation are caught too.
    void SetUp() override
    {
        // The start-up registrations come before any module's init.
        runGameLogicStartupRegistrations();
        registerTemplateEnumerationTypes();
        g = std::make_unique<GameLogicEnvironment>();
        g->env.repository->setString("GSModDirectory", "mods/qv7300");
        g->copySampleMod();
        worldModules = std::make_unique<WorldModules>();
        core::g_loadStat->finish();
        g_sampleRulesLog.clear();
        core::setDebugCallback(core::DLLog, &collectSampleRulesLog, nullptr);
        // Borrowed from the environment: the fixture does not release it, and it must not be used
        // after g is reset.
        logic = &g->createServerGameLogic();
        // The levels also talk to the scripts (no interpreter runs here).
        addPythonHostCommands(scriptCommands);
        // The levels' scripts call these commands. Without them the load would log the
        // unknown-method message that the first test looks for.
        io::g_consoleObjects->registerMethods(scriptCommands);
    }
    // The commands and the callback go first, while the console and the log they are registered
    // with still exist; the world modules go before the environment they were built on.
    void TearDown() override
    {
        io::g_consoleObjects->unregisterMethods(scriptCommands);
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        core::g_loadStat->finish();
        worldModules.reset();
        g.reset();
    }

    std::unique_ptr<GameLogicEnvironment> g;
    // Declared after g, so the members' own destruction keeps the same order should TearDown not
    // get to its resets.
    std::unique_ptr<WorldModules> worldModules;
    ServerGameLogic* logic = nullptr;
    io::ConsoleMethodList scriptCommands;
};

// Both levels run through the same game logic, one after the other, so the second load also shows
// that the first unload left nothing in its way.
TEST_F(SampleLevelRulesTest, BothLevelsLoadTheirTeamsKitsAndCombatAreas)
{
    CombatAreaManager* areas = logic->getCombatAreaManager();
    ASSERT_NE(areas, nullptr);
    for (const char* level : {"sample_flats", "sample_ridge"}) {
        SCOPED_TRACE(level);
        // Emptied for each level, so that a message found below belongs to the level named in the
        // trace.
        g_sampleRulesLog.clear();
        g->env.server.mapSize = 16;
        ASSERT_TRUE(logic->loadLevel(std::string("Levels/") + level + "/"));
        EXPECT_EQ(g_sampleRulesLog.find("Unknown object or method!"), std::string::npos) << g_sampleRulesLog;
        EXPECT_EQ(logic->getTeamName(1), "Northwatch");
        EXPECT_EQ(logic->getTeamName(2), "Saltmarch");
        EXPECT_EQ(logic->getTeamFlag(1), "flag_northwatch");
        EXPECT_EQ(logic->getKitTemplateName(1, KTMedic), "nw_medic_kit");
        EXPECT_EQ(logic->getKitTemplateName(2, KTAssault), "sm_assault_kit");
        // Has to stop the test, since the lines below read the first area and an empty list would
        // have none.
        ASSERT_FALSE(areas->getAreas().empty());
        EXPECT_TRUE(areas->getUse());
        const bool polygon = areas->getAreas()[0]->usesPolygon();
        // Compares two booleans, so one line covers both levels: the first area of sample_ridge
        // must use a polygon, and that of sample_flats must not.
        EXPECT_EQ(polygon, std::string(level) == "sample_ridge");
        // The middle of the map is inside the level's ground area.
        EXPECT_TRUE(CombatAreaManager::isPositionInAreas(math::Vec3(0, 0, 0), {areas->getAreas()[0].get()}));

        ASSERT_TRUE(logic->unloadLevel());
        // The list of areas and the switch for using them are separate, and the unload has to
        // reset both; leftover areas would carry over into the next level.
        EXPECT_TRUE(areas->getAreas().empty());
        EXPECT_FALSE(areas->getUse());
    }
}

// The sample kits carry their types and abilities: the medic's kit reads
// back KTMedic, each kit's ability component has its one ability, and a kit
// handed out to a player gives him the vest's sprint modifier.
TEST_F(SampleLevelRulesTest, TheSampleKitsCarryTheirTypesAndAbilities)
{
    ASSERT_TRUE(logic->loadLevel("Levels/sample_flats/"));
    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    ASSERT_NE(console, nullptr);
    // Each row has exactly one ability set, and all four flags are compared below, so an ability
    // too many fails as surely as a missing one.
    const struct {
        const char* kit;
        const char* type;
        bool heals, repairs, ammo, zoom;
    } kits[] = {
        {"assault", "KTAssault", false, false, false, true},
        {"support", "KTSupport", false, false, true, false},
        {"medic", "KTMedic", true, false, false, false},
        {"engineer", "KTEngineer", false, true, false, false},
    };
    for (const char* team : {"nw", "sm"})
        for (const auto& k : kits) {
            // Both teams use the same four rows: "nw" and "medic" give "nw_medic_kit". That makes
            // eight templates.
            const std::string name = std::string(team) + "_" + k.kit + "_kit";
            SCOPED_TRACE(name);
            world::IObjectTemplate* t = world::g_objectTemplateManager->findTemplate(name);
            ASSERT_NE(t, nullptr);
            std::string output;
            // Reads the type the way a script would: the template is made active, its property
            // goes into a variable, and the next command prints that variable.
            console->execute("ObjectTemplate.activeSafe Kit " + name + "\nvar v_k\nObjectTemplate.kitType -> v_k\n",
                             output, false, false, false, false, true);
            // Without this the type's name could be found in the output of the first command
            // instead of the echo.
            output.clear();
            console->execute("echo v_k\n", output, false, false, false, false, true);
            EXPECT_NE(output.find(k.type), std::string::npos) << output;
            world::ITemplateComponent* c = t->getComponent(kFamilyIdAbility);
            // A template without the ability family gives a null component, which must not be
            // asked for a cast; the assertion below then reports it.
            auto* ability = c ? static_cast<AbilityTemplate*>(c->castToClass(kClassIdAbilityTemplate)) : nullptr;
            ASSERT_NE(ability, nullptr);
            EXPECT_EQ(ability->getHasHealingAbility(), k.heals);
            EXPECT_EQ(ability->getHasRepairingAbility(), k.repairs);
            EXPECT_EQ(ability->getHasAmmoAbility(), k.ammo);
            EXPECT_EQ(ability->getHasZoomUpgradeAbility(), k.zoom);
        }

    world::IObject* made = world::g_objectManager->createObject(
        world::g_objectTemplateManager->findTemplate("nw_medic_kit"), 0, nullptr);
    // A dynamic_cast of null is null, so the next check covers both a failed creation and an
    // object that is no Kit.
    auto* kit = dynamic_cast<Kit*>(made);
    ASSERT_NE(kit, nullptr);
    kit->initialize();
    auto* own = static_cast<world::IAbilityComponent*>(kit->getExtension(world::kExtAbility, world::kExtAbility));
    ASSERT_NE(own, nullptr) << "the kit's own ability runtime";
    // The medic kit's own record still has the neutral factor. The 0.9 read from the player below
    // is therefore brought in by selectItems from the kit's items.
    EXPECT_FLOAT_EQ(own->getAbilityRecord().factors[1], 1.0f);
    auto* player = new Player(7);
    kit->selectItems(player);
    EXPECT_FLOAT_EQ(player->getUnlockList().ability.factors[1], 0.9f) << "the vest's sprint use modifier";
    EXPECT_FLOAT_EQ(player->getUnlockList().ability.factors[0], 1.0f);
    EXPECT_FALSE(player->getUnlockList().ability.leadingFlags[1]);
    // Kit and player were made by the test itself, so it ends both before the level is unloaded.
    kit->destroy(true);
    player->release();
    ASSERT_TRUE(logic->unloadLevel());
}

// The operator's pythonHost.reinitialize restarts the sample mod's scripts:
// the game logic resets, the interpreter starts again, the current map's game
// mode and sv.adminScript's module load.
TEST_F(SampleLevelRulesTest, ReinitializeRestartsTheSampleScriptsForTheCurrentMap)
{
    namespace fs = std::filesystem;
    // The scripts must lie in the test's own folder before the interpreter starts, and files
    // already there are replaced.
    fs::copy(fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300" / "python", fs::path(g->env.folder()) / "python",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    MapList& maps = MapList::getInstance();
    // The map list is a singleton that outlives the test, so clearing it and switching local
    // editing off again at the end keeps this map out of later tests.
    maps.setLocalEditing(true);
    maps.clear(true);
    ASSERT_TRUE(maps.append("sample_flats", "gpm_cq", 16, true));
    maps.setNextMap(0, true);
    g->env.settings->adminScript = "standard_admin"; // the setter refuses while running
    IPythonHost& host = pythonHostInstance();
    ASSERT_TRUE(host.initInterpreter());

    auto* console = static_cast<io::OldConsole*>(io::g_mainConsole);
    std::string result;
    {
        // The access scope covers just the command, in a block of its own, and ends before the
        // result is checked.
        io::ConsoleAccessScope access(-1, console);
        console->handleCommand("pythonHost.reinitialize", result, -1);
    }
    EXPECT_EQ(result, "1");
    EXPECT_TRUE(host.isEnabled());
    // The restarted administration module registered its command handler.
    result.clear();
    {
        io::ConsoleAccessScope access(-1, console);
        console->handleCommand("pythonHost.sendCommand after restart", result, -1);
    }
    std::vector<std::string> lines;
    console->getVisibleLines(40, lines);
    bool heard = false;
    // Searches all the lines fetched, because other messages may have been printed around the
    // handler's. The text looked for also shows the splitting: "after restart" arrives as the
    // command 'after' with the argument tuple ('restart',).
    for (const std::string& line : lines)
        heard = heard || line.find("standard_admin: command ('after', ('restart',))") != std::string::npos;
    EXPECT_TRUE(heard);
    host.shutdownScripts();
    maps.clear(true);
    maps.setLocalEditing(false);
}

} // namespace
} // namespace game::test
