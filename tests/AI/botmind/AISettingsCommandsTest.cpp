// The "aiSettings" settings commands as script lines: their answers and
// what they leave in the settings, the vehicle table with its costs and
// groups, the bot-name pool, the view distance passed to the active bots,
// automatic spawning's top-up, and the refusals.

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/UrgencyCurve.h"
#include "AI/Console/AIConsole.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/BotManager.h"
#include "AI/Main/InterpreterTable.h"
#include "AIConsoleHarness.h"
#include "BotManagerFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ai {
namespace {

using test::AIConsoleHarness;

// The answer to a line whose object does not exist. The first test meets it twice, before init and
// again after shutdown.
const char* const kNoSettingsCommand = "Unknown object or method!";

// A script line and the complete answer expected for it; writes answer with an empty text.
struct SettingsLine {
    const char* line;
    const char* answer;
};

// Runs the lines in order against one console, so reads check the writes above them. The trace
// names the line in a failure, and the run goes on after a wrong answer.
void runSettingsLines(AIConsoleHarness& h, const std::vector<SettingsLine>& lines)
{
    for (const SettingsLine& l : lines) {
        SCOPED_TRACE(l.line);
        EXPECT_EQ(h.line(l.line), l.answer);
    }
}

// Defaults are read before anything is written, then values are written and read back, then
// refused writes are followed by a read that must show the old value. What the console lines do
// not read back is checked on the settings object afterwards.
TEST(AISettingsCommands, ValuesAreStoredReadAndRefused)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    // The AI object exists already, but its settings are made by init, so the command is still
    // unknown.
    EXPECT_EQ(h.line("aiSettings.getNSides"), kNoSettingsCommand);
    ASSERT_TRUE(ai.init(true, false));
    // The skill is the odd one out: after writing 0.25 the read gives 0.5, because the read asks
    // the game and the write only passes a value to it. Sides show the usual pattern, where 2 is
    // stored, 3 is refused and 2 is read again.
    runSettingsLines(h, {
                    // Defaults.
                    {"aiSettings.getViewDistance", "-1"},
                    {"aiSettings.getStatsViewDistance", "300"},
                    {"aiSettings.getSAIUpdateFrequency", "35"},
                    {"aiSettings.getInformationGridDimension", "32"},
                    {"aiSettings.isRespawnAllowed", "1"},
                    {"aiSettings.overrideMenuSettings", "0"},
                    {"aiSettings.autoSpawnBots", "0"},
                    {"aiSettings.discoverCloakedEnemiesDistance", "0"},
                    // Writes answer nothing and are read back.
                    {"aiSettings.setNSides 2", ""},
                    {"aiSettings.getNSides", "2"},
                    {"aiSettings.setViewDistance 250", ""},
                    {"aiSettings.getViewDistance", "250"},
                    {"aiSettings.setStatsViewDistance 100", ""},
                    {"aiSettings.getStatsViewDistance", "100"},
                    {"aiSettings.setSAIUpdateFrequency 4.5", ""},
                    {"aiSettings.getSAIUpdateFrequency", "4.5"},
                    {"aiSettings.setInformationGridDimension 64", ""},
                    {"aiSettings.getInformationGridDimension", "64"},
                    {"aiSettings.setRespawnAllowed 0", ""},
                    {"aiSettings.isRespawnAllowed", "0"},
                    {"aiSettings.overrideMenuSettings 1", ""},
                    {"aiSettings.overrideMenuSettings", "1"},
                    {"aiSettings.discoverCloakedEnemiesDistance 12", ""},
                    {"aiSettings.discoverCloakedEnemiesDistance", "12"},
                    {"aiSettings.setBotSkill 0.25", ""},
                    {"aiSettings.getBotSkill", "0.5"},
                    {"aiSettings.botSkill 0.75", ""},
                    // Refused values keep what was stored.
                    {"aiSettings.setNSides 3", ""},
                    {"aiSettings.getNSides", "2"},
                    {"aiSettings.setInformationGridDimension 0", ""},
                    {"aiSettings.getInformationGridDimension", "64"},
                    {"aiSettings.setMaxNumberOfBehaviours 300", ""},
                    {"aiSettings.setMaxNumberOfBehaviours 12", ""},
                    {"aiSettings.setMaxNBots 255", ""},
                    {"aiSettings.setMaxNBots 6", ""},
                    {"aiSettings.setManDownEquipment Infantery", ""},
                    {"aiSettings.setIgnoreCommanderDistance 40", ""},
                });
    AISettings* settings = AISettings::instance();
    ASSERT_NE(settings, nullptr);
    // The last value written, 12, after the line with 300. The behaviour count the rest of the
    // library uses has to follow the setting, so both are checked.
    EXPECT_EQ(settings->getMaxNumberOfBehaviours(), 12);
    EXPECT_EQ(behaviourCount(), 12);
    EXPECT_EQ(settings->getMaxNBots(), 6);
    EXPECT_EQ(settings->getIgnoreCommanderDistance(), 40.0f);
    // The game holds the skill: both writes reached it, the read is its own.
    EXPECT_EQ(world.effector.skills, (std::vector<float>{0.25f, 0.75f}));
    // A line typed at the console is refused.
    EXPECT_EQ(h.line("aiSettings.getNSides", 1), "Unauthorised method!");
    // Shutdown takes the settings away, and with them the commands: the same line is unknown again
    // although the console itself is still there.
    ai.shutdown();
    EXPECT_EQ(h.line("aiSettings.getNSides"), kNoSettingsCommand);
}

