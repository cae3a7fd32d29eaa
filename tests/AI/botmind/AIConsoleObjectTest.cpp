// The AI console object on a level with bots: adding bots (the checks made
// before the game makes a player), the central AI object made once, the
// modifier sets and their report, the settings report, the vehicle
// configuration it hands to the settings, orders, and the interpreter
// registry.

#include "AI/AIBotActionPlan/BAPStatementType.h"
#include "AI/AIBotActionPlan/LookMode.h"
#include "AI/AIBotBehaviourPattern/BehaviourBuilder.h"
#include "AI/AIBotBehaviourPattern/BehaviourRegistry.h"
#include "AI/AIBotBehaviourPattern/MoveToOrder.h"
#include "AI/AIBotBehaviourPattern/PatrolOrder.h"
#include "AI/Console/AIConsole.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/InterpreterTable.h"
#include "AI/Main/AISettings.h"
#include "BotManagerFixtures.h"
#include "SensingFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ai {
namespace {

using test::BotLevel;

// Builds scripted behaviours around the pattern "PTScripted".
class ScriptedBuilder final : public BehaviourBuilder {
public:
    Behaviour* build(int index, const std::string&, int level, UrgencyCurve* curve,
                     BehaviourWeights modifiers) const override
    {
        return new test::ScriptedBehaviour(index, level, behaviourSlotCount(), std::move(modifiers), curve);
    }
    bool accepts(const std::string& pattern) const override { return pattern == "PTScripted"; }
};

// A level of the co-op kind: settings with four behaviour slots and the
// soldier's vehicle type, the behaviour registry with named behaviours,
// and the console object.
class ConsoleLevel {
public:
    ConsoleLevel() : level(4)
    {
        registry.setBehaviour(0, "Idle");
        registry.setBehaviour(1, "Attack");
        registry.setBehaviour(2, "Fire");
        registry.createUCConstant("C", 1.0f);
    }
    ~ConsoleLevel() { delete AIMain::instance(); }
    ConsoleLevel(const ConsoleLevel&) = delete;
    ConsoleLevel& operator=(const ConsoleLevel&) = delete;

    int playerCalls() const
    {
        return static_cast<int>(std::count_if(level.engine.effector.calls.begin(), level.engine.effector.calls.end(),
                                              [](const std::string& c) { return c.rfind("player ", 0) == 0; }));
    }

    BotLevel level;
    BehaviourRegistry registry;
    AIConsole console;
};

TEST(AIConsoleObject, AddBotChecksSideKitAndSetBeforeThePlayerIsMade)
{
    ConsoleLevel f;
    // Without the central AI object nothing is added.
    EXPECT_EQ(f.console.addBot("Al", 1, "A", "NoEquipment"), -1);
    f.console.init(0);
    AIMain* main = AIMain::instance();
    ASSERT_NE(main, nullptr);
    f.console.createBehaviourModifiers("A");
    f.level.addPlayer(5, 1);
    f.level.addPlayer(6, 2);
    f.level.engine.effector.nextPlayers = {5, 6};

    struct Refusal {
        const char* what;
        int team;
        const char* set;
        const char* equipment;
    };
    const Refusal refusals[] = {
        {"team 3", 3, "A", "NoEquipment"},
        {"team -1", -1, "A", "NoEquipment"},
        {"unknown set", 1, "B", "NoEquipment"},
        {"unknown kit", 1, "A", "sample_kit"},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(f.console.addBot("Al", r.team, r.set, r.equipment), -1);
        EXPECT_EQ(f.playerCalls(), 0);
    }
    EXPECT_EQ(f.level.environment.nameLookups, 1);
    EXPECT_EQ(main->getBotManager().getBotCount(), 0);

    // "NoEquipment" looks up no kit; the bots are numbered from 0.
    EXPECT_EQ(f.console.addBot("Al", 1, "A", "NoEquipment"), 0);
    EXPECT_EQ(f.console.addBot("Bo", 2, "A", "NoEquipment"), 1);
    EXPECT_EQ(f.level.environment.nameLookups, 1);
    EXPECT_EQ(f.level.engine.effector.calls.front(), "player 5 Al");
    EXPECT_EQ(f.playerCalls(), 2);
    // The game made no further player: refused.
    EXPECT_EQ(f.console.addBot("Cy", 1, "A", "NoEquipment"), -1);

    // A second init keeps the central AI object and its bots.
    f.console.init(0);
    EXPECT_EQ(AIMain::instance(), main);
    EXPECT_EQ(main->getBotManager().getBotCount(), 2);
}

// A script line's bot: the game has only just made its player, who has no
// soldier yet. The bot joins on the line's side and waits for its side to
// spawn it; beyond the maximum it is refused and the game removes the player
// it made.
TEST(AIConsoleObject, AddBotForAPlayerNotYetSpawnedJoinsOnItsSideToSpawnLater)
{
    ConsoleLevel f;
    f.level.settings.setMaxNBots(1);
    f.console.init(0);
    AIMain* main = AIMain::instance();
    ASSERT_NE(main, nullptr);
    f.console.createBehaviourModifiers("A");
    f.level.addPlayer(5, 0).vehicle = nullptr;
    f.level.addPlayer(6, 0).vehicle = nullptr;
    f.level.engine.effector.nextPlayers = {5, 6};

    EXPECT_EQ(f.console.addBot("Al", 2, "A", "NoEquipment"), 0);
    Bot* bot = main->getBotManager().getBotByPlayerId(5);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->getTeam(), 2);
    EXPECT_EQ(f.level.factory.getAIPlayer(5)->getTeam(), 2);
    EXPECT_EQ(bot->getVehicleHandle(), -1);
    EXPECT_EQ(main->getBotManager().getBotCount(), 1);

