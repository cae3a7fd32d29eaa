// Calls of the script host's `host` functions with arbitrary values, as a
// script makes them: registrations of handlers and game status handlers,
// timers with any attribute values, console commands with any bytes, events,
// game status changes and frames; world objects made and destroyed, their
// wrappers' methods called with any values (dead objects included), object
// queries, and triggers made, scanned and destroyed; the players', scores',
// round's, settings', online services' and console functions with any
// values. Handlers, timers and trigger callbacks themselves change the lists
// while they run. After every call no error is left pending, a refused
// registration or trigger leaves the lists as they were, a refused player,
// score or round call leaves the players and tickets as they were, every
// player keeps a name the registry files it under and a score fraction
// below one point, tickets stay within 0 to 9999, the clock reads finite,
// every living object keeps a finite position, and the wrapper of a
// destroyed object says so.

#include "Game/Python/PythonApi.h"

#include "support/FuzzSupport.h"

#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/GameLogic/ScoreManager.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Python/ObjectWrapper.h"
#include "Game/Python/PythonHost.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include "tests/Game/Python/ScriptTestObjects.h"
#include "tests/Scene/Object/NeutralPlayer.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Runs a sequence of up to 63 actions against the script host, taking most arguments from lists in
// the script below. An input byte, taken modulo a list's length, picks a value, callable or name,
// so calls mix usable and absurd arguments. Host functions are called straight from C++ or through
// the script's call_host and call_method. The game world and the script module last for the whole
// process, so an input must end with cleanup, a cleared world and reset players, in that order.
// The invariants are checked after each action, so a failure points at the action that caused it.
const char* const kFuzzHostScript =
    "import host\n"
    "calls = []\n"
    "def plain(*args): calls.append(args)\n"
    "def raising(*args): raise RuntimeError('handler')\n"
    "def toggling(*args):\n"
    "    host.unregisterHandler('ConsoleSendCommand', plain)\n"
    "    host.registerHandler('ConsoleSendCommand', plain, 1)\n"
    "    host.registerGameStatusHandler(plain)\n"
    "    host.timer_created(Timer(0, 0, 1))\n"
    "def destroying(*args):\n"
    "    for t in host.timer_getTimers(): host.timer_destroy(t)\n"
    "class Holder:\n"
    "    def method(self, *args): calls.append('method')\n"
    "holder = Holder()\n"
    "callables = [plain, raising, toggling, destroying, holder.method, 3, None, 'text', b'bytes']\n"
    "class Timer:\n"
    "    def __init__(self, time, interval, always):\n"
    "        self.time, self.interval, self.alwaysTrigger = time, interval, always\n"
    "    def onTrigger(self):\n"
    "        calls.append('timer')\n"
    "        if len(calls) > 1000: del calls[:]\n"
    "values = [0, 1, -1, 2**31, -2**31 - 1, 2**80, 0.5, -3.25, float('nan'), float('inf'), 1e308, 'x', b'y',\n"
    "          None, True, (1,), 'ConsoleSendCommand', 'PlayerKilled', 'Reset', 'PlayerChallenge', 'nope',\n"
    "          '\\udcff', '']\n"
    "wrappers = []\n"
    "methods = ['isValid', 'isTitan', 'getTemplateProperty', 'getParent', 'getChildren', 'getPosition',\n"
    "           'setPosition', 'getRotation', 'setRotation', 'getDamage', 'getMaxDamage', 'setDamage',\n"
    "           'getOccupyingPlayers', 'getIsRemoteControlled', 'getIsWreck', 'getTeam', 'cp_getParam',\n"
    "           'cp_setParam', 'token']\n"
    "vectors = [(1.0, 2.0, 3.0), (1, 2, 3), (float('nan'), 0.0, 0.0), (1e39, 0.0, 0.0), (0.0, -1e30, 5.0),\n"
    "           (1.0, 2.0), [1.0, 2.0, 3.0], 'team', 'areaValue', 'allowCaptureByTeam', 'supplyGroupsNeeded',\n"
    "           'takeOverChangePerSecond', 'flag', 'playerId', 'Crate', 'tank', '<<PCO>>', 'mass', 'a b']\n"
    "host_functions = ['pmgr_getNumberOfPlayers', 'pmgr_getPlayers', 'pmgr_getPlayersInSquad', 'pmgr_getCommander',\n"
    "    'pmgr_getSquadLeader', 'pmgr_isIndexValid', 'pmgr_p_get', 'pmgr_p_set', 'pmgr_getScore', 'pmgr_setScore',\n"
    "    'pmgr_enableScoreEvents', 'pers_getNumRanks', 'pers_getRankExperience', 'pers_getServerGUID',\n"
    "    'pers_getPlayerToken', 'pers_plrAwardMedal', 'pers_plrGiveFieldUnlock', 'pers_plrResetFieldUnlocks',\n"
    "    'pers_plrSetUnlocks', 'pers_plrRequestUnlocks', 'pers_plrRequestStats', 'pers_plrRequestAwards',\n"
    "    'pers_getStatsKeyVal', 'pers_plrSetRank', 'pers_plrDisconnect', 'pers_gamespyStatsNewGame',\n"
    "    'pers_gamespyStatsEndGame', 'pers_gamespyStatsSendSnapshotUpdate', 'pers_gamespyStatsSendSnapshotFinal',\n"
    "    'sgl_getIsAIGame', 'sgl_getModDirectory', 'sgl_getOverlayDirectory', 'sgl_getMapName', 'sgl_getWorldSize',\n"
    "    'sgl_getSettingsBool', 'sgl_setParam', 'sgl_getParam', 'sgl_endGame', 'sgl_getControlPointsInGroup',\n"
    "    'sgl_sendGameLogicEvent', 'sgl_sendHudEvent', 'sgl_sendPythonEvent', 'sgl_sendMedalEvent',\n"
    "    'sgl_sendRankEvent', 'sgl_sendTextMessage', 'gl_sendEndOfRoundData', 'ss_getParam',\n"
    "    'sh_setEnableCommander', 'gs_abortCurrentConnectionAttempt', 'gs_handleRankChallenge', 'rcon_invoke',\n"
    "    'rcon_feedback', 'log']\n"
    "arguments = [1, 3, 7, 0, 2, -1, 255, 300, 1999, 2000, 2**31 - 1, 10.75, -2.5, 1e300, float('nan'), True,\n"
    "    'score', 'fracScore', 'kills', 'rank', 'TKs', 'bulletsFired', 'bulletsFiredAndClear', 'name', 'team',\n"
    "    'tts', 'sgr', 'fholder', 'orderPoint', 'kit', 'vehicle', 'weapon', 'allweapons', 'addr', 'tickets',\n"
    "    'ticketLimit', 'ticketState', 'ticketChangePerSecond', 'startTickets', 'teamName', 'winner',\n"
    "    'healScoreLimit', 'maxPlayers', 'timeLimit', 'globRank', 'fa', 'fb', 'x' * 40, 'fa_3', '',\n"
    "    (1, 2, 3, 4, 5), (1, 'x'), [1, 2], [], 'round over', 'quit', 'Game.crash', 'nothing.here',\n"
    "    '\\udcff\\udcfe', None, b'raw']\n"
    "def call_host(name, args):\n"
    "    getattr(host, name)(*args)\n"
    "def trig(*args): calls.append(('trig',) + args[:1])\n"
    "def trig_destroying(*args): host.trig_destroy(args[0])\n"
    "def trig_wiping(*args): host.trig_destroyAll()\n"
    "callables += [trig, trig_destroying, trig_wiping]\n"
    "def pick(index): return wrappers[index % len(wrappers)] if wrappers else object()\n"
    "def call_method(wrapper, name, args):\n"
    "    m = getattr(wrapper, name, None)\n"
    "    if callable(m): m(*args)\n"
    "def cleanup():\n"
    "    host.trig_destroyAll()\n"
    "    del wrappers[:]\n"
    "    for f in callables:\n"
    "        if callable(f):\n"
    "            for name in ('Reset', 'PlayerKilled', 'TimeLimitReached', 'ConsoleSendCommand', 'PlayerChallenge'):\n"
    "                host.unregisterHandler(name, f)\n"
    "            host.unregisterGameStatusHandler(f)\n"
    "    for t in host.timer_getTimers(): host.timer_destroy(t)\n"
    "    del calls[:]\n";