// Vehicles and groups are numbered in the order they are first named, Jeep 0 and Tank 1, Wheeled 0
// and Tracked 1. Repeating a name uses up no number, and lines that name an unknown vehicle, such
// as Boat, leave the tables as they were.
TEST(AISettingsCommands, TheVehicleTableWithCostsMappingsAndGroups)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // A failed mapping must not disturb an earlier one: Jeep is mapped to Tank, then to the
    // unregistered Boat, and still reads Tank. Reads outside the table, below 0 or past the end,
    // give an empty text or -1.
    runSettingsLines(h, {
                    {"aiSettings.setVehicle Jeep", ""},
                    {"aiSettings.setVehicle Tank", ""},
                    // A second registration is refused.
                    {"aiSettings.setVehicle Jeep", ""},
                    {"aiSettings.getVehicle 0", "Jeep"},
                    {"aiSettings.getVehicle 1", "Tank"},
                    {"aiSettings.getVehicle 2", ""},
                    {"aiSettings.getVehicle -1", ""},
                    // Unmapped, then mapped.
                    {"aiSettings.getVehicleClusterMapping Jeep", ""},
                    {"aiSettings.setVehicleClusterMapping Jeep Tank", ""},
                    {"aiSettings.getVehicleClusterMapping Jeep", "Tank"},
                    {"aiSettings.setVehicleClusterMapping Jeep Boat", ""},
                    {"aiSettings.getVehicleClusterMapping Jeep", "Tank"},
                    {"aiSettings.getVehicleClusterMapping Boat", ""},
                    // Materials by name, in any case; cell 9 has no cost.
                    {"aiSettings.setVehicleMaterialCost Jeep road 5", ""},
                    {"aiSettings.setVehicleMaterialCost Tank ROAD 6", ""},
                    {"aiSettings.setVehicleMaterialCost Tank NumberOfMaterials 7", ""},
                    {"aiSettings.setVehicleMaterialCost Boat Ground 7", ""},
                    // Groups.
                    {"aiSettings.getNumberOfVehicleGroups", "0"},
                    {"aiSettings.createVehicleGroup Wheeled", ""},
                    {"aiSettings.createVehicleGroup Tracked", ""},
                    {"aiSettings.createVehicleGroup Wheeled", ""},
                    {"aiSettings.getNumberOfVehicleGroups", "2"},
                    {"aiSettings.addVehicleToVehicleGroup Tank Tracked", ""},
                    {"aiSettings.addVehicleToVehicleGroup Tank Hover", ""},
                    {"aiSettings.addVehicleToVehicleGroup Boat Tracked", ""},
                    {"aiSettings.getVehicleGroup 0", "0"},
                    {"aiSettings.getVehicleGroup 1", "1"},
                    {"aiSettings.getVehicleGroup 2", "-1"},
                    {"aiSettings.getVehicleGroupName 1", "Tracked"},
                    {"aiSettings.getVehicleGroupName 2", ""},
                    {"aiSettings.getVehicleGroupName -1", ""},
                });
    AISettings& settings = *AISettings::instance();
    // Jeep was registered twice and Boat appeared only as a target or in costs, so there are still
    // two types.
    EXPECT_EQ(settings.getNumberOfVehicleTypes(), 2);
    struct Cost {
        const char* vehicle;
        int material;
        float cost;
    };
    // Material 2 is the road of the lines above and reads 5 for Jeep and 6 for Tank, so costs are
    // held per vehicle and the name matched in both spellings. The other cells keep the values a
    // new vehicle starts with, 1 or 1000, while 0 and 9 read -1 for no cost.
    const Cost costs[] = {
        {"Jeep", 0, -1.0f},   {"Jeep", 1, 1.0f}, {"Jeep", 2, 5.0f},    {"Jeep", 5, 1000.0f},
        {"Jeep", 7, 1000.0f}, {"Jeep", 8, 1.0f}, {"Tank", 2, 6.0f},    {"Tank", 6, 1.0f},
        {"Tank", 3, 1.0f},    {"Tank", 4, 1.0f}, {"Jeep", 9, -1.0f},
    };
    for (const Cost& c : costs) {
        SCOPED_TRACE(std::string(c.vehicle) + " " + std::to_string(c.material));
        EXPECT_EQ(settings.getMaterialCost(c.vehicle, c.material), c.cost);
    }
    // Vehicle 1 is Tank. It was the target of Jeep's mapping but has none itself, which reads as
    // -1.
    EXPECT_EQ(settings.getClusterMappingIndex(1), -1);
    ai.shutdown();
}