    EXPECT_EQ(f.console.addBot("Bo", 2, "A", "NoEquipment"), -1);
    EXPECT_EQ(main->getBotManager().getBotByPlayerId(6), nullptr);
    const auto& calls = f.level.engine.effector.calls;
    EXPECT_NE(std::find(calls.begin(), calls.end(), "remove 6"), calls.end());
    EXPECT_EQ(std::find(calls.begin(), calls.end(), "remove 5"), calls.end());
}

TEST(AIConsoleObject, BotsShareTheirSetAndWritesStayWithinItsLength)
{
    ConsoleLevel f;
    f.console.init(0);
    f.console.createBehaviourModifiers("A");
    f.console.setBehaviourModifier("Attack", 2.0f);
    const AIConsole::ModifierSet set = f.console.findModifierSet("A");
    ASSERT_EQ(set->size(), 4u);
    // A behaviour named after the set was made lies beyond it: it reads 0.0
    // and a write changes nothing.
    f.registry.setBehaviour(7, "Late");
    f.console.setBehaviourModifier("Late", 5.0f);
    EXPECT_EQ(f.console.getBehaviourModifier("Late"), 0.0f);
    EXPECT_EQ(set->size(), 4u);
    // The settings hold the same array: a later write reaches them.
    f.console.setBasicBotWeights("A");
    ASSERT_NE(globalBehaviourModifiers(), nullptr);
    f.console.setBehaviourModifier("Attack", 3.0f);
    EXPECT_EQ((*globalBehaviourModifiers())[1], 3.0f);
    EXPECT_TRUE(f.console.setStandardPersonality("A", 3));
    EXPECT_FALSE(f.console.setStandardPersonality("A", 4));
    EXPECT_FALSE(f.console.setStandardPersonality("Z", 0));
    EXPECT_EQ(f.level.settings.getStandardPersonality(3).get(), set.get());
    f.console.setVehicleMods("Infantery", "A");
    f.console.setVehicleMods("Tank", "A");
    EXPECT_EQ(f.level.settings.getVehicleMods(0).get(), set.get());
}

