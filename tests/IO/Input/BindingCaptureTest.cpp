// Binding capture over scripted devices and a hand-driven clock: which input
// is taken, when it is refused as a conflict, and what is bound.

#include "InputTestSupport.h"

#include "IO/Input/ControlMap.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/InputNames.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

namespace io::test {
namespace {

using Poll = FakeDevice::Poll;

// Joins the scripted devices, the clock and one target map. resolveBinding() polls the devices
// until it takes an input or runs out of time, so a test fills the polls first and then calls
// capture(). The tests move the clock only from the update hook, so no real time has to pass.
class Capture : public ::testing::Test {
protected:
    Capture()
    {
        devices.devices[IDFMouse] = &mouse;
        devices.devices[IDFKeyboard] = &keyboard;
        // Every round of polling takes 50 ms.
        devices.onUpdate = [this](float step) {
            // A step of 0 leaves the clock alone; only a real step counts as a round.
            if (step > 0.0f)
                clock.advanceSeconds(0.05);
        };
        target = env.maps().createMap("InfantryPlayerInputControlMap");
    }

    int capture(int action, bool toAxis, bool negativeHalf = false, bool secondary = false,
                bool checkDefaultMaps = false, const std::vector<std::string>& names = {})
    {
        // Cleared before each call, so a name found afterwards comes from this capture and not
        // from an earlier conflict.
        conflictMap.clear();
        return env.maps().resolveBinding(target, action, secondary, toAxis, negativeHalf, true, conflictMap,
                                         checkDefaultMaps, names);
    }
    // Queues one key press and captures it at once. The tests pass 15 in the axis place for an
    // input that is not an axis.
    int captureKey(int action, int key, bool toAxis = false)
    {
        keyboard.polls.push_back(Poll{15, 0, key, false});
        return capture(action, toAxis);
    }
    // The find calls used by the tests are reached through ControlMap, so target must point to an
    // object of that class; createMap() supplies it.
    const ControlMap& bound() const { return *static_cast<ControlMap*>(target); }

    platform::ManualClock clock{1'000'000'000};
    FakeDevice mouse{IDTMouse};
    FakeDevice keyboard{IDTKeyboard};
    FakeDeviceManager devices;
    // Built with the address of devices, so it has to be declared after it: members are built in
    // this order and destroyed in reverse.
    InputEnvironment env{&devices};
    IControlMap* target = nullptr;
    std::string conflictMap;
};

TEST_F(Capture, TriggersIgnoreMouseMovementOnTheFirstTwoAxes)
{
    // Axes 0 and 1 come first but are passed over for a trigger, so axis 3 is bound. The script is
    // empty afterwards, which shows that the skipped polls were used up rather than left for the
    // next capture.
    mouse.polls = {Poll{0, 0, 0, false}, Poll{1, 0, 0, true}, Poll{3, 0, 0, true}};
    EXPECT_EQ(capture(PIFire, false), BRBound);
    EXPECT_TRUE(mouse.polls.empty());
    const TriggerMappingPair* fire = bound().findTriggerPair(PIFire);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->primary.kind, TMKAxis);
    EXPECT_EQ(fire->primary.axis, 3);
    EXPECT_EQ(fire->primary.direction, 2); // moved negatively
    const CapturedBinding last = env.maps().getLastCapture();
    EXPECT_TRUE(last.valid);
    EXPECT_EQ(last.device, IDFMouse);
    EXPECT_TRUE(last.polledNegative);
    EXPECT_FALSE(last.cleared);

