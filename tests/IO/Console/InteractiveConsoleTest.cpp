// The text console model: output lines, input line, history, paging,
// completion, key translation and control frames.

#include "ConsoleTestSupport.h"

#include "IO/Input/InputFrame.h"
#include "IO/Input/InputNames.h"

#include <gtest/gtest.h>

namespace io::test {
namespace {

std::vector<std::string> visible(OldConsole& console, int rows)
{
    std::vector<std::string> lines;
    console.getVisibleLines(rows, lines);
    return lines;
}

void typeKeys(OldConsole& console, const std::string& text)
{
    for (char c : text)
        console.handleKey(static_cast<unsigned char>(c));
}

TEST(InteractiveConsole, LongLinesWrapAtTheLineWidth)
{
    OldConsole console;
    console.print(std::string(300, 'x'));
    std::vector<std::string> lines = visible(console, 10);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], std::string(129, 'x'));
    EXPECT_EQ(lines[1], " " + std::string(128, 'x'));
    EXPECT_EQ(lines[2], " " + std::string(43, 'x'));
    EXPECT_EQ(lines[3], "> ");

    // A text that fills one line exactly, and empty parts, add nothing more.
    OldConsole exact;
    exact.print(std::string(129, 'y') + "\n\nz\n");
    lines = visible(exact, 10);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "z");

    // The width stays between 1 and 128.
    exact.setLineWidth(500);
    EXPECT_EQ(exact.getLineWidth(), 128);
    exact.setLineWidth(0);
    EXPECT_EQ(exact.getLineWidth(), 1);
    exact.print("abc");
    lines = visible(exact, 10);
    EXPECT_EQ(lines[lines.size() - 3], "ab");
    EXPECT_EQ(lines[lines.size() - 2], " c");
}

TEST(InteractiveConsole, OutputAndHistoryKeepTheirNewestEntries)
{
    OldConsole console;
    console.setOutputBufferSize(3);
    for (int i = 1; i <= 5; ++i)
        console.print("line " + std::to_string(i));
    EXPECT_EQ(visible(console, 10), (std::vector<std::string>{"line 3", "line 4", "line 5", "> "}));
    console.setOutputBufferSize(2);
    EXPECT_EQ(visible(console, 10), (std::vector<std::string>{"line 4", "line 5", "> "}));

    console.setHistorySize(2);
    std::string out;
    console.execute("a\nb\nc\n", out, false, false, true, false, false);
    console.handleKey(CKHistoryUp);
    EXPECT_EQ(console.getInputLine(), "c");
    console.handleKey(CKHistoryUp);
    EXPECT_EQ(console.getInputLine(), "b");
    console.handleKey(CKHistoryUp);
    EXPECT_EQ(console.getInputLine(), "c");
}

TEST(InteractiveConsole, HistoryKeepsRepeatedCommandsOnce)
{
    ConsoleHarness h;
    h.type("User.ping");
    h.type("User.ping");
    h.type("User.level");
    h.type("");
    // History: User.ping, User.level. Up starts at the newest and wraps.
    h.console.handleKey(CKHistoryUp);
    EXPECT_EQ(h.console.getInputLine(), "User.level");
    h.console.handleKey(CKHistoryUp);
    EXPECT_EQ(h.console.getInputLine(), "User.ping");
    h.console.handleKey(CKHistoryUp);
    EXPECT_EQ(h.console.getInputLine(), "User.level");
    h.console.handleKey(CKHistoryDown);
    EXPECT_EQ(h.console.getInputLine(), "User.ping");
    // Any other key starts over from the newest entry.
    h.console.handleKey(CKBackspace);
    h.console.handleKey(CKHistoryUp);
    EXPECT_EQ(h.console.getInputLine(), "User.level");
    // Enter echoes the typed line behind the prompt and prints the result.
    EXPECT_EQ(h.transcript[0], "> User.ping");
    EXPECT_EQ(h.transcript[1], "pong");
}

TEST(InteractiveConsole, PagesScrollBackThroughTheOutput)
{
    OldConsole console;
    for (int i = 1; i <= 100; ++i)
        console.print(std::to_string(i));
    EXPECT_TRUE(console.handleKey(CKPageUp));
    EXPECT_TRUE(console.handleKey(CKPageUp));
    std::vector<std::string> lines = visible(console, 20);
    ASSERT_EQ(lines.size(), 20u);
    // 18 lines ending 16 lines before the newest, the marker, the prompt.
    EXPECT_EQ(lines.front(), "67");
    EXPECT_EQ(lines[17], "84");
    EXPECT_EQ(lines[18], std::string(60, '+'));
    EXPECT_EQ(lines[19], "> ");

    console.handleKey(CKPageDown);
    lines = visible(console, 20);
    EXPECT_EQ(lines[17], "92");
    // Paging stops at the oldest page: 100 lines are 12 pages of 8.
    for (int i = 0; i < 50; ++i)
        console.handleKey(CKPageUp);
    lines = visible(console, 20);
    EXPECT_EQ(lines.front(), "1");
    EXPECT_EQ(lines[17], "18");
    // Any other key goes back to the newest lines.
    EXPECT_FALSE(console.handleKey('a'));
    lines = visible(console, 20);
    EXPECT_EQ(lines[18], "100");
    EXPECT_EQ(lines[19], "> a");

    OldConsole few;
    for (int i = 1; i <= 5; ++i)
        few.print(std::to_string(i));
    few.handleKey(CKPageUp);
    EXPECT_EQ(visible(few, 10), (std::vector<std::string>{"1", "2", "3", "4", "5", "> "}));
}

