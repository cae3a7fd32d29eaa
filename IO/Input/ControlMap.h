#pragma once
// The control map class and the records it keeps per action.

#include "IO/Input/IControlMap.h"

#include <cstddef>
#include <cstdint>
#include <map>

namespace io {

class IInputDevice;

// Kinds of axis entries.
enum AxisMappingKind : int {
    AMKAxis = 1,         // a device axis
    AMKButtons = 2,      // two buttons
    AMKKeys = 3,         // two keys
    AMKHat = 4,          // one direction of a hat
    AMKKeyAndButton = 5, // a key on one side, a button on the other
};

// Kinds of trigger entries.
enum TriggerMappingKind : int {
    TMKAxis = 1,
    TMKButton = 2,
    TMKKey = 3,
};

struct AxisMapping {
    int device = 0; // InputDeviceFlags; 0 marks an empty entry
    int kind = 0;
    // Axis kind: 0 whole axis, 1 positive half only, 2 negative half only
    // (reported as a positive value).
    int half = 0;
    int axis = 0;
    int button1 = 0; // towards +1
    int button2 = 0; // towards -1
    int key1 = 0;    // towards +1
    int key2 = 0;    // towards -1
    int hatIndex = 0;
    std::uint8_t hatHorizontal = 0; // 1 left-right, 0 up-down
    int positiveDevice = 0;
    int negativeDevice = 0;
    int positiveButton = 0;
    int negativeKey = 0;
    int positiveKey = 0;
    int negativeButton = 0;
    // The entry's own current value (the ramp state of digital entries).
    float value = 0.0f;
    std::uint8_t invert = 0;
};

struct AxisMappingPair {
    AxisMapping primary;
    AxisMapping secondary;
    std::uint8_t analog = 0; // the value came from a physical axis
    float value = 0.0f;
};

struct TriggerMapping {
    int device = 0; // 0 marks an empty entry
    int kind = 0;
    int button = 0;
    int key = 0;
    int direction = 0; // axis kind: 1 positive values, 2 negative
    int axis = 0;
    std::uint8_t latched = 0; // double tap state
    double timer = 0.0;       // seconds
    float mode = kTriggerOnce;
};

struct TriggerMappingPair {
    TriggerMapping primary;
    TriggerMapping secondary;
    std::uint8_t state = 0;     // the action's trigger is active
    std::uint8_t evaluated = 0; // set whenever the pair was evaluated
};

class ControlMap final : public core::RefCounted<IControlMap> {
public:
    static constexpr float kDefaultKeyRampTime = 0.001f;
    static constexpr float kDefaultDoubleTapTime = 0.2f;
    static constexpr float kDefaultMouseSensitivity = 1.0f;
    static constexpr float kDefaultKeyboardSensitivity = 0.1f;
    static constexpr float kDefaultAxisScale = 0.03f;
    static constexpr float kDefaultFactor = 1.0f;
    static constexpr int kAxisScaleCount = 4;

    ControlMap();
    void* queryInterface(int interfaceId) override;

    void setName(const std::string& name) override { m_name = name; }
    std::string getName() override { return m_name; }
    int getId() override { return m_id; }
    void setId(int id) override { m_id = id; }
    bool hasAxisMapping(int action) override { return m_axisMappings.count(action) != 0; }
    bool hasTriggerMapping(int action) override { return m_triggerMappings.count(action) != 0; }

