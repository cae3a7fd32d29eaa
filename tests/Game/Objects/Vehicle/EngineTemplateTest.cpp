// The vehicle part template module and the engine template through content
// script lines: class records, type names and engine type constants, the
// set rules of the engine's commands, its gear ratio and torque curves, its
// sound children and its save lines read back.

#include "VehiclePartTestSupport.h"

#include "Core/Vars.h"
#include "Game/Objects/GameLogicComp/ArmorTunables.h"
#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

namespace {

using game::EngineTemplate;

// Feeds content script lines to the template system and checks what they leave behind in three
// places: the typed engine template, the answer of a query line and the text of a save. Creating
// an engine makes it the active template, so the ObjectTemplate lines that follow act on it until
// another template is created or activated. Tables of inputs run against one template in sequence,
// which means a row can depend on the value the row before it left. The save tests look at the
// engine's own part of the text and finally feed a full save back in.
class EngineTemplateTest : public vehicleparttest::VehiclePartFixture {
protected:
    // Null stands for two cases, a name that is not registered and a template of another class.
    // The static_cast relies on castToClass having matched the engine class id first.
    EngineTemplate* engine(const std::string& name)
    {
        world::IObjectTemplate* t = templates->findTemplate(name);
        return t ? static_cast<EngineTemplate*>(t->castToClass(game::kClassIdEngineTemplate)) : nullptr;
    }
    // The template's own lines: what follows the rotational bundle's.
    std::string ownLines(const std::string& name)
    {
        const std::string all = save(name);
        // The engine type line serves as the border because it is written even for type 0. If it
        // is absent the whole save comes back, so an exact comparison fails with the full text on
        // show.
        const std::size_t at = all.find("ObjectTemplate.setEngineType");
        return at == std::string::npos ? all : all.substr(at);
    }
};

TEST_F(EngineTemplateTest, ClassTypeNameInterfacesAndSoundChildren)
{
    std::string className;
    ASSERT_TRUE(classes->getClassName(38006, className));
    EXPECT_EQ(className, "vosk.zum.world.ObjectTemplate.Engine");

    // Comes before the create line, because the sound children counted below are already there
    // once the engine has been created.
    addSoundKind();
    run("ObjectTemplate.create Engine motor");
    EngineTemplate* t = engine("motor");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getClassId(), 38006);
    EXPECT_NE(t->castToClass(world::kClassIdRotationalBundleTemplate), nullptr);
    EXPECT_TRUE(t->getHasMobilePhysics());
    auto* asEngine = static_cast<game::IEngineTemplate*>(t->queryInterface(game::kIdEngineTemplate));
    ASSERT_NE(asEngine, nullptr);
    asEngine->setEngineType(33);
    EXPECT_EQ(asEngine->getEngineType(), 33);
    asEngine->setAccumulate(0.25f);
    // What was set does not come back: after 0.25 the getter answers 1, so callers cannot use this
    // pair to store a value.
    EXPECT_EQ(asEngine->getAccumulate(), 1.0f);
    EXPECT_NE(t->queryInterface(world::kIdBundleTemplate), nullptr);

    // The rotational bundle's sound, then the engine's four.
    const char* const sounds[] = {"RotationRpm", "Idle", "Rpm1", "Rpm2", "Load"};
    // Five is one sound from the rotational bundle plus four from the engine. The assertion stops
    // the test before the loop could ask for a child beyond the count.
    ASSERT_EQ(t->getTemplateCount(), 5);
    // Child names are built from the owner's name, so index 0 of "motor" is "S_motor_RotationRpm".
    // The order matters too, with the bundle's sound in front.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t->getTemplateName(i), std::string("S_motor_") + sounds[i]);

    // The Bundle type name is the same mapping the world template module
    // makes.
    run("ObjectTemplate.create Bundle chassis");
    // Ends the test on a failed create, as the next line calls through the pointer without a
    // check.
    ASSERT_NE(templates->findTemplate("chassis"), nullptr);
    EXPECT_NE(templates->findTemplate("chassis")->castToClass(world::kClassIdBundleTemplate), nullptr);
}

