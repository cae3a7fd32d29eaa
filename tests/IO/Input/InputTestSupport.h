#pragma once
// What the input tests share: scripted input devices and a device manager
// over them, and an environment with the input classes registered with a
// class manager, the control map manager created, and a console that knows
// the "ControlMap" commands and the IO constants.

#include "Core/ClassManager.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "IO/Input/InputDevice.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace io {
class ControlMapManager;
class IControlMap;
} // namespace io

namespace io::test {

// One simulation step.
constexpr float kStep = 1.0f / 30.0f;

// A device whose keys, buttons, axes and hats the test sets. "Pressed"
// (wasKeyPressed, wasButtonPressed) lasts until endStep.
class FakeDevice final : public core::RefCounted<IInputDevice> {
public:
    explicit FakeDevice(int type) : m_type(type) {}
    // The device itself, as the keyboard view (keyboards only) and as the
    // axis view.
    void* queryInterface(int interfaceId) override;

    int getType() override { return m_type; }
    bool pollAnyInput(int* axis, int* button, int* key, bool* negative) override;
    bool isKeyDown(std::uint8_t key) override { return keysDown.count(key) != 0; }
    bool wasKeyPressed(std::uint8_t key) override { return keysPressed.count(key) != 0; }
    float getAxis(int axis, bool scaled) override;
    void setAxisInverted(int axis, bool inverted) override;
    bool isButtonDown(int buttonFlag) override { return buttonsDown.count(buttonFlag) != 0; }
    bool wasButtonPressed(int buttonFlag) override { return buttonsPressed.count(buttonFlag) != 0; }
    float getButtonValue(int buttonFlag) override;
    int getPov(int index) override;

    // Holds a key (pressed in this step) / lets it go.
    void pressKey(int key);
    void releaseKey(int key);
    void pressButton(int button);
    void releaseButton(int button);
    // Clears the pressed edges.
    void endStep();

    // What pollAnyInput reports, one entry per call that finds input.
    struct Poll {
        int axis = 15;
        int button = 0;
        int key = 0;
        bool negative = false;
    };
    std::deque<Poll> polls;
    std::set<int> keysDown, keysPressed, buttonsDown, buttonsPressed;
    std::map<int, float> axes;
    std::map<int, float> buttonValues;
    std::map<int, int> povs; // -1 (centred) when not set
    // setAxisInverted calls in order, as (axis, inverted).
    std::vector<std::pair<int, bool>> inversions;
    // What getAxis saw of the inversion of axis 1.
    std::vector<bool> axisOneReadInverted;

private:
    int m_type;
    std::map<int, bool> m_inverted;
};

class FakeDeviceManager final : public core::RefCounted<InputDeviceManager> {
public:
    FakeDeviceManager() = default;
    void* queryInterface(int interfaceId) override;
    // Stores the handle it was given and sets it to initHandle.
    bool init(int* handle) override;
    IInputDevice* getDevice(int deviceFlag) override;
    bool acquire(int deviceMask) override;
    bool unacquire(int deviceMask) override;
    void update(float step) override;
    const InputDeviceMap& getDevices() override { return devices; }

    InputDeviceMap devices;
    std::vector<float> updates;
    std::vector<std::string> calls; // "acquire -1", "unacquire 2", "init 5"
    int initHandle = 0;
    std::function<void(float)> onUpdate;
};

// The input environment of one test. The control map manager is a
// late singleton of a class manager that knows the input classes; devices
// are the ones of the fake device manager when one is given, else those of
// the null device manager.
class InputEnvironment {
public:
    explicit InputEnvironment(InputDeviceManager* devices = nullptr);
    ~InputEnvironment();
    InputEnvironment(const InputEnvironment&) = delete;
    InputEnvironment& operator=(const InputEnvironment&) = delete;

    // Runs one line as a script line; returns the result text, or "error: "
    // followed by the message.
    std::string line(const std::string& text);
    // Runs each line of a script; returns the failed lines as
    // "<line>: <message>".
    std::vector<std::string> script(const std::string& text);
    // Every map in id order written back.
    std::string writeAll(bool playerInput) const;

    ControlMapManager& maps() const;
    IControlMap* map(const std::string& name) const;

    core::ClassManager* classes = nullptr;
    ConsoleObjects objects;
    ConsoleMethodList commands;
    OldConsole console{&objects};

private:
    core::IModule* m_module = nullptr;
    InputDeviceManager* m_nullDevices = nullptr;
    core::ClassManager* m_savedClasses = nullptr;
    ConsoleObjects* m_savedObjects = nullptr;
    IConsole* m_savedMain = nullptr;
    IConsole* m_savedActive = nullptr;
};

std::string inputFixture(const std::string& name);

} // namespace io::test
