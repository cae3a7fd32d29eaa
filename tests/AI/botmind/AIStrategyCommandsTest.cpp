// The console groups "aiStrategy" and "AILandingZone" through a real
// console: their places in the library's list as the console's reflection
// describes them, the strategy editor's cursors and what each command hands
// the strategy manager, the modifier tables' edges, the names resolved when
// the strategies and conditions are completed, and the landing zones.

#include "AIConsoleHarness.h"
#include "AI/AIStrategicEntity/AIStrategicObjectManager.h"
#include "AI/AIStrategicEntity/AIStrategyManager.h"
#include "AI/AIStrategicEntity/LandingZoneManager.h"
#include "AI/Main/AI.h"
#include "IO/Console/ConsoleMethod.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

namespace ai {
namespace {

using test::AIConsoleHarness;
using test::kUnknown;

// Plain ints, so a row's kind compares directly with getKind(). checkRows also derives the minimum
// argument count and the expected isDynamic and isSetGet answers from it.
constexpr int M = io::CMKMethod;
constexpr int P = io::CMKProperty;

// One command as the console's reflection should describe it. checkRows compares the row at
// position i with the list entry at first + i, so the order of the rows is part of what is tested.
struct CommandRow {
    const char* name;
    int kind;
    const char* result;
    // Type names separated by single spaces. checkRows counts the spaces to get the number of
    // arguments, so a doubled space or a type name containing a space would give a wrong count;
    // the empty string stands for no arguments.
    const char* arguments;
    // The trailing arguments that may be left out.
    int optional = 0;
    // A declared result the command does not deliver.
    bool silent = false;
};

// The rows stand in registration order; a command added in the middle of the group needs its row
// at the same place, or the rows after it are compared with the wrong commands. The two tree
// modifier setters are marked silent because they declare float but answer with an empty line.
const CommandRow kStrategyRows[] = {
    {"createStrategy", M, "void", "std::string"},
    {"setActiveStrategy", M, "void", "std::string"},
    {"getActiveStrategyName", M, "std::string", ""},
    {"aggression", P, "float", "float"},
    {"timeLimit", P, "float", "float"},
    {"getPrerequisiteWeight", M, "float", ""},
    {"setPrerequisiteWeight", M, "void", "float"},
    {"listStrategies", M, "std::string", ""},
    {"setTreeModifier", M, "float", "TemperatureTreeNode float", 0, true},
    {"getTreeModifier", M, "float", "TemperatureTreeNode"},
    {"setTreeModifierCombatStrength", M, "float", "TemperatureTreeNode CombatStrengthType float", 0, true},
    {"getTreeModifierCombatStrength", M, "float", "TemperatureTreeNode CombatStrengthType"},
    {"numberOfAttacks", P, "int", "int"},
    {"numberOfDefences", P, "int", "int"},
    {"setPrerequisite", M, "void", "std::string"},
    {"addRequiredPrecedingStrategy", M, "bool", "std::string"},
    {"addProhibitedPrecedingStrategy", M, "bool", "std::string"},
    {"setStrategicObjectsModifier", M, "void", "AIStrategicObject::StrategicObjectType float StatusMap::Status", 1},
    {"getStrategicObjectsModifier", M, "float", "AIStrategicObject::StrategicObjectType StatusMap::Status", 1},
    {"clearAllStrategicObjectsModifiers", M, "void", ""},
    {"addSpecificObjectModifier", M, "bool", "std::string float"},
    {"completeStrategies", M, "void", ""},
    {"createPrerequisite", M, "void", "std::string"},
    {"setActivePrerequisite", M, "void", "std::string"},
    {"getActivePrerequisiteName", M, "std::string", ""},
    {"listPrerequisites", M, "std::string", ""},
    {"addCondition", M, "void", "std::string float", 1},
    {"setActiveCondition", M, "void", "std::string"},
    {"getActiveConditionName", M, "std::string", ""},
    {"listConditions", M, "std::string", ""},
    {"createConstantCondition", M, "bool",
     "std::string StrategyCondition::CompareType StrategyCondition::Compare StrategyCondition::ConditionSide "
     "StrategyCondition::Conditional float"},
    {"createHomogenousCondition", M, "bool",
     "std::string StrategyCondition::CompareType StrategyCondition::Compare StrategyCondition::Conditional"},
    {"createHeterogeneousCondition", M, "bool",
     "std::string StrategyCondition::CompareType StrategyCondition::Compare StrategyCondition::ConditionSide "
     "StrategyCondition::Conditional StrategyCondition::Conditional"},
    {"createAreaCondition", M, "bool", "std::string std::string StatusMap::Status"},
    {"setConditionStrength", M, "void", "StrategyCondition::ConditionStrength"},
    {"getConditionStrength", M, "StrategyCondition::ConditionStrength", ""},
    {"setIsAbortCondition", M, "void", "bool"},
    {"isAbortCondition", M, "bool", ""},
    {"completeConditions", M, "void", ""},
    {"targetValue", P, "float", "float"},
    {"forceStrategy", M, "std::string", "std::string int"},
    {"enableDebug", P, "bool", "bool"},
    {"thresholdSpeed", P, "float", "float"},
};

// The number of rows matters as well as their order: the first test takes the entry right after
// the last row to be the start of the path-finding group, so a command without a row here makes
// that check fail.
const CommandRow kLandingZoneRows[] = {
    {"activeZone", P, "std::string", "std::string"},
    {"createLandingZone", M, "void", "std::string Vec2 Vec2 float LandingZoneDirection"},
    {"listZones", M, "std::string", ""},
    {"minCorner", P, "Vec2", "Vec2"},
    {"maxCorner", P, "Vec2", "Vec2"},
    {"beachDirection", P, "LandingZoneDirection", "LandingZoneDirection"},
};

// Gives the index of the first command of a group, or list.size() when the group is absent, so the
// result has to be checked before it is used as an index. The object name must be passed in its
// stored form, with a small first letter, as in "aILandingZone".
std::size_t firstOf(const io::ConsoleMethodList& list, std::string_view object)
{
    // The first hit is enough because checkRows expects a group's commands to stand next to each
    // other from that index on.
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->getObjectName() == object)
            return i;
    return list.size();
}

// Checks a group from two sides: the fields of the command objects in the library's list, and the
// answers of the Console reflection commands for the same names. The commands must be active when
// it is called, since reflection does not find inactive ones, so the caller first has to create
// the objects the group works on.
void checkRows(AIConsoleHarness& h, const char* object, std::size_t first, const CommandRow* rows, std::size_t count)
{
    const io::ConsoleMethodList& list = aiConsoleCommands();
    // Keeps the indexing below within the list. A group that firstOf did not find starts at
    // list.size() and fails here. The ASSERT leaves this function but not the calling test, which
    // goes on with its next statement.
    ASSERT_LE(first + count, list.size());
    // The list stores object names with a small first letter: "AILandingZone" becomes
    // "aILandingZone", while "aiStrategy" stays as it is. The cast to unsigned char is needed
    // because tolower is undefined for negative char values. The script lines further down keep
    // the spelling that was passed in.
    std::string lowered = object;
    lowered[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(lowered[0])));
    for (std::size_t i = 0; i < count; ++i) {
        const CommandRow& row = rows[i];
        const io::IConsoleMethod& m = *list[first + i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(m.getObjectName(), lowered);
        EXPECT_STREQ(m.getName(), row.name);
        EXPECT_EQ(m.getKind(), row.kind);
        EXPECT_EQ(m.getAccessMask(), 2);
        EXPECT_EQ(m.getCategory(), 0);
        const std::string_view types = row.arguments;
        // One more than the number of spaces: "std::string Vec2 Vec2 float LandingZoneDirection"
        // has four spaces and so five arguments. The empty string needs its own case, because the
        // formula would give 1 for it.
        const int arguments = types.empty() ? 0 : 1 + static_cast<int>(std::count(types.begin(), types.end(), ' '));
        // A property is read without an argument and written with one, so its minimum is 0 and its
        // maximum 1. For a method the optional trailing arguments are taken off:
        // setStrategicObjectsModifier has three types with one optional, which gives a minimum of
        // 2 and a maximum of 3.
        EXPECT_EQ(m.getMinArguments(), row.kind == M ? arguments - row.optional : 0);
        EXPECT_EQ(m.getMaxArguments(), arguments);
        // The reflection commands take the object and the method as two separate words, not joined
        // by a dot as in a call.
        const std::string target = std::string(object) + " " + row.name;
        EXPECT_EQ(h.line("Console.getReturnType " + target), row.result);
        EXPECT_EQ(h.line("Console.getArgumentTypes " + target), row.arguments);
        // A command counts as dynamic when it delivers a value: "1" for a property and for
        // getTreeModifier, "0" for createStrategy, which is void, and "0" for setTreeModifier,
        // which declares float but is silent. The result is turned into a std::string because
        // comparing two const char* with != would compare addresses.
        EXPECT_EQ(h.line("Console.isDynamic " + target),
                  row.kind == P || (std::string(row.result) != "void" && !row.silent) ? "1" : "0");
        EXPECT_EQ(h.line("Console.isSetGet " + target), row.kind == P ? "1" : "0");
        EXPECT_EQ(h.line("Console.getCategory " + target), "Default");
        EXPECT_EQ(h.line("Console.hasRange " + target), "0");
    }
}

// A script line and the exact answer expected from it. Steps run in array order on one console,
// and many depend on the state left by earlier ones, so they can't be reordered freely.
struct ConsoleStep {
    const char* line;
    const char* answer;
};

// Runs the steps without stopping at a mismatch and prints the line that failed. As later steps
// build on earlier ones, one wrong answer can cause several more; the first reported line is the
// one to look at.
void runSteps(AIConsoleHarness& h, const ConsoleStep* begin, const ConsoleStep* end)
{
    for (const ConsoleStep* step = begin; step != end; ++step)
        EXPECT_EQ(h.line(step->line), step->answer) << step->line;
}

// The AI started with its strategic layer, on a scripted game.
struct StrategicLevel {
    // EXPECT_TRUE is used because the ASSERT macros contain a return statement, which a
    // constructor does not allow. A failed start is therefore reported but does not end the test.
    // Passing false as the first argument brings up the strategic layer; after init(true, false)
    // the strategy commands are unknown.
    StrategicLevel() { EXPECT_TRUE(ai.init(false, false)); }
    // The destructor body runs before the members are destroyed, so the AI is shut down while the
    // console and the scripted world still exist.
    ~StrategicLevel() { ai.shutdown(); }
    // A copy would run shutdown a second time from its own destructor, so copying is ruled out.
    StrategicLevel(const StrategicLevel&) = delete;
    StrategicLevel& operator=(const StrategicLevel&) = delete;

