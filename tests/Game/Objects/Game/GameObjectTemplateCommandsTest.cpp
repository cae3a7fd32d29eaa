// The property commands of the ladder, parachute, target, remote-controlled,
// ambient effect area, trigger and control point templates: their place and
// categories in the game templates module's list, which kind each reaches
// when names are shared, their clamps, and their absence once the module
// has de-initialised.

#include "StandInKindsFixture.h"

#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Game/AmbientEffectArea.h"
#include "Game/Objects/Game/IControlPointObject.h"
#include "Game/Objects/Game/ParachuteTemplate.h"
#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Game/Trigger.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

// The commands of the seven kinds, in registration order.
const char* const kGameObjectCommandNames[] = {
    "seatAnimationSystem", "isPod", "targetType", "timeToLive", "disableWhenEmptyVehicle",
    "disableWhenEmptyVehicleDelay", "disableWhenWreck", "rcType", "minTimeBetweenActivation", "uavVehicleTemplate",
    "uavVehicleSpeed", "uavVehicleRadius", "uavVehicleFlightHeight", "uavVehicleSampleResolution", "turnVelocity",
    "radius", "triggerId", "playAtEventPosition", "projectOnHeightmap", "numNetworkedEffects",
    "linkedEffectContainer", "radius", "triggerId", "events", "chance", "averageTimeBetweenTests",
    "minimumTimeBetweenTriggering", "triggerForEachActivatingPlayer", "radius", "team", "timeToGetControl",
    "timeToLoseControl", "loseControlWhenEnemyClose", "areaValueTeam1", "areaValueTeam2", "unableToChangeTeam",
    "onlyTakeableByTeam", "controlPointName", "controlPointId", "isVisible", "showOnMinimap", "playCaptureMessage",
    "isHemisphere", "supplyGroupId", "supplyValueNeededTeam1", "supplyValueNeededTeam2", "supplyValueTeam1",
    "supplyValueTeam2", "supplyGroupNeeded"};

