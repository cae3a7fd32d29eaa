// The console groups "AIPathFinding", "AIDebug" and "AIRandom" through a
// real console: the list as the console's reflection describes it, the
// maps and their parameters, the refusals of names that would make bad file
// names, the debug switches and the tool's vehicle, and the random seed.

#include "AIConsoleHarness.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/Main/AI.h"
#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "IO/Console/ConsoleMethod.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace ai {
namespace {

using test::AIConsoleHarness;
using test::kUnknown;

// One command as the console's list and its reflection should describe it. The types are written
// as the console prints them, separated by blanks and empty if there are none, so "Vec2 Vec2" goes
// with a minimum and maximum of 2.
struct GroupCommandRow {
    const char* object;
    const char* name;
    int kind;
    const char* result;
    const char* arguments;
    // A property takes 0 to 1 arguments, since the same name reads without one and writes with
    // one. The methods here take a fixed number, so their two limits are equal.
    int minArguments;
    int maxArguments;
};

constexpr int kMethodKind = io::CMKMethod;
constexpr int kPropertyKind = io::CMKProperty;

// The order counts: row i is compared with the command at the same place in the console's closing
// groups. A command added there needs its row at the same position here, otherwise the rows after
// it no longer match.
const GroupCommandRow kPathFindingGroupRows[] = {
    {"AIPathFinding", "createMap", kMethodKind, "bool", "std::string", 1, 1},
    {"AIPathFinding", "activeMap", kPropertyKind, "std::string", "std::string", 0, 1},
    {"AIPathFinding", "traceMap", kPropertyKind, "std::string", "std::string", 0, 1},
    {"AIPathFinding", "getMapList", kMethodKind, "std::string", "", 0, 0},
    {"AIPathFinding", "map.maxSlope", kPropertyKind, "float", "float", 0, 1},
    {"AIPathFinding", "map.headClearance", kPropertyKind, "float", "float", 0, 1},
    {"AIPathFinding", "map.allowedThresholdHeight", kPropertyKind, "float", "float", 0, 1},
    {"AIPathFinding", "map.radius", kPropertyKind, "float", "float", 0, 1},
    {"AIPathFinding", "map.allowedHeightDiff", kPropertyKind, "float", "float", 0, 1},
    {"AIPathFinding", "map.minPolygonsInLeaf", kPropertyKind, "int", "int", 0, 1},
    {"AIPathFinding", "map.maxDepthInTree", kPropertyKind, "int", "int", 0, 1},
    {"AIPathFinding", "map.addVehicleForClusterCost", kMethodKind, "void", "std::string", 1, 1},
    {"AIPathFinding", "map.draw", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.undraw", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.drawCluster", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.undrawCluster", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.drawClusterNeighbourIndices", kMethodKind, "void", "Vec3", 1, 1},
    {"AIPathFinding", "map.buildDebugMeshes", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.buildDebugClusterMeshes", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.loadGTSDebugMeshes", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.unloadDebugMeshes", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.unloadDebugClusterMeshes", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.recalculatePortalCosts", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "map.getPolygonDebug", kMethodKind, "int", "Vec3", 1, 1},
    {"AIPathFinding", "map.loadQuadTrees", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "saveQuadTrees", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "loadQuadTrees", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "loadGTSData", kMethodKind, "void", "", 0, 0},
    {"AIPathFinding", "exportGTSMeshes", kMethodKind, "bool", "", 0, 0},
    {"AIPathFinding", "exportGTSMeshesWithinBoundary", kMethodKind, "bool", "Vec2 Vec2", 2, 2},
    {"AIPathFinding", "maxWaterDepth", kPropertyKind, "float", "float", 0, 1},
    {"AIPathFinding", "drawDynamicAIObjects", kMethodKind, "void", "", 0, 0},
    {"AIDebug", "textGamma", kPropertyKind, "float", "float", 0, 1},
    {"AIDebug", "draw", kPropertyKind, "bool", "bool", 0, 1},
    {"AIDebug", "ToolPathfinding", kPropertyKind, "bool", "bool", 0, 1},
    {"AIDebug", "pathfindingDebugToolVehicle", kPropertyKind, "std::string", "std::string", 0, 1},
    {"AIDebug", "clusterSearch", kPropertyKind, "bool", "bool", 0, 1},
    {"AIDebug", "setPathfindingDebugToolVehicleId", kMethodKind, "void", "int", 1, 1},
    {"AIDebug", "tryPath", kMethodKind, "void", "Vec3 Vec3", 2, 2},
    {"AIDebug", "tryClusterPath", kMethodKind, "void", "Vec3 Vec3", 2, 2},
    {"AIRandom", "seed", kPropertyKind, "u32", "u32", 0, 1},
};

// A console line and its complete answer. An empty answer is expected both from a write and from a
// read whose value is empty.
struct ConsoleStep {
    const char* line;
    const char* answer;
};

// Sends the steps in order through one console, so a step sees what the steps before it have set.
// A wrong answer does not stop the run; the line is printed with the failure, but later steps may
// then fail as a consequence.
void runConsoleSteps(AIConsoleHarness& h, const ConsoleStep* begin, const ConsoleStep* end)
{
    for (const ConsoleStep* step = begin; step != end; ++step)
        EXPECT_EQ(h.line(step->line), step->answer) << step->line;
}

// Compares each row twice: directly with the method object in the list, and through the console's
// own reflection commands. The two have to agree, as scripts see only the second.
TEST(AIPathFindingCommands, TheGroupsFollowTheListInOrderWithTheirTypes)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    // The commands under "map." are unknown while no map is active, so one is made before the rows
    // are walked.
    ASSERT_EQ(h.line("AIPathFinding.createMap Infantry"), "1");

    const io::ConsoleMethodList& list = aiConsoleCommands();
    // The three groups close the list.
    ASSERT_GE(list.size(), std::size(kPathFindingGroupRows));
    // Comes after the size check because the difference is unsigned and would wrap if the list
    // were shorter. With 100 commands and the 41 rows here, first would be 59 and the last row
    // would meet index 99.
    const std::size_t first = list.size() - std::size(kPathFindingGroupRows);
    for (std::size_t i = 0; i < std::size(kPathFindingGroupRows); ++i) {
        const GroupCommandRow& row = kPathFindingGroupRows[i];
        const io::IConsoleMethod& m = *list[first + i];
        SCOPED_TRACE(row.name);
        std::string object = row.object;
        // The list stores the object name with a small first letter, "aIPathFinding" for
        // "AIPathFinding", while console lines use the capital. The cast to unsigned char is
        // needed because tolower is undefined for negative values other than EOF.
        object[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(object[0])));
        EXPECT_EQ(m.getObjectName(), object);
        EXPECT_STREQ(m.getName(), row.name);
        EXPECT_EQ(m.getKind(), row.kind);
        // The same mask is expected for all rows. The access test further down sends lines with 1
        // and has them refused.
        EXPECT_EQ(m.getAccessMask(), 2);
        EXPECT_EQ(m.getCategory(), 0);
        EXPECT_EQ(m.getMinArguments(), row.minArguments);
        EXPECT_EQ(m.getMaxArguments(), row.maxArguments);
        const std::string target = std::string(row.object) + " " + row.name;
        EXPECT_EQ(h.line("Console.getReturnType " + target), row.result);
        EXPECT_EQ(h.line("Console.getArgumentTypes " + target), row.arguments);
        // Tells properties from methods: "1" means the name both reads and writes.
        EXPECT_EQ(h.line("Console.isSetGet " + target), row.kind == kPropertyKind ? "1" : "0");
    }
    ai.shutdown();
}

