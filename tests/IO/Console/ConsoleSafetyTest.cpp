// What scripts and typed lines cannot do to the server: run for ever, eat
// the memory, or plant scripts through redirections; the access of scripts
// the program runs itself; and condition lines that hold a redirection.

#include "ConsoleTestSupport.h"

#include "IO/Console/ConsoleBinding.h"
#include "Platform/Signals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace io::test {
namespace {

// A script line defining v_x as 16 characters, and lines doubling it.
std::string doublingLines(int doublings)
{
    std::string text = "var v_x = 0123456789abcdef\n";
    for (int i = 0; i < doublings; ++i)
        text += "echo v_x v_x -> v_x\n";
    return text;
}

// --- bounded work ------------------------------------------------------------------

TEST(ConsoleSafety, RecursionPastTheNestingLimitStopsTheWholeRunWithOneError)
{
    ConsoleHarness h;
    // Each level would go on after its include: the run stops instead.
    writeFile(h.writeFolder() + "/self.inc", "include self.inc\necho after\n");
    writeFile(h.writeFolder() + "/top.con", "include self.inc\necho top done\n");
    std::string result;
    EXPECT_FALSE(h.console.run("top.con", nullptr, 0, result));
    EXPECT_EQ(result, "Scripts nested too deep, the max depth is 64!");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{
                                "log: self.inc(1): Scripts nested too deep, the max depth is 64! Stopped the run "
                                "of top.con.",
                            }));
    EXPECT_EQ(h.console.getDepth(), 0);
    EXPECT_EQ(h.console.getCurrentFile(), "");

    // A file that includes itself twice stops as soon: one error, typed or run.
    writeFile(h.writeFolder() + "/twice.inc", "include twice.inc\ninclude twice.inc\n");
    h.transcript.clear();
    h.console.setAccessMask(2);
    std::string out;
    h.console.execute("include twice.inc\n", out, false, true, false, false, false);
    EXPECT_EQ(h.transcript, (std::vector<std::string>{
                                "log: twice.inc(1): Scripts nested too deep, the max depth is 64! Stopped the run "
                                "of twice.inc.",
                                "Error: Scripts nested too deep, the max depth is 64!",
                            }));

    // The next run starts afresh, and recursion within the limit works.
    writeFile(h.writeFolder() + "/count.con", "if v_arg1 != xxxx\n  echo v_arg1\n  var v_next\n"
                                              "  echo v_arg1 x -> v_next\n  run count.con v_next\nendIf\n");
    h.transcript.clear();
    const std::string start = "x";
    EXPECT_TRUE(h.console.run("count.con", &start, 1, result));
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"Echo: x", "Echo: xx", "Echo: xxx"}));
}

TEST(ConsoleSafety, LinesThatRunThemselvesThroughACommandStop)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/echo.con", "var v_line = \"User.forward v_line\"\nUser.forward v_line\necho after\n");
    std::string result;
    EXPECT_FALSE(h.console.run("echo.con", nullptr, 0, result));
    EXPECT_EQ(result, "Lines nested too deep, the max depth is 128!");
    EXPECT_EQ(h.transcript,
              (std::vector<std::string>{"log: echo.con(2): Lines nested too deep, the max depth is 128! Stopped the "
                                        "run of echo.con."}));
}

// Ten files, each including the next ten times: 10^10 lines without ever
// nesting deeply.
void writeFanOut(ConsoleHarness& h)
{
    for (int i = 0; i < 10; ++i) {
        std::string text = "echo level" + std::to_string(i) + "\n";
        if (i < 9)
            for (int n = 0; n < 10; ++n)
                text += "include fan" + std::to_string(i + 1) + ".inc\n";
        writeFile(h.writeFolder() + "/fan" + std::to_string(i) + ".inc", text);
    }
}

TEST(ConsoleSafety, ARunStopsAtItsLineBudgetWithOneErrorNamingTheScript)
{
    ConsoleHarness h;
    writeFanOut(h);
    writeFile(h.writeFolder() + "/fan.con", "include fan0.inc\necho not reached\n");
    h.console.setRunBudget(1000, OldConsole::kDefaultTextBudget);
    h.console.setPrintEchoes(false);
    std::string result;
    EXPECT_FALSE(h.console.run("fan.con", nullptr, 0, result));
    EXPECT_EQ(result, "Script run too long, the max no of lines is 1000!");
    ASSERT_EQ(h.logs.size(), 1u);
    // Each script started counts as 100 lines: the budget runs out on the
    // way down the first branch, at the first line of fan8.inc.
    EXPECT_EQ(h.logs[0], "fan8.inc(1): Script run too long, the max no of lines is 1000! Stopped the run of fan.con.");
    EXPECT_EQ(h.console.getDepth(), 0);

    // A run's budget is its own: the next run has all of it.
    writeFile(h.writeFolder() + "/small.con", "var v_a = 1\nv_result = v_a\n");
    EXPECT_TRUE(h.console.run("small.con", nullptr, 0, result));
    EXPECT_EQ(result, "1");

    // Lines that a command runs count for the run of the line that called it.
    h.logs.clear();
    // Two lines, the script (as 100 lines), and three of its lines.
    h.console.setRunBudget(105, OldConsole::kDefaultTextBudget);
    writeFile(h.writeFolder() + "/five.inc", "echo 1\necho 2\necho 3\necho 4\n");
    std::string out;
    h.console.execute("User.forward \"include five.inc\"\n", out, false, false, false, false, false);
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_EQ(h.logs[0], "five.inc(4): Script run too long, the max no of lines is 105! Stopped the run of five.inc.");
}

