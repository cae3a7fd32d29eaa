// The `host` functions of the players and their scores: who plays, in which
// squads, each player's attributes by name, the score record's values and
// the score events a script's score change raises.

#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonArguments.h"
#include "Game/Python/PythonHost.h"
#include "Game/Python/PythonHostFunctions.h"
#include "Game/Python/ObjectWrapper.h"

#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameServer/GameServer.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <vector>

namespace game {

namespace {

// Gives the caller a new tuple holding the getIndex() of each player, in the order of the vector.
// An empty vector yields an empty tuple, not None. The pointers are dereferenced untested, so the
// vector must not contain null.
PyObject* hostPlayersIndexTuple(const std::vector<world::IPlayer*>& players)
{
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(players.size()));
    if (!tuple)
        return nullptr;
    // PyTuple_SET_ITEM takes over the reference PyLong_FromLong returns, so nothing is released
    // here. It is only allowed because the tuple is new and no script has seen it yet.
    for (std::size_t i = 0; i < players.size(); ++i)
        PyTuple_SET_ITEM(tuple, static_cast<Py_ssize_t>(i), PyLong_FromLong(players[i]->getIndex()));
    return tuple;
}

// The parameter is wider than int so that callers can add or subtract first and clamp afterwards.
// 2147483647 + 1 arrives intact as 2147483648 and comes back as 2147483647 instead of overflowing.
int hostPlayersClampInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// Scripts get the integers 1 and 0 for a flag, not Python's True and False.
PyObject* hostPlayersBool(bool value)
{
    return PyLong_FromLong(value ? 1 : 0);
}

// Null is accepted and answered with null, so callers can pass the result of getVehicle() straight
// in.
world::IPlayerControlObject* hostPlayersControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

// The (template name, count) pairs of a counter table; "" for an id no
// template has.
PyObject* hostPlayersCounterTuple(const std::map<int, std::uint16_t>& counts)
{
    // The size is fixed up front and the map is walked in key order, so the pairs come out sorted
    // by ascending template id.
    PyObject* tuple = PyTuple_New(static_cast<Py_ssize_t>(counts.size()));
    if (!tuple)
        return nullptr;
    Py_ssize_t i = 0;
    for (const auto& [id, count] : counts) {
        world::IObjectTemplate* t =
            world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplateById(id) : nullptr;
        // The N format hands the reference of the new text over to the pair, which is why it is
        // not released here. With O instead, each call would leak one string.
        PyObject* pair = Py_BuildValue("(Ni)", pythonText(t ? t->getName() : std::string()), static_cast<int>(count));
        if (!pair) {
            // Slots that were not filled yet are null, which tuple destruction accepts. Dropping
            // the tuple therefore also releases the pairs stored so far.
            Py_DECREF(tuple);
            return nullptr;
        }
        PyTuple_SET_ITEM(tuple, i++, pair);
    }
    return tuple;
}

// A connecting player's name rules: at most 23 characters; a name that
// another player has is followed by "_<index>", then by "_0", "_1" ...
bool hostPlayersRename(PlayerManager& manager, Player& player, const std::string& name)
{
    // Only the requested name is cut. The suffixes below are appended to the cut name and add to
    // its length.
    const std::string cut = name.substr(0, GameServer::kMaxNameLength);
    // Three cases: if the player already holds the candidate, it is set directly and counts only
    // if the name reads back identical; if nobody holds it, the manager does the renaming; if
    // somebody else holds it, the attempt fails and the next candidate is tried.
    const auto tryName = [&](const std::string& candidate) {
        world::IPlayer* holder = manager.getPlayerByName(candidate);
        if (holder == &player) {
            player.setName(candidate);
            return player.getName() == candidate;
        }
        return !holder && manager.renamePlayer(&player, candidate);
    };
    // The short-circuit keeps the order of candidates. With "Ace" taken and player index 7, the
    // attempts are "Ace", "Ace_7", "Ace_0", "Ace_1" and so on, stopping at the first that
    // succeeds.
    if (tryName(cut) || tryName(cut + "_" + std::to_string(player.getIndex())))
        return true;
    // This makes 257 attempts, suffixes 0 to 256. If all fail the name stays unassigned and
    // hostPmgrSet reports "name in use".
    for (int suffix = 0; suffix <= 256; ++suffix) {
        if (tryName(cut + "_" + std::to_string(suffix)))
            return true;
    }
    return false;
}

} // namespace

