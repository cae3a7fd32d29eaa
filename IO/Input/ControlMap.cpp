/*
 * Keeps the input bindings of one control map and answers questions about them in both directions.
 * Axis and trigger actions live in two separate maps, from action number to a pair of a primary
 * and a secondary entry, and an entry whose device is 0 counts as empty. The add functions obtain
 * their entry from axisEntry or triggerEntry, which create pairs and enforce the size limit, so an
 * action needs its pair before a secondary entry can be added. The result getters only read what
 * the pairs hold. findBindings goes the other way, from an input to its actions, and
 * writeConsoleText turns the map into console commands.
 */
#include "IO/Input/ControlMap.h"

#include "IO/Input/ControlMapManager.h"
#include "IO/Input/InputNames.h"

#include <locale>
#include <ostream>
#include <sstream>

namespace io {

// The three vectors run in parallel: index i in each describes the same binding, so they must be
// cleared and extended together.
void BindingList::clear()
{
    actions.clear();
    negativeHalf.clear();
    secondary.clear();
}

void BindingList::add(int action, bool negative, bool isSecondary)
{
    actions.push_back(action);
    negativeHalf.push_back(negative);
    secondary.push_back(isSecondary);
}

// The scales are the one setting without an initial value in the class, so without this loop they
// would be read uninitialized.
ControlMap::ControlMap()
{
    for (float& scale : m_axisScale)
        scale = kDefaultAxisScale;
}

// The result travels as void*, so each cast must yield exactly the base class that was asked for;
// the caller converts back without any adjustment. No reference is added here, and an unknown id
// gives null.
void* ControlMap::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted)
        return static_cast<core::IRefCounted*>(this);
    if (interfaceId == kIdControlMap)
        return static_cast<IControlMap*>(this);
    return nullptr;
}

// --- editing -----------------------------------------------------------------------

AxisMapping* ControlMap::axisEntry(int action, bool secondary)
{
    // The pointer returned leads into a std::map node, so it stays valid while other actions are
    // added and until this action's pair is erased.
    auto it = m_axisMappings.find(action);
    if (it == m_axisMappings.end()) {
        // A secondary entry does not create a pair. The limit counts axis and trigger pairs
        // together and stops new actions only: with 4096 pairs present, an action that already has
        // one can still be rewritten.
        if (secondary || m_axisMappings.size() + m_triggerMappings.size() >= kMaxMappings)
            return nullptr;
        it = m_axisMappings.emplace(action, AxisMappingPair{}).first;
    }
    return secondary ? &it->second.secondary : &it->second.primary;
}

// Works as axisEntry does, on the trigger map and against the same combined limit.
TriggerMapping* ControlMap::triggerEntry(int action, bool secondary)
{
    auto it = m_triggerMappings.find(action);
    if (it == m_triggerMappings.end()) {
        if (secondary || m_axisMappings.size() + m_triggerMappings.size() >= kMaxMappings)
            return nullptr;
        it = m_triggerMappings.emplace(action, TriggerMappingPair{}).first;
    }
    return secondary ? &it->second.secondary : &it->second.primary;
}

bool ControlMap::addKeyAndButtonToAxisMapping(int action, int keyDevice, int positiveKey, int buttonDevice,
                                              int negativeButton, bool secondary)
{
    AxisMapping* e = axisEntry(action, secondary);
    if (!e)
        return false;
    // The mixed kinds keep their two sides in the positive and negative fields, each with its own
    // device. The common device field must be filled as well, since 0 there would mark the entry
    // as empty.
    e->kind = AMKKeyAndButton;
    e->device = buttonDevice;
    e->positiveDevice = keyDevice;
    e->positiveKey = positiveKey;
    e->negativeDevice = buttonDevice;
    e->negativeButton = negativeButton;
    if (secondary) {
        e->key1 = 0;
        e->key2 = 0;
    }
    return true;
}

