// Control map evaluation over scripted devices: key ramps, the secondary
// entry taking over, hats, mouse axes with sensitivity and factors, and the
// four trigger modes.

#include "InputTestSupport.h"

#include "IO/Input/ControlMap.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

#include <vector>

namespace io::test {
namespace {


// A control map over a keyboard, a mouse and a game controller.
class Evaluation : public ::testing::Test {
protected:
    Evaluation()
    {
        devices.devices[IDFKeyboard] = &keyboard;
        devices.devices[IDFMouse] = &mouse;
        devices.devices[IDFGameController_0] = &pad;
        m_saved = g_inputDeviceManager;
        g_inputDeviceManager = &devices;
    }
    ~Evaluation() override { g_inputDeviceManager = m_saved; }

    // One step; the pressed edges last for that step.
    void step(float length = kStep)
    {
        map.update(length);
        keyboard.endStep();
        mouse.endStep();
        pad.endStep();
    }

    // The steps in which the action's trigger is on, while the key is down
    // in the steps that held marks (pressed in the step it goes down).
    std::vector<int> firing(int action, int key, const std::vector<bool>& held)
    {
        std::vector<int> fired;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (held[i] && !keyboard.keysDown.count(key))
                keyboard.pressKey(key);
            if (!held[i])
                keyboard.releaseKey(key);
            step();
            if (map.getTriggerState(action))
                fired.push_back(static_cast<int>(i));
        }
        return fired;
    }

    FakeDevice keyboard{IDTKeyboard};
    FakeDevice mouse{IDTMouse};
    FakeDevice pad{IDTGameController};
    FakeDeviceManager devices;
    ControlMap map;

private:
    InputDeviceManager* m_saved = nullptr;
};

std::vector<bool> pattern(std::initializer_list<std::pair<int, bool>> runs)
{
    std::vector<bool> out;
    for (const auto& [count, down] : runs)
        out.insert(out.end(), static_cast<std::size_t>(count), down);
    return out;
}

TEST_F(Evaluation, KeysRampUpAndDown)
{
    map.setKeyRampUpTime(0.5f);
    map.setKeyRampDownTime(0.25f);
    map.addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    keyboard.pressKey(IDKey_W);
    for (int i = 1; i <= 15; ++i) {
        step();
        EXPECT_NEAR(map.getAxisValue(PIThrottle), std::min(1.0f, i / 15.0f), 1e-5f) << i;
    }
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIThrottle), 1.0f);
    EXPECT_FALSE(map.isAxisAnalog(PIThrottle));

    // Released: down by step / 0.25 per step, never below 0.
    keyboard.releaseKey(IDKey_W);
    step();
    EXPECT_NEAR(map.getAxisValue(PIThrottle), 1.0f - 4.0f / 30.0f, 1e-5f);
    for (int i = 0; i < 10; ++i)
        step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIThrottle), 0.0f);

    // Both keys: the positive side wins.
    keyboard.pressKey(IDKey_W);
    keyboard.pressKey(IDKey_S);
    step();
    EXPECT_GT(map.getAxisValue(PIThrottle), 0.0f);
    keyboard.releaseKey(IDKey_W);
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIThrottle), -1.0f);
}

TEST_F(Evaluation, DefaultRampReachesFullValueAtOnce)
{
    map.addButtonsToAxisMapping(PIYaw, IDFGameController_0, IDButton_1, IDButton_2, false);
    map.addKeysToAxisMapping(PIRoll, IDFKeyboard, IDKey_E, IDKey_Q, false);
    map.addAxisToAxisMapping(PICameraX, IDFMouse, 0, true, false);
    pad.pressButton(IDButton_2);
    keyboard.pressKey(IDKey_E);
    mouse.axes[0] = 0.25f;
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIYaw), -1.0f);
    EXPECT_FLOAT_EQ(map.getAxisValue(PIRoll), 1.0f);
    // Invert negates the entry's result.
    EXPECT_FLOAT_EQ(map.getAxisValue(PICameraX), -0.25f);
    EXPECT_TRUE(map.isAxisAnalog(PICameraX));
    keyboard.releaseKey(IDKey_E);
    pad.releaseButton(IDButton_2);
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIYaw), 0.0f);
    EXPECT_FLOAT_EQ(map.getAxisValue(PIRoll), 0.0f);
}