    // For an axis the first movement is taken; moving against the chosen
    // half inverts it.
    mouse.polls = {Poll{0, 0, 0, true}};
    EXPECT_EQ(capture(PIYaw, true), BRBound);
    EXPECT_EQ(bound().findAxisPair(PIYaw)->primary.axis, 0);
    // The movement was negative while the positive half was asked for, hence the inversion.
    EXPECT_EQ(bound().findAxisPair(PIYaw)->primary.invert, 1);
}

TEST_F(Capture, NoInputTimesOutAfterTenSeconds)
{
    const std::int64_t start = clock.now();
    EXPECT_EQ(capture(PIFire, false), BRNoInput);
    const double waited = static_cast<double>(clock.now() - start) / 1e9;
    EXPECT_GE(waited, 10.0);
    // With 50 ms per round, 10 seconds are 200 rounds; the upper bound leaves room for one round
    // more, 10.05 seconds, but not for two.
    EXPECT_LT(waited, 10.1);
    EXPECT_FALSE(target->hasTriggerMapping(PIFire));
    EXPECT_FALSE(env.maps().getLastCapture().valid);
    // Without a map nothing waits.
    const std::int64_t after = clock.now();
    std::string name;
    // A null target is answered before the first round: the clock has not moved at all.
    EXPECT_EQ(env.maps().resolveBinding(nullptr, PIFire, false, false, false, true, name, false, {}), BRNoInput);
    EXPECT_EQ(clock.now(), after);
}

TEST_F(Capture, EscapeRemovesTheHalfAndTheSprintTap)
{
    // W fills the first half of the axis and S the second; the next line puts the double tap for
    // sprinting on the same W.
    target->addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    target->addKeyToTriggerMapping(PIAltSprint, IDFKeyboard, IDKey_W, 1000, false);
    // Escape is not bound as a key. It clears the chosen half, here key1, and still returns
    // BRBound. The other half keeps S, and the sprint binding goes together with the forward key.
    EXPECT_EQ(captureKey(PIThrottle, IDKey_Escape, true), BRBound);
    const AxisMapping& throttle = bound().findAxisPair(PIThrottle)->primary;
    EXPECT_EQ(throttle.key1, 0);
    EXPECT_EQ(throttle.key2, IDKey_S);
    EXPECT_FALSE(target->hasTriggerMapping(PIAltSprint));
    EXPECT_TRUE(env.maps().getLastCapture().cleared);
    EXPECT_EQ(env.maps().getLastCapture().key, IDKey_Escape);
}

TEST_F(Capture, ForwardThrottleKeyAlsoSprintsOnADoubleTap)
{
    EXPECT_EQ(captureKey(PIThrottle, IDKey_W, true), BRBound);
    EXPECT_EQ(bound().findAxisPair(PIThrottle)->primary.key1, IDKey_W);
    const TriggerMappingPair* sprint = bound().findTriggerPair(PIAltSprint);
    ASSERT_NE(sprint, nullptr);
    EXPECT_EQ(sprint->primary.key, IDKey_W);
    EXPECT_EQ(sprint->primary.mode, 1000.0f);

    // The backward key does not.
    target->removeAllMappings(PIAltSprint);
    keyboard.polls.push_back(Poll{15, 0, IDKey_S, false});
    // The third argument picks the negative half, so the key lands in key2 while W stays in key1.
    EXPECT_EQ(capture(PIThrottle, true, true), BRBound);
    EXPECT_EQ(bound().findAxisPair(PIThrottle)->primary.key2, IDKey_S);
    EXPECT_FALSE(target->hasTriggerMapping(PIAltSprint));
}

TEST_F(Capture, ConflictsInTheTargetMap)
{
    target->addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0, false);
    target->addKeyToTriggerMapping(PIUse, IDFKeyboard, IDKey_E, 0, false);
    target->addKeyToTriggerMapping(PIAltSprint, IDFKeyboard, IDKey_W, 1000, false);
    target->addKeyToTriggerMapping(PINone, IDFKeyboard, IDKey_F12, 0, false);
    target->addKeysToAxisMapping(PICameraX, IDFKeyboard, IDKey_C, 0, false);