// Looks the index up without setting a Python error, so it suits callers for whom a missing player
// is normal. Null covers a missing manager, an unknown index and an IPlayer that is not a Player.
Player* hostFindPlayer(int index)
{
    PlayerManager* manager = getPlayerManager();
    world::IPlayer* player = manager ? manager->getPlayer(index) : nullptr;
    return player ? dynamic_cast<Player*>(player) : nullptr;
}

// Same lookup as hostFindPlayer, but null also means that a Python error is pending. Callers must
// then return nullptr at once and not raise a second error.
Player* hostRequirePlayer(int index)
{
    Player* player = hostFindPlayer(index);
    if (!player)
        python::raise("no such player");
    return player;
}

namespace {

// The attribute name and the player of pmgr_p_get and pmgr_p_set (the
// player is tested before the attribute); null with an error pending.
Player* hostPlayersNamedPlayer(PyObject* args, std::string& name, int& index)
{
    // Both arguments are read before the single error check, which covers a failure of either one.
    // The name is not judged here; the callers reject unknown names themselves.
    python::getStringArg(args, 0, name);
    python::getIntArg(args, 1, index);
    return PyErr_Occurred() ? nullptr : hostRequirePlayer(index);
}

// The team and squad id of the squad queries; false with an error pending.
bool hostPlayersTeamAndSquad(PyObject* args, int& team, int& squad)
{
    // Only the argument types are checked. Team and squad numbers go to the managers as the script
    // gave them.
    python::getIntArg(args, 0, team);
    python::getIntArg(args, 1, squad);
    return !PyErr_Occurred();
}

} // namespace

PyObject* hostPmgrGetNumberOfPlayers(PyObject*, PyObject*)
{
    PlayerManager* manager = getPlayerManager();
    return PyLong_FromLong(manager ? manager->getNumberOfPlayers() : 0);
}

PyObject* hostPmgrGetPlayers(PyObject*, PyObject*)
{
    PlayerManager* manager = getPlayerManager();
    return hostPlayersIndexTuple(manager ? manager->getPlayers() : std::vector<world::IPlayer*>());
}

PyObject* hostPmgrGetPlayersInSquad(PyObject*, PyObject* args)
{
    int team = 0;
    int squad = 0;
    if (!hostPlayersTeamAndSquad(args, team, squad))
        return nullptr;
    PlayerManager* manager = getPlayerManager();
    return hostPlayersIndexTuple(manager ? manager->getPlayersInSquad(team, squad) : std::vector<world::IPlayer*>());
}

PyObject* hostPmgrGetCommander(PyObject*, PyObject* args)
{
    int team = 0;
    if (!python::getIntArg(args, 0, team))
        return nullptr;
    // Without a squad manager the script gets -1 rather than an exception; hostPmgrGetSquadLeader
    // does the same.
    return PyLong_FromLong(g_squadManager ? g_squadManager->getCommander(team) : -1);
}

PyObject* hostPmgrGetSquadLeader(PyObject*, PyObject* args)
{
    int team = 0;
    int squad = 0;
    if (!hostPlayersTeamAndSquad(args, team, squad))
        return nullptr;
    return PyLong_FromLong(g_squadManager ? g_squadManager->getSquadLeader(team, squad) : -1);
}

// An unknown index is an ordinary answer of 0 here, not an error; only an unreadable argument
// raises. The manager is asked directly, so any IPlayer counts, even one that hostFindPlayer would
// turn down for not being a Player.
PyObject* hostPmgrIsIndexValid(PyObject*, PyObject* args)
{
    int index = 0;
    if (!python::getIntArg(args, 0, index))
        return nullptr;
    PlayerManager* manager = getPlayerManager();
    return hostPlayersBool(manager && manager->getPlayer(index));
}