TEST(InteractiveConsole, InputLineEditing)
{
    OldConsole console;
    typeKeys(console, "abc");
    console.handleKey(CKBackspace);
    EXPECT_EQ(console.getInputLine(), "ab");
    console.handleKey(CKDeleteLine);
    EXPECT_EQ(console.getInputLine(), "");
    console.handleKey(CKBackspace);
    EXPECT_EQ(console.getInputLine(), "");
    typeKeys(console, std::string(200, 'k'));
    EXPECT_EQ(console.getInputLine().size(), 128u);
    console.setInputLine(std::string(300, 's'));
    EXPECT_EQ(console.getInputLine().size(), 131u);

    EXPECT_TRUE(console.setFunctionKeyCommand(1, "User.ping"));
    EXPECT_TRUE(console.setFunctionKeyCommand(12, "x"));
    EXPECT_FALSE(console.setFunctionKeyCommand(0, "x"));
    EXPECT_FALSE(console.setFunctionKeyCommand(13, "x"));
    EXPECT_EQ(console.getFunctionKeyCommand(1), "User.ping");
}

TEST(InteractiveConsole, CharactersReportInputAndNewLines)
{
    ConsoleHarness h;
    std::string input;
    std::vector<std::string> lines;
    for (char c : std::string("User.ping"))
        h.console.handleChar(c, input, lines);
    EXPECT_EQ(input, "User.ping");
    EXPECT_TRUE(lines.empty());
    h.console.handleChar(CKEnter, input, lines);
    EXPECT_EQ(input, "");
    EXPECT_EQ(lines, (std::vector<std::string>{"> User.ping", "pong"}));

    // 0xE0 then 'H' is arrow up; 'H' alone is a character.
    lines.clear();
    h.console.handleChar(0xE0, input, lines);
    h.console.handleChar('H', input, lines);
    EXPECT_EQ(input, "User.ping");
    h.console.handleChar(CKDeleteLine, input, lines);
    h.console.handleChar('H', input, lines);
    EXPECT_EQ(input, "H");
    EXPECT_TRUE(lines.empty());
}

TEST(InteractiveConsole, ControlFrameStepsThroughHistoryAndPages)
{
    ConsoleHarness h;
    h.type("User.ping");
    GameInputFrame frame;
    frame.validMask = std::uint64_t{1} << GIUp;
    frame.values[GIUp] = 0.4f;
    h.console.handleInput(frame);
    EXPECT_EQ(h.console.getInputLine(), "");
    frame.values[GIUp] = 1.0f;
    h.console.handleInput(frame);
    EXPECT_EQ(h.console.getInputLine(), "User.ping");
    EXPECT_EQ(h.console.getAccessMask(), 2);
}

TEST(InteractiveConsole, TabCompletesObjectsThenCommandsWithSignatures)
{
    ConsoleHarness h;
    // Object names: only objects with commands a typed line may call.
    typeKeys(h.console, "u");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "user.");
    // With two candidates the input keeps what they share; a second press
    // lists them.
    h.console.setInputLine("");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "");
    h.transcript.clear();
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"> ", "user.", "archive."}));

    // Commands: the common beginning, then the signatures on the third press.
    h.console.setInputLine("User.");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "user.");
    h.transcript.clear();
    h.console.handleKey(CKTab);
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"> user.", "> user.", "user.ping -> string",
                                                      "user.forward string -> string",
                                                      "user.greet string [int] -> string",
                                                      "user.level [int] -> int (0, 10)"}));
    h.console.setInputLine("user.g");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "user.greet ");
    // Nothing is completed once a second word is typed.
    h.console.setInputLine("user.g x");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "user.g x");

    // Commands of access mask 2 are never offered.
    h.console.setInputLine("Adm");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "Adm");
    h.console.setInputLine("Test.");
    h.console.handleKey(CKTab);
    EXPECT_EQ(h.console.getInputLine(), "Test.");
    EXPECT_EQ(h.console.getAccessMask(), 2);
}

TEST(InteractiveConsole, TypedLinesRunWithTheTypedLineAccess)
{
    ConsoleHarness h;
    // By default a typed line has the access of an end user.
    EXPECT_EQ(h.console.getTypedLineAccessMask(), 1);
    h.transcript.clear();
    h.type("Admin.secret");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"> Admin.secret", "Error: Unauthorised method!"}));
    // A console that only its operator reaches keeps its own access.
    h.console.setTypedLineAccessMask(2);
    h.transcript.clear();
    h.type("Admin.secret");
    EXPECT_EQ(h.transcript, (std::vector<std::string>{"> Admin.secret", "secret"}));
    EXPECT_EQ(h.console.getAccessMask(), 2);
}

} // namespace
} // namespace io::test