// The query answers with the number even when a constant name was given, while a save writes the
// name.
TEST_F(EngineTemplateTest, EngineTypeTakesConstantsAndIgnoresValuesOutsideItsRange)
{
    run("ObjectTemplate.create Engine motor");
    EXPECT_EQ(line("ObjectTemplate.engineType"), "0");
    // The rows build on each other. The first sets 194, and 300 and -1 must leave that 194 in
    // place, so an out-of-range value is dropped and not clamped. 195 and 0 are then accepted
    // although neither is one of the constants' values used here.
    const struct {
        const char* argument;
        const char* answer;
    } steps[] = {{"c_ETNewCar2", "194"}, {"300", "194"}, {"-1", "194"}, {"195", "195"},
                 {"0", "0"},           {"c_ETNewTank", "70"}, {"c_ETHelicopter", "33"}};
    for (const auto& step : steps) {
        run(std::string("ObjectTemplate.engineType ") + step.argument);
        EXPECT_EQ(line("ObjectTemplate.engineType"), step.answer) << step.argument;
    }
    // The constants in definition order, c_ETNewCar2 before c_ETNewTank.
    const char* const order[] = {"c_ETPlane",      "c_ETCar",    "c_ETTank",    "c_ETShip",    "c_ETRocket",
                                 "c_ETTorpedo", "c_ETHelicopter", "c_ETNewCar", "c_ETNewCar2", "c_ETNewTank"};
    // Compares the name table by position, so inserting a constant among the first ten breaks this
    // even if its value is right.
    for (int i = 0; i < 10; ++i)
        EXPECT_STREQ(game::kEngineTypeNames[i].name, order[i]);
}

// An engine command must do nothing when the active template is of another kind, even though an
// engine exists elsewhere.
TEST_F(EngineTemplateTest, CommandsAreInactiveWithoutAnEngineTemplate)
{
    run("ObjectTemplate.create Bundle chassis\n"
        "ObjectTemplate.torque 99");
    // The activeSafe line moves the focus from the engine to the bundle, so the torque and gear
    // ratio lines arrive with a bundle active. The engine must keep its starting 60.
    run("ObjectTemplate.create Engine motor\n"
        "ObjectTemplate.activeSafe Bundle chassis\n"
        "ObjectTemplate.torque 99\n"
        "ObjectTemplate.setGearRatios 1 1 1 1 1");
    EXPECT_EQ(engine("motor")->getTorque(), 60.0f);
    EXPECT_EQ(engine("motor")->getGearRatio(0), 1.0f);
    // Gear 1 is the telling value: had the engine taken the five ones, it would read 1 and not
    // 0.94.
    EXPECT_FLOAT_EQ(engine("motor")->getGearRatio(1), 0.94f);
}

