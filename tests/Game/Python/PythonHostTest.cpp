// The script host's core: its start, the search path, the administration and
// game-mode modules, the per-frame update, the shutdown and restarts, and the
// console object pythonHost.
#include "Game/Python/PythonApi.h"

#include "PythonTestSupport.h"

#include "Core/SettingsRepository.h"

#include <gtest/gtest.h>

namespace pythontest {
namespace {

// Matches a part of a line, so callers can leave out prefixes and the traceback that follows a
// message.
bool pythonHostTestLogHas(const std::vector<std::string>& lines, const std::string& text)
{
    for (const std::string& line : lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

TEST(PythonHostTest, StartsWithQv7AndTheHostModule)
{
    ScriptHostEnvironment env;
    ASSERT_TRUE(env.start());
    EXPECT_TRUE(env.host.isEnabled());
    EXPECT_FALSE(env.start()) << "a second start while enabled";
    EXPECT_EQ(env.eval("__import__('qv7').initialised"), "1");
    // Python lists a module here only if it was in the built-in table before the interpreter was
    // initialised, so the host must register its module ahead of that step.
    EXPECT_EQ(env.eval("'host' in __import__('sys').builtin_module_names"), "True");
    EXPECT_EQ(env.eval("hasattr(__import__('host'), 'registerHandler')"), "True");
    // Without the site module, the machine's site-packages folders are not added to the search
    // path.
    EXPECT_EQ(env.eval("'site' in __import__('sys').modules"), "False");
    // The class Object: no bases but object, an empty dictionary of its own.
    PyObject* objectClass = env.host.getObjectClass();
    ASSERT_NE(objectClass, nullptr);
    EXPECT_TRUE(PyType_Check(objectClass));
    EXPECT_STREQ(reinterpret_cast<PyTypeObject*>(objectClass)->tp_name, "Object");
    // The player conversion function.
    PyObject* player = env.host.getPlayerScriptObject(7);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(PyTuple_Check(player));
    // The conversion hands over a new reference, which the caller must release. The class object
    // above is not released here.
    Py_DECREF(player);
    env.host.callPlayerConvFunc(9);
    // Both entry points reach the same Python function, in call order: 7 from the request for an
    // object, 9 from the call that returns nothing to the test.
    EXPECT_EQ(env.eval("__import__('qv7').converted"), "[7, 9]");
    // The cast picks the overload for a player pointer, as a bare nullptr would not say which is
    // meant. No player becomes None, not a null object.
    EXPECT_EQ(env.host.getPlayerScriptObject(static_cast<world::IPlayer*>(nullptr)), Py_None);
}

TEST(PythonHostTest, SearchPathPutsTheGameFoldersFirst)
{
    struct Case {
        const char* modDirectory;
        std::vector<std::string> expected;
    };
    // An empty mod folder adds no entry, and one equal to the standard folder is not listed twice.
    // Another folder goes between "python" and the standard one, with its backslashes turned into
    // slashes.
    const Case cases[] = {
        {"", {"python", "mods/qv7300/python", "admin"}},
        {"mods/qv7300", {"python", "mods/qv7300/python", "admin"}},
        {"mods\\other", {"python", "mods/other/python", "mods/qv7300/python", "admin"}},
        // A quote or a line break changes only the folder's own entry.
        {"mods/it's\n]", {"python", "mods/it's\n]/python", "mods/qv7300/python", "admin"}},
        {"mods/\xff", {"python", "mods/\xff/python", "mods/qv7300/python", "admin"}},
    };
    for (const Case& c : cases) {
        ScriptHostEnvironment env;
        // The setting has to be in place before the start, which builds the path; hence a new
        // environment for each case.
        env.io.repository->setString("GSModDirectory", c.modDirectory);
        ASSERT_TRUE(env.start()) << c.modDirectory;
        PyObject* path = PySys_GetObject("path");
        ASSERT_TRUE(path && PyList_Check(path));
        // More entries than expected must be present, since the standard library's follow the
        // game's. The check also guards the loop below, because PyList_GET_ITEM does not test its
        // index.
        ASSERT_GT(PyList_GET_SIZE(path), static_cast<Py_ssize_t>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            std::string entry;
            // The text is compared byte for byte, so the lone \xff of the last case must survive
            // the way into Python and back.
            ASSERT_TRUE(game::pythonReadText(PyList_GET_ITEM(path, static_cast<Py_ssize_t>(i)), entry));
            EXPECT_EQ(entry, c.expected[i]) << c.modDirectory << " entry " << i;
        }
        // The standard library stays reachable, the 2.3 archive is gone.
        EXPECT_EQ(env.eval("__import__('json').dumps([1])"), "'[1]'");
        EXPECT_EQ(env.eval("any('pylib' in p for p in __import__('sys').path)"), "False");
    }
}

TEST(PythonHostTest, GameModeNamesFollowTheNameRule)
{
    struct Case {
        const char* name;
        bool loaded;
        const char* calls;
    };
    // The fallback to gpm_cq is only for a well-formed name that has no script. A script that
    // exists but lacks init or raises in it makes the load fail, and gpm_cq does not run in its
    // place. Capitals are accepted: GPM_CQ runs the script gpm_cq.
    const Case cases[] = {
        {"GPM_CQ", true, "['gpm_cq init']"},
        {"gpm_ti", true, "['gpm_ti init']"},
        {"gpm_missing", true, "['gpm_cq init']"}, // no script: the fallback
        {"gpm-x", false, "[]"},                    // refused, no fallback
        {"gpm_cq.x", false, "[]"},
        {"", false, "[]"},
        {"gpm_noinit", false, "[]"},
        {"gpm_raises", false, "[]"},
    };
    for (const Case& c : cases) {
        ScriptHostEnvironment env;
        env.write("python/game/gamemodes/gpm_ti.py", "import record\n"
                                                     "def init():\n"
                                                     "    record.calls.append('gpm_ti init')\n");
        env.write("python/game/gamemodes/gpm_noinit.py", "x = 1\n");
        env.write("python/game/gamemodes/gpm_raises.py", "def init():\n    raise RuntimeError('no way')\n");
        ASSERT_TRUE(env.start());
        // Drops the lines written by the start, so that the log read below belongs to the load
        // alone.
        env.takeLog();
        EXPECT_EQ(env.host.loadGameMode(c.name), c.loaded) << c.name;
        EXPECT_EQ(env.eval("calls"), c.calls) << c.name;
        const std::vector<std::string> log = env.takeLog();
        if (std::string(c.name) == "gpm_noinit") {
            EXPECT_TRUE(pythonHostTestLogHas(log, "python game mode gpm_noinit doesn't have an init function"));
        }
        if (std::string(c.name) == "gpm_raises") {
            EXPECT_TRUE(pythonHostTestLogHas(log, "python game mode gpm_raises failed to initialize: "));
            EXPECT_TRUE(pythonHostTestLogHas(log, "RuntimeError: no way"));
        }
        if (std::string(c.name) == "gpm-x") {
            // A refused name is turned down silently, without even an import error in the log.
            EXPECT_TRUE(log.empty());
        }
    }
}

TEST(PythonHostTest, GameModeDeinitRunsAtUnloadAndStaysWhenItFails)
{
    ScriptHostEnvironment env;
    // The function records its call before it may raise, and the length of the list picks the
    // outcome: 1 on the first call, which raises, and 2 on the second, which succeeds.
    env.write("python/game/gamemodes/gpm_flaky.py", "import record\n"
                                                    "def init(): pass\n"
                                                    "def deinit():\n"
                                                    "    record.calls.append('deinit')\n"
                                                    "    if len(record.calls) == 1: raise ValueError('once')\n");
    ASSERT_TRUE(env.start());
    ASSERT_TRUE(env.host.loadGameMode("gpm_flaky"));
    env.takeLog();
    // The failed call keeps the function registered, so the next unload can try again.
    env.host.unloadGameMode();
    EXPECT_TRUE(pythonHostTestLogHas(env.takeLog(), "python game mode failed to deinitialize: "));
    env.host.unloadGameMode(); // tried again
    env.host.unloadGameMode(); // forgotten after success
    // Three unloads but two entries: the first failed, the second succeeded and cleared the
    // function, and the third had nothing to call.
    EXPECT_EQ(env.eval("calls"), "['deinit', 'deinit']");
}

TEST(PythonHostTest, AdministrationModuleNeedsAllThreeFunctions)
{
    ScriptHostEnvironment env;
    // This module lacks update, and its init leaves a trace if it runs. The empty list at the end
    // shows that the three functions are looked up before init is called.
    env.write("python/admin_partial.py", "import record\n"
                                         "def init(): record.calls.append('init')\n"
                                         "def shutdown(): pass\n");
    // All three functions are present here, so the module passes the lookup and fails only in
    // init, with the division by zero.
    env.write("python/admin_badinit.py", "def init(): 1/0\ndef shutdown(): pass\ndef update(): pass\n");
    ASSERT_TRUE(env.start());
    env.takeLog();
    EXPECT_FALSE(env.host.loadAdminModule("admin_partial"));
    EXPECT_FALSE(env.host.loadAdminModule("admin_absent"));
    EXPECT_FALSE(env.host.loadAdminModule("admin_badinit"));
    const std::vector<std::string> log = env.takeLog();
    EXPECT_TRUE(pythonHostTestLogHas(
        log, "admin: admin_partial: you must provide the functions init, shutdown and update -- can't enable admin"));
    EXPECT_TRUE(pythonHostTestLogHas(log, "admin: failed to import admin_absent: "));
    EXPECT_TRUE(pythonHostTestLogHas(log, "admin: admin_badinit: init function failed: "));
    EXPECT_TRUE(pythonHostTestLogHas(log, "ZeroDivisionError"));
    EXPECT_EQ(env.eval("calls"), "[]") << "init of a module without update ran";
}

TEST(PythonHostTest, RaisingAdministrationUpdateIsDroppedButShutdownStillRuns)
{
    ScriptHostEnvironment env;
    // The update records itself before raising, so a further call would show in the list. The
    // shutdown writes a file instead, because the list is gone with the interpreter by the time
    // the test looks.
    env.write("python/admin_sample.py", "import record\n"
                                        "def init(): record.calls.append('init')\n"
                                        "def update():\n"
                                        "    record.calls.append('update')\n"
                                        "    raise KeyError('k')\n"
                                        "def shutdown():\n"
                                        "    open('shutdown.txt', 'w').write('done')\n");
    ASSERT_TRUE(env.start());
    ASSERT_TRUE(env.host.loadAdminModule("admin_sample"));
    env.takeLog();
    // Only the first of the three calls reaches the module; its exception drops the update
    // function, so a broken script does not fail again in later frames.
    env.host.update();
    env.host.update();
    env.host.update();
    EXPECT_EQ(env.eval("calls"), "['init', 'update']");
    const std::vector<std::string> log = env.takeLog();
    // One log entry for three updates, with the whole error text in it. The check below asks for
    // the prefix at position 0, since rfind with a start of 0 can match nowhere else.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].rfind("error: admin update failed: ", 0), 0u) << log[0];
    EXPECT_TRUE(env.host.shutdownScripts());
    EXPECT_FALSE(env.host.isEnabled());
    EXPECT_EQ(env.io.folder.read("shutdown.txt"), "done");
    env.host.update(); // disabled: nothing, and no crash
}

TEST(PythonHostTest, MissingQv7LeavesTheHostDisabled)
{
    ScriptHostEnvironment env;
    // The package raises while it is being imported, so the start fails after the interpreter
    // itself has come up and must leave the host disabled.
    env.write("python/qv7/__init__.py", "raise ImportError('broken package')\n");
    EXPECT_FALSE(env.start());
    EXPECT_FALSE(env.host.isEnabled());
    EXPECT_TRUE(pythonHostTestLogHas(env.takeLog(), "broken package"));
    // The host can still be called while disabled: the load reports failure, and the command and
    // the update return without touching Python.
    EXPECT_FALSE(env.host.loadGameMode("gpm_cq"));
    env.host.dispatchConsoleCommand("x", {"y"});
    env.host.update();
}

TEST(PythonHostTest, ErrorTextIsTheFormattedTraceback)
{
    ScriptHostEnvironment env;
    ASSERT_TRUE(env.start());
    EXPECT_EQ(env.host.getErrorText(), "") << "no error pending";
    PyRun_SimpleString("pass");
    // Run directly through the Python API, the failing code returns null and leaves its exception
    // pending, which is the state getErrorText reads. The new dictionary serves as globals, so f
    // is found when it is called.
    PyObject* result = PyRun_String("def f():\n    return {}['missing']\nf()\n", Py_file_input,
                                    PyDict_New(), nullptr);
    EXPECT_EQ(result, nullptr);
    const std::string text = env.host.getErrorText();
    EXPECT_NE(text.find("Traceback"), std::string::npos) << text;
    EXPECT_NE(text.find("KeyError: 'missing'"), std::string::npos) << text;
    // Reading the text also clears the exception; left pending, it would disturb the next Python
    // call.
    EXPECT_EQ(PyErr_Occurred(), nullptr);
}

TEST(PythonHostTest, ReferencesOfAFinishedRunAreDroppedNotReleased)
{
    ScriptHostEnvironment env;
    ASSERT_TRUE(env.start());
    ASSERT_TRUE(env.host.loadGameMode("gpm_cq"));
    // steal takes over the new reference without adding one, so kept is its only owner when the
    // interpreter ends.
    game::PyRef kept = game::PyRef::steal(PyUnicode_FromString("from the first run"));
    ASSERT_TRUE(kept);
    env.host.shutdownScripts();
    EXPECT_FALSE(kept) << "an object of a finalised interpreter is never handed out";
    ASSERT_TRUE(env.start());
    // A new interpreter does not revive the reference: it belongs to the run it was made in, not
    // to whichever one is active.
    EXPECT_FALSE(kept);
    kept.reset(); // dropped, not released into the new interpreter
    // The first run's deinit is gone with it: unloading calls nothing.
    env.host.unloadGameMode();
    EXPECT_EQ(env.eval("calls"), "[]");
    // The package is imported afresh in the second run, so its count stands at 1 and not at 2.
    EXPECT_EQ(env.eval("__import__('qv7').initialised"), "1");
}

TEST(PythonHostTest, ManyRestartsKeepTheHostModuleWorking)
{
    ScriptHostEnvironment env;
    for (int i = 0; i < 5; ++i) {
        // This succeeds only because the round before ended with a shutdown; a start while enabled
        // returns false.
        ASSERT_TRUE(env.start()) << "start " << i;
        ASSERT_TRUE(env.run("import host\n"
                            "def h(name, args): calls.append((name, args))\n"
                            "host.registerHandler('ConsoleSendCommand', h, 1)\n"));
        env.host.dispatchConsoleCommand("round", {std::to_string(i)});
        // One entry, from this round alone: a handler left over from an earlier run would add
        // another or fail, and a surviving list would still hold the older rounds.
        EXPECT_EQ(env.eval("calls"), "[('round', ('" + std::to_string(i) + "',))]");
        EXPECT_TRUE(env.host.shutdownScripts());
    }
}

// Fifty restarts with everything a run can leave behind: handlers, status
// handlers, timers with queued removals, a game-mode deinit, the
// administration functions, and references the test itself keeps. Run under
// the sanitizers, no report may come of it.
TEST(PythonHostTest, FiftyRestartsLeaveNothingBehind)
{
    ScriptHostEnvironment env;
    // The time of 0 makes both timers due at the first update. The first is created and at once
    // queued for removal; the second is passed without a name, so the host must hold its own
    // reference to keep it alive.
    env.write("python/admin_cycle.py", "import host, record\n"
                                       "class T:\n"
                                       "    time, interval, alwaysTrigger = 0, 1, 1\n"
                                       "    def onTrigger(self): record.calls.append('timer')\n"
                                       "def h(*args): record.calls.append(args)\n"
                                       "def init():\n"
                                       "    host.registerHandler('ConsoleSendCommand', h, 1)\n"
                                       "    host.registerGameStatusHandler(h)\n"
                                       "    t = T()\n"
                                       "    host.timer_created(t)\n"
                                       "    host.timer_destroy(t)\n"
                                       "    host.timer_created(T())\n"
                                       "def update(): pass\n"
                                       "def shutdown(): pass\n");
    ASSERT_TRUE(env.start());
    std::vector<game::PyRef> kept;
    for (int cycle = 0; cycle < 50; ++cycle) {
        // Without a map list and settings only the interpreter comes back.
        EXPECT_FALSE(env.host.restartScripts());
        // The false result above concerns the rest of the restart; the old interpreter has been
        // replaced by a running one, which the loads below rely on.
        ASSERT_TRUE(env.host.isEnabled()) << "cycle " << cycle;
        ASSERT_TRUE(env.host.loadGameMode("gpm_cq"));
        ASSERT_TRUE(env.host.loadAdminModule("admin_cycle"));
        // A reference from each cycle is kept on purpose, so the vector soon holds objects of many
        // finished interpreters. Moving them when it grows must not touch those objects either.
        kept.push_back(game::PyRef::steal(PyList_New(3)));
        env.host.dispatchConsoleCommand("cycle", {std::to_string(cycle)});
        env.host.update();
        // The timer queued for removal still fires in the pass that removes it.
        ASSERT_EQ(env.eval("calls"), "['gpm_cq init', ('cycle', ('" + std::to_string(cycle) + "',)), 'timer', 'timer']");
    }
    // The order is deliberate: the references are cleared when the last interpreter is gone too,
    // so dropping them must not release anything.
    env.host.shutdownScripts();
    kept.clear();
}

TEST(PythonHostTest, ConsoleSendCommandReachesTheHandlers)
{
    ScriptHostEnvironment env;
    ASSERT_TRUE(env.start());
    ASSERT_TRUE(env.run("import host\n"
                        "def h(name, args): calls.append((name, args))\n"
                        "host.registerHandler('ConsoleSendCommand', h, 1)\n"));
    // An empty argument between others is kept, while empty ones at the end are cut off: 'blanks'
    // with two of them arrives with no arguments.
    EXPECT_EQ(env.operatorLine("pythonHost.sendCommand sample a \"\" b"), "1");
    env.operatorLine("pythonHost.sendCommand single");
    env.operatorLine("pythonHost.sendCommand blanks \"\" \"\"");
    // Nine words in all, the command name and eight arguments, and none of them is lost.
    env.operatorLine("pythonHost.sendCommand nine 1 2 3 4 5 6 7 8");
    // Access mask 2: not for a line typed at the server console.
    EXPECT_EQ(env.typed("pythonHost.sendCommand typed"), "error: Unauthorised method!");
    // The refused typed line has no entry here, so the access check came before the handlers were
    // called.
    EXPECT_EQ(env.eval("calls"), "[('sample', ('a', '', 'b')), ('single', ()), ('blanks', ()), "
                                 "('nine', ('1', '2', '3', '4', '5', '6', '7', '8'))]");
    // Bytes that are not UTF-8 arrive as surrogates, and go back out unchanged.
    env.host.dispatchConsoleCommand("raw", {"\xff\xfe"});
    // Python's surrogateescape rule maps a byte that cannot be decoded to U+DC00 plus its value,
    // so 0xff becomes U+DCFF. The backslashes are doubled because the repr shows the escapes as
    // text.
    EXPECT_EQ(env.eval("calls[-1]"), "('raw', ('\\udcff\\udcfe',))");
    // Without a game logic reinitialize refuses.
    EXPECT_EQ(env.operatorLine("pythonHost.reinitialize"), "0");
    // The refusal comes before anything is shut down, so the scripts of the current run stay
    // alive.
    EXPECT_TRUE(env.host.isEnabled());
}

} // namespace
} // namespace pythontest