// Each name is stored with a random key from 0 up to but not including 1, and the pool is kept in
// ascending order of these keys. The order in which names are handed out therefore comes from the
// keys and not from the order of the lines.
TEST(AISettingsCommands, BotNamesJoinThePoolInKeyOrder)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // Done before the first name is added, because the keys decide the order of the pool.
    aiRandom()->setSeed(1234);
    aiRandom()->seedFromTimer();
    // A name may contain a blank: the words after the command arrive as one name and not as two.
    EXPECT_EQ(h.line("aiSettings.addBotName John Smith"), "");
    AISettings& settings = *AISettings::instance();
    ASSERT_EQ(settings.getBotNames().size(), 1u);
    EXPECT_EQ(settings.getBotNames().front().second, "John Smith");
    // With the name above these eleven make the twelve expected below.
    for (int i = 0; i < 11; ++i)
        h.line("aiSettings.addBotName Bot " + std::to_string(i));
    // The first six keys lie below 0.4; the pool is ascending by key.
    std::vector<std::pair<float, std::string>> pool(settings.getBotNames().begin(), settings.getBotNames().end());
    ASSERT_EQ(pool.size(), 12u);
    // Compares the keys alone, so names with equal keys may stand in either order.
    EXPECT_TRUE(std::is_sorted(pool.begin(), pool.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    int low = 0;
    for (const auto& [key, name] : pool) {
        EXPECT_GE(key, 0.0f);
        EXPECT_LT(key, 1.0f);
        // The comparison yields 0 or 1, which makes this a count of the keys below 0.4.
        low += key < 0.4f;
    }
    // A lower bound and not an exact number, because later keys may fall below 0.4 as well.
    EXPECT_GE(low, 6);
    // Names are handed out in key order, cyclically.
    EXPECT_EQ(settings.getNextBotName(), pool[0].second);
    EXPECT_EQ(settings.getNextBotName(), pool[1].second);
    // A name the console could not keep is refused.
    h.line("aiSettings.addBotName " + std::string(40, 'a') + " " + std::string(40, 'b'));
    // The refused name is 81 characters long, two runs of 40 and a blank. The pool still holds
    // twelve, so it was dropped whole and not shortened.
    EXPECT_EQ(settings.getBotNames().size(), 12u);
    ai.shutdown();
}

// Runs with a complete AIMain and real bots in a scripted level, because both commands act on bots
// and not just on stored values.
TEST(AISettingsCommands, ViewDistanceReachesActiveBotsAndSpawningTopsUp)
{
    test::BotLevel level(10);
    AIConsoleHarness h;
    // Humans count towards the wanted number of players, so these three reduce the number of bots
    // spawned below.
    level.environment.humans = 3;
    AIMain main;
    main.init();
    // The players are added in the order in which players[0] and players[1] are read below, first
    // the one of side 1, then the one of side 2.
    level.addPlayer(1, 1);
    level.addPlayer(2, 2);
    ASSERT_TRUE(main.addBot(1, 1, nullptr, nullptr));
    ASSERT_TRUE(main.addBot(2, 2, nullptr, nullptr));
    // Side 2's bot is deactivated: it keeps its old distance.
    ASSERT_EQ(main.getBotManager().deactivateBotOfSide(2), 1);
    // Read after the deactivation and before the command, so that an equal value afterwards shows
    // the command passed this player by.
    const float before = level.players[1].viewDistanceSet;
    EXPECT_EQ(h.line("aiSettings.setViewDistance 420"), "");
    EXPECT_EQ(level.players[0].viewDistanceSet, 420.0f);
    EXPECT_EQ(level.players[1].viewDistanceSet, before);

    // A top-up of 10 with 3 humans aims at 7 bots; one is active already.
    for (int id = 10; id < 30; ++id)
        level.engine.effector.nextBots.push_back({id, 1});
    // Twenty candidates, ids 10 to 29, are waiting, more than are needed, so the number taken is
    // set by the target and not by the supply. Writing 0 must take none of them.
    EXPECT_EQ(h.line("aiSettings.autoSpawnBots 0"), "");
    EXPECT_EQ(level.engine.effector.nextBot, 0u);
    EXPECT_EQ(h.line("aiSettings.autoSpawnBots 1"), "");
    // The position in the candidate list is the number taken: 10 minus 3 humans is 7, minus the
    // one active bot leaves 6. The deactivated bot of side 2 is not counted, or it would be 5.
    EXPECT_EQ(level.engine.effector.nextBot, 6u);
    EXPECT_EQ(h.line("aiSettings.autoSpawnBots"), "1");
}

// Covers the behaviour registry through its commands: names by index, urgency curves, sets of
// modifiers and the two printed reports. The registry object is asked at the end for what the
// console does not print.
TEST(AISettingsCommands, BehaviourNamesCurvesSetsAndTheirReports)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // Names and sets both depend on the order of the lines. Setting index 1 drops the entry at 5,
    // and index 2 then extends the list to Idle, Attack and Fire. Making the new set Other selects
    // it, while making Weights again leaves Other selected, so Weights has to be chosen by name
    // before its 1.5 can be read. Choosing an unknown set keeps the selection.
    runSettingsLines(h, {
                            {"aiSettings.setMaxNumberOfBehaviours 3", ""},
                            {"aiSettings.setBehaviour 0 Idle", ""},
                            {"aiSettings.setBehaviour 5 B", ""},
                            {"aiSettings.getBehaviour 5", "B"},
                            {"aiSettings.getBehaviour 3", ""},
                            {"aiSettings.setBehaviour 1 Attack", ""},
                            // A lower index shortens the list to it.
                            {"aiSettings.setBehaviour 2 Fire", ""},
                            {"aiSettings.getBehaviour 5", ""},
                            {"aiSettings.getBehaviour -1", ""},
                            // Curves print nothing.
                            {"aiSettings.createUCLinear L 2 -1", ""},
                            {"aiSettings.createUCXInverse I 1 1 1 0", ""},
                            // Sets: the first made is active; making it again changes nothing.
                            {"aiSettings.listBehaviourModifiers", ""},
                            {"aiSettings.getBehaviourModifier Fire", "0"},
                            {"aiSettings.createBehaviourModifiers Weights", ""},
                            {"aiSettings.setBehaviourModifier Fire 1.5", ""},
                            {"aiSettings.createBehaviourModifiers Other", ""},
                            {"aiSettings.createBehaviourModifiers Weights", ""},
                            {"aiSettings.activeBehaviourModifiers", "Other"},
                            {"aiSettings.activeBehaviourModifiers Weights", ""},
                            {"aiSettings.getBehaviourModifier Fire", "1.5"},
                            {"aiSettings.getBehaviourModifier Run", "0"},
                            {"aiSettings.listBehaviourModifiers",
                             "Idle = 0.000000\nAttack = 0.000000\nFire = 1.500000\n"},
                            {"aiSettings.activeBehaviourModifiers Missing", ""},
                            {"aiSettings.activeBehaviourModifiers", "Weights"},
                            // No bots: nothing to switch on.
                            {"aiSettings.sensingAgentDebug", ""},
                            {"aiSettings.showAISettings", "Number of vehicle types: 0\nMaximum number of bots: -1\n"
                                                          "Number of behaviours: 3\nWorld size (x,z): (0, 0)\n"},
                        });
    BehaviourRegistry* registry = BehaviourRegistry::instance();
    ASSERT_NE(registry, nullptr);
    EXPECT_EQ(registry->getNumberOfNames(), 3);
    const UrgencyCurve* linear = registry->getCurve("L");
    ASSERT_NE(linear, nullptr);
    struct Point {
        float x;
        float u;
    };
    // The curve made with 2 and -1 is 2x - 1, held at 0 from below: 0.75 gives 0.5 and 1 gives 1,
    // while 0 would give -1 and reads 0. All these numbers are exact in binary, so they can be
    // compared without a tolerance.
    for (const Point& p : {Point{0.0f, 0.0f}, Point{0.5f, 0.0f}, Point{0.75f, 0.5f}, Point{1.0f, 1.0f}})
        EXPECT_EQ(linear->evaluate(p.x), p.u) << p.x;
    const UrgencyCurve* inverse = registry->getCurve("I");
    ASSERT_NE(inverse, nullptr);
    // With the parameters 1 1 1 0 the two points agree with 1 / (1 + x): 1 at 0 and 0.5 at 1.
    EXPECT_EQ(inverse->evaluate(0.0f), 1.0f);
    EXPECT_EQ(inverse->evaluate(1.0f), 0.5f);
    // The debug line found no bot to act on, so the switch must still be off.
    EXPECT_FALSE(AISettings::instance()->getDebugSwitch());
    ai.shutdown();
}