TEST(ConsoleSafety, ARunStopsAtItsTextBudget)
{
    ConsoleHarness h;
    // Lines that handle big values cost what they handle.
    writeFile(h.writeFolder() + "/heavy.con", doublingLines(10) + "include heavy.inc\n");
    writeFile(h.writeFolder() + "/heavy.inc",
              "echo v_x v_x v_x v_x v_x v_x v_x v_x v_x v_x v_x v_x v_x\ninclude heavy.inc\ninclude heavy.inc\n");
    h.console.setRunBudget(OldConsole::kDefaultLineBudget, 10 << 20);
    h.console.setPrintEchoes(false);
    std::string result;
    EXPECT_FALSE(h.console.run("heavy.con", nullptr, 0, result));
    EXPECT_EQ(result, "Script run too long, the max no of characters handled is 10485760!");
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_NE(h.logs[0].find("Script run too long, the max no of characters handled is 10485760! Stopped the run "
                             "of heavy.con."),
              std::string::npos);
}

TEST(ConsoleSafety, AQuitRequestStopsARunningScriptBetweenLines)
{
    ConsoleHarness h;
    ConsoleMethodList quitter;
    ConsoleCommandBuilder(quitter).object("Quit", 2).method("signal", +[]() { std::raise(SIGTERM); });
    h.objects.registerMethods(quitter);
    platform::installQuitSignals();
    writeFile(h.writeFolder() + "/quit.inc", "echo before\nQuit.signal\necho after\n");
    writeFile(h.writeFolder() + "/quit.con", "include quit.inc\necho caller after\n");
    std::string result;
    EXPECT_FALSE(h.console.run("quit.con", nullptr, 0, result));
    // Lines outside scripts still run (the program's own shutdown may need
    // them).
    std::string out;
    h.console.execute("echo typed\n", out, false, false, false, false, false);
    const bool signalled = platform::quitSignalled();
    platform::clearQuitSignal();
    h.objects.unregisterMethods(quitter);
    EXPECT_TRUE(signalled);
    EXPECT_EQ(result, "Script stopped, the program quits!");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{
                                "Echo: before",
                                "log: quit.inc(3): Script stopped, the program quits! Stopped the run of quit.con.",
                                "Echo: typed",
                            }));
    EXPECT_EQ(out, "typed");
}

// --- bounded memory ------------------------------------------------------------------

TEST(ConsoleSafety, AVariableHoldsAtMostOneMebibyteAndKeepsItsValueWhenALineWouldPassIt)
{
    ConsoleHarness h;
    // 16 characters doubled 16 times: exactly 1 MiB; once more is refused.
    std::string text = doublingLines(17);
    text += "var v_big = v_x\n"
            "Test.concat v_x a -> v_big\n"
            "v_big = \"short\"\n"
            "echo v_x v_x\n"
            "v_result = v_x\n";
    writeFile(h.writeFolder() + "/grow.con", text);
    h.console.setPrintEchoes(false);
    std::string result;
    ASSERT_TRUE(h.console.run("grow.con", nullptr, 0, result));
    EXPECT_EQ(result.size(), std::size_t(1) << 20);
    EXPECT_EQ(h.logs, (std::vector<std::string>{
                          "grow.con(18): Value too long, the max no of characters is 1048576! [echo]",
                          "grow.con(20): Value too long, the max no of characters is 1048576! [Test.concat]",
                      }));

    // A printed result is whole; the capture and the assignment keep the old
    // value; v_result and a run's capture are held to the same size.
    h.logs.clear();
    h.console.setPrintEchoes(true);
    h.transcript.clear();
    writeFile(h.writeFolder() + "/print.con",
              doublingLines(15) + "echo v_x v_x\nrun double.con v_x -> v_x\nv_result = v_x\n");
    writeFile(h.writeFolder() + "/double.con", "v_result = v_arg1\necho v_arg1 v_arg1 v_arg1 -> v_result\n");
    ASSERT_TRUE(h.console.run("print.con", nullptr, 0, result));
    EXPECT_EQ(result.size(), std::size_t(1) << 19);
    ASSERT_EQ(h.transcript.size(), 2u);
    EXPECT_EQ(h.transcript[0].size(), (std::size_t(1) << 20) + 6);
    EXPECT_EQ(h.transcript[1], "log: double.con(2): Value too long, the max no of characters is 1048576! [echo]");
}

