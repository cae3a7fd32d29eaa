// Calls of the script host's `host` functions with arbitrary values, as a
// script makes them: registrations of handlers and game status handlers,
// timers with any attribute values, console commands with any bytes, events,
// game status changes and frames. Handlers and timers themselves change the
// lists while they run. After every call no error is left pending, a refused
// registration leaves the lists as they were, and the clock reads finite.

#include "Game/Python/PythonApi.h"

#include "support/FuzzSupport.h"

#include "Game/Python/PythonHost.h"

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
    "def cleanup():\n"
    "    for f in callables:\n"
    "        if callable(f):\n"
    "            for name in ('Reset', 'PlayerKilled', 'TimeLimitReached', 'ConsoleSendCommand', 'PlayerChallenge'):\n"
    "                host.unregisterHandler(name, f)\n"
    "            host.unregisterGameStatusHandler(f)\n"
    "    for t in host.timer_getTimers(): host.timer_destroy(t)\n"
    "    del calls[:]\n";

PyObject* g_fuzzScripts = nullptr; // the module qv7, which holds the script above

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
        switch (in.range(0, 9)) {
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
    }
    // The next input starts from empty lists.
    PyObject* cleanup = PyObject_CallMethod(g_fuzzScripts, "cleanup", nullptr);
    if (!cleanup)
        fuzz::fail("the cleanup failed");
    Py_DECREF(cleanup);
    int playing = 1;
    host.handleEvent(0, 1, nullptr, &playing);
    host.update();
    PyObject* timers = host.getTimers();
    if (!timers || fuzzHandlerTotal(host) != 0 || PyTuple_GET_SIZE(timers) != 0)
        fuzz::fail("the cleanup left handlers or timers behind");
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