// One long console session in which the selected map is carried from step to step. Creating a map
// selects it, a refused creation or an unknown name leaves none selected, and the trace map is a
// separate selection.
TEST(AIPathFindingCommands, MapsTheirParametersAndRefusedNames)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    // Steps cannot be moved freely. The radius shows this: Infantry gets 0.5, the newly made
    // Vehicle reads 0, and 0.5 is back once Infantry is selected again, so parameters belong to
    // the map. For the slope, 60 degrees times pi / 180 read back as 1.0472, and a fresh map's
    // 1.5708 is 90 degrees.
    const ConsoleStep steps[] = {
        {"AIPathFinding.getMapList", ""},
        {"AIPathFinding.activeMap", "* NO ACTIVE MAPPROPERTIES *"},
        {"AIPathFinding.traceMap", "* NO ACTIVE TRACE MAP*"},
        {"AIPathFinding.map.radius", kUnknown},
        {"AIPathFinding.createMap Infantry", "1"},
        {"AIPathFinding.getMapList", "Infantry"},
        {"AIPathFinding.activeMap", "Infantry"},
        // A fresh map's parameters.
        {"AIPathFinding.map.headClearance", "2"},
        {"AIPathFinding.map.allowedThresholdHeight", "0.35"},
        {"AIPathFinding.map.allowedHeightDiff", "2.5"},
        {"AIPathFinding.map.radius", "0"},
        {"AIPathFinding.map.minPolygonsInLeaf", "4"},
        {"AIPathFinding.map.maxDepthInTree", "8"},
        {"AIPathFinding.map.maxSlope", "1.5708"},
        // Degrees in, radians out.
        {"AIPathFinding.map.maxSlope 60", ""},
        {"AIPathFinding.map.maxSlope", "1.0472"},
        {"AIPathFinding.map.maxSlope 45", ""},
        {"AIPathFinding.map.maxSlope", "0.785398"},
        {"AIPathFinding.map.radius 0.5", ""},
        {"AIPathFinding.map.radius", "0.5"},
        {"AIPathFinding.map.maxDepthInTree 6", ""},
        {"AIPathFinding.map.maxDepthInTree", "6"},
        // A number that is not finite does not read: the type's default.
        {"AIPathFinding.map.headClearance 1e99", ""},
        {"AIPathFinding.map.headClearance", "0"},
        {"AIPathFinding.map.headClearance nan", ""},
        {"AIPathFinding.map.headClearance", "0"},
        {"AIPathFinding.createMap Vehicle", "1"},
        {"AIPathFinding.getMapList", "Infantry\nVehicle"},
        {"AIPathFinding.map.radius", "0"},
        {"AIPathFinding.activeMap Infantry", ""},
        {"AIPathFinding.map.radius", "0.5"},
        // A taken name: no map active afterwards, the map commands gone.
        {"AIPathFinding.createMap Infantry", "0"},
        {"AIPathFinding.activeMap", "* NO ACTIVE MAPPROPERTIES *"},
        {"AIPathFinding.map.radius", kUnknown},
        {"AIPathFinding.activeMap Nobody", ""},
        {"AIPathFinding.activeMap", "* NO ACTIVE MAPPROPERTIES *"},
        {"AIPathFinding.traceMap Vehicle", ""},
        {"AIPathFinding.traceMap", "Vehicle"},
        {"AIPathFinding.traceMap Nobody", ""},
        {"AIPathFinding.traceMap", "* NO ACTIVE TRACE MAP*"},
        // Names that would leave the level's folders or not be one file.
        {"AIPathFinding.createMap ../x", "0"},
        {"AIPathFinding.createMap a/b", "0"},
        {"AIPathFinding.createMap a\\b", "0"},
        {"AIPathFinding.createMap \"a\tb\"", "0"},
        {"AIPathFinding.createMap 0123456789012345678901234567890123456789012345678901234567890123", "0"},
        {"AIPathFinding.getMapList", "Infantry\nVehicle"},
        {"AIPathFinding.maxWaterDepth", "0.5"},
        {"AIPathFinding.maxWaterDepth 1.25", ""},
        {"AIPathFinding.maxWaterDepth", "1.25"},
        // Without a game behind the scripted world there is no terrain.
        {"AIPathFinding.exportGTSMeshes", "0"},
        {"AIPathFinding.exportGTSMeshesWithinBoundary 0/0 10/10", "0"},
    };
    runConsoleSteps(h, std::begin(steps), std::end(steps));
    // At most 16 maps: the 17th is refused.
    for (int i = 2; i < 16; ++i)
        ASSERT_EQ(h.line("AIPathFinding.createMap M" + std::to_string(i)), "1") << i;
    // Of the creations in the steps only Infantry and Vehicle succeeded. With the 14 maps M2 to
    // M15 that makes 16, so this one finds the limit reached.
    EXPECT_EQ(h.line("AIPathFinding.createMap M16"), "0");
    EXPECT_EQ(PathFindingManager::instance()->getMapCount(), 16);
    ai.shutdown();
}

