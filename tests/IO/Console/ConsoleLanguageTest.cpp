// Interpreter behaviour beyond the fixtures: line limits, forwarding, line
// numbers, nesting limits, access masks of scripts, relative paths, lists of
// names, constants and the flags that steer printing.

#include "ConsoleTestSupport.h"

#include "Core/EventManager.h"
#include "IO/Console/ConsoleBinding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace io::test {
namespace {

// Drives a whole console through ConsoleHarness, by typed lines, by execute and by script files
// written to its folder, and compares what comes back. Results are watched in three places: the
// text returned to the caller, the transcript of printed lines and the log. Harness switches stand
// in for mounts, archives, false stream sizes and failed commits. Several tests reuse one harness
// for consecutive cases, so they clear the transcript or log in between.
std::string typedLine(ConsoleHarness& h, const std::string& line)
{
    h.transcript.clear();
    h.type(line);
    std::string out;
    // Entry 0 is skipped, so callers compare only the lines that follow the first one typing
    // produces.
    for (std::size_t i = 1; i < h.transcript.size(); ++i)
        out += h.transcript[i] + "\n";
    return out;
}

TEST(ConsoleLanguage, LinesLongerThan1023CharactersAreRefused)
{
    ConsoleHarness h;
    std::string out;
    // The prefix "echo " has 5 characters, so 5 + 1018 = 1023 is the longest line still accepted.
    const std::string fits = "echo " + std::string(1018, 'a');
    h.console.execute(fits + "\n", out, false, true, false, false, false);
    EXPECT_EQ(out, std::string(1018, 'a'));
    out.clear();
    // "Test.value 5 " has 13 characters, so 13 + 1011 = 1024 is one too many. Trailing spaces
    // count towards the limit although they add nothing to the command.
    h.console.execute("Test.value 5 " + std::string(1011, ' ') + "\n", out, false, true, false, false, false);
    EXPECT_EQ(out, "Line too long, the max no of characters is 1023!");
    // The value stays 0 because a long line is refused as a whole. Cutting it to 1023 characters
    // would still have run the command and stored 5.
    EXPECT_EQ(testState().value, 0);
    EXPECT_EQ(h.transcript.back(), "Error: Line too long, the max no of characters is 1023!");
    // A carriage return before the line end does not count.
    out.clear();
    h.console.execute(fits + "\r\n", out, false, false, false, false, false);
    EXPECT_EQ(out, std::string(1018, 'a'));
}

// Records each event as category/id:text. The data pointer is read as a zero-terminated string, so
// this handler may only listen to a channel whose events carry text.
struct RconListener : core::IEventHandler {
    void handleEvent(int category, int eventId, core::Event*, void* data) override
    {
        seen.push_back(std::to_string(category) + "/" + std::to_string(eventId) + ":" + static_cast<const char*>(data));
    }
    std::vector<std::string> seen;
};

// An event manager of its own with a listener on the rcon channel.
struct RconCapture {
    // Allocated with new and given up through release() in the destructor; it is never deleted
    // directly.
    core::EventManager* events = new core::EventManager();
    RconListener listener;
    RconCapture()
    {
        events->registerEventHandler(6, &listener, 0);
        core::g_eventManager = events;
    }
    // The global pointer is cleared first, so nothing can reach the manager through it during
    // teardown. The listener is taken out before release() because it is a member of this object
    // and dies with it.
    ~RconCapture()
    {
        core::g_eventManager = nullptr;
        events->unregisterEventHandler(6, &listener);
        events->release();
    }
};

TEST(ConsoleLanguage, RconLinesAreForwardedNotInterpreted)
{
    ConsoleHarness h;
    RconCapture rcon;
    std::string out;
    h.console.execute("rcon Admin.secret x\nrcon\nrcon \n", out, false, true, false, false, false);
    // A bare "rcon" is a syntax error and sends nothing, but "rcon " with a space forwards an
    // empty text. The output joins three results with line ends: empty, "Wrong syntax!", empty.
    EXPECT_EQ(rcon.listener.seen, (std::vector<std::string>{"6/18:Admin.secret x", "6/18:"}));
    EXPECT_EQ(out, "\nWrong syntax!\n");
}

TEST(ConsoleLanguage, OnlyExecutedRconLinesAreForwarded)
{
    ConsoleHarness h;
    RconCapture rcon;
    // Each rcon line sits in a different kind of skipped or executed block. The return inside
    // rcon.inc also ends the script that included it, so "rcon after the include" is not forwarded
    // either. Only "first" and "in the else" remain.
    writeFile(h.writeFolder() + "/rcon.con", "rcon first\n"
                                             "beginRem\nrcon in a comment\nendRem\n"
                                             "if 0\nrcon in a branch not taken\nelse\nrcon in the else\nendIf\n"
                                             "if 1\nelseIf 1\nrcon in an elseIf not taken\nendIf\n"
                                             "beginNoExecution\nrcon not executed\nendNoExecution\n"
                                             "include rcon.inc\n"
                                             "rcon after the include\n"
                                             "return\nrcon after return\n");
    writeFile(h.writeFolder() + "/rcon.inc", "return\nrcon after the include's return\n");
    EXPECT_TRUE(h.runScript("rcon.con"));
    EXPECT_EQ(rcon.listener.seen, (std::vector<std::string>{"6/18:first", "6/18:in the else"}));
    EXPECT_EQ(h.logs, std::vector<std::string>{});
}

TEST(ConsoleLanguage, LogNamesTheFileAndLineOfEveryFailingScriptLine)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/lines.con",
              "rem blank lines count\n\n\nNope.cmd\n\r\nrcon x\nTest.value abc\nNope.password hunter2\n");
    ASSERT_TRUE(h.runScript("lines.con"));
    // The arguments of a failing line stay out of the log: they may be secrets.
    EXPECT_EQ(h.logs, (std::vector<std::string>{
                          "lines.con(4): Unknown object or method! [Nope.cmd]",
                          "lines.con(7): Warning: argument 1 of test.value is not a valid int: \"abc\"",
                          "lines.con(8): Unknown object or method! [Nope.password]",
                      }));
    // Typed lines print their errors instead.
    h.logs.clear();
    h.type("Nope.cmd");
    EXPECT_TRUE(h.logs.empty());
}