TEST(ConsoleSafety, AllVariablesTogetherHoldNoMoreThanTheirLimit)
{
    ConsoleHarness h;
    // As the defaults of 1 MiB and 64 MiB, at a smaller scale.
    h.console.setValueLimits(1024, 64 * 1024);
    std::string text = doublingLines(6);
    for (int i = 0; i < 70; ++i)
        text += "var v_" + std::to_string(i) + " = v_x\n";
    text += "const c_big = v_x\nv_0 = \"\"\nvar v_last = v_x\n";
    writeFile(h.writeFolder() + "/many.con", text);
    std::string result;
    ASSERT_TRUE(h.console.run("many.con", nullptr, 0, result));
    // v_x and 62 copies fit: 63 KiB and the names, arguments and v_result.
    ASSERT_EQ(h.logs.size(), 9u);
    EXPECT_EQ(h.logs[0], "many.con(70): Too much text in variables, the max no of characters is 65536! [var]");
    EXPECT_EQ(h.logs[8], "many.con(78): Too much text in variables, the max no of characters is 65536! [const]");
    // Freeing one makes room for another; a script's variables go with it.
    EXPECT_EQ(h.console.listVariables("v_"), "");
    EXPECT_TRUE(h.console.run("many.con", nullptr, 0, result));
    EXPECT_EQ(h.logs.size(), 18u);
}

TEST(ConsoleSafety, ARunWritesAtMostAThousandErrorLinesAndOneCount)
{
    ConsoleHarness h;
    // 600 includes of a file of failing lines: every line differs by its
    // line number, so the collapse of equal lines does not merge them.
    std::string lines;
    for (int i = 0; i < 20; ++i)
        lines += "Unknown.thing " + std::to_string(i) + "\n";
    writeFile(h.writeFolder() + "/fail.inc", lines);
    std::string top;
    for (int i = 0; i < 600; ++i)
        top += "include fail.inc\n";
    writeFile(h.writeFolder() + "/flood.con", top);
    std::string result;
    EXPECT_TRUE(h.console.run("flood.con", nullptr, 0, result));
    ASSERT_EQ(h.logs.size(), 1001u);
    EXPECT_EQ(h.logs[999].rfind("fail.inc(20): Unknown object or method!", 0), 0u) << h.logs[999];
    EXPECT_EQ(h.logs[1000], "11000 further errors in the run of flood.con");

    // The next run writes its own errors again.
    h.logs.clear();
    EXPECT_TRUE(h.console.run("fail.inc", nullptr, 0, result));
    EXPECT_EQ(h.logs.size(), 20u);
}

// --- access --------------------------------------------------------------------------