// The reference from the import is held until the process ends, so the module's lists live on
// between inputs and must be emptied by its cleanup function.
PyObject* g_fuzzScripts = nullptr; // the module qv7, which holds the script above

// The small world the wrappers and triggers see.
struct FuzzWorld {
    worldtest::TestGame game;
    // Owns the life of the test objects: destroy marks one, and processDestroyedObjects then
    // completes the removal.
    world::ObjectManager* manager = nullptr;
    pythontest::ScriptTestTemplateManager templates;
    // In the order of the names in fuzzWorldStart; the indices 2 and 3 used there depend on it.
    std::vector<pythontest::ScriptTestTemplate*> kinds;
    // Slots are not removed when an object dies, so later picks can land on a dead one. The list
    // is emptied at the end of an input.
    std::vector<world::ObjectHandlePtr> objects; // roots and children, living or not
    // Holds the reference each armor was created with; fuzzWorldClear releases them once the
    // objects are gone.
    std::vector<pythontest::ScriptTestArmor*> armors;
    worldtest::NeutralPlayer players[3] = {worldtest::NeutralPlayer("a", 0, 1), worldtest::NeutralPlayer("b", 1, 2),
                                           worldtest::NeutralPlayer("auto", 300, 1)};
    // The game's players, score manager and round rules the script
    // functions reach.
    game::PlayerManager* playerManager = nullptr;
    // In order of creation, with player indices 1, 3 and 7. fuzzGameReset matches names and teams
    // to positions in this list.
    std::vector<game::Player*> gamePlayers;
    game::ScoreManager* scores = nullptr;
    game::ServerGameLogic* logic = nullptr;
};
// Set once by fuzzWorldStart and never deleted. The helpers below dereference it without a check,
// so none of them may run earlier.
FuzzWorld* g_fuzzWorld = nullptr;

