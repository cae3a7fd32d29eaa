/*
 * Joins the input system to the script console and to the class system. Console commands land in
 * small functions that look up the active control map through g_controlMapManager on every call
 * and forward their arguments to it. addControlMapCommands pairs each function with a predicate
 * that tells when the command is active, yet the functions check for null themselves as well, so a
 * direct call without a manager or map does nothing, or reads false or 0. The record builders only
 * describe classes and singletons; they create no objects.
 */
#include "IO/Input/InputRegistration.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Input/ControlMap.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/InputConsoleTypes.h"
#include "IO/Input/InputDevice.h"
#include "IO/Input/InputManager.h"

namespace io {

namespace {

// Takes the address of the global, not its value, so a record can be built while the global is
// still null. Whatever is stored through the result must be a T* turned into void*, because later
// reads of the global adjust nothing.
template <class T>
void** variable(T** pointer)
{
    return reinterpret_cast<void**>(pointer);
}

// --- the commands of the console object "ControlMap" --------------------------

bool managerExists()
{
    return g_controlMapManager != nullptr;
}

// A missing manager and a manager without an active map both give null, so callers need a single
// test. The result is not kept between calls, since setActive can switch maps from one script line
// to the next.
IControlMap* activeMap()
{
    return g_controlMapManager ? g_controlMapManager->getActiveMap() : nullptr;
}

bool hasActiveMap()
{
    return activeMap() != nullptr;
}

void create(const std::string& name)
{
    if (g_controlMapManager)
        g_controlMapManager->createMap(name);
}

void setActive(const std::string& name)
{
    if (g_controlMapManager)
        g_controlMapManager->setActiveMapByName(name);
}

void addAxisToAxisMapping(int action, InputDeviceFlags device, InputDeviceAxes axis, bool invert, bool secondary)
{
    if (IControlMap* map = activeMap())
        map->addAxisToAxisMapping(action, device, axis, invert, secondary);
}

void addKeysToAxisMapping(int action, InputDeviceFlags device, InputDeviceKeys positiveKey,
                          InputDeviceKeys negativeKey, bool secondary)
{
    if (IControlMap* map = activeMap())
        map->addKeysToAxisMapping(action, device, positiveKey, negativeKey, secondary);
}

// The button travels as its bit, not its index: IDButton_3 reaches the map as 8, and IDButton_31
// takes the sign bit of the int.
void addButtonToTriggerMapping(int action, InputDeviceFlags device, InputDeviceButtons button, float mode,
                               bool secondary)
{
    if (IControlMap* map = activeMap())
        map->addButtonToTriggerMapping(action, device, static_cast<int>(button), mode, secondary);
}

void addKeyToTriggerMapping(int action, InputDeviceFlags device, InputDeviceKeys key, float mode, bool secondary)
{
    if (IControlMap* map = activeMap())
        map->addKeyToTriggerMapping(action, device, key, mode, secondary);
}

void setYawFactor(float value)
{
    if (IControlMap* map = activeMap())
        map->setYawFactor(value);
}

void setPitchFactor(float value)
{
    if (IControlMap* map = activeMap())
        map->setPitchFactor(value);
}

// One axis feeds two actions. The two closing zeros are fixed here, so scripts cannot choose them.
void addAxisToTriggerMapping(int positiveAction, int negativeAction, InputDeviceFlags device, InputDeviceAxes axis,
                             bool secondary)
{
    if (IControlMap* map = activeMap())
        map->addAxisToTriggerMapping(positiveAction, negativeAction, device, axis, secondary, 0, 0);
}

bool getInvertMouse()
{
    IControlMap* map = activeMap();
    return map && map->getInvertMouse();
}

void setInvertMouse(bool value)
{
    if (IControlMap* map = activeMap())
        map->setInvertMouse(value);
}

// A result of 0 can mean that there is no active map as well as a sensitivity of 0.
float getMouseSensitivity()
{
    IControlMap* map = activeMap();
    return map ? map->getMouseSensitivity() : 0.0f;
}

void setMouseSensitivity(float value)
{
    if (IControlMap* map = activeMap())
        map->setMouseSensitivity(value);
}

float getKeyboardSensitivity()
{
    IControlMap* map = activeMap();
    return map ? map->getKeyboardSensitivity() : 0.0f;
}

void setKeyboardSensitivity(float value)
{
    if (IControlMap* map = activeMap())
        map->setKeyboardSensitivity(value);
}

} // namespace

core::ClassInfo controlMapClassInfo()
{
    return {kClassIdControlMap, kClassControlMap, &core::createInstance<ControlMap>};
}

core::ClassInfo nullInputDeviceManagerClassInfo()
{
    return {kClassIdNullInputDeviceManager, kClassNullInputDeviceManager,
            &core::createInstance<NullInputDeviceManager>};
}

core::ClassInfo controlMapManagerClassInfo()
{
    return {kClassIdControlMapManager, kClassControlMapManager, &core::createInstance<ControlMapManager>};
}

// The two ids of a record differ in purpose: the device manager is asked for by its own interface
// id, but the class id names the null implementation.
void appendInputSingletons(std::vector<core::SingletonInfo>& singletons)
{
    singletons.push_back({"InputDeviceManager", variable(&g_inputDeviceManager), kIdInputDeviceManager,
                          kClassIdNullInputDeviceManager, core::SRFLateCreation});
    singletons.push_back(
        {"InputManager", variable(&g_inputManager), kIdInputManager, kClassIdInputManager, core::SRFLateCreation});
    singletons.push_back({"ControlMapManager", variable(&g_controlMapManager), kIdControlMapManager,
                          kClassIdControlMapManager, core::SRFLateCreation});
}

void addControlMapCommands(ConsoleMethodList& list)
{
    // The mapping commands take enumeration parameters, so their console types are registered
    // together with the commands rather than left to the caller.
    registerInputConsoleTypes();
    ConsoleCommandBuilder b(list);
    b.object("ControlMap", 1, 0);
    b.method("create", &create).activeWhen(&managerExists);
    b.method("setActive", &setActive).activeWhen(&managerExists);
    // The text "0" fills the last parameter, secondary, when a script leaves it out; the
    // parameters before it must be given.
    b.method("addAxisToAxisMapping", &addAxisToAxisMapping).optional({"0"}).activeWhen(&hasActiveMap);
    b.method("addKeysToAxisMapping", &addKeysToAxisMapping).optional({"0"}).activeWhen(&hasActiveMap);
    b.method("addButtonToTriggerMapping", &addButtonToTriggerMapping).optional({"0"}).activeWhen(&hasActiveMap);
    b.method("AddKeyToTriggerMapping", &addKeyToTriggerMapping).optional({"0"}).activeWhen(&hasActiveMap);
    b.method("setYawFactor", &setYawFactor).activeWhen(&hasActiveMap);
    b.method("setPitchFactor", &setPitchFactor).activeWhen(&hasActiveMap);
    b.method("addAxisToTriggerMapping", &addAxisToTriggerMapping).optional({"0"}).activeWhen(&hasActiveMap);
    b.property("InvertMouse", &getInvertMouse, &setInvertMouse).activeWhen(&hasActiveMap);
    b.property("mouseSensitivity", &getMouseSensitivity, &setMouseSensitivity).activeWhen(&hasActiveMap);
    b.property("keyboardSensitivity", &getKeyboardSensitivity, &setKeyboardSensitivity).activeWhen(&hasActiveMap);
}

} // namespace io