// The attribute name selects one branch, and each branch returns its own Python type: int for
// flags and numbers, float for "tts", text, a position tuple or object wrappers. A name that
// matches no branch falls through to the error at the end.
PyObject* hostPmgrGet(PyObject*, PyObject* args)
{
    std::string name;
    int index = 0;
    Player* p = hostPlayersNamedPlayer(args, name, index);
    if (!p)
        return nullptr;
    if (name == "remote")
        return hostPlayersBool(p->isRemote());
    if (name == "ai")
        return hostPlayersBool(p->isAI());
    if (name == "autoController")
        return hostPlayersBool(p->isAutoController());
    if (name == "alive")
        return hostPlayersBool(p->isAlive());
    if (name == "mandown")
        return hostPlayersBool(p->isManDown());
    if (name == "connected")
        return hostPlayersBool(p->isConnected());
    if (name == "fholder")
        return hostPlayersBool(p->getFholder());
    if (name == "isql")
        return hostPlayersBool(p->isSquadLeader());
    if (name == "commander")
        return hostPlayersBool(p->isCommander());
    if (name == "isInsideCP")
        return hostPlayersBool(p->getIsInsideCP());
    if (name == "team")
        return PyLong_FromLong(p->getTeam());
    if (name == "sqid")
        return PyLong_FromLong(p->getSquadId());
    if (name == "ping")
        return PyLong_FromLong(p->getPing());
    if (name == "sgr")
        return PyLong_FromLong(p->getSgr());
    if (name == "profileid")
        return PyLong_FromLong(p->getProfileId());
    if (name == "orderRadius")
        return PyLong_FromLong(p->getOrderRadius());
    if (name == "ifAcceptedOrder")
        return PyLong_FromLong(p->ifAcceptedOrder() ? 1 : 0);
    if (name == "ifAcceptedAttackDefendOrder")
        return PyLong_FromLong(p->ifAcceptedAttackDefendOrder() ? 1 : 0);
    if (name == "totalDogtagCount")
        return PyLong_FromLong(p->getTotalDogtagCount());
    if (name == "suicide")
        return PyLong_FromLong(p->getSuicide() ? 1 : 0);
    // Returned as a float, so a fraction set through hostPmgrSet is not cut off here.
    if (name == "tts")
        return PyFloat_FromDouble(p->getTimeToSpawn());
    if (name == "name")
        return pythonText(p->getName());
    // The game server's address has priority. The player's own record is used when there is no
    // server or its lookup returns false, and it then replaces whatever the lookup left in the
    // string.
    if (name == "addr") {
        std::string address;
        IGameServerServices* services = getGameServerServices();
        if (!services || !services->getPlayerAddress(index, address))
            address = p->getAddress();
        return pythonText(address);
    }
    if (name == "orderPosition") {
        const math::Vec3 v = p->getOrderPosition();
        return Py_BuildValue("(fff)", static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z));
    }
    // The kit is looked up on the default vehicle, not on what getVehicle() returns, so the two
    // can differ without affecting this answer.
    if (name == "kit")
        return getObjectScriptWrapper(world::wornKitOf(p->getDefaultVehicle()));
    if (name == "vehicle")
        return getObjectScriptWrapper(p->getVehicle());
    if (name == "defaultvehicle")
        return getObjectScriptWrapper(p->getDefaultVehicle());
    // The third argument is read only inside this branch and the next, so the other attributes
    // work with two arguments.
    if (name == "weapon") {
        int position = 0;
        if (!python::getIntArg(args, 2, position))
            return nullptr;
        world::IPlayerControlObject* control = hostPlayersControlOf(p->getVehicle());
        return getObjectScriptWrapper(control ? control->getWeapon(position) : nullptr);
    }
    if (name == "allweapons") {
        // The value is ignored, but the argument still has to be readable as an integer or the
        // call fails.
        int unused = 0;
        if (!python::getIntArg(args, 2, unused))
            return nullptr;
        world::IPlayerControlObject* control = hostPlayersControlOf(p->getVehicle());
        // No vehicle, or one without the player control interface, gives None. A control object
        // always gets the tuple path, even if its weapon list is empty.
        if (!control)
            Py_RETURN_NONE;
        return python::makeObjectTuple(control->getAllWeapons());
    }
    python::raise(("bad attribute: " + name).c_str());
    return nullptr;
}