TEST(AIConsoleObject, ModifierSetsAndTheirReport)
{
    ConsoleLevel f;
    // No active set: writes change nothing, reads answer 0 and the report is
    // empty.
    f.console.setBehaviourModifier("Attack", 1.0f);
    EXPECT_EQ(f.console.getBehaviourModifier("Attack"), 0.0f);
    EXPECT_EQ(f.console.listBehaviourModifiers(), "");
    EXPECT_EQ(f.console.getActiveBehaviourModifiers(), "");

    f.console.createBehaviourModifiers("A");
    f.console.setBehaviourModifier("Attack", 1.5f);
    f.console.createBehaviourModifiers("B");
    EXPECT_EQ(f.console.getActiveBehaviourModifiers(), "B");
    // Making A again changes nothing: B stays active, A keeps its value.
    f.console.createBehaviourModifiers("A");
    EXPECT_EQ(f.console.getActiveBehaviourModifiers(), "B");
    EXPECT_EQ(f.console.getBehaviourModifier("Attack"), 0.0f);
    f.console.setActiveBehaviourModifiers("Z");
    EXPECT_EQ(f.console.getActiveBehaviourModifiers(), "B");
    f.console.setActiveBehaviourModifiers("A");
    EXPECT_EQ(f.console.getBehaviourModifier("Attack"), 1.5f);
    EXPECT_EQ(f.console.getBehaviourModifier("Unknown"), 0.0f);
    // One line per behaviour slot; the unnamed fourth reads 0.
    EXPECT_EQ(f.console.listBehaviourModifiers(), "Idle = 0.000000\nAttack = 1.500000\nFire = 0.000000\n"
                                                  " = 0.000000\n");
    // Names the console could not keep are refused.
    f.console.createBehaviourModifiers("");
    f.console.createBehaviourModifiers(std::string(64, 'x'));
    EXPECT_EQ(f.console.getNumberOfModifierSets(), 2);
    // clear drops them all.
    EXPECT_TRUE(f.console.clear());
    EXPECT_EQ(f.console.getActiveBehaviourModifiers(), "");
    EXPECT_EQ(f.console.findModifierSet("A"), nullptr);
}

TEST(AIConsoleObject, ShowAISettingsReportsEveryVehicleTypesBehaviours)
{
    {
        test::ScriptedWorld world;
        AISettings settings;
        BehaviourRegistry registry;
        AIConsole console;
        // No vehicle types: exactly four lines.
        EXPECT_EQ(console.showAISettings(), "Number of vehicle types: 0\n"
                                            "Maximum number of bots: -1\n"
                                            "Number of behaviours: 0\n"
                                            "World size (x,z): (0, 0)\n");
    }
    ConsoleLevel f;
    f.level.settings.setVehicle("Jeep");
    f.console.createBehaviourModifiers("A");
    f.registry.addBuilder("BBTest", std::make_unique<ScriptedBuilder>());
    f.console.setVehicleBehaviour("Jeep", "Attack", "BBTest", "PTScripted", 1, "C", "A");
    EXPECT_EQ(f.console.showAISettings(), "Number of vehicle types: 2\n"
                                          "Maximum number of bots: 4\n"
                                          "Number of behaviours: 4\n"
                                          "World size (x,z): (0, 0)\n"
                                          "Vehicle 'Infantery'\n{\n"
                                          "  Idle, HasGenerator=FALSE\n"
                                          "  Attack, HasGenerator=FALSE\n"
                                          "  Fire, HasGenerator=FALSE\n"
                                          "  , HasGenerator=FALSE\n"
                                          "Vehicle 'Jeep'\n{\n"
                                          "  Idle, HasGenerator=FALSE\n"
                                          "  Attack, HasGenerator=TRUE\n"
                                          "  Fire, HasGenerator=FALSE\n"
                                          "  , HasGenerator=FALSE\n");
}