    // conflictAction is read only in rows that expect BRConflict; the others hold -1.
    struct Case {
        int action;
        int key;
        int result;
        int conflictAction;
    };
    const Case cases[] = {
        {PIFire, IDKey_Space, BRBound, -1},   // the binding being set
        {PIReload, IDKey_E, BRConflict, PIUse},
        {PISprint, IDKey_W, BRBound, -1},     // double tap keys are shared
        {PIDrop, IDKey_F12, BRBound, -1},     // reserved keys list nothing
        {PILie, IDKey_C, BRBound, -1},        // camera keys are shared
    };
    // The rows share one target map, and a successful capture adds its binding to it, so a new row
    // must use a key that no earlier row has bound.
    for (const Case& c : cases) {
        EXPECT_EQ(captureKey(c.action, c.key), c.result) << c.action;
        if (c.result == BRConflict) {
            EXPECT_EQ(conflictMap, "InfantryPlayerInputControlMap");
            const BindingConflict conflict = env.maps().getLastConflict();
            EXPECT_EQ(conflict.found, 1);
            EXPECT_EQ(conflict.action, c.conflictAction);
            EXPECT_EQ(conflict.playerInput, 1);
            // A conflict changes nothing in the target map; the caller decides what to do with the
            // remembered capture.
            EXPECT_FALSE(target->hasTriggerMapping(c.action));
            // The capture is remembered all the same.
            EXPECT_EQ(env.maps().getLastCapture().key, c.key);
        } else {
            EXPECT_EQ(bound().findTriggerPair(c.action)->primary.key, c.key) << c.action;
        }
    }
}

TEST_F(Capture, ConflictsInOtherMapsAndTheDefaults)
{
    // The two maps whose names begin with an underscore are checked without being named by the
    // caller, unlike the land map, which counts only when it is passed in.
    IControlMap* gameDefault = env.maps().createMap("_defaultGameControlMap");
    gameDefault->addKeyToTriggerMapping(GIMenu, IDFKeyboard, IDKey_M, 10000, false);
    gameDefault->addKeyToTriggerMapping(GIUp, IDFKeyboard, IDKey_U, 10000, false);
    IControlMap* playerDefault = env.maps().createMap("_defaultPlayerInputControlMap");
    playerDefault->addAxisToAxisMapping(PIMouseLookX, IDFMouse, 0, false, false);
    IControlMap* land = env.maps().createMap("LandPlayerInputControlMap");
    land->addKeyToTriggerMapping(PIDrop, IDFKeyboard, IDKey_G, 10000, false);

    EXPECT_EQ(captureKey(PIReload, IDKey_U), BRBound); // GIUp is shared
    // The key from the game default is refused, so the reload action keeps U from the capture
    // before.
    EXPECT_EQ(captureKey(PIReload, IDKey_M), BRConflict);
    EXPECT_EQ(conflictMap, "_defaultGameControlMap");
    EXPECT_EQ(env.maps().getLastConflict().action, GIMenu);
    // The conflicting action belongs to the game map, so playerInput is 0; in the test above the
    // conflict lay in a player input map and gave 1.
    EXPECT_EQ(env.maps().getLastConflict().playerInput, 0);

    // Maps named by the caller; a name without a map is skipped.
    keyboard.polls.push_back(Poll{15, 0, IDKey_G, false});
    // The same action is captured with G, which only the land map uses, so the conflict can come
    // from no other map.
    EXPECT_EQ(capture(PIReload, false, false, false, false, {"nothing", "LandPlayerInputControlMap"}), BRConflict);
    EXPECT_EQ(conflictMap, "LandPlayerInputControlMap");

    // Mouse look in the player default only counts unless checkDefaultMaps.
    mouse.polls.push_back(Poll{0, 0, 0, false});
    EXPECT_EQ(capture(PIYaw, true), BRConflict);
    EXPECT_EQ(conflictMap, "_defaultPlayerInputControlMap");
    EXPECT_EQ(env.maps().getLastConflict().action, PIMouseLookX);
    // The same mouse movement as before, now with checkDefaultMaps set: the conflict with mouse
    // look disappears and the axis is bound.
    mouse.polls.push_back(Poll{0, 0, 0, false});
    EXPECT_EQ(capture(PIYaw, true, false, false, true), BRBound);

    // Binding into a default map: the other maps beginning with '_' are
    // checked, and no other map.
    target = playerDefault;
    // G is taken in the land map, yet it is accepted, because that map's name doesn't begin with
    // an underscore.
    EXPECT_EQ(captureKey(PIReload, IDKey_G), BRBound);
    EXPECT_EQ(captureKey(PIDrop, IDKey_M), BRConflict);
    EXPECT_EQ(conflictMap, "_defaultGameControlMap");
}

TEST_F(Capture, ApplyingARememberedCapture)
{
    target->addKeyToTriggerMapping(PIUse, IDFKeyboard, IDKey_E, 0, false);
    ASSERT_EQ(captureKey(PIReload, IDKey_E), BRConflict);
    // The screen removes the conflicting binding and applies the capture.
    const BindingConflict conflict = env.maps().getLastConflict();
    env.maps().removeBinding(target, conflict.action, conflict.secondary, conflict.negativeHalf, true);
    // The remembered capture carries action, device and key, so nothing is polled again. It comes
    // after the removal; in the reverse order both actions would hold E for a moment.
    env.maps().applyCapture(target, env.maps().getLastCapture());
    EXPECT_FALSE(target->hasTriggerMapping(PIUse));
    EXPECT_EQ(bound().findTriggerPair(PIReload)->primary.key, IDKey_E);
    // The poll contained no mode; a plain trigger key gets 10000 when it is bound.
    EXPECT_EQ(bound().findTriggerPair(PIReload)->primary.mode, 10000.0f);

    CapturedBinding button;
    button.valid = true;
    button.action = PIYaw;
    button.toAxis = true;
    // The negative half sends the button to button2, and button1 stays 0.
    button.negativeHalf = true;
    button.device = IDFMouse;
    button.button = IDButton_2;
    env.maps().applyCapture(target, button);
    EXPECT_EQ(bound().findAxisPair(PIYaw)->primary.button2, IDButton_2);
    EXPECT_EQ(bound().findAxisPair(PIYaw)->primary.button1, 0);

    // An axis capture for a trigger is not applied, nor an invalid one.
    CapturedBinding axis;
    axis.valid = true;
    axis.action = PIFire;
    axis.device = IDFMouse;
    axis.axis = 4;
    env.maps().applyCapture(target, axis);
    // Reuses the button capture that worked above. Only valid and the action change, so a mapping
    // for PIRoll would mean that the valid flag had been ignored.
    button.valid = false;
    button.action = PIRoll;
    env.maps().applyCapture(target, button);
    EXPECT_FALSE(target->hasTriggerMapping(PIFire));
    EXPECT_FALSE(target->hasAxisMapping(PIRoll));
}

TEST(FindBindings, ListsEveryBindingOfAnInput)
{
    ControlMap map;
    map.addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    // The secondary pair swaps the keys, so W is the positive half in one binding and the negative
    // half in the other. A search for W must list the same action twice.
    map.addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_S, IDKey_W, true);
    map.addButtonsToAxisMapping(PIRoll, IDFGameController_0, IDButton_1, IDButton_2, false);
    map.addAxisToAxisMapping(PIYaw, IDFGameController_0, 2, false, false);
    // One axis serves two triggers: the positive direction fires PIFire and the negative one
    // PIAltFire, so the search result depends on the negative flag.
    map.addAxisToTriggerMapping(PIFire, PIAltFire, IDFGameController_0, 4, false, 0, 0);
    map.addButtonToTriggerMapping(PIReload, IDFGameController_0, IDButton_2, 0, false);
    // The same button on a second controller; it must not appear in a search for the first one.
    map.addButtonToTriggerMapping(PIDrop, IDFGameController_1, IDButton_2, 0, false);