TEST_F(Evaluation, SecondaryTakesOverOnlyWhenPrimaryIsIdle)
{
    map.addKeysToAxisMapping(PIYaw, IDFKeyboard, IDKey_D, IDKey_A, false);
    map.addAxisToAxisMapping(PIYaw, IDFGameController_0, 0, false, true);
    struct Case {
        bool key;
        float stick;
        float value;
        bool analog;
    };
    const Case cases[] = {
        {false, 0.5f, 0.5f, true},       // primary idle: the stick
        {true, 0.5f, 1.0f, false},       // primary active: the keys
        {false, 0.00005f, 0.0f, false},  // the stick below the threshold
        {false, -0.3f, -0.3f, true},
    };
    for (const Case& c : cases) {
        if (c.key)
            keyboard.pressKey(IDKey_D);
        else
            keyboard.releaseKey(IDKey_D);
        pad.axes[0] = c.stick;
        step();
        EXPECT_FLOAT_EQ(map.getAxisValue(PIYaw), c.value) << c.key << " " << c.stick;
        EXPECT_EQ(map.isAxisAnalog(PIYaw), c.analog) << c.key << " " << c.stick;
    }
}

TEST_F(Evaluation, MouseAxesScaleAndInvert)
{
    map.addAxisToAxisMapping(PIYaw, IDFMouse, 0, false, false);
    map.addAxisToAxisMapping(PIPitch, IDFMouse, 1, false, false);
    map.setMouseSensitivity(0.5f);
    map.setYawFactor(2.0f);
    map.setPitchFactor(1.0f);
    mouse.axes[0] = 3.0f;
    mouse.axes[1] = 3.0f;
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIYaw), 3.0f);
    EXPECT_FLOAT_EQ(map.getAxisValue(PIPitch), 1.5f);
    EXPECT_TRUE(mouse.inversions.empty());

    // The larger factor scales its own axis only.
    map.setYawFactor(1.0f);
    map.setPitchFactor(4.0f);
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIYaw), 1.5f);
    EXPECT_FLOAT_EQ(map.getAxisValue(PIPitch), 6.0f);

    // A factor of 0 (or below) divides nothing: the other axis keeps its
    // sensitivity-scaled value instead of going infinite.
    for (const auto& [yaw, pitch] : {std::pair{0.0f, 1.0f}, std::pair{1.0f, 0.0f}, std::pair{-1.0f, 2.0f}}) {
        map.setYawFactor(yaw);
        map.setPitchFactor(pitch);
        step();
        EXPECT_FLOAT_EQ(map.getAxisValue(PIYaw), 1.5f) << yaw << " " << pitch;
        EXPECT_FLOAT_EQ(map.getAxisValue(PIPitch), 1.5f) << yaw << " " << pitch;
    }
    map.setYawFactor(1.0f);
    map.setPitchFactor(4.0f);

    // An inverted mouse reads the vertical axis inverted, and only then.
    map.setInvertMouse(true);
    mouse.axisOneReadInverted.clear();
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIPitch), -6.0f);
    EXPECT_EQ(mouse.inversions, (std::vector<std::pair<int, bool>>{{1, true}, {1, false}}));
    EXPECT_EQ(mouse.axisOneReadInverted, std::vector<bool>{true});
}

TEST_F(Evaluation, SplitAxisReportsEachHalfAsPositive)
{
    map.addAxisToSplitAxisMapping(PIThrottle, PIAltSprint, IDFGameController_0, 2, false, false);
    const std::pair<float, std::pair<float, float>> cases[] = {
        {0.5f, {0.5f, 0.0f}}, {-0.25f, {0.0f, 0.25f}}, {0.0f, {0.0f, 0.0f}}};
    for (const auto& [raw, expected] : cases) {
        pad.axes[2] = raw;
        step();
        EXPECT_FLOAT_EQ(map.getAxisValue(PIThrottle), expected.first) << raw;
        EXPECT_FLOAT_EQ(map.getAxisValue(PIAltSprint), expected.second) << raw;
    }
}

