// The AI library's console commands through a real console: the command
// list as the console's reflection describes it, the AutoControllerTemplate
// group's answers and activity across the AI's start and shutdown, access,
// and the AI's argument readers, registered and withdrawn with the library.

#include "AIConsoleHarness.h"
#include "AI/Console/AIConsoleCommands.h"
#include "AI/Console/AIConsoleTypes.h"
#include "AI/Main/AI.h"
#include "AI/Main/BotPlacementLists.h"
#include "AI/Main/AutoControllerTemplateManager.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/OldConsole.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ai {
namespace {

using test::AIConsoleHarness;

// Feeds text lines to a console and compares each answer with a literal, so the exact wording of
// the answers is what is pinned down. Tests that need live commands build a ScriptedWorld, an
// AIConsoleHarness and an AI, call init before the commands can answer, and call shutdown at the
// end; the reader and vector tests use the harness alone. A table of expected commands is matched
// by position with the library's list, then asked for again through the Console commands.
// Callbacks are plain functions, so they leave what they received in file-level variables, which a
// test resets before it reads them.
std::vector<std::string> g_warnings;
// Installed by address as the console's warning handler, which is why it is a free function and
// writes to a global. It stores the finished text, not the method, so a test can compare the whole
// sentence later.
void collectWarning(const io::IConsoleMethod& method, int position, const std::string& text)
{
    g_warnings.push_back(io::consoleArgumentWarningText(method, position, text));
}

// A test command with the argument types of a bot's move order.
math::Vec3 g_moved;
// -1 means that no call has reached moveTo. The vector test sets it back before each line and can
// so tell a refused line from an executed one.
int g_movedBot = -1;
// The parameter list is what the builder turns into console arguments: three in all, with the
// vector as one of them. The vector stands between two ints, so a vector that took more than one
// word would push the last int out of its place.
void moveTo(int bot, ConsoleZumVec3 where, int mode)
{
    g_movedBot = bot;
    (void)mode;
    g_moved = {where.x, where.y, where.z};
}

using test::kUnknown;

// One expected command. The texts are compared literally with what the Console reflection commands
// print, so type names must be spelled as the console spells them.
struct CommandRow {
    const char* object;
    const char* name;
    int kind;
    // Also decides the expected answer of Console.isDynamic: anything but "void" counts as a
    // printed result, apart from the two exceptions handled in the test.
    const char* result;
    // Type names separated by exactly one space, or "" for none. The test counts the spaces to get
    // the number of arguments, so a doubled space would both break the text comparison and raise
    // the count. For a property this is the type of the value it is set to.
    const char* arguments;
    // The trailing arguments that may be left out.
    int optional = 0;
};

constexpr int M = io::CMKMethod;
constexpr int P = io::CMKProperty;
const char* const T = "AutoControllerTemplate";
// The first test compares row.object with this pointer, not with its characters. Rows of this
// object must therefore use the constant; a separate "AI" literal need not have the same address.
const char* const A = "AI";
const char* const S = "aiSettings";
const char* const B = "AIBotManager";

// The library's command list in order.
const CommandRow kCommands[] = {
    {T, "create", M, "std::string", "std::string"},
    {T, "active", P, "std::string", "std::string"},
    {T, "operatesAlone", P, "bool", "bool"},
    {T, "sendFireWarning", P, "bool", "bool"},
    {T, "scanningSpeed", P, "float", "float"},
    {T, "accuracy", P, "float", "float"},
    {T, "fov", P, "float", "float"},
    {T, "viewDistance", P, "float", "float"},
    {T, "useSiren", P, "bool", "bool"},
    {T, "reactionTime", P, "float", "float"},
    {T, "targetLostTimeout", P, "float", "float"},
    {T, "neverAttackDeployer", P, "bool", "bool"},
    {T, "reportEnemiesToTeam", P, "bool", "bool"},
    {T, "allowTakeOver", P, "bool", "bool"},
    {T, "maxTrackingInput", P, "float", "float"},
    {T, "checkLineOfFire", P, "bool", "bool"},
    {T, "discoverCloakedEnemiesDistance", P, "float", "float"},
    {T, "flipOutAtHealth", P, "float", "float"},
    {T, "scanningInputScale", P, "float", "float"},
    {T, "reloadOnTeamChange", P, "bool", "bool"},
    {T, "onlyAttackNetworkQuarryboundObjects", P, "bool", "bool"},
    {T, "simpleFirePlan", P, "bool", "bool"},
    {A, "createHeightMap", M, "void", "int", 1},
    {A, "readHeightMapFromFile", M, "void", ""},
    {A, "init", M, "void", "int"},
    {A, "debug", M, "void", ""},
    {A, "writeBotPlans", M, "void", ""},
    {A, "aiSystemQuotient", P, "double", "double"},
    {A, "setAISystemComponentsQuotient", M, "void", "zum::uint zum::uint"},
    {A, "getBotManagerQuotient", M, "double", ""},
    {A, "getSAIQuotient", M, "double", ""},
    {A, "botStatisticUpdateSpeed", P, "double", "double"},
    {A, "getBotCount", M, "zum::uint", ""},
    {A, "getNumberOfActiveBots", M, "zum::uint", ""},
    {A, "getNumberOfDeactivedBots", M, "zum::uint", ""},
    {A, "addBot", M, "int", "std::string int std::string std::string"},
    {A, "addUnspawnedBot", M, "int", "std::string int std::string"},
    {A, "deactivateBot", M, "bool", "int"},
    {A, "updateBot", M, "void", "int"},
    {A, "botGiveOrder", M, "void", "int std::string std::string"},
    {A, "botSetWaypoints_Patrol", M, "void", "int float int zum::Vec3 zum::Vec3 zum::Vec3", 1},
    {A, "botSetWaypoints_Patrol3d", M, "void", "int float int zum::Vec3 zum::Vec3 zum::Vec3", 1},
    {A, "botMoveTo", M, "void", "float zum::Vec3 int"},
    {A, "botFlyTo", M, "void", "int float float float zum::Vec3"},
    {A, "createSAI", M, "void", ""},
    {A, "saiEnable", P, "bool", "bool"},
    {A, "saiMapXDimension", P, "int", "int"},
    {A, "saiMapYDimension", P, "int", "int"},
    {A, "addSAIStrategy", M, "void", "int std::string"},
    {A, "validateDataStructuresEnabled", P, "bool", "bool"},
    {A, "drawBotPlan", P, "bool", "bool"},
    {A, "drawStrategicAreas", P, "bool", "bool"},
    {A, "drawPathfinding", P, "bool", "bool"},
    {A, "drawMovement", P, "bool", "bool"},
    {A, "drawAiming", P, "bool", "bool"},
    {A, "executePlan", P, "bool", "bool"},
    {A, "drawChangeUrgency", P, "bool", "bool"},
    {A, "showAll", M, "void", "bool"},
    {A, "drawOnlyClosestBot", M, "void", ""},
    {A, "drawAddClosestBot", M, "void", ""},
    {A, "drawRemoveAllBots", M, "void", ""},
    {A, "drawAddAllBots", M, "void", ""},
    {A, "drawAddBot", M, "void", "std::string"},
    {A, "drawRemoveBot", M, "void", "std::string"},
    {A, "drawAddClosestSecondaryBot", M, "void", ""},
    {A, "pauseBot", M, "void", "std::string bool"},
    {A, "pauseAllBots", M, "void", ""},
    {A, "unpauseAllBots", M, "void", ""},
    {A, "pauseAllButClosestPrimaryBot", M, "void", ""},
    {A, "pauseAllButClosestSecondaryBot", M, "void", ""},
    {A, "getRendCameraPosition", M, "zum::Vec3", ""},
    {A, "getRendCameraRotation", M, "zum::Vec3", ""},
    {A, "getCurrentPitchAngle", M, "float", ""},
    {A, "getCurrentYawAngle", M, "float", ""},
    {A, "addPlacement", M, "bool", "std::string zum::Vec3 zum::Vec3 std::string int std::string"},
    {A, "spawnBot", M, "bool", "int"},
    {A, "pause", P, "bool", "bool"},
    {S, "setMaxNBots", M, "void", "int"},
    {S, "setMaxNAutoControllers", M, "void", "int"},
    {S, "maxBotsIncludeHumans", M, "void", "bool"},
    {S, "setBotSkill", M, "void", "float"},
    {S, "botSkill", P, "float", "float"},
    {S, "getBotSkill", M, "float", ""},
    {S, "setRespawnAllowed", M, "void", "bool"},
    {S, "isRespawnAllowed", M, "bool", ""},
    {S, "addBotName", M, "void", "std::string std::string"},
    {S, "setManDownEquipment", M, "void", "std::string"},
    {S, "overrideMenuSettings", P, "bool", "bool"},
    {S, "autoSpawnBots", P, "bool", "bool"},
    {S, "setIgnoreCommanderDistance", M, "void", "float"},
    {S, "setViewDistance", M, "void", "float"},
    {S, "getViewDistance", M, "float", ""},
    {S, "setStatsViewDistance", M, "void", "float"},
    {S, "getStatsViewDistance", M, "float", ""},
    {S, "discoverCloakedEnemiesDistance", P, "float", "float"},
    {S, "setMaxNumberOfBehaviours", M, "void", "int"},
    {S, "setInformationGridDimension", M, "void", "int"},
    {S, "getInformationGridDimension", M, "int", ""},
    {S, "setNSides", M, "void", "int"},
    {S, "getNSides", M, "int", ""},
    {S, "setSAIUpdateFrequency", M, "void", "float"},
    {S, "getSAIUpdateFrequency", M, "float", ""},
    {S, "setVehicle", M, "void", "std::string"},
    {S, "getVehicle", M, "std::string", "int"},
    {S, "setVehicleClusterMapping", M, "void", "std::string std::string"},
    {S, "getVehicleClusterMapping", M, "std::string", "std::string"},
    {S, "setVehicleMaterialCost", M, "void", "std::string materialId float"},
    {S, "createVehicleGroup", M, "void", "std::string"},
    {S, "addVehicleToVehicleGroup", M, "void", "std::string std::string"},
    {S, "getNumberOfVehicleGroups", M, "int", ""},
    {S, "getVehicleGroup", M, "int", "int"},
    {S, "getVehicleGroupName", M, "std::string", "int"},
    {S, "setBehaviour", M, "void", "int std::string"},
    {S, "getBehaviour", M, "std::string", "int"},
    {S, "createUCConstant", M, "void", "std::string float"},
    {S, "createUCLinear", M, "void", "std::string float float"},
    {S, "createUCXInverse", M, "void", "std::string float float float float"},
    {S, "createBehaviourModifiers", M, "void", "std::string"},
    {S, "activeBehaviourModifiers", P, "std::string", "std::string"},
    {S, "setBehaviourModifier", M, "void", "std::string float"},
    {S, "getBehaviourModifier", M, "float", "std::string"},
    {S, "listBehaviourModifiers", M, "std::string", ""},
    {S, "setBasicBotWeights", M, "void", "std::string"},
    {S, "setStandardPersonality", M, "void", "std::string int"},
    {S, "setVehicleMods", M, "void", "std::string std::string"},
    {S, "setVehicleBehaviour", M, "void",
     "std::string std::string std::string std::string int std::string std::string"},
    {S, "setVehicleDefaultBehaviour", M, "void", "std::string std::string"},
    {S, "addInterpreterEntry", M, "void", "std::string std::string"},
    {S, "removeInterpreterEntry", M, "void", "std::string std::string"},
    {S, "activateDefaultInterpreter", M, "void", "std::string BAPStatementType"},
    {S, "setSensingAgentPatternName", M, "void", "std::string"},
    {S, "setSensingAgentNullPattern", M, "void", "std::string"},
    {S, "addSensingAgentPattern", M, "void", "std::string std::string"},
    {S, "sensingAgentDebug", M, "void", ""},
    {S, "showAISettings", M, "std::string", ""},
    {B, "setPlannedDecisionMakingThreshold", M, "void", "double"},
    {B, "setUnplannedDecisionMakingThreshold", M, "void", "double"},
    {B, "setDecisionMakingInterleave", M, "void", "zum::uint zum::uint"},
    {B, "setSensingQuotient", M, "void", "zum::uint zum::uint"},
    {B, "setSystemQuotient", M, "void", "zum::uint zum::uint zum::uint"},
    {B, "getLodLevelFullTicks", M, "zum::uint", ""},
    {B, "getPlannedDecisionMakingThresholdFull", M, "double", ""},
    {B, "getUnplannedDecisionMakingThresholdFull", M, "double", ""},
    {B, "getPlannedDecisionMakingInterleave", M, "zum::uint", ""},
    {B, "getUnplannedDecisionMakingInterleave", M, "zum::uint", ""},
    {B, "getSensingQuotient", M, "double", ""},
    {B, "getMemoryUpdateQuotient", M, "double", ""},
    {B, "getSystemDecisionMakingQuotient", M, "double", ""},
    {B, "getSystemPathfindingQuotient", M, "double", ""},
    {B, "getSystemSensingQuotient", M, "double", ""},
    {B, "enableBotScriptDebugger", M, "void", "bool"},
};

// Rows are matched by index, so a command added in the middle of the library's list needs its row
// at the same place, or each later row is compared with the wrong command. The template and
// AI.init come before the loop because the reflection lines can only describe commands that are
// active by then.
TEST(AIConsole, TheListAndTheReflectionDescribeEveryCommand)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // The placement lists come with the library's load; the AI's shutdown
    // deletes them.
    new BotPlacementLists();
    // Reflection finds active commands only: a template makes all active.
    ASSERT_EQ(h.line("AutoControllerTemplate.create R"), "AutoControllerTemplate 'R' successfully created");
    // AI.init makes AIMain and its bot manager, which the rest need.
    ASSERT_EQ(h.line("AI.init 0"), "");

