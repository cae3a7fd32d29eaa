// Binding capture: waits for the user to press the input for one action,
// refuses an input another action already uses (naming it, so that the
// key-binding screen can offer to replace it) and otherwise binds it. Escape
// removes the binding instead.

#include "Core/System.h"
#include "IO/Input/ControlMapManager.h"
#include "IO/Input/IControlMap.h"
#include "IO/Input/InputDevice.h"
#include "IO/Input/InputNames.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <iterator>

namespace io {

namespace {

// Inputs several actions may share: never a conflict.
const int kSharedPlayerActions[] = {PICameraX, PICameraY};
// Consulted only when the searched map is the game default map; for other maps searchConflicts
// uses the player list above, because the same number means another action there.
const int kSharedGameActions[] = {
    GIRightShift,   GILeftShift,    GIRightCtrl,    GILeftCtrl,     GIRightAlt,       GIOk,
    GIAltOk,        GIMouseLookX,   GIMouseLookY,   GIMouseWheelUp, GIMouseWheelDown, GISelectAll,
    GIDeselectAll,  GIUp,           GIDown,         GILeft,         GIRight,          GIBack,
    GIPageUp,       GIPageDown,     GIMenuSelect0,  GIMenuSelect1,  GIMenuSelect2,    GIMenuSelect3,
    GIMenuSelect4,  GIMenuSelect5,  GIMenuSelect6,  GIMenuSelect7,  GIMenuSelect8,    GIMenuSelect9,
    GIToggleFreeCamera, GIDelete,   GITab,
};

// Taking the array by reference lets the compiler deduce its length, so the lists above can grow
// without a count to keep in step.
template <std::size_t N>
bool sharedAction(const int (&actions)[N], int action)
{
    return std::find(std::begin(actions), std::end(actions), action) != std::end(actions);
}

// Seconds of real time: the capture blocks the main loop, so the game clock
// does not move while it waits.
double captureClock()
{
    if (core::g_system)
        return core::g_system->getRealTime();
    // Both values become doubles before the division, so fractions of a second survive: 1500 ticks
    // at 1000 per second give 1.5, not 1.
    return static_cast<double>(platform::tickCounter()) / static_cast<double>(platform::ticksPerSecond());
}

// Mouse movement on axes 0 and 1 only binds to an axis.
constexpr int kFirstTriggerAxis = 2;
constexpr float kDoubleTapMode = 1000.0f;

} // namespace

// Blocks until an input is accepted or kCaptureSeconds have passed. BRNoInput means nothing was
// changed, BRConflict that nothing was bound and that conflictMapName and m_lastConflict name the
// other binding, and BRBound that the input was bound or, after Escape, that the binding was
// removed.
int ControlMapManager::resolveBinding(IControlMap* map, int action, bool secondary, bool toAxis, bool negativeHalf,
                                      bool playerInput, std::string& conflictMapName, bool checkDefaultMaps,
                                      const std::vector<std::string>& mapNames)
{
    // Without a device manager no input can ever arrive.
    if (!map || !g_inputDeviceManager)
        return BRNoInput;

    CapturedBinding capture;
    capture.valid = true;
    capture.action = action;
    capture.playerInput = playerInput;
    capture.negativeHalf = negativeHalf;
    capture.secondary = secondary;
    capture.toAxis = toAxis;

    bool accepted = false;
    const double deadline = captureClock() + kCaptureSeconds;
    while (!accepted && captureClock() < deadline) {
        g_inputDeviceManager->update(0.1f);
        g_inputDeviceManager->update(-1.0f);
        for (const auto& [flag, device] : g_inputDeviceManager->getDevices()) {
            // Reset for each device, so that nothing reported by one device is taken for input of
            // the next.
            int axis = IDAxis_None;
            int button = 0;
            int key = 0;
            bool negative = false;
            if (!device || !device->pollAnyInput(&axis, &button, &key, &negative))
                continue;
            // A refused axis does not end the wait: with toAxis false, movement on axis 1 is
            // skipped and polling goes on until the deadline, while axis 2 is accepted. The test
            // applies to every device.
            if (!toAxis && axis < kFirstTriggerAxis)
                continue; // refused: forgotten
            capture.device = flag;
            capture.axis = axis;
            capture.button = button;
            capture.key = key;
            capture.polledNegative = negative;
            // The first device that delivers wins. The break only leaves the device loop; this
            // flag ends the outer one.
            accepted = true;
            break;
        }
    }
    // After a timeout m_lastCapture still holds the capture of an earlier call.
    if (!accepted)
        return BRNoInput;

    // Handled before the conflict search, since a removal cannot collide with anything. The result
    // is BRBound as for a real binding, so the cleared flag is what tells the two apart.
    if (capture.key == IDKey_Escape) {
        removeBinding(map, action, secondary, negativeHalf, playerInput);
        capture.cleared = true;
        m_lastCapture = capture;
        return BRBound;
    }
    // Stored before the search, so that after BRConflict the input is still known and can be
    // handed to applyCapture without asking for it again.
    m_lastCapture = capture;

    IControlMap* gameDefault = findMap(kBindingGameDefaultMap);
    IControlMap* playerDefault = findMap(kBindingPlayerDefaultMap);
    // The map itself comes first. Identical bindings are skipped here, so pressing the input the
    // action already has in this slot simply binds it again.
    if (searchConflicts(map, gameDefault, capture, true, false, conflictMapName))
        return BRConflict;
    for (const std::string& name : mapNames) {
        IControlMap* other = findMap(name);
        if (other && searchConflicts(other, gameDefault, capture, true, false, conflictMapName))
            return BRConflict;
    }
    // An ordinary map is checked against both default maps. A default map is checked against them
    // only on request, and otherwise against the underscore maps below. Identical bindings are not
    // skipped in either branch, so the same action on the same input counts as a conflict there.
    if ((map != gameDefault && map != playerDefault) || checkDefaultMaps) {
        if (gameDefault && searchConflicts(gameDefault, gameDefault, capture, false, false, conflictMapName))
            return BRConflict;
        if (playerDefault &&
            searchConflicts(playerDefault, gameDefault, capture, false, checkDefaultMaps, conflictMapName))
            return BRConflict;
    } else {
        for (const auto& [id, other] : m_mapsById) {
            // Searching backwards from position 0 looks at the first character only: "_a" is
            // searched, "a_b" is not.
            if (other == map || other->getName().rfind('_', 0) != 0)
                continue;
            if (searchConflicts(other, gameDefault, capture, false, false, conflictMapName))
                return BRConflict;
        }
    }

    bindCapture(map, capture, true);
    return BRBound;
}

// Asks the searched map for its bindings of the captured input and reports the first one that is
// not exempt. The filters run in order: the binding being replaced, shared actions, then mouse
// look if asked for.
bool ControlMapManager::searchConflicts(IControlMap* searched, IControlMap* gameDefault,
                                        const CapturedBinding& capture, bool skipIdentical, bool skipMouseLook,
                                        std::string& conflictMapName)
{
    BindingList bindings;
    // The return value is not used: ControlMap returns true with an empty list for a reserved key,
    // which therefore raises no conflict here.
    searched->findBindings(capture.device, capture.axis, capture.button, capture.key, capture.polledNegative,
                           bindings);
    const bool gameKind = searched == gameDefault;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const int action = bindings.actions[i];
        const bool negative = bindings.negativeHalf[i];
        const bool isSecondary = bindings.secondary[i];
        // Action, half and slot must all match. The key for throttle forward, pressed for throttle
        // back, differs in the half and so remains a conflict.
        if (skipIdentical && action == capture.action && negative == capture.negativeHalf &&
            isSecondary == capture.secondary)
            continue;
        if (gameKind ? sharedAction(kSharedGameActions, action) : sharedAction(kSharedPlayerActions, action))
            continue;
        if (!gameKind && skipMouseLook && (action == PIMouseLookX || action == PIMouseLookY))
            continue;
        // Written only when a conflict is found; a search without one leaves the previous
        // contents, so read it only after BRConflict.
        m_lastConflict.found = 1;
        m_lastConflict.action = action;
        m_lastConflict.playerInput = gameKind ? 0 : 1;
        m_lastConflict.negativeHalf = negative ? 1 : 0;
        m_lastConflict.secondary = isSecondary ? 1 : 0;
        conflictMapName = searched->getName();
        return true;
    }
    return false;
}

