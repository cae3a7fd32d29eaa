/*
 * Checks the text that goes into a crash dump's comment and the file names built for dumps and
 * per-machine output. The log lines and info text live in static state of the dumper, so they
 * carry over from one test to the next. Each dumper test therefore either logs enough lines to
 * push out older ones or compares only the part it controls. The file name tests use a fixed local
 * time where they can, and check only the shape of the name where the current time goes in.
 */
#include "Core/Dumper.h"
#include "Core/SystemInfo.h"
#include "Platform/Clock.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string afterMarker(const std::string& comment)
{
    // The marker is 6 characters long, newline included, so at + 6 is the first character of the
    // quoted lines. A comment without the marker gives an empty string, which fails the comparison
    // instead of throwing from substr.
    const std::size_t at = comment.find("[...]\n");
    return at == std::string::npos ? std::string() : comment.substr(at + 6);
}

TEST(Dumper, TheCommentQuotesTheFourMostRecentLinesOldestFirst)
{
    core::Dumper::setInfoText("");
    // Six lines go in and four are kept, so A and B drop out along with anything logged by an
    // earlier test.
    for (const char* line : {"A\n", "B\n", "C\n", "D\n", "E\n", "F\n"})
        core::Dumper::addLogLine(line);
    const std::string comment = core::Dumper::commentText(reinterpret_cast<const void*>(0x1234abcd));
    EXPECT_EQ(comment, "Quarrybound7300 MiniDump. Address: 0x1234abcd (In Windbg type: .ecxr)\n"
                       "ASSERT INFORMATION:\n[...]\nC\nD\nE\nF\n[EOF]");

    // One more line pushes the oldest out.
    core::Dumper::addLogLine("G\n");
    EXPECT_EQ(afterMarker(core::Dumper::commentText(nullptr)), "D\nE\nF\nG\n[EOF]");
}

TEST(Dumper, TheInfoTextFollowsTheAddressLine)
{
    core::Dumper::setInfoText("Server 1.6 on map x\n");
    const std::string comment = core::Dumper::commentText(nullptr);
    // Null clears the info text; the last check of this test relies on it, and later tests start
    // without the server line.
    core::Dumper::setInfoText(nullptr);
    // rfind with position 0 is a prefix test. Only the head is compared because the quoted lines
    // after the marker depend on which tests ran before.
    EXPECT_EQ(comment.rfind("Quarrybound7300 MiniDump. Address: (nil) (In Windbg type: .ecxr)\n"
                            "Server 1.6 on map x\nASSERT INFORMATION:\n[...]\n",
                            0),
              0u)
        << comment;
    EXPECT_EQ(core::Dumper::commentText(nullptr).find("Server 1.6"), std::string::npos);
}

TEST(Dumper, OverlongLinesAreCutToTheKeptLength)
{
    core::Dumper::addLogLine(std::string(5000, 'x'));
    const std::string tail = afterMarker(core::Dumper::commentText(nullptr));
    // The logged line has no newline, so [EOF] follows the last kept x directly. This check shows
    // that enough was kept, the next one that not a single x more was.
    EXPECT_NE(tail.find(std::string(core::Dumper::kMaxLineLength, 'x') + "[EOF]"), std::string::npos);
    EXPECT_EQ(tail.find(std::string(core::Dumper::kMaxLineLength + 1, 'x')), std::string::npos);
}

TEST(CrashDumpFileName, InsertsTheLocalTimeBeforeTheExtension)
{
    const platform::LocalTime t{2007, 3, 4, 5, 6, 7, 0, 62};
    EXPECT_STREQ(core::makeCrashDumpFileName("qv7300_v1.dmp", t), "qv7300_v1_2007-03-04_05.06.07.dmp");
    // Only the last dot starts the extension; the dots inside the version number stay in the stem.
    EXPECT_STREQ(core::makeCrashDumpFileName("/home/u/dmp/qv7300_v1.06.25.0.dmp", t),
                 "/home/u/dmp/qv7300_v1.06.25.0_2007-03-04_05.06.07.dmp");
    // The result lives in one buffer until the next call.
    const char* first = core::makeCrashDumpFileName("a.dmp", t);
    const char* second = core::makeCrashDumpFileName("b.dmp", t);
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "b_2007-03-04_05.06.07.dmp");
}

TEST(CrashDumpFileName, TheOneArgumentFormUsesTheCurrentTime)
{
    const std::string name = core::makeCrashDumpFileName("q.dmp");
    ASSERT_EQ(name.size(), std::string("q_2007-03-04_05.06.07.dmp").size()) << name;
    EXPECT_EQ(name.substr(0, 2), "q_");
    EXPECT_EQ(name.substr(name.size() - 4), ".dmp");
}

TEST(MachineFileName, PrefixNumberMachineAndTimeWithUnsafeCharactersReplaced)
{
    std::string machine = core::SystemInfo::getInstance().getComputerName();
    for (char& c : machine)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_'))
            c = '_';
    const std::string name = core::makeMachineFileName("stats/run-1:", true);
    // "stats/run-1:" keeps its slash, loses '-' and ':'.
    ASSERT_EQ(name.rfind("stats/run_1_25_" + machine + "_", 0), 0u) << name;
    EXPECT_EQ(name.substr(name.size() - 4), ".bin");
    // The time is the 19 characters before the 4 of ".bin", in the form 2007_03_04_05_06_07, which
    // puts the separators at 4, 7, 10, 13 and 16.
    const std::string time = name.substr(name.size() - 4 - 19, 19);
    for (std::size_t i = 0; i < time.size(); ++i) {
        const bool separator = i == 4 || i == 7 || i == 10 || i == 13 || i == 16;
        EXPECT_EQ(separator ? time[i] == '_' : (time[i] >= '0' && time[i] <= '9'), true) << time;
    }
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '/' || c == '\\' || c == '_';
        EXPECT_TRUE(ok) << name;
    }
    const std::string plain = core::makeMachineFileName("p", false);
    EXPECT_EQ(plain.rfind("p25_", 0), 0u) << plain;
    EXPECT_NE(plain.substr(plain.size() - 4), ".bin");
}

} // namespace