    // Dereferences the manager's instance without a check, so it relies on the constructor having
    // started the AI with its strategic layer. The reference should not be kept beyond the
    // fixture's life.
    AIStrategyManager& strategies() const { return *AIStrategyManager::getInstance(); }

    // Members are constructed in this order and destroyed in reverse: the world comes first and
    // goes last, and the AI is made after the console and goes before it. The tests that declare
    // these objects as locals use the same order.
    test::ScriptedWorld world;
    AIConsoleHarness h;
    AI ai;
};

// Apart from the rows themselves, the neighbours of both groups are checked, so a command slipped
// in just before aiStrategy or just after AILandingZone is noticed too.
TEST(AIStrategyCommands, TheGroupsTakeTheirPlacesInTheListWithTheirTypes)
{
    StrategicLevel f;
    AIConsoleHarness& h = f.h;
    // Reflection finds active commands only: a strategy, a condition and a
    // zone make every command of the two groups active.
    ASSERT_EQ(h.line("aiStrategy.createStrategy S"), "");
    // There is no area named A, and none is needed: the condition stores the name, which is looked
    // up when the conditions are completed, so creation still answers "1".
    ASSERT_EQ(h.line("aiStrategy.createAreaCondition C A Owned"), "1");
    // Creating a zone also makes it the active one, which is what brings minCorner, maxCorner and
    // beachDirection within reach of reflection.
    ASSERT_EQ(h.line("AILandingZone.createLandingZone Z 0/0 1/1 0 LZXMin"), "");

    const io::ConsoleMethodList& list = aiConsoleCommands();
    // aiStrategy follows the bot manager's group.
    const std::size_t strategy = firstOf(list, "aiStrategy");
    // With strategy at 0 the unsigned strategy - 1 below would wrap around to a huge index. A
    // group that is missing altogether passes this check, because firstOf then gives list.size(),
    // and fails in checkRows.
    ASSERT_GT(strategy, 0u);
    EXPECT_STREQ(list[strategy - 1]->getObjectName(), "aIBotManager");
    checkRows(h, "aiStrategy", strategy, kStrategyRows, std::size(kStrategyRows));
    // AILandingZone comes right before the path-finding group.
    const std::size_t zones = firstOf(list, "aILandingZone");
    // Fixes the order of the two groups. This does not prove that the zone group exists, since
    // list.size() is also greater than strategy; the bounds check in checkRows covers that case.
    ASSERT_GT(zones, strategy);
    checkRows(h, "AILandingZone", zones, kLandingZoneRows, std::size(kLandingZoneRows));
    // Strictly less, because the entry after the last zone command is read next. It also ends the
    // test here if the group was not found, as the ASSERT inside checkRows could not do that.
    ASSERT_LT(zones + std::size(kLandingZoneRows), list.size());
    EXPECT_STREQ(list[zones + std::size(kLandingZoneRows)]->getObjectName(), "aIPathFinding");
}

// Walks through the AI's states in order: not started, started without the strategic layer,
// started with it, and shut down again. The objects are locals here because StrategicLevel would
// start the AI at once and leave no time before init to look at.
TEST(AIStrategyCommands, TheCommandsNeedTheirObjectsAndScriptAccess)
{
    test::ScriptedWorld world;
    AIConsoleHarness h;
    // Before the AI's start: nothing of either group.
    EXPECT_EQ(h.line("aiStrategy.listStrategies"), kUnknown);
    EXPECT_EQ(h.line("aiStrategy.thresholdSpeed"), kUnknown);
    EXPECT_EQ(h.line("AILandingZone.listZones"), kUnknown);
    AI ai;
    // Without the strategic layer only thresholdSpeed (the console object)
    // and the landing zones are there.
    ASSERT_TRUE(ai.init(true, false));
    EXPECT_EQ(h.line("aiStrategy.createStrategy S"), kUnknown);
    EXPECT_EQ(h.line("aiStrategy.getActiveStrategyName"), kUnknown);
    // This -1 is the value the property answers on any read in these tests, even after a write; it
    // does not depend on a strategy being there.
    EXPECT_EQ(h.line("aiStrategy.thresholdSpeed"), "-1");
    EXPECT_EQ(h.line("AILandingZone.listZones"), "");
    // The same AI object is started twice, so it has to be shut down before init is called with
    // the other setting.
    ai.shutdown();
    ASSERT_TRUE(ai.init(false, false));
    const ConsoleStep steps[] = {
        // Typed at the server console: refused, whatever the command.
        {"aiStrategy.createStrategy S", "Unauthorised method!"},
        {"AILandingZone.createLandingZone Z 0/0 1/1 0 LZXMin", "Unauthorised method!"},
    };
    // The second argument, 1, makes the harness run the line as typed input instead of as a script
    // line. runSteps has no way to pass it, which is why these steps have their own loop.
    for (const ConsoleStep& step : steps)
        EXPECT_EQ(h.line(step.line, 1), step.answer) << step.line;
    // The answer alone would not show that a refused line had no effect, so the managers are asked
    // directly: no strategy and no zone may exist. The script below depends on this as well,
    // because it expects "No Strategies" at its start.
    EXPECT_EQ(AIStrategyManager::getInstance()->listStrategies(), "");
    EXPECT_EQ(LandingZoneManager::getInstance()->getZoneCount(), 0);
    // The editing commands need a current strategy or condition; the
    // console's prefix forms reach the properties only then.
    const ConsoleStep script[] = {
        {"aiStrategy.getActiveStrategyName", "No Strategies"},
        {"aiStrategy.getAggression", kUnknown},
        {"aiStrategy.setAggression 0.5", kUnknown},
        {"aiStrategy.getPrerequisiteWeight", kUnknown},
        {"aiStrategy.targetValue", kUnknown},
        {"aiStrategy.createStrategy S", ""},
        {"aiStrategy.getAggression", "0.5"},
        {"aiStrategy.setAggression 0.25", ""},
        {"aiStrategy.aggression", "0.25"},
        {"aiStrategy.targetValue", kUnknown},
        {"AILandingZone.minCorner", kUnknown},
        {"AILandingZone.beachDirection", kUnknown},
    };
    // Creating the strategy S unlocks aggression but not targetValue, which needs a current
    // condition, nor the corner and direction properties, which need an active zone. Each cursor
    // opens its own properties.
    runSteps(h, std::begin(script), std::end(script));
    // After shutdown even the listing commands are unknown, although they need no current strategy
    // or zone while the AI runs.
    ai.shutdown();
    EXPECT_EQ(h.line("aiStrategy.listStrategies"), kUnknown);
    EXPECT_EQ(h.line("AILandingZone.listZones"), kUnknown);
}

// Follows the editor's cursor: creating a strategy makes it current, while a taken or unknown name
// leaves none current. The empty manager answers "No Strategies" for the active name, as the
// previous test shows; "NULL" means that strategies exist but none is current.
TEST(AIStrategyCommands, StrategiesTheirValuesAndTheEditorsCursor)
{
    StrategicLevel f;
    const ConsoleStep steps[] = {
        {"aiStrategy.listStrategies", ""},
        {"aiStrategy.createStrategy B", ""},
        {"aiStrategy.createStrategy A", ""},
        // Name order, each name with its line end.
        {"aiStrategy.listStrategies", "A\nB\n"},
        {"aiStrategy.getActiveStrategyName", "A"},
        // A new strategy's values.
        {"aiStrategy.aggression", "0.5"},
        {"aiStrategy.timeLimit", "1e+09"},
        {"aiStrategy.getPrerequisiteWeight", "1"},
        {"aiStrategy.numberOfAttacks", "0"},
        {"aiStrategy.numberOfDefences", "0"},
        {"aiStrategy.timeLimit 300", ""},
        {"aiStrategy.timeLimit", "300"},
        {"aiStrategy.setPrerequisiteWeight 2.5", ""},
        {"aiStrategy.getPrerequisiteWeight", "2.5"},
        {"aiStrategy.numberOfAttacks 3", ""},
        {"aiStrategy.numberOfDefences 2", ""},
        {"aiStrategy.numberOfAttacks", "3"},
        {"aiStrategy.numberOfDefences", "2"},
        // A taken name: no current strategy, its values out of reach, the
        // strategy of that name untouched.
        {"aiStrategy.createStrategy A", ""},
        {"aiStrategy.getActiveStrategyName", "NULL"},
        {"aiStrategy.aggression", kUnknown},
        {"aiStrategy.listStrategies", "A\nB\n"},
        {"aiStrategy.setActiveStrategy A", ""},
        {"aiStrategy.numberOfAttacks", "3"},
        {"aiStrategy.setActiveStrategy Nobody", ""},
        {"aiStrategy.getActiveStrategyName", "NULL"},
        {"aiStrategy.aggression", kUnknown},
        {"aiStrategy.setActiveStrategy A", ""},
        // Preceding strategies: new, already there, no such strategy.
        {"aiStrategy.addRequiredPrecedingStrategy B", "1"},
        {"aiStrategy.addRequiredPrecedingStrategy B", "0"},
        {"aiStrategy.addRequiredPrecedingStrategy Nobody", "0"},
        {"aiStrategy.addProhibitedPrecedingStrategy A", "1"},
        {"aiStrategy.addProhibitedPrecedingStrategy A", "0"},
        // Forcing a side's strategy.
        {"aiStrategy.forceStrategy A 3", "Side must be 1 or 2, current side: 3"},
        {"aiStrategy.forceStrategy A 1", "Strategy is activated : A"},
        {"aiStrategy.forceStrategy B 2", "Strategy is activated : B"},
        {"aiStrategy.forceStrategy Nobody 2", "No active strategy chosen : Nobody"},
        {"aiStrategy.forceStrategy A 0", "Side must be 1 or 2, current side: 0"},
        {"aiStrategy.enableDebug", "0"},
        {"aiStrategy.enableDebug 1", ""},
        {"aiStrategy.enableDebug", "1"},
        // Writing changes nothing; reading answers -1.
        {"aiStrategy.thresholdSpeed 5", ""},
        {"aiStrategy.thresholdSpeed", "-1"},
    };
    // The manager is read directly afterwards for results the commands do not answer, such as the
    // preceding sets and the strategy forced on a side.
    runSteps(f.h, std::begin(steps), std::end(steps));
    AIStrategyManager& m = f.strategies();
    const Strategy* a = m.findStrategy("A");
    const Strategy* b = m.findStrategy("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // Adding B a second time and adding the unknown Nobody both answered "0" and must have left
    // the set with its single member.
    EXPECT_EQ(a->getRequiredPreceding().size(), 1u);
    EXPECT_EQ(a->getRequiredPreceding().count(b), 1u);
    // A strategy can prohibit itself as its own predecessor: A was current when A was added. The
    // sets hold pointers to strategies, so membership is tested with the pointer and not the name.
    EXPECT_EQ(a->getProhibitedPreceding().count(a), 1u);
    // The value 3 was written while A was current, so B must still have its starting value.
    EXPECT_EQ(b->getNumberOfAttacks(), 0);
    // A was forced on side 1. The later attempts with sides 3 and 0 were refused with a message
    // and must not have disturbed it.
    EXPECT_EQ(m.getForcedStrategy(1), a);
    // B had been forced on side 2, but forcing the unknown name Nobody on the same side replaced
    // it with nothing. An unknown name thus clears a forced strategy rather than keeping the old
    // one.
    EXPECT_EQ(m.getForcedStrategy(2), nullptr);
    EXPECT_TRUE(m.getDebug());
    // Names the console could not read back as one argument are refused,
    // and no strategy is current afterwards. (Words beginning "v_" or "c_"
    // are the console's variables and constants and never reach a command.)
    for (const char* line : {"aiStrategy.createStrategy \"two words\"",
                             "aiStrategy.createStrategy 0123456789012345678901234567890123456789012345678901234567890123"}) {
        // A name with a space and a name of 64 characters are both turned down without a message,
        // so the empty answer looks like that of a successful creation. The active name and the
        // list show the difference.
        EXPECT_EQ(f.h.line(line), "") << line;
        EXPECT_EQ(f.h.line("aiStrategy.getActiveStrategyName"), "NULL") << line;
    }
    EXPECT_EQ(m.listStrategies(), "A\nB\n");
}

// Modifiers start at 1, and reading through a word that names no entry also gives 1, so a read
// alone can't tell an untouched entry from a missing one. For that reason the test goes through
// the stored tables after the steps.
TEST(AIStrategyCommands, ModifierTablesStayWithinTheirEntries)
{
    StrategicLevel f;
    ASSERT_EQ(f.h.line("aiStrategy.createStrategy S"), "");
    // The reference stays usable through the steps because they change the values of S but never
    // remove it.
    const Strategy& s = *f.strategies().findStrategy("S");
    const ConsoleStep steps[] = {
        // Declared "float", answering nothing.
        {"aiStrategy.setTreeModifier TTNTop 2", ""},
        {"aiStrategy.getTreeModifier TTNTop", "2"},
        {"aiStrategy.getTreeModifier TTNDynamic", "1"},
        // A word that names no node: no entry is written or read.
        {"aiStrategy.setTreeModifier Nowhere 5", ""},
        {"aiStrategy.getTreeModifier Nowhere", "1"},
        // "All" is no type: nothing; one named type: one entry.
        {"aiStrategy.setTreeModifierCombatStrength TTNStatic All 4", ""},
        {"aiStrategy.setTreeModifierCombatStrength TTNStatic Nonsense 4", ""},
        {"aiStrategy.setTreeModifierCombatStrength TTNStatic CSTMissiles 7", ""},
        {"aiStrategy.getTreeModifierCombatStrength TTNStatic CSTMissiles", "7"},
        {"aiStrategy.getTreeModifierCombatStrength TTNStatic CSTInfantry", "1"},
        {"aiStrategy.getTreeModifierCombatStrength TTNStatic All", "1"},
        {"aiStrategy.getTreeModifierCombatStrength Nowhere CSTMissiles", "1"},
        {"aiStrategy.setTreeModifierCombatStrength Nowhere CSTMissiles 9", ""},
        // One status set to 0.3: the mean of the column is
        // (0.3 + 1 + 1) * 0.33333334 as the stream writes it.
        {"aiStrategy.setStrategicObjectsModifier Flank 0.3 Owned", ""},
        {"aiStrategy.getStrategicObjectsModifier Flank", "0.766667"},
        {"aiStrategy.getStrategicObjectsModifier Flank Owned", "0.3"},
        {"aiStrategy.getStrategicObjectsModifier Flank Hostile", "1"},
        // Without a status: all three rows.
        {"aiStrategy.setStrategicObjectsModifier Bridge 2", ""},
        {"aiStrategy.getStrategicObjectsModifier Bridge Neutral", "2"},
        {"aiStrategy.getStrategicObjectsModifier Bridge", "2"},
        // A status or type word the reader does not know: no entry.
        {"aiStrategy.setStrategicObjectsModifier Flank 5 Sideways", ""},
        {"aiStrategy.getStrategicObjectsModifier Flank Sideways", "1"},
        {"aiStrategy.setStrategicObjectsModifier Nothing 5", ""},
        {"aiStrategy.getStrategicObjectsModifier Nothing", "1"},
        {"aiStrategy.getStrategicObjectsModifier Nothing Owned", "1"},
        {"aiStrategy.clearAllStrategicObjectsModifiers", ""},
        {"aiStrategy.getStrategicObjectsModifier Flank Owned", "1"},
        {"aiStrategy.getStrategicObjectsModifier Bridge", "1"},
    };
    runSteps(f.h, std::begin(steps), std::end(steps));
    // Exactly the two entries named were written.
    for (int entry = 0; entry < Strategy::kTreeModifiers; ++entry) {
        // Entry 0 holds the 2 written for TTNTop, and entry 41 + 2 * 8 + 7 = 64 holds the 7
        // written for TTNStatic with CSTMissiles. Everything else must still be 1, which shows
        // that the writes naming Nowhere, All or Nonsense did not land in some other entry.
        const float expected = entry == 0 ? 2.0f : (entry == 41 + 2 * 8 + 7 ? 7.0f : 1.0f);
        // Comparing floats exactly is fine here, since 1, 2 and 7 have exact representations and
        // are stored without arithmetic.
        EXPECT_EQ(s.getTreeModifierEntry(entry), expected) << entry;
    }
    // The steps read back just two object types after clearing. This goes through the full row of
    // each status, so a type or status that the clear command missed would show up.
    for (int status = 0; status < Strategy::kStatuses; ++status)
        for (float value : s.getObjectModifierRow(status))
            EXPECT_EQ(value, 1.0f);
}

// Names may be recorded before anything of that name exists; completion turns them into areas. The
// steps therefore mix names that resolve with names that don't, complete the strategies first and
// the conditions second, and then inspect the resulting objects.
TEST(AIStrategyCommands, PrerequisitesConditionsAndWhatCompletionResolves)
{
    StrategicLevel f;
    AIStrategicObjectManager& areas = *AIStrategicObjectManager::getInstance();
    // The areas are made through their manager before the steps, because completeStrategies looks
    // their names up near the end of the script.
    ASSERT_TRUE(areas.createArea("Hill", math::Vec2(-10, -10), math::Vec2(0, 0), 0.0f, 1.0f, ""));
    ASSERT_TRUE(areas.createArea("Port", math::Vec2(40, 40), math::Vec2(50, 50), 0.0f, 1.0f, ""));
    // Kept for comparison with the indices that completion stores in place of the area's name.
    const int port = areas.findArea("Port")->getIndex();
    const ConsoleStep steps[] = {
        {"aiStrategy.getActivePrerequisiteName", ""},
        // Without a current prerequisite a condition goes nowhere.
        {"aiStrategy.createConstantCondition Tickets Crisp EqualGreater Friendly Ticket 10", "1"},
        {"aiStrategy.addCondition Tickets", ""},
        {"aiStrategy.createPrerequisite Ready", ""},
        {"aiStrategy.createPrerequisite Ready", ""},
        {"aiStrategy.listPrerequisites", "Ready\n"},
        {"aiStrategy.getActivePrerequisiteName", "Ready"},
        {"aiStrategy.addCondition Tickets 0.5", ""},
        {"aiStrategy.addCondition Nobody 2", ""},
        // The kinds; a taken name leaves no current condition.
        {"aiStrategy.createHomogenousCondition Armour Fuzzy Difference HeavyAttack", "1"},
        {"aiStrategy.addCondition Armour", ""},
        {"aiStrategy.createHeterogeneousCondition Mix Crisp Equal Both Air Naval", "1"},
        {"aiStrategy.createAreaCondition HoldPort Port Owned", "1"},
        {"aiStrategy.createAreaCondition HoldNothing Nowhere Hostile", "1"},
        {"aiStrategy.getActiveConditionName", "HoldNothing"},
        {"aiStrategy.createAreaCondition HoldPort Hill Owned", "0"},
        {"aiStrategy.getActiveConditionName", ""},
        {"aiStrategy.getConditionStrength", kUnknown},
        // A conditional the value vectors lack is refused.
        {"aiStrategy.createConstantCondition Odd Crisp Equal Friendly Nothing 1", "0"},
        {"aiStrategy.listConditions", "Armour\nHoldNothing\nHoldPort\nMix\nTickets\n"},
        // The current condition's values.
        {"aiStrategy.setActiveCondition Mix", ""},
        {"aiStrategy.getActiveConditionName", "Mix"},
        {"aiStrategy.getConditionStrength", "Required"},
        {"aiStrategy.setConditionStrength AdvisoryPositive", ""},
        {"aiStrategy.getConditionStrength", "AdvisoryPositive"},
        {"aiStrategy.isAbortCondition", "0"},
        {"aiStrategy.setIsAbortCondition 1", ""},
        {"aiStrategy.isAbortCondition", "1"},
        {"aiStrategy.targetValue", "0"},
        {"aiStrategy.targetValue 2.5", ""},
        {"aiStrategy.targetValue", "2.5"},
        {"aiStrategy.setActiveCondition Nobody", ""},
        {"aiStrategy.getActiveConditionName", ""},
        {"aiStrategy.targetValue", kUnknown},
        // Strategies take the prerequisite and specific-object modifiers.
        {"aiStrategy.createStrategy Attack", ""},
        {"aiStrategy.setPrerequisite Ready", ""},
        {"aiStrategy.addSpecificObjectModifier Port 3", "1"},
        {"aiStrategy.addSpecificObjectModifier Nowhere 4", "1"},
        // Recorded while no strategy is current: skipped when completing.
        {"aiStrategy.createStrategy Attack", ""},
        {"aiStrategy.addSpecificObjectModifier Hill 5", "1"},
        {"aiStrategy.completeStrategies", ""},
        // Names the console could not read back make nothing.
        {"aiStrategy.createPrerequisite \"two words\"", ""},
        {"aiStrategy.createHomogenousCondition 0123456789012345678901234567890123456789012345678901234567890123 "
         "Crisp Equal Air",
         "0"},
        {"aiStrategy.createAreaCondition \"an area\" Port Owned", "0"},
    };
    runSteps(f.h, std::begin(steps), std::end(steps));
    // The entry for a missing area was skipped and left no area active.
    EXPECT_EQ(areas.getActiveArea(), nullptr);
    // Run apart from the steps so that the active area can be checked between the two completions;
    // both of them end on or pass a name that has no area.
    ASSERT_EQ(f.h.line("aiStrategy.completeConditions"), "");
    AIStrategyManager& m = f.strategies();
    // The call serves as a lookup by name here, and the pointer it gives is compared below with
    // the one stored in the strategy.
    const Prerequisite* ready = m.setActivePrerequisite("Ready");
    ASSERT_NE(ready, nullptr);
    // Four addCondition lines ran but two entries remain: the first Tickets came before any
    // prerequisite was current, and Nobody names no condition. Both were dropped without a
    // message.
    ASSERT_EQ(ready->getEntries().size(), 2u);
    // Entries keep the order in which they were added, so Tickets comes before Armour although the
    // name order is the other way round.
    EXPECT_EQ(ready->getEntries()[0].first, m.findCondition("Tickets"));
    EXPECT_EQ(ready->getEntries()[0].second, 0.5f);
    EXPECT_EQ(ready->getEntries()[1].first, m.findCondition("Armour"));
    // Armour was added without a weight, which counts as 1.
    EXPECT_EQ(ready->getEntries()[1].second, 1.0f);
    // Creating Ready twice made one prerequisite and left it current, unlike a repeated strategy
    // name, which leaves no strategy current. The name with a space added nothing.
    EXPECT_EQ(m.listPrerequisites(), "Ready\n");

    const Strategy* attack = m.findStrategy("Attack");
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->getPrerequisite(), ready);
    // The modifier was recorded under the name Port and is now found under the area's index, which
    // is the work of completeStrategies.
    EXPECT_EQ(attack->getSpecificObjectModifier(port), 3.0f);
    // Hill was made just before Port, so the index below Port's is read for it. Its modifier of 5
    // was recorded while no strategy was current and must not have ended up on Attack.
    EXPECT_EQ(attack->getSpecificObjectModifier(port - 1), 1.0f);
    // The last area condition names no area: none is active afterwards.
    EXPECT_EQ(areas.getActiveArea(), nullptr);

    // The list follows the order of creation, with HoldPort before HoldNothing, and not the name
    // order that listConditions answers. The refused repeat of HoldPort and the condition whose
    // name has a space are not in it.
    const auto& conditions = m.getAreaConditions();
    ASSERT_EQ(conditions.size(), 2u);
    // The repeat of HoldPort named Hill; finding Port's index shows that the first condition was
    // not overwritten.
    EXPECT_EQ(conditions[0]->getAreaIndex(), port);
    // The area name Nowhere could not be resolved, and -1 marks that. The condition stays in the
    // list all the same.
    EXPECT_EQ(conditions[1]->getAreaIndex(), -1);
    // The cast gives access to the second conditional and also checks the kind: had the command
    // made another sort of condition, the result would be null and the next line would end the
    // test.
    const auto* mix = dynamic_cast<const HeterogeneousCondition*>(m.findCondition("Mix"));
    ASSERT_NE(mix, nullptr);
    EXPECT_EQ(mix->getSide(), StrategyCondition::Both);
    EXPECT_EQ(mix->getConditional(), StrategyCondition::Air);
    EXPECT_EQ(mix->getSecondConditional(), StrategyCondition::Naval);
    const auto* armour = m.findCondition("Armour");
    // The homogenous command takes no side argument, so Both is what such a condition gets by
    // itself; for Mix above, Both was written in the script line.
    EXPECT_EQ(armour->getSide(), StrategyCondition::Both);
    EXPECT_EQ(armour->getCompareType(), StrategyCondition::Fuzzy);
    EXPECT_EQ(armour->getCompare(), StrategyCondition::Difference);
}

// Shows how directions are read and written: ZMax is accepted for LZZMax, a number such as 2 works
// too, and the unknown word Inland gives LZUndefined. listZones writes the direction as a number,
// 0 for LZXMin, 1 for LZZMin and 4 for LZUndefined, so the first Z is listed with 4 after the
// Inland step.
TEST(AIStrategyCommands, LandingZones)
{
    StrategicLevel f;
    const ConsoleStep steps[] = {
        {"AILandingZone.listZones", ""},
        {"AILandingZone.activeZone", ""},
        {"AILandingZone.minCorner", kUnknown},
        // Corners ordered per axis; the zone becomes active.
        {"AILandingZone.createLandingZone Z 10/20 0/5 0 LZXMin", ""},
        {"AILandingZone.activeZone", "Z"},
        {"AILandingZone.minCorner", "0/5"},
        {"AILandingZone.maxCorner", "10/20"},
        {"AILandingZone.beachDirection", "LZXMin"},
        {"AILandingZone.listZones", "Z 0/5 10/20 0\n"},
        // The setters store what they are given, unordered.
        {"AILandingZone.minCorner 50/50", ""},
        {"AILandingZone.minCorner", "50/50"},
        {"AILandingZone.maxCorner", "10/20"},
        {"AILandingZone.beachDirection ZMax", ""},
        {"AILandingZone.beachDirection", "LZZMax"},
        {"AILandingZone.beachDirection Inland", ""},
        {"AILandingZone.beachDirection", "LZUndefined"},
        // A second zone of the name: both listed, the name finds the new one.
        {"AILandingZone.createLandingZone Z 1/1 2/2 7.5 2", ""},
        {"AILandingZone.createLandingZone Bay -5/-5 5/5 0 LZZMin", ""},
        {"AILandingZone.listZones", "Z 50/50 10/20 4\nZ 1/1 2/2 2\nBay -5/-5 5/5 1\n"},
        {"AILandingZone.activeZone Z", "Z"},
        {"AILandingZone.minCorner", "1/1"},
        // A name no zone has: none active, the zone properties gone.
        {"AILandingZone.activeZone Nowhere", ""},
        {"AILandingZone.activeZone", ""},
        {"AILandingZone.minCorner", kUnknown},
        {"AILandingZone.beachDirection", kUnknown},
        // Names the console could not read back make nothing.
        {"AILandingZone.createLandingZone 0123456789012345678901234567890123456789012345678901234567890123 0/0 "
         "1/1 0 LZXMin",
         ""},
        {"AILandingZone.createLandingZone \"two words\" 0/0 1/1 0 LZXMin", ""},
        {"AILandingZone.activeZone", ""},
    };
    runSteps(f.h, std::begin(steps), std::end(steps));
    LandingZoneManager& zones = *LandingZoneManager::getInstance();
    // An ASSERT, because zone 1 is read next. The three are the two zones named Z and Bay; the two
    // lines with refused names added none.
    ASSERT_EQ(zones.getZoneCount(), 3);
    // The float given at creation is kept.
    EXPECT_EQ(zones.getZone(1)->getHeight(), 7.5f);
    // A repeated zone name is accepted, unlike a repeated strategy or condition name. The newer
    // zone hides the older one from lookups by name, while the older one stays in the list at
    // index 0 with its edited corner.
    EXPECT_EQ(zones.findZone("Z"), zones.getZone(1));
}

} // namespace
} // namespace ai
