#pragma once
// A control map: binds physical inputs (keys, mouse and controller buttons,
// axes, hats) to input actions, turns device state into values once per step
// and writes itself back as the console script that defines it.
//
// Actions are player-input actions (PlayerInputMap) in the maps that drive
// soldiers and vehicles and game-input actions (GameInputMap) in the maps
// that drive menus. Every action has at most one axis pair and one trigger
// pair, each a primary and a secondary entry; an entry with device 0 is
// empty.

#include "Core/IRefCounted.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace io {

constexpr int kIdControlMap = static_cast<int>(0xa4ee47fcu);
constexpr int kClassIdControlMap = static_cast<int>(0xc4cd20fbu);
constexpr const char* kClassControlMap = "vosk.zum.io.ControlMap.Standard";

// Trigger modes: at or below 0 on while held, above 0 and below 1000 on at
// the press and again every mode seconds while held, 1000 up to below 10000
// double tap, 10000 and above only in the step of the press.
constexpr float kTriggerPushAndHold = 0.0f;
constexpr float kTriggerDoubleTap = 1000.0f;
constexpr float kTriggerOnce = 10000.0f;

// The bindings findBindings lists: per binding the action, whether it is the
// negative side of an axis and whether it is the secondary entry.
struct BindingList {
    std::vector<int> actions;
    std::vector<bool> negativeHalf;
    std::vector<bool> secondary;

    bool empty() const { return actions.empty(); }
    std::size_t size() const { return actions.size(); }
    void clear();
    void add(int action, bool negative, bool isSecondary);
};

class IControlMap : public core::IRefCounted {
public:
    virtual void setName(const std::string& name) = 0;
    virtual std::string getName() = 0;
    virtual int getId() = 0;
    virtual void setId(int id) = 0;
    virtual bool hasAxisMapping(int action) = 0;
    virtual bool hasTriggerMapping(int action) = 0;

    // The add operations fail (false, nothing changed) when the secondary
    // entry is asked for and the action has no pair yet; otherwise they
    // create the pair on first use and write the chosen entry.
    virtual bool addKeyAndButtonToAxisMapping(int action, int keyDevice, int positiveKey, int buttonDevice,
                                              int negativeButton, bool secondary) = 0;
    virtual bool addButtonAndKeyToAxisMapping(int action, int buttonDevice, int positiveButton, int keyDevice,
                                              int negativeKey, bool secondary) = 0;
    // The primary entries of both actions read one hat.
    virtual bool addHatToAxisMapping(int horizontalAction, int verticalAction, int device, int hatIndex,
                                     bool invert) = 0;
    // A key of 0 leaves that side's key as it is.
    virtual bool addKeysToAxisMapping(int action, int device, int positiveKey, int negativeKey, bool secondary) = 0;
    // A button of 0 leaves that side's button as it is.
    virtual bool addButtonsToAxisMapping(int action, int device, int positiveButton, int negativeButton,
                                         bool secondary) = 0;
    virtual bool addAxisToAxisMapping(int action, int device, int axis, bool invert, bool secondary) = 0;
    // The positive half of the axis drives positiveAction, the negative half
    // negativeAction.
    virtual bool addAxisToSplitAxisMapping(int positiveAction, int negativeAction, int device, int axis, bool invert,
                                           bool secondary) = 0;
    // An action of -1 is left out (and counts as written). The last two
    // arguments are not used.
    virtual bool addAxisToTriggerMapping(int positiveAction, int negativeAction, int device, int axis,
                                         bool secondary, int, int) = 0;
    // Action 64 (PINone) reserves the key for no action.
    virtual bool addKeyToTriggerMapping(int action, int device, int key, float mode, bool secondary) = 0;
    virtual bool addButtonToTriggerMapping(int action, int device, int button, float mode, bool secondary) = 0;
    // Erases the action's trigger pair, else its axis pair.
    virtual void removeAllMappings(int action) = 0;
    // Empties a trigger entry; on an axis entry first clears the positive
    // key and button, second the negative ones (both: the whole entry).
    virtual void removeMapping(int action, bool first, bool second, bool secondary) = 0;
    // Erases every mapping and resets the mouse and axis settings (the ramp
    // and double-tap times stay).
    virtual void clear() = 0;
    virtual void setKeyRampUpTime(float seconds) = 0;
    virtual void setKeyRampDownTime(float seconds) = 0;
    virtual void setDoubleTapTime(float seconds) = 0;

    // The results of the last update.
    virtual float getAxisValue(int action) = 0;
    virtual bool isAxisAnalog(int action) = 0;
    virtual bool getTriggerState(int action) = 0;
    // The mouse button value behind the action's trigger (0 without one).
    virtual float getTriggerDeviceValue(int action) = 0;
    virtual bool isEnabled() = 0;
    // Reads the devices and evaluates every pair.
    virtual void update(float step) = 0;

    virtual void setInvertMouse(bool invert) = 0;
    virtual bool getInvertMouse() = 0;
    virtual void setMouseSensitivity(float value) = 0;
    virtual float getMouseSensitivity() = 0;
    virtual void setKeyboardSensitivity(float value) = 0;
    virtual float getKeyboardSensitivity() = 0;
    // Indices 0 to 3; others are ignored (and read 0).
    virtual void setAxisScale(int index, float value) = 0;
    virtual float getAxisScale(int index) = 0;
    virtual void setYawFactor(float value) = 0;
    virtual void setPitchFactor(float value) = 0;
    virtual float getYawFactor() = 0;
    virtual float getPitchFactor() = 0;

    // Writes the console script that defines the map; actions are named from
    // the player-input table when playerInput is set, else from the
    // game-input table.
    virtual void writeConsoleText(std::ostream& out, bool playerInput) = 0;
    virtual void writeDiscarded(bool playerInput) = 0;
    // Lists the bindings that use an input; true when any was listed or the
    // key is reserved.
    virtual bool findBindings(const int& device, const int& axis, const int& button, const int& key, bool negative,
                              BindingList& out) = 0;
    // The action bound to mouse button 0 (first) or 1.
    virtual bool findMouseButtonAction(bool first, int& action) = 0;

protected:
    ~IControlMap() override = default;
};

} // namespace io
