// The status screen: its layout with and without a game, the texts it
// builds, and when it redraws.

#include "AppTestSupport.h"
#include "Core/SettingsRepository.h"
#include "Game/Main/Application.h"
#include "Game/Main/StatusMonitor.h"
#include "IO/Console/IConsole.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using game::StatusMonitor;
using game::test::MemoryScreen;

// The full-width rule that marks where the header ends. Tests compare a whole row with it, so the
// header's height shows in which row equals these 79 dashes.
const std::string kSeparator(79, '-');

// Hands out whatever the test last wrote into view. The copy is made at each getStatus call, so
// fields may be set at any time before monitor.update.
struct FixedStatus : game::IServerStatusSource {
    game::ServerStatusView view;
    void getStatus(game::ServerStatusView& out) override { out = view; }
};

// Member order matters: monitor is built from app and screen, so both must be declared above it.
struct StatusScreen : ::testing::Test {
    game::Application app{nullptr};
    MemoryScreen* screen = new MemoryScreen();
    StatusMonitor monitor{app, screen};
    FixedStatus status;
    // Taken while the fixture is constructed, before SetUp replaces the global pointer, so that
    // TearDown can put the earlier repository back.
    core::SettingsRepository* savedSettings = core::g_settingsRepository;
    core::SettingsRepository& settings = *new core::SettingsRepository();

    void SetUp() override
    {
        // Each test gets its own repository, so an option such as GSShowNetGraph set in one test
        // can't change the layout in another.
        core::g_settingsRepository = &settings;
        // Forty numbered console lines, the newest "console line 40".
        for (int i = 1; i <= 40; ++i)
            io::g_mainConsole->print("console line " + std::to_string(i) + "\n");
    }
    void TearDown() override
    {
        // The global is restored before the release, so it never points at a repository that has
        // been given up.
        core::g_settingsRepository = savedSettings;
        settings.release();
    }

    // Makes app report a hosted game and returns the live view. Tests keep filling it through the
    // reference, and update still sees those later changes.
    game::ServerStatusView& serve()
    {
        app.services().serverStatus = &status;
        status.view.server = true;
        status.view.hasGame = true;
        return status.view;
    }
};

TEST_F(StatusScreen, WithoutAGameShowsTheTitleIdentityAndTwentyNineConsoleLines)
{
    ASSERT_TRUE(monitor.update(false));
    EXPECT_EQ(screen->presents, 1);
    EXPECT_EQ(screen->row(0), "Quarrybound 7300 Dedicated Server v1.06.25.0(IA-32)");
    // textAt takes the column first, then the row. With no game the server name is empty, leaving
    // just its quotes.
    EXPECT_EQ(screen->textAt(0, 1), "\"\"");
    EXPECT_EQ(screen->textAt(41, 2), "Map:");
    EXPECT_EQ(screen->textAt(0, 3), "Game mode:");
    EXPECT_EQ(screen->textAt(41, 3), "Mod: qv7300");
    EXPECT_EQ(screen->textAt(61, 4), "Status: [no game]");
    EXPECT_EQ(screen->row(5), kSeparator);
    // Rows 6 to 33 hold the newest 28 output lines, row 34 the prompt.
    EXPECT_EQ(screen->row(6), "console line 13");
    EXPECT_EQ(screen->row(33), "console line 40");
    EXPECT_EQ(screen->row(34), ">");
}

TEST_F(StatusScreen, NetGraphWithoutAGameMovesTheSeparatorToRowThree)
{
    settings.setBool("GSShowNetGraph", true);
    ASSERT_TRUE(monitor.update(false));
    EXPECT_EQ(screen->textAt(0, 1), "Network Statistics");
    // rfind with position 0 is a prefix test; the measured rate after the label is left open.
    EXPECT_EQ(screen->textAt(53, 1).rfind("Avg FPS:", 0), 0u);
    EXPECT_EQ(screen->row(2), "");
    EXPECT_EQ(screen->row(3), kSeparator);
    // The header is two rows shorter here, so rows 4 to 33 hold 30 lines: 40 - 30 + 1 = 11 is the
    // oldest one shown.
    EXPECT_EQ(screen->row(4), "console line 11");
    EXPECT_EQ(screen->row(34), ">");
}

