#pragma once
// Input devices and the device manager that owns them.
//
// Devices are reached only through the "InputDeviceManager" singleton. The
// dedicated server publishes the NullInputDeviceManager, which has no
// devices: every lookup yields null, so every mapping reads 0 and every
// trigger reads released.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <map>

namespace io {

// Interface ids.
constexpr int kIdInputDeviceManager = 0x547701fe;
// The views a device answers through queryInterface; both are IInputDevice.
constexpr int kIdInputDeviceKeyboard = static_cast<int>(0xed83ddfau);
constexpr int kIdInputDeviceAxes = 0x5c6228fe;

constexpr int kClassIdNullInputDeviceManager = static_cast<int>(0xb89556fcu);
constexpr const char* kClassNullInputDeviceManager = "vosk.zum.io.InputDeviceManager.Null";

// Axis number a device reports when no axis moved.
constexpr int kNoAxis = 15;

// One physical device (mouse, keyboard, game controller). Devices come from
// a device manager outside this program; the operations are the ones the
// control maps and the binding capture call.
class IInputDevice : public core::IRefCounted {
public:
    // An InputDeviceType value: 1 mouse, 2 game controller, 3 keyboard.
    virtual int getType() = 0;
    // True when some axis, button or key is active; fills the axis
    // (kNoAxis = none), the button flag and key code (0 = none) and whether
    // the axis moved in its negative direction.
    virtual bool pollAnyInput(int* axis, int* button, int* key, bool* negative) = 0;
    virtual bool isKeyDown(std::uint8_t key) = 0;
    // Pressed since the previous update (keyboard).
    virtual bool wasKeyPressed(std::uint8_t key) = 0;
    // Mouse, game controller and the axis view.
    virtual float getAxis(int axis, bool scaled) = 0;
    virtual void setAxisInverted(int axis, bool inverted) = 0;
    virtual bool isButtonDown(int buttonFlag) = 0;
    virtual bool wasButtonPressed(int buttonFlag) = 0;
    virtual float getButtonValue(int buttonFlag) = 0;
    // Hat direction in hundredths of a degree clockwise from up; -1 centred.
    virtual int getPov(int index) = 0;

protected:
    ~IInputDevice() override = default;
};

// The present devices by device flag (InputDeviceFlags), in ascending order.
using InputDeviceMap = std::map<int, IInputDevice*>;

class InputDeviceManager : public core::IRefCounted {
public:
    virtual bool init(int* handle) = 0;
    // The device of one InputDeviceFlags value, or null. Adds no reference.
    virtual IInputDevice* getDevice(int deviceFlag) = 0;
    virtual bool acquire(int deviceMask) = 0;
    virtual bool unacquire(int deviceMask) = 0;
    virtual void update(float step) = 0;
    virtual const InputDeviceMap& getDevices() = 0;

protected:
    ~InputDeviceManager() override = default;
};

// The device manager of the dedicated server: no devices at all.
class NullInputDeviceManager final : public core::RefCounted<InputDeviceManager> {
public:
    NullInputDeviceManager() = default;
    void* queryInterface(int interfaceId) override;
    // Leaves the handle as it is.
    bool init(int*) override { return true; }
    IInputDevice* getDevice(int) override { return nullptr; }
    bool acquire(int) override { return true; }
    bool unacquire(int) override { return true; }
    void update(float) override {}
    const InputDeviceMap& getDevices() override { return m_none; }

private:
    InputDeviceMap m_none;
};

// The singleton "InputDeviceManager" (null until created).
extern InputDeviceManager* g_inputDeviceManager;

// The device of a flag through the singleton; null without one.
IInputDevice* findInputDevice(int deviceFlag);

} // namespace io