// A control point template as far as its commands see it.
class StandInControlPoint final : public world::SimpleObjectTemplate, public game::IControlPointTemplateAccess {
public:
    // The id here, the one castToClass answers and the one the fixture registers must stay the
    // same number, or a template made from the console could not be cast back to this class.
    int getClassId() override { return 38053; }
    world::IObjectTemplate* castToClass(int classId) override
    {
        // An id other than this kind's own goes to the base, so casts to the kinds a simple
        // template already answers keep working.
        return classId == 38053 ? this : SimpleObjectTemplate::castToClass(classId);
    }
    void* queryInterface(int interfaceId) override
    {
        // The cast to the access face comes before the pointer turns into void*. With two base
        // classes the face lies at its own place in the object, and a caller that casts the void*
        // straight back to the face would otherwise read the wrong subobject.
        return interfaceId == game::kIdControlPointTemplateAccess
                   ? static_cast<game::IControlPointTemplateAccess*>(this)
                   : SimpleObjectTemplate::queryInterface(interfaceId);
    }
    void setRadius(float value) override { radius = value; }
    float getRadius() override { return radius; }
    // The access face asks for no plain getter of the team, in keeping with the team command being
    // a method that needs its argument. The test reads the public field instead.
    void setTeam(int value) override { team = value; }
    void setTimeToGetControl(float value) override { timeToGet = value; }
    float getTimeToGetControlValue() override { return timeToGet; }
    // From here on, a setter that drops its argument is paired with a getter that gives a fixed
    // answer. A command on such a property would read back the same value whatever was written, so
    // a test that wants to check one must first give it a field, as radius and areaValueTeam1
    // have.
    void setTimeToLoseControl(float) override {}
    float getTimeToLoseControlValue() override { return 10.0f; }
    void setLoseControlWhenEnemyClose(bool) override {}
    bool getLoseControlWhenEnemyClose() override { return true; }
    void setAreaValueTeam1(std::uint32_t value) override { area1 = value; }
    std::uint32_t getAreaValueTeam1() override { return area1; }
    void setAreaValueTeam2(std::uint32_t) override {}
    std::uint32_t getAreaValueTeam2() override { return 0; }
    void setUnableToChangeTeam(bool) override {}
    bool getUnableToChangeTeamValue() override { return false; }
    void setOnlyTakeableByTeam(std::uint32_t) override {}
    std::uint32_t getOnlyTakeableByTeamValue() override { return 0; }
    void setControlPointName(const std::string& value) override { name = value; }
    std::string getControlPointName() override { return name; }
    void setControlPointId(int) override {}
    int getControlPointId() override { return -1; }
    void setIsVisible(bool) override {}
    bool getIsVisible() override { return true; }
    void setShowOnMinimap(bool) override {}
    bool getShowOnMinimap() override { return true; }
    void setPlayCaptureMessage(bool) override {}
    bool getPlayCaptureMessage() override { return true; }
    void setIsHemisphere(bool) override {}
    bool getIsHemisphereValue() override { return false; }
    void setSupplyGroupId(int) override {}
    int getSupplyGroupIdValue() override { return -1; }
    // Keeps the side together with the value, in order of arrival, so a test can tell which of the
    // two team commands made the call. For example, supplyValueNeededTeam2 3 arrives as the pair
    // (2, 3).
    void setSupplyValueNeededOf(int side, int value) override { needed.emplace_back(side, value); }
    int getSupplyValueNeededOf(int) override { return 0; }
    void setSupplyValueOf(int, int) override {}
    int getSupplyValueOf(int) override { return 0; }
    // Appends without looking for an earlier entry of the same side and group, so two calls that
    // differ in the flag alone stay visible as two entries.
    void addSupplyGroupNeeded(int side, int groupId, bool flag) override
    {
        groups.push_back({side, groupId, flag});
    }
    struct Group {
        int side;
        int id;
        bool flag;
    };
    // The fields are public so that the tests can compare what a command stored without going
    // through another command.
    float radius = 1.0f;
    int team = 0;
    float timeToGet = 10.0f;
    std::uint32_t area1 = 0;
    std::string name;
    std::vector<std::pair<int, int>> needed;
    std::vector<Group> groups;
};

// Hands the shared fixture one extra kind: its class id, its registered class name and the
// function that creates it. Scripts can then make a ControlPoint by name, while the other kinds in
// these tests are the program's own templates.
class GameObjectTemplateCommandsTest : public gametemplatetest::StandInKindsFixture {
protected:
    GameObjectTemplateCommandsTest()
        : StandInKindsFixture(
              {{38053, "vosk.zum.world.ObjectTemplate.ControlPoint", &core::createInstance<StandInControlPoint>}})
    {
    }
};

// Checks the place of the commands by position: first the anchor command that ends the vehicle's,
// then the 49 names of the table, then the three Hud commands, then setPcoId. A command added or
// moved within this stretch has to be put in the table at the same place.
TEST_F(GameObjectTemplateCommandsTest, TheCommandsStandBetweenTheVehicleCommandsAndTheHudThree)
{
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    // Starts at the end of the list, so if the anchor command is missing the bounds check below
    // fails and the loops do not run on a wrong position.
    std::size_t at = list.size();
    for (std::size_t k = 0; k < list.size(); ++k)
        if (std::string(list[k]->getName()) == "lookAtClosestTitanOnEnter")
            at = k + 1;
    constexpr std::size_t kCount = sizeof(kGameObjectCommandNames) / sizeof(kGameObjectCommandNames[0]);
    // The 4 stands for the three Hud commands and the setPcoId reader that follow the table. With
    // it checked here, the indexing below stays inside the list.
    ASSERT_LE(at + kCount + 4, list.size());
    for (std::size_t k = 0; k < kCount; ++k) {
        const io::IConsoleMethod* m = list[at + k];
        // Names repeat in the table, so the position is what tells the commands apart: radius
        // stands at index 15 for the ambient effect area, 21 for the trigger and 28 for the
        // control point.
        EXPECT_EQ(std::string(m->getName()), kGameObjectCommandNames[k]) << k;
        EXPECT_EQ(std::string(m->getObjectName()), "objectTemplate") << k;
        EXPECT_EQ(m->getAccessMask(), 2) << k;
        EXPECT_EQ(m->getCategory(), 15) << k;
    }
    const char* const hud[] = {"vehicleCategory", "controlsCategory", "setVehicleType"};
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(std::string(list[at + kCount + k]->getName()), hud[k]);
        EXPECT_EQ(list[at + kCount + k]->getCategory(), 9);
    }
    // The readers of the saved lines come after the lists.
    EXPECT_EQ(std::string(list[at + kCount + 3]->getName()), "setPcoId");
}