// Vehicles, statements, interpreters and patterns are named in script lines and end up as pointers
// in the settings. The test compares these with what the console finds under the same names, so it
// checks identity and not a copy.
TEST(AISettingsCommands, InterpretersAndLookModesByName)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // Infantery is the one vehicle registered here and so has index 0. The order matters for the
    // reset statement: the second interpreter is added and removed again before the default is
    // activated.
    runSettingsLines(h, {
                            {"aiSettings.setVehicle Infantery", ""},
                            {"aiSettings.addInterpreterEntry Infantery InfanteryResetControls", ""},
                            {"aiSettings.addInterpreterEntry Infantery TankResetControls", ""},
                            {"aiSettings.removeInterpreterEntry Infantery TankResetControls", ""},
                            {"aiSettings.activateDefaultInterpreter Infantery ResetControls", ""},
                            {"aiSettings.activateDefaultInterpreter Infantery Walk", ""},
                            {"aiSettings.addInterpreterEntry Infantery Trigger", ""},
                            {"aiSettings.addInterpreterEntry Jeep Trigger", ""},
                            {"aiSettings.addSensingAgentPattern Infantery Soldier", ""},
                            {"aiSettings.addSensingAgentPattern Infantery Turret", ""},
                            {"aiSettings.setSensingAgentNullPattern Null", ""},
                            {"aiSettings.setSensingAgentPatternName Cone", ""},
                            {"aiSettings.setSensingAgentPatternName Cone", ""},
                        });
    AISettings& settings = *AISettings::instance();
    AIConsole& console = *AIConsole::instance();
    InterpreterTable* table = settings.getInterpreterTable(0);
    ASSERT_NE(table, nullptr);
    // What remains for the reset statement is Infantery's own interpreter, since the one with the
    // Tank name was taken out.
    EXPECT_EQ(table->getInterpreter(BAPSTResetControls), console.findInterpreter("InfanteryResetControls"));
    EXPECT_EQ(table->getInterpreter(BAPSTTrigger), console.findInterpreter("Trigger"));
    // The line for Jeep named a vehicle that was never registered, so no second table came into
    // being.
    EXPECT_EQ(settings.getInterpreterTable(1), nullptr);
    // Soldier was added before Turret, and index 0 answers with the first of them.
    EXPECT_EQ(settings.getSensingAgentPattern(0), console.findPattern("Soldier"));
    EXPECT_EQ(settings.getDefaultLookMode(), console.findPattern("Null"));
    // The name Cone was given twice and is kept once.
    EXPECT_EQ(settings.getSensingAgentPatternNames().size(), 1u);
    ai.shutdown();
}

} // namespace
} // namespace ai