    const io::ConsoleMethodList& list = aiConsoleCommands();
    // The path-finding, debug and random groups follow (their own test).
    ASSERT_GE(list.size(), std::size(kCommands));
    // Runs over the table and not over the list: entries past the table's end are not looked at
    // here. The size check above is an ASSERT because a shorter list would be indexed out of
    // range.
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        const CommandRow& row = kCommands[i];
        const io::IConsoleMethod& m = *list[i];
        // Adds the command's name to a failure message; without it a failed check in the loop
        // would not tell which row it belongs to.
        SCOPED_TRACE(row.name);
        // The object's name with its first letter in lower case.
        std::string objectName = row.object;
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF. "AI" becomes "aI" and "AIBotManager" becomes "aIBotManager", while
        // "aiSettings" stays as it is.
        objectName[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(objectName[0])));
        EXPECT_EQ(m.getObjectName(), objectName);
        EXPECT_STREQ(m.getName(), row.name);
        EXPECT_EQ(m.getKind(), row.kind);
        // The same for each row, settings and debug commands alike. A later test shows the other
        // side of it: a line run with access 1 is refused.
        EXPECT_EQ(m.getAccessMask(), 2);
        EXPECT_EQ(m.getCategory(), 0);
        // A method takes all its arguments; a property none or one.
        const std::string_view types = row.arguments;
        // The number of types is the number of spaces plus one, and the empty text has to be
        // handled first or it would count as one. "int float int zum::Vec3 zum::Vec3 zum::Vec3"
        // has five spaces and gives 6.
        const int arguments = types.empty() ? 0 : 1 + static_cast<int>(std::count(types.begin(), types.end(), ' '));
        // For botSetWaypoints_Patrol this is 6 - 1 = 5 with a maximum of 6, and for
        // createHeightMap 1 - 1 = 0 with a maximum of 1. A property has the minimum 0 because
        // reading it passes no argument.
        EXPECT_EQ(m.getMinArguments(), row.kind == io::CMKMethod ? arguments - row.optional : 0);
        EXPECT_EQ(m.getMaxArguments(), arguments);
        EXPECT_EQ(m.getMethodObject(), nullptr);
        // The reflection commands take object and command as two words, hence the space at the
        // end. The object is spelled here as in the table, not with the lowered first letter that
        // getObjectName returns.
        const std::string object = std::string(row.object) + " ";
        EXPECT_EQ(h.line("Console.getReturnType " + object + row.name), row.result);
        EXPECT_EQ(h.line("Console.getArgumentTypes " + object + row.name), row.arguments);
        // AI.getBotManagerQuotient and AI.getSAIQuotient declare a result
        // but print none.
        const std::string name = row.name;
        // The object is compared by address and the name by content, which is why the name was
        // copied into a std::string first. Both conditions are needed so that only these two rows
        // of the AI object are excepted.
        const bool silent = row.object == A && (name == "getBotManagerQuotient" || name == "getSAIQuotient");
        // The conditional operator binds more loosely than ||, so the whole expression before the
        // question mark is its condition. Properties give "1", getBotCount gives "1" for its
        // result, AI.init gives "0" as void, and getSAIQuotient gives "0" although it declares a
        // double.
        EXPECT_EQ(h.line("Console.isDynamic " + object + row.name),
                  row.kind == io::CMKProperty || (std::string(row.result) != "void" && !silent) ? "1" : "0");
        EXPECT_EQ(h.line("Console.getCategory " + object + row.name), "Default");
        EXPECT_EQ(h.line("Console.isSetGet " + object + row.name), row.kind == io::CMKProperty ? "1" : "0");
        // Holds for properties too: none of the listed commands declares a range or a step, even
        // those that take a float.
        EXPECT_EQ(h.line("Console.hasRange " + object + row.name), "0");
        EXPECT_EQ(h.line("Console.getDelta " + object + row.name), "No Delta");
    }
    ai.shutdown();
}