// Makes one template after another and sets it through the console. The newest template is the
// active one, so each block shows that its commands reach it, that a name foreign to its kind is
// unknown, and that templates made earlier keep their values. The order of the blocks therefore
// matters.
TEST_F(GameObjectTemplateCommandsTest, EachKindReachesItsOwnFieldsAndClamps)
{
    auto* parachute = made<game::ParachuteTemplate>("Parachute", "chute");
    ASSERT_NE(parachute, nullptr);
    run("ObjectTemplate.isPod 1");
    EXPECT_TRUE(parachute->getIsPod());
    EXPECT_EQ(line("ObjectTemplate.isPod"), "1");
    // Three kinds own a radius command, yet none of them serves a parachute, so the name counts as
    // unknown while a parachute is active.
    EXPECT_EQ(line("ObjectTemplate.radius"), "Unknown object or method!");

    auto* target = made<game::TargetObjectTemplate>("TargetObject", "target");
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(line("ObjectTemplate.isPod"), "Unknown object or method!");
    // The value's name is matched without regard to case, and reading it back gives the table's
    // own spelling, TTLaser.
    run("ObjectTemplate.targetType ttlaser");
    EXPECT_EQ(target->getTargetType(), 1);
    EXPECT_EQ(line("ObjectTemplate.targetType"), "TTLaser");
    // A number is taken as well as a name and is stored as the value itself.
    run("ObjectTemplate.targetType 5");
    EXPECT_EQ(target->getTargetType(), 5);
    // Seconds become whole steps at 30 a second, plus one: 2 gives 2 * 30 + 1 = 61 and 5 gives
    // 151. For 0.01 the product 0.3 drops to 0, so it ends at 1 step, the same as 0.
    const struct {
        const char* seconds;
        int steps;
    } lives[] = {{"2", 61}, {"0", 1}, {"0.01", 1}, {"5", 151}};
    for (const auto& c : lives) {
        run(std::string("ObjectTemplate.timeToLive ") + c.seconds);
        EXPECT_EQ(target->getTimeToLiveSteps(), c.steps) << c.seconds;
    }
    // The command reads back the seconds of the last row, not its 151 steps.
    EXPECT_EQ(line("ObjectTemplate.timeToLive"), "5");
    run("ObjectTemplate.disableWhenWreck 1\nObjectTemplate.disableWhenEmptyVehicleDelay 2.5");
    EXPECT_TRUE(target->getDisableWhenWreck());
    EXPECT_FLOAT_EQ(target->getDisableWhenEmptyVehicleDelay(), 2.5f);

    // The remote-controlled kinds are reached through their interface and not through a concrete
    // class, so the template is created by script, looked up by name and asked for the interface
    // id.
    run("ObjectTemplate.create RemoteControlledObject rc");
    auto* rc = static_cast<game::IRemoteControlledTemplate*>(
        templates->findTemplate("rc")->queryInterface(game::kClassIdRemoteControlledTemplate));
    ASSERT_NE(rc, nullptr);
    EXPECT_EQ(line("ObjectTemplate.rcType"), "RCNone");
    // The number 3 and the name RCUav are the same value, so what is written as a digit is read
    // back as a name.
    run("ObjectTemplate.rcType 3\nObjectTemplate.uavVehicleTemplate uav_drone\nObjectTemplate.uavVehicleSpeed 12");
    EXPECT_EQ(rc->getRemoteControlType(), 3);
    EXPECT_EQ(line("ObjectTemplate.rcType"), "RCUav");
    EXPECT_EQ(rc->getUavVehicleTemplate(), "uav_drone");
    EXPECT_FLOAT_EQ(rc->getUavVehicleSpeed(), 12.0f);
    // turnVelocity belongs to the turnable kind. The plain remote-controlled object answers the
    // same interface, but the command does not accept it.
    EXPECT_EQ(line("ObjectTemplate.turnVelocity 2"), "Unknown object or method!");

    // This second kind answers the same interface id as the first and shares its commands, and it
    // takes turnVelocity in addition.
    run("ObjectTemplate.create TurnableRemoteControlledObject turner");
    auto* turner = static_cast<game::IRemoteControlledTemplate*>(
        templates->findTemplate("turner")->queryInterface(game::kClassIdRemoteControlledTemplate));
    ASSERT_NE(turner, nullptr);
    run("ObjectTemplate.rcType RCHorizontalTurn\nObjectTemplate.turnVelocity 2\nObjectTemplate.minTimeBetweenActivation 4");
    EXPECT_EQ(turner->getRemoteControlType(), 5);
    EXPECT_FLOAT_EQ(turner->getTurnVelocity(), 2.0f);
    EXPECT_FLOAT_EQ(turner->getMinTimeBetweenActivation(), 4.0f);
    // The shared rcType command wrote to the active template, so the first one still holds 3
    // although the turner now holds 5.
    EXPECT_EQ(rc->getRemoteControlType(), 3);

    auto* trigger = made<game::TriggerTemplate>("Trigger", "trigger");
    ASSERT_NE(trigger, nullptr);
    // The chance is held between 0 and 1: 1.5 is stored as 1 and, further down, -1 as 0. The value
    // is clamped and not refused, so the previous one does not survive.
    run("ObjectTemplate.chance 1.5");
    EXPECT_EQ(trigger->getChance(), 1.0f);
    run("ObjectTemplate.chance -1\nObjectTemplate.radius 12\nObjectTemplate.triggerId 3");
    EXPECT_EQ(trigger->getChance(), 0.0f);
    EXPECT_FLOAT_EQ(trigger->getRadius(), 12.0f);
    EXPECT_EQ(trigger->getTriggerId(), 3);

    auto* area = made<game::AmbientEffectAreaTemplate>("AmbientEffectArea", "area");
    ASSERT_NE(area, nullptr);
    // radius and triggerId exist for the trigger too. With the area active they must land here,
    // and the trigger's radius is checked afterwards to be still 12.
    run("ObjectTemplate.radius 4\nObjectTemplate.triggerId 5\nObjectTemplate.linkedEffectContainer e_smoke");
    EXPECT_FLOAT_EQ(area->getRadius(), 4.0f);
    EXPECT_EQ(area->getTriggerId(), 5);
    EXPECT_EQ(area->getLinkedEffectContainer(), "e_smoke");
    EXPECT_FLOAT_EQ(trigger->getRadius(), 12.0f);
    EXPECT_EQ(line("ObjectTemplate.chance"), "Unknown object or method!");

    auto* point = made<StandInControlPoint>("ControlPoint", "point");
    ASSERT_NE(point, nullptr);
    // The command list holds controlPointName without a prefix, and the line with set in front
    // reaches the same setter. The last line names its team in the command itself, and the side
    // arrives as the first number of the recorded pair.
    run("ObjectTemplate.radius 20\nObjectTemplate.team 2\nObjectTemplate.areaValueTeam1 7\n"
        "ObjectTemplate.setControlPointName north\nObjectTemplate.supplyValueNeededTeam2 3");
    EXPECT_FLOAT_EQ(point->radius, 20.0f);
    EXPECT_EQ(point->team, 2);
    EXPECT_EQ(point->area1, 7u);
    EXPECT_EQ(point->name, "north");
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(point->needed.size(), 1u);
    EXPECT_EQ(point->needed[0], std::make_pair(2, 3));
    EXPECT_FLOAT_EQ(area->getRadius(), 4.0f);
    // team is a method: it needs its argument.
    EXPECT_NE(line("ObjectTemplate.team"), "2");
    // The call without an argument must also leave the stored team alone.
    EXPECT_EQ(point->team, 2);
    // The same side and group are sent twice, first with the flag left out and then with 1, so
    // that the two recorded entries differ in nothing but the flag.
    run("ObjectTemplate.supplyGroupNeeded 1 4\nObjectTemplate.supplyGroupNeeded 1 4 1");
    ASSERT_EQ(point->groups.size(), 2u);
    EXPECT_FALSE(point->groups[0].flag) << "the flag is false when left out";
    EXPECT_TRUE(point->groups[1].flag);
}