TEST_F(EngineTemplateTest, PartCommandsAreInCategoryPhysicsInRegistrationOrder)
{
    std::vector<std::string> names;
    // Walks the whole part list, so the category and object name rules bind the other parts'
    // commands as well as the engine's.
    for (io::IConsoleMethod* m : game::vehiclePartCommandList()) {
        EXPECT_EQ(m->getCategory(), 1) << m->getName();
        EXPECT_STREQ(m->getObjectName(), "objectTemplate");
        names.push_back(m->getName());
    }
    // Registration order is part of the contract. A command added among these shifts the ones
    // behind it and must be entered here at the same place.
    const std::vector<std::string> engineOrder = {
        "engineType", "torque", "differential", "numberOfGears", "gearUp", "gearDown", "gearChangeTime",
        "setGearRatios", "noPropellerEffectAtSpeed", "heatIncrement", "coolingFactor", "inverseHeatBar",
        "setHeatBarType", "getHeatBarType", "pureRotational", "horizontalSpeedMagnifier", "defaultAngleOfAttack",
        "maxAngleOfAttack", "attackSpeed", "horizontalDampAngle", "horizontalDampAngleFactor",
        "spinWhenNoEngineInAir", "dampHorizontalVel", "dampHorizontalVelFactor", "decreaseAngleToZero",
        "decreaseAngleToZeroVerticalVel", "airFlowAffect", "noEffectAtPerpSpeed", "canReverse",
        "trackTurnAcceleration", "trackTurnSpeed", "audio.newStyleAudio", "audio.transformationRelativeRoot",
        "newCar2.minRpm", "newCar2.maxRpm", "newCar2.useClutchedTorque", "newCar2.wheelInertia",
        "newCar2.engineFeedbackMod", "newCar2.brakeTorque", "newCar2.engineBrakeTorque", "newCar2.frictionTorque",
        "newCar2.frictionMod", "newCar2.slopeTorqueMod", "newCar2.wheelLongFrictionMod",
        "newCar2.wheelLongDriveFrictionMod", "newCar2.wheelLongPeakAt", "newCar2.wheelLongMinDynamicFriction",
        "newCar2.wheelLongScale", "newCar2.wheelLatFrictionMod", "newCar2.wheelLatDriveFrictionMod",
        "newCar2.wheelLatPeakAt", "newCar2.wheelLatMinDynamicFriction", "newCar2.wheelLatScale", "friLatBrakeMod",
        "noPowerWhenUpsideDown"};
    // Guards the range below, which would run past the end of a shorter list. Commands of other
    // parts follow the engine's, hence only the front of the list is compared.
    ASSERT_GE(names.size(), engineOrder.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + engineOrder.size()), engineOrder);
}

TEST_F(EngineTemplateTest, ClampsCurvesAndHeatBarType)
{
    run("ObjectTemplate.create Engine motor");
    EngineTemplate* t = engine("motor");
    // Gears are held to 1 through 5 and the gear change time to 0.1 through 100, while torque has
    // a floor of 0.1. The last row is a plain read-back of a switch, not a clamp.
    const struct {
        const char* line;
        const char* command;
        const char* answer;
    } clamps[] = {
        {"numberOfGears 0", "numberOfGears", "1"}, {"numberOfGears 9", "numberOfGears", "5"},
        {"torque 0.05", "torque", "0.1"},          {"gearChangeTime 500", "gearChangeTime", "100"},
        {"gearChangeTime 0", "gearChangeTime", "0.1"},
        {"newCar2.useClutchedTorque 1", "newCar2.useClutchedTorque", "1"},
    };
    for (const auto& c : clamps) {
        run(std::string("ObjectTemplate.") + c.line);
        EXPECT_EQ(line(std::string("ObjectTemplate.") + c.command), c.answer) << c.line;
    }

    // Gear ratios and torque factors: the worked values.
    run("ObjectTemplate.numberOfGears 5");
    // Ratios are counted from the end of the five-entry table: with 5 gears, gear 1 is the first
    // entry, 3.5; with 2 gears it is the fourth, 1.85; with 1 gear it is the last, 0.94. Gears of
    // zero or below answer 1, and a gear above the count, such as 7 of 5, answers the top gear's
    // ratio.
    const struct {
        int gears;
        int gear;
        float ratio;
    } ratios[] = {{5, 1, 3.5f}, {5, 5, 0.94f}, {5, 0, 1.0f}, {5, -2, 1.0f}, {5, 7, 0.94f}, {2, 1, 1.85f}, {1, 1, 0.94f}};
    for (const auto& r : ratios) {
        t->setNumberOfGears(r.gears);
        EXPECT_FLOAT_EQ(t->getGearRatio(r.gear), r.ratio) << r.gears << " gears, gear " << r.gear;
    }
    // The factor starts at 0.7, reaches 1 at 0.6 and is back down to 0.85 at 0.85. Inputs outside
    // 0 to 1 are answered too: 1.7 gives 0.7, but -0.3 gives 0.9 and not the 0.7 of zero, so
    // negative input is not simply held at zero.
    const struct {
        float fraction;
        float factor;
    } torques[] = {{0.85f, 0.85f}, {0.05f, 0.75f}, {-0.3f, 0.9f}, {1.7f, 0.7f}, {0.0f, 0.7f}, {0.6f, 1.0f}};
    for (const auto& q : torques)
        EXPECT_FLOAT_EQ(t->getTorqueAt(q.fraction), q.factor) << q.fraction;

    // The heat bar type reader; its query yields nothing.
    const struct {
        // Text that is not recognised stores 4 instead of keeping the old value: "x" follows a row
        // that left 6 and still yields 4. Letters work in either case, but the whole text has to
        // match, so "GG" also ends at 4.
        const char* text;
        int value;
    } bars[] = {{"g", 5}, {"6", 6}, {"x", 4}, {"B", 6}, {"1", 5}, {"0", 4}, {"R", 4}, {"GG", 4}};
    for (const auto& bar : bars) {
        run(std::string("ObjectTemplate.setHeatBarType ") + bar.text);
        EXPECT_EQ(t->getHeatBarType(), bar.value) << bar.text;
    }
    EXPECT_EQ(line("ObjectTemplate.getHeatBarType"), "");
    // Both calls share one string. The result "G" shows that 5 prints its letter and that 7
    // neither adds to the text nor clears it.
    std::string printed;
    game::printHeatBarType(printed, 5);
    game::printHeatBarType(printed, 7);
    EXPECT_EQ(printed, "G");
}