// Two answers must be kept apart here: kUnknown means that the console did not find the command,
// while "" means that the command ran and had nothing to print. The same lines are sent before the
// start, while the AI runs and after its shutdown, and only the AI's state differs between them.
TEST(AIConsole, CommandsAreActiveOnlyWhileTheirTargetsExist)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    // Before the AI's start nothing of the group is found.
    EXPECT_EQ(h.line("AutoControllerTemplate.create T1"), kUnknown);
    EXPECT_EQ(h.line("AutoControllerTemplate.active"), kUnknown);
    EXPECT_EQ(h.line("AutoControllerTemplate.accuracy"), kUnknown);
    ASSERT_TRUE(ai.init(true, false));
    // After it: create and active; the settings need an active template.
    EXPECT_EQ(h.line("AutoControllerTemplate.active"), "");
    EXPECT_EQ(h.line("AutoControllerTemplate.accuracy"), kUnknown);
    // Creating a template also makes it the active one. That is why accuracy, unknown one line
    // earlier, now answers without a separate "active T1".
    EXPECT_EQ(h.line("AutoControllerTemplate.create T1"), "AutoControllerTemplate 'T1' successfully created");
    EXPECT_EQ(h.line("AutoControllerTemplate.accuracy"), "0.5");
    // The console's prefix forms reach the property too.
    EXPECT_EQ(h.line("AutoControllerTemplate.getFov"), "20");
    ai.shutdown();
    // The manager lives only between init and shutdown, so a caller has to expect null from
    // getInstance outside that span.
    EXPECT_EQ(AutoControllerTemplateManager::getInstance(), nullptr);
    EXPECT_EQ(h.line("AutoControllerTemplate.create T2"), kUnknown);
    EXPECT_EQ(h.line("AutoControllerTemplate.accuracy"), kUnknown);
    // A new start begins with no templates.
    ASSERT_TRUE(ai.init(true, false));
    // T1 was already created in the first run. A template left over from it would turn this answer
    // into the "already exists" error, so the success shows that the restart began empty.
    EXPECT_EQ(h.line("AutoControllerTemplate.create T1"), "AutoControllerTemplate 'T1' successfully created");
    ai.shutdown();
}