TEST(ConsoleLanguage, ScriptsThatIncludeThemselvesStop)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/loop.inc", "include loop.inc\n");
    writeFile(h.writeFolder() + "/loop.con", "run loop.con\n");
    std::string result;
    // The failure at the deepest level travels up through all the nested includes, yet the log
    // holds a single entry, not one per level.
    EXPECT_FALSE(h.console.include("loop.inc", result));
    EXPECT_EQ(h.logs, (std::vector<std::string>{
                          "loop.inc(1): Scripts nested too deep, the max depth is 64! Stopped the run of loop.inc.",
                      }));
    h.logs.clear();
    EXPECT_FALSE(h.runScript("loop.con"));
    EXPECT_EQ(h.logs, (std::vector<std::string>{
                          "loop.con(1): Scripts nested too deep, the max depth is 64! Stopped the run of loop.con.",
                      }));
    // Every level entered has to be left again on failure. A depth that stayed raised would make
    // later scripts hit the limit of 64 too early.
    EXPECT_EQ(h.console.getDepth(), 0);
}

TEST(ConsoleLanguage, ScriptAccessMaskFollowsMountsArchivesAndNesting)
{
    ConsoleHarness h;
    // A script line of a command that executes lines without script mode runs
    // with the console's mask: 1 for a loose script while archives are mounted.
    writeFile(h.writeFolder() + "/mask.con",
              "var v_r\nUser.forward Admin.secret -> v_r\necho v_r\nArchive.only -> v_r\necho v_r\n");
    // The refused Archive.only does not write to v_r, so the second echo still shows "secret" from
    // the earlier capture.
    ASSERT_TRUE(h.runScript("mask.con"));
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"Echo: secret", "log: mask.con(4): Unauthorised method! [Archive.only]", "Echo: secret"}));

    h.transcript.clear();
    h.files->m_hasMounts = true;
    ASSERT_TRUE(h.runScript("mask.con"));
    // The inner line is now refused, but User.forward itself succeeds and returns the refusal as
    // its result, which is why the text is captured and echoed instead of logged.
    EXPECT_EQ(h.transcript.front(), "Echo: Unauthorised method!");
    // The lower mask applies only while the script runs; afterwards the console is back at 2.
    EXPECT_EQ(h.console.getAccessMask(), 2);

    h.transcript.clear();
    // With mounts still present, runNested lets the loose script reach Admin.secret, where
    // runScript did not.
    EXPECT_TRUE(h.console.runNested("mask.con"));
    EXPECT_EQ(h.transcript.front(), "Echo: secret");

    // Served by an archive: full access, and commands of mask 4 are allowed.
    h.transcript.clear();
    h.files->m_servedFromArchive = true;
    ASSERT_TRUE(h.runScript("mask.con"));
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"Echo: secret", "Echo: archive"}));
}

