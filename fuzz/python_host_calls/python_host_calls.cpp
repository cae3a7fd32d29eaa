// Calls of the script host's `host` functions with arbitrary values, as a
// script makes them: registrations of handlers and game status handlers,
// timers with any attribute values, console commands with any bytes, events,
// game status changes and frames; world objects made and destroyed, their
// wrappers' methods called with any values (dead objects included), object
// queries, and triggers made, scanned and destroyed. Handlers, timers and
// trigger callbacks themselves change the lists while they run. After every
// call no error is left pending, a refused registration or trigger leaves
// the lists as they were, the clock reads finite, every living object keeps
// a finite position, and the wrapper of a destroyed object says so.

#include "Game/Python/PythonApi.h"

#include "support/FuzzSupport.h"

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

PyObject* g_fuzzScripts = nullptr; // the module qv7, which holds the script above

// The small world the wrappers and triggers see.
struct FuzzWorld {
    worldtest::TestGame game;
    world::ObjectManager* manager = nullptr;
    pythontest::ScriptTestTemplateManager templates;
    std::vector<pythontest::ScriptTestTemplate*> kinds;
    std::vector<world::ObjectHandlePtr> objects; // roots and children, living or not
    std::vector<pythontest::ScriptTestArmor*> armors;
    worldtest::NeutralPlayer players[3] = {worldtest::NeutralPlayer("a", 0, 1), worldtest::NeutralPlayer("b", 1, 2),
                                           worldtest::NeutralPlayer("auto", 300, 1)};
};
FuzzWorld* g_fuzzWorld = nullptr;

void fuzzWorldStart()
{
    g_fuzzWorld = new FuzzWorld();
    FuzzWorld& w = *g_fuzzWorld;
    world::setWorldGame(&w.game);
    w.manager = new world::ObjectManager();
    world::g_objectManager = w.manager;
    w.manager->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
    world::g_objectTemplateManager = &w.templates;
    for (const char* name : {"Crate", "Tank", "Flag", "Walker", "Rider"}) {
        auto* t = new pythontest::ScriptTestTemplate(name, std::string(name) == "Rider" ? world::kClassIdSoldierTemplate
                                                                                      : 38014);
        w.kinds.push_back(t);
        w.templates.known.push_back(t);
    }
    w.kinds[2]->controlPoint = true;
    w.kinds[3]->remoteType = game::kRemoteControlTypeTitan;
}

// Makes an object of a kind the input picks: a root somewhere in the world
// or a child of an object that still lives; its wrapper joins `wrappers`.
void fuzzWorldSpawn(fuzz::InputReader& in)
{
    FuzzWorld& w = *g_fuzzWorld;
    if (w.objects.size() >= 48)
        return;
    pythontest::ScriptTestTemplate* kind = w.kinds[static_cast<std::size_t>(in.range(0, 4))];
    auto* object = new pythontest::ScriptTestObject(kind);
    const std::size_t parentPick = static_cast<std::size_t>(in.range(0, 15));
    world::IObject* parent = parentPick < w.objects.size() ? w.objects[parentPick].get() : nullptr;
    if (parent) {
        parent->addChild(object);
        parent->updateFlags(world::OFHasChildren, 0);
    } else {
        object->setAbsolutePosition(math::Vec3(static_cast<float>(in.range(-20, 20)), 10.0f + in.range(-5, 5),
                                               static_cast<float>(in.range(-20, 20))));
        object->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsDynamic, 0);
    }
    object->control = in.flag();
    object->point = kind->controlPoint;
    object->occupant = in.flag() ? &w.players[in.range(0, 2)] : nullptr;
    if (in.flag()) {
        auto* armor = new pythontest::ScriptTestArmor();
        armor->state = in.range(0, 2);
        object->setExtension(world::kExtArmor, armor);
        w.armors.push_back(armor);
    }
    if (in.flag())
        object->updateFlags(world::OFIsDisabled, 0);
    w.objects.emplace_back(object->getHandle());
    w.manager->processCullerUpdates();
    PyObject* wrapper = game::getObjectScriptWrapper(object);
    PyObject* wrappers = PyObject_GetAttrString(g_fuzzScripts, "wrappers");
    if (!wrapper || wrapper == Py_None || !wrappers || PyList_Append(wrappers, wrapper) != 0)
        fuzz::fail("a living object got no wrapper");
    Py_DECREF(wrapper);
    Py_DECREF(wrappers);
}

void fuzzWorldDestroy(std::size_t pick)
{
    FuzzWorld& w = *g_fuzzWorld;
    if (w.objects.empty())
        return;
    world::IObject* object = w.objects[pick % w.objects.size()].get();
    if (!object || object->isObjectDestroyed())
        return;
    // Keep the wrapper to check what it says afterwards.
    PyObject* wrapper = game::getObjectScriptWrapper(object);
    object->destroy(true);
    w.manager->processDestroyedObjects();
    PyObject* valid = PyObject_CallMethod(wrapper, "isValid", nullptr);
    if (!valid || PyLong_AsLong(valid) != 0)
        fuzz::fail("the wrapper of a destroyed object still says it is valid");
    Py_DECREF(valid);
    Py_DECREF(wrapper);
}

// Every living root keeps a finite position; the objects of this input go.
void fuzzWorldCheckPositions()
{
    for (const world::ObjectHandlePtr& handle : g_fuzzWorld->objects) {
        world::IObject* object = handle.get();
        if (!object || object->isObjectDestroyed())
            continue;
        const math::Vec3 p = world::worldPositionOf(object);
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            fuzz::fail("an object took a position that is not finite");
    }
}