// Follows two templates through one session to show that each keeps its own values, and that a
// failed create changes which one is active but not what is stored.
TEST(AIConsole, TemplateCommandsKeepTheirDefaultsAndTheActiveTemplate)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    h.line("AutoControllerTemplate.create T1");
    // The steps are one script and cannot be reordered, since each answer depends on the lines
    // before it. T1 is set to 0.8, T2 is created and answers its own 0.5, T1 is chosen again as
    // "t1" but prints its stored spelling "T1", and is set to 0.9. T2 still reads 0.5 and T1 still
    // 0.9, also after the refused second create.
    const struct {
        const char* line;
        // "" for a line that sets a value, the printed value for a line that reads one, and
        // kUnknown where no template is active at that point.
        const char* answer;
    } steps[] = {
        {"AutoControllerTemplate.accuracy", "0.5"},
        {"AutoControllerTemplate.fov", "20"},
        {"AutoControllerTemplate.scanningSpeed", "0.03"},
        {"AutoControllerTemplate.maxTrackingInput", "4"},
        {"AutoControllerTemplate.scanningInputScale", "1"},
        {"AutoControllerTemplate.viewDistance", "30"},
        {"AutoControllerTemplate.operatesAlone", "0"},
        {"AutoControllerTemplate.reactionTime", "0"},
        {"AutoControllerTemplate.accuracy 0.8", ""},
        {"AutoControllerTemplate.accuracy", "0.8"},
        {"AutoControllerTemplate.create T2", "AutoControllerTemplate 'T2' successfully created"},
        {"AutoControllerTemplate.active", "T2"},
        {"AutoControllerTemplate.accuracy", "0.5"},
        {"AutoControllerTemplate.active t1", ""},
        {"AutoControllerTemplate.active", "T1"},
        {"AutoControllerTemplate.accuracy 0.9", ""},
        {"AutoControllerTemplate.active T2", ""},
        {"AutoControllerTemplate.accuracy", "0.5"},
        // Values reach the template unchecked.
        {"AutoControllerTemplate.fov -1e6", ""},
        {"AutoControllerTemplate.fov", "-1e+06"},
        {"AutoControllerTemplate.active T1", ""},
        {"AutoControllerTemplate.accuracy", "0.9"},
        // Creating an existing name (any case) leaves none active.
        {"AutoControllerTemplate.create t1", "Error: Template 't1' already exists"},
        {"AutoControllerTemplate.active", ""},
        {"AutoControllerTemplate.accuracy", kUnknown},
        {"AutoControllerTemplate.accuracy 0.1", kUnknown},
        {"AutoControllerTemplate.active T1", ""},
        {"AutoControllerTemplate.accuracy", "0.9"},
        // A name never created: nothing active.
        {"AutoControllerTemplate.active Nobody", ""},
        {"AutoControllerTemplate.active", ""},
        {"AutoControllerTemplate.simpleFirePlan", kUnknown},
        // Argument counts are the console's.
        {"AutoControllerTemplate.create", "Too few arguments, the min no of arguments is 1!"},
        {"AutoControllerTemplate.create a b", "Too many arguments, the max no of arguments is 1!"},
        {"AutoControllerTemplate.active a b", "Properties only takes one argument!"},
    };
    // EXPECT and not ASSERT, so the script runs on after a mismatch and later steps may fail as a
    // consequence; look at the first failure. Some lines occur several times, so the expected
    // value is needed to tell which step failed.
    for (const auto& step : steps)
        EXPECT_EQ(h.line(step.line), step.answer) << step.line;
    ai.shutdown();
}