TEST(AIConsoleObject, VehicleBehavioursAreOwnedByTheSettingsAndNeedTheBotMaximum)
{
    ConsoleLevel f;
    f.registry.addBuilder("BBTest", std::make_unique<ScriptedBuilder>());
    f.console.createBehaviourModifiers("A");
    f.level.settings.setMaxNBots(-1);
    f.console.setVehicleBehaviour("Infantery", "Attack", "BBTest", "PTScripted", 1, "C", "A");
    f.console.setVehicleDefaultBehaviour("Infantery", "Attack");
    EXPECT_EQ(f.level.settings.getBehaviourEntry(0, 1), nullptr);
    EXPECT_EQ(f.level.settings.getDefaultBehaviour(0, 1), 0);
    f.level.settings.setMaxNBots(4);

    struct ConfigLine {
        const char* what;
        const char* vehicle;
        const char* behaviour;
        const char* builder;
        const char* set;
    };
    const ConfigLine refused[] = {
        {"unknown vehicle", "Tank", "Attack", "BBTest", "A"},
        {"unknown set", "Infantery", "Attack", "BBTest", "Z"},
        {"unknown behaviour", "Infantery", "Run", "BBTest", "A"},
        {"unknown builder", "Infantery", "Attack", "BBNone", "A"},
        {"NULL without a behaviour of that name", "Infantery", "NULL", "BBTest", "A"},
    };
    for (const ConfigLine& l : refused) {
        SCOPED_TRACE(l.what);
        f.console.setVehicleBehaviour(l.vehicle, l.behaviour, l.builder, "PTScripted", 1, "C", l.set);
        EXPECT_EQ(f.level.settings.getNumberOfOwnedBehaviours(), 0);
    }
    f.console.setVehicleBehaviour("Infantery", "Attack", "BBTest", "PTScripted", 1, "C", "A");
    Behaviour* first = f.level.settings.getBehaviourEntry(0, 1);
    ASSERT_NE(first, nullptr);
    // A replacement stays owned beside the first, which bots may still use.
    f.console.setVehicleBehaviour("Infantery", "Attack", "BBTest", "PTScripted", 1, "C", "A");
    EXPECT_NE(f.level.settings.getBehaviourEntry(0, 1), first);
    EXPECT_EQ(f.level.settings.getNumberOfOwnedBehaviours(), 2);
    f.console.setVehicleDefaultBehaviour("Infantery", "Attack");
    EXPECT_EQ(f.level.settings.getCurrentBehaviourEntry(0), f.level.settings.getBehaviourEntry(0, 1));
}

TEST(AIConsoleObject, OrdersReachTheBotOfTheIndex)
{
    ConsoleLevel f;
    f.console.init(0);
    f.console.createBehaviourModifiers("A");
    f.level.addPlayer(5, 1);
    f.level.engine.effector.nextPlayers = {5};
    ASSERT_EQ(f.console.addBot("Al", 1, "A", "NoEquipment"), 0);
    Bot* bot = BotManager::instance()->getBotChecked(0);
    ASSERT_NE(bot, nullptr);

    // Patrols take the points the count names; five points are three.
    f.console.botSetWaypointsPatrol(0, 4.0f, 5, math::Vec3(1, 0, 1), math::Vec3(2, 0, 2), math::Vec3(3, 0, 3));
    auto* patrol = dynamic_cast<PatrolOrder*>(bot->getWaypointOrder());
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->getPointCount(), 4);
    f.console.botSetWaypointsPatrol(0, 4.0f, 2, math::Vec3(1, 0, 1), math::Vec3(2, 0, 2), math::Vec3());
    patrol = dynamic_cast<PatrolOrder*>(bot->getWaypointOrder());
    ASSERT_NE(patrol, nullptr);
    EXPECT_EQ(patrol->getPointCount(), 3);
    // A count of 0 is refused and keeps the order.
    f.console.botSetWaypointsPatrol(0, 4.0f, 0, math::Vec3(), math::Vec3(), math::Vec3());
    EXPECT_EQ(bot->getWaypointOrder(), patrol);
    // A soldier is not flying: botFlyTo does nothing, botMoveTo gives a
    // ground route.
    f.console.botFlyTo(0, 1, 2, 3, math::Vec3(9, 0, 9));
    EXPECT_EQ(bot->getWaypointOrder(), patrol);
    f.console.botMoveTo(5.0f, math::Vec3(9, 0, 9), 0);
    ASSERT_NE(bot->getWaypointOrder(), nullptr);
    EXPECT_EQ(bot->getWaypointOrder()->getKind(), WOKRoute);
    // No bot of the index: nothing.
    f.console.botMoveTo(5.0f, math::Vec3(), 7);
    f.console.botSetWaypointsPatrol3d(-1, 4.0f, 1, math::Vec3(), math::Vec3(), math::Vec3());
}