void fuzzWorldClear()
{
    FuzzWorld& w = *g_fuzzWorld;
    for (const world::ObjectHandlePtr& handle : w.objects) {
        world::IObject* object = handle.get();
        if (object && !object->isObjectDestroyed() && !object->getParent())
            object->destroy(true);
    }
    w.manager->processDestroyedObjects();
    w.objects.clear();
    for (pythontest::ScriptTestArmor* armor : w.armors)
        armor->release();
    w.armors.clear();
}

PyObject* fuzzScriptItem(const char* list, int index)
{
    PyObject* items = PyObject_GetAttrString(g_fuzzScripts, list);
    if (!items || !PyList_Check(items))
        fuzz::fail("the fuzz script's lists are missing");
    PyObject* item = PyList_GET_ITEM(items, index % PyList_GET_SIZE(items));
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
    if (!function || !arguments)
        fuzz::fail("a host function is missing");
    PyObject* result = PyObject_Call(function, arguments, nullptr);
    Py_DECREF(function);
    Py_DECREF(arguments);
    const bool ok = result != nullptr;
    Py_XDECREF(result);
    PyErr_Clear();
    return ok;
}

std::string fuzzText(fuzz::InputReader& in)
{
    const std::vector<std::uint8_t> bytes = in.bytes(in.range(0, 12));
    return std::string(bytes.begin(), bytes.end());
}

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
    fuzzWorldStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    game::PythonHost& host = game::PythonHost::getInstance();
    fuzz::InputReader in(data, size);
    int steps = 0;
    while (!in.empty() && ++steps < 64) {
        const std::size_t before = fuzzHandlerTotal(host);
        bool accepted = true;
        bool registration = false;
        const std::size_t triggersBefore = host.getTriggerCount();
        bool triggerRefused = false;
        switch (in.range(0, 15)) {
        case 0: {
            registration = true;
            PyObject* arguments = in.flag() ? Py_BuildValue("(NN)", fuzzScriptItem("values", in.byte()),
                                                            fuzzScriptItem("callables", in.byte()))
                                            : Py_BuildValue("(NNN)", fuzzScriptItem("values", in.byte()),
                                                            fuzzScriptItem("callables", in.byte()),
                                                            fuzzScriptItem("values", in.byte()));
            accepted = fuzzCallHost("registerHandler", arguments);
            break;
        }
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
        case 4: {
            PyObject* timerClass = PyObject_GetAttrString(g_fuzzScripts, "Timer");
            PyObject* timer = timerClass ? PyObject_CallFunction(timerClass, "NNN", fuzzScriptItem("values", in.byte()),
                                                                 fuzzScriptItem("values", in.byte()),
                                                                 fuzzScriptItem("values", in.byte()))
                                         : nullptr;
            Py_XDECREF(timerClass);
            if (!timer)
                fuzz::fail("a timer could not be made");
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
            for (int i = 0; i < count; ++i)
                values.push_back(static_cast<int>(in.u32()));
            host.dispatchEvent(in.range(-2, 62), values);
            break;
        }
        case 7: {
            int status = in.range(0, 6);
            host.handleEvent(0, 1, nullptr, &status);
            break;
        }
        case 8:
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
            PyObject* args = PyTuple_New(count);
            for (int i = 0; i < count; ++i)
                PyTuple_SET_ITEM(args, i, fuzzScriptItem(in.flag() ? "values" : "vectors", in.byte()));
            PyObject* wrapper = PyObject_CallMethod(g_fuzzScripts, "pick", "i", in.byte());
            PyObject* result = PyObject_CallMethod(g_fuzzScripts, "call_method", "NNN", wrapper,
                                                   fuzzScriptItem("methods", in.byte()), args);
            Py_XDECREF(result);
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
            const int id = in.flag() ? static_cast<int>(in.u32()) : 4001 + in.byte();
            fuzzCallHost(in.flag() ? "trig_destroy" : "trig_getObjects", Py_BuildValue("(i)", id));
            if (in.flag())
                fuzzCallHost("trig_destroyAll", PyTuple_New(0));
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
                    values.push_back(game::ScriptValue::object(object && !object->isObjectDestroyed() ? object : nullptr));
                } else {
                    values.push_back(game::ScriptValue::player(in.range(-1, 300)));
                }
            }
            host.dispatchEvent(in.range(0, 60), values);
            break;
        }
        default: {
            PyObject* clock = PyObject_GetAttrString(host.getHostModule(), "timer_getWallTime");
            PyObject* time = clock ? PyObject_CallNoArgs(clock) : nullptr;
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
        if (PyErr_Occurred())
            fuzz::fail("a call left an error pending");
        if (!host.isEnabled())
            fuzz::fail("the host stopped");
        if (registration && !accepted && fuzzHandlerTotal(host) != before)
            fuzz::fail("a refused registration changed the handler lists");
        if (triggerRefused && host.getTriggerCount() != triggersBefore)
            fuzz::fail("a refused trigger changed the trigger list");
        fuzzWorldCheckPositions();
    }
    // The next input starts from empty lists.
    PyObject* cleanup = PyObject_CallMethod(g_fuzzScripts, "cleanup", nullptr);
    if (!cleanup)
        fuzz::fail("the cleanup failed");
    Py_DECREF(cleanup);
    fuzzWorldClear();
    int playing = 1;
    host.handleEvent(0, 1, nullptr, &playing);
    host.update();
    PyObject* timers = host.getTimers();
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