TEST(AIConsole, TypedLinesAreRefusedAndBadArgumentsStoreTheDefaultWithAWarning)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    // The second argument is the access the line is run with. Both commands are active at this
    // point, so the answer comes from the access check and not from a missing target.
    EXPECT_EQ(h.line("AutoControllerTemplate.create T1", 1), "Unauthorised method!");
    EXPECT_EQ(h.line("AutoControllerTemplate.active", 1), "Unauthorised method!");
    // The refused create must have had no effect: the answer alone would not show whether a
    // template was made before the refusal.
    EXPECT_EQ(AutoControllerTemplateManager::getInstance()->getCount(), 0u);
    h.line("AutoControllerTemplate.create T1");

    // The handler is set through a free function and is not part of the harness, so the current
    // one is kept here and put back once the cases have run.
    const io::ConsoleArgumentWarningHandler library = io::consoleArgumentWarningHandler();
    io::setConsoleArgumentWarningHandler(&collectWarning);
    g_warnings.clear();
    // Each case sets a value, reads it back and states whether a warning was due. The order
    // matters: operatesAlone is first set to 1, so the 0 after "true" cannot be a leftover.
    // "12.5deg" gives 12.5 without a warning because a leading number is enough, while "wide" has
    // none and stores 0.
    const struct {
        const char* set;
        const char* read;
        const char* answer;
        bool warns;
    } cases[] = {
        {"AutoControllerTemplate.operatesAlone 1", "AutoControllerTemplate.operatesAlone", "1", false},
        // Not the previous call's value: the type's default.
        {"AutoControllerTemplate.operatesAlone true", "AutoControllerTemplate.operatesAlone", "0", true},
        {"AutoControllerTemplate.useSiren 1", "AutoControllerTemplate.useSiren", "1", false},
        {"AutoControllerTemplate.useSiren 2", "AutoControllerTemplate.useSiren", "1", true},
        {"AutoControllerTemplate.useSiren 0", "AutoControllerTemplate.useSiren", "0", false},
        {"AutoControllerTemplate.fov 45", "AutoControllerTemplate.fov", "45", false},
        {"AutoControllerTemplate.fov wide", "AutoControllerTemplate.fov", "0", true},
        {"AutoControllerTemplate.fov 12.5deg", "AutoControllerTemplate.fov", "12.5", false},
    };
    for (const auto& c : cases) {
        // Warnings pile up over all cases, so each case looks at the growth since this point. It
        // covers the setting and the reading line together, and so also shows that reading back
        // adds no warning.
        const std::size_t before = g_warnings.size();
        EXPECT_EQ(h.line(c.set), "") << c.set;
        EXPECT_EQ(h.line(c.read), c.answer) << c.set;
        EXPECT_EQ(g_warnings.size() - before, c.warns ? 1u : 0u) << c.set;
    }
    // Must be an ASSERT, since the next check takes element 0, which does not exist in an empty
    // vector.
    ASSERT_FALSE(g_warnings.empty());
    // The first warning comes from the second case, the first one that warns. The object appears
    // with its lowered first letter, as getObjectName gives it, and the argument position counts
    // from 1.
    EXPECT_EQ(g_warnings[0], "Warning: argument 1 of autoControllerTemplate.operatesAlone is not a valid bool: \"true\"");
    // Later tests must not report into this file's list, so the library's handler goes back in.
    io::setConsoleArgumentWarningHandler(library);
    ai.shutdown();
}