// The checks run in a fixed order: player, then attribute, then value. "tts" and "orderPoint" take
// a float, "name" takes text, and the remaining attributes share one integer path.
PyObject* hostPmgrSet(PyObject*, PyObject* args)
{
    std::string name;
    int index = 0;
    Player* p = hostPlayersNamedPlayer(args, name, index);
    if (!p)
        return nullptr;
    if (name == "tts" || name == "orderPoint") {
        double value = 0.0;
        if (!python::getFloatArg(args, 2, value))
            return nullptr;
        // NaN must be stopped before the clamps below, because std::clamp passes it through and
        // converting it to int is undefined.
        if (!std::isfinite(value)) {
            python::raise("expected a float (integers are acceptable too)");
            return nullptr;
        }
        if (name == "tts") {
            // A spawn time beyond the tick counter's reach is the farthest.
            p->setTimeToSpawn(static_cast<float>(std::clamp(value, -1.0e8, 1.0e8)));
        } else {
            // Clamping comes before the cast, since converting a double outside the int range is
            // undefined. The cast then drops the fraction toward zero: 2.9 becomes 2 and -2.9
            // becomes -2.
            p->setOrderPoint(static_cast<int>(std::clamp(value, -2147483648.0, 2147483647.0)));
        }
        Py_RETURN_NONE;
    }
    if (name == "name") {
        std::string text;
        if (!python::getStringArg(args, 2, text))
            return nullptr;
        // Without this test an empty name would reach hostPlayersRename, which would go on to try
        // "_<index>" as a name.
        if (text.empty()) {
            python::raise("a name must not be empty");
            return nullptr;
        }
        PlayerManager* manager = getPlayerManager();
        // A missing player manager is reported with the same message as a name that could not be
        // assigned.
        if (!manager || !hostPlayersRename(*manager, *p, text)) {
            python::raise("name in use");
            return nullptr;
        }
        Py_RETURN_NONE;
    }
    int value = 0;
    // The name is checked before the value is read, so a misspelt attribute is reported as such
    // even if the value is bad too. This list must match the chain below: its final else treats
    // whatever is left as "totalDogtagCount", so a name added only here would overwrite that
    // count.
    const bool known = name == "fholder" || name == "team" || name == "suicide" || name == "sgr" ||
                       name == "isInsideCP" || name == "maxOrderPoint" || name == "totalDogtagCount";
    if (!known) {
        python::raise(("attribute not implemented: " + name).c_str());
        return nullptr;
    }
    if (!python::getIntArg(args, 2, value))
        return nullptr;
    // For the flags any nonzero value means true. For "team" only 1 selects team 1; every other
    // value, 0 and 3 included, selects team 2.
    if (name == "fholder")
        p->setFholder(value != 0);
    else if (name == "team")
        p->setTeam(value == 1 ? 1 : 2);
    else if (name == "suicide")
        p->setSuicide(value != 0);
    else if (name == "sgr")
        p->setSgr(value);
    else if (name == "isInsideCP")
        p->setIsInsideCP(value != 0);
    else if (name == "maxOrderPoint")
        p->setMaxOrderPoint(value);
    else
        p->setTotalDogtagCount(value);
    Py_RETURN_NONE;
}

// The player index comes first and the name second, the reverse of hostPmgrGet. "fracScore" and
// the bullet tables are handled here; any other name is left to PlayerScore::getValue.
PyObject* hostPmgrGetScore(PyObject*, PyObject* args)
{
    int index = 0;
    std::string name;
    python::getIntArg(args, 0, index);
    python::getStringArg(args, 1, name);
    if (PyErr_Occurred())
        return nullptr;
    Player* p = hostRequirePlayer(index);
    if (!p)
        return nullptr;
    PlayerScore* score = p->getScore();
    if (name == "fracScore")
        return PyFloat_FromDouble(score->getFracScore());
    const bool clear = name == "bulletsFiredAndClear" || name == "bulletsGivingDamageAndClear";
    if (name == "bulletsFired" || name == "bulletsFiredAndClear" || name == "bulletsGivingDamage" ||
        name == "bulletsGivingDamageAndClear") {
        // rfind with position 0 is a prefix test, so "bulletsFired" and "bulletsFiredAndClear"
        // both pick shotsByWeapon and the other two names pick hitsByProjectile. It has to be a
        // reference: clearing a copy would leave the player's counts in place.
        std::map<int, std::uint16_t>& table =
            name.rfind("bulletsFired", 0) == 0 ? score->shotsByWeapon : score->hitsByProjectile;
        // The tuple is built before the table is cleared, and clearing depends on its success. If
        // building fails, the counts remain for the next call.
        PyObject* result = hostPlayersCounterTuple(table);
        if (result && clear)
            table.clear();
        return result;
    }
    int value = 0;
    if (!score->getValue(name, value)) {
        python::raise(("no such score value: " + name).c_str());
        return nullptr;
    }
    return PyLong_FromLong(value);
}