// Follows a parachute from its registered class through its flags, its save and the way back, and
// ends with the category names the console reports. The inherited commands and the parachute's own
// flag are set together, so the save has to carry both.
TEST_F(GameObjectTemplateCommandsTest, AParachuteIsAPlayerControlledObjectTemplateThatSavesItsPodFlag)
{
    std::string className;
    ASSERT_TRUE(classes->getClassName(50600, className));
    EXPECT_EQ(className, "vosk.zum.world.ObjectTemplate.Parachute");
    auto* parachute = made<game::ParachuteTemplate>("Parachute", "chute");
    ASSERT_NE(parachute, nullptr);
    EXPECT_EQ(parachute->getClassId(), 50600);
    // The cast to the base kind is what lets the player-controlled object's commands accept a
    // parachute.
    EXPECT_NE(parachute->castToClass(game::kClassIdPlayerControlObjectTemplate), nullptr);
    EXPECT_TRUE(parachute->getFlags() & world::TFCreateVisibleInEditor);
    EXPECT_EQ(line("ObjectTemplate.isPod"), "0");
    // A flag still at its default is left out of the save, so the name must not occur in the text
    // at all.
    const std::string plain = save("chute");
    EXPECT_EQ(plain.find("isPod"), std::string::npos);
    // The player-controlled object's commands act on it too.
    run("ObjectTemplate.exitSpeedMod 2\nObjectTemplate.isPod 1");
    EXPECT_FLOAT_EQ(parachute->m_exitSpeedMod, 2.0f);
    const std::string saved = save("chute");
    // The expected last line is 23 characters long with its line break. Without this check a
    // shorter save would make the subtraction below wrap round.
    ASSERT_GE(saved.size(), 23u);
    EXPECT_EQ(saved.substr(saved.size() - 23), "ObjectTemplate.isPod 1\n");
    // The old template has to go first, so that the create line makes a fresh one and the second
    // save can owe nothing to the values set above.
    templates->deleteTemplates(false);
    run("ObjectTemplate.create Parachute chute\n" + saved);
    EXPECT_EQ(save("chute"), saved);
    // The console's category query, as a script asks it.
    io::ConsoleMethodList consoleCommands;
    // The Console object's own commands are added just for these queries and taken out again
    // below, before the local list ends.
    io::addConsoleObjectCommands(consoleCommands);
    registry.registerMethods(consoleCommands);
    // The names belong to the category numbers checked in the list test: vehicleCategory carries
    // 9, which reads as Hud, and isPod carries 15, which reads as PlayerControlObject.
    EXPECT_EQ(line("Console.getCategory ObjectTemplate vehicleCategory"), "Hud");
    EXPECT_EQ(line("Console.getCategory ObjectTemplate seatInformation"), "PlayerControlObject");
    EXPECT_EQ(line("Console.getCategory ObjectTemplate isPod"), "PlayerControlObject");
    registry.unregisterMethods(consoleCommands);
    // A pod is no plain player-controlled object: the flag is the parachute's.
    run("ObjectTemplate.create PlayerControlObject car");
    EXPECT_EQ(line("ObjectTemplate.isPod"), "Unknown object or method!");
}