// Calls the readers directly, without a command or a running AI. Each text is read into a raw cell
// and the cell is written out again, which checks both directions of a type at once.
TEST(AIConsole, ArgumentReadersByTypeName)
{
    AIConsoleHarness h;
    // Numbers stop at the first character that does not fit ("+7x" is 7), but 4294967296, one
    // above the largest u32, is refused. A vector repeats its last given component, so "1/2"
    // becomes 1/2/2, and "1/x/3" fails with 1/1/1 in the cell. Names ignore case, and two names
    // may share a value: "HeavyNaval" is written back as "BattleShip".
    const struct {
        const char* type;
        const char* text;
        bool ok;
        // Checked for refused texts as well: what a failed read leaves in the cell is part of the
        // contract, because a command is still called with it.
        const char* written;
    } cases[] = {
        {"u32", "4294967295", true, "4294967295"},
        {"u32", "-5", false, "0"},
        {"u32", "4294967296", false, "0"},
        {"u32", "+7x", true, "7"},
        {"zum::uint", "12", true, "12"},
        {"double", "2.5", true, "2.5"},
        {"double", "1e400", false, "0"},
        {"double", "nan", false, "0"},
        {"double", "-0.125e1", true, "-1.25"},
        {"bool", "true", false, "0"},
        {"bool", "1", true, "1"},
        {"Vec3", "10/0/-25.5", true, "10/0/-25.5"},
        {"Vec3", "10,0,20", true, "10/0/20"},
        {"Vec3", "1/2", true, "1/2/2"},
        {"Vec3", "1;2;3", true, "1/2/3"},
        {"Vec3", "x/2/3", false, "0/0/0"},
        {"Vec3", "1/x/3", false, "1/1/1"},
        {"zum::Vec3", "4", true, "4/4/4"},
        {"Vec2", "5", true, "5/5"},
        {"zum::Vec2", "1.5/2", true, "1.5/2"},
        {"StatusMap::Status", "", false, "Unknown"},
        {"LandingZoneDirection", "-1", true, "LZUndefined"},
        {"StrategyCondition::Conditional", "HeavyNaval", true, "BattleShip"},
        {"CombatStrengthType", "All", false, "CSTNumberOfTypes"},
        {"AIStrategicObject::StrategicObjectType", "Somewhere", false, ""},
        {"BAPStatementType", "AImAt", true, "AimAt"},
        {"materialId", "deepwater", true, "4"},
        {"materialId", "Lava", false, "0"},
        {"TemperatureTreeNode", "ttntop", false, ""},
        {"KitType", "0", true, "KTSpecops"},
        {"EntityKind", "soldier", true, "Soldier"},
    };
    for (const auto& c : cases) {
        const io::ConsoleType* type = io::findConsoleType(c.type);
        ASSERT_NE(type, nullptr) << c.type;
        // Raw storage for a value of whichever type is read, aligned to 8 so that a double fits.
        // It is declared inside the loop and zeroed for each case, so nothing from the case before
        // can show up in the written text.
        alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
        EXPECT_EQ(type->read(*type, c.text, cell), c.ok) << c.type << " \"" << c.text << "\"";
        std::string out;
        type->write(*type, cell, out);
        EXPECT_EQ(out, c.written) << c.type << " \"" << c.text << "\"";
    }
    int count = 0;
    // Fills count through its parameter, so it has to be called before the loop uses count. Each
    // name the library lists must be found, which also covers types that have no case above.
    const char* const* names = aiConsoleTypeNames(count);
    for (int i = 0; i < count; ++i)
        EXPECT_NE(io::findConsoleType(names[i]), nullptr) << names[i];
}