TEST_F(Evaluation, HatDirections)
{
    map.addHatToAxisMapping(PICameraX, PICameraY, IDFGameController_0, 1, false);
    struct Case {
        int pov;
        float x;
        float y;
    };
    const Case cases[] = {
        {9000, 1.0f, 0.0f},  // right; exactly sideways is neither up nor down
        {18000, 0.0f, 1.0f}, // down
        {0, 0.0f, -1.0f},    // up
        {27000, -1.0f, 0.0f},
        {4500, 1.0f, -1.0f}, // up and right
        {-1, 0.0f, 0.0f},    // centred
    };
    for (const Case& c : cases) {
        pad.povs[1] = c.pov;
        step();
        EXPECT_FLOAT_EQ(map.getAxisValue(PICameraX), c.x) << c.pov;
        EXPECT_FLOAT_EQ(map.getAxisValue(PICameraY), c.y) << c.pov;
    }
}

TEST_F(Evaluation, KeyAndButtonAxisNeedsBothDevices)
{
    map.addKeyAndButtonToAxisMapping(PIRoll, IDFKeyboard, IDKey_E, IDFGameController_0, IDButton_6, false);
    pad.pressButton(IDButton_6);
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIRoll), -1.0f);
    pad.releaseButton(IDButton_6);
    keyboard.pressKey(IDKey_E);
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIRoll), 1.0f);
    devices.devices.erase(IDFKeyboard);
    step();
    EXPECT_FLOAT_EQ(map.getAxisValue(PIRoll), 0.0f);
}

TEST_F(Evaluation, HoldAndOnceModes)
{
    map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0.0f, false);
    map.addKeyToTriggerMapping(PIReload, IDFKeyboard, IDKey_R, 10000.0f, false);
    const std::vector<bool> held = pattern({{3, true}, {2, false}, {1, true}});
    EXPECT_EQ(firing(PIFire, IDKey_Space, held), (std::vector<int>{0, 1, 2, 5}));
    EXPECT_EQ(firing(PIReload, IDKey_R, held), (std::vector<int>{0, 5}));
}

TEST_F(Evaluation, RepeatTriggerFiresEveryModeSeconds)
{
    map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0.25f, false);
    EXPECT_EQ(firing(PIFire, IDKey_Space, pattern({{30, true}})), (std::vector<int>{0, 8, 16, 24}));
    // A new press fires at once.
    EXPECT_EQ(firing(PIFire, IDKey_Space, pattern({{1, false}, {3, true}})), (std::vector<int>{1}));
}

TEST_F(Evaluation, DoubleTapOnTheKeyboard)
{
    map.setDoubleTapTime(0.2f);
    map.addKeyToTriggerMapping(PIAltSprint, IDFKeyboard, IDKey_W, 1000.0f, false);
    // Wait long enough that the first press is a single one.
    EXPECT_EQ(firing(PIAltSprint, IDKey_W, pattern({{10, false}})), std::vector<int>{});
    // A second press 5 steps (0.17 s) after the first fires and stays on
    // while held.
    EXPECT_EQ(firing(PIAltSprint, IDKey_W, pattern({{1, true}, {4, false}, {4, true}, {1, false}})),
              (std::vector<int>{5, 6, 7, 8}));
    // 9 steps (0.3 s) after the first it does not.
    EXPECT_EQ(firing(PIAltSprint, IDKey_W, pattern({{10, false}, {1, true}, {8, false}, {2, true}})),
              std::vector<int>{});
}

