// Control maps: defined by console scripts, edited by their operations and
// written back as the same script.

#include "InputTestSupport.h"

#include "IO/Input/ControlMap.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <sstream>

namespace io::test {
namespace {

// Returns what writeConsoleText produces for one map. The flag chooses the family of action names,
// c_PI or c_GI, and with it the default modes: action 15 comes out as c_PIWeaponSelect2 with mode
// 10000, or as c_GIOk with mode 0.
std::string written(IControlMap* map, bool playerInput = true)
{
    std::ostringstream out;
    map->writeConsoleText(out, playerInput);
    return out.str();
}

// The cast is unchecked, so it holds only for a map whose real type is ControlMap. It gives access
// to the pair lookups that the tests use to inspect single entries.
ControlMap& concrete(IControlMap* map)
{
    return *static_cast<ControlMap*>(map);
}

// A script paired with the action naming it was written in. With the wrong flag the text written
// back would differ in its action names and in some modes.
struct RoundTrip {
    const char* fixture;
    bool playerInput;
};

class ControlMapRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

// The comparison is exact text, so a fixture has to be in the writer's own form already: its order
// of lines, number format and blank lines all count.
TEST_P(ControlMapRoundTrip, ScriptWrittenBackIsTheSameScript)
{
    const std::string script = inputFixture(GetParam().fixture);
    // An empty script would run without failures and could match empty output, so the test stops
    // here instead of passing on nothing.
    ASSERT_FALSE(script.empty());
    std::string text;
    {
        // This environment ends with the block, before the second one is built, so only the
        // written text is carried into the second pass.
        InputEnvironment env;
        // script() returns one message for each line that failed, so an empty list means the whole
        // script was accepted.
        EXPECT_EQ(env.script(script), std::vector<std::string>{});
        text = env.writeAll(GetParam().playerInput);
        EXPECT_EQ(text, script);
    }
    // Once more from the written text, in a fresh manager.
    InputEnvironment again;
    EXPECT_EQ(again.script(text), std::vector<std::string>{});
    EXPECT_EQ(again.writeAll(GetParam().playerInput), script);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ControlMapRoundTrip,
                         ::testing::Values(RoundTrip{"players.con", true}, RoundTrip{"game.con", false}));

TEST(ControlMapCommands, RegisteredInOrderAndActiveOnlyWithAnActiveMap)
{
    InputEnvironment env;
    std::vector<std::string> names;
    for (IConsoleMethod* m : env.commands) {
        EXPECT_STREQ(m->getObjectName(), "controlMap");
        EXPECT_EQ(m->getAccessMask(), 1);
        names.push_back(m->getName());
    }
    // Both the order and the letter case of the names are compared here, although console lines
    // find a method in any case, as controlmap.invertmouse shows below.
    const std::vector<std::string> expected = {
        "create",         "setActive",          "addAxisToAxisMapping",    "addKeysToAxisMapping",
        "addButtonToTriggerMapping", "AddKeyToTriggerMapping", "setYawFactor", "setPitchFactor",
        "addAxisToTriggerMapping", "InvertMouse", "mouseSensitivity", "keyboardSensitivity"};
    EXPECT_EQ(names, expected);
    // Index 4 is addButtonToTriggerMapping, counting from 0, and its argument 2 is the button,
    // after the action and the device.
    EXPECT_STREQ(env.commands[4]->getArgumentType(2), "InputDeviceButtons");
    // Four arguments are enough because the fifth, the flag for the secondary entry, may be left
    // out.
    EXPECT_EQ(env.commands[4]->getMinArguments(), 4);
    EXPECT_EQ(env.commands[4]->getMaxArguments(), 5);

    // No active map: only create and setActive answer.
    EXPECT_EQ(env.line("ControlMap.setYawFactor 2"), "error: Unknown object or method!");
    EXPECT_EQ(env.line("ControlMap.mouseSensitivity"), "error: Unknown object or method!");
    // Activating an unknown name reports no error; the only effect is that no map is active.
    EXPECT_EQ(env.line("ControlMap.setActive nothing"), "");
    // Creating a map also activates it, so the setting commands answer from here on. With an
    // argument they set the value silently, without one they return it.
    EXPECT_EQ(env.line("ControlMap.create first"), "");
    EXPECT_EQ(env.line("ControlMap.mouseSensitivity 0.75"), "");
    EXPECT_EQ(env.line("ControlMap.mouseSensitivity"), "0.75");
    EXPECT_EQ(env.line("controlmap.invertmouse"), "0");
    // An unknown map name leaves no map active.
    EXPECT_EQ(env.line("ControlMap.setActive First"), "");
    // The map was created as "first", and map names are matched with their case, so "First" finds
    // nothing and the map that was active is dropped.
    EXPECT_EQ(env.maps().getActiveMap(), nullptr);
    EXPECT_EQ(env.line("ControlMap.keyboardSensitivity"), "error: Unknown object or method!");
}

TEST(ControlMapCommands, CreateOfAnExistingNameOnlyMakesItActive)
{
    InputEnvironment env;
    env.line("ControlMap.create a");
    env.line("ControlMap.create b");
    IControlMap* a = env.map("a");
    ASSERT_NE(a, nullptr);
    // Ids are handed out from 0 in the order of creation.
    EXPECT_EQ(a->getId(), 0);
    EXPECT_EQ(env.map("b")->getId(), 1);
    env.line("ControlMap.create a");
    EXPECT_EQ(env.maps().getActiveMap(), a);
    // A second map made for "a" would have received id 2, so its absence shows that the existing
    // map was reused.
    EXPECT_EQ(env.maps().getMapById(2), nullptr);
    // Names are exact.
    EXPECT_EQ(env.map("A"), nullptr);
    EXPECT_EQ(env.map(""), nullptr);
}

TEST(ControlMapCommands, UnknownNamesReadAsTheTablesDefaults)
{
    InputEnvironment env;
    env.line("ControlMap.create m");
    // An unknown key, device or axis name does not reject the line: the mapping is added with a
    // default value in its place. An unknown c_ action constant, in contrast, makes a line fail.
    env.line("ControlMap.addKeyToTriggerMapping c_PIFire IDFKeyboard IDKey_Nothing 0 0");
    env.line("ControlMap.addAxisToAxisMapping c_PIYaw IDFTrackball IDAxis_99 0 0");
    const ControlMap& m = concrete(env.map("m"));
    EXPECT_EQ(m.findTriggerPair(PIFire)->primary.key, IDKey_Unknown);
    EXPECT_EQ(m.findAxisPair(PIYaw)->primary.device, IDFNone);
    EXPECT_EQ(m.findAxisPair(PIYaw)->primary.axis, IDAxis_0);
}

TEST(ControlMapManager, NewMapResetsTheDefaultPlayerMapSettings)
{
    InputEnvironment env;
    env.script("ControlMap.create defaultPlayerInputControlMap\n"
               "ControlMap.mouseSensitivity 3\n"
               "ControlMap.invertMouse 1\n"
               "ControlMap.setYawFactor 2\n");
    IControlMap* def = env.map("defaultPlayerInputControlMap");
    // Set through the pointer because the console has no command for axis scales.
    def->setAxisScale(2, 0.5f);
    // Creating Land changes another map: the default player map falls back from sensitivity 3 to
    // 1, from yaw factor 2 to 1 and from axis scale 0.5 to 0.03. Its object stays the same, so def
    // remains usable.
    env.line("ControlMap.create Land");
    EXPECT_FLOAT_EQ(def->getMouseSensitivity(), 1.0f);
    EXPECT_FALSE(def->getInvertMouse());
    EXPECT_FLOAT_EQ(def->getYawFactor(), 1.0f);
    EXPECT_FLOAT_EQ(def->getAxisScale(2), 0.03f);

    // Activating a map copies its settings over.
    env.line("ControlMap.keyboardSensitivity 0.5");
    // Land has been active since its creation, so this line and the one before change Land and not
    // the default map. The values reach def only through setActive below.
    env.line("ControlMap.setPitchFactor 4");
    env.line("ControlMap.setActive Land");
    EXPECT_FLOAT_EQ(def->getKeyboardSensitivity(), 0.5f);
    EXPECT_FLOAT_EQ(def->getPitchFactor(), 4.0f);
}

TEST(ControlMapManager, CreateFailsWithoutAClassThatMakesMaps)
{
    InputEnvironment env;
    env.line("ControlMap.create a");
    core::ClassManager* saved = core::g_classManager;
    core::g_classManager = nullptr;
    // Maps are made through the class manager, so without one createMap returns null. The check is
    // an EXPECT so that the test goes on and restores the global pointer below.
    EXPECT_EQ(env.maps().createMap("b"), nullptr);
    core::g_classManager = saved;
    // The failed creation does not fall back to "a", which was active before: no map is active
    // afterwards.
    EXPECT_EQ(env.maps().getActiveMap(), nullptr);
    EXPECT_EQ(env.map("b"), nullptr);
}

TEST(ControlMapManager, ScriptsCannotGrowTheMapsWithoutBound)
{
    InputEnvironment env;
    // A name past 1 MiB makes no map.
    const std::string huge((std::size_t(1) << 20) + 1, 'm');
    EXPECT_EQ(env.maps().createMap(huge), nullptr);
    EXPECT_EQ(env.maps().findMap(huge), nullptr);
    // A map holds at most 4,096 mappings and as many reserved keys.
    IControlMap* map = env.maps().createMap("big");
    ASSERT_NE(map, nullptr);
    int taken = 0;
    // Offers 5,000 different actions, 100 to 5099. The first 4,096 fit, so 100 to 4195 are mapped;
    // that is why 4000 below counts as an existing mapping and 5000 as a new one.
    for (int action = 100; action < 5100; ++action)
        taken += map->addKeyToTriggerMapping(action, 0, 1, 0.0f, false) ? 1 : 0;
    EXPECT_EQ(taken, 4096);
    EXPECT_TRUE(map->addKeyToTriggerMapping(4000, 0, 2, 0.0f, false)) << "an existing mapping changes";
    EXPECT_FALSE(map->addKeyToTriggerMapping(5000, 0, 2, 0.0f, false));
    // Keys mapped to PINone go to the list of reserved keys, which has its own limit: they are
    // still accepted although the table of mappings is full.
    int reserved = 0;
    for (int i = 0; i < 5000; ++i)
        reserved += map->addKeyToTriggerMapping(PINone, 0, i, 0.0f, false) ? 1 : 0;
    EXPECT_EQ(reserved, 4096);
}

TEST(ControlMapManager, RemovedMapsStayAliveAndLeaveTheTables)
{
    InputEnvironment env;
    IControlMap* a = env.maps().createMap("a");
    IControlMap* b = env.maps().createMap("b");
    env.maps().removeMapByName("a");
    // Id 1 is map b, the second one created.
    env.maps().removeMapById(1);
    env.maps().removeMap(nullptr);
    EXPECT_EQ(env.map("a"), nullptr);
    EXPECT_EQ(env.maps().getMapById(1), nullptr);
    // Removal takes a map out of the lookups but leaves one reference, so the pointers stay valid
    // and the test has to release both maps itself.
    EXPECT_EQ(a->getRefCount(), 1);
    EXPECT_EQ(b->getName(), "b");
    a->release();
    b->release();
}

TEST(ControlMapEditing, SecondaryEntryNeedsAPair)
{
    ControlMap map;
    // A secondary entry is accepted only once the action has a primary one. A refused call must
    // also leave no empty pair behind, which the has...Mapping checks confirm.
    EXPECT_FALSE(map.addKeysToAxisMapping(PIYaw, IDFKeyboard, IDKey_D, IDKey_A, true));
    EXPECT_FALSE(map.hasAxisMapping(PIYaw));
    EXPECT_FALSE(map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0, true));
    EXPECT_FALSE(map.addAxisToTriggerMapping(PIFire, -1, IDFMouse, 2, true, 0, 0));
    EXPECT_FALSE(map.hasTriggerMapping(PIFire));
    EXPECT_TRUE(map.addKeysToAxisMapping(PIYaw, IDFKeyboard, IDKey_D, 0, false));
    EXPECT_TRUE(map.addKeysToAxisMapping(PIYaw, IDFKeyboard, IDKey_ArrowRight, IDKey_ArrowLeft, true));