// Shows at the level of a whole command line that the separators inside a vector do not split it,
// by registering a command made only for this test.
TEST(AIConsole, AVectorArgumentIsOneConsoleWord)
{
    AIConsoleHarness h;
    io::ConsoleMethodList list;
    io::ConsoleCommandBuilder builder(list);
    // Names the object for the methods that follow, so it has to come before method().
    builder.object("AITest", 2);
    builder.method("moveTo", &moveTo);
    h.objects.registerMethods(list);
    // moved doubles as the mark for a refused line: -1 in x says that moveTo must not run. "10 0
    // 20" with spaces makes five words where three are allowed, so the console refuses the line
    // before any call.
    const struct {
        const char* line;
        const char* answer;
        math::Vec3 moved;
    } cases[] = {
        {"AITest.moveTo 5 10/0/20 3", "", {10, 0, 20}},
        {"AITest.moveTo 5 10,0,20 3", "", {10, 0, 20}},
        {"AITest.moveTo 5 1/2 3", "", {1, 2, 2}},
        {"AITest.moveTo 5 10 0 20 3", "Too many arguments, the max no of arguments is 3!", {-1, -1, -1}},
    };
    for (const auto& c : cases) {
        // Without this reset a refused line would still show the position of the case before it.
        g_moved = {-1, -1, -1};
        g_movedBot = -1;
        EXPECT_EQ(h.line(c.line), c.answer) << c.line;
        // Takes the sign of x as the mark, so a case that expects a call needs an x of 0 or more,
        // and bot 5 in its line.
        EXPECT_EQ(g_movedBot, c.moved.x < 0 ? -1 : 5) << c.line;
        EXPECT_EQ(g_moved.x, c.moved.x) << c.line;
        EXPECT_EQ(g_moved.y, c.moved.y) << c.line;
        EXPECT_EQ(g_moved.z, c.moved.z) << c.line;
    }
    // The list was declared after the harness and is destroyed before it. Unregistering here keeps
    // the console objects from holding entries of a list that no longer exists.
    h.objects.unregisterMethods(list);
}

