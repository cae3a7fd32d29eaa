/*
 * Sets up and takes down a working folder with a few small scripts, the script host's console
 * commands and a log collector, and lets a test run Python against them. The constructor changes
 * the working folder, writes the scripts and hooks up commands and log; starting the interpreter
 * is left to start(). eval and run both work in the dictionary of the module `record`, so names
 * set by one are seen by the other. Host log lines gather in one process-wide list that takeLog
 * empties.
 */
#include "Game/Python/PythonApi.h"

#include "PythonTestSupport.h"

#include "Core/DebugMessage.h"
#include "Game/Python/PythonHostCommands.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/Console/OldConsole.h"

#include <unistd.h>

namespace pythontest {

namespace {

std::vector<std::string> g_pythonTestLog;

void pythonTestCollectLog(int, const std::string&, const std::string&, int, const std::string&,
                          const std::string& text, const std::string& path, void*)
{
    // The callback is handed the path each log line comes from; lines of other sources are
    // dropped, so a test can compare takeLog with an exact list.
    if (path == "Game/Python/PythonHost")
        g_pythonTestLog.push_back(text);
}

} // namespace

ScriptHostEnvironment::ScriptHostEnvironment() : host(game::PythonHost::getInstance())
{
    char buffer[4096];
    if (getcwd(buffer, sizeof buffer))
        m_savedFolder = buffer;
    // An empty m_savedFolder means there is nothing to go back to, and the destructor then leaves
    // the working folder as it is.
    if (chdir(io.folder.path().c_str()) != 0)
        m_savedFolder.clear();
    write("python/qv7/__init__.py", "converted = []\n"
                                    "def playerConvFunc(index):\n"
                                    "    converted.append(index)\n"
                                    "    return ('player', index)\n"
                                    "initialised = 0\n"
                                    "def init_module():\n"
                                    "    global initialised\n"
                                    "    initialised += 1\n");
    write("python/record.py", "calls = []\n");
    write("python/game/__init__.py", "");
    write("python/game/gamemodes/__init__.py", "");
    write("python/game/gamemodes/gpm_cq.py", "import record\n"
                                             "def init():\n"
                                             "    record.calls.append('gpm_cq init')\n"
                                             "def deinit():\n"
                                             "    record.calls.append('gpm_cq deinit')\n");
    game::addPythonHostCommands(commands);
    io::g_consoleObjects->registerMethods(commands);
    g_pythonTestLog.clear();
    core::setDebugCallback(core::DLLog, &pythonTestCollectLog, nullptr);
}

ScriptHostEnvironment::~ScriptHostEnvironment()
{
    // The scripts stop first, while the log callback and the console commands are still in place.
    // The commands are unregistered before the list that holds them is destroyed with this object.
    host.shutdownScripts();
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    io::g_consoleObjects->unregisterMethods(commands);
    if (!m_savedFolder.empty() && chdir(m_savedFolder.c_str()) != 0)
        m_savedFolder.clear();
}

bool ScriptHostEnvironment::start()
{
    return host.initInterpreter();
}

std::string ScriptHostEnvironment::eval(const std::string& expression)
{
    PyObject* module = PyImport_ImportModule("record");
    PyObject* result = module ? PyRun_String(expression.c_str(), Py_eval_input, PyModule_GetDict(module),
                                             PyModule_GetDict(module))
                              : nullptr;
    PyObject* repr = result ? PyObject_Repr(result) : nullptr;
    std::string text = "<error>";
    if (!repr || !game::pythonReadText(repr, text))
        text = "<error>";
    // An exception left set would surface in a later, unrelated call, so it is dropped here. The
    // module goes last because its dictionary is only borrowed from it.
    PyErr_Clear();
    Py_XDECREF(repr);
    Py_XDECREF(result);
    Py_XDECREF(module);
    return text;
}

bool ScriptHostEnvironment::run(const std::string& statements)
{
    PyObject* module = PyImport_ImportModule("record");
    PyObject* result = module ? PyRun_String(statements.c_str(), Py_file_input, PyModule_GetDict(module),
                                             PyModule_GetDict(module))
                              : nullptr;
    const bool ok = result != nullptr;
    PyErr_Clear();
    Py_XDECREF(result);
    Py_XDECREF(module);
    return ok;
}

std::string ScriptHostEnvironment::operatorLine(const std::string& line)
{
    // The operator's own files run with every access bit.
    io::ConsoleAccessScope access(-1, io.console);
    std::string result;
    const int code = io.console->handleCommand(line, result, -1);
    return code == io::CRError ? "error: " + result : result;
}

std::vector<std::string> ScriptHostEnvironment::takeLog()
{
    std::vector<std::string> lines;
    lines.swap(g_pythonTestLog);
    return lines;
}

} // namespace pythontest

// The interpreter keeps some of its own start-up allocations across a
// finalisation (its import machinery); they are the interpreter's, not the
// host's, so the leak checker leaves them out. Our own code is still checked.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libpython3.11.so\n";
}