    // A key of 0 keeps the key already there: the two sides one at a time.
    EXPECT_TRUE(map.addKeysToAxisMapping(PIYaw, IDFKeyboard, 0, IDKey_A, false));
    const AxisMapping& e = map.findAxisPair(PIYaw)->primary;
    EXPECT_EQ(e.key1, IDKey_D);
    EXPECT_EQ(e.key2, IDKey_A);
    EXPECT_EQ(e.kind, AMKKeys);

    // -1 counts as written.
    EXPECT_TRUE(map.addAxisToTriggerMapping(-1, PIFire, IDFMouse, 2, false, 0, 0));
    // The action was passed in second place, so its entry follows direction 2; passed first it
    // would follow the other direction.
    EXPECT_EQ(map.findTriggerPair(PIFire)->primary.direction, 2);
    EXPECT_EQ(map.findTriggerPair(PIFire)->primary.mode, 0.0f);
}

TEST(ControlMapEditing, ButtonsReplaceAnotherKindOfEntry)
{
    ControlMap map;
    map.addAxisToAxisMapping(PIRoll, IDFGameController_0, 3, true, false);
    // A change of kind resets the entry first, so axis 3 and the invert flag do not linger. The
    // later call for IDButton_5 finds a button entry already and therefore keeps IDButton_4, whose
    // argument is 0.
    map.addButtonsToAxisMapping(PIRoll, IDFGameController_0, IDButton_4, 0, false);
    const AxisMapping& e = map.findAxisPair(PIRoll)->primary;
    EXPECT_EQ(e.kind, AMKButtons);
    EXPECT_EQ(e.axis, 0);
    EXPECT_EQ(e.invert, 0);
    EXPECT_EQ(e.button1, IDButton_4);
    map.addButtonsToAxisMapping(PIRoll, IDFGameController_0, 0, IDButton_5, false);
    EXPECT_EQ(e.button1, IDButton_4);
    EXPECT_EQ(e.button2, IDButton_5);

    // One physical axis feeds two actions: half 1 goes to the first action and half 2 to the
    // second.
    EXPECT_TRUE(map.addAxisToSplitAxisMapping(PIThrottle, PIAltSprint, IDFGameController_0, 1, false, false));
    EXPECT_EQ(map.findAxisPair(PIThrottle)->primary.half, 1);
    EXPECT_EQ(map.findAxisPair(PIAltSprint)->primary.half, 2);
}

TEST(ControlMapEditing, RemoveMapping)
{
    ControlMap map;
    // An axis entry has no keys or buttons: clearing one side empties it.
    map.addAxisToAxisMapping(PIYaw, IDFMouse, 0, false, false);
    // The flags after the action select the first side, the second side and, last, the secondary
    // entry instead of the primary.
    map.removeMapping(PIYaw, true, false, false);
    EXPECT_FALSE(map.hasAxisMapping(PIYaw));

    map.addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    map.addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_ArrowUp, IDKey_ArrowDown, true);
    map.removeMapping(PIThrottle, true, false, false);
    // Points into the map, so the next removal shows through it without a new lookup. It must not
    // be read once the pair itself is gone.
    const AxisMappingPair* pair = map.findAxisPair(PIThrottle);
    ASSERT_NE(pair, nullptr);
    EXPECT_EQ(pair->primary.key1, 0);
    EXPECT_EQ(pair->primary.key2, IDKey_S);
    EXPECT_EQ(pair->primary.device, IDFKeyboard);
    // With its second key gone too, the primary entry is reset to device 0 and axis 15. The pair
    // survives because the secondary entry still holds the arrow keys.
    map.removeMapping(PIThrottle, false, true, false);
    EXPECT_EQ(pair->primary.device, 0);
    EXPECT_EQ(pair->primary.axis, 15);
    // Both sides of the secondary entry go at once. As the primary is already empty, this removes
    // the whole pair.
    map.removeMapping(PIThrottle, true, true, true);
    EXPECT_FALSE(map.hasAxisMapping(PIThrottle));