// Here the AI starts before the harness, the reverse of the other tests, and the inner block ends
// the harness while the AI still runs. The AI is alive throughout, so a command that becomes
// unknown does so through the withdrawal and not through a missing target.
TEST(AIConsole, WithdrawalTakesTheCommandsAndTypesBack)
{
    test::ScriptedWorld world;
    AI ai;
    ASSERT_TRUE(ai.init(true, false));
    {
        AIConsoleHarness h;
        EXPECT_EQ(h.line("AutoControllerTemplate.active"), "");
        withdrawAIConsole(&h.objects);
        EXPECT_EQ(h.line("AutoControllerTemplate.active"), kUnknown);
        EXPECT_EQ(io::findConsoleType("u32"), nullptr);
        EXPECT_EQ(io::findConsoleType("BAPStatementType"), nullptr);
        // The built-in vector reader is back: all three components or none.
        const io::ConsoleType* vec3 = io::findConsoleType("Vec3");
        ASSERT_NE(vec3, nullptr);
        alignas(8) unsigned char cell[io::kConsoleCellSize] = {};
        // "1/2" tells the two readers apart: the library's version accepts it as 1/2/2, as the
        // reader test shows, and the built-in one refuses it.
        EXPECT_FALSE(vec3->read(*vec3, "1/2", cell));
        // Registering again (the next module start) finds the same list.
        const std::size_t built = aiConsoleCommands().size();
        registerAIConsole(&h.objects);
        // An unchanged size shows that registering again does not append the commands a second
        // time.
        EXPECT_EQ(aiConsoleCommands().size(), built);
        // The command answers at once because the AI was never stopped; registering again is all
        // it needs.
        EXPECT_EQ(h.line("AutoControllerTemplate.active"), "");
        EXPECT_NE(io::findConsoleType("u32"), nullptr);
    }
    ai.shutdown();
}

} // namespace
} // namespace ai
