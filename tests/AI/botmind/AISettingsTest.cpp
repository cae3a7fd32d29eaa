// The AI settings: the values of a fresh and of a reset store, the vehicle,
// group, material and behaviour tables, the bot names, and the refusals of
// values the scripts may get wrong.

#include "AI/Main/AIRandomGenerator.h"
#include "AI/Main/AISettings.h"
#include "AI/Main/InterpreterTable.h"
#include "AI/Main/MaterialCostTable.h"
#include "ScriptedWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace ai {
namespace {

// Drives an AISettings store beside a scripted world and checks both what the setters return and
// what the getters give afterwards. Each TEST_F gets its own world and store, so vehicle indices
// start at 0, and within a test the steps build on each other: a name is registered, then looked
// up, changed or refused. Scalars, read and expectScalars take and compare a snapshot of the plain
// values, while expectedBotNameOrder works out the name order separately from the same seed. Some
// effects are checked outside the store, in the world's effector and in the global behaviour
// functions.
class AISettingsTest : public ::testing::Test {
protected:
    // Declared before the settings, so the world is built first and destroyed last. The bot skill
    // calls go through to it.
    test::ScriptedWorld world;
    AISettings settings;
};

// The tests fill this by position, so the order of the members is part of every expected list.
// Swapping two of the same type would still compile and compare the wrong values.
struct Scalars {
    int maxBots, autoControllers, behaviours, grid, sides;
    bool includeHumans, respawn, debug, autoSpawn, overrideMenu;
    float ignoreCommander, view, statsView, cloaked, saiFrequency;
};

// The getters must stand in the order of the members of Scalars, since the result is filled by
// position.
Scalars read(AISettings& s)
{
    return {s.getMaxNBots(),
            s.getMaxNAutoControllers(),
            s.getMaxNumberOfBehaviours(),
            s.getInformationGridDimension(),
            s.getNSides(),
            s.getMaxBotsIncludeHumans(),
            s.isRespawnAllowed(),
            s.getDebugSwitch(),
            s.getAutoSpawnBots(),
            s.getOverrideMenuSettings(),
            s.getIgnoreCommanderDistance(),
            s.getViewDistance(),
            s.getStatsViewDistance(),
            s.getDiscoverCloakedEnemiesDistance(),
            s.getSAIUpdateFrequency()};
}

// Compares field by field so that a failure names the setting. The floats are compared exactly,
// and a stored NaN would fail too, because NaN is not equal to itself.
void expectScalars(const Scalars& got, const Scalars& want)
{
    EXPECT_EQ(got.maxBots, want.maxBots);
    EXPECT_EQ(got.autoControllers, want.autoControllers);
    EXPECT_EQ(got.behaviours, want.behaviours);
    EXPECT_EQ(got.grid, want.grid);
    EXPECT_EQ(got.sides, want.sides);
    EXPECT_EQ(got.includeHumans, want.includeHumans);
    EXPECT_EQ(got.respawn, want.respawn);
    EXPECT_EQ(got.debug, want.debug);
    EXPECT_EQ(got.autoSpawn, want.autoSpawn);
    EXPECT_EQ(got.overrideMenu, want.overrideMenu);
    EXPECT_EQ(got.ignoreCommander, want.ignoreCommander);
    EXPECT_EQ(got.view, want.view);
    EXPECT_EQ(got.statsView, want.statsView);
    EXPECT_EQ(got.cloaked, want.cloaked);
    EXPECT_EQ(got.saiFrequency, want.saiFrequency);
}

TEST_F(AISettingsTest, FreshAndResetValues)
{
    // These are the values before any setter ran. Several differ from those after a reset below,
    // such as the view distance, -1 here and 600 there.
    expectScalars(read(settings), {-1, 0, 0, 32, 0, true, true, false, false, false, 30.0f, -1.0f, 300.0f, 0.0f, 35.0f});
    EXPECT_EQ(settings.getConstantEight(), 8);
    EXPECT_EQ(settings.getConstantTwo(), 2);
    EXPECT_FALSE(settings.getConstantFalse());
    const float table[] = {1.0f, 3.0f, 8.0f, 15.0f, 10.0f, 12.0f, 0.0f, 0.0f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(settings.getFloatTable()[i], table[i]);
        EXPECT_EQ(settings.getFloat(i), table[i]);
    }
    // Indices outside 0 to 7 give 0. Entries 6 and 7 hold 0 as well, so a 0 alone does not tell a
    // bad index from a stored value.
    EXPECT_EQ(settings.getFloat(8), 0.0f);
    EXPECT_EQ(settings.getFloat(-1), 0.0f);

    // Every scalar changed, then reset: some go back, some stay.
    ASSERT_TRUE(settings.setMaxNBots(12));
    ASSERT_TRUE(settings.setMaxNAutoControllers(3));
    ASSERT_TRUE(settings.setMaxNumberOfBehaviours(20));
    ASSERT_TRUE(settings.setInformationGridDimension(64));
    ASSERT_TRUE(settings.setNSides(2));
    settings.maxBotsIncludeHumans(false);
    settings.setRespawnAllowed(false);
    settings.setDebugSwitch(true);
    settings.autoSpawnBots(true);
    settings.overrideMenuSettings(true);
    ASSERT_TRUE(settings.setIgnoreCommanderDistance(50.0f));
    ASSERT_TRUE(settings.setViewDistance(700.0f));
    ASSERT_TRUE(settings.setStatsViewDistance(100.0f));
    // This setter returns the distance now in force instead of a success flag, so it is checked by
    // value.
    EXPECT_EQ(settings.setDiscoverCloakedEnemiesDistance(9.0f), 9.0f);
    ASSERT_TRUE(settings.setSAIUpdateFrequency(4.0f));
    // The value comes first and the side second: this gives side 1 the value 5, which the reset
    // takes back to 0.
    ASSERT_TRUE(settings.setSideValue(5, 1));
    ASSERT_GE(settings.setVehicle("Tank"), 0);
    // The equipment is given by vehicle name and kept as a type index. Tank was registered just
    // above as the first type, so the index is 0.
    ASSERT_TRUE(settings.setManDownEquipment("Tank"));
    EXPECT_EQ(settings.getManDownVehicleType(), 0);
    // Only the address of this local is used, as the key under which the personality is stored.
    int marker = 0;
    settings.setPersonality(&marker, 3);
    EXPECT_EQ(settings.getPersonality(&marker), 3);
    EXPECT_EQ(settings.addInterpreterEntry("Walk"), 0);

    EXPECT_TRUE(settings.reset());
    // Three groups show here. The bot limits, grid, sides, respawn, debug and auto spawn return to
    // their fresh values. Include humans, the menu override, the commander distance and the
    // cloaked distance keep what was set. The view distance, stats distance and SAI frequency take
    // values of their own: 700 becomes 600, 100 becomes 512 and 4 becomes 2, none of them the
    // fresh value.
    expectScalars(read(settings), {-1, 0, 0, 32, 0, false, true, false, false, true, 50.0f, 600.0f, 512.0f, 9.0f, 2.0f});
    EXPECT_EQ(behaviourCount(), 0);
    EXPECT_EQ(settings.getSideValue(1), 0);
    EXPECT_EQ(settings.getVehicleTypeIndex("Tank"), -1);
    EXPECT_EQ(settings.getNumberOfVehicleTypes(), 0);
    EXPECT_EQ(settings.getManDownVehicleType(), -1);
    EXPECT_EQ(settings.getPersonality(&marker), 0);
    EXPECT_TRUE(settings.getPersonalityMap().empty());
    EXPECT_EQ(settings.getInterpreterEntry("Walk"), -1);
    // The next vehicle registered is index 0 again.
    EXPECT_EQ(settings.setVehicle("Jeep"), 0);
}

TEST_F(AISettingsTest, OutOfRangeValuesAreRefusedAndChangeNothing)
{
    // NaN makes every ordered comparison false, so a range check has to be written with it in
    // mind. The infinities test the other values that are not finite.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Taken before the refused calls, so that one comparison at the end shows that none of them
    // changed a scalar.
    const Scalars before = read(settings);
    EXPECT_FALSE(settings.setMaxNBots(-2));
    EXPECT_FALSE(settings.setMaxNBots(255));
    EXPECT_FALSE(settings.setMaxNAutoControllers(-1));
    EXPECT_FALSE(settings.setMaxNAutoControllers(255));
    EXPECT_FALSE(settings.setMaxNumberOfBehaviours(256));
    EXPECT_FALSE(settings.setMaxNumberOfBehaviours(-1));
    EXPECT_FALSE(settings.setInformationGridDimension(0));
    EXPECT_FALSE(settings.setInformationGridDimension(257));
    EXPECT_FALSE(settings.setNSides(3));
    EXPECT_FALSE(settings.setNSides(-1));
    EXPECT_FALSE(settings.setViewDistance(nan));
    EXPECT_FALSE(settings.setStatsViewDistance(inf));
    EXPECT_FALSE(settings.setIgnoreCommanderDistance(-inf));
    EXPECT_FALSE(settings.setSAIUpdateFrequency(nan));
    // A refusal here shows as the old distance coming back, 0 in a fresh store, and not as false.
    EXPECT_EQ(settings.setDiscoverCloakedEnemiesDistance(nan), 0.0f);
    EXPECT_FALSE(settings.setSideValue(1, 3));
    EXPECT_FALSE(settings.setStandardPersonality(nullptr, 4));
    settings.setBotSkill(nan);
    // The refused skill must not reach the game either: the effector records the skills it is
    // sent, and its list stays empty.
    EXPECT_TRUE(world.effector.skills.empty());
    expectScalars(read(settings), before);
    // The edges are taken.
    EXPECT_TRUE(settings.setMaxNBots(254));
    // -1 is the lowest value taken and also the fresh one, so the bot limit runs from -1 to 254.
    EXPECT_TRUE(settings.setMaxNBots(-1));
    EXPECT_TRUE(settings.setMaxNumberOfBehaviours(255));
    EXPECT_EQ(behaviourCount(), 255);
    EXPECT_TRUE(settings.setInformationGridDimension(256));
}

TEST_F(AISettingsTest, VehicleTypesGroupsAndClusterMappings)
{
    EXPECT_EQ(settings.setVehicle("Tank"), 0);
    EXPECT_EQ(settings.setVehicle("Infantery"), 1);
    // A second registration of a name gives -1, not the index it already has. Code that wants that
    // index has to use getVehicleTypeIndex.
    EXPECT_EQ(settings.setVehicle("Tank"), -1);
    EXPECT_EQ(settings.setVehicle(""), -1);
    // Names may have at most 63 characters: 64 are refused, 63 are taken. The refusals use up no
    // index, so the next type gets 2.
    EXPECT_EQ(settings.setVehicle(std::string(64, 'x')), -1);
    EXPECT_EQ(settings.setVehicle(std::string(63, 'x')), 2);
    EXPECT_EQ(settings.getNumberOfVehicleTypes(), 3);
    EXPECT_EQ(settings.getVehicle(1), "Infantery");
    EXPECT_EQ(settings.getVehicle(3), "");
    EXPECT_EQ(settings.getVehicle(-1), "");
    EXPECT_EQ(settings.getVehicleTypeIndex("Boat"), -1);

    // Cluster mappings: -1 until set; unknown names change nothing.
    EXPECT_EQ(settings.getClusterMappingIndex(0), -1);
    EXPECT_EQ(settings.getVehicleClusterMapping("Tank"), "");
    EXPECT_TRUE(settings.setVehicleClusterMapping("Tank", "Infantery"));
    EXPECT_FALSE(settings.setVehicleClusterMapping("Boat", "Tank"));
    EXPECT_FALSE(settings.setVehicleClusterMapping("Tank", "Boat"));
    EXPECT_EQ(settings.getVehicleClusterMapping("Tank"), "Infantery");
    EXPECT_EQ(settings.getVehicleClusterMapping("Boat"), "");
    // One entry for each of the three types: type 0, Tank, maps to index 1, Infantery, and the
    // other two are still unset.
    EXPECT_EQ(settings.getClusterMappings(), (std::vector<int>{1, -1, -1}));

    // Groups.
    EXPECT_EQ(settings.createVehicleGroup("Land"), 0);
    EXPECT_EQ(settings.createVehicleGroup("Land"), -1);
    EXPECT_EQ(settings.createVehicleGroup("Air"), 1);
    // A vehicle that was never put in a group reads as group 0, so 0 does not prove that it was
    // added to Land.
    EXPECT_EQ(settings.getVehicleGroup(1), 0);
    EXPECT_EQ(settings.addVehicleToVehicleGroup("Infantery", "Air"), 1);
    EXPECT_EQ(settings.addVehicleToVehicleGroup("Boat", "Air"), -1);
    EXPECT_EQ(settings.addVehicleToVehicleGroup("Tank", "Sea"), -1);
    // The failed move to the unknown group Sea left Tank where it was.
    EXPECT_EQ(settings.getVehicleGroup(0), 0);
    EXPECT_EQ(settings.getVehicleGroup(1), 1);
    EXPECT_EQ(settings.getVehicleGroup(3), -1);
    EXPECT_EQ(settings.getVehicleGroup(-1), -1);
    EXPECT_EQ(settings.setVehicleGroupByIndex(0, "Air"), 1);
    EXPECT_EQ(settings.setVehicleGroupByIndex(0, "Sea"), -1);
    EXPECT_EQ(settings.getVehicleGroupIndex("Sea"), -1);
    EXPECT_EQ(settings.getVehicleGroupName(1), "Air");
    EXPECT_EQ(settings.getVehicleGroupName(2), "");
    EXPECT_EQ(settings.getVehicleGroupName(-1), "");
    // Starts at 2 because Land and Air hold groups 0 and 1. The loop fills the rest up to the cap,
    // so the next name must be refused.
    for (int i = 2; i < AISettings::kMaxVehicleGroups; ++i)
        ASSERT_EQ(settings.createVehicleGroup("G" + std::to_string(i)), i);
    EXPECT_EQ(settings.createVehicleGroup("OneTooMany"), -1);
}

TEST_F(AISettingsTest, TheVehicleTableStopsAtItsCap)
{
    // ASSERT stops at the first wrong index, which keeps one early failure from being repeated for
    // every later vehicle.
    for (int i = 0; i < AISettings::kMaxVehicleTypes; ++i)
        ASSERT_EQ(settings.setVehicle("V" + std::to_string(i)), i);
    EXPECT_EQ(settings.setVehicle("OneTooMany"), -1);
    EXPECT_EQ(settings.getNumberOfVehicleTypes(), AISettings::kMaxVehicleTypes);
}

TEST_F(AISettingsTest, MaterialCostsPerVehicleType)
{
    settings.setVehicle("Tank");
    // Indexed by material number, 0 to 8. A negative cost means impassable, so of these only
    // material 0 is closed to a new type.
    const float defaults[] = {-1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1000.0f, 1.0f, 1000.0f, 1.0f};
    for (int m = 0; m < 9; ++m)
        EXPECT_EQ(settings.getMaterialCostOfType(0, m), defaults[m]) << m;
    EXPECT_FALSE(settings.isMaterialPassable(0, 0));
    EXPECT_TRUE(settings.isMaterialPassable(0, 3));
    // Materials outside the table and types outside the list are impassable.
    EXPECT_FALSE(settings.isMaterialPassable(0, 9));
    EXPECT_FALSE(settings.isMaterialPassable(1, 3));
    // An unknown vehicle gives -1, the same number as an impassable material, so callers asking
    // only for the cost see no difference.
    EXPECT_EQ(settings.getMaterialCost("Boat", 3), -1.0f);
    EXPECT_EQ(settings.getMaterialCostTable(1), nullptr);

    // Any negative cost seems plain to store: -2 is kept as given, not turned into -1, and the
    // material reads as impassable below.
    EXPECT_TRUE(settings.setVehicleMaterialCost("Tank", 3, -2.0f));
    EXPECT_TRUE(settings.setVehicleMaterialCost("Tank", 0, 0.0f));
    EXPECT_FALSE(settings.setVehicleMaterialCost("Tank", 9, 5.0f));
    EXPECT_FALSE(settings.setVehicleMaterialCost("Tank", -1, 5.0f));
    EXPECT_FALSE(settings.setVehicleMaterialCost("Boat", 3, 5.0f));
    EXPECT_FALSE(settings.setVehicleMaterialCost("Tank", 4, std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(settings.getMaterialCost("Tank", 3), -2.0f);
    EXPECT_FALSE(settings.isMaterialPassable(0, 3));
    // A cost of 0 is passable.
    EXPECT_TRUE(settings.isMaterialPassable(0, 0));
    // The refused NaN left the default cost of material 4 in place.
    EXPECT_EQ(settings.getMaterialCostOfType(0, 4), 1.0f);
}

// A stand-alone interpreter that only reports the statement type it was given. The settings take
// the table slot from that type, as addInterpreter gets no type argument. No test here calls
// execute.
class TestInterpreter final : public StatementInterpreter {
public:
    explicit TestInterpreter(int type) : m_type(type) {}
    bool execute(BAPStatement&, Bot&, bool& ok, bool&) override { return ok; }
    int getStatementType() const override { return m_type; }

private:
    int m_type;
};

TEST_F(AISettingsTest, InterpreterTablesAreMadeUpToTheTypeGiven)
{
    TestInterpreter walk(7);
    TestInterpreter otherWalk(7);
    TestInterpreter last(43);
    TestInterpreter outside(44);
    EXPECT_EQ(settings.getInterpreterTable(0), nullptr);
    // This query also creates: asking about type 2 makes the tables for types 0, 1 and 2, though
    // no vehicle is registered. The null check on table 0 therefore has to come before it.
    EXPECT_TRUE(settings.isInterpreterFree(2, 7));
    ASSERT_NE(settings.getInterpreterTable(0), nullptr);
    ASSERT_NE(settings.getInterpreterTable(2), nullptr);
    EXPECT_EQ(settings.getInterpreterTable(3), nullptr);
    // The group list grew with the tables.
    EXPECT_EQ(settings.getVehicleGroup(2), 0);

    EXPECT_TRUE(settings.addInterpreter(2, &walk));
    // The slot for type 7 is already held, and the first interpreter stays. A second one does not
    // replace it.
    EXPECT_FALSE(settings.addInterpreter(2, &otherWalk));
    EXPECT_FALSE(settings.isInterpreterFree(2, 7));
    EXPECT_TRUE(settings.isInterpreterFree(1, 7));
    EXPECT_EQ(settings.getInterpreterTable(2)->getInterpreter(7), &walk);
    EXPECT_TRUE(settings.addInterpreter(2, &last));
    // Statement type 43 was the last one taken, and 44 lies outside the table. Such a type is also
    // reported as not free, so false can mean occupied or out of range.
    EXPECT_FALSE(settings.addInterpreter(2, &outside));
    EXPECT_FALSE(settings.isInterpreterFree(2, 44));
    EXPECT_FALSE(settings.isInterpreterFree(2, -1));
    // Removing another interpreter of the type keeps the entry.
    EXPECT_TRUE(settings.removeInterpreter(2, &otherWalk));
    EXPECT_EQ(settings.getInterpreterTable(2)->getInterpreter(7), &walk);
    EXPECT_TRUE(settings.removeInterpreter(2, &walk));
    EXPECT_TRUE(settings.isInterpreterFree(2, 7));
    EXPECT_FALSE(settings.removeInterpreter(2, &outside));
    // Types outside 0 to 255 make nothing.
    EXPECT_FALSE(settings.addInterpreter(256, &walk));
    EXPECT_FALSE(settings.isInterpreterFree(-1, 7));
    // The refused type 256 did not make the tables below it on the way.
    EXPECT_EQ(settings.getInterpreterTable(255), nullptr);
}

TEST_F(AISettingsTest, BehaviourTablesGrowToTheMaximumNumberOfBehaviours)
{
    // No Behaviour exists at this address. It is only stored and compared, so the test holds as
    // long as the settings do not dereference it.
    auto* walk = reinterpret_cast<Behaviour*>(0x10);
    settings.setVehicle("Tank");
    // No behaviour slots yet.
    EXPECT_FALSE(settings.setBehaviourEntry(0, 0, walk));
    ASSERT_TRUE(settings.setMaxNumberOfBehaviours(4));
    EXPECT_EQ(behaviourCount(), 4);
    // Type 3 is taken although only type 0 is registered: these tables grow to the type given, up
    // to 255. Slots are bounded by the maximum of 4, so 0 to 3 are valid.
    EXPECT_TRUE(settings.setBehaviourEntry(3, 2, walk));
    EXPECT_FALSE(settings.setBehaviourEntry(3, 4, walk));
    EXPECT_FALSE(settings.setBehaviourEntry(3, -1, walk));
    EXPECT_FALSE(settings.setBehaviourEntry(256, 0, walk));
    EXPECT_EQ(settings.getBehaviourEntry(3, 2), walk);
    EXPECT_EQ(settings.getBehaviourEntry(3, 1), nullptr);
    EXPECT_EQ(settings.getBehaviourEntry(2, 2), nullptr);
    EXPECT_EQ(settings.getBehaviourEntry(9, 2), nullptr);
    // The default behaviour slot names the current entry.
    EXPECT_EQ(settings.getCurrentBehaviourEntry(3), nullptr);
    EXPECT_TRUE(settings.setDefaultBehaviour(3, 2));
    EXPECT_EQ(settings.getCurrentBehaviourEntry(3), walk);
    EXPECT_FALSE(settings.setDefaultBehaviour(3, 4));
    // The refused slot 4 left slot 2 as the default. Passing -1 is how the default is cleared.
    EXPECT_EQ(settings.getCurrentBehaviourEntry(3), walk);
    EXPECT_TRUE(settings.setDefaultBehaviour(3, -1));
    EXPECT_EQ(settings.getCurrentBehaviourEntry(3), nullptr);
    // Integers per slot, 0 where none was set.
    EXPECT_TRUE(settings.setBehaviourInteger(1, 3, 17));
    // The integer is read back through getDefaultBehaviour, with the same vehicle type and slot.
    EXPECT_EQ(settings.getDefaultBehaviour(1, 3), 17);
    EXPECT_EQ(settings.getDefaultBehaviour(1, 0), 0);
    EXPECT_EQ(settings.getDefaultBehaviour(7, 0), 0);
    // Weights shared with the readers.
    auto weights = std::make_shared<const std::vector<float>>(std::vector<float>{1.0f, 2.0f});
    EXPECT_TRUE(settings.setVehicleMods(0, weights));
    // Unlike the behaviour entries, the weights need a registered vehicle type, and only type 0
    // exists.
    EXPECT_FALSE(settings.setVehicleMods(1, weights));
    // Comparing the shared pointers checks that the same vector comes back, not a copy with equal
    // numbers.
    EXPECT_EQ(settings.getVehicleMods(0), weights);
    EXPECT_EQ(settings.getVehicleMods(1), nullptr);
    EXPECT_TRUE(settings.setStandardPersonality(weights, 3));
    EXPECT_EQ(settings.getStandardPersonality(3), weights);
    EXPECT_EQ(settings.getStandardPersonality(0), nullptr);
    settings.setSharedFloatTable(weights);
    ASSERT_NE(globalBehaviourModifiers(), nullptr);
    EXPECT_EQ(globalBehaviourModifiers()->size(), 2u);
    // The modifiers are published through a global function, outside the fixture. Passing null
    // withdraws them, so the test does not leave its weights there.
    settings.setSharedFloatTable(nullptr);
    EXPECT_EQ(globalBehaviourModifiers(), nullptr);
}

// The keys the settings draw for a list of names from a generator seeded
// alike, and the order the names must then have: by key, a new name before
// the names already holding its key.
std::vector<std::string> expectedBotNameOrder(std::uint32_t seed, const std::vector<std::string>& names)
{
    AIRandomGenerator random;
    // The seeding calls must match those in the test, in the same order, or the draws differ.
    random.setSeed(seed);
    random.seedFromTimer();
    std::vector<std::pair<float, std::string>> entries;
    for (const std::string& name : names) {
        // Dividing by 2 to the power of 32 scales the unsigned draw to a fraction from 0 up to 1.
        const double draw = random.nextUInt() / 4294967296.0;
        // The size is read before the insertion, so 0 to 5 covers the first six names. A draw of
        // 0.5 gives key 0.2 for the first name but 0.5 for the seventh.
        const float key = static_cast<float>(entries.size() > 5 ? draw : draw / 2.5);
        // Stops at the first key that is not smaller, which puts a new name before its equals.
        // With keys 0.1, 0.2 and 0.3, a new 0.2 goes to index 1.
        auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first >= key; });
        entries.insert(at, {key, name});
    }
    std::vector<std::string> order;
    for (const auto& entry : entries)
        order.push_back(entry.second);
    return order;
}

TEST_F(AISettingsTest, BotNamesComeInKeyOrderAndGoRound)
{
    // This generator is never handed to the settings, so the test relies on its seeding reaching
    // the one they draw from.
    AIRandomGenerator random;
    random.setSeed(2024);
    random.seedFromTimer();
    std::vector<std::string> names;
    for (int i = 0; i < 12; ++i) {
        names.push_back("Bot" + std::to_string(i) + " Smith");
        ASSERT_TRUE(settings.addBotName("Bot" + std::to_string(i), "Smith"));
    }
    // Called after the names are added, so its own seeding and draws cannot come between the
    // seeding above and the draws of the settings.
    const std::vector<std::string> order = expectedBotNameOrder(2024, names);
    // The first six keys are drawn from [0, 0.4), the later ones from [0, 1).
    for (const auto& entry : settings.getBotNames())
        EXPECT_LT(entry.first, 1.0f);
    // The second round checks that the thirteenth call starts again at the first name.
    for (int round = 0; round < 2; ++round)
        for (const std::string& name : order)
            EXPECT_EQ(settings.getNextBotName(), name);
    // The joining space counts: 40 + 1 + 23 makes 64 characters and is refused, while 40 + 1 + 22
    // makes 63 and is taken.
    EXPECT_FALSE(settings.addBotName(std::string(40, 'a'), std::string(23, 'b')));
    EXPECT_TRUE(settings.addBotName(std::string(40, 'a'), std::string(22, 'b')));
}

TEST_F(AISettingsTest, TheBotNameListStopsAtItsCap)
{
    // An empty list gives an empty name, so this must run before the loop fills it.
    EXPECT_EQ(settings.getNextBotName(), "");
    for (int i = 0; i < AISettings::kMaxBotNames; ++i)
        ASSERT_TRUE(settings.addBotName("B", std::to_string(i)));
    EXPECT_FALSE(settings.addBotName("B", "last"));
    EXPECT_EQ(settings.getBotNames().size(), static_cast<std::size_t>(AISettings::kMaxBotNames));
}

TEST_F(AISettingsTest, TheBotSkillIsTheGames)
{
    world.game.botSkill = 0.65f;
    EXPECT_EQ(settings.getBotSkill(), 0.65f);
    settings.setBotSkill(0.3f);
    // Reading comes from the game, while writing goes out through the effector as one recorded
    // call.
    EXPECT_EQ(world.effector.skills, std::vector<float>{0.3f});
}

// A plain TEST, because the fixture would build its world with the default options. The options
// have to be set before the world is constructed.
TEST(AISettings, WithoutTheGameTheBotSkillIsKeptHere)
{
    test::ScriptedWorld::Options options;
    options.game = false;
    options.effector = false;
    test::ScriptedWorld world(options);
    AISettings settings;
    // With no game to ask, the settings fall back on a value of their own, 0.8 until one is set.
    EXPECT_EQ(settings.getBotSkill(), 0.8f);
    settings.setBotSkill(0.25f);
    EXPECT_EQ(settings.getBotSkill(), 0.25f);
}

} // namespace
} // namespace ai