TEST(ConsoleSafety, ALineWithoutScriptAccessCannotRedirectIntoScriptsOrExistingFiles)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/Init.con", "rem the mod's own\n");
    writeFile(h.writeFolder() + "/notes.txt", "kept\n");
    struct Case {
        const char* line;
        const char* printed;
    };
    const Case cases[] = {
        {"v_x > Init.con", "Error: Unauthorised redirection to Init.con, a script file!"},
        {"v_x > new.CON", "Error: Unauthorised redirection to new.CON, a script file!"},
        {"v_x >> Init.con", "Error: Unauthorised redirection to Init.con, a script file!"},
        {"v_x > Settings/x.inc", "Error: Unauthorised redirection to Settings/x.inc, a script file!"},
        {"v_x > a.tweak", "Error: Unauthorised redirection to a.tweak, a script file!"},
        {"v_x > game.py", "Error: Unauthorised redirection to game.py, a script file!"},
        {"User.ping > notes.txt", "Error: Unauthorised redirection to notes.txt, the file exists!"},
        // In the read-only folders of the search path.
        {"User.ping > commands.out", "Error: Unauthorised redirection to commands.out, the file exists!"},
        // Spellings the file manager opens as the same file: the tests look
        // at the name it opens, not at the text after the last separator.
        {"v_x >> Init.con/", "Error: Unauthorised redirection to Init.con/, a script file!"},
        {"v_x >> Init.con\\", "Error: Unauthorised redirection to Init.con\\, a script file!"},
        {"v_x >> Init.con/.", "Error: Unauthorised redirection to Init.con/., a script file!"},
        {"v_x >> .//INIT.con//", "Error: Unauthorised redirection to .//INIT.con//, a script file!"},
        {"v_x >> Settings//Usersettings.CON/.", "Error: Unauthorised redirection to Settings//Usersettings.CON/., a "
                                                 "script file!"},
        {"v_x >> Settings\\x.tweak\\.\\", "Error: Unauthorised redirection to Settings\\x.tweak\\.\\, a script file!"},
        {"User.ping > notes.txt/", "Error: Unauthorised redirection to notes.txt/, the file exists!"},
        {"User.ping > ./notes.txt/.", "Error: Unauthorised redirection to ./notes.txt/., the file exists!"},
        {"User.ping > commands.out//", "Error: Unauthorised redirection to commands.out//, the file exists!"},
    };
    h.type("var v_x = \"Vars.set a b\"");
    for (const Case& c : cases) {
        h.transcript.clear();
        h.type(c.line);
        EXPECT_EQ(h.transcript, (std::vector<std::string>{std::string("> ") + c.line, c.printed})) << c.line;
    }
    EXPECT_EQ(h.readWritten("Init.con"), "rem the mod's own\n");
    EXPECT_EQ(h.readWritten("notes.txt"), "kept\n");
    EXPECT_TRUE(h.files->m_writes.empty());

    // A new file, and appending to a file that is not a script, are allowed.
    h.type("User.ping > fresh.txt");
    h.type("User.ping >> notes.txt");
    EXPECT_EQ(h.readWritten("fresh.txt"), "pong");
    EXPECT_EQ(h.readWritten("notes.txt"), "kept\npong");
    // Written under the name that was checked; a name that is nothing but
    // separators names no file.
    h.type("User.ping >> ./notes.txt//");
    EXPECT_EQ(h.readWritten("notes.txt"), "kept\npongpong");
    h.transcript.clear();
    h.type("User.ping > ./");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"> User.ping > ./", "Failed to open file for writing: ./"}));

    // A script that a typed line names runs with the line's access, its
    // redirections too; a script run by the program may write scripts.
    writeFile(h.writeFolder() + "/plant.inc", "User.ping > planted.con\n");
    h.transcript.clear();
    h.type("include plant.inc");
    ASSERT_EQ(h.transcript.size(), 2u);
    EXPECT_EQ(h.transcript[1],
              "log: plant.inc(1): Unauthorised redirection to planted.con, a script file! [User.ping]");
    EXPECT_FALSE(std::filesystem::exists(h.writeFolder() + "/planted.con"));
    EXPECT_TRUE(h.console.include("plant.inc"));
    EXPECT_EQ(h.readWritten("planted.con"), "pong");
}

TEST(ConsoleSafety, ScriptsTheProgramRunsByItsOwnNamesHaveFullAccess)
{
    ConsoleHarness h;
    ConsoleMethodList program;
    // An end-user command that runs a script of the program's own, as the
    // demo commands run their camera scripts.
    ConsoleCommandBuilder(program).object("Own", 1).method("start", +[]() -> std::string {
        std::string result;
        g_activeMethodConsole->run("Settings/own.con", result);
        return result;
    });
    h.objects.registerMethods(program);
    writeFile(h.writeFolder() + "/Settings/own.con", "Admin.secret -> v_result\n");
    h.transcript.clear();
    h.type("Own.start");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"> Own.start", "secret"}));

    // What the typed line names keeps the line's access: a script it names,
    // and text it forwards.
    h.transcript.clear();
    h.type("include Settings/own.con");
    h.type("User.forward Admin.secret");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{
                                "> include Settings/own.con",
                                "log: Settings/own.con(1): Unauthorised method! [Admin.secret]",
                                "> User.forward Admin.secret",
                                "Unauthorised method!",
                            }));
    h.objects.unregisterMethods(program);
}

// --- conditions ------------------------------------------------------------------------

TEST(ConsoleSafety, ConditionLinesWithARedirectionWarnWithFileAndLine)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/cond.con", "if 2 > 5\nelseIf 1 >= 0\nendIf\nif 0\n  if 3 > 1\n  endIf\nendIf\n"
                                             "beginRem\nif 2 > 5\nendRem\nif 2 greaterThan 5\nendIf\n");
    ASSERT_TRUE(h.runScript("cond.con"));
    const std::string advice = " line starts a redirection, it does not compare; use greaterThan or "
                               "greaterOrEqualThan";
    EXPECT_EQ(h.logs, (std::vector<std::string>{
                          "cond.con(1): Warning: the \">\" of this \"if\"" + advice,
                          "cond.con(2): Warning: the \">\" of this \"elseIf\"" + advice,
                          "cond.con(5): Warning: the \">\" of this \"if\"" + advice,
                      }));
}

} // namespace
} // namespace io::test
