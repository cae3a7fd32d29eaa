/*
 * Starts and stops the embedded interpreter, loads the game-mode and administration modules into
 * it and drives them once per frame. initInterpreter must succeed first, because the loaders
 * refuse while m_enabled is false. Each start takes a new run number and shutdownScripts sets it
 * to 0 before finalising, so references still held in members read as empty afterwards. A restart
 * asked while a Python frame is running is only noted in m_reinitializePending, and update carries
 * it out later. getErrorText turns the pending Python error into text for the log and clears it.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"
#include "Game/Python/ObjectWrapper.h"
#include "Game/Python/PythonHostOutput.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/MapList.h"
#include "IO/File/FileManager.h"

#include <cstring>

namespace game {

void setPythonLiveRun(unsigned run);

namespace {

// Counted up before use and not set back at shutdown: the first start is run 1, a restart run 2. 0
// stays reserved for no live run.
unsigned g_pythonHostRunCounter = 0;

// Debian's interpreter, so that its standard library is the one found.
constexpr const wchar_t* pythonHostProgram()
{
    // The L prefix makes the whole joined literal wide, so the macro has to expand to a string
    // literal.
    return L"" QV_PYTHON_EXECUTABLE;
}

// The table outlives a finalised interpreter and appending does not look for duplicates, so a
// restart must check before adding the module again.
bool pythonHostInInittab()
{
    for (const _inittab* entry = PyImport_Inittab; entry && entry->name; ++entry) {
        if (std::strcmp(entry->name, "host") == 0)
            return true;
    }
    return false;
}

// Puts the game folders in front of the standard library, one entry per
// folder, whatever characters the mod folder holds.
bool pythonHostSetSearchPath()
{
    std::string modDirectory;
    if (core::g_settingsRepository)
        modDirectory = core::g_settingsRepository->getString("GSModDirectory", "");
    // One slash form, so that mods\qv7300 is recognised as the base mod below and its folder is
    // not entered twice.
    for (char& c : modDirectory) {
        if (c == '\\')
            c = '/';
    }
    std::vector<std::string> entries{"python"};
    if (!modDirectory.empty() && modDirectory != "mods/qv7300")
        entries.push_back(modDirectory + "/python");
    entries.push_back("mods/qv7300/python");
    entries.push_back("admin");
    PyObject* path = PySys_GetObject("path"); // borrowed
    if (!path || !PyList_Check(path))
        return false;
    // Inserting entry i at index i keeps the order and pushes the existing entries back. With the
    // mod folder mods/x the path begins python, mods/x/python, mods/qv7300/python, admin.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        PyObject* text = pythonText(entries[i]);
        if (!text)
            return false;
        const int result = PyList_Insert(path, static_cast<Py_ssize_t>(i), text);
        // PyList_Insert takes a reference of its own, so this one is released whether or not the
        // insertion worked.
        Py_DECREF(text);
        if (result != 0)
            return false;
    }
    return true;
}

} // namespace

PythonHost& PythonHost::getInstance()
{
    static PythonHost host;
    return host;
}

void PythonHost::log(const std::string& text)
{
    core::DebugMessage(core::DLLog, kPythonHostSource, __LINE__, "").stream() << text;
}

// On false the error stays pending: the caller has to take it with getErrorText or clear it before
// making further Python calls.
bool PythonHost::callNoArguments(PyObject* callable)
{
    PyObject* result = PyObject_CallNoArgs(callable);
    if (!result)
        return false;
    Py_DECREF(result);
    return true;
}

// An interpreter that is already up is kept, so a call after a failed later step repeats only the
// steps from the run number onwards. m_enabled is set last, once the required steps have
// succeeded.
bool PythonHost::initInterpreter()
{
    // 1.
    if (m_enabled)
        return false;
    // 3. No site module and no signal handlers: SIGINT stays the server's
    // quit request. The host module is in the table of built-in modules
    // before every start.
    if (!Py_IsInitialized()) {
        if (!pythonHostInInittab() && PyImport_AppendInittab("host", &PythonHost::createHostModule) != 0)
            return false;
        PyConfig config;
        // The isolated configuration ignores environment variables such as PYTHONPATH and the
        // user's site directory, so the server's surroundings do not change which modules are
        // found.
        PyConfig_InitIsolatedConfig(&config);
        config.site_import = 0;
        config.install_signal_handlers = 0;
        config.parse_argv = 0;
        config.write_bytecode = 0;
        // The start is attempted only if the name was accepted; a failure of either call ends in
        // the single status test after the configuration is freed.
        PyStatus status = PyConfig_SetString(&config, &config.program_name, pythonHostProgram());
        if (!PyStatus_Exception(status))
            status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
        if (PyStatus_Exception(status)) {
            log(std::string("the interpreter did not start: ") + (status.err_msg ? status.err_msg : "unknown error"));
            return false;
        }
    }
    // Has to precede the PyRef::steal calls below: while the run number is 0, steal returns an
    // empty reference even for a valid object.
    setPythonLiveRun(++g_pythonHostRunCounter);
    m_scoreEvents = false;
    installPythonOutput();
    // 4, 5.
    if (!pythonHostSetSearchPath()) {
        log("the script search path could not be set: " + getErrorText());
        return false;
    }
    // 6.
    m_hostModule = PyRef::steal(PyImport_ImportModule("host"));
    // A failed import of host does not stop the start. The error is cleared so that the following
    // calls begin with none pending.
    if (!m_hostModule || PyErr_Occurred()) {
        m_hostModule.reset();
        PyErr_Clear();
    }
    // 7. The class Object, with no bases and an empty dictionary.
    m_objectClass = PyRef::steal(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s()N", "Object",
                                                       PyDict_New()));
    if (!m_objectClass) {
        PyErr_Clear();
        return false;
    }
    // 8.
    m_scriptPackage = PyRef::steal(PyImport_ImportModule("qv7"));
    if (!m_scriptPackage) {
        log("failed to import qv7: " + getErrorText());
        return false;
    }
    // 9.
    for (RegistrationList& list : m_eventHandlers)
        list.clear();
    // 10, 11.
    PyObject* dict = PyModule_GetDict(m_scriptPackage.get()); // borrowed
    PyObject* convert = dict ? PyDict_GetItemString(dict, "playerConvFunc") : nullptr;
    // Optional: without a callable the reference stays empty and getPlayerScriptObject answers
    // None.
    m_playerConvFunc = convert && PyCallable_Check(convert) ? PyRef::borrow(convert) : PyRef();
    PyObject* init = dict ? PyDict_GetItemString(dict, "init_module") : nullptr;
    // Optional too, and a failure is dropped without a log entry. It runs while m_enabled is still
    // false, so the module loaders refuse calls made from inside it.
    if (init && PyCallable_Check(init) && !callNoArguments(init))
        PyErr_Clear();
    // 12.
    if (core::g_eventManager && !m_listening)
        m_listening = core::g_eventManager->registerEventHandler(core::kEventCategoryGameLogic, this, 0);
    // 13.
    m_enabled = true;
    return true;
}

bool PythonHost::loadAdminModule(const std::string& name)
{
    if (!m_enabled)
        return false;
    PyRef module = PyRef::steal(PyImport_ImportModule(name.c_str()));
    if (!module) {
        log("admin: failed to import " + name + ": " + getErrorText());
        return false;
    }
    PyObject* dict = PyModule_GetDict(module.get());
    PyObject* init = dict ? PyDict_GetItemString(dict, "init") : nullptr;
    PyObject* shutdown = dict ? PyDict_GetItemString(dict, "shutdown") : nullptr;
    PyObject* update = dict ? PyDict_GetItemString(dict, "update") : nullptr;
    // All three are required before anything is called, so an incomplete module is turned away
    // without its init having run.
    if (!init || !shutdown || !update || !PyCallable_Check(init) || !PyCallable_Check(shutdown) ||
        !PyCallable_Check(update)) {
        log("admin: " + name + ": you must provide the functions init, shutdown and update -- can't enable admin");
        return false;
    }
    // Held before the call: init may replace the module's names.
    PyRef initRef = PyRef::borrow(init);
    PyRef shutdownRef = PyRef::borrow(shutdown);
    PyRef updateRef = PyRef::borrow(update);
    if (!callNoArguments(initRef.get())) {
        log("admin: " + name + ": init function failed: " + getErrorText());
        return false;
    }
    // Stored only after init succeeded; a module that fails earlier leaves the previous hooks in
    // place.
    m_adminUpdate = std::move(updateRef);
    m_adminShutdown = std::move(shutdownRef);
    return true;
}

// Falls back to gpm_cq when the mode has no script file or there is no file manager. An empty name
// or a disabled host fails at once, without a log entry.
bool PythonHost::loadGameMode(const std::string& gameMode)
{
    // 1, 2.
    if (gameMode.empty() || !m_enabled)
        return false;
    std::string name = core::toLower(gameMode);
    // The name becomes part of a file path and of a dotted module name, so separators must not
    // pass: GPM_CQ becomes gpm_cq and is accepted, a.b or a/b is refused.
    for (char c : name) {
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    // 3.
    if (!io::g_fileManager || !io::g_fileManager->exists("python/game/gamemodes/" + name + ".py"))
        name = "gpm_cq";
    // 4.
    PyRef module = PyRef::steal(PyImport_ImportModule(("game.gamemodes." + name).c_str()));
    if (!module) {
        log("couldn't import game mode " + name + ": " + getErrorText());
        return false;
    }
    // 5.
    PyObject* dict = PyModule_GetDict(module.get());
    PyObject* init = dict ? PyDict_GetItemString(dict, "init") : nullptr;
    if (!init) {
        log("python game mode " + name + " doesn't have an init function");
        return false;
    }
    PyRef initRef = PyRef::borrow(init);
    // 6.
    if (!callNoArguments(initRef.get())) {
        log("python game mode " + name + " failed to initialize: " + getErrorText());
        return false;
    }
    // 7.
    m_gameModeDeinit = PyRef::borrow(PyDict_GetItemString(dict, "deinit"));
    // A missing deinit is no failure: the reference stays empty and unloadGameMode then has
    // nothing to do. It is looked up after init, so init may still define it.
    return true;
}

void PythonHost::unloadGameMode()
{
    if (!m_gameModeDeinit)
        return;
    // The local reference keeps the function alive during its own call, even if the member is
    // replaced meanwhile.
    PyRef deinit = m_gameModeDeinit;
    if (callNoArguments(deinit.get())) {
        // Cleared only if it is still the function just called; one stored during the call is
        // kept. After a failure the member stays set, so a later unload calls it again.
        if (m_gameModeDeinit.get() == deinit.get())
            m_gameModeDeinit.reset();
        return;
    }
    log("python game mode failed to deinitialize: " + getErrorText());
}

void PythonHost::update()
{
    // Picks up a restart noted outside update, or one left over when the previous call returned
    // early because of a pause.
    runPendingReinitialize();
    // 1.
    if (!m_enabled)
        return;
    // 2.
    if (m_adminUpdate) {
        PyRef update = m_adminUpdate;
        // A failing update is logged once and then dropped, so it does not fail anew every frame.
        // The comparison below spares a function installed during the call.
        if (!callNoArguments(update.get())) {
            log("error: admin update failed: " + getErrorText());
            if (m_adminUpdate.get() == update.get())
                m_adminUpdate.reset();
        }
    }
    // 3.
    if (!m_enabled || m_paused)
        return;
    runTimers();
    // Tested again in case a timer's script changed either flag.
    if (m_enabled && !m_paused)
        updateTriggers();
    // A restart asked by the update, a timer or a trigger happens now.
    runPendingReinitialize();
}

void PythonHost::runPendingReinitialize()
{
    // PyEval_GetFrame answers null when no Python code is running, but may be asked only of a
    // started interpreter, hence the order of the tests.
    if (!m_reinitializePending || (Py_IsInitialized() && PyEval_GetFrame()))
        return;
    // Lowered before the attempt, so a restart that fails is logged once and not repeated every
    // frame.
    m_reinitializePending = false;
    if (!reinitialize())
        log("the scripts' restart asked from a script failed");
}

// Has to run while the run number is still live: PyRef releases its object only then, and
// afterwards merely forgets it.
void PythonHost::clearState()
{
    for (RegistrationList& list : m_eventHandlers) {
        // Registrations are shared, so one held elsewhere outlives the clearing of the list; the
        // flag marks it as withdrawn for that holder.
        for (auto& registration : list)
            registration->removed = true;
        list.clear();
    }
    for (auto& registration : m_statusHandlers)
        registration->removed = true;
    m_statusHandlers.clear();
    // Queued removals stay queued; they are dropped with the run.
    m_timers.clear();
    destroyAllTriggers();
    m_scriptPackage.reset();
    m_hostModule.reset();
    m_playerConvFunc.reset();
    m_enabled = false;
    m_adminUpdate.reset();
    m_adminShutdown.reset();
}

bool PythonHost::shutdownScripts()
{
    // 1.
    if (m_adminShutdown) {
        // Called before clearState, while the module's handlers and timers are still in place. A
        // failure is logged and does not stop the shutdown.
        PyRef shutdown = m_adminShutdown;
        if (!callNoArguments(shutdown.get()))
            log("failed to shut down admin module: " + getErrorText());
    }
    // 2 to 4.
    clearState();
    m_paused = false;
    // 5.
    if (m_listening && core::g_eventManager)
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryGameLogic, this);
    m_listening = false;
    // 6. What is still held of this run (the class Object, the game-mode
    // deinit, queued timer removals, cached wrappers) is dropped with it.
    flushPythonOutput();
    if (Py_IsInitialized()) {
        dropObjectScriptWrappers();
        // Set to 0 before finalising: destructors that run during Py_Finalize and reach a PyRef
        // then find it empty instead of releasing into an interpreter being torn down. The
        // wrappers are dropped before this, while the run is still live.
        setPythonLiveRun(0);
        Py_Finalize();
    }
    return true;
}

bool PythonHost::reinitialize()
{
    // Finalising the interpreter under a script's running frame would pull
    // the frame out from under it: the restart waits until none runs.
    if (Py_IsInitialized() && PyEval_GetFrame()) {
        // Repeated requests before the restart are logged once. The answer true means only that
        // the restart was noted; its outcome shows up later, in the log.
        if (!m_reinitializePending)
            log("pythonHost.reinitialize asked from a script: the scripts restart at the end of the step");
        m_reinitializePending = true;
        return true;
    }
    m_reinitializePending = false;
    // 1, 2.
    GameLogic* logic = getGameLogic();
    // Without a game logic the running scripts are left untouched.
    if (!logic)
        return false;
    logic->reset();
    return restartScripts();
}

bool PythonHost::restartScripts()
{
    // 3.
    shutdownScripts();
    if (!initInterpreter())
        return false;
    // 4. The old game mode's deinit is not called.
    std::string gameMode;
    // Without a map list or a current entry the mode stays empty; loadGameMode then refuses it and
    // the restart answers false.
    if (MapList* maps = MapList::getIfAvailable()) {
        if (const MapListEntry* entry = maps->getMap(maps->getCurrentIndex()))
            gameMode = entry->gameMode;
    }
    const bool gameModeLoaded = loadGameMode(gameMode);
    const std::string adminScript = g_serverSettings ? g_serverSettings->adminScript : std::string();
    // Loaded even if the game mode failed, so that administration still works; the two results are
    // joined only afterwards.
    const bool adminLoaded = loadAdminModule(adminScript);
    return gameModeLoaded && adminLoaded;
}

std::string PythonHost::getErrorText()
{
    if (!Py_IsInitialized() || !PyErr_Occurred())
        return std::string();
    PyObject* type = nullptr;
    PyObject* value = nullptr;
    PyObject* traceback = nullptr;
    // Takes the three references over and clears the error, which is needed because the traceback
    // module is imported and called below. Any of the three may be null.
    PyErr_Fetch(&type, &value, &traceback);
    // The value may still be a raw argument instead of an exception instance; this makes it an
    // instance, so that the traceback can be attached to it.
    PyErr_NormalizeException(&type, &value, &traceback);
    if (traceback && value)
        PyException_SetTraceback(value, traceback);
    std::string text;
    PyObject* module = PyImport_ImportModule("traceback");
    PyObject* lines = module ? PyObject_CallMethod(module, "format_exception", "OOO", type ? type : Py_None,
                                                   value ? value : Py_None, traceback ? traceback : Py_None)
                             : nullptr;
    if (lines && PyList_Check(lines)) {
        for (Py_ssize_t i = 0; i < PyList_GET_SIZE(lines); ++i) {
            std::string line;
            if (pythonReadText(PyList_GET_ITEM(lines, i), line))
                text += line;
        }
    }
    // Drops errors from the formatting itself, such as a failed import or an unreadable line, so
    // that none is left behind for the caller.
    PyErr_Clear();
    if (text.empty() && value) {
        // Without the traceback module: the exception's own text.
        if (PyObject* str = PyObject_Str(value)) {
            pythonReadText(str, text);
            Py_DECREF(str);
        }
        PyErr_Clear();
    }
    Py_XDECREF(lines);
    Py_XDECREF(module);
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return text;
}

PyObject* PythonHost::getPlayerScriptObject(int playerIndex)
{
    if (!m_playerConvFunc)
        Py_RETURN_NONE;
    // A reference of its own keeps the function alive if the conversion leads to the member being
    // reset.
    PyRef convert = m_playerConvFunc;
    PyObject* result = PyObject_CallFunction(convert.get(), "(i)", playerIndex);
    if (!result) {
        // A failing conversion gives None in the event's tuple.
        PyErr_Clear();
        Py_RETURN_NONE;
    }
    return result;
}

// The script function runs for its effects alone: the result is released unused and an error is
// cleared without a log entry.
void PythonHost::callPlayerConvFunc(int playerIndex)
{
    if (!m_enabled || !m_playerConvFunc)
        return;
    PyRef convert = m_playerConvFunc;
    PyObject* result = PyObject_CallFunction(convert.get(), "(i)", playerIndex);
    if (!result)
        PyErr_Clear();
    Py_XDECREF(result);
}

} // namespace game