    map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0.25f, false);
    map.addButtonToTriggerMapping(PIFire, IDFMouse, IDButton_0, 0, true);
    // Emptying a trigger entry also resets its mode, here from 0.25 to 10000. The mouse button in
    // the secondary entry keeps the pair alive.
    map.removeMapping(PIFire, true, true, false);
    EXPECT_EQ(map.findTriggerPair(PIFire)->primary.mode, 10000.0f);
    EXPECT_EQ(map.findTriggerPair(PIFire)->primary.device, 0);
    // Both side flags are false, yet the secondary trigger is still removed, and the pair with it.
    map.removeMapping(PIFire, false, false, true);
    EXPECT_FALSE(map.hasTriggerMapping(PIFire));

    // removeAllMappings takes the trigger pair first.
    map.addKeysToAxisMapping(PIUse, IDFKeyboard, IDKey_E, 0, false);
    map.addKeyToTriggerMapping(PIUse, IDFKeyboard, IDKey_E, 0, false);
    map.removeAllMappings(PIUse);
    EXPECT_FALSE(map.hasTriggerMapping(PIUse));
    EXPECT_TRUE(map.hasAxisMapping(PIUse));
    map.removeAllMappings(PIUse);
    EXPECT_FALSE(map.hasAxisMapping(PIUse));
}