TEST_F(EngineTemplateTest, NewTemplateSavesOnlyTypeTorqueAndDifferential)
{
    run("ObjectTemplate.create Engine motor");
    // Type 0 has no text, which leaves the first line with a bare trailing space. That space is
    // part of the expected output.
    EXPECT_EQ(ownLines("motor"),
              "ObjectTemplate.setEngineType \n"
              "ObjectTemplate.setTorque 60\n"
              "ObjectTemplate.setDifferential 10\n");
    // Neither 0 nor 3 prints anything, unlike 131 in the round trip test, which is saved as its
    // number.
    std::string name;
    game::printEngineType(name, 0);
    game::printEngineType(name, 3);
    EXPECT_EQ(name, "");

    // gearUp at its default is not saved, 0.3 is; heat lines need a heat
    // increment.
    run("ObjectTemplate.gearUp 0.7\n"
        "ObjectTemplate.coolingFactor 2\n"
        "ObjectTemplate.inverseHeatBar 1\n"
        "ObjectTemplate.setHeatBarType G");
    EXPECT_EQ(ownLines("motor").find("setGearUp"), std::string::npos);
    // One search for "Heat" covers the increment, the bar type and the inverse bar lines. The
    // cooling line does not contain that word and needs its own search.
    EXPECT_EQ(ownLines("motor").find("Heat"), std::string::npos);
    EXPECT_EQ(ownLines("motor").find("Cooling"), std::string::npos);
    run("ObjectTemplate.gearUp 0.3\n"
        "ObjectTemplate.heatIncrement 0.5");
    const std::string lines = ownLines("motor");
    EXPECT_NE(lines.find("ObjectTemplate.setGearUp 0.3\n"), std::string::npos) << lines;
    // Searching for the four lines as one block fixes their order and lets nothing stand between
    // them. The cooling and bar values were entered before the increment, so they were stored all
    // along and only their saving was held back.
    EXPECT_NE(lines.find("ObjectTemplate.HeatIncrement 0.5\n"
                         "ObjectTemplate.CoolingFactor 2\n"
                         "ObjectTemplate.setHeatBarType G\n"
                         "ObjectTemplate.InverseHeatBar 1\n"),
              std::string::npos)
        << lines;
}