// Makes the world and points the game's globals at its parts. It runs once; what an input changes
// is put back by fuzzWorldClear and fuzzGameReset, not by building anew.
void fuzzWorldStart()
{
    g_fuzzWorld = new FuzzWorld();
    FuzzWorld& w = *g_fuzzWorld;
    world::setWorldGame(&w.game);
    w.manager = new world::ObjectManager();
    world::g_objectManager = w.manager;
    // The grid reaches 500 units each way, far beyond the 20 units within which new roots are
    // placed.
    w.manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
    world::g_objectTemplateManager = &w.templates;
    // Rider alone gets the soldier class id, so that object queries and wrappers meet more than
    // one class of object.
    for (const char* name : {"Crate", "Tank", "Flag", "Walker", "Rider"}) {
        auto* t = new pythontest::ScriptTestTemplate(name, std::string(name) == "Rider" ? world::kClassIdSoldierTemplate
                                                                                      : 38014);
        w.kinds.push_back(t);
        w.templates.known.push_back(t);
    }
    // Index 2 is Flag and index 3 is Walker, by the order of the names above. A name inserted
    // before them would move both settings to other kinds.
    w.kinds[2]->controlPoint = true;
    w.kinds[3]->remoteType = game::kRemoteControlTypeTitan;
    w.scores = new game::ScoreManager();
    game::g_scoreManager = w.scores;
    w.logic = new game::ServerGameLogic();
    game::g_gameLogic = w.logic;
    w.playerManager = new game::PlayerManager();
    // The gaps are useful: the script's arguments start with 1, 3 and 7, which find a player, and
    // 0 and 2, which do not.
    for (int index : {1, 3, 7}) {
        auto* player = new game::Player(index);
        player->setName("start_" + std::to_string(index));
        // The name is set before the player is added, so the registry files the player under it
        // from the start.
        w.playerManager->addPlayer(player);
        w.gamePlayers.push_back(player);
    }
}

// What a refused call must leave as it was: each player's name, team and
// score values, and both teams' tickets.
std::string fuzzGameState()
{
    // Builds one string so that two states can be compared with a single test. It also holds the
    // rank, the score fraction and the spawn tick; a new value that scripts can set should join
    // it, or a refused call that changed it would pass unnoticed.
    FuzzWorld& w = *g_fuzzWorld;
    std::string state;
    for (game::Player* p : w.gamePlayers) {
        const game::PlayerScore& s = *p->getScore();
        state += p->getName() + "|" + std::to_string(p->getTeam()) + "|" + std::to_string(s.score) + "|" +
                 std::to_string(s.kills) + "|" + std::to_string(s.getRank()) + "|" + std::to_string(s.getFracScore()) +
                 "|" + std::to_string(p->getSpawnTick()) + ";";
    }
    return state + std::to_string(w.scores->getTickets(1)) + "|" + std::to_string(w.scores->getTickets(2));
}

