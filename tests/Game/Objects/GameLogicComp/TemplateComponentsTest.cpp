// The template component module: its class records and factories, the
// game event names, and the ability, team change, radio and script-event
// components through their property commands and saves.

#include "TemplateComponentTestSupport.h"

#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Game/Objects/GameLogicComp/GameEventNames.h"
#include "Game/Objects/GameLogicComp/PythonTemplate.h"
#include "Game/Objects/GameLogicComp/RadioTemplate.h"
#include "Game/Objects/GameLogicComp/TeamChangeTemplate.h"
#include "Game/Objects/GameLogicComp/TemplateComponentModule.h"
#include "IO/Console/ConsoleMethod.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class TemplateComponentsTest : public componenttest::TemplateComponentsFixture {};

TEST(GameEventNamesTest, NamesMatchExactlyAndUnnamedNumbersPrintAsDecimals)
{
    // The number 61 is the answer for words that match no name, including the empty one. Case
    // counts, as "headshot" shows, and so does the full length, as "HeadShotX" shows. A caller
    // can't tell from 61 alone which word was read.
    const struct {
        const char* word;
        int number;
    } cases[] = {{"HeadShot", 8},       {"headshot", 61},        {"Reset", 61},          {"PlayerKilled", 1},
                 {"MissileDestroyed", 54}, {"VehicleSpawn", 28}, {"HeadShotX", 61},      {"", 61}};
    for (const auto& c : cases) {
        std::istringstream in(c.word);
        EXPECT_EQ(game::parseGameEvent(in), c.number) << c.word;
    }
    // Leading blanks are skipped and reading stops at the next blank, so "rest" has no influence
    // on the result.
    std::istringstream twoWords("  TitanCoreRepaired rest");
    EXPECT_EQ(game::parseGameEvent(twoWords), 49);

    std::ostringstream out;
    // 25 has a name and prints as a word. 61 and the negative -3 have none and print as digits, so
    // a number outside the names is a legal input to the printer.
    game::printGameEvent(out, 25);
    out << ' ';
    game::printGameEvent(out, 61);
    out << ' ';
    game::printGameEvent(out, -3);
    EXPECT_EQ(out.str(), "VehicleDestroyed 61 -3");
}

TEST(TemplateComponentModuleTest, RecordsInOrderAndFactoriesRefuseOuterAndUnknownInterfaces)
{
    // The module is used without init: registerClasses just fills the list it is given, so the
    // records can be checked without a class manager.
    auto* module = new game::TemplateComponentModule();
    std::vector<core::ClassInfo> classes;
    module->registerClasses(classes);
    std::vector<std::string> names;
    for (const auto& c : classes)
        names.push_back(c.className);
    EXPECT_EQ(names, (std::vector<std::string>{"vosk.zum.world.TemplateComponent.TeamChange",
                                               "vosk.zum.world.TemplateComponent.Armor",
                                               "vosk.zum.world.TemplateComponent.Ability",
                                               "vosk.zum.world.TemplateComponent.Python",
                                               "vosk.zum.world.TemplateComponent.Radio"}));
    // Row k belongs to record k, in the order of the names above; a class added or moved in the
    // module needs the same change in both tables.
    const struct {
        int classId;
        int familyId;
    } ids[] = {{50447, 50448}, {50346, 50347}, {50354, 50355}, {50362, 50363}, {50358, 50359}};
    for (std::size_t k = 0; k < classes.size(); ++k) {
        EXPECT_EQ(classes[k].classId, ids[k].classId);
        // The factory is asked by family id and its result is read as an ITemplateComponent. The
        // same object answers castToClass for its class id but not for its family id, so the two
        // ids can't be swapped.
        auto* component = static_cast<world::ITemplateComponent*>(classes[k].factory(ids[k].familyId, nullptr));
        ASSERT_NE(component, nullptr) << classes[k].className;
        EXPECT_EQ(component->getFamilyId(), ids[k].familyId);
        EXPECT_EQ(component->castToClass(ids[k].classId), component);
        EXPECT_EQ(component->castToClass(ids[k].familyId), nullptr);
        EXPECT_NE(component->queryInterface(world::kIdConsoleSaveable), nullptr);
        // The count is still 1 after the casts and the interface query, so neither leaves a
        // reference to give back. The one reference is the caller's, and its release brings the
        // count to 0.
        EXPECT_EQ(component->getRefCount(), 1);
        EXPECT_EQ(component->release(), 0);
        EXPECT_EQ(classes[k].factory(12345, nullptr), nullptr);
        EXPECT_EQ(classes[k].factory(ids[k].familyId, component), nullptr) << "an outer object is refused";
    }
    module->release();
}