    bool addKeyAndButtonToAxisMapping(int action, int keyDevice, int positiveKey, int buttonDevice, int negativeButton,
                                      bool secondary) override;
    bool addButtonAndKeyToAxisMapping(int action, int buttonDevice, int positiveButton, int keyDevice, int negativeKey,
                                      bool secondary) override;
    bool addHatToAxisMapping(int horizontalAction, int verticalAction, int device, int hatIndex, bool invert) override;
    bool addKeysToAxisMapping(int action, int device, int positiveKey, int negativeKey, bool secondary) override;
    bool addButtonsToAxisMapping(int action, int device, int positiveButton, int negativeButton,
                                 bool secondary) override;
    bool addAxisToAxisMapping(int action, int device, int axis, bool invert, bool secondary) override;
    bool addAxisToSplitAxisMapping(int positiveAction, int negativeAction, int device, int axis, bool invert,
                                   bool secondary) override;
    bool addAxisToTriggerMapping(int positiveAction, int negativeAction, int device, int axis, bool secondary, int,
                                 int) override;
    bool addKeyToTriggerMapping(int action, int device, int key, float mode, bool secondary) override;
    bool addButtonToTriggerMapping(int action, int device, int button, float mode, bool secondary) override;
    void removeAllMappings(int action) override;
    void removeMapping(int action, bool first, bool second, bool secondary) override;
    void clear() override;
    void setKeyRampUpTime(float seconds) override { m_keyRampUpTime = seconds; }
    void setKeyRampDownTime(float seconds) override { m_keyRampDownTime = seconds; }
    void setDoubleTapTime(float seconds) override { m_doubleTapTime = seconds; }

    float getAxisValue(int action) override;
    bool isAxisAnalog(int action) override;
    bool getTriggerState(int action) override;
    float getTriggerDeviceValue(int action) override;
    bool isEnabled() override { return true; }
    void update(float step) override;

    void setInvertMouse(bool invert) override { m_invertMouse = invert; }
    bool getInvertMouse() override { return m_invertMouse; }
    void setMouseSensitivity(float value) override { m_mouseSensitivity = value; }
    float getMouseSensitivity() override { return m_mouseSensitivity; }
    void setKeyboardSensitivity(float value) override { m_keyboardSensitivity = value; }
    float getKeyboardSensitivity() override { return m_keyboardSensitivity; }
    void setAxisScale(int index, float value) override;
    float getAxisScale(int index) override;
    void setYawFactor(float value) override { m_yawFactor = value; }
    void setPitchFactor(float value) override { m_pitchFactor = value; }
    float getYawFactor() override { return m_yawFactor; }
    float getPitchFactor() override { return m_pitchFactor; }

    void writeConsoleText(std::ostream& out, bool playerInput) override;
    void writeDiscarded(bool playerInput) override;
    bool findBindings(const int& device, const int& axis, const int& button, const int& key, bool negative,
                      BindingList& out) override;
    bool findMouseButtonAction(bool first, int& action) override;

    // The pairs, for inspection.
    const AxisMappingPair* findAxisPair(int action) const;
    const TriggerMappingPair* findTriggerPair(int action) const;
    const std::vector<TriggerMapping>& getReservedKeys() const { return m_reservedKeys; }

private:
    // The entry to write: creates the pair for a primary entry; null for a
    // secondary entry of an action without a pair.
    AxisMapping* axisEntry(int action, bool secondary);
    TriggerMapping* triggerEntry(int action, bool secondary);

    float evaluateAxisEntry(AxisMapping& entry, float step);
    float evaluateAxis(AxisMapping& entry, IInputDevice& device);
    float evaluateHat(AxisMapping& entry, IInputDevice& device, float step);
    float ramp(float value, bool positive, bool negative, float step) const;
    bool evaluateTriggerEntry(TriggerMapping& entry, float step);

    std::string m_name;
    int m_id = 0;
    // A map holds at most this many axis and trigger mappings, and as many
    // reserved keys: scripts add them.
    static constexpr std::size_t kMaxMappings = 4096;
    std::map<int, AxisMappingPair> m_axisMappings;
    std::map<int, TriggerMappingPair> m_triggerMappings;
    float m_keyRampUpTime = kDefaultKeyRampTime;
    float m_keyRampDownTime = kDefaultKeyRampTime;
    float m_doubleTapTime = kDefaultDoubleTapTime;
    bool m_invertMouse = false;
    float m_mouseSensitivity = kDefaultMouseSensitivity;
    float m_keyboardSensitivity = kDefaultKeyboardSensitivity;
    float m_axisScale[kAxisScaleCount];
    float m_yawFactor = kDefaultFactor;
    float m_pitchFactor = kDefaultFactor;
    // Keys bound to no action.
    std::vector<TriggerMapping> m_reservedKeys;
};

} // namespace io