TEST(ConsoleLanguage, RunResultsAndFailuresReachTheCaller)
{
    ConsoleHarness h;
    // v_arg2 is the second argument, args[1], so the run yields "b". The name "result" is passed
    // without an extension and .con is added.
    writeFile(h.writeFolder() + "/result.con", "v_result = v_arg2\n");
    writeFile(h.writeFolder() + "/empty.con", "");
    std::string result = "untouched";
    const std::string args[] = {"a", "b"};
    EXPECT_TRUE(h.console.run("result", args, 2, result));
    EXPECT_EQ(result, "b");
    result = "untouched";
    EXPECT_TRUE(h.console.run("empty.con", nullptr, 0, result));
    // A successful run that sets no v_result leaves the caller's string as it was, so callers must
    // not take old text for a result.
    EXPECT_EQ(result, "untouched");
    EXPECT_FALSE(h.console.run("absent", nullptr, 0, result));
    EXPECT_EQ(result, "Could not open file: absent.con!");

    // Typed with full access: a failing run prints nothing, a failing
    // include prints its message.
    std::string out;
    h.transcript.clear();
    // The two commands add different extensions, .con for run and .inc for include. Both messages
    // reach the output string, whatever is printed, and they follow each other without a line end.
    h.console.execute("run absent\ninclude absent\n", out, false, true, false, false, false);
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"Error: Could not open file: absent.inc!"}));
    EXPECT_EQ(out, "Could not open file: absent.con!Could not open file: absent.inc!");
}

TEST(ConsoleLanguage, ScriptsAreReadToTheirRealEndWithinACap)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/lie.con", "v_result = ran\n");
    std::string result;
    // A stream that declares more bytes than it holds: nothing runs cut.
    h.files->m_declaredExtra = 100;
    EXPECT_FALSE(h.console.run("lie.con", nullptr, 0, result));
    EXPECT_EQ(result, "Could not read file: lie.con!");
    // A declared size beyond the cap is refused before anything is read or
    // allocated for it.
    h.files->m_declaredExtra = 0xffffff00u;
    // Both refusals give the same message, so the old text must go or this check could pass
    // without a new one being written.
    result.clear();
    EXPECT_FALSE(h.console.run("lie.con", nullptr, 0, result));
    EXPECT_EQ(result, "Could not read file: lie.con!");
    // Only the oversized script adds a log entry; the stream that ended early was reported through
    // the result alone.
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_NE(h.logs[0].find("lie.con is larger than 32 MB"), std::string::npos) << h.logs[0];
    // The same file then runs normally, so neither failure leaves anything behind in the console.
    h.files->m_declaredExtra = 0;
    EXPECT_TRUE(h.console.run("lie.con", nullptr, 0, result));
    EXPECT_EQ(result, "ran");
}

TEST(ConsoleLanguage, ARedirectionWhoseFileIsNotCommittedIsLogged)
{
    ConsoleHarness h;
    writeFile(h.writeFolder() + "/ok.con", "Test.concat a b > ok.txt\n");
    // The command's result goes to the file named after ">", and the write counts only once the
    // file is committed.
    writeFile(h.writeFolder() + "/lost.con", "Test.concat a b > lost.txt\n");
    std::string result;
    ASSERT_TRUE(h.console.run("ok.con", nullptr, 0, result));
    EXPECT_EQ(h.readWritten("ok.txt"), "a|b");
    EXPECT_TRUE(h.logs.empty());
    h.files->m_failCommits = true;
    // The run still returns true, because the script itself succeeded. The log entry is the only
    // sign here that the file was lost.
    ASSERT_TRUE(h.console.run("lost.con", nullptr, 0, result));
    ASSERT_EQ(h.logs.size(), 1u);
    EXPECT_EQ(h.logs[0], "Could not write all of lost.txt");
}