TEST_F(Evaluation, DoubleTapWindowOfButtonsIsATenthOfASecond)
{
    map.setDoubleTapTime(0.5f);
    map.addButtonToTriggerMapping(PIAltFire, IDFMouse, IDButton_1, 1000.0f, false);
    std::vector<int> fired;
    // Presses 0.2 s apart (too slow for a button), then 2 steps apart.
    const std::vector<int> pressSteps = {20, 26, 40, 42};
    for (int i = 0; i < 45; ++i) {
        mouse.buttonsDown.clear();
        for (int p : pressSteps)
            if (p == i)
                mouse.pressButton(IDButton_1);
        step();
        if (map.getTriggerState(PIAltFire))
            fired.push_back(i);
    }
    EXPECT_EQ(fired, std::vector<int>{42});
}

TEST_F(Evaluation, AxisTriggersFollowTheDirection)
{
    map.addAxisToTriggerMapping(PIWeaponSelect1, PIWeaponSelect2, IDFMouse, 1, false, 0, 0);
    map.addAxisToTriggerMapping(PIWeaponSelect3, -1, IDFGameController_0, 4, false, 0, 0);
    mouse.axes[1] = 2.0f;
    pad.buttonsDown.insert(0); // an axis trigger on a controller reads its button
    step();
    EXPECT_TRUE(map.getTriggerState(PIWeaponSelect1));
    EXPECT_FALSE(map.getTriggerState(PIWeaponSelect2));
    EXPECT_TRUE(map.getTriggerState(PIWeaponSelect3));
    // An inverted mouse turns the vertical direction round.
    map.setInvertMouse(true);
    step();
    EXPECT_FALSE(map.getTriggerState(PIWeaponSelect1));
    EXPECT_TRUE(map.getTriggerState(PIWeaponSelect2));
}

TEST_F(Evaluation, SecondaryTriggerAndDeviceValue)
{
    map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_LeftCtrl, 0, false);
    map.addButtonToTriggerMapping(PIFire, IDFMouse, IDButton_0, 0, true);
    mouse.pressButton(IDButton_0);
    mouse.buttonValues[IDButton_0] = 0.75f;
    // Before the first update the secondary entry's value counts.
    EXPECT_FLOAT_EQ(map.getTriggerDeviceValue(PIFire), 0.75f);
    step();
    EXPECT_TRUE(map.getTriggerState(PIFire));
    // Once evaluated, the primary entry (a key) has no device value.
    EXPECT_FLOAT_EQ(map.getTriggerDeviceValue(PIFire), 0.0f);
    EXPECT_FLOAT_EQ(map.getTriggerDeviceValue(PIUse), 0.0f);
}

TEST(EvaluationWithoutDevices, EverythingReadsZeroAndReleased)
{
    NullInputDeviceManager none;
    InputDeviceManager* saved = g_inputDeviceManager;
    g_inputDeviceManager = &none;
    ControlMap map;
    map.addKeysToAxisMapping(PIThrottle, IDFKeyboard, IDKey_W, IDKey_S, false);
    map.addAxisToAxisMapping(PIYaw, IDFMouse, 0, true, false);
    map.addKeyToTriggerMapping(PIFire, IDFKeyboard, IDKey_Space, 0, false);
    map.addHatToAxisMapping(PICameraX, PICameraY, IDFGameController_0, 0, false);
    for (int i = 0; i < 3; ++i)
        map.update(kStep);
    for (int action : {PIThrottle, PIYaw, PICameraX, PICameraY})
        EXPECT_EQ(map.getAxisValue(action), 0.0f) << action;
    // The analog flag follows the kind of the entry.
    EXPECT_TRUE(map.isAxisAnalog(PIYaw));
    EXPECT_FALSE(map.isAxisAnalog(PIThrottle));
    EXPECT_FALSE(map.getTriggerState(PIFire));
    EXPECT_EQ(map.findTriggerPair(PIFire)->evaluated, 1);
    int handle = 7;
    EXPECT_TRUE(none.init(&handle));
    EXPECT_EQ(handle, 7);
    EXPECT_TRUE(none.getDevices().empty());
    EXPECT_EQ(none.queryInterface(kIdInputDeviceManager), static_cast<InputDeviceManager*>(&none));
    EXPECT_EQ(none.queryInterface(12345), nullptr);
    g_inputDeviceManager = saved;
}

} // namespace
} // namespace io::test