TEST(TemplateComponentModuleTest, AddMethodAppendsToTheListInitRegisters)
{
    game::runTemplateComponentRegistrations();
    // The command list is static and shared by the whole process, so another test may have filled
    // it already. The size is therefore compared with itself before and after a second call and
    // not with a fixed number.
    const std::size_t before = game::TemplateComponentModule::commandList().size();
    ASSERT_GT(before, 0u);
    EXPECT_EQ(std::string(game::TemplateComponentModule::commandList()[0]->getName()), "teamChange.changePoints");
    game::runTemplateComponentRegistrations();
    EXPECT_EQ(game::TemplateComponentModule::commandList().size(), before) << "registered once per process";
}

// The whole list: the components' commands in the order of their classes
// (team change, armor, ability, script events, radio), each component's in
// the order of its settings' operations, all under ObjectTemplate, mask 2,
// category 0.
TEST(TemplateComponentModuleTest, TheWholeCommandListFollowsTheClassesAndTheirSettings)
{
    game::runTemplateComponentRegistrations();
    const io::ConsoleMethodList& list = game::TemplateComponentModule::commandList();
    std::vector<std::string> names;
    for (std::size_t k = 0; k < list.size(); ++k) {
        names.push_back(list[k]->getName());
        EXPECT_EQ(std::string(list[k]->getObjectName()), "objectTemplate") << names.back();
        EXPECT_EQ(list[k]->getAccessMask(), 2) << names.back();
        EXPECT_EQ(list[k]->getCategory(), 0) << names.back();
    }
    const std::vector<std::string> head = {"teamChange.changePoints", "teamChange.maxChangePoints",
                                           "teamChange.defaultMaterial"};
    // These are the ability, python and radio commands, which close the list. A command added to
    // one of those components must be added here in its place, while a new armor command needs no
    // change, since the middle is checked by prefix.
    const std::vector<std::string> tail = {
        "ability.hasHealingAbility", "ability.hasRepairingAbility", "ability.hasAmmoAbility", "ability.radarRadius",
        "ability.radialRadar", "ability.showPlayers", "ability.showVehicles", "ability.networkableHudRevealTime",
        "ability.networkableHudShowKit", "ability.networkableHudShowVehicle", "ability.networkableHudShowCloaked",
        "ability.addExtraAmmoItem", "ability.addExtraAmmoItemToKit", "ability.hasZoomUpgradeAbility",
        "ability.hasScopeStabilizerAbility", "ability.increasedRepairAbility", "ability.sprintRechargeModifier",
        "ability.sprintUseModifier", "python.onDamageEvent", "python.onDestroyEvent", "python.onRepairEvent",
        "python.onSpawnEvent", "radio.failMessage", "radio.useMessage", "radio.destroyedMessage",
        "radio.enemyDestroyedMessage", "radio.friendlyDestroyedMessage", "radio.enemyFireMessage",
        "radio.friendlyFireMessage", "radio.damageMessage", "radio.repairedMessage", "radio.spottedMessage",
        "radio.friendlyTeamChangeMessage", "radio.enemyTeamChangeMessage", "radio.neutralTeamChangeMessage",
        "radio.destroyedGameEvent", "radio.indicationDistance2D", "radio.closeToIndicationDist",
        "radio.closeToIndicationType"};
    // Guards the arithmetic below. With 3 names in the head and 39 in the tail at least 43 are
    // needed, which leaves one or more for armor. With fewer, the ranges would overlap or begin
    // before the list.
    ASSERT_GT(names.size(), head.size() + tail.size());
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
    EXPECT_EQ(std::vector<std::string>(names.end() - tail.size(), names.end()), tail);
    // Between them the armor's, and only the armor's.
    for (std::size_t k = head.size(); k < names.size() - tail.size(); ++k)
        EXPECT_EQ(names[k].rfind("armor.", 0), 0u) << names[k];
    // Index 3, right behind the head, is the first armor command; the loop above already checked
    // the prefix of this name.
    EXPECT_EQ(names[head.size()], "armor.alignLastEffectToHitDirection");
}