TEST(ConsoleLanguage, RelativePathsFollowTheRunningScript)
{
    ConsoleHarness h;
    // "run b" is looked up next to the running script, in /sub, while the leading slash in "run
    // /top" starts at the root. The last echo also checks that v_arg1 still belongs to this script
    // after two nested runs.
    writeFile(h.writeFolder() + "/sub/a.con", "run b\nrun /top\necho \"a at \" v_arg1\n");
    writeFile(h.writeFolder() + "/sub/b.con", "echo b\n");
    writeFile(h.writeFolder() + "/top.con", "echo top\n");
    h.console.setUseRelativePaths(true);
    const std::string arg = "x";
    std::string result;
    // Backslashes work as separators, and a leading one starts at the root just as a slash does.
    ASSERT_TRUE(h.console.run("\\sub\\a", &arg, 1, result));
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"Echo: b", "Echo: top", "Echo: a at x"}));
    // The folder of the script must not remain as the working path, or the next relative name
    // would be searched for in /sub.
    EXPECT_EQ(h.console.getWorkingPath(), "");
}

TEST(ConsoleLanguage, ListsShowNamesValuesAndFrames)
{
    ConsoleHarness h;
    h.console.setVariable("v_top", "1");
    h.console.defineConstant("c_Top", "t");
    // The captured name replaces the 2 in v_inner before it is copied to v_result. Both v_inner
    // and c_in belong to the script's frame and are gone from the lists once it ends.
    writeFile(h.writeFolder() + "/list.con",
              "var v_inner = 2\nconst c_in = 3\nTest.name listed\nTest.name -> v_inner\nv_result = v_inner\n");
    std::string result;
    ASSERT_TRUE(h.console.run("list.con", nullptr, 0, result));
    EXPECT_EQ(result, "listed");
    // The filter ignores case and matches the start of the name.
    EXPECT_EQ(h.console.listVariables("V_T"), "v_top 1\n");
    EXPECT_EQ(h.console.listConstants(""), "c_Top t\n");

    // While a script runs, entries of its frame carry the frame number.
    std::string listed;
    ConsoleMethodList lister;
    // A function pointer cannot capture the harness, so the command finds its console through
    // g_activeMethodConsole. The unary plus turns the lambda into that pointer.
    ConsoleCommandBuilder(lister).object("List", 2).method("all", +[]() -> std::string {
        return g_activeMethodConsole->listVariables("v_") + g_activeMethodConsole->listConstants("c_");
    });
    h.objects.registerMethods(lister);
    writeFile(h.writeFolder() + "/frames.con", "var v_a = 1\nconst c_b = 2\nList.all -> v_result\n");
    ASSERT_TRUE(h.console.run("frames.con", nullptr, 0, listed));
    // v_top and c_Top lie outside the script and carry no number; the rest belong to frame 1. An
    // unset argument has an empty value, which leaves two spaces before "(1)". v_noArg is 0
    // because the script got no arguments.
    EXPECT_EQ(listed, "v_top 1\nv_a 1 (1)\nv_arg1  (1)\nv_arg2  (1)\nv_arg3  (1)\nv_arg4  (1)\nv_arg5  (1)\n"
                      "v_arg6  (1)\nv_arg7  (1)\nv_arg8  (1)\nv_noArg 0 (1)\nv_result  (1)\nc_Top t\nc_b 2 (1)\n");
    // The list is declared after the harness and so is destroyed before it. Without this call the
    // registry would outlive the commands it refers to.
    h.objects.unregisterMethods(lister);
}

TEST(ConsoleLanguage, ArgumentsAndCapturesKeepTheirWrittenNamesFromLineToLine)
{
    // The same argument slots hold a variable's value on one line and a
    // plain or quoted word on the next; the capture names the variable as
    // written, in any case.
    ConsoleHarness h;
    ConsoleMethodList joiner;
    ConsoleCommandBuilder(joiner).object("Join", 2).method(
        "three", +[](const std::string& a, const std::string& b, const std::string& c) {
            return a + "|" + b + "|" + c;
        });
    h.objects.registerMethods(joiner);
    // The first call gives "1|2|plain". The second puts "1|2|plain|q r|1" into v_a, although the
    // line spells it V_A. The third surrounds that with "plain" and 2, giving "plain|1|2|plain|q
    // r|1|2".
    writeFile(h.writeFolder() + "/join.con", "var v_a = 1\nconst C_b = 2\nvar v_out\n"
                                             "Join.three V_a c_b plain -> v_out\n"
                                             "Join.three v_out \"q r\" v_A -> V_A\n"
                                             "Join.three plain v_a c_B -> v_out\n"
                                             "v_result = v_out\n");
    std::string result;
    ASSERT_TRUE(h.console.run("join.con", nullptr, 0, result));
    EXPECT_EQ(result, "plain|1|2|plain|q r|1|2");
}