TEST_F(EngineTemplateTest, NewCar2LinesFollowTheEngineTypeFlags)
{
    run("ObjectTemplate.create Engine motor\n"
        "ObjectTemplate.engineType c_ETNewCar");
    // The similarly named c_ETNewCar must not bring out the newCar2 block; the next step shows
    // that c_ETNewCar2 does.
    EXPECT_EQ(ownLines("motor").find("newCar2."), std::string::npos);
    run("ObjectTemplate.engineType c_ETNewCar2");
    const std::string lines = ownLines("motor");
    int count = 0;
    // Restarting one character after each hit moves the search on to the next line; from the hit
    // itself it would find the same line forever.
    for (std::size_t at = lines.find("ObjectTemplate.newCar2."); at != std::string::npos;
         at = lines.find("ObjectTemplate.newCar2.", at + 1))
        ++count;
    // One line for each of the 20 newCar2 commands in the command list. None of the values was set
    // here, so this block is written at its defaults too, unlike gearUp, which is left out at 0.7.
    EXPECT_EQ(count, 20) << lines;
    EXPECT_NE(lines.find("ObjectTemplate.setEngineType c_ETNewCar2\n"), std::string::npos);
    EXPECT_NE(lines.find("ObjectTemplate.newCar2.minRpm 1000\nObjectTemplate.newCar2.maxRpm 4000\n"
                         "ObjectTemplate.newCar2.useClutchedTorque 0\n"),
              std::string::npos)
        << lines;
}

TEST_F(EngineTemplateTest, EveryLineReadsBackToTheSameSave)
{
    // Nearly every value differs from its default so that its line gets written. The last line
    // replaces the 0.8 given earlier for gearUp with a value a hair away from the default 0.7,
    // which takes the round trip over that border.
    run("ObjectTemplate.create Engine motor\n"
        "ObjectTemplate.engineType 131\n"
        "ObjectTemplate.torque 250\n"
        "ObjectTemplate.differential 7.5\n"
        "ObjectTemplate.numberOfGears 4\n"
        "ObjectTemplate.gearUp 0.8\n"
        "ObjectTemplate.gearDown 0.2\n"
        "ObjectTemplate.gearChangeTime 0.5\n"
        "ObjectTemplate.setGearRatios 4 3 2 1.5 1\n"
        "ObjectTemplate.noPropellerEffectAtSpeed 80\n"
        "ObjectTemplate.horizontalSpeedMagnifier 2\n"
        "ObjectTemplate.horizontalDampAngle 10\n"
        "ObjectTemplate.horizontalDampAngleFactor 3\n"
        "ObjectTemplate.defaultAngleOfAttack 4\n"
        "ObjectTemplate.maxAngleOfAttack 30\n"
        "ObjectTemplate.attackSpeed 2\n"
        "ObjectTemplate.decreaseAngleToZero 1\n"
        "ObjectTemplate.decreaseAngleToZeroVerticalVel 1.5\n"
        "ObjectTemplate.pureRotational 1\n"
        "ObjectTemplate.heatIncrement 0.25\n"
        "ObjectTemplate.coolingFactor 0.125\n"
        "ObjectTemplate.setHeatBarType b\n"
        "ObjectTemplate.inverseHeatBar 1\n"
        "ObjectTemplate.spinWhenNoEngineInAir 1\n"
        "ObjectTemplate.dampHorizontalVel 2\n"
        "ObjectTemplate.dampHorizontalVelFactor 3\n"
        "ObjectTemplate.airFlowAffect 4\n"
        "ObjectTemplate.noEffectAtPerpSpeed 50\n"
        "ObjectTemplate.canReverse 0\n"
        "ObjectTemplate.trackTurnAcceleration 90\n"
        "ObjectTemplate.trackTurnSpeed 2\n"
        "ObjectTemplate.friLatBrakeMod 0.5\n"
        "ObjectTemplate.noPowerWhenUpsideDown 1\n"
        "ObjectTemplate.audio.newStyleAudio 1\n"
        "ObjectTemplate.audio.transformationRelativeRoot 1\n"
        "ObjectTemplate.gearUp 0.7000001");
    // Values only the interface or no command sets.
    EngineTemplate* t = engine("motor");
    t->setPropRotAxis(1);
    t->setAccumulate(1.0f);
    t->m_constantRpm = true;
    t->m_remoteEngineInput = 3;
    t->m_trackTurnLowAmplitude = 2.5f;
    t->m_trackTurnLowOffset = -1.0f;
    t->m_trackTurnHighAmplitude = 1.5f;
    t->m_trackTurnHighOffset = 0.5f;
    const std::string lines = ownLines("motor");
    // 131 has no constant name: it is written as its number.
    EXPECT_NE(lines.find("ObjectTemplate.setEngineType 131\n"), std::string::npos) << lines;
    // The space after the fifth ratio belongs to the written format.
    EXPECT_NE(lines.find("ObjectTemplate.setGearRatios 4 3 2 1.5 1 \n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ObjectTemplate.canReverse 0\n"), std::string::npos) << lines;
    EXPECT_NE(lines.find("ObjectTemplate.trackTurnHighOffset 0.5\n"), std::string::npos) << lines;
    expectRoundTrip("Engine", "motor");
    // Looked up again so that the checks read the template now registered under the name, not a
    // pointer taken before the round trip.
    t = engine("motor");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getEngineType(), 131);
    EXPECT_EQ(t->getPropRotAxis(), 1);
    EXPECT_EQ(t->m_remoteEngineInput, 3);
    EXPECT_TRUE(t->m_constantRpm);
    EXPECT_EQ(t->getHeatBarType(), 6);
    // With 4 gears the last four ratios count, 3, 2, 1.5 and 1, so gear 4 is 1. Counting from the
    // front would give 1.5.
    EXPECT_FLOAT_EQ(t->getGearRatio(4), 1.0f);
}