bool ControlMap::addButtonAndKeyToAxisMapping(int action, int buttonDevice, int positiveButton, int keyDevice,
                                              int negativeKey, bool secondary)
{
    AxisMapping* e = axisEntry(action, secondary);
    if (!e)
        return false;
    // Mirror image of the function above: the button drives the positive side and the key the
    // negative one, under the same kind.
    e->kind = AMKKeyAndButton;
    e->device = buttonDevice;
    e->positiveDevice = buttonDevice;
    e->positiveButton = positiveButton;
    e->negativeDevice = keyDevice;
    e->negativeKey = negativeKey;
    return true;
}

// One hat serves two actions, so the first pass writes the left-right entry and the second the
// up-down entry, both primary. A failure in one pass does not stop the other: false can mean that
// one of the two was written.
bool ControlMap::addHatToAxisMapping(int horizontalAction, int verticalAction, int device, int hatIndex, bool invert)
{
    bool written = true;
    for (int pass = 0; pass < 2; ++pass) {
        AxisMapping* e = axisEntry(pass == 0 ? horizontalAction : verticalAction, false);
        if (!e) {
            written = false;
            continue;
        }
        e->kind = AMKHat;
        e->hatHorizontal = pass == 0 ? 1 : 0;
        e->device = device;
        e->hatIndex = hatIndex;
        e->invert = invert ? 1 : 0;
    }
    return written;
}

bool ControlMap::addKeysToAxisMapping(int action, int device, int positiveKey, int negativeKey, bool secondary)
{
    AxisMapping* e = axisEntry(action, secondary);
    if (!e)
        return false;
    e->kind = AMKKeys;
    e->device = device;
    // A key of 0 means "leave this half alone", so an entry can be built in two calls: (5, 0)
    // followed by (0, 7) ends with key1 = 5 and key2 = 7. Binding capture sets one half at a time
    // and relies on this.
    if (positiveKey != 0)
        e->key1 = positiveKey;
    if (negativeKey != 0)
        e->key2 = negativeKey;
    e->invert = 0;
    return true;
}

bool ControlMap::addButtonsToAxisMapping(int action, int device, int positiveButton, int negativeButton,
                                         bool secondary)
{
    AxisMapping* e = axisEntry(action, secondary);
    if (!e)
        return false;
    // An entry of another kind is wiped first, as its old keys would otherwise linger and keep
    // removeMapping from seeing the entry as empty. An entry that already holds buttons is kept,
    // so that a 0 can leave the other half unchanged.
    if (e->kind != AMKButtons)
        *e = AxisMapping{};
    e->kind = AMKButtons;
    e->device = device;
    if (positiveButton != 0)
        e->button1 = positiveButton;
    if (negativeButton != 0)
        e->button2 = negativeButton;
    e->invert = 0;
    return true;
}

bool ControlMap::addAxisToAxisMapping(int action, int device, int axis, bool invert, bool secondary)
{
    AxisMapping* e = axisEntry(action, secondary);
    if (!e)
        return false;
    e->kind = AMKAxis;
    e->device = device;
    // Back to the whole axis, in case the entry was one half of a split axis before.
    // addAxisToSplitAxisMapping therefore sets its half after this call.
    e->half = 0;
    e->axis = axis;
    e->invert = invert ? 1 : 0;
    e->key1 = 0;
    e->key2 = 0;
    return true;
}

// Lets one physical axis drive two actions, one per half. The second lookup of each entry cannot
// return null, because the successful add before it has left the pair in place. Both sides are
// attempted even if the first fails.
bool ControlMap::addAxisToSplitAxisMapping(int positiveAction, int negativeAction, int device, int axis, bool invert,
                                           bool secondary)
{
    const bool positive = addAxisToAxisMapping(positiveAction, device, axis, invert, secondary);
    if (positive)
        axisEntry(positiveAction, secondary)->half = 1;
    const bool negative = addAxisToAxisMapping(negativeAction, device, axis, invert, secondary);
    if (negative)
        axisEntry(negativeAction, secondary)->half = 2;
    return positive && negative;
}