    struct Case {
        int device, axis, button, key;
        bool negative;
        std::vector<int> actions;
        // Parallel to actions: the entries at one index together describe one binding.
        std::vector<bool> negativeHalf, secondary;
    };
    // The order counts, since whole vectors are compared. For button 2 of the first controller the
    // axis binding PIRoll comes before the trigger PIReload, and only PIRoll is a negative half.
    // The last row asks for a button that nothing uses, so the call returns false and the lists
    // stay empty.
    const Case cases[] = {
        {IDFKeyboard, 15, 0, IDKey_W, false, {PIThrottle, PIThrottle}, {false, true}, {false, true}},
        {IDFGameController_0, 15, IDButton_2, 0, false, {PIRoll, PIReload}, {true, false}, {false, false}},
        {IDFGameController_0, 2, 0, 0, false, {PIYaw}, {false}, {false}},
        {IDFGameController_0, 4, 0, 0, true, {PIAltFire}, {false}, {false}},
        {IDFGameController_0, 4, 0, 0, false, {PIFire}, {false}, {false}},
        {IDFGameController_1, 15, IDButton_1, 0, false, {}, {}, {}},
    };
    for (const Case& c : cases) {
        // A new list for each row, so that results can't carry over from the row before.
        BindingList out;
        EXPECT_EQ(map.findBindings(c.device, c.axis, c.button, c.key, c.negative, out), !c.actions.empty());
        EXPECT_EQ(out.actions, c.actions) << c.device << " " << c.axis << " " << c.button << " " << c.key;
        EXPECT_EQ(out.negativeHalf, c.negativeHalf);
        EXPECT_EQ(out.secondary, c.secondary);
    }
}

} // namespace
} // namespace io::test
