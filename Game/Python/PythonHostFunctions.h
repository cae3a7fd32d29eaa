/*
 * Gives the module's method table the C++ functions it points to, all with the signature Python
 * expects of a C function. Python passes the module and the argument tuple, and takes back a new
 * reference, or null with an exception set. The two player lookups are the exception: they serve
 * C++ code and are not visible to scripts.
 */
#pragma once
// The functions of the `host` module that live beside what they reach (the
// object queries, the triggers, the players and scores, the online
// services, the round and the server); the module's table lists them.

#include "Game/Python/PythonApi.h"

namespace game {

// A forward declaration is enough, since only pointers to the class are used here.
class Player;

// Scripts call these two as omgr_getObjectsOfType and omgr_getObjectsOfTemplate.
PyObject* hostObjectsOfType(PyObject* module, PyObject* args);
PyObject* hostObjectsOfTemplate(PyObject* module, PyObject* args);

PyObject* hostTriggerCreate(PyObject* module, PyObject* args);
PyObject* hostTriggerGetObjects(PyObject* module, PyObject* args);
PyObject* hostTriggerDestroy(PyObject* module, PyObject* args);
// Entered in the table as METH_NOARGS, so Python passes null for args and refuses a call that has
// arguments. The other trigger functions get a tuple.
PyObject* hostTriggerDestroyAll(PyObject* module, PyObject* args);

// The player of the index (a player of the game's class), or null; the
// second form raises "no such player" when there is none.
Player* hostFindPlayer(int index);
// On null the exception is already set, so a module function can return null straight away without
// raising its own.
Player* hostRequirePlayer(int index);

// Entered as METH_VARARGS, like the rest of this group, so args is a tuple even when the script
// passes nothing.
PyObject* hostPmgrGetNumberOfPlayers(PyObject* module, PyObject* args);
PyObject* hostPmgrGetPlayers(PyObject* module, PyObject* args);
PyObject* hostPmgrGetPlayersInSquad(PyObject* module, PyObject* args);
PyObject* hostPmgrGetCommander(PyObject* module, PyObject* args);
PyObject* hostPmgrGetSquadLeader(PyObject* module, PyObject* args);
PyObject* hostPmgrIsIndexValid(PyObject* module, PyObject* args);
// This getter and the setter below carry an extra p in the script's names: pmgr_p_get and
// pmgr_p_set.
PyObject* hostPmgrGet(PyObject* module, PyObject* args);
PyObject* hostPmgrSet(PyObject* module, PyObject* args);
PyObject* hostPmgrGetScore(PyObject* module, PyObject* args);
PyObject* hostPmgrSetScore(PyObject* module, PyObject* args);
PyObject* hostPmgrEnableScoreEvents(PyObject* module, PyObject* args);

PyObject* hostPersGetNumRanks(PyObject* module, PyObject* args);
PyObject* hostPersGetRankExperience(PyObject* module, PyObject* args);
PyObject* hostPersGetServerGUID(PyObject* module, PyObject* args);
PyObject* hostPersGetPlayerToken(PyObject* module, PyObject* args);
// Several functions of this group have plr in the script's name but not here: this one is
// pers_plrAwardMedal.
PyObject* hostPersAwardMedal(PyObject* module, PyObject* args);
PyObject* hostPersGiveFieldUnlock(PyObject* module, PyObject* args);
PyObject* hostPersResetFieldUnlocks(PyObject* module, PyObject* args);
PyObject* hostPersSetUnlocks(PyObject* module, PyObject* args);
PyObject* hostPersRequestUnlocks(PyObject* module, PyObject* args);
PyObject* hostPersRequestStats(PyObject* module, PyObject* args);
PyObject* hostPersRequestAwards(PyObject* module, PyObject* args);
PyObject* hostPersGetStatsKeyVal(PyObject* module, PyObject* args);
PyObject* hostPersSetRank(PyObject* module, PyObject* args);
PyObject* hostPersDisconnect(PyObject* module, PyObject* args);
PyObject* hostPersStatsNewGame(PyObject* module, PyObject* args);
PyObject* hostPersStatsEndGame(PyObject* module, PyObject* args);
PyObject* hostPersStatsSnapshotUpdate(PyObject* module, PyObject* args);
PyObject* hostPersStatsSnapshotFinal(PyObject* module, PyObject* args);

PyObject* hostSglGetIsAIGame(PyObject* module, PyObject* args);
PyObject* hostSglGetModDirectory(PyObject* module, PyObject* args);
PyObject* hostSglGetOverlayDirectory(PyObject* module, PyObject* args);
PyObject* hostSglGetMapName(PyObject* module, PyObject* args);
PyObject* hostSglGetWorldSize(PyObject* module, PyObject* args);
PyObject* hostSglGetSettingsBool(PyObject* module, PyObject* args);
PyObject* hostSglSetParam(PyObject* module, PyObject* args);
PyObject* hostSglGetParam(PyObject* module, PyObject* args);
PyObject* hostSglEndGame(PyObject* module, PyObject* args);
PyObject* hostSglGetControlPointsInGroup(PyObject* module, PyObject* args);
PyObject* hostSglSendGameLogicEvent(PyObject* module, PyObject* args);
PyObject* hostSglSendHudEvent(PyObject* module, PyObject* args);
PyObject* hostSglSendPythonEvent(PyObject* module, PyObject* args);
PyObject* hostSglSendMedalEvent(PyObject* module, PyObject* args);
PyObject* hostSglSendRankEvent(PyObject* module, PyObject* args);
PyObject* hostSglSendTextMessage(PyObject* module, PyObject* args);
// Has the prefix gl_ in the table, not the sgl_ of the functions above.
PyObject* hostGlSendEndOfRoundData(PyObject* module, PyObject* args);

PyObject* hostSsGetParam(PyObject* module, PyObject* args);
PyObject* hostShSetEnableCommander(PyObject* module, PyObject* args);
PyObject* hostGsAbortCurrentConnectionAttempt(PyObject* module, PyObject* args);
PyObject* hostGsHandleRankChallenge(PyObject* module, PyObject* args);
// While the handlers of a remote command run, dispatchEvent keeps the sender in m_remoteSender for
// this call.
PyObject* hostRconInvoke(PyObject* module, PyObject* args);
PyObject* hostRconFeedback(PyObject* module, PyObject* args);
PyObject* hostLog(PyObject* module, PyObject* args);

} // namespace game