TEST_F(TemplateComponentsTest, DefaultComponentsWriteNothingAndCommandsNeedTheirComponent)
{
    // thingWith deletes the old templates first, so each round looks at one component alone. An
    // empty string means that the block was found and holds no lines, because componentLines
    // answers "(no block)" when it is missing.
    for (const char* name : {"Ability", "TeamChange", "Radio", "Python"}) {
        thingWith(name);
        EXPECT_EQ(componentLines(name), "") << name;
    }
    thingWith("Ability");
    ASSERT_NE(component<game::AbilityTemplate>(), nullptr);
    // The three commands are registered, but the active template holds just an Ability component.
    // A missing component gives the same answer as a name that doesn't exist.
    EXPECT_EQ(line("ObjectTemplate.radio.useMessage X"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.teamChange.changePoints 3"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.python.onSpawnEvent 3"), "Unknown object or method!");
    EXPECT_EQ(line("ObjectTemplate.ability.radarRadius 40"), "");
    EXPECT_EQ(line("OBJECTTEMPLATE.ABILITY.RADARRADIUS"), "40") << "names match without regard to case";
    // Two arguments to a value property change nothing.
    EXPECT_EQ(line("ObjectTemplate.ability.radarRadius 7 8"), "Properties only takes one argument!");
    // The rejected line had two values, 7 and 8; neither was stored, so the radius is still the 40
    // set before.
    EXPECT_EQ(component<game::AbilityTemplate>()->getRadarRadius(), 40);
}

TEST_F(TemplateComponentsTest, AbilityListCommandsNeedTheirCountAndToKitSurvivesTheSave)
{
    thingWith("Ability");
    // addExtraAmmoItem takes a name, two numbers and a flag, and the ToKit form takes one value
    // more. The first line and the fifth are each one value short, so four of the six item lines
    // append a record.
    run("ObjectTemplate.ability.addExtraAmmoItem grenade 2 3\n"
        "ObjectTemplate.ability.addExtraAmmoItem grenade 2 3 1\n"
        "ObjectTemplate.ability.addExtraAmmoItem grenade 4 5 0\n"
        "ObjectTemplate.ability.addExtraAmmoItemToKit medkit 1 2 0 1\n"
        "ObjectTemplate.ability.addExtraAmmoItemToKit medkit 1 2 0\n"
        "ObjectTemplate.ability.addExtraAmmoItemToKit plain 6 7 1 0\n"
        "ObjectTemplate.ability.showPlayers 0\n"
        "ObjectTemplate.ability.hasHealingAbility 1\n"
        "ObjectTemplate.ability.networkableHudRevealTime 5\n"
        "ObjectTemplate.ability.sprintUseModifier 0.5\n"
        "ObjectTemplate.ability.hasZoomUpgradeAbility 1\n"
        "ObjectTemplate.ability.hasScopeStabilizerAbility 1");
    auto* ability = component<game::AbilityTemplate>();
    ASSERT_NE(ability, nullptr);
    // A copy of the records, in script order: two grenades, the medkit and the plain one.
    const auto items = ability->getExtraAmmoItems();
    ASSERT_EQ(items.size(), 4u) << "the short lines append nothing; equal names give two records";
    EXPECT_TRUE(items[0].flag);
    EXPECT_EQ(items[1].firstNumber, 4);
    EXPECT_EQ(items[1].secondNumber, 5);
    EXPECT_TRUE(items[2].toKit);
    EXPECT_EQ(items[2].itemName, "medkit");
    // The ToKit command with a last value of 0 makes an ordinary record, which is why the save
    // below writes it with the shorter addExtraAmmoItem form.
    EXPECT_FALSE(items[3].toKit);
    // The save has its own order for settings and ignores the script's: the scope line comes
    // before the zoom line although zoom was set first. The records follow behind the settings in
    // the order they were added.
    EXPECT_EQ(componentLines("Ability"), "ObjectTemplate.Ability.hasHealingAbility 1\n"
                                         "ObjectTemplate.Ability.showPlayers 0\n"
                                         "ObjectTemplate.Ability.networkableHudRevealTime 5\n"
                                         "ObjectTemplate.Ability.sprintUseModifier 0.5\n"
                                         "ObjectTemplate.Ability.hasScopeStabilizerAbility 1\n"
                                         "ObjectTemplate.Ability.hasZoomUpgradeAbility 1\n"
                                         "ObjectTemplate.Ability.addExtraAmmoItem grenade 2 3 1\n"
                                         "ObjectTemplate.Ability.addExtraAmmoItem grenade 4 5 0\n"
                                         "ObjectTemplate.Ability.addExtraAmmoItemToKit medkit 1 2 0 1\n"
                                         "ObjectTemplate.Ability.addExtraAmmoItem plain 6 7 1\n");
    expectRoundTrip();
    // The round trip deleted the templates and built new ones from the text, so the ability
    // pointer from above is dead and the component has to be looked up again.
    ASSERT_NE(component<game::AbilityTemplate>(), nullptr);
    EXPECT_TRUE(component<game::AbilityTemplate>()->getExtraAmmoItems()[2].toKit);
}