// Three stages: before init no group has its object, after a limited init only part of AIDebug
// answers, and after a full init all lines would be known but are sent without sufficient access.
TEST(AIPathFindingCommands, TheGroupsNeedTheirObjectsAndScriptAccess)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    // Lines from all three groups, used first to meet missing objects and later to meet the access
    // check.
    const char* const lines[] = {"AIPathFinding.createMap Infantry", "AIPathFinding.getMapList", "AIDebug.draw",
                                 "AIDebug.textGamma", "AIDebug.ToolPathfinding", "AIRandom.seed"};
    for (const char* line : lines)
        EXPECT_EQ(h.line(line), kUnknown) << line;
    // Without the strategic layer there is no path-finding manager.
    ASSERT_TRUE(ai.init(true, false));
    // Path finding and the cluster search depend on the manager that limited mode lacks, while the
    // text gamma and the draw switch of the same AIDebug group do not. The group therefore has no
    // single condition for all its commands.
    EXPECT_EQ(h.line("AIPathFinding.getMapList"), kUnknown);
    EXPECT_EQ(h.line("AIDebug.clusterSearch"), kUnknown);
    EXPECT_EQ(h.line("AIDebug.textGamma"), "1");
    EXPECT_EQ(h.line("AIDebug.draw"), "0");
    ai.shutdown();
    // Full mode matters here: with the objects present, a refusal can come only from the access
    // value and not from an unknown command.
    ASSERT_TRUE(ai.init(false, false));
    for (const char* line : lines)
        EXPECT_EQ(h.line(line, 1), "Unauthorised method!") << line;
    // The refused lines included one that creates a map. A count of 0 shows the command was turned
    // away before it did anything.
    EXPECT_EQ(PathFindingManager::instance()->getMapCount(), 0);
    ai.shutdown();
}