// Covers input that matches no value. Each property is first set to something other than its
// default, since otherwise a command that ignored the bad word would pass as well.
TEST_F(GameObjectTemplateCommandsTest, ANameThatNamesNoValueStoresTheResetDefault)
{
    auto* target = made<game::TargetObjectTemplate>("TargetObject", "target");
    ASSERT_NE(target, nullptr);
    // TTMagnet is 3, which gives the next command a value that must not remain.
    run("ObjectTemplate.targetType TTMagnet");
    ASSERT_EQ(target->getTargetType(), 3);
    run("ObjectTemplate.targetType nothing");
    EXPECT_EQ(target->getTargetType(), 0) << "never the previous read";
    // The number 77 lies outside the named values and is treated like an unknown word: the type
    // falls to 0, RCNone, and does not stay at RCTitan.
    run("ObjectTemplate.create RemoteControlledObject rc\nObjectTemplate.rcType RCTitan\nObjectTemplate.rcType 77");
    auto* rc = static_cast<game::IRemoteControlledTemplate*>(
        templates->findTemplate("rc")->queryInterface(game::kClassIdRemoteControlledTemplate));
    EXPECT_EQ(rc->getRemoteControlType(), 0);
}

TEST_F(GameObjectTemplateCommandsTest, NoneIsFoundOnceTheModuleHasDeinitialised)
{
    // Every command of the player-controlled object and the seven kinds:
    // from the first of the vehicle's to the last of the Hud three.
    const io::ConsoleMethodList& list = game::worldTemplateCommandList();
    // Collects the commands from seatInformation to setVehicleType, both included, since the loop
    // adds the command before it tests for the end.
    std::vector<io::IConsoleMethod*> ours;
    bool inside = false;
    for (io::IConsoleMethod* m : list) {
        const std::string name = m->getName();
        if (name == "seatInformation")
            inside = true;
        if (inside)
            ours.push_back(m);
        if (name == "setVehicleType")
            break;
    }
    // Keeps the loops below from passing on an empty or cut-off list. The 49 table names and the
    // Hud three make 52, so more than 48 have to come from the vehicle's own commands.
    ASSERT_GT(ours.size(), 100u);
    // Compares the command objects and not their names, because a name such as radius belongs to
    // several commands and one of them could hide the absence of another.
    auto registered = [&](io::IConsoleMethod* m) {
        const auto& all = registry.getMethodList();
        return std::find(all.begin(), all.end(), m) != all.end();
    };
    for (io::IConsoleMethod* m : ours)
        EXPECT_TRUE(registered(m)) << m->getName();
    run("ObjectTemplate.create Trigger trigger");
    EXPECT_EQ(line("ObjectTemplate.triggerId"), "-1");
    // Takes the commands away while the trigger template lives on. That the name is now unknown
    // comes from the missing command, not from a missing template.
    gameTemplates.worldTemplates->deinit();
    for (io::IConsoleMethod* m : ours)
        EXPECT_FALSE(registered(m)) << m->getName();
    EXPECT_EQ(line("ObjectTemplate.triggerId"), "Unknown object or method!");
    // After a second init the same line reads -1 again with no new create, so the template was
    // still there and still active.
    gameTemplates.worldTemplates->init();
    EXPECT_EQ(line("ObjectTemplate.triggerId"), "-1");
}