// Writes up to two triggers for one axis, one for each direction. The mode is fixed to push and
// hold, and the last two parameters are ignored.
bool ControlMap::addAxisToTriggerMapping(int positiveAction, int negativeAction, int device, int axis,
                                         bool secondary, int, int)
{
    auto write = [&](int action, int direction) {
        // -1 stands for "no action on this side" and counts as success, so binding a single
        // direction still returns true.
        if (action == -1)
            return true;
        TriggerMapping* e = triggerEntry(action, secondary);
        if (!e)
            return false;
        e->kind = TMKAxis;
        e->direction = direction;
        e->device = device;
        e->axis = axis;
        e->mode = kTriggerPushAndHold;
        return true;
    };
    // Both calls are made before the results are combined; written as one && expression, a failure
    // of the first would skip the second.
    const bool positive = write(positiveAction, 1);
    const bool negative = write(negativeAction, 2);
    return positive && negative;
}

bool ControlMap::addKeyToTriggerMapping(int action, int device, int key, float mode, bool secondary)
{
    // A key bound to no action is reserved: findBindings reports it as taken but lists no action
    // for it. These keys have their own list and limit, and each call appends, so nothing is
    // overwritten.
    if (action == PINone) {
        if (m_reservedKeys.size() >= kMaxMappings)
            return false;
        TriggerMapping reserved;
        reserved.device = device;
        reserved.key = key;
        m_reservedKeys.push_back(reserved);
        return true;
    }
    TriggerMapping* e = triggerEntry(action, secondary);
    if (!e)
        return false;
    e->kind = TMKKey;
    e->device = device;
    e->key = key;
    e->mode = mode;
    return true;
}

bool ControlMap::addButtonToTriggerMapping(int action, int device, int button, float mode, bool secondary)
{
    TriggerMapping* e = triggerEntry(action, secondary);
    if (!e)
        return false;
    e->kind = TMKButton;
    e->device = device;
    e->button = button;
    e->mode = mode;
    return true;
}

// The axis pair is erased only if the action had no trigger pair, the same precedence
// removeMapping uses.
void ControlMap::removeAllMappings(int action)
{
    if (m_triggerMappings.erase(action) == 0)
        m_axisMappings.erase(action);
}

// Empties one entry, or one half of an axis entry, and drops the pair once both entries are empty.
// For a trigger first and second have no effect, as it has no halves.
void ControlMap::removeMapping(int action, bool first, bool second, bool secondary)
{
    auto trigger = m_triggerMappings.find(action);
    if (trigger != m_triggerMappings.end()) {
        TriggerMappingPair& pair = trigger->second;
        TriggerMapping& e = secondary ? pair.secondary : pair.primary;
        // Device 0 is what makes the entry empty. The old key or button may stay behind, because
        // the lookups and the writer skip such entries.
        e.device = 0;
        e.kind = 0;
        e.timer = 0.0;
        e.mode = kTriggerOnce;
        // Erasing the pair makes hasTriggerMapping false again and frees its place under the
        // limit. The references into the pair are invalid afterwards.
        if (pair.primary.device == 0 && pair.secondary.device == 0)
            m_triggerMappings.erase(trigger);
        return;
    }
    auto axis = m_axisMappings.find(action);
    if (axis == m_axisMappings.end())
        return;
    AxisMappingPair& pair = axis->second;
    AxisMapping& e = secondary ? pair.secondary : pair.primary;
    if (first && second) {
        e = AxisMapping{};
    } else if (first) {
        e.key1 = 0;
        e.button1 = 0;
    } else if (second) {
        e.key2 = 0;
        e.button2 = 0;
    }
    // With key1 = 5 and key2 = 7, removing the first half leaves 7 and the entry stays in use;
    // removing the second as well empties it. An entry with only a physical axis has no keys or
    // buttons, so removing either half empties it at once.
    if (e.key1 == 0 && e.key2 == 0 && e.button1 == 0 && e.button2 == 0) {
        e.axis = 15;
        e.device = 0;
    }
    if (pair.primary.device == 0 && pair.secondary.device == 0)
        m_axisMappings.erase(axis);
}