TEST(ControlMapEditing, ClearKeepsTheTimes)
{
    ControlMap map;
    // PINone makes this a reserved key and not a trigger mapping, so clear() has two separate
    // lists to empty.
    map.addKeyToTriggerMapping(PINone, IDFKeyboard, IDKey_F1, 0, false);
    map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_F2, 0, false);
    map.setMouseSensitivity(4);
    map.setAxisScale(3, 1);
    map.setDoubleTapTime(0.5f);
    map.clear();
    EXPECT_FALSE(map.hasTriggerMapping(PIFire));
    EXPECT_TRUE(map.getReservedKeys().empty());
    EXPECT_FLOAT_EQ(map.getMouseSensitivity(), 1.0f);
    EXPECT_FLOAT_EQ(map.getAxisScale(3), 0.03f);
    // Out-of-range scales are ignored.
    map.setAxisScale(4, 2);
    map.setAxisScale(-1, 2);
    // Scales exist for axes 0 to 3; reading outside that range gives 0 and not the default of
    // 0.03.
    EXPECT_FLOAT_EQ(map.getAxisScale(4), 0.0f);
}

TEST(ControlMapWriting, WhatTheWriterLeavesOut)
{
    ControlMap empty;
    empty.setName("empty");
    // A changed setting alone is not enough to have a map written: without mappings not even the
    // create line appears.
    empty.setMouseSensitivity(2);
    EXPECT_EQ(written(&empty), "");

    // Hats and key-and-button axes have no line; the settings are written.
    ControlMap hats;
    hats.setName("hats");
    hats.addHatToAxisMapping(PICameraX, PICameraY, IDFGameController_0, 0, false);
    hats.addKeyAndButtonToAxisMapping(PIRoll, IDFKeyboard, IDKey_Q, IDFGameController_0, IDButton_2, false);
    hats.setKeyboardSensitivity(0.5f);
    // Mappings that have no line still make the map count as filled, so its create line and
    // changed settings appear. Settings left at their defaults are omitted, and a blank line ends
    // the map.
    EXPECT_EQ(written(&hats), "ControlMap.create hats\nControlMap.keyboardSensitivity 0.5\n\n");

    // The modes written are the defaults, except a double tap, which also
    // carries over to the secondary entry.
    ControlMap modes;
    modes.setName("modes");
    modes.addKeyToTriggerMapping(PIReload, IDFKeyboard, IDKey_R, 0.25f, false);
    modes.addKeyToTriggerMapping(PIDrop, IDFKeyboard, IDKey_G, 1000, false);
    // Added with mode 10000 but written with 1000, because the primary entry of PIDrop is a double
    // tap.
    modes.addButtonToTriggerMapping(PIDrop, IDFGameController_1, IDButton_3, 10000, true);
    modes.addKeyToTriggerMapping(GIOk, IDFKeyboard, IDKey_Enter, 10000, false);
    // The repeat time of 0.25 on PIReload is lost: 10000, the default, is written. The entry added
    // last comes out first, so lines do not follow the order of the calls.
    EXPECT_EQ(written(&modes),
              "ControlMap.create modes\n"
              "ControlMap.addKeyToTriggerMapping c_PIWeaponSelect2 IDFKeyboard IDKey_Enter 10000 0\n"
              "ControlMap.addKeyToTriggerMapping c_PIReload IDFKeyboard IDKey_R 10000 0\n"
              "ControlMap.addKeyToTriggerMapping c_PIDrop IDFKeyboard IDKey_G 1000 0\n"
              "ControlMap.addButtonToTriggerMapping c_PIDrop IDFGameController_1 IDButton_3 1000 1\n\n");
    // The same actions named as game input: 15 is GIOk, held by default.
    EXPECT_EQ(written(&modes, false),
              "ControlMap.create modes\n"
              "ControlMap.addKeyToTriggerMapping c_GIOk IDFKeyboard IDKey_Enter 0 0\n"
              "ControlMap.addKeyToTriggerMapping c_GIAltEnter IDFKeyboard IDKey_R 10000 0\n"
              "ControlMap.addKeyToTriggerMapping c_GIRadioComm IDFKeyboard IDKey_G 1000 0\n"
              "ControlMap.addButtonToTriggerMapping c_GIRadioComm IDFGameController_1 IDButton_3 1000 1\n\n");
}

