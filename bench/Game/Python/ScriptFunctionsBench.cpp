// The script functions' rates next to the interpreter's and the console's
// own in the same run: pmgr_p_get calls a second against a bare call of a
// Python function of two arguments, and rcon_invoke lines a second against
// the console running the same line directly. Each benchmark reports its
// rate and "ratio": its time per call divided by the reference's.

#include "Game/Python/PythonApi.h"

#include "Game/GameLogic/Player.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/Python/PythonHost.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"

#include "tests/IO/IoTestSupport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

const char* const kScriptFunctionsBenchScript = "import host\n"
                                                "def bare(a, b):\n"
                                                "    return 1\n";

int scriptFunctionsBenchCount()
{
    static int count = 0;
    return ++count;
}

// The interpreter over a scratch folder, a console with the command
// bench.count, and a player manager with one player at index 3.
struct ScriptFunctionsBenchWorld {
    ScriptFunctionsBenchWorld()
    {
        std::filesystem::create_directories(io.folder.path() + "/python/qv7");
        std::ofstream(io.folder.path() + "/python/qv7/__init__.py") << kScriptFunctionsBenchScript;
        io::ConsoleCommandBuilder b(commands);
        b.object("bench", 2, 0);
        b.method("count", &scriptFunctionsBenchCount);
        io::g_consoleObjects->registerMethods(commands);
        manager = new game::PlayerManager();
        player = new game::Player(3);
        player->setName("bench");
        manager->addPlayer(player);
        if (chdir(io.folder.path().c_str()) != 0 || !game::PythonHost::getInstance().initInterpreter())
            std::abort();
        scripts = PyImport_ImportModule("qv7");
        host = game::PythonHost::getInstance().getHostModule();
        if (!scripts || !host)
            std::abort();
    }
    ~ScriptFunctionsBenchWorld()
    {
        game::PythonHost::getInstance().shutdownScripts();
        io::g_consoleObjects->unregisterMethods(commands);
        manager->removePlayer(player);
        player->release();
        manager->release();
    }
    io::test::IoEnvironment io;
    io::ConsoleMethodList commands;
    game::PlayerManager* manager = nullptr;
    game::Player* player = nullptr;
    PyObject* scripts = nullptr;
    PyObject* host = nullptr;
};

ScriptFunctionsBenchWorld& scriptFunctionsBenchWorld()
{
    // Made once; at exit the scripts stop and the scratch folder goes.
    static ScriptFunctionsBenchWorld world;
    return world;
}

// Seconds per call of the callable with the tuple.
double scriptFunctionsSecondsPerCall(PyObject* callable, PyObject* arguments, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i) {
        PyObject* result = PyObject_Call(callable, arguments, nullptr);
        if (!result)
            std::abort();
        Py_DECREF(result);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls;
}

void BM_PlayerGet(benchmark::State& state)
{
    ScriptFunctionsBenchWorld& w = scriptFunctionsBenchWorld();
    PyObject* get = PyObject_GetAttrString(w.host, "pmgr_p_get");
    PyObject* bare = PyObject_GetAttrString(w.scripts, "bare");
    PyObject* arguments = Py_BuildValue("(si)", "team", 3);
    if (!get || !bare || !arguments)
        std::abort();
    const double bareSeconds = scriptFunctionsSecondsPerCall(bare, arguments, 100000);
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PyObject* result = PyObject_Call(get, arguments, nullptr);
        benchmark::DoNotOptimize(result);
        Py_XDECREF(result);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perCall = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["calls_per_second"] = 1.0 / perCall;
    state.counters["ratio"] = perCall / bareSeconds;
    Py_DECREF(arguments);
    Py_DECREF(bare);
    Py_DECREF(get);
}
BENCHMARK(BM_PlayerGet);

void BM_RconInvoke(benchmark::State& state)
{
    ScriptFunctionsBenchWorld& w = scriptFunctionsBenchWorld();
    PyObject* invoke = PyObject_GetAttrString(w.host, "rcon_invoke");
    PyObject* arguments = Py_BuildValue("(s)", "bench.count");
    if (!invoke || !arguments)
        std::abort();
    // The console's own rate for the same line.
    constexpr int kLines = 20000;
    const std::string line = "bench.count\n";
    const auto consoleStart = std::chrono::steady_clock::now();
    for (int i = 0; i < kLines; ++i) {
        std::string output;
        w.io.console->execute(line, output, false, false, false, false, false);
    }
    const std::chrono::duration<double> consoleElapsed = std::chrono::steady_clock::now() - consoleStart;
    const double consoleSeconds = consoleElapsed.count() / kLines;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        PyObject* result = PyObject_Call(invoke, arguments, nullptr);
        benchmark::DoNotOptimize(result);
        Py_XDECREF(result);
    }
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    const double perLine = elapsed.count() / static_cast<double>(state.iterations());
    state.counters["lines_per_second"] = 1.0 / perLine;
    state.counters["console_lines_per_second"] = 1.0 / consoleSeconds;
    state.counters["ratio"] = perLine / consoleSeconds;
    Py_DECREF(arguments);
    Py_DECREF(invoke);
}
BENCHMARK(BM_RconInvoke);

} // namespace
