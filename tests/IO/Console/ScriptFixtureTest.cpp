// Runs the console fixtures and compares what the console printed and
// logged with the expected transcripts beside them.

#include "ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace io::test {
namespace {

std::string joined(const std::vector<std::string>& lines)
{
    std::string out;
    for (const std::string& line : lines)
        out += line + "\n";
    return out;
}

std::string expected(const std::string& name) { return readTextFile(consoleFixtureFolder() + "/" + name + ".out"); }

class ScriptFixtureTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ScriptFixtureTest, TranscriptMatches)
{
    ConsoleHarness h;
    const std::string name = GetParam();
    EXPECT_TRUE(h.runScript(name + ".con"));
    EXPECT_EQ(joined(h.transcript), expected(name));
    // A script leaves no frame, block or variable behind.
    EXPECT_EQ(h.console.getDepth(), 0);
    EXPECT_EQ(h.console.listVariables(""), "");
}

INSTANTIATE_TEST_SUITE_P(Console, ScriptFixtureTest,
                         ::testing::Values("statements", "conditions", "frames", "redirect", "noexec", "commands"));

TEST(ScriptFixture, TypedLinesRunWithEndUserAccess)
{
    ConsoleHarness h;
    std::istringstream lines(readTextFile(consoleFixtureFolder() + "/access.typed"));
    std::string line;
    while (std::getline(lines, line))
        h.type(line);
    EXPECT_EQ(joined(h.transcript), expected("access"));
    EXPECT_EQ(h.console.getAccessMask(), 2);
}

TEST(ScriptFixture, RedirectionWritesOnlyPlainNamesAfterSuccess)
{
    ConsoleHarness h;
    ASSERT_TRUE(h.runScript("redirect.con"));
    EXPECT_EQ(h.readWritten("out.txt"), "a|bc|d");
    EXPECT_EQ(h.readWritten("made.inc"), "echo from|file");
    EXPECT_EQ(h.readWritten("sub/inner.txt"), "a|b");
    EXPECT_EQ(h.readWritten("var.txt"), "9");
    // A run line writes the script's v_result, after the script's own lines.
    EXPECT_EQ(h.readWritten("r.txt"), "done_one");
    // Echo lines and lines without a command write nothing; refused targets
    // are never opened.
    const std::vector<std::string> written{"out.txt", "out.txt", "made.inc", "sub/inner.txt", "var.txt", "r.txt"};
    EXPECT_EQ(h.files->m_writes, written);
}

} // namespace
} // namespace io::test
