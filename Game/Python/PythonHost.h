#pragma once
// The embedded script host: one static object for the whole program. It
// starts the interpreter with the `host` module, loads the administration
// module and, per level, the game-mode module, passes game events and game
// status changes to script handlers, runs the administration update once per
// frame and stops the interpreter when the game stops. Main thread only.

#include "Game/Python/PythonApi.h"

#include "Core/EventManager.h"
#include "Game/Common/IPythonHost.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace world {
class IObject;
class IObjectTemplate;
} // namespace world

namespace game {

constexpr int kScriptEventCount = 61;
constexpr const char* kPythonHostSource = "Game/Python/PythonHost";

// Name of a script event (0..60); null outside.
const char* scriptEventName(int index);
// Number of a script event name (case-sensitive); -1 when unknown.
int scriptEventIndex(const std::string& name);
// Name of a chat channel as the ChatMessage event carries it.
const char* chatChannelName(int channel);

class PythonHost final : public IPythonHost, public core::IEventHandler {
public:
    static PythonHost& getInstance();

    // IPythonHost
    bool isEnabled() override { return m_enabled; }
    void dispatchEvent(int index, const ScriptArguments& arguments) override;
    void callPlayerConvFunc(int playerIndex) override;
    void dispatchClientCommand(int commandId, world::IPlayer* player, const std::int32_t (&values)[4]) override;
    bool initInterpreter() override;
    bool loadAdminModule(const std::string& name) override;
    bool loadGameMode(const std::string& name) override;
    void unloadGameMode() override;
    bool shutdownScripts() override;

    void dispatchTriggerEvents(world::IObject* object) override;

    // The per-frame step: the administration update, then (unless paused)
    // timers and triggers.
    void update();
    // Resets the game logic, then restartScripts; false without a game logic.
    // Asked from inside the interpreter (a handler, a timer, any script),
    // where the scripts' own frames still run, the restart is only noted
    // (answer true) and carried out by update, outside every script.
    bool reinitialize();
    bool isReinitializePending() const { return m_reinitializePending; }
    // The sender of the RemoteCommand event being dispatched: its player
    // index (-1: the server console); kNoRemoteSender outside such a
    // dispatch.
    static constexpr int kNoRemoteSender = -2;
    int getRemoteSender() const { return m_remoteSender; }
    // Shuts the scripts down and starts them again: the game mode of the map
    // list's current entry and the module named by sv.adminScript; true when
    // both loaded.
    bool restartScripts();
    // The pending error as a printed traceback; the error is cleared.
    std::string getErrorText();

    // Calls every handler of the event with the tuple (a new reference is
    // not taken: the caller keeps its own). Nothing while disabled.
    void dispatchEventTuple(int index, PyObject* arguments);
    // The tuple of the arguments: players as their script objects, objects
    // as their wrappers (None once gone). A new reference; null while the
    // host is disabled.
    PyObject* buildEventArguments(const ScriptArguments& arguments);
    // One value of such a tuple, and a tuple of values (depth: how deep in
    // nested tuples). New references; null with an error pending.
    PyObject* buildEventValue(const ScriptValue& value, int depth);
    PyObject* buildEventTuple(const std::vector<ScriptValue>& values, int depth);
    // Event 38: the name and the texts up to the last non-empty one.
    void dispatchConsoleCommand(const std::string& name, const std::vector<std::string>& arguments);
    // The player's script object (None without a player or a conversion
    // function). A new reference.
    PyObject* getPlayerScriptObject(world::IPlayer* player);
    PyObject* getPlayerScriptObject(int playerIndex);

    // core::IEventHandler: game status changes (channel 0, event 1).
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;

    // Registration functions of the `host` module; each returns false with
    // a pending Python error.
    bool registerHandler(const std::string& eventName, PyObject* callable, bool always);
    bool unregisterHandler(const std::string& eventName, PyObject* callable);
    bool registerGameStatusHandler(PyObject* callable);
    bool unregisterGameStatusHandler(PyObject* callable);

    // Timers (script objects with time, interval, alwaysTrigger and
    // onTrigger), held once each in identity order.
    bool addTimer(PyObject* timer);
    void queueTimerRemoval(PyObject* timer);
    // A new tuple of the timers in set order.
    PyObject* getTimers() const;
    // One pass: every due timer fires at most once; then queued removals.
    void runTimers();
    static double clockTime();

    // Script triggers: a sphere around a source object reporting the
    // objects of a template (or the occupied controllable objects) that come
    // in and go out. Each function returns false with an error pending.
    bool createTrigger(PyObject* args, int& id);
    PyObject* getTriggerObjects(int id);
    bool destroyTrigger(int id);
    void destroyAllTriggers();
    // One frame's scan: at most five trigger visits, round-robin.
    void updateTriggers();
    std::size_t getTriggerCount() const { return m_triggers.size(); }

    bool isPaused() const { return m_paused; }
    // The score events of pmgr_setScore: off at every start of the
    // interpreter.
    bool getScoreEvents() const { return m_scoreEvents; }
    void setScoreEvents(bool on) { m_scoreEvents = on; }
    // Where the host function `log` writes while one is attached (null:
    // nowhere).
    std::string* getLogStream() const { return m_logStream; }
    void setLogStream(std::string* stream) { m_logStream = stream; }
    PyObject* getObjectClass() const { return m_objectClass.get(); }
    PyObject* getHostModule() const { return m_hostModule.get(); }
    std::size_t getHandlerCount(int index) const;
    std::size_t getStatusHandlerCount() const { return m_statusHandlers.size(); }

    // The `host` module's import function (the interpreter's table of
    // built-in modules names it).
    static PyObject* createHostModule();

private:
    struct Registration {
        PyRef callable;
        bool always = false;
        bool removed = false;
    };
    using RegistrationList = std::vector<std::shared_ptr<Registration>>;
    struct Trigger;
    using TriggerList = std::vector<std::shared_ptr<Trigger>>;

    PythonHost() = default;
    void log(const std::string& text);
    // Calls with no arguments; false (error pending) on failure.
    static bool callNoArguments(PyObject* callable);
    void clearState();
    bool dispatchGate(bool always) const;
    // Steps a and b to e of a trigger's visit; false when the record was
    // removed (its source is gone).
    bool visitTrigger(const std::shared_ptr<Trigger>& trigger);
    void callTrigger(const Trigger& trigger, world::IObject* object, bool entered);
    void removeTrigger(std::size_t position);
    // Calls each registration of the list with the tuple; a failure is
    // logged with the prefix. gated: the round gate applies.
    void callRegistrations(const RegistrationList& list, PyObject* arguments, bool gated, const std::string& failure);
    // A restart noted from inside the interpreter, once no script runs.
    void runPendingReinitialize();

    bool m_enabled = false;
    bool m_paused = false;
    bool m_listening = false;
    bool m_scoreEvents = false;
    bool m_reinitializePending = false;
    int m_remoteSender = kNoRemoteSender;
    std::string* m_logStream = nullptr;
    PyRef m_scriptPackage;
    PyRef m_hostModule;
    PyRef m_playerConvFunc;
    PyRef m_objectClass;
    RegistrationList m_statusHandlers;
    std::array<RegistrationList, kScriptEventCount> m_eventHandlers;
    PyRef m_adminUpdate;
    PyRef m_adminShutdown;
    PyRef m_gameModeDeinit;
    std::map<PyObject*, PyRef> m_timers;
    std::vector<PyRef> m_timersToRemove;
    TriggerList m_triggers;
    // The round-robin cursor: a position in m_triggers (its size: the end).
    std::size_t m_triggerCursor = 0;
};

} // namespace game