TEST(AIConsoleObject, ABehaviourOrderCarriesACopyOfTheSetAndNeedsBotBehaviourAndSet)
{
    ConsoleLevel f;
    f.console.init(0);
    f.console.createBehaviourModifiers("A");
    f.console.setBehaviourModifier("Fire", 1.5f);
    f.level.addPlayer(5, 1);
    f.level.engine.effector.nextPlayers = {5};
    ASSERT_EQ(f.console.addBot("Al", 1, "A", "NoEquipment"), 0);
    Bot* bot = BotManager::instance()->getBotChecked(0);
    ASSERT_NE(bot, nullptr);
    EXPECT_EQ(bot->getBehaviourOrder(), nullptr);

    f.console.botGiveOrder(0, "Fire", "A");
    const BehaviourOrder* order = bot->getBehaviourOrder();
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(order->behaviour, 2);
    ASSERT_EQ(static_cast<int>(order->weights.size()), f.level.settings.getMaxNumberOfBehaviours());
    EXPECT_EQ(order->weights[2], 1.5f);
    // A copy: a later write to the set does not reach the order.
    f.console.setBehaviourModifier("Fire", 0.25f);
    EXPECT_EQ(order->weights[2], 1.5f);

    // No such behaviour, set or bot: the order held stays.
    f.console.botGiveOrder(0, "Missing", "A");
    f.console.botGiveOrder(0, "Idle", "Missing");
    f.console.botGiveOrder(3, "Idle", "A");
    EXPECT_EQ(bot->getBehaviourOrder(), order);
    // A new order replaces the old one.
    f.console.botGiveOrder(0, "Idle", "A");
    ASSERT_NE(bot->getBehaviourOrder(), nullptr);
    EXPECT_EQ(bot->getBehaviourOrder()->behaviour, 0);
}