// Returns bindings and sensitivity settings to their defaults. Name, id, key ramp times and double
// tap time are kept.
void ControlMap::clear()
{
    m_axisMappings.clear();
    m_triggerMappings.clear();
    m_reservedKeys.clear();
    for (float& scale : m_axisScale)
        scale = kDefaultAxisScale;
    m_yawFactor = kDefaultFactor;
    m_pitchFactor = kDefaultFactor;
    m_mouseSensitivity = kDefaultMouseSensitivity;
    m_invertMouse = false;
    m_keyboardSensitivity = kDefaultKeyboardSensitivity;
}

void ControlMap::setAxisScale(int index, float value)
{
    // An index outside 0 to 3 is ignored here, and getAxisScale answers 0 for it.
    if (index >= 0 && index < kAxisScaleCount)
        m_axisScale[index] = value;
}

float ControlMap::getAxisScale(int index)
{
    return index >= 0 && index < kAxisScaleCount ? m_axisScale[index] : 0.0f;
}

// --- results -----------------------------------------------------------------------

const AxisMappingPair* ControlMap::findAxisPair(int action) const
{
    // Uses find rather than operator[], which would create an empty pair for every action merely
    // asked about. Null means the action has no pair.
    auto it = m_axisMappings.find(action);
    return it == m_axisMappings.end() ? nullptr : &it->second;
}

const TriggerMappingPair* ControlMap::findTriggerPair(int action) const
{
    auto it = m_triggerMappings.find(action);
    return it == m_triggerMappings.end() ? nullptr : &it->second;
}

// Returns the value held in the pair and polls no device. An unbound action reads 0, just like an
// axis at rest; hasAxisMapping tells the two apart.
float ControlMap::getAxisValue(int action)
{
    const AxisMappingPair* pair = findAxisPair(action);
    return pair ? pair->value : 0.0f;
}

bool ControlMap::isAxisAnalog(int action)
{
    const AxisMappingPair* pair = findAxisPair(action);
    return pair && pair->analog != 0;
}

bool ControlMap::getTriggerState(int action)
{
    const TriggerMappingPair* pair = findTriggerPair(action);
    return pair && pair->state != 0;
}

// --- writing -----------------------------------------------------------------------

namespace {

// Player and game actions are numbered independently, so the flag decides which name table is
// used. A wrong flag would write the name of some other action.
std::string actionName(int action, bool playerInput)
{
    std::string out = "c_";
    if (playerInput)
        appendPlayerInputAction(out, action);
    else
        appendGameInputAction(out, action);
    return out;
}

std::string flagsName(int device)
{
    std::string out;
    appendInputDeviceFlags(out, device);
    return out;
}

std::string axisName(int axis)
{
    std::string out;
    appendInputDeviceAxes(out, axis);
    return out;
}

std::string buttonName(int button)
{
    std::string out;
    appendInputDeviceButtons(out, static_cast<std::uint32_t>(button));
    return out;
}

std::string keyName(int key)
{
    std::string out;
    appendInputDeviceKeys(out, key);
    return out;
}

} // namespace