TEST_F(TemplateComponentsTest, RadioDestroyedMessageHasTwoNamesAndOneSaveLine)
{
    thingWith("Radio");
    // The second useMessage has two words and is refused as a whole, so AUTO_USE stays.
    run("ObjectTemplate.radio.destroyedMessage LOST_IT\n"
        "ObjectTemplate.radio.useMessage AUTO_USE\n"
        "ObjectTemplate.radio.useMessage OTHER words\n"
        "ObjectTemplate.radio.destroyedGameEvent 25\n"
        "ObjectTemplate.radio.closeToIndicationDist -5\n"
        "ObjectTemplate.radio.closeToIndicationType 2\n"
        "ObjectTemplate.radio.indicationDistance2D 1\n"
        "ObjectTemplate.radio.enemyTeamChangeMessage THEIRS");
    // The value was set as destroyedMessage and is read here under the other name: both commands
    // share one stored text, and the save writes it once, as friendlyDestroyedMessage.
    EXPECT_EQ(line("ObjectTemplate.radio.friendlyDestroyedMessage"), "LOST_IT");
    // A negative distance is accepted and reads back as set, yet it gets no line in the save
    // below.
    EXPECT_EQ(line("ObjectTemplate.radio.closeToIndicationDist"), "-5");
    EXPECT_EQ(componentLines("Radio"), "ObjectTemplate.Radio.useMessage AUTO_USE\n"
                                       "ObjectTemplate.Radio.friendlyDestroyedMessage LOST_IT\n"
                                       "ObjectTemplate.Radio.enemyTeamChangeMessage THEIRS\n"
                                       "ObjectTemplate.Radio.destroyedGameEvent 25\n"
                                       "ObjectTemplate.Radio.indicationDistance2D 1\n"
                                       "ObjectTemplate.Radio.closeToIndicationType 2\n");
    expectRoundTrip();
}

TEST_F(TemplateComponentsTest, ScriptEventsAndTeamChangeSaveWhatDiffersAndClampOnce)
{
    thingWith("Python");
    run("ObjectTemplate.python.onDestroyEvent 25\nObjectTemplate.python.onSpawnEvent 24");
    EXPECT_EQ(componentLines("Python"),
              "ObjectTemplate.Python.onDestroyEvent 25\nObjectTemplate.Python.onSpawnEvent 24\n");
    expectRoundTrip();
    // Setting the event back to 61 makes its line vanish: 61 is the default, and the save compares
    // values with the default instead of noting which commands were run.
    run("ObjectTemplate.active thing\nObjectTemplate.python.onDestroyEvent 61");
    EXPECT_EQ(componentLines("Python"), "ObjectTemplate.Python.onSpawnEvent 24\n");

    thingWith("TeamChange");
    // 25 is above the maximum of 10 but is stored and saved as written; the command itself holds
    // nothing back.
    run("ObjectTemplate.teamChange.changePoints 25\nObjectTemplate.teamChange.defaultMaterial 7");
    EXPECT_EQ(componentLines("TeamChange"),
              "ObjectTemplate.teamChange.changePoints 25\nObjectTemplate.teamChange.defaultMaterial 7\n");
    expectRoundTrip();
    // Looked up after the round trip, because that replaced the templates and an earlier pointer
    // would be dead.
    auto* teamChange = component<game::TeamChangeTemplate>();
    ASSERT_NE(teamChange, nullptr);
    EXPECT_TRUE(teamChange->preparePending());
    // Creating the first runtime changes the template too: its 25 points drop to 10 and the
    // pending mark is cleared. The caller owns the returned reference and releases it.
    core::IRefCounted* runtime = teamChange->createRuntimeComponent();
    ASSERT_NE(runtime, nullptr);
    EXPECT_FLOAT_EQ(teamChange->getChangePoints(), 10.0f) << "held at the maximum by the first runtime";
    EXPECT_FALSE(teamChange->preparePending());
    runtime->release();
    // Set after the preparation is done, so the second runtime leaves the 30 alone even though it
    // is above the maximum of 10.
    run("ObjectTemplate.teamChange.changePoints 30");
    runtime = teamChange->createRuntimeComponent();
    EXPECT_FLOAT_EQ(teamChange->getChangePoints(), 30.0f) << "the preparation runs once";
    runtime->release();
}

} // namespace