TEST(AIConsoleObject, SensingDebugSwitchesEveryBotsAgentAndTheDrawingOnlyWhenThereAreBots)
{
    ConsoleLevel f;
    f.console.init(0);
    f.console.sensingAgentDebug();
    EXPECT_FALSE(f.level.settings.getDebugSwitch());

    f.console.createBehaviourModifiers("A");
    f.level.addPlayer(5, 1);
    f.level.addPlayer(6, 2);
    f.level.engine.effector.nextPlayers = {5, 6};
    ASSERT_EQ(f.console.addBot("Al", 1, "A", "NoEquipment"), 0);
    ASSERT_EQ(f.console.addBot("Bo", 2, "A", "NoEquipment"), 1);
    Bot* first = BotManager::instance()->getBotChecked(0);
    Bot* second = BotManager::instance()->getBotChecked(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // The first bot has an agent; the second has none and is still counted.
    test::ScriptedSensingWorld world;
    SensingAgent agent(*first, world);
    SensingAgent* before = first->getSensingAgent();
    first->setSensingAgent(&agent);
    EXPECT_FALSE(agent.isDebug());
    f.console.sensingAgentDebug();
    EXPECT_TRUE(agent.isDebug());
    EXPECT_TRUE(f.level.settings.getDebugSwitch());
    first->setSensingAgent(before);
}

TEST(AIConsoleObject, TheRegistryHandsItsInterpretersAndModesToVehicleTypes)
{
    ConsoleLevel f;
    EXPECT_EQ(f.console.getInterpreterNames().size(), 31u);
    EXPECT_EQ(f.console.getPatternNames(), (std::vector<std::string>{"MouseFreeLook", "Null", "Soldier", "Turret"}));
    StatementInterpreter* tank = f.console.findInterpreter("TankResetControls");
    StatementInterpreter* car = f.console.findInterpreter("CarResetControls");
    ASSERT_NE(tank, nullptr);
    ASSERT_NE(car, nullptr);
    const auto slot = [&f] {
        InterpreterTable* table = f.level.settings.getInterpreterTable(0);
        return table ? table->getInterpreter(BAPSTResetControls) : nullptr;
    };
    // The first interpreter of a type stays.
    f.console.addInterpreterEntry("Infantery", "TankResetControls");
    f.console.addInterpreterEntry("Infantery", "CarResetControls");
    EXPECT_EQ(slot(), tank);
    // Removing another one keeps it; removing it frees the slot.
    f.console.removeInterpreterEntry("Infantery", "CarResetControls");
    EXPECT_EQ(slot(), tank);
    f.console.activateDefaultInterpreter("Infantery", BAPSTResetControls);
    EXPECT_EQ(slot(), tank);
    f.console.removeInterpreterEntry("Infantery", "TankResetControls");
    EXPECT_EQ(slot(), nullptr);
    f.console.addInterpreterEntry("Infantery", "CarResetControls");
    EXPECT_EQ(slot(), car);
    // Names without the registry's spelling, and unknown vehicle types, add
    // nothing.
    f.console.addInterpreterEntry("Tank", "TankResetControls");
    f.console.addInterpreterEntry("Infantery", "InfantryResetControls");
    EXPECT_EQ(f.level.settings.getInterpreterTable(1), nullptr);
    EXPECT_EQ(f.console.findInterpreter("InfantryResetControls"), nullptr);

    // Look/aim modes: the first given stays; an unknown null pattern hands
    // none.
    f.console.addSensingAgentPattern("Infantery", "Soldier");
    f.console.addSensingAgentPattern("Infantery", "Turret");
    f.console.addSensingAgentPattern("Infantery", "Walk");
    EXPECT_EQ(f.level.settings.getSensingAgentPattern(0), f.console.findPattern("Soldier"));
    f.console.setSensingAgentNullPattern("Soldier");
    EXPECT_EQ(f.level.settings.getDefaultLookMode(), f.console.findPattern("Soldier"));
    f.console.setSensingAgentNullPattern("Walk");
    EXPECT_EQ(f.level.settings.getDefaultLookMode(), nullptr);
}

TEST(AIConsoleObject, TheRegistryHoldsEveryInterpreterForItsStatementType)
{
    ConsoleLevel f;
    struct Entry {
        const char* name;
        int type;
    };
    const Entry table[] = {
        {"TankMoveTo", BAPSTMoveTo},          {"TankMoveToObject", BAPSTMoveToObject},
        {"TankResetControls", BAPSTResetControls}, {"CarMoveTo", BAPSTMoveTo},
        {"CarMoveToObject", BAPSTMoveToObject}, {"CarResetControls", BAPSTResetControls},
        {"PlaneMoveTo", BAPSTMoveTo},         {"PlaneMoveToObject", BAPSTMoveToObject},
        {"PlaneAimAt", BAPSTAimAt},           {"PlaneResetControls", BAPSTResetControls},
        {"InfanteryMoveTo", BAPSTMoveTo},     {"InfanteryMoveToObject", BAPSTMoveToObject},
        {"InfanteryResetControls", BAPSTResetControls}, {"Trigger", BAPSTTrigger},
        {"TriggerContinously", BAPSTTriggerContinously}, {"MouseTurretAimAt", BAPSTAimAt},
        {"MouseTurretLookAt", BAPSTLookAt},   {"Sense", BAPSTSense},
        {"SoldierPose", BAPSTSoldierPose},    {"InfoWrapper", BAPSTInfoWrapper},
        {"HeliMoveTo", BAPSTMoveTo},          {"HeliMoveToObject", BAPSTMoveToObject},
        {"HeliAimAt", BAPSTAimAt},            {"HeliResetControls", BAPSTResetControls},
        {"HeliMoveAwayFromObject", BAPSTMoveAwayFromObject}, {"MechResetControls", BAPSTResetControls},
        {"MechMoveTo", BAPSTMoveTo},          {"MechMoveToObject", BAPSTMoveToObject},
        {"AirTransportMoveTo", BAPSTMoveTo},  {"FloatingTankMoveTo", BAPSTMoveTo},
        {"FloatingTankMoveToObject", BAPSTMoveToObject},
    };
    std::vector<std::string> names;
    std::vector<StatementInterpreter*> distinct;
    for (const Entry& e : table) {
        StatementInterpreter* found = f.console.findInterpreter(e.name);
        ASSERT_NE(found, nullptr) << e.name;
        EXPECT_EQ(found->getStatementType(), e.type) << e.name;
        EXPECT_EQ(std::count(distinct.begin(), distinct.end(), found), 0) << e.name;
        distinct.push_back(found);
        names.push_back(e.name);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(f.console.getInterpreterNames(), names);
}

TEST(AIConsoleObject, OnePublishedConsoleAndTheThresholdSpeed)
{
    test::ScriptedWorld world;
    {
        AIConsole console;
        AIConsole second;
        EXPECT_EQ(AIConsole::instance(), &console);
        console.setThresholdSpeed(5.0f);
        EXPECT_EQ(console.getThresholdSpeed(), -1.0f);
        EXPECT_EQ(console.getBehaviour(0), "");
        EXPECT_EQ(console.addUnspawnedBot("Al", "A"), -1);
    }
    EXPECT_EQ(AIConsole::instance(), nullptr);
}

} // namespace
} // namespace ai