// Uses one input only, trying key, then button, then axis. For an axis action the half not
// captured is passed as 0, which ControlMap takes as "leave unchanged": key 30 for the negative
// half arrives as (0, 30) and keeps the positive key.
void ControlMapManager::bindCapture(IControlMap* map, const CapturedBinding& c, bool bindAxisTrigger)
{
    const float mode = getDefaultTriggerMode(c.action, c.playerInput);
    if (c.key != 0) {
        if (c.toAxis)
            map->addKeysToAxisMapping(c.action, c.device, c.negativeHalf ? 0 : c.key, c.negativeHalf ? c.key : 0,
                                      c.secondary);
        else
            map->addKeyToTriggerMapping(c.action, c.device, c.key, mode, c.secondary);
    } else if (c.button != 0) {
        if (c.toAxis)
            map->addButtonsToAxisMapping(c.action, c.device, c.negativeHalf ? 0 : c.button,
                                         c.negativeHalf ? c.button : 0, c.secondary);
        else
            map->addButtonToTriggerMapping(c.action, c.device, c.button, mode, c.secondary);
    } else if (c.axis != IDAxis_None) {
        // The axis is inverted when the direction moved and the half asked for disagree: a
        // negative movement for the positive half gives true, a negative movement for the negative
        // half gives false. For a trigger the unused direction gets -1, and with bindAxisTrigger
        // false no axis trigger is bound.
        if (c.toAxis)
            map->addAxisToAxisMapping(c.action, c.device, c.axis, c.negativeHalf != c.polledNegative, c.secondary);
        else if (bindAxisTrigger)
            map->addAxisToTriggerMapping(c.polledNegative ? -1 : c.action, c.polledNegative ? c.action : -1,
                                         c.device, c.axis, c.secondary, 0, 0);
    }
    // A double tap of the key that drives the throttle forward sprints.
    if (c.playerInput && c.action == PIThrottle && !c.negativeHalf && !c.secondary && c.key != 0)
        map->addKeyToTriggerMapping(PIAltSprint, c.device, c.key, kDoubleTapMode, false);
}

void ControlMapManager::removeBinding(IControlMap* map, int action, bool secondary, bool negativeHalf,
                                      bool playerInput)
{
    if (!map)
        return;
    // The two flags select one half of an axis action, so clearing throttle forward keeps the key
    // for throttle back. ControlMap ignores them for triggers.
    map->removeMapping(action, !negativeHalf, negativeHalf, secondary);
    // The sprint trigger was added by bindCapture along with the forward key and has to go with
    // it, or a double tap of the old key would still sprint.
    if (playerInput && action == PIThrottle && !negativeHalf && !secondary)
        map->removeMapping(PIAltSprint, true, true, false);
}

// Binds a stored capture without searching for conflicts again; bindings of other actions on the
// same input are left as they are.
void ControlMapManager::applyCapture(IControlMap* map, const CapturedBinding& capture)
{
    if (!capture.valid || !map)
        return;
    bindCapture(map, capture, false);
}

} // namespace io
