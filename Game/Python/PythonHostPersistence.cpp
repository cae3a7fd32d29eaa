// The `host` functions of the online services and the rank table: the
// ranks and their experience, the server's account id and the players'
// tokens, field unlocks and unlock tables, the requests a script starts for
// a player or a profile id, the downloaded statistics, and the statistics of
// the running game.

#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHostFunctions.h"

#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/IOnlineServices.h"
#include "Game/Persistence/IStatsManager.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/GameServer/RankSettings.h"

#include <array>
#include <memory>

namespace game {

namespace {

// A value below 256 where an index or a profile id is allowed is a player
// index: the player's profile id (false with "no such player" when there is
// no such player).
bool persistenceProfileId(int value, std::uint32_t& out)
{
    if (value >= 256) {
        out = static_cast<std::uint32_t>(value);
        return true;
    }
    Player* player = hostRequirePlayer(value);
    if (!player)
        return false;
    out = static_cast<std::uint32_t>(player->getProfileId());
    return true;
}

// Queues the request with the game server and sends it: 1 when accepted. A
// request the game server does not take is dropped unsent.
PyObject* persistenceSend(IScriptRequest* made)
{
    std::unique_ptr<IScriptRequest> request(made);
    IGameServerServices* services = getGameServerServices();
    if (!request || !services || !services->queueStatsRequest(request.get()))
        return PyLong_FromLong(0);
    IScriptRequest* queued = request.release();
    return PyLong_FromLong(queued->send() ? 1 : 0);
}

// Reads count integers from position first on.
template <std::size_t N>
bool persistenceReadInts(PyObject* args, int first, std::array<int, N>& out)
{
    for (std::size_t i = 0; i < N; ++i)
        python::getIntArg(args, first + static_cast<int>(i), out[i]);
    return !PyErr_Occurred();
}

// Every item of a list (or tuple) must be an integer.
bool persistenceCheckList(PyObject* list)
{
    if (!PyList_Check(list) && !PyTuple_Check(list)) {
        python::raise("expected a list");
        return false;
    }
    PyObject* items = PySequence_Tuple(list);
    if (!items)
        return false;
    bool ok = true;
    for (Py_ssize_t i = 0; ok && i < PyTuple_GET_SIZE(items); ++i) {
        int value = 0;
        ok = python::getIntArg(items, static_cast<int>(i), value);
    }
    Py_DECREF(items);
    return ok;
}

// The rank and disconnect reports: a profile id (1999 and below name no
// player) and N values.
template <std::size_t N, class Make>
PyObject* persistenceReport(PyObject* args, Make make)
{
    int profileId = 0;
    std::array<int, N> values{};
    python::getIntArg(args, 0, profileId);
    if (!persistenceReadInts(args, 1, values))
        return nullptr;
    if (profileId <= 1999) {
        python::raise("no such player");
        return nullptr;
    }
    IOnlineServices* online = getOnlineServices();
    return persistenceSend(online ? make(*online, static_cast<std::uint32_t>(profileId), values) : nullptr);
}

RankSettings& persistenceRanks()
{
    return g_rankSettings ? *g_rankSettings : RankSettings::getInstance();
}

ServerGameLogic* persistenceLogic()
{
    return dynamic_cast<ServerGameLogic*>(g_gameLogic);
}

// The functions that only find the player and hand it to the game logic.
template <class Act>
PyObject* persistenceForPlayer(PyObject* args, Act act)
{
    int index = 0;
    if (!python::getIntArg(args, 0, index))
        return nullptr;
    Player* player = hostRequirePlayer(index);
    if (!player)
        return nullptr;
    if (ServerGameLogic* logic = persistenceLogic())
        act(*logic, player);
    Py_RETURN_NONE;
}

} // namespace

PyObject* hostPersGetNumRanks(PyObject*, PyObject*)
{
    return PyLong_FromLong(persistenceRanks().getCount() - 3);
}

PyObject* hostPersGetRankExperience(PyObject*, PyObject* args)
{
    int rank = 0;
    if (!python::getIntArg(args, 0, rank))
        return nullptr;
    RankEntry entry;
    return PyLong_FromLong(persistenceRanks().find(rank, entry) ? entry.experience : 0);
}

PyObject* hostPersGetServerGUID(PyObject*, PyObject*)
{
    IOnlineServices* online = getOnlineServices();
    return pythonText(online ? online->getServerGUID() : std::string());
}

PyObject* hostPersGetPlayerToken(PyObject*, PyObject* args)
{
    int profileId = 0;
    if (!python::getIntArg(args, 0, profileId))
        return nullptr;
    PlayerManager* manager = getPlayerManager();
    world::IPlayer* found = manager ? manager->findPlayerByProfileId(static_cast<std::uint32_t>(profileId)) : nullptr;
    auto* player = found ? dynamic_cast<Player*>(found) : nullptr;
    return pythonText(player ? player->getAuthText() : std::string());
}

PyObject* hostPersAwardMedal(PyObject*, PyObject* args)
{
    std::array<int, 4> values{};
    if (!persistenceReadInts(args, 0, values) || !hostRequirePlayer(values[0]))
        return nullptr;
    Py_RETURN_NONE;
}

PyObject* hostPersGiveFieldUnlock(PyObject*, PyObject* args)
{
    return persistenceForPlayer(args, [](ServerGameLogic& logic, Player* p) { logic.giveFieldUnlock(p); });
}

PyObject* hostPersResetFieldUnlocks(PyObject*, PyObject* args)
{
    return persistenceForPlayer(args, [](ServerGameLogic& logic, Player* p) { logic.resetFieldUnlocks(p); });
}

PyObject* hostPersSetUnlocks(PyObject*, PyObject* args)
{
    int index = 0;
    PyObject* first = nullptr;
    PyObject* second = nullptr;
    python::getIntArg(args, 0, index);
    python::getArg(args, 1, first);
    python::getArg(args, 2, second);
    if (PyErr_Occurred())
        return nullptr;
    Player* player = hostRequirePlayer(index);
    if (!player || !persistenceCheckList(first) || !persistenceCheckList(second))
        return nullptr;
    // One table per list, with a zeroed entry per item: the items name
    // unlocks the online services grant, not values the tables hold.
    const world::PlayerUnlockTables tables;
    if (ServerGameLogic* logic = persistenceLogic())
        logic->applyUnlockLimits(player, tables, true);
    Py_RETURN_NONE;
}

PyObject* hostPersRequestUnlocks(PyObject*, PyObject* args)
{
    int index = 0;
    int apply = 0;
    python::getIntArg(args, 0, index);
    python::getIntArg(args, 1, apply);
    if (PyErr_Occurred())
        return nullptr;
    Player* player = hostRequirePlayer(index);
    if (!player)
        return nullptr;
    IOnlineServices* online = getOnlineServices();
    return persistenceSend(
        online ? online->createUnlocksRequest(static_cast<std::uint32_t>(player->getProfileId()), apply != 0) : nullptr);
}

PyObject* hostPersRequestStats(PyObject*, PyObject* args)
{
    int who = 0;
    int async = 0;
    std::string keys;
    int quiet = 0;
    python::getIntArg(args, 0, who);
    python::getIntArg(args, 1, async);
    python::getStringArg(args, 2, keys);
    python::getIntArg(args, 3, quiet);
    std::uint32_t profileId = 0;
    if (PyErr_Occurred() || !persistenceProfileId(who, profileId))
        return nullptr;
    IOnlineServices* online = getOnlineServices();
    return persistenceSend(online ? online->createStatsRequest(profileId, keys, async != 0, quiet != 0) : nullptr);
}

PyObject* hostPersRequestAwards(PyObject*, PyObject* args)
{
    int who = 0;
    int async = 0;
    std::string unused;
    python::getIntArg(args, 0, who);
    python::getIntArg(args, 1, async);
    python::getStringArg(args, 2, unused);
    std::uint32_t profileId = 0;
    if (PyErr_Occurred() || !persistenceProfileId(who, profileId))
        return nullptr;
    IOnlineServices* online = getOnlineServices();
    return persistenceSend(online ? online->createAwardsRequest(profileId, async != 0) : nullptr);
}

PyObject* hostPersGetStatsKeyVal(PyObject*, PyObject* args)
{
    std::string key;
    int profileId = 0;
    python::getStringArg(args, 0, key);
    python::getIntArg(args, 1, profileId);
    if (PyErr_Occurred())
        return nullptr;
    IGameServerServices* services = getGameServerServices();
    IStatsRequest* download = services ? services->getPersistenceManager() : nullptr;
    auto* table = download ? dynamic_cast<IStatsTable*>(download) : nullptr;
    if (!table) {
        python::raise("there is no current persistence object downloaded");
        return nullptr;
    }
    const int row = table->findProfile(static_cast<std::uint32_t>(profileId));
    if (row < 0) {
        python::raise(("no stats for found for profile id: " + std::to_string(profileId) + ".").c_str());
        return nullptr;
    }
    return pythonText(table->getValue(row, key));
}

PyObject* hostPersSetRank(PyObject*, PyObject* args)
{
    return persistenceReport<7>(args, [](IOnlineServices& online, std::uint32_t id, const std::array<int, 7>& values) {
        return online.createRankReport(id, values);
    });
}

PyObject* hostPersDisconnect(PyObject*, PyObject* args)
{
    return persistenceReport<6>(args, [](IOnlineServices& online, std::uint32_t id, const std::array<int, 6>& values) {
        return online.createDisconnectReport(id, values);
    });
}

PyObject* hostPersStatsNewGame(PyObject*, PyObject*)
{
    if (IStatsManager* stats = getStatsManager())
        stats->newGame();
    Py_RETURN_NONE;
}

PyObject* hostPersStatsEndGame(PyObject*, PyObject*)
{
    if (IStatsManager* stats = getStatsManager())
        stats->endGame();
    Py_RETURN_NONE;
}

PyObject* hostPersStatsSnapshotUpdate(PyObject*, PyObject* args)
{
    std::string text;
    if (!python::getStringArg(args, 0, text))
        return nullptr;
    if (IStatsManager* stats = getStatsManager())
        stats->sendSnapshot(text);
    Py_RETURN_NONE;
}

PyObject* hostPersStatsSnapshotFinal(PyObject*, PyObject* args)
{
    std::string text;
    if (!python::getStringArg(args, 0, text))
        return nullptr;
    if (IStatsManager* stats = getStatsManager())
        stats->sendFinalSnapshot(text);
    Py_RETURN_NONE;
}

} // namespace game