// Builds the text in a stream of its own and hands it over in one piece, so number formatting set
// on the target does not affect it. A map with neither axis nor trigger pairs writes nothing, even
// if it has reserved keys or changed settings. The create line has to come first, as the lines
// after it do not name the map.
void ControlMap::writeConsoleText(std::ostream& out, bool playerInput)
{
    if (m_axisMappings.empty() && m_triggerMappings.empty())
        return;
    // Floats as a stream writes them by default, whatever the locale.
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s << "ControlMap.create " << m_name << '\n';

    for (const auto& [action, pair] : m_axisMappings) {
        const std::string name = actionName(action, playerInput);
        // Slot 0 is the primary entry and is written first, because axisEntry refuses a secondary
        // entry for an action that has no pair yet. The slot number is also the last argument of
        // the line.
        for (int slot = 0; slot < 2; ++slot) {
            const AxisMapping& e = slot == 0 ? pair.primary : pair.secondary;
            if (e.device == 0)
                continue;
            // Keyboard entries are recognized by their device, not their kind, so this test must
            // come before the kind is looked at.
            if (e.device == IDFKeyboard) {
                s << "ControlMap.addKeysToAxisMapping " << name << " IDFKeyboard " << keyName(e.key1) << ' '
                  << keyName(e.key2) << ' ' << slot << '\n';
            } else if (e.kind == AMKAxis) {
                s << "ControlMap.addAxisToAxisMapping " << name << ' ' << flagsName(e.device) << ' '
                  << axisName(e.axis) << ' ' << (e.invert ? 1 : 0) << ' ' << slot << '\n';
            } else if (e.kind == AMKButtons) {
                s << "ControlMap.addButtonsToAxisMapping " << name << ' ' << flagsName(e.device) << ' '
                  << buttonName(e.button1) << ' ' << buttonName(e.button2) << ' ' << slot << '\n';
            }
        }
    }

    for (const auto& [action, pair] : m_triggerMappings) {
        const std::string name = actionName(action, playerInput);
        // The line carries the action's default mode, not the one stored in the entry; double tap
        // is the exception below.
        float mode = defaultTriggerMode(action, playerInput);
        for (int slot = 0; slot < 2; ++slot) {
            const TriggerMapping& e = slot == 0 ? pair.primary : pair.secondary;
            // A double tap entry keeps its mode, and the next entry of the
            // pair is written with it too.
            if (e.mode == kTriggerDoubleTap)
                mode = kTriggerDoubleTap;
            if (e.device == 0)
                continue;
            if (e.device == IDFKeyboard) {
                s << "ControlMap.addKeyToTriggerMapping " << name << " IDFKeyboard " << keyName(e.key) << ' ' << mode
                  << ' ' << slot << '\n';
            } else if (e.kind == TMKAxis) {
                s << "ControlMap.addAxisToTriggerMapping ";
                // The command takes the positive action first and the negative one second, with -1
                // for the side not used. Direction 2 therefore gives "-1 name" and direction 1
                // gives "name -1".
                if (e.direction == 2)
                    s << "-1 ";
                s << name << ' ';
                if (e.direction == 1)
                    s << "-1 ";
                s << flagsName(e.device) << ' ' << axisName(e.axis) << ' ' << slot << '\n';
            } else if (e.kind == TMKButton) {
                s << "ControlMap.addButtonToTriggerMapping " << name << ' ' << flagsName(e.device) << ' '
                  << buttonName(e.button) << ' ' << mode << ' ' << slot << '\n';
            }
        }
    }

    // The two trailing zeros fill the mode and slot arguments, neither of which matters for a
    // reserved key.
    for (const TriggerMapping& reserved : m_reservedKeys)
        s << "ControlMap.addKeyToTriggerMapping c_PINone " << flagsName(reserved.device) << ' '
          << keyName(reserved.key) << " 0 0\n";

    // Settings are written only if they differ from their defaults. The exact float comparison
    // works because an untouched setting holds a copy of the very constant it is compared with.
    if (m_invertMouse)
        s << "ControlMap.invertMouse 1\n";
    if (m_mouseSensitivity != kDefaultMouseSensitivity)
        s << "ControlMap.mouseSensitivity " << m_mouseSensitivity << '\n';
    if (m_keyboardSensitivity != kDefaultKeyboardSensitivity)
        s << "ControlMap.keyboardSensitivity " << m_keyboardSensitivity << '\n';
    if (m_yawFactor != kDefaultFactor)
        s << "ControlMap.setYawFactor " << m_yawFactor << '\n';
    if (m_pitchFactor != kDefaultFactor)
        s << "ControlMap.setPitchFactor " << m_pitchFactor << '\n';
    for (int i = 0; i < kAxisScaleCount; ++i)
        if (m_axisScale[i] != kDefaultAxisScale)
            s << "ControlMap.setAxisScale " << i << ' ' << m_axisScale[i] << '\n';
    s << '\n';
    out << s.str();
}