// Sets a value, it does not add to it. Only "score" uses the fraction of a float and raises a
// score event; all other names go through PlayerScore::setValue as whole numbers.
PyObject* hostPmgrSetScore(PyObject*, PyObject* args)
{
    int index = 0;
    std::string name;
    python::getIntArg(args, 0, index);
    python::getStringArg(args, 1, name);
    PyObject* raw = nullptr;
    python::getArg(args, 2, raw);
    // This check has to precede the type test below, because raw is still null when the argument
    // could not be fetched.
    if (PyErr_Occurred())
        return nullptr;
    // 1. An integer when the script gave one, else a float.
    const bool isInt = PyLong_Check(raw);
    // Python's bool is a subclass of int, so True takes the integer path and counts as 1.
    int number = 0;
    double real = 0.0;
    if (isInt)
        python::getIntArg(args, 2, number);
    else
        python::getFloatArg(args, 2, real);
    if (PyErr_Occurred())
        return nullptr;
    if (!isInt && !std::isfinite(real)) {
        python::raise("expected a float (integers are acceptable too)");
        return nullptr;
    }
    // 2.
    Player* p = hostRequirePlayer(index);
    if (!p)
        return nullptr;
    PlayerScore* score = p->getScore();
    // A float for another value counts by its whole part.
    const int whole = isInt ? number : static_cast<int>(std::clamp(std::trunc(real), -2147483648.0, 2147483647.0));
    // From here on a float has been cut toward zero: 7.9 gives 7 and -7.9 gives -7.
    if (name != "score") {
        // 3., 6.
        if (!score->setValue(name, whole, p)) {
            // setValue only says that it refused, not why. Reading the same name back tells the
            // cases apart: an unreadable name is unknown, a readable one had its value refused.
            // The two bullet names are always reported as unknown for setting.
            int unused = 0;
            if (!score->getValue(name, unused) || name == "bulletsFired" || name == "bulletsGivingDamage")
                python::raise(("no such score value: " + name).c_str());
            else
                python::raise("rank out of range");
            return nullptr;
        }
        Py_RETURN_NONE;
    }
    // 4. The fraction goes into the accumulator, whose whole points join
    // the score.
    const int old = score->score;
    int carried = 0;
    // An integer has no fraction, so it leaves the accumulator untouched and carries nothing.
    if (!isInt) {
        // Subtracting the truncated value keeps the sign: 12.75 contributes 0.75, and -2.25
        // contributes -0.25.
        score->addFractionalScore(static_cast<float>(real - std::trunc(real)));
        const int before = score->score;
        // applyFractionalScore writes into the score itself. Starting it from zero makes the
        // result exactly the carried points, without the old score mixed in; the old score is then
        // put back.
        score->score = 0;
        if (score->applyFractionalScore())
            carried = score->score;
        score->score = before;
    }
    // The old score is replaced by the whole part plus the carry. With 12.75 and one carried point
    // the score becomes 13.
    score->score = hostPlayersClampInt(static_cast<long long>(whole) + carried);
    // 5.
    PythonHost& host = PythonHost::getInstance();
    // The event carries the change, not the new score: from 10 to 13 it sends 3. It is also sent
    // when the change is 0. The score is stored first, so a handler reading it sees the new value,
    // and the subtraction is done in long long because two int scores can differ by more than an
    // int holds.
    if (host.getScoreEvents())
        host.dispatchEvent(GEPlayerScore, {ScriptValue::player(index),
                                            hostPlayersClampInt(static_cast<long long>(score->score) - old)});
    Py_RETURN_NONE;
}

PyObject* hostPmgrEnableScoreEvents(PyObject*, PyObject* args)
{
    int value = 0;
    if (!python::getIntArg(args, 0, value))
        return nullptr;
    // Zero and negative values switch the events off. The flag sits in the single PythonHost
    // instance and is read by hostPmgrSetScore, so it applies to all players at once.
    PythonHost::getInstance().setScoreEvents(value > 0);
    Py_RETURN_NONE;
}

} // namespace game
