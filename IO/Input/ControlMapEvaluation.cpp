// How a control map turns device state into values once per step: axis
// pairs leave a value with its analog flag, trigger pairs an on/off state.
// Keys and buttons that drive an axis ramp the value up and down over time;
// triggers have four press modes chosen per mapping by a number.

#include "IO/Input/ControlMap.h"
#include "IO/Input/InputDevice.h"
#include "IO/Input/InputNames.h"

#include <algorithm>
#include <cmath>

namespace io {

namespace {

constexpr float kTakeOverThreshold = 0.0001f;
// The sine and cosine of straight directions are not exact zeros here: at 18000 the sine is tiny
// but nonzero, and without this margin straight down would also press sideways.
constexpr float kHatThreshold = 0.001f;
constexpr float kDegreesToRadians = 0.0174533f;
// The double tap window of mouse and controller buttons.
constexpr double kButtonDoubleTapTime = 0.1;

float sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}

std::uint8_t keyCode(int key)
{
    return static_cast<std::uint8_t>(key & 0xff);
}

} // namespace

IInputDevice* findInputDevice(int deviceFlag)
{
    return g_inputDeviceManager ? g_inputDeviceManager->getDevice(deviceFlag) : nullptr;
}

void ControlMap::update(float step)
{
    for (auto& [action, pair] : m_axisMappings) {
        if (pair.primary.device == 0)
            continue;
        float value = evaluateAxisEntry(pair.primary, step);
        bool analog = pair.primary.kind == AMKAxis;
        if (pair.secondary.device != 0) {
            // Always evaluated, so that its ramp goes on.
            const float x = evaluateAxisEntry(pair.secondary, step);
            // The primary wins while it moves: 0.2 against a secondary 1.0 stays 0.2, but 0
            // against 0.5 gives 0.5. With both at rest the primary's value and flag stand.
            if (std::fabs(value) < kTakeOverThreshold && std::fabs(x) > kTakeOverThreshold) {
                value = x;
                analog = pair.secondary.kind == AMKAxis;
            }
        }
        pair.value = value;
        pair.analog = analog ? 1 : 0;
    }

    for (auto& [action, pair] : m_triggerMappings) {
        if (pair.primary.device == 0)
            continue;
        bool state = evaluateTriggerEntry(pair.primary, step);
        pair.evaluated = 1;
        if (pair.secondary.device != 0) {
            // Always evaluated, so that its timers go on.
            const bool second = evaluateTriggerEntry(pair.secondary, step);
            state = state || second;
        }
        pair.state = state ? 1 : 0;
    }
}

float ControlMap::evaluateAxisEntry(AxisMapping& entry, float step)
{
    IInputDevice* device = findInputDevice(entry.device);
    if (!device)
        return 0.0f;
    float result = 0.0f;
    switch (entry.kind) {
    case AMKAxis:
        result = evaluateAxis(entry, *device);
        break;
    case AMKButtons:
    case AMKKeys:
    case AMKKeyAndButton: {
        bool positive = false;
        bool negative = false;
        if (entry.kind == AMKKeyAndButton) {
            IInputDevice* positiveDevice = findInputDevice(entry.positiveDevice);
            IInputDevice* negativeDevice = findInputDevice(entry.negativeDevice);
            if (!positiveDevice || !negativeDevice)
                return 0.0f;
            positive = entry.positiveDevice == IDFKeyboard ? positiveDevice->isKeyDown(keyCode(entry.positiveKey))
                                                           : device->isButtonDown(entry.positiveButton);
            negative = entry.negativeDevice == IDFKeyboard ? negativeDevice->isKeyDown(keyCode(entry.negativeKey))
                                                           : device->isButtonDown(entry.negativeButton);
        } else if (device->getType() == IDTKeyboard) {
            positive = device->isKeyDown(keyCode(entry.key1));
            negative = device->isKeyDown(keyCode(entry.key2));
        } else {
            positive = device->isButtonDown(entry.button1);
            negative = device->isButtonDown(entry.button2);
        }
        // The stored value is both input and result, so each evaluation goes on from the last one;
        // evaluating an entry twice in a step would ramp it twice as fast.
        entry.value = ramp(entry.value, positive, negative, step);
        result = entry.value;
        break;
    }
    case AMKHat:
        result = evaluateHat(entry, *device, step);
        break;
    default:
        return 0.0f;
    }
    // Only the returned value is flipped. Storing the flipped one would feed it back into ramp,
    // and the value would change sides on every step.
    return entry.invert ? -result : result;
}

float ControlMap::evaluateAxis(AxisMapping& entry, IInputDevice& device)
{
    // The device flips its vertical axis for this one read and is set back at once, because it is
    // shared and the setting would otherwise reach its other readers.
    const bool invertVertical = m_invertMouse && entry.device == IDFMouse && entry.axis == 1;
    if (invertVertical)
        device.setAxisInverted(1, true);
    float v = device.getAxis(entry.axis, true);
    if (invertVertical)
        device.setAxisInverted(1, false);
    entry.value = v;

    if (entry.device == IDFMouse) {
        v = m_mouseSensitivity * v;
        // The ratio of the factors only where the smaller one can divide.
        if (m_yawFactor > m_pitchFactor && entry.axis == 0 && m_pitchFactor > 0.0f)
            v = m_yawFactor / m_pitchFactor * v;
        // Only the axis with the larger factor is stretched: yaw 3 and pitch 2 multiply horizontal
        // movement by 1.5 and leave vertical movement alone.
        if (m_pitchFactor > m_yawFactor && entry.axis == 1 && m_yawFactor > 0.0f)
            v = m_pitchFactor / m_yawFactor * v;
        entry.value = v;
    }

    // A split axis gives each of two actions one half as a value from 0 up: -0.4 yields 0 for half
    // 1 and 0.4 for half 2.
    switch (entry.half) {
    case 1:
        if (v >= 0.0f)
            return v;
        entry.value = 0.0f;
        return 0.0f;
    case 2:
        if (v <= 0.0f) {
            entry.value = -v;
            return -v;
        }
        entry.value = 0.0f;
        return 0.0f;
    default:
        return v;
    }
}

