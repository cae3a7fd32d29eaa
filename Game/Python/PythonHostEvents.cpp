/*
 * Carries game events to the Python callables that scripts have registered. Scripts register by
 * event name, the game dispatches by index, and one table links the two. A dispatch builds an
 * argument tuple, walks the event's registrations in callRegistrations and then releases the
 * tuple, provided the handlers did not end the run that made it. Game status changes take the same
 * walk, but with a list of their own and without the gate. Nothing is dispatched while m_enabled
 * is false.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"

#include "Game/Python/ObjectWrapper.h"

#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IPlayer.h"

namespace game {

namespace {

// The position is the event index: Reset is 0, ConsoleSendCommand 38 and ClientCommand 39, and the
// dispatch methods below use the last two as plain numbers, so the order must hold. A name too few
// would leave a null at the end, which scriptEventIndex would then compare with a string.
const char* const kScriptEventNames[kScriptEventCount] = {
    "Reset", "PlayerKilled", "PlayerRevived", "PlayerDeath", "PickupKit", "DropKit", "PlayerChangeWeapon",
    "PlayerChangeTeams", "HeadShot", "PlayerChangedSquad", "ChangedCommander", "ChangedSquadLeader",
    "SquadBarFilled", "SquadLeaderSpawn", "SquadLeaderBeaconSpawn", "PlayerConnect", "PlayerDisconnect",
    "PlayerBanned", "PlayerKicked", "PlayerStatsResponse", "PlayerAwardsResponse", "PlayerSetRankResponse",
    "EnterVehicle", "ExitVehicle", "PlayerSpawn", "VehicleDestroyed", "VehicleDamage", "VehicleRepair",
    "VehicleSpawn", "ControlPointChangedOwner", "TicketLimitReached", "TimeLimitReached", "PlayerScore",
    "PlayerRepairPoint", "PlayerHealPoint", "PlayerGiveAmmoPoint", "PlayerTeamDamagePoint", "PlayerPosition",
    "ConsoleSendCommand", "ClientCommand", "ServerReady", "BeginRound", "EndRound", "RemoteCommand", "ChatMessage",
    "Emp", "TitanPartDestroyed", "TitanPartRepaired", "TitanCoreDestroyed", "TitanCoreRepaired",
    "TitanWeaponDestroyed", "TitanWeaponRepaired", "GroundCannonDestroyed", "GroundCannonRepaired",
    "MissileDestroyed", "CommanderAssetRepaired", "RemoteSettings", "PlayerDisconnectResponse", "PrePlayerConnect",
    "AutoControllerDestroyed", "PlayerChallenge",
};

// Indexed by channel number. 15 and 16 share the name LocalRevive, so a name does not always lead
// back to one number.
const char* const kChatChannelNames[] = {
    "Global",    "Team",      "Commander",     "Squad",          "SquadLeader",       "SquadId",
    "LocalTeamMedic", "LocalGroundVehicle", "LocalAirVehicle", "Local", "LocalTeam", "Vehicle",
    "ServerMessage", "ServerTeamMessage", "Player", "LocalRevive", "LocalRevive", "TeamAndLocalEnemies",
    "SquadAndLocalEnemies", "Invalid",
};

// Same callable: identity, else equality (a bound method made again for
// the same object and function counts as the same). An error of a script's
// own comparison counts as different.
bool scriptEventSameCallable(PyObject* a, PyObject* b)
{
    if (a == b)
        return true;
    const int equal = PyObject_RichCompareBool(a, b, Py_EQ);
    // A negative result means that the comparison raised. The error is cleared so that it does not
    // surface in a later, unrelated Python call.
    if (equal < 0) {
        PyErr_Clear();
        return false;
    }
    return equal == 1;
}

} // namespace

// Null for an index outside the table, so the caller has to check before using the text.
const char* scriptEventName(int index)
{
    return index >= 0 && index < kScriptEventCount ? kScriptEventNames[index] : nullptr;
}

// Linear search for an exact, case-sensitive match; -1 means that no event has the name.
int scriptEventIndex(const std::string& name)
{
    for (int i = 0; i < kScriptEventCount; ++i) {
        if (name == kScriptEventNames[i])
            return i;
    }
    return -1;
}

const char* chatChannelName(int channel)
{
    // The count follows from the array, so a name added at the end needs no change here.
    constexpr int count = static_cast<int>(sizeof kChatChannelNames / sizeof kChatChannelNames[0]);
    return channel >= 0 && channel < count ? kChatChannelNames[channel] : "(unknown)";
}

std::size_t PythonHost::getHandlerCount(int index) const
{
    return index >= 0 && index < kScriptEventCount ? m_eventHandlers[static_cast<std::size_t>(index)].size() : 0;
}

// A registration made with always set passes in any state. The others need game logic with status
// 1 and round phase 3, and are held back when there is no game logic at all.
bool PythonHost::dispatchGate(bool always) const
{
    if (always)
        return true;
    IGameLogic* logic = g_gameLogic;
    return logic && logic->getGameStatus() == 1 && logic->getRoundPhase() == 3;
}

// Calls the handlers in the order of registration, all with the same tuple, which stays the
// caller's to release. A handler that raises is logged behind the failure prefix and does not keep
// the later ones from running.
void PythonHost::callRegistrations(const RegistrationList& list, PyObject* arguments, bool gated,
                                   const std::string& failure)
{
    // A copy of the list: handlers may add and remove registrations, also
    // of the list being walked; one removed meanwhile is not called any more.
    const RegistrationList registrations = list;
    const unsigned run = pythonLiveRun();
    for (const auto& registration : registrations) {
        // The gate is asked again before each handler, since an earlier one may have changed the
        // state of the game.
        if (registration->removed || (gated && !dispatchGate(registration->always)))
            continue;
        PyObject* callable = registration->callable.get();
        if (!callable)
            continue;
        // Held for the length of the call, whatever happens meanwhile to the registration's own
        // reference.
        Py_INCREF(callable);
        PyObject* result = PyObject_Call(callable, arguments, nullptr);
        Py_DECREF(callable);
        if (result)
            Py_DECREF(result);
        else
            log(failure + getErrorText());
        // A handler that restarted or stopped the scripts ends the walk.
        if (!m_enabled || pythonLiveRun() != run)
            return;
    }
}

// Borrows the tuple: whoever built it releases it afterwards. This path always applies the gate.
void PythonHost::dispatchEventTuple(int index, PyObject* arguments)
{
    if (!m_enabled || index < 0 || index >= kScriptEventCount || !arguments)
        return;
    callRegistrations(m_eventHandlers[static_cast<std::size_t>(index)], arguments, true,
                      "script event " + std::to_string(index) + " failed: ");
}

// Returns a new reference, or null when the value cannot be built, which makes the whole argument
// tuple fail.
PyObject* PythonHost::buildEventValue(const ScriptValue& value, int depth)
{
    switch (value.kind()) {
    case ScriptValue::Kind::Int:
        return PyLong_FromLong(value.asInt());
    case ScriptValue::Kind::Float:
        return PyFloat_FromDouble(value.getReal());
    case ScriptValue::Kind::Text:
        return pythonText(value.getText());
    case ScriptValue::Kind::Player:
        return getPlayerScriptObject(value.getPlayerIndex());
    case ScriptValue::Kind::Object:
        return getObjectScriptWrapper(value.getObject());
    // The event's own tuple has depth 0, so tuples nested inside it are built at depths 1 to 4.
    // One more level finds depth 4, gets null, and the event is not dispatched.
    case ScriptValue::Kind::Tuple:
        // Records of records at most; deeper nesting is not built.
        return depth < 4 ? buildEventTuple(value.getItems(), depth + 1) : nullptr;
    case ScriptValue::Kind::None:
        break;
    }
    return Py_NewRef(Py_None);
}

PyObject* PythonHost::buildEventTuple(const std::vector<ScriptValue>& values, int depth)
{
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(values.size()));
    if (!tuple)
        return nullptr;
    for (std::size_t i = 0; i < values.size(); ++i) {
        PyObject* item = buildEventValue(values[i], depth);
        if (!item) {
            // Releasing the tuple also releases the items already stored in it; slots still empty
            // are no problem for Python.
            Py_DECREF(tuple);
            return nullptr;
        }
        // The tuple takes over the reference, so the item is not released here.
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), item);
    }
    return tuple;
}

PyObject* PythonHost::buildEventArguments(const ScriptArguments& arguments)
{
    if (!m_enabled)
        return nullptr;
    PyObject* tuple = buildEventTuple(arguments, 0);
    // The error is cleared here, so callers need only test for null, which also stands for
    // disabled scripts.
    if (!tuple)
        PyErr_Clear();
    return tuple;
}

void PythonHost::dispatchEvent(int index, const ScriptArguments& arguments)
{
    if (!m_enabled)
        return;
    const unsigned run = pythonLiveRun();
    PyObject* tuple = buildEventArguments(arguments);
    if (!tuple)
        return;
    // rcon_invoke names who sent the line it runs.
    const int savedSender = m_remoteSender;
    // For a remote command whose first argument is the integer 5, the sender is 5 while the
    // handlers run; a first argument of another kind gives -1. The saved value is put back
    // afterwards, so a dispatch nested in a handler leaves the outer sender intact.
    if (index == kScriptEventRemoteCommand && !arguments.empty())
        m_remoteSender = arguments[0].kind() == ScriptValue::Kind::Int ? arguments[0].asInt() : -1;
    dispatchEventTuple(index, tuple);
    m_remoteSender = savedSender;
    // If a handler ended the run, the tuple belongs to an interpreter state that is gone and must
    // not be touched.
    if (pythonLiveRun() == run)
        Py_DECREF(tuple);
}

void PythonHost::dispatchClientCommand(int commandId, world::IPlayer* player, const std::int32_t (&)[4])
{
    if (!m_enabled)
        return;
    // The four values stay the game's: the tuple carries 1 in their place.
    const unsigned run = pythonLiveRun();
    // N hands the player's reference over to the tuple. Command 7 from a player arrives as (7,
    // player, 1), and a null player becomes None.
    PyObject* arguments = Py_BuildValue("(iNi)", commandId, getPlayerScriptObject(player), 1);
    if (!arguments) {
        PyErr_Clear();
        return;
    }
    dispatchEventTuple(39, arguments);
    if (pythonLiveRun() == run)
        Py_DECREF(arguments);
}

void PythonHost::dispatchConsoleCommand(const std::string& name, const std::vector<std::string>& arguments)
{
    if (!m_enabled)
        return;
    // Counts up to the last text that is not empty, so gaps survive: "a", "", "b" and five empty
    // texts give 3 and the tuple ("a", "", "b"). With all of them empty, handlers get an empty
    // tuple.
    std::size_t count = 0;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (!arguments[i].empty())
            count = i + 1;
    }
    const unsigned run = pythonLiveRun();
    PyObject* texts = PyTuple_New(static_cast<Py_ssize_t>(count));
    // The outer tuple now owns texts, which is filled only afterwards through the borrowed
    // pointer. From here on, releasing tuple releases both.
    PyObject* tuple = texts ? Py_BuildValue("(NN)", pythonText(name), texts) : nullptr;
    if (!tuple) {
        PyErr_Clear();
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        PyObject* text = pythonText(arguments[i]);
        if (!text) {
            PyErr_Clear();
            Py_DECREF(tuple);
            return;
        }
        PyTuple_SET_ITEM(texts, static_cast<Py_ssize_t>(i), text);
    }
    dispatchEventTuple(38, tuple);
    if (pythonLiveRun() == run)
        Py_DECREF(tuple);
}

// Gives a new reference in the null case too, as Py_BuildValue's N requires.
PyObject* PythonHost::getPlayerScriptObject(world::IPlayer* player)
{
    if (!player)
        Py_RETURN_NONE;
    return getPlayerScriptObject(player->getIndex());
}

// Passes on the game status that data points to; other categories and event ids are ignored.
void PythonHost::handleEvent(int category, int eventId, core::Event*, void* data)
{
    if (category != core::kEventCategoryGameLogic || eventId != 1 || !m_enabled || !data)
        return;
    const int status = *static_cast<const int*>(data);
    // Entering status 4 and leaving it again only flip m_paused. From an unpaused start, the
    // statuses 1, 4, 1, 2 reach the handlers as 1 and 2.
    if (status == 4 && !m_paused) {
        m_paused = true;
        return;
    }
    if (status != 4 && m_paused) {
        m_paused = false;
        return;
    }
    PyObject* arguments = Py_BuildValue("(i)", status);
    if (!arguments) {
        PyErr_Clear();
        return;
    }
    const unsigned run = pythonLiveRun();
    callRegistrations(m_statusHandlers, arguments, false, "python game status handler failed: ");
    if (pythonLiveRun() == run)
        Py_DECREF(arguments);
}

// On false a Python exception is set, so the module function can return null at once.
bool PythonHost::registerHandler(const std::string& eventName, PyObject* callable, bool always)
{
    const int index = scriptEventIndex(eventName);
    if (index < 0) {
        PyErr_SetString(PyExc_RuntimeError, "illegal event name");
        return false;
    }
    if (!callable || !PyCallable_Check(callable)) {
        PyErr_SetString(PyExc_RuntimeError, "not callable");
        return false;
    }
    RegistrationList& list = m_eventHandlers[static_cast<std::size_t>(index)];
    // Registering an equal callable again succeeds without a second entry, and the first entry
    // keeps its always flag.
    for (const auto& registration : list) {
        if (scriptEventSameCallable(registration->callable.get(), callable))
            return true;
    }
    auto registration = std::make_shared<Registration>();
    registration->callable = PyRef::borrow(callable);
    registration->always = always;
    list.push_back(std::move(registration));
    return true;
}

bool PythonHost::unregisterHandler(const std::string& eventName, PyObject* callable)
{
    if (!callable || !PyCallable_Check(callable)) {
        PyErr_SetString(PyExc_RuntimeError, "not callable");
        return false;
    }
    const int index = scriptEventIndex(eventName);
    // An unknown name counts as success here, while registerHandler raises for it.
    if (index < 0)
        return true;
    RegistrationList& list = m_eventHandlers[static_cast<std::size_t>(index)];
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (scriptEventSameCallable((*it)->callable.get(), callable)) {
            // The copy keeps the registration alive until the list has been changed. The flag also
            // stops a walk in progress, which works on its own copy of the list.
            std::shared_ptr<Registration> removed = *it;
            removed->removed = true;
            list.erase(it);
            return true;
        }
    }
    return true;
}

// Unlike registerHandler, this does not look for duplicates: a callable added twice is called
// twice for each status.
bool PythonHost::registerGameStatusHandler(PyObject* callable)
{
    if (!callable || !PyCallable_Check(callable)) {
        PyErr_SetString(PyExc_RuntimeError, "not callable");
        return false;
    }
    auto registration = std::make_shared<Registration>();
    registration->callable = PyRef::borrow(callable);
    m_statusHandlers.push_back(std::move(registration));
    return true;
}

// Removes all equal entries, not just the first, and succeeds even if there were none.
bool PythonHost::unregisterGameStatusHandler(PyObject* callable)
{
    if (!callable || !PyCallable_Check(callable)) {
        PyErr_SetString(PyExc_RuntimeError, "not callable");
        return false;
    }
    RegistrationList kept;
    std::vector<std::shared_ptr<Registration>> removed;
    for (auto& registration : m_statusHandlers) {
        if (scriptEventSameCallable(registration->callable.get(), callable)) {
            registration->removed = true;
            removed.push_back(registration);
        } else {
            kept.push_back(registration);
        }
    }
    // The old entries are let go only on return, when the member list is complete again.
    m_statusHandlers.swap(kept);
    return true;
}

} // namespace game