TEST(ControlMapWriting, LinesWithoutACommandFailWhenReadBack)
{
    InputEnvironment env;
    IControlMap* map = env.maps().createMap("pad");
    map->addButtonsToAxisMapping(PIThrottle, IDFGameController_0, IDButton_0, IDButton_1, false);
    map->setAxisScale(1, 0.5f);
    // Action 95 has no name, which the writer does not treat as an error; the line fails only when
    // it is read back.
    map->addKeyToTriggerMapping(95, IDFKeyboard, IDKey_K, 0, false);
    const std::string text = written(map);
    EXPECT_EQ(text, "ControlMap.create pad\n"
                    "ControlMap.addButtonsToAxisMapping c_PIThrottle IDFGameController_0 IDButton_0 IDButton_1 0\n"
                    "ControlMap.addKeyToTriggerMapping c_ IDFKeyboard IDKey_K 10000 0\n"
                    "ControlMap.setAxisScale 1 0.5\n\n");
    // Empties the map but keeps it registered, so the create line in the text merely activates it
    // again.
    map->clear();
    const std::vector<std::string> failures = env.script(text);
    // The create line succeeds and the other three fail. An ASSERT is needed because the checks
    // below index into the list.
    ASSERT_EQ(failures.size(), 3u);
    EXPECT_EQ(failures[0], "ControlMap.addButtonsToAxisMapping c_PIThrottle IDFGameController_0 IDButton_0 "
                           "IDButton_1 0: Unknown object or method!");
    // An action without a name is written as "c_", which names no constant.
    EXPECT_EQ(failures[1],
              "ControlMap.addKeyToTriggerMapping c_ IDFKeyboard IDKey_K 10000 0: Unknown constant c_!");
    EXPECT_EQ(failures[2], "ControlMap.setAxisScale 1 0.5: Unknown object or method!");
}

TEST(ControlMapLookup, FindMouseButtonAction)
{
    ControlMap map;
    int action = -1;
    EXPECT_FALSE(map.findMouseButtonAction(true, action));
    map.addButtonToTriggerMapping(PIAltFire, IDFMouse, IDButton_1, 0, false);
    map.addButtonToTriggerMapping(PIFire, IDFMouse, IDButton_0, 0, false);
    map.addButtonsToAxisMapping(PIThrottle, IDFMouse, 0, IDButton_1, false);
    // True asks for IDButton_0 and false for IDButton_1. PIAltFire was mapped earlier, but its
    // button does not match.
    EXPECT_TRUE(map.findMouseButtonAction(true, action));
    EXPECT_EQ(action, PIFire);
    // Axis pairs are searched first.
    EXPECT_TRUE(map.findMouseButtonAction(false, action));
    // IDButton_1 is bound both to the PIAltFire trigger and to the second side of PIThrottle, so
    // the result depends on the search order.
    EXPECT_EQ(action, PIThrottle);
}

} // namespace
} // namespace io::test