TEST_F(EngineTemplateTest, TheVehicleTweaksAndTheArmorConstantsHaveTheirStartValues)
{
    const struct {
        const char* name;
        float value;
    } floats[] = {{"old-turn-mod", 1.5f},   {"old-turn-limit", 1.0f},   {"flying_height", 110.0f},
                  {"engine-inertia", 0.05f}, {"engine-inertia3", 0.96f}, {"engine-inertia2", 0.99f}};
    for (const auto& t : floats)
        EXPECT_EQ(core::Vars::readFloat(t.name), t.value) << t.name;
    for (const char* name : {"parachute-debug", "debug-engine"}) {
        // The fallback of 5 proves the variable already exists, since one created by this call
        // would hold 5. The next check compares pointers, not values.
        EXPECT_EQ(*core::Vars::getInt(name, 5), 0) << name;
        EXPECT_EQ(core::Vars::getInt(name, 5), core::Vars::getInt(name, 0)) << "one cell";
    }

    // Entries stand in the order of the enum, one for each tunable. A new tunable needs its start
    // value here, because the loop runs to kArmorTunableCount.
    const float start[] = {1.0f, 0.0f, 60.0f, 2.5f, 0.0f, -38.0f};
    for (int i = 0; i < game::kArmorTunableCount; ++i)
        EXPECT_EQ(game::armorTunable(static_cast<game::ArmorTunable>(i)), start[i]) << i;
    // The armor reads through the cell: a changed or repointed cell counts.
    float elsewhere = 7.0f;
    // The cell is a pointer handed out by reference, so this assignment redirects later reads to
    // the local, which must outlive them.
    game::armorTunableCell(game::ArmorTunable::WaterTestInterval) = &elsewhere;
    EXPECT_EQ(game::armorTunable(game::ArmorTunable::WaterTestInterval), 7.0f);
    // The start value returns for a redirected cell as well: 7 before the call, 2.5 after it.
    game::setArmorTunableStartValues();
    EXPECT_EQ(game::armorTunable(game::ArmorTunable::WaterTestInterval), 2.5f);
}

} // namespace