TEST(ConsoleLanguage, ConstantsDefinedByModules)
{
    ConsoleHarness h;
    EXPECT_TRUE(defineConsoleConstant("C_Mode", "fast"));
    // A second definition is refused and keeps "fast". The next name is refused because it lacks
    // the c_ prefix.
    EXPECT_FALSE(defineConsoleConstant("C_Mode", "slow"));
    EXPECT_FALSE(defineConsoleConstant("mode", "x"));
    EXPECT_TRUE(registerConsoleConstant("c_int", -3));
    EXPECT_TRUE(defineConsoleIntConstant("c_u32", 4000000000u));
    EXPECT_TRUE(defineConsoleFloatConstant("c_float", 0.005f));
    // The list is sorted without regard to case, so C_Mode stands between c_int and c_u32 under
    // its original spelling. 4000000000 exceeds a signed 32-bit int and must not appear negative.
    EXPECT_EQ(h.console.listConstants(""), "c_float 0.005\nc_int -3\nC_Mode fast\nc_u32 4000000000\n");
    std::string result;
    EXPECT_EQ(h.line("c_mode", result), CRExecuted);
    EXPECT_EQ(result, "fast");
}

// Returning true consumes the line before it is interpreted. The last test demands that the text
// ends exactly at the given length, so a line handed over with its line end still attached would
// not match.
bool consumeHash(const char* text, int length) { return length > 0 && text[0] == '#' && text[length] == 0; }

TEST(ConsoleLanguage, FilterEchoFlagsAndQuit)
{
    ConsoleHarness h;
    h.console.setCommandFilter(&consumeHash);
    std::string out;
    h.console.execute("#anything at all\n", out, false, true, false, false, false);
    EXPECT_TRUE(h.transcript.empty());
    h.console.setCommandFilter(nullptr);

    writeFile(h.writeFolder() + "/echo.con", "echo quiet\n");
    h.console.setPrintEchoes(false);
    EXPECT_TRUE(h.runScript("echo.con"));
    EXPECT_TRUE(h.transcript.empty());
    // Results that are printed still show echoes; silent ones do not.
    h.console.execute("echo shown\n", out, false, true, false, true, false);
    h.console.setPrintEchoes(true);
    // Echoes are switched on again here, so it is the second flag of execute, false in this call,
    // that keeps the line silent.
    h.console.execute("echo hidden\n", out, false, false, false, true, false);
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"Echo: shown"}));

    EXPECT_EQ(typedLine(h, "quit"), "quit callback\n*** Game will exit! ***\n");
    EXPECT_EQ(typedLine(h, "User.greet bob 2"), "hi bob;hi bob;\n");

    std::vector<std::string> results;
    // Each line gets its own result in the same order, and a failing line puts its message there
    // without stopping the batch.
    h.console.executeLines({"User.ping", "Admin.secret", "nothing"}, results, false, false, false);
    EXPECT_EQ(results, (std::vector<std::string>{"pong", "secret", "Wrong syntax!"}));
}

TEST(ConsoleLanguage, CommandsSeeTheConsoleThatRunsThem)
{
    ConsoleHarness h;
    // Shares the harness's commands but has its own output, so a command that printed to the wrong
    // console would show up in the harness transcript.
    OldConsole other(&h.objects);
    std::string out;
    other.execute("Test.say hello\n", out, false, false, false, false, false);
    EXPECT_EQ(g_activeMethodConsole, &other);
    EXPECT_TRUE(h.transcript.empty());
    std::vector<std::string> lines;
    other.getVisibleLines(3, lines);
    EXPECT_EQ(lines[0], "said: hello");
    // The global still points at the local console after execute. It is set back before that
    // console is destroyed at the end of the test, which would leave the pointer dangling.
    g_activeMethodConsole = &h.console;
}

} // namespace
} // namespace io::test