// A target and the two remote-controlled kinds, set through their commands
// to values other than their defaults: the save, run on fresh templates,
// builds templates that save the same bytes and hold the same values.
TEST_F(GameObjectTemplateCommandsTest, TargetAndRemoteControlledSavesBuildTheSameTemplatesAgain)
{
    const struct {
        const char* type;
        const char* name;
        const char* lines;
        // Pieces of text that must each occur in the save. The target's lines come back in the
        // save's own order, with timeToLive ahead of targetType although the script sets them the
        // other way round. The turner's two lines are separate pieces, so nothing is required
        // about their order or what stands between them.
        std::vector<const char*> saved;
    } kinds[] = {
        {"TargetObject", "roundTarget",
         "ObjectTemplate.targetType TTMagnet\nObjectTemplate.timeToLive 2.5\n"
         "ObjectTemplate.disableWhenEmptyVehicle 1\nObjectTemplate.disableWhenEmptyVehicleDelay 3\n"
         "ObjectTemplate.disableWhenWreck 1\n",
         {"ObjectTemplate.timeToLive 2.5\nObjectTemplate.targetType TTMagnet\n"
          "ObjectTemplate.disableWhenEmptyVehicle 1\nObjectTemplate.disableWhenEmptyVehicleDelay 3\n"
          "ObjectTemplate.disableWhenWreck 1\n"}},
        {"RemoteControlledObject", "roundMarker",
         "ObjectTemplate.rcType RCArtillery\nObjectTemplate.minTimeBetweenActivation 4\n",
         {"ObjectTemplate.rcType RCArtillery\nObjectTemplate.minTimeBetweenActivation 4\n"}},
        {"TurnableRemoteControlledObject", "roundTurner",
         "ObjectTemplate.rcType RCVerticalTurn\nObjectTemplate.turnVelocity 0.5\n",
         {"ObjectTemplate.rcType RCVerticalTurn\n", "ObjectTemplate.turnVelocity 0.5\n"}},
    };
    // The first saves are kept outside the loop because they are replayed after the templates have
    // been deleted.
    std::string first[3];
    for (int i = 0; i < 3; ++i) {
        // An empty output shows that the commands were accepted without a message. A misspelt
        // property would otherwise surface only as a missing line in the save.
        EXPECT_EQ(withoutAddresses(run(std::string("ObjectTemplate.create ") + kinds[i].type + " " +
                                       kinds[i].name + "\n" + kinds[i].lines)),
                  "")
            << kinds[i].type;
        first[i] = save(kinds[i].name);
        for (const char* saved : kinds[i].saved)
            EXPECT_NE(first[i].find(saved), std::string::npos) << saved << first[i];
    }
    // Deletes the three together before any is rebuilt, so the second round has nothing but the
    // saved text to work from.
    templates->deleteTemplates(false);
    for (int i = 0; i < 3; ++i) {
        // The create line goes in front because the replay needs a template to exist before the
        // saved lines set its properties.
        EXPECT_EQ(withoutAddresses(run(std::string("ObjectTemplate.create ") + kinds[i].type + " " + kinds[i].name +
                                       "\n" + first[i])),
                  "")
            << first[i];
        EXPECT_EQ(save(kinds[i].name), first[i]) << kinds[i].type;
    }
    // The templates are looked up afresh, and their values are compared as well as the text: a
    // value lost in the same way in both saves would still give equal bytes.
    auto* target = static_cast<game::TargetObjectTemplate*>(
        templates->findTemplate("roundTarget")->castToClass(game::kClassIdTargetObjectTemplate));
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->getTargetType(), 3);
    // 2.5 seconds are 2.5 * 30 + 1 = 76 steps.
    EXPECT_EQ(target->getTimeToLiveSteps(), 76);
    EXPECT_FLOAT_EQ(target->getDisableWhenEmptyVehicleDelay(), 3.0f);
    auto* turner = static_cast<game::IRemoteControlledTemplate*>(
        templates->findTemplate("roundTurner")->queryInterface(game::kClassIdRemoteControlledTemplate));
    ASSERT_NE(turner, nullptr);
    // RCVerticalTurn is 6, one above the RCHorizontalTurn used earlier.
    EXPECT_EQ(turner->getRemoteControlType(), 6);
    EXPECT_FLOAT_EQ(turner->getTurnVelocity(), 0.5f);
    auto* marker = static_cast<game::IRemoteControlledTemplate*>(
        templates->findTemplate("roundMarker")->queryInterface(game::kClassIdRemoteControlledTemplate));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->getRemoteControlType(), 1);
    EXPECT_FLOAT_EQ(marker->getMinTimeBetweenActivation(), 4.0f);
}

} // namespace
