// The `host` functions of the round: start-up settings the scripts read,
// the tickets, limits and winner of the two teams, the end of the round,
// the control points of a group, and the game events, messages and
// end-of-round data the scripts send to clients.

#include "Game/Python/PythonApi.h"

#include "Game/Python/ObjectWrapper.h"
#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHostFunctions.h"

#include "Core/SettingsRepository.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/EndOfRoundInfo.h"
#include "Game/Objects/Game/IControlPoint.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IObjectManager.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

namespace game {

namespace {

// A missing repository gives the same empty text as the default for a missing setting, so callers
// need to handle only one case.
std::string hostRoundSettingText(const char* name)
{
    return core::g_settingsRepository ? core::g_settingsRepository->getString(name, "") : std::string();
}

int hostRoundSettingInt(const char* name, int fallback)
{
    return core::g_settingsRepository ? core::g_settingsRepository->getInt(name, fallback) : fallback;
}

// Null when there is no game logic or it is not a ServerGameLogic. It is looked up afresh on each
// call, and every caller has to test the result.
ServerGameLogic* hostRoundLogic()
{
    return dynamic_cast<ServerGameLogic*>(g_gameLogic);
}

// Names of sgl_setParam and sgl_getParam that reach a team's record.
bool hostRoundTeamName(const std::string& name)
{
    // Names left out, such as "winner" or "healScoreLimit", accept any integer as team. The list
    // serves both reading and setting, so "startTickets" passes here for sgl_setParam too and is
    // refused later as a bad attribute.
    return name == "tickets" || name == "ticketLimit" || name == "ticketState" || name == "ticketChangePerSecond" ||
           name == "startTickets" || name == "defaultTicketLossPerMin" || name == "teamName";
}

// False means that a Python error is pending. "tickets" with team 3 is refused, while "winner"
// with team 0 passes. Unknown names pass as well; the callers reject those themselves.
bool hostRoundCheckTeam(const std::string& name, int team)
{
    if (hostRoundTeamName(name) && team != 1 && team != 2) {
        python::raise(("team must be 1 or 2: " + std::to_string(team)).c_str());
        return false;
    }
    return true;
}

// Cuts toward zero and clamps before the cast, which would be undefined outside the int range:
// 99.7 gives 99 and 3000000000.0 gives 2147483647. The value must not be NaN, which the clamp
// would let through; hostSglSetParam rules that out beforehand.
int hostRoundTruncate(double value)
{
    return static_cast<int>(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
}

// The posts of sgl_sendGameLogicEvent (category 0, ids 0..24) and
// sgl_sendHudEvent (category 2, ids 0..91).
PyObject* hostRoundSendPost(PyObject* args, int category, int maxId)
{
    int playerIndex = 0;
    int eventId = 0;
    int data = 0;
    python::getIntArg(args, 0, playerIndex);
    python::getIntArg(args, 1, eventId);
    python::getIntArg(args, 2, data);
    if (PyErr_Occurred())
        return nullptr;
    // maxId is inclusive and belongs to the category: event 25 is refused for category 0 but
    // accepted for category 2.
    if (eventId < 0 || eventId > maxId) {
        python::raise("only one event ID byte allowed");
        return nullptr;
    }
    // Going through unsigned keeps the bit pattern of negative numbers and makes the shifts well
    // defined. The lowest byte comes first whatever the machine's byte order: 0x01020304 is stored
    // as 04 03 02 01, and -2 as FE FF FF FF.
    const std::uint32_t value = static_cast<std::uint32_t>(data);
    const std::uint8_t payload[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                     static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    // Without game server services nothing is sent and the script still gets None.
    if (IGameServerServices* services = getGameServerServices()) {
        PostRemoteEvent* event = PostRemoteEvent::forPlayer(category, eventId, playerIndex, payload, 4, 0.0f);
        services->sendEventToConnectedPlayer(event, playerIndex);
        // Ends this function's hold on the event, so it has to come after the send, and the event
        // must not be touched afterwards.
        event->release();
    }
    Py_RETURN_NONE;
}

} // namespace

PyObject* hostSglGetIsAIGame(PyObject*, PyObject*)
{
    // The AI library's own strategic AI would count as well; while it is
    // not part of the server only the game mode decides.
    const std::string mode = hostRoundSettingText("GSGameMode");
    // The comparison is exact and case-sensitive. An unset mode is an empty string and therefore
    // gives 0.
    return PyLong_FromLong(mode == "gpm_coop" || mode == "gpm_sp" || mode == "gpm_sp1" ? 1 : 0);
}

PyObject* hostSglGetModDirectory(PyObject*, PyObject*)
{
    return pythonText(hostRoundSettingText("GSModDirectory"));
}

PyObject* hostSglGetOverlayDirectory(PyObject*, PyObject*)
{
    return pythonText(hostRoundSettingText("GSOverlayPath"));
}

PyObject* hostSglGetMapName(PyObject*, PyObject*)
{
    IGameServerServices* services = getGameServerServices();
    // The game server's own map name has priority. The setting fills in when there are no services
    // or when they report an empty name.
    std::string name = services ? services->getMapName() : std::string();
    if (name.empty())
        name = hostRoundSettingText("GSLoadLevel");
    return pythonText(name);
}

PyObject* hostSglGetWorldSize(PyObject*, PyObject*)
{
    // The pair is the X and Z size. Each falls back to 1024 separately, so setting only X to 2048
    // gives (2048, 1024).
    return Py_BuildValue("(ii)", hostRoundSettingInt("GLSWorldSizeX", 1024), hostRoundSettingInt("GLSWorldSizeZ", 1024));
}

PyObject* hostSglGetSettingsBool(PyObject*, PyObject* args)
{
    std::string name;
    if (!python::getStringArg(args, 0, name))
        return nullptr;
    // An unknown name gives 0 instead of an error, so a script cannot tell a missing setting from
    // one that is off.
    const bool value = core::g_settingsRepository ? core::g_settingsRepository->getBool(name, false) : false;
    return PyLong_FromLong(value ? 1 : 0);
}

// All four arguments must be readable, even for names that ignore the team or the id; only
// "ticketLimit" uses the id. Depending on the name, the value goes to the game logic, the score
// manager interface or the concrete ScoreManager.
PyObject* hostSglSetParam(PyObject*, PyObject* args)
{
    std::string name;
    if (!python::getStringArg(args, 0, name))
        return nullptr;
    int team = 0;
    double value = 0.0;
    int id = 0;
    python::getIntArg(args, 1, team);
    python::getFloatArg(args, 2, value);
    python::getIntArg(args, 3, id);
    // Missing, mistyped and non-finite arguments share one message. The specific error is cleared
    // first so that only the general one reaches the script.
    if (PyErr_Occurred() || !std::isfinite(value)) {
        PyErr_Clear();
        python::raise("function needs team, value and id parameter");
        return nullptr;
    }
    if (!hostRoundCheckTeam(name, team))
        return nullptr;
    // Each of the three targets may be null. A known name whose target is missing then changes
    // nothing and still returns None; only an unknown name raises. The cast of a null score
    // manager simply gives null, so it needs no test of its own.
    ServerGameLogic* logic = hostRoundLogic();
    IScoreManager* scores = findScoreManager();
    auto* manager = dynamic_cast<ScoreManager*>(scores);
    const float real = static_cast<float>(value);
    // Tickets, ticket limit and ticket state are whole numbers and go through hostRoundTruncate,
    // so 99.7 tickets become 99. The change per second and the score and damage limits keep their
    // fraction.
    if (name == "tickets") {
        if (scores)
            scores->setTickets(team, hostRoundTruncate(value));
    } else if (name == "ticketLimit") {
        if (logic)
            logic->setTicketLimit(team, id, hostRoundTruncate(value));
    } else if (name == "ticketState") {
        if (scores)
            scores->setTicketState(team, hostRoundTruncate(value));
    } else if (name == "ticketChangePerSecond") {
        if (logic)
            logic->setTicketChangePerSecond(team, real);
    } else if (name == "healScoreLimit") {
        if (manager)
            manager->setHealScoreLimit(real);
    } else if (name == "repairScoreLimit") {
        if (manager)
            manager->setRepairScoreLimit(real);
    } else if (name == "giveAmmoScoreLimit") {
        if (manager)
            manager->setAmmoScoreLimit(real);
    } else if (name == "teamDamageScoreLimit") {
        if (manager)
            manager->setTeamDamageLimit(real);
    } else if (name == "teamVehicleDamageScoreLimit") {
        if (manager)
            manager->setTeamVehicleDamageLimit(real);
    } else {
        python::raise("bad attribute");
        return nullptr;
    }
    Py_RETURN_NONE;
}

// Team and id are required for every name, even for "winner" and "victoryType", which use neither.
// When the object behind a name is missing, the answer is 0, 0.0 or empty text rather than an
// error.
PyObject* hostSglGetParam(PyObject*, PyObject* args)
{
    std::string name;
    if (!python::getStringArg(args, 0, name))
        return nullptr;
    int team = 0;
    int id = 0;
    python::getIntArg(args, 1, team);
    python::getIntArg(args, 2, id);
    if (PyErr_Occurred()) {
        PyErr_Clear();
        python::raise("function needs team an id parameter");
        return nullptr;
    }
    // Runs before any lookup, so the team-based getters below receive only team 1 or 2.
    if (!hostRoundCheckTeam(name, team))
        return nullptr;
    ServerGameLogic* logic = hostRoundLogic();
    IScoreManager* scores = findScoreManager();
    if (name == "tickets")
        return PyLong_FromLong(scores ? scores->getTickets(team) : 0);
    if (name == "startTickets")
        return PyLong_FromLong(logic ? logic->getDefaultNumberOfTickets(team) : 0);
    if (name == "ticketLimit")
        return PyLong_FromLong(logic ? logic->getTicketLimit(team, id) : 0);
    if (name == "ticketState")
        return PyLong_FromLong(scores ? scores->getTicketState(team) : 0);
    if (name == "ticketChangePerSecond")
        return PyFloat_FromDouble(logic ? logic->getTicketChangePerSecond(team) : 0.0);
    if (name == "defaultTicketLossPerMin")
        return PyFloat_FromDouble(logic ? logic->getTicketLossPerMin(team) : 0.0);
    // This rate has no team, and hostRoundTeamName does not list it, so any integer is accepted in
    // the team position.
    if (name == "defaultTicketLossAtEndPerMin")
        return PyFloat_FromDouble(logic ? logic->getTicketLossAtEndPerMin() : 0.0);
    if (name == "teamName")
        return pythonText(logic ? logic->getTeamName(team) : std::string());
    if (name == "winner")
        return PyLong_FromLong(scores ? scores->getWinner() : 0);
    if (name == "victoryType")
        return PyLong_FromLong(scores ? scores->getVictoryType() : 0);
    python::raise("bad attribute");
    return nullptr;
}

PyObject* hostSglEndGame(PyObject*, PyObject* args)
{
    int winner = 0;
    int victoryType = 0;
    int delay = 0;
    python::getIntArg(args, 0, winner);
    python::getIntArg(args, 1, victoryType);
    python::getIntArg(args, 2, delay);
    if (PyErr_Occurred())
        return nullptr;
    // Winner and victory type are passed on without a range check, and the whole-number delay
    // becomes a float. Without a server game logic the call does nothing.
    if (ServerGameLogic* logic = hostRoundLogic())
        logic->endGame(winner, victoryType, static_cast<float>(delay));
    Py_RETURN_NONE;
}

PyObject* hostSglGetControlPointsInGroup(PyObject*, PyObject* args)
{
    int group = 0;
    if (!python::getIntArg(args, 0, group))
        return nullptr;
    std::vector<IControlPoint*> points;
    // The cast goes to GameLogic, not to ServerGameLogic as in hostRoundLogic, because the group
    // query needs no more than that class. Without a logic the list stays empty.
    if (auto* logic = dynamic_cast<GameLogic*>(g_gameLogic))
        logic->getControlPointsInGroup(group, points);
    // The objects that answer as those control points, in group order.
    std::vector<world::IObject*> objects;
    // Skips the search when there is nothing to find or no object manager to search.
    if (!points.empty() && world::g_objectManager) {
        // The outer loop runs over the points, which is what keeps the group order; looping over
        // the objects first would give registry order instead.
        for (IControlPoint* point : points) {
            for (const auto& entry : world::g_objectManager->getRegisteredObjects()) {
                world::IObject* object = entry.second;
                // An object matches when its control point interface is the very same pointer as
                // the point. The search stops at the first match, so each point adds at most one
                // object, and a point without a match is left out, making the result shorter than
                // the group.
                if (object && object->queryInterface(kIdControlPoint) == point) {
                    objects.push_back(object);
                    break;
                }
            }
        }
    }
    return python::makeObjectTuple(objects);
}

PyObject* hostSglSendGameLogicEvent(PyObject*, PyObject* args)
{
    return hostRoundSendPost(args, 0, 24);
}

PyObject* hostSglSendHudEvent(PyObject*, PyObject* args)
{
    return hostRoundSendPost(args, 2, 91);
}

PyObject* hostSglSendPythonEvent(PyObject*, PyObject* args)
{
    // 1.
    int playerIndex = 0;
    int commandId = 0;
    PyObject* tuple = nullptr;
    python::getIntArg(args, 0, playerIndex);
    python::getIntArg(args, 1, commandId);
    python::getArg(args, 2, tuple);
    if (PyErr_Occurred())
        return nullptr;
    // A list is refused here; only a tuple may be read with the PyTuple macros below.
    if (!PyTuple_Check(tuple)) {
        python::raise("expected a tuple");
        return nullptr;
    }
    // 2. The event has four values: items after the fourth are not read.
    const Py_ssize_t count = std::min<Py_ssize_t>(PyTuple_GET_SIZE(tuple), PythonCommandEvent::kMaxValues);
    // Starts out as zeros, so a short tuple is padded: (5, 6) is sent as 5, 6, 0, 0, and an empty
    // tuple as four zeros.
    std::int32_t values[PythonCommandEvent::kMaxValues] = {};
    for (Py_ssize_t i = 0; i < count; ++i) {
        int value = 0;
        // The script's tuple is read as if it were an argument list. One unreadable item fails the
        // whole call before any event exists, so nothing is sent in part.
        if (!python::getIntArg(tuple, static_cast<int>(i), value))
            return nullptr;
        values[i] = value;
    }
    IGameServerServices* services = getGameServerServices();
    // Tested only after the arguments, so a wrong call raises an error even when there are no
    // services to send with.
    if (!services)
        Py_RETURN_NONE;
    // 3., 4.
    if (playerIndex == -1) {
        // Index -1 addresses everybody: the event keeps -1 as its player and is sent once through
        // sendEventToAll.
        auto* event = new PythonCommandEvent(commandId, -1, true, true, values[0], values[1], values[2], values[3]);
        services->sendEventToAll(event);
        event->release();
    } else {
        PlayerManager* manager = getPlayerManager();
        world::IPlayer* local = manager ? manager->getLocalPlayer() : nullptr;
        // True only if the addressed player is the local player of this process. It becomes the
        // third constructor argument, which the broadcast above sets to true in every case.
        const bool isLocal = local && local->getIndex() == playerIndex;
        auto* event =
            new PythonCommandEvent(commandId, playerIndex, isLocal, true, values[0], values[1], values[2], values[3]);
        services->sendEventToConnectedPlayer(event, playerIndex);
        event->release();
    }
    Py_RETURN_NONE;
}

PyObject* hostSglSendMedalEvent(PyObject*, PyObject* args)
{
    int playerIndex = 0;
    int medal = 0;
    int value = 0;
    int extra = 0;
    python::getIntArg(args, 0, playerIndex);
    python::getIntArg(args, 1, medal);
    python::getIntArg(args, 2, value);
    python::getIntArg(args, 3, extra);
    if (PyErr_Occurred())
        return nullptr;
    // The player index is not looked up with hostRequirePlayer, so an unknown one raises no "no
    // such player" error here. hostSglSendRankEvent works the same way.
    if (IGameServerServices* services = getGameServerServices())
        services->sendMedalEvent(playerIndex, medal, value, extra);
    Py_RETURN_NONE;
}

PyObject* hostSglSendRankEvent(PyObject*, PyObject* args)
{
    int playerIndex = 0;
    int rank = 0;
    int score = 0;
    python::getIntArg(args, 0, playerIndex);
    python::getIntArg(args, 1, rank);
    python::getIntArg(args, 2, score);
    if (PyErr_Occurred())
        return nullptr;
    if (IGameServerServices* services = getGameServerServices())
        services->sendRankEvent(playerIndex, rank, score);
    Py_RETURN_NONE;
}

PyObject* hostSglSendTextMessage(PyObject*, PyObject* args)
{
    int playerIndex = 0;
    int channel = 0;
    int type = 0;
    std::string text;
    int flag = 0;
    python::getIntArg(args, 0, playerIndex);
    python::getIntArg(args, 1, channel);
    python::getIntArg(args, 2, type);
    python::getStringArg(args, 3, text);
    python::getIntArg(args, 4, flag);
    if (PyErr_Occurred())
        return nullptr;
    // The order changes here: scripts give player, channel, type, text, flag, while the service
    // takes text, channel, type, player, flag. Four of them are ints, so a mix-up would compile
    // without complaint.
    if (IGameServerServices* services = getGameServerServices())
        services->sendTextMessage(text, channel, type, playerIndex, flag);
    Py_RETURN_NONE;
}

// Collects the text, the end-of-round delay and one entry per player with a score, has
// EndOfRoundInfo turn them into one block, and sends that block to all clients.
PyObject* hostGlSendEndOfRoundData(PyObject*, PyObject* args)
{
    std::string text;
    if (!python::getStringArg(args, 0, text))
        return nullptr;
    EndOfRoundInfo info;
    info.setText(std::move(text));
    // Without server settings the delay is sent as 0.
    info.setValue(g_serverSettings ? g_serverSettings->getEndOfRoundDelay() : 0);
    std::vector<EndOfRoundInfo::PlayerEntry> entries;
    if (PlayerManager* manager = getPlayerManager()) {
        for (world::IPlayer* player : manager->getPlayers()) {
            auto* p = dynamic_cast<Player*>(player);
            const PlayerScore* s = p ? p->getScore() : nullptr;
            // Players that are not of class Player or have no score record get no entry, so the
            // block may list fewer players than the manager does.
            if (!s)
                continue;
            // The six numbers have no names in the entry; only their position gives them meaning.
            // Reordering them compiles but changes what the receiver reads in each place.
            entries.push_back({p->getIndex(), {s->kills, s->skillScore, s->deaths, s->score, s->rplScore, s->cmdScore}});
        }
    }
    info.setPlayers(std::move(entries));
    std::string error;
    // Has to come after text, value and players are set, and the block is read only if it
    // succeeds. On failure the error text becomes the script's exception and nothing is sent. It
    // runs even without services, so such errors show up either way.
    if (!info.build(error)) {
        python::raise(error.c_str());
        return nullptr;
    }
    if (IGameServerServices* services = getGameServerServices())
        services->sendDataBlockToAll(kDataBlockEndOfRound, info.getBlock().data(),
                                     static_cast<std::uint32_t>(info.getBlock().size()));
    Py_RETURN_NONE;
}

} // namespace game