// Runs the whole formatting and drops the text; the map itself is not changed.
void ControlMap::writeDiscarded(bool playerInput)
{
    std::ostringstream discarded;
    writeConsoleText(discarded, playerInput);
}

// --- looking up bindings -----------------------------------------------------------

bool ControlMap::findBindings(const int& device, const int& axis, const int& button, const int& key, bool negative,
                              BindingList& out)
{
    // The list describes this call only, even if the caller reuses it.
    out.clear();
    if (device == IDFKeyboard) {
        // A reserved key ends the search at once with true and an empty list, so callers who need
        // an action must look at the list, not just at the result.
        for (const TriggerMapping& reserved : m_reservedKeys)
            if (reserved.key == key)
                return true;
    }

    for (const auto& [action, pair] : m_axisMappings) {
        for (int slot = 0; slot < 2; ++slot) {
            const AxisMapping& e = slot == 0 ? pair.primary : pair.secondary;
            const bool isSecondary = slot == 1;
            if (e.device == 0)
                continue;
            // Keyboard entries are matched by key alone. The test against 0 matters: an unused
            // half stores 0 and an input that is not a key also passes 0, so the two would
            // otherwise match.
            if (e.device == IDFKeyboard) {
                if (key != 0 && key == e.key1)
                    out.add(action, false, isSecondary);
                // Not an else: a key bound to both halves is listed twice, once for each.
                if (key != 0 && key == e.key2)
                    out.add(action, true, isSecondary);
            } else if (e.device == device) {
                // An axis entry matches in whichever direction the input moved and is reported as
                // the positive half. Buttons are compared only if the axis did not match.
                if (axis != IDAxis_None && axis == e.axis) {
                    out.add(action, false, isSecondary);
                } else if (button != 0) {
                    if (button == e.button1)
                        out.add(action, false, isSecondary);
                    if (button == e.button2)
                        out.add(action, true, isSecondary);
                }
            }
        }
    }

    for (const auto& [action, pair] : m_triggerMappings) {
        for (int slot = 0; slot < 2; ++slot) {
            const TriggerMapping& e = slot == 0 ? pair.primary : pair.secondary;
            const bool isSecondary = slot == 1;
            if (e.device == 0)
                continue;
            if (e.device == IDFKeyboard) {
                // Double tap triggers share their key with another action.
                if (key != 0 && key == e.key && e.mode != kTriggerDoubleTap)
                    out.add(action, false, isSecondary);
            } else if (e.device == device) {
                if (e.kind == TMKAxis) {
                    // A trigger uses one direction of its axis, so here the sign counts: with
                    // negative set only direction 2 matches, otherwise only direction 1. Two
                    // actions can thus share an axis without being reported for each other's side.
                    if (axis != IDAxis_None && axis == e.axis && e.direction == (negative ? 2 : 1))
                        out.add(action, false, isSecondary);
                } else if (button != 0 && button == e.button) {
                    out.add(action, false, isSecondary);
                }
            }
        }
    }
    return !out.empty();
}

// Finds the action on the first or second mouse button. Axis actions are searched before triggers
// and lower action numbers before higher ones, so with several matches the earliest in that order
// wins. If nothing matches, action keeps the caller's value.
bool ControlMap::findMouseButtonAction(bool first, int& action)
{
    const int flag = first ? IDButton_0 : IDButton_1;
    for (const auto& [a, pair] : m_axisMappings) {
        for (const AxisMapping* e : {&pair.primary, &pair.secondary})
            if (e->device == IDFMouse && (e->button1 == flag || e->button2 == flag)) {
                action = a;
                return true;
            }
    }
    for (const auto& [a, pair] : m_triggerMappings) {
        for (const TriggerMapping* e : {&pair.primary, &pair.secondary})
            if (e->device == IDFMouse && e->button == flag) {
                action = a;
                return true;
            }
    }
    return false;
}

} // namespace io
