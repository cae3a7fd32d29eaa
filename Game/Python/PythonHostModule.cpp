/*
 * Defines the host module through which scripts reach the game. The functions here unpack the
 * Python arguments and pass them to the PythonHost singleton, which keeps the handlers and timers;
 * the other table entries point to functions declared in PythonHostFunctions.h. Each call follows
 * Python's convention: a new reference on success, null with an exception set on failure.
 * createHostModule hands the finished definition to the interpreter.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHost.h"
#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHostFunctions.h"

namespace game {

namespace {

// Takes an event name, a callable and an optional number. The reads are not checked one by one; a
// single PyErr_Occurred covers them, and it stands first in the condition so that a bad argument
// never reaches the host.
PyObject* hostRegisterHandler(PyObject*, PyObject* args)
{
    std::string name;
    PyObject* callable = nullptr;
    int always = 0;
    python::getStringArg(args, 0, name);
    python::getArg(args, 1, callable);
    // With two arguments always stays 0 and the handler is subject to the gate. Only a number
    // above 0 lifts the gate, so -1 has the same effect as 0.
    if (PyTuple_Check(args) && PyTuple_GET_SIZE(args) >= 3)
        python::getIntArg(args, 2, always);
    if (PyErr_Occurred() || !PythonHost::getInstance().registerHandler(name, callable, always > 0))
        return nullptr;
    Py_RETURN_NONE;
}

// Returns None also for an unknown event name or a callable that was not registered; only bad
// arguments raise.
PyObject* hostUnregisterHandler(PyObject*, PyObject* args)
{
    std::string name;
    PyObject* callable = nullptr;
    python::getStringArg(args, 0, name);
    python::getArg(args, 1, callable);
    if (PyErr_Occurred() || !PythonHost::getInstance().unregisterHandler(name, callable))
        return nullptr;
    Py_RETURN_NONE;
}

// Takes just the callable, since status handlers share one list and have no always flag. Either
// step that fails has to leave an exception set, because null is returned without raising one
// here.
PyObject* hostRegisterGameStatusHandler(PyObject*, PyObject* args)
{
    PyObject* callable = nullptr;
    if (!python::getArg(args, 0, callable) || !PythonHost::getInstance().registerGameStatusHandler(callable))
        return nullptr;
    Py_RETURN_NONE;
}

// One call takes out every equal registration, even if the callable was registered several times.
PyObject* hostUnregisterGameStatusHandler(PyObject*, PyObject* args)
{
    PyObject* callable = nullptr;
    if (!python::getArg(args, 0, callable) || !PythonHost::getInstance().unregisterGameStatusHandler(callable))
        return nullptr;
    Py_RETURN_NONE;
}

// Reads the host's static clock, so it needs no instance.
PyObject* hostTimerGetWallTime(PyObject*, PyObject*)
{
    return PyFloat_FromDouble(PythonHost::clockTime());
}

// The timer object comes from the script. It is only handed on to the host here, and None is
// returned whatever the host does with it.
PyObject* hostTimerCreated(PyObject*, PyObject* args)
{
    PyObject* timer = nullptr;
    if (!python::getArg(args, 0, timer))
        return nullptr;
    PythonHost::getInstance().addTimer(timer);
    Py_RETURN_NONE;
}

// Goes through the host's removal queue instead of taking the timer out directly. A timer passed
// here should be the same object that was given to timer_created.
PyObject* hostTimerDestroy(PyObject*, PyObject* args)
{
    PyObject* timer = nullptr;
    if (!python::getArg(args, 0, timer))
        return nullptr;
    PythonHost::getInstance().queueTimerRemoval(timer);
    Py_RETURN_NONE;
}

// The host's result is returned as it is, so getTimers has to supply a new reference, or null with
// an exception set.
PyObject* hostTimerGetTimers(PyObject*, PyObject*)
{
    return PythonHost::getInstance().getTimers();
}

// The strings are the names scripts use, so changing one breaks the scripts that call it, while
// the C++ names are free to change. The flag must fit the function: METH_VARARGS delivers a tuple,
// METH_NOARGS a null that must not be read. Python reads the table up to the entry with the null
// name, so new entries go before it. The array has to outlive the module, as Python keeps pointers
// into it.
PyMethodDef g_hostModuleMethods[] = {
    {"registerHandler", hostRegisterHandler, METH_VARARGS, nullptr},
    {"unregisterHandler", hostUnregisterHandler, METH_VARARGS, nullptr},
    {"registerGameStatusHandler", hostRegisterGameStatusHandler, METH_VARARGS, nullptr},
    {"unregisterGameStatusHandler", hostUnregisterGameStatusHandler, METH_VARARGS, nullptr},
    {"timer_getWallTime", hostTimerGetWallTime, METH_NOARGS, nullptr},
    {"timer_created", hostTimerCreated, METH_VARARGS, nullptr},
    {"timer_destroy", hostTimerDestroy, METH_VARARGS, nullptr},
    {"timer_getTimers", hostTimerGetTimers, METH_NOARGS, nullptr},
    {"omgr_getObjectsOfType", hostObjectsOfType, METH_VARARGS, nullptr},
    {"omgr_getObjectsOfTemplate", hostObjectsOfTemplate, METH_VARARGS, nullptr},
    {"trig_create", hostTriggerCreate, METH_VARARGS, nullptr},
    {"trig_getObjects", hostTriggerGetObjects, METH_VARARGS, nullptr},
    {"trig_destroy", hostTriggerDestroy, METH_VARARGS, nullptr},
    {"trig_destroyAll", hostTriggerDestroyAll, METH_NOARGS, nullptr},
    {"pmgr_getNumberOfPlayers", hostPmgrGetNumberOfPlayers, METH_VARARGS, nullptr},
    {"pmgr_getPlayers", hostPmgrGetPlayers, METH_VARARGS, nullptr},
    {"pmgr_getPlayersInSquad", hostPmgrGetPlayersInSquad, METH_VARARGS, nullptr},
    {"pmgr_getCommander", hostPmgrGetCommander, METH_VARARGS, nullptr},
    {"pmgr_getSquadLeader", hostPmgrGetSquadLeader, METH_VARARGS, nullptr},
    {"pmgr_isIndexValid", hostPmgrIsIndexValid, METH_VARARGS, nullptr},
    {"pmgr_p_get", hostPmgrGet, METH_VARARGS, nullptr},
    {"pmgr_p_set", hostPmgrSet, METH_VARARGS, nullptr},
    {"pmgr_getScore", hostPmgrGetScore, METH_VARARGS, nullptr},
    {"pmgr_setScore", hostPmgrSetScore, METH_VARARGS, nullptr},
    {"pmgr_enableScoreEvents", hostPmgrEnableScoreEvents, METH_VARARGS, nullptr},
    {"pers_getNumRanks", hostPersGetNumRanks, METH_VARARGS, nullptr},
    {"pers_getRankExperience", hostPersGetRankExperience, METH_VARARGS, nullptr},
    {"pers_getServerGUID", hostPersGetServerGUID, METH_VARARGS, nullptr},
    {"pers_getPlayerToken", hostPersGetPlayerToken, METH_VARARGS, nullptr},
    {"pers_plrAwardMedal", hostPersAwardMedal, METH_VARARGS, nullptr},
    {"pers_plrGiveFieldUnlock", hostPersGiveFieldUnlock, METH_VARARGS, nullptr},
    {"pers_plrResetFieldUnlocks", hostPersResetFieldUnlocks, METH_VARARGS, nullptr},
    {"pers_plrSetUnlocks", hostPersSetUnlocks, METH_VARARGS, nullptr},
    {"pers_plrRequestUnlocks", hostPersRequestUnlocks, METH_VARARGS, nullptr},
    {"pers_plrRequestStats", hostPersRequestStats, METH_VARARGS, nullptr},
    {"pers_plrRequestAwards", hostPersRequestAwards, METH_VARARGS, nullptr},
    {"pers_getStatsKeyVal", hostPersGetStatsKeyVal, METH_VARARGS, nullptr},
    {"pers_plrSetRank", hostPersSetRank, METH_VARARGS, nullptr},
    {"pers_plrDisconnect", hostPersDisconnect, METH_VARARGS, nullptr},
    {"pers_gamespyStatsNewGame", hostPersStatsNewGame, METH_VARARGS, nullptr},
    {"pers_gamespyStatsEndGame", hostPersStatsEndGame, METH_VARARGS, nullptr},
    {"pers_gamespyStatsSendSnapshotUpdate", hostPersStatsSnapshotUpdate, METH_VARARGS, nullptr},
    {"pers_gamespyStatsSendSnapshotFinal", hostPersStatsSnapshotFinal, METH_VARARGS, nullptr},
    {"sgl_getIsAIGame", hostSglGetIsAIGame, METH_VARARGS, nullptr},
    {"sgl_getModDirectory", hostSglGetModDirectory, METH_VARARGS, nullptr},
    {"sgl_getOverlayDirectory", hostSglGetOverlayDirectory, METH_VARARGS, nullptr},
    {"sgl_getMapName", hostSglGetMapName, METH_VARARGS, nullptr},
    {"sgl_getWorldSize", hostSglGetWorldSize, METH_VARARGS, nullptr},
    {"sgl_getSettingsBool", hostSglGetSettingsBool, METH_VARARGS, nullptr},
    {"sgl_setParam", hostSglSetParam, METH_VARARGS, nullptr},
    {"sgl_getParam", hostSglGetParam, METH_VARARGS, nullptr},
    {"sgl_endGame", hostSglEndGame, METH_VARARGS, nullptr},
    {"sgl_getControlPointsInGroup", hostSglGetControlPointsInGroup, METH_VARARGS, nullptr},
    {"sgl_sendGameLogicEvent", hostSglSendGameLogicEvent, METH_VARARGS, nullptr},
    {"sgl_sendHudEvent", hostSglSendHudEvent, METH_VARARGS, nullptr},
    {"sgl_sendPythonEvent", hostSglSendPythonEvent, METH_VARARGS, nullptr},
    {"sgl_sendMedalEvent", hostSglSendMedalEvent, METH_VARARGS, nullptr},
    {"sgl_sendRankEvent", hostSglSendRankEvent, METH_VARARGS, nullptr},
    {"sgl_sendTextMessage", hostSglSendTextMessage, METH_VARARGS, nullptr},
    {"gl_sendEndOfRoundData", hostGlSendEndOfRoundData, METH_VARARGS, nullptr},
    {"ss_getParam", hostSsGetParam, METH_VARARGS, nullptr},
    {"sh_setEnableCommander", hostShSetEnableCommander, METH_VARARGS, nullptr},
    {"gs_abortCurrentConnectionAttempt", hostGsAbortCurrentConnectionAttempt, METH_VARARGS, nullptr},
    {"gs_handleRankChallenge", hostGsHandleRankChallenge, METH_VARARGS, nullptr},
    {"rcon_invoke", hostRconInvoke, METH_VARARGS, nullptr},
    {"rcon_feedback", hostRconFeedback, METH_VARARGS, nullptr},
    {"log", hostLog, METH_VARARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

// Built anew by every interpreter run (no state kept in the definition).
PyModuleDef_Slot g_hostModuleSlots[] = {
    {0, nullptr},
};

// The size 0 says that the module has no state of its own, which lets it be initialised again
// after the interpreter has been restarted. The three nulls at the end leave out the hooks for
// garbage collection and cleanup.
PyModuleDef g_hostModuleDefinition = {
    PyModuleDef_HEAD_INIT, "host", nullptr, 0, g_hostModuleMethods, g_hostModuleSlots, nullptr, nullptr, nullptr,
};

} // namespace

// Returns the prepared definition, not a module: with this multi-phase form, Python's import code
// creates the module from it. The definition is static, so the caller does not own the result and
// must not release it.
PyObject* PythonHost::createHostModule()
{
    return PyModuleDef_Init(&g_hostModuleDefinition);
}

} // namespace game