// Needs full mode for the path-finding manager. The vehicles are registered and the generator's
// state noted before the steps run, because the steps refer to the first and must leave the second
// alone.
TEST(AIPathFindingCommands, DebugSwitchesTheToolsVehicleAndTheSeed)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(false, false));
    // The order of registration gives the ids, Tank 0 and Infantry 1. A later step sets id 0 while
    // Infantry is selected and must read Tank.
    AISettings::instance()->setVehicle("Tank");
    AISettings::instance()->setVehicle("Infantry");
    // Kept as text, the form in which the console answers, and taken before the steps overwrite
    // the seed.
    const std::string timerSeed = std::to_string(aiRandom()->getSeed());
    const std::uint32_t firstDraw = aiRandom()->stateWord(0);
    // The seed is an unsigned 32-bit value: 4294967295, which is 2^32 - 1, is the largest that
    // reads. The line with -1 is not wrapped round to it but stores 0, so the console reads the
    // text strictly.
    const ConsoleStep steps[] = {
        {"AIDebug.textGamma", "1"},
        {"AIDebug.textGamma 2.2", ""},
        {"AIDebug.textGamma", "2.2"},
        {"AIDebug.draw", "0"},
        {"AIDebug.draw 1", ""},
        {"AIDebug.draw", "1"},
        {"AIDebug.draw 0", ""},
        {"AIDebug.draw", "0"},
        {"AIDebug.ToolPathfinding", "0"},
        {"AIDebug.ToolPathfinding 1", ""},
        {"AIDebug.ToolPathfinding", "1"},
        {"AIDebug.pathfindingDebugToolVehicle Infantry", ""},
        {"AIDebug.pathfindingDebugToolVehicle", "Infantry"},
        {"AIDebug.setPathfindingDebugToolVehicleId 0", ""},
        {"AIDebug.pathfindingDebugToolVehicle", "Tank"},
        // A name no vehicle type has stores -1, read as the empty text.
        {"AIDebug.pathfindingDebugToolVehicle Zeppelin", ""},
        {"AIDebug.pathfindingDebugToolVehicle", ""},
        {"AIDebug.clusterSearch", "0"},
        {"AIDebug.clusterSearch 1", ""},
        {"AIDebug.clusterSearch", "1"},
        // Without maps a test search finds nothing and changes nothing else.
        {"AIDebug.tryPath 0/0/0 10/0/10", ""},
        {"AIDebug.tryClusterPath 0/0/0 10/0/10", ""},
        {"AIDebug.ToolPathfinding 0", ""},
        {"AIDebug.ToolPathfinding", "0"},
        {"AIRandom.seed 5", ""},
        {"AIRandom.seed", "5"},
        {"AIRandom.seed 4294967295", ""},
        {"AIRandom.seed", "4294967295"},
        {"AIRandom.seed -1", ""},
        {"AIRandom.seed", "0"},
    };
    EXPECT_EQ(h.line("AIRandom.seed"), timerSeed);
    // Makes the comparison above meaningful: the seed came from the clock and is not merely an
    // untouched 0.
    EXPECT_NE(timerSeed, "0");
    runConsoleSteps(h, std::begin(steps), std::end(steps));
    // Both test searches ran without a map, so the path kept for the tool must still be empty.
    EXPECT_EQ(PathFindingManager::instance()->getToolPolygonPath().entries.size(), 0u);
    // The seed word alone: the generator's state is not refilled.
    EXPECT_EQ(aiRandom()->stateWord(0), firstDraw);
    ai.shutdown();
}

} // namespace
} // namespace ai