TEST_F(StatusScreen, AServerGameFillsEveryField)
{
    game::ServerStatusView& v = serve();
    v.serverName = "Quarry Nights";
    v.counterD = 3;
    v.counterO = 4;
    v.hasNetwork = true;
    v.address = "10.0.0.5";
    v.port = 17567;
    v.internet = false;
    v.punkBusterRunning = true;
    v.hasEntry = true;
    v.mapName = "gravel_pit";
    v.gameMode = "gpm_cq";
    // The two sizes differ on purpose: the expected "gpm_cq/32" proves that gameMapSize is
    // displayed, not entrySize.
    v.entrySize = 16;
    v.gameMapSize = 32;
    // At 30 ticks a second, 3725 seconds is 01:02:05. The 100 also appears in currentTick and
    // cancels out, so the text must come from the difference.
    v.timeLimitEndTick = 30 * 3725 + 100;
    v.currentTick = 100;
    v.connectedPlayers = 5;
    v.connectingPlayers = 2;
    v.maxPlayers = 12;
    v.reservedSlots = 1;
    // The counter starts at zero, so 0 of 3 is displayed as "1/3".
    v.roundCounter = 0;
    v.roundsPerMap = 3;
    v.gameStatus = 1;
    settings.setString("GSModDirectory", "Mods/Quarry_Extra");
    ASSERT_TRUE(monitor.update(false));
    EXPECT_EQ(screen->row(1).substr(0, 15), "\"Quarry Nights\"");
    EXPECT_EQ(screen->row(1).substr(41), "Average FPS:   1 [d:3, o:4]");
    // The left field is padded to 41 characters, which keeps "Map:" at column 41.
    EXPECT_EQ(screen->row(2).substr(0, 41), "IP: 10.0.0.5 Port: 17567 (LAN) (PB)      ");
    EXPECT_EQ(screen->textAt(41, 2), "Map: gravel_pit");
    EXPECT_EQ(screen->textAt(0, 3), "Game mode: gpm_cq/32");
    EXPECT_EQ(screen->textAt(41, 3), "Mod: quarry_extra");
    EXPECT_EQ(screen->textAt(61, 3), "TimeLeft: 01:02:05");
    EXPECT_EQ(screen->textAt(0, 4), "Players: 5/12 (1 r) (2 connecting)");
    EXPECT_EQ(screen->textAt(41, 4), "Round: 1/3");
    EXPECT_EQ(screen->textAt(61, 4), "Status: [playing]");
    EXPECT_EQ(screen->row(5), kSeparator);
}

TEST_F(StatusScreen, RankedServersShowAtLeastSixteenPlayersAndTheLastRoundAsNotApplicable)
{
    game::ServerStatusView& v = serve();
    v.ranked = true;
    // Below the ranked minimum, so 12 is displayed as 16.
    v.maxPlayers = 12;
    // The counter has reached roundsPerMap, so counting from one would give "3/2"; "N/A" is
    // displayed instead.
    v.roundCounter = 2;
    v.roundsPerMap = 2;
    v.gameStatus = 9;
    ASSERT_TRUE(monitor.update(false));
    EXPECT_EQ(screen->row(0), "Quarrybound 7300 Dedicated Server v1.06.25.0(IA-32) - Official rankings enabled");
    EXPECT_EQ(screen->textAt(0, 4), "Players: 0/16 (0 r) (0 connecting)");
    EXPECT_EQ(screen->textAt(41, 4), "Round: N/A");
    EXPECT_EQ(screen->textAt(61, 4), "Status: [unknown]");
    // Without a network object and without a map list entry.
    EXPECT_EQ(screen->textAt(0, 2), "IP: (unknown) Port: 0");
    EXPECT_EQ(screen->textAt(41, 2), "Map:");
    EXPECT_EQ(screen->textAt(0, 3), "Game mode:");
}