// Holds after any script function call, accepted or refused, while the comparison with the earlier
// state applies to refused ones alone.
void fuzzGameCheck()
{
    FuzzWorld& w = *g_fuzzWorld;
    for (game::Player* p : w.gamePlayers) {
        const float frac = p->getScore()->getFracScore();
        // The finite test is needed on its own, because a comparison with NaN is false and would
        // let NaN through.
        if (!std::isfinite(frac) || std::fabs(frac) >= 1.0f)
            fuzz::fail("a score fraction is not below one point");
        // Looking the name up must give this very player, so two players sharing a name fail as
        // well. The arguments include a text of 40 characters, which must not end up as a name
        // longer than 27.
        if (p->getName().empty() || p->getName().size() > 27 || w.playerManager->getPlayerByName(p->getName()) != p)
            fuzz::fail("a player's name is not the one the registry files it under");
    }
    for (int team : {1, 2}) {
        const int tickets = w.scores->getTickets(team);
        // The arguments try both ends, with numbers such as -1 and 2**31 - 1.
        if (tickets < 0 || tickets > 9999)
            fuzz::fail("tickets left 0 to 9999");
    }
}

// Back to the start: the players' names, teams and scores, the tickets.
void fuzzGameReset()
{
    FuzzWorld& w = *g_fuzzWorld;
    // Names are changed in two rounds, because a script may have given one player a name another
    // needs: if the second player is now "fa", naming the first one "fa" directly would clash. The
    // temporary names free all three first.
    for (std::size_t i = 0; i < w.gamePlayers.size(); ++i)
        w.playerManager->renamePlayer(w.gamePlayers[i], "tmp_" + std::to_string(i));
    // One name for each entry of gamePlayers; a further player needs a further name here, or the
    // loop reads past the array.
    const char* names[] = {"fa", "fb", "fc"};
    for (std::size_t i = 0; i < w.gamePlayers.size(); ++i) {
        game::Player* p = w.gamePlayers[i];
        w.playerManager->renamePlayer(p, names[i]);
        // Gives the teams 1, 2 and 1, so both teams have a player.
        p->setTeam(1 + static_cast<int>(i % 2));
        p->getScore()->reset();
        // The rank is set after the reset, so it starts at -1 whatever the reset leaves in it.
        p->getScore()->setRank(-1, p);
    }
    w.scores->setTickets(1, 0);
    w.scores->setTickets(2, 0);
}

// Makes an object of a kind the input picks: a root somewhere in the world
// or a child of an object that still lives; its wrapper joins `wrappers`.
void fuzzWorldSpawn(fuzz::InputReader& in)
{
    FuzzWorld& w = *g_fuzzWorld;
    // Dead objects keep their slots, so this limits an input to 48 spawns in all, not 48 living at
    // once. It returns before reading any bytes.
    if (w.objects.size() >= 48)
        return;
    pythontest::ScriptTestTemplate* kind = w.kinds[static_cast<std::size_t>(in.range(0, 4))];
    auto* object = new pythontest::ScriptTestObject(kind);
    // A pick beyond the list, or one that lands on a dead object, makes a root instead. With three
    // living objects, 0 to 2 give a child and 3 to 15 a root.
    const std::size_t parentPick = static_cast<std::size_t>(in.range(0, 15));
    world::IObject* parent = parentPick < w.objects.size() ? w.objects[parentPick].get() : nullptr;
    if (parent) {
        parent->addChild(object);
        // The flag is set by hand along with the link, so the parent's flags agree with its
        // children.
        parent->updateFlags(world::OFHasChildren, 0);
    } else {
        // Roots land close together, within 20 units in x and z and from 5 to 15 in y, so a
        // trigger's radius has a fair chance of covering some.
        object->setAbsolutePosition(math::Vec3(static_cast<float>(in.range(-20, 20)), 10.0f + in.range(-5, 5),
                                               static_cast<float>(in.range(-20, 20))));
        object->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsDynamic, 0);
    }
    object->control = in.flag();
    object->point = kind->controlPoint;
    // Half the choices leave the object empty; the player's number is read from the input only
    // when there is an occupant.
    object->occupant = in.flag() ? &w.players[in.range(0, 2)] : nullptr;
    if (in.flag()) {
        auto* armor = new pythontest::ScriptTestArmor();
        armor->state = in.range(0, 2);
        object->setExtension(world::kExtArmor, armor);
        // No release here: the creator's reference passes to the list, which gives it up in
        // fuzzWorldClear.
        w.armors.push_back(armor);
    }
    if (in.flag())
        object->updateFlags(world::OFIsDisabled, 0);
    // A handle, not the pointer, so the list can be asked later whether the object still lives.
    w.objects.emplace_back(object->getHandle());
    w.manager->processCullerUpdates();
    PyObject* wrapper = game::getObjectScriptWrapper(object);
    PyObject* wrappers = PyObject_GetAttrString(g_fuzzScripts, "wrappers");
    // PyList_Append takes a reference of its own, so both local ones are dropped below and the
    // wrapper stays alive through the list. It remains there after its object dies, which is how
    // dead objects reach the method calls.
    if (!wrapper || wrapper == Py_None || !wrappers || PyList_Append(wrappers, wrapper) != 0)
        fuzz::fail("a living object got no wrapper");
    Py_DECREF(wrapper);
    Py_DECREF(wrappers);
}

