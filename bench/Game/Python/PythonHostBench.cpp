// The script host's costs next to a bare call of the same Python callable in
// the same run: one event to 1, 10 and 50 handlers, one pass over 100
// timers, a hit of the wrapper cache (next to a bare call of the wrapper's
// own isValid) and an event whose tuple carries a player and an object
// wrapper. Each benchmark reports "per_call_ratio": its time per handler,
// timer call or lookup divided by the time of one bare PyObject_Call.

#include "Game/Python/PythonApi.h"

#include "Core/System.h"
#include "Game/Python/ObjectWrapper.h"
#include "Game/Python/PythonHost.h"

#include "tests/Scene/Object/WorldTestObjects.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// A clock one second further at every reading: every timer is due on every
// pass.
class BenchClock final : public core::System {
public:
    double getTime() override { return now += 1.0; }
    double now = 0.0;
};

const char* const kBenchScript = "import host\n"
                                 "count = 0\n"
                                 "def handler(*args):\n"
                                 "    global count\n"
                                 "    count += 1\n"
                                 "class Timer:\n"
                                 "    time, interval, alwaysTrigger = 0.0, 0.5, 1\n"
                                 "    def onTrigger(self): handler()\n"
                                 "def make(n):\n"
                                 "    hs = []\n"
                                 "    for i in range(n):\n"
                                 "        def h(*args, i=i): handler()\n"
                                 "        hs.append(h)\n"
                                 "        host.registerHandler('ConsoleSendCommand', h, 1)\n"
                                 "    return hs\n";

// The scratch folder of the bench package, removed when the program ends.
struct BenchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("qv_bench_python_" + std::to_string(getpid()));
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Starts the host once over a scratch folder holding the bench package.
game::PythonHost& benchHost()
{
    static bool started = false;
    static BenchFolder scratch;
    game::PythonHost& host = game::PythonHost::getInstance();
    if (!started) {
        started = true;
        const std::filesystem::path& folder = scratch.path;
        std::filesystem::create_directories(folder / "python" / "qv7");
        std::ofstream(folder / "python" / "qv7" / "__init__.py") << kBenchScript;
        if (chdir(folder.c_str()) != 0 || !host.initInterpreter())
            std::abort();
    }
    return host;
}

// The bench package of the interpreter that runs now.
PyObject* benchScripts()
{
    static game::PyRef module;
    if (!module)
        module = game::PyRef::steal(PyImport_ImportModule("qv7"));
    if (!module)
        std::abort();
    return module.get();
}

// Seconds of one bare call of the callable with the tuple.
double bareCallSeconds(PyObject* callable, PyObject* arguments)
{
    constexpr int kCalls = 20000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i) {
        PyObject* result = PyObject_Call(callable, arguments, nullptr);
        Py_XDECREF(result);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / kCalls;
}

void BM_EventToHandlers(benchmark::State& state)
{
    game::PythonHost& host = benchHost();
    const int handlers = static_cast<int>(state.range(0));
    host.shutdownScripts();
    host.initInterpreter();
    PyObject* made = PyObject_CallMethod(benchScripts(), "make", "i", handlers);
    PyObject* first = made ? PyList_GetItem(made, 0) : nullptr;
    PyObject* arguments = Py_BuildValue("(s())", "bench");
    if (!first || !arguments)
        std::abort();
    const double bare = bareCallSeconds(first, arguments);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        host.dispatchEventTuple(38, arguments);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perCall = elapsed.count() / static_cast<double>(state.iterations()) / handlers;
    state.counters["per_call_ratio"] = perCall / bare;
    Py_DECREF(arguments);
    Py_DECREF(made);
}
BENCHMARK(BM_EventToHandlers)->Arg(1)->Arg(10)->Arg(50);

void BM_TimerPass(benchmark::State& state)
{
    game::PythonHost& host = benchHost();
    constexpr int kTimers = 100;
    host.shutdownScripts();
    host.initInterpreter();
    PyObject* timerClass = PyObject_GetAttrString(benchScripts(), "Timer");
    PyObject* timers = PyList_New(0);
    for (int i = 0; i < kTimers; ++i) {
        PyObject* timer = PyObject_CallNoArgs(timerClass);
        host.addTimer(timer);
        PyList_Append(timers, timer);
        Py_DECREF(timer);
    }
    PyObject* method = PyObject_GetAttrString(PyList_GetItem(timers, 0), "onTrigger");
    PyObject* none = PyTuple_New(0);
    const double bare = bareCallSeconds(method, none);
    auto* clock = new BenchClock();
    core::System* saved = core::g_system;
    core::g_system = clock;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        host.runTimers();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perCall = elapsed.count() / static_cast<double>(state.iterations()) / kTimers;
    state.counters["per_call_ratio"] = perCall / bare;
    core::g_system = saved;
    clock->release();
    Py_DECREF(none);
    Py_DECREF(method);
    Py_DECREF(timers);
    Py_DECREF(timerClass);
}
BENCHMARK(BM_TimerPass);

// One object outside any object manager, and its template.
struct BenchObject {
    BenchObject() : objectTemplate(new worldtest::TestTemplate("BenchTank")), object(new worldtest::CountingObject(objectTemplate)) {}
    ~BenchObject()
    {
        object->destroy(true);
        object->release();
        objectTemplate->release();
    }
    worldtest::TestTemplate* objectTemplate;
    worldtest::CountingObject* object;
};

void BM_WrapperCacheHit(benchmark::State& state)
{
    game::PythonHost& host = benchHost();
    host.shutdownScripts();
    host.initInterpreter();
    BenchObject bench;
    PyObject* wrapper = game::getObjectScriptWrapper(bench.object);
    PyObject* isValid = wrapper ? PyObject_GetAttrString(wrapper, "isValid") : nullptr;
    PyObject* none = PyTuple_New(0);
    if (!isValid || !none)
        std::abort();
    const double bare = bareCallSeconds(isValid, none);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PyObject* again = game::getObjectScriptWrapper(bench.object);
        benchmark::DoNotOptimize(again);
        Py_DECREF(again);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["per_call_ratio"] = elapsed.count() / static_cast<double>(state.iterations()) / bare;
    Py_DECREF(none);
    Py_DECREF(isValid);
    Py_DECREF(wrapper);
    // The wrapper goes with this run, not with the object after it.
    bench.object->setExtension(game::kExtScriptWrapper, nullptr);
    host.shutdownScripts();
}
BENCHMARK(BM_WrapperCacheHit);

void BM_EventWithObjectArguments(benchmark::State& state)
{
    game::PythonHost& host = benchHost();
    host.shutdownScripts();
    host.initInterpreter();
    BenchObject bench;
    PyObject* made = PyObject_CallMethod(benchScripts(), "make", "i", 1);
    PyObject* first = made ? PyList_GetItem(made, 0) : nullptr;
    PyObject* wrapper = game::getObjectScriptWrapper(bench.object);
    PyObject* arguments = Py_BuildValue("(iN)", 1, wrapper);
    if (!first || !arguments)
        std::abort();
    const double bare = bareCallSeconds(first, arguments);
    const game::ScriptArguments values{game::ScriptValue::player(1), game::ScriptValue::object(bench.object)};
    // Event 38's handlers take any tuple.
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        host.dispatchEvent(38, values);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    state.counters["per_call_ratio"] = elapsed.count() / static_cast<double>(state.iterations()) / bare;
    Py_DECREF(arguments);
    Py_DECREF(made);
    bench.object->setExtension(game::kExtScriptWrapper, nullptr);
    host.shutdownScripts();
}
BENCHMARK(BM_EventWithObjectArguments);

} // namespace