TEST_F(StatusScreen, NetGraphOfAServerShowsItsStatistics)
{
    settings.setBool("GSShowNetGraph", true);
    game::ServerStatusView& v = serve();
    v.hasNetStats = true;
    v.sendPercent[0] = 10.25f;
    v.sendPercent[1] = 20.0f;
    v.sendPercent[2] = 69.75f;
    v.receivePercent[0] = 1.0f;
    v.receivePercent[1] = 2.0f;
    v.receivePercent[2] = 97.0f;
    v.receiveBytesPerSecond = 12345.0f;
    v.sendBytesPerSecond = 2500.0f;
    v.receivePacketsPerSecond = 88.4f;
    v.sendPacketsPerSecond = 120.6f;
    ASSERT_TRUE(monitor.update(false));
    // 10.25 and 69.75 are exact in binary, so both are true ties at one decimal and go to the even
    // digit: 10.2 and 69.8.
    EXPECT_EQ(screen->row(2).substr(0, 50), "SM w[%]: (10.2, 20.0, 69.8) r[%]: (1.0, 2.0, 97.0)");
    // A kB is 1000 bytes here: 12345 gives 12.3, where dividing by 1024 would give 12.1.
    EXPECT_EQ(screen->textAt(53, 2), "R:12.3 S:2.5 kB/s");
    EXPECT_EQ(screen->row(3).substr(53), "RP:  88 SP: 121 Pkt/s");
    // A server's statistics take one row more than the display without a game, which pushes the
    // separator from row 3 to row 4.
    EXPECT_EQ(screen->row(4), kSeparator);
}

TEST_F(StatusScreen, NothingIsDrawnWhileTheScreenDoesNotAskForIt)
{
    // The screen's own flag decides: even update(true) returns false and leaves the rows empty.
    screen->redraw = false;
    EXPECT_FALSE(monitor.update(true));
    EXPECT_EQ(screen->presents, 0);
    EXPECT_EQ(screen->row(0), "");
}

TEST(StatusMonitorTexts, StatusTimeAndMod)
{
    // Codes 1 to 6 have names; 0 and 7 check both edges of that range.
    const std::pair<int, const char*> statuses[] = {{1, "[playing]"}, {2, "[endgame]"},  {3, "[pregame]"},
                                                    {4, "[paused]"},  {5, "[restart]"},  {6, "[disconnected]"},
                                                    {0, "[unknown]"}, {7, "[unknown]"}};
    for (const auto& [status, text] : statuses)
        EXPECT_STREQ(StatusMonitor::statusText(status), text) << status;

    EXPECT_EQ(StatusMonitor::timeLeftText(30 * 59, 0), "00:00:59");
    // The largest time that still shows its hours, one second short of a hundred.
    EXPECT_EQ(StatusMonitor::timeLeftText(30 * (99 * 3600 + 59 * 60 + 59), 0), "99:59:59");
    // A hundred hours or more show no hours.
    EXPECT_EQ(StatusMonitor::timeLeftText(30 * (100 * 3600 + 61), 0), "00:01:01");
    // An end already passed shows no time left.
    EXPECT_EQ(StatusMonitor::timeLeftText(100, 4000000000u), "00:00:00");

    EXPECT_EQ(StatusMonitor::modText("mods/qv7300"), "qv7300");
    // Only the leading folder is dropped, whatever its case; deeper folders stay, and the result
    // is lower-cased.
    EXPECT_EQ(StatusMonitor::modText("MODS/Extra/Sub"), "extra/sub");
    EXPECT_EQ(StatusMonitor::modText("NoFolder"), "nofolder");
}

} // namespace