void fuzzWorldDestroy(std::size_t pick)
{
    FuzzWorld& w = *g_fuzzWorld;
    // Without this an empty list would mean a remainder by zero below.
    if (w.objects.empty())
        return;
    world::IObject* object = w.objects[pick % w.objects.size()].get();
    if (!object || object->isObjectDestroyed())
        return;
    // Keep the wrapper to check what it says afterwards.
    PyObject* wrapper = game::getObjectScriptWrapper(object);
    object->destroy(true);
    // Completes the removal before the wrapper is asked, so its answer is about an object that is
    // really gone.
    w.manager->processDestroyedObjects();
    PyObject* valid = PyObject_CallMethod(wrapper, "isValid", nullptr);
    // PyLong_AsLong gives -1 when the answer is no number, so that counts as a failure too.
    if (!valid || PyLong_AsLong(valid) != 0)
        fuzz::fail("the wrapper of a destroyed object still says it is valid");
    Py_DECREF(valid);
    Py_DECREF(wrapper);
}

// Every living root keeps a finite position; the objects of this input go.
void fuzzWorldCheckPositions()
{
    // Children are checked as well, by their place in the world, so a bad offset from a parent
    // also shows. The script offers 1e39 as a coordinate, which is above the largest float (about
    // 3.4e38) and would become infinite if it were stored.
    for (const world::ObjectHandlePtr& handle : g_fuzzWorld->objects) {
        world::IObject* object = handle.get();
        if (!object || object->isObjectDestroyed())
            continue;
        const math::Vec3 p = world::worldPositionOf(object);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            fuzz::fail("an object took a position that is not finite");
    }
}

// Expects the script's cleanup to have run, so that no trigger or listed wrapper still refers to
// these objects.
void fuzzWorldClear()
{
    FuzzWorld& w = *g_fuzzWorld;
    for (const world::ObjectHandlePtr& handle : w.objects) {
        world::IObject* object = handle.get();
        // Roots alone are destroyed here; a child is left to go with its parent.
        if (object && !object->isObjectDestroyed() && !object->getParent())
            object->destroy(true);
    }
    w.manager->processDestroyedObjects();
    w.objects.clear();
    // Released after the objects have gone, so an armor outlives the object that carries it.
    for (pythontest::ScriptTestArmor* armor : w.armors)
        armor->release();
    w.armors.clear();
}

// Returns a new reference, which the callers hand over to a tuple through the "N" format or
// PyTuple_SET_ITEM. The index wraps: callables has 12 entries, so byte 20 gives entry 8, the bytes
// object that cannot be called.
PyObject* fuzzScriptItem(const char* list, int index)
{
    PyObject* items = PyObject_GetAttrString(g_fuzzScripts, list);
    // PyList_GET_ITEM does no checking of its own, so the type is confirmed first.
    if (!items || !PyList_Check(items))
        fuzz::fail("the fuzz script's lists are missing");
    PyObject* item = PyList_GET_ITEM(items, index % PyList_GET_SIZE(items));
    // The list lends its item without a reference, so one is taken before the list itself is let
    // go.
    Py_INCREF(item);
    Py_DECREF(items);
    return item;
}

// Calls a host function with the tuple (taken over); a raised error is the
// script's to see, and is cleared here. True when the call succeeded.
bool fuzzCallHost(const char* name, PyObject* arguments)
{
    game::PythonHost& host = game::PythonHost::getInstance();
    PyObject* function = PyObject_GetAttrString(host.getHostModule(), name);
    // Null arguments mean that building the tuple failed, which is a fault of the fuzzer and not
    // an outcome to test.
    if (!function || !arguments)
        fuzz::fail("a host function is missing");
    PyObject* result = PyObject_Call(function, arguments, nullptr);
    Py_DECREF(function);
    Py_DECREF(arguments);
    const bool ok = result != nullptr;
    Py_XDECREF(result);
    // Clears what a refused call raised; otherwise the check for a pending error after the action
    // would report an ordinary refusal.
    PyErr_Clear();
    return ok;
}

// Up to 12 raw bytes, so a text can be empty, hold zero bytes or be invalid UTF-8.
std::string fuzzText(fuzz::InputReader& in)
{
    const std::vector<std::uint8_t> bytes = in.bytes(in.range(0, 12));
    return std::string(bytes.begin(), bytes.end());
}