float ControlMap::ramp(float value, bool positive, bool negative, float step) const
{
    if (positive)
        return std::min(value + step / m_keyRampUpTime, 1.0f);
    if (negative)
        return std::max(value - step / m_keyRampUpTime, -1.0f);
    // Shrinks the size and puts the sign back, so that a released value stops at 0 instead of
    // swinging past it.
    return sign(value) * std::max(0.0f, std::fabs(value) - step / m_keyRampDownTime);
}

float ControlMap::evaluateHat(AxisMapping& entry, IInputDevice& device, float step)
{
    const int pov = device.getPov(entry.hatIndex);
    bool positive = false;
    bool negative = false;
    if (pov != -1) {
        // 9000 becomes 90 degrees with a sine of 1, which is right. A diagonal such as 4500 passes
        // both thresholds, so horizontal and vertical entries respond together.
        const float angle = static_cast<float>(pov) * 0.01f * kDegreesToRadians;
        if (entry.hatHorizontal) {
            const float s = std::sin(angle);
            positive = s > kHatThreshold;  // right
            negative = s < -kHatThreshold; // left
        } else {
            const float c = std::cos(angle);
            positive = c < -kHatThreshold; // down
            negative = c > kHatThreshold;  // up
        }
    }
    entry.value = ramp(entry.value, positive, negative, step);
    return entry.value;
}

bool ControlMap::evaluateTriggerEntry(TriggerMapping& entry, float step)
{
    IInputDevice* device = findInputDevice(entry.device);
    if (!device)
        return false;

    if (entry.kind == TMKAxis) {
        auto* axes = static_cast<IInputDevice*>(device->queryInterface(kIdInputDeviceAxes));
        if (!axes || entry.mode > 0.0f)
            return false;
        switch (axes->getType()) {
        case IDTMouse: {
            // The strict comparisons below keep a resting mouse off in both directions. With
            // inversion on, 0.3 on axis 1 counts as -0.3 and turns on direction 2.
            const float s = m_invertMouse && entry.axis == 1 ? -1.0f : 1.0f;
            const float x = axes->getAxis(entry.axis, true);
            return entry.direction == 2 ? x * s < 0.0f : x * s > 0.0f;
        }
        case IDTGameController:
            return axes->isButtonDown(entry.button);
        case IDTKeyboard:
            return axes->isKeyDown(keyCode(entry.key));
        default:
            return false;
        }
    }
    if (entry.kind != TMKButton && entry.kind != TMKKey)
        return false;

    const bool keyboard = device->getType() == IDTKeyboard;
    auto held = [&] { return keyboard ? device->isKeyDown(keyCode(entry.key)) : device->isButtonDown(entry.button); };
    auto pressed = [&] {
        return keyboard ? device->wasKeyPressed(keyCode(entry.key)) : device->wasButtonPressed(entry.button);
    };

    if (entry.mode <= 0.0f)
        return held();
    // The thresholds are tested from high to low, as 10000 would also pass the double tap test;
    // what remains at the end lies between 0 and 1000.
    if (entry.mode >= kTriggerOnce)
        return pressed();
    if (entry.mode >= kTriggerDoubleTap) {
        // The timer counts the seconds since the last press.
        if (entry.latched) {
            const bool result = held();
            entry.latched = result ? 1 : 0;
            entry.timer += step;
            return result;
        }
        if (!pressed()) {
            entry.latched = 0;
            entry.timer += step;
            return false;
        }
        // With a step of 0.03, a first mouse press sets the timer to 0.03 and two steps without a
        // press bring it to 0.09; a press in the next step is within 0.1 and counts. The
        // comparison must come before the timer restarts.
        const bool tap = entry.timer <= (keyboard ? static_cast<double>(m_doubleTapTime) : kButtonDoubleTapTime);
        entry.timer = step;
        entry.latched = tap ? 1 : 0;
        return tap;
    }
    // Repeat: the timer counts down to the next repetition.
    if (!held()) {
        // The timer runs on after release, but a new press need not wait for it, since pressed()
        // turns the trigger on at once below.
        entry.timer -= step;
        return false;
    }
    if (entry.timer <= 0.0 || pressed()) {
        // Taking step off here counts the current step: with mode 0.5 and step 0.1 the timer
        // starts at 0.4, runs out four steps later and the fifth step fires again.
        entry.timer = static_cast<double>(entry.mode) - step;
        return true;
    }
    entry.timer -= step;
    return false;
}

// Looks at the primary entry once an update has set evaluated, else at the secondary; an entry on
// another device than the mouse gives 0.
float ControlMap::getTriggerDeviceValue(int action)
{
    const TriggerMappingPair* pair = findTriggerPair(action);
    if (!pair)
        return 0.0f;
    const TriggerMapping& entry = pair->evaluated ? pair->primary : pair->secondary;
    if (entry.device != IDFMouse)
        return 0.0f;
    IInputDevice* mouse = findInputDevice(IDFMouse);
    return mouse ? mouse->getButtonValue(entry.button) : 0.0f;
}

} // namespace io