// Adds the status handlers to those of each event id. It is a count, so it shows an addition or a
// loss but not one handler put in another's place.
std::size_t fuzzHandlerTotal(game::PythonHost& host)
{
    std::size_t total = host.getStatusHandlerCount();
    for (int i = 0; i < game::kScriptEventCount; ++i)
        total += host.getHandlerCount(i);
    return total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::startFileServices();
    const std::string& folder = fuzz::scratchFolder();
    // Writing the module and entering the folder come before the interpreter starts, so the import
    // of qv7 can find it.
    std::filesystem::create_directories(folder + "python/qv7");
    fuzz::writeFile(folder + "python/qv7/__init__.py", kFuzzHostScript);
    if (chdir(folder.c_str()) != 0)
        fuzz::fail("cannot enter the scratch folder");
    game::PythonHost& host = game::PythonHost::getInstance();
    if (!host.initInterpreter())
        fuzz::fail("the script host did not start");
    g_fuzzScripts = PyImport_ImportModule("qv7");
    if (!g_fuzzScripts)
        fuzz::fail("the fuzz scripts did not load");
    // Comes after the interpreter is up and the module is loaded, and before any input asks for a
    // wrapper.
    fuzzWorldStart();
    // Replaces the starting names with fa, fb and fc, so the first input begins from the same
    // state as the later ones.
    fuzzGameReset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    game::PythonHost& host = game::PythonHost::getInstance();
    fuzz::InputReader in(data, size);
    int steps = 0;
    // The counter rises before the test, so at most 63 actions run, whatever the size of the
    // input.
    while (!in.empty() && ++steps < 64) {
        const std::size_t before = fuzzHandlerTotal(host);
        bool accepted = true;
        bool registration = false;
        const std::size_t triggersBefore = host.getTriggerCount();
        bool triggerRefused = false;
        bool gameCall = false;
        bool gameRefused = false;
        // Taken before the action is known, because by the time a refusal shows the state may
        // already have changed.
        const std::string gameBefore = fuzzGameState();
        // The range includes both ends. Of its 18 values 9 has no case of its own and takes the
        // default.
        switch (in.range(0, 17)) {
        case 0: {
            registration = true;
            // The "N" format takes over the reference each item comes with, so nothing is released
            // here. The third value is optional, so both lengths of call are tried.
            PyObject* arguments = in.flag() ? Py_BuildValue("(NN)", fuzzScriptItem("values", in.byte()),
                                                            fuzzScriptItem("callables", in.byte()))
                                            : Py_BuildValue("(NNN)", fuzzScriptItem("values", in.byte()),
                                                            fuzzScriptItem("callables", in.byte()),
                                                            fuzzScriptItem("values", in.byte()));
            accepted = fuzzCallHost("registerHandler", arguments);
            break;
        }
        // Nothing is expected of the result, since taking away a handler that was never registered
        // is an ordinary call.
        case 1:
            fuzzCallHost("unregisterHandler", Py_BuildValue("(NN)", fuzzScriptItem("values", in.byte()),
                                                           fuzzScriptItem("callables", in.byte())));
            break;
        case 2:
            registration = true;
            accepted = fuzzCallHost("registerGameStatusHandler",
                                    Py_BuildValue("(N)", fuzzScriptItem("callables", in.byte())));
            break;
        case 3:
            fuzzCallHost("unregisterGameStatusHandler", Py_BuildValue("(N)", fuzzScriptItem("callables", in.byte())));
            break;
        // The timer's three attributes can be of any type in the list, such as NaN, text or None,
        // so the host meets values it cannot use as a time.
        case 4: {
            PyObject* timerClass = PyObject_GetAttrString(g_fuzzScripts, "Timer");
            PyObject* timer = timerClass ? PyObject_CallFunction(timerClass, "NNN", fuzzScriptItem("values", in.byte()),
                                                                 fuzzScriptItem("values", in.byte()),
                                                                 fuzzScriptItem("values", in.byte()))
                                         : nullptr;
            Py_XDECREF(timerClass);
            if (!timer)
                fuzz::fail("a timer could not be made");
            // Two references are needed: timer_created's tuple uses up one, and the other goes
            // either to timer_destroy's tuple or to the release in the else branch.
            Py_INCREF(timer);
            fuzzCallHost("timer_created", Py_BuildValue("(N)", timer));
            if (in.flag())
                fuzzCallHost("timer_destroy", Py_BuildValue("(N)", timer));
            else
                Py_DECREF(timer);
            break;
        }
        case 5: {
            const std::string name = fuzzText(in);
            std::vector<std::string> texts(static_cast<std::size_t>(in.range(0, 8)));
            for (std::string& text : texts)
                text = fuzzText(in);
            host.dispatchConsoleCommand(name, texts);
            break;
        }
        case 6: {
            game::ScriptArguments values;
            const int count = in.range(0, 4);
            // The cast from 32 unsigned bits makes negative numbers as likely as positive ones.
            for (int i = 0; i < count; ++i)
                values.push_back(static_cast<int>(in.u32()));
            // Ids start at 0, so -2 and -1 try the lower end on purpose.
            host.dispatchEvent(in.range(-2, 62), values);
            break;
        }
        case 7: {
            int status = in.range(0, 6);
            // The status is passed by address and lives just for this block.
            host.handleEvent(0, 1, nullptr, &status);
            break;
        }
        case 8:
            // One frame of the host, in which timers can fall due and their callbacks change the
            // timer list.
            host.update();
            break;
        case 10:
            fuzzWorldSpawn(in);
            break;
        case 11:
            fuzzWorldDestroy(in.byte());
            break;
        case 12: {
            // A wrapper method with up to three values.
            const int count = in.range(0, 3);
            // The tuple takes over each item, so it needs no release of its own; the call below
            // then takes over the tuple.
            PyObject* args = PyTuple_New(count);
            for (int i = 0; i < count; ++i)
                PyTuple_SET_ITEM(args, i, fuzzScriptItem(in.flag() ? "values" : "vectors", in.byte()));
            // With no wrappers yet, pick returns a plain object, and call_method skips any name
            // that object lacks.
            PyObject* wrapper = PyObject_CallMethod(g_fuzzScripts, "pick", "i", in.byte());
            PyObject* result = PyObject_CallMethod(g_fuzzScripts, "call_method", "NNN", wrapper,
                                                   fuzzScriptItem("methods", in.byte()), args);
            Py_XDECREF(result);
            // A method may raise on bad values or a dead object; that is the script's to see, so
            // it is cleared before the checks.
            PyErr_Clear();
            break;
        }
        case 13: {
            // A trigger with arbitrary values; a refused one adds nothing.
            PyObject* source = PyObject_CallMethod(g_fuzzScripts, "pick", "i", in.byte());
            PyObject* arguments =
                in.flag() ? Py_BuildValue("(NNNNNN)", source, fuzzScriptItem("callables", in.byte()),
                                          fuzzScriptItem("vectors", in.byte()), fuzzScriptItem("values", in.byte()),
                                          fuzzScriptItem("values", in.byte()), fuzzScriptItem("values", in.byte()))
                          : Py_BuildValue("(NNNdiNN)", source, fuzzScriptItem("callables", in.byte()),
                                          fuzzScriptItem("vectors", in.byte()), static_cast<double>(in.range(0, 40)),
                                          in.range(0, 1), fuzzScriptItem("values", in.byte()),
                                          fuzzScriptItem("values", in.byte()));
            triggerRefused = !fuzzCallHost("trig_create", arguments);
            break;
        }
        case 14: {
            // Either any 32 bits or an id from 4001 to 4256.
            const int id = in.flag() ? static_cast<int>(in.u32()) : 4001 + in.byte();
            fuzzCallHost(in.flag() ? "trig_destroy" : "trig_getObjects", Py_BuildValue("(i)", id));
            if (in.flag())
                fuzzCallHost("trig_destroyAll", PyTuple_New(0));
            // Scans for one object directly. Callbacks such as trig_destroying and trig_wiping
            // remove triggers while the scan is running.
            if (in.flag() && !g_fuzzWorld->objects.empty())
                host.dispatchTriggerEvents(g_fuzzWorld->objects[in.byte() % g_fuzzWorld->objects.size()].get());
            break;
        }
        case 15: {
            fuzzCallHost(in.flag() ? "omgr_getObjectsOfTemplate" : "omgr_getObjectsOfType",
                         Py_BuildValue("(N)", fuzzScriptItem(in.flag() ? "values" : "vectors", in.byte())));
            // An event with objects, living or not, and players.
            game::ScriptArguments values;
            const int count = in.range(0, 4);
            for (int i = 0; i < count; ++i) {
                const auto& objects = g_fuzzWorld->objects;
                if (in.flag() && !objects.empty()) {
                    world::IObject* object = objects[in.byte() % objects.size()].get();
                    // A dead object is passed as null, so handlers also meet events with an object
                    // missing.
                    values.push_back(game::ScriptValue::object(object && !object->isObjectDestroyed() ? object : nullptr));
                } else {
                    // Of the numbers from -1 to 300, the player registry knows 1, 3 and 7, so most
                    // events name a player who is not there.
                    values.push_back(game::ScriptValue::player(in.range(-1, 300)));
                }
            }
            host.dispatchEvent(in.range(0, 60), values);
            break;
        }
        // Two values lead here, which gives the largest group of functions a double share of the
        // actions.
        case 16:
        case 17: {
            // A script function with up to eight values.
            const int count = in.range(0, 8);
            PyObject* args = PyTuple_New(count);
            for (int i = 0; i < count; ++i)
                PyTuple_SET_ITEM(args, i, fuzzScriptItem(in.flag() ? "arguments" : "values", in.byte()));
            PyObject* result = PyObject_CallMethod(g_fuzzScripts, "call_host", "NN",
                                                   fuzzScriptItem("host_functions", in.byte()), args);
            gameCall = true;
            // call_host returns None when the function succeeds, so null can only mean that
            // something was raised.
            gameRefused = result == nullptr;
            Py_XDECREF(result);
            PyErr_Clear();
            break;
        }
        default: {
            PyObject* clock = PyObject_GetAttrString(host.getHostModule(), "timer_getWallTime");
            PyObject* time = clock ? PyObject_CallNoArgs(clock) : nullptr;
            // The type is checked as well as the value, so a clock that returned an integer would
            // fail.
            if (!time || !PyFloat_Check(time) || !std::isfinite(PyFloat_AsDouble(time)))
                fuzz::fail("the script clock is not a finite float");
            Py_DECREF(time);
            Py_DECREF(clock);
            PyObject* timers = PyObject_GetAttrString(host.getHostModule(), "timer_getTimers");
            PyObject* tuple = timers ? PyObject_CallNoArgs(timers) : nullptr;
            if (!tuple || !PyTuple_Check(tuple))
                fuzz::fail("timer_getTimers gave no tuple");
            Py_DECREF(tuple);
            Py_DECREF(timers);
            break;
        }
        }
        // Direct calls have had their errors cleared by now, so what this finds comes from
        // dispatches, frames or wrapper work, where the host must deal with a handler's error
        // itself.
        if (PyErr_Occurred())
            fuzz::fail("a call left an error pending");
        if (!host.isEnabled())
            fuzz::fail("the host stopped");
        // An accepted registration is left alone, because registering the same handler again need
        // not raise the total.
        if (registration && !accepted && fuzzHandlerTotal(host) != before)
            fuzz::fail("a refused registration changed the handler lists");
        if (triggerRefused && host.getTriggerCount() != triggersBefore)
            fuzz::fail("a refused trigger changed the trigger list");
        // Runs after each action, since a handler, a timer or a method call can all move objects.
        fuzzWorldCheckPositions();
        if (gameCall) {
            fuzzGameCheck();
            // A call given several values must check them all before storing the first: one that
            // set a name and then refused the next value would fail here.
            if (gameRefused && fuzzGameState() != gameBefore)
                fuzz::fail("a refused script call changed the players or tickets");
        }
    }
    // The next input starts from empty lists.
    PyObject* cleanup = PyObject_CallMethod(g_fuzzScripts, "cleanup", nullptr);
    // The script's cleanup unregisters its callables under a fixed set of event names. A new event
    // name in the values list must be added there too, or the count below finds a handler left
    // behind.
    if (!cleanup)
        fuzz::fail("the cleanup failed");
    Py_DECREF(cleanup);
    // Follows the script's cleanup, which has destroyed the triggers and emptied the wrapper list
    // by now.
    fuzzWorldClear();
    fuzzGameReset();
    int playing = 1;
    // An action may have left the host in another game status, so each input ends by sending
    // status 1, and the next starts from there.
    host.handleEvent(0, 1, nullptr, &playing);
    host.update();
    PyObject* timers = host.getTimers();
    // Shows that nothing leaks from one input into the next, without which a failure could not be
    // repeated from its input alone. The null test must come first, as PyTuple_GET_SIZE does not
    // check its argument.
    if (!timers || fuzzHandlerTotal(host) != 0 || PyTuple_GET_SIZE(timers) != 0 || host.getTriggerCount() != 0)
        fuzz::fail("the cleanup left handlers, timers or triggers behind");
    Py_DECREF(timers);
    return 0;
}

// The interpreter runs until the process ends and keeps its own allocations
// (and some across its start-up); they are the interpreter's, not the
// host's, so the leak check at exit leaves them out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3.11.so\n";
}
