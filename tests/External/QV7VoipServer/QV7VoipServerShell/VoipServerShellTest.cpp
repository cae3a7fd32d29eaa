// The voice server program's shell in one process, on a hand-driven clock:
// the status screen's rows, the console objects typed at the console, a game
// server played by a UDP socket on 127.0.0.1 that connects, routes two
// players and falls silent, the operations no command uses, and the order
// of shut-down.

#include "External/QV7VoipServer/QV7VoipServerShell/VoipServerShell.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/ConsoleWindow/TextConsole.h"
#include "IO/Console/IConsole.h"
#include "Platform/Clock.h"
#include "VoipTestPeers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

using namespace voiptest;
using voipshell::VoipServerShell;

namespace {

const std::string kBlank(20, ' ');

// A screen of 80 by 35 cells in memory.
class MemoryScreen : public game::TextConsole {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 35;

    MemoryScreen() { clear(); }
    bool update(bool) override { return false; }
    void clear() override { m_rows.assign(kRows, std::string(kColumns, ' ')); }
    void getSize(int& columns, int& rows) override
    {
        columns = kColumns;
        rows = kRows;
    }
    void writeText(int x, int y, const std::string& text) override
    {
        if (y < 0 || y >= kRows || x < 0 || x >= kColumns)
            return;
        const std::size_t count = std::min(text.size(), static_cast<std::size_t>(kColumns - x));
        m_rows[static_cast<std::size_t>(y)].replace(static_cast<std::size_t>(x), count, text, 0, count);
    }
    void present() override { ++presents; }

    // The row without its trailing blanks.
    std::string row(int y) const
    {
        std::string text = m_rows[static_cast<std::size_t>(y)];
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    bool showsBelow(int first, const std::string& text) const
    {
        for (int y = first; y < kRows; ++y)
            if (row(y) == text)
                return true;
        return false;
    }

    int presents = 0;

private:
    std::vector<std::string> m_rows;
};

struct ScreenSlot {
    MemoryScreen* screen = nullptr;
    std::string title;
};

game::TextConsole* makeScreen(const std::string& title, void* context)
{
    auto* slot = static_cast<ScreenSlot*>(context);
    slot->title = title;
    slot->screen = new MemoryScreen();
    return slot->screen;
}

void recordStep(const std::string& text, void* context)
{
    static_cast<std::vector<std::string>*>(context)->push_back(text);
}

class VoipShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char folder[] = "/tmp/voipshellXXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_folder = folder;
        ASSERT_EQ(chdir(m_folder.c_str()), 0);
    }
    void TearDown() override
    {
        if (shell) {
            shell->shutdown();
            shell->release();
        }
        std::remove((m_folder + "/Voip.con").c_str());
        rmdir(m_folder.c_str());
    }

    void writeConfig(const std::string& text)
    {
        FILE* file = std::fopen("Voip.con", "w");
        std::fputs(text.c_str(), file);
        std::fclose(file);
    }
    void start()
    {
        shell = new VoipServerShell(&makeScreen, &slot);
        shell->setStepLog(&recordStep, &steps);
        ASSERT_TRUE(shell->startup());
    }
    // Past the redraw interval, then one pass of the loop.
    void redraw()
    {
        clock.advanceSeconds(1.1);
        shell->runOnce();
    }
    MemoryScreen& screen() { return *slot.screen; }
    void type(const std::string& line)
    {
        io::g_mainConsole->setInputLine(line);
        io::g_mainConsole->handleKey(io::CKEnter);
    }
    std::vector<std::string> consoleLines()
    {
        std::vector<std::string> lines;
        io::g_mainConsole->getVisibleLines(200, lines);
        return lines;
    }
    bool consoleShows(const std::string& text)
    {
        const auto lines = consoleLines();
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }

    platform::ManualClock clock{1'000'000'000};
    VoipServerShell* shell = nullptr;
    ScreenSlot slot;
    std::vector<std::string> steps;

private:
    std::string m_folder;
};

TEST_F(VoipShellTest, ScreenRowsAndConsoleObjects)
{
    const std::uint16_t first = freePort();
    const std::uint16_t second = freePort();
    writeConfig(std::to_string(first) + " pw 127.0.0.1\n" + std::to_string(second) + " pw2 127.0.0.1\n");
    start();
    EXPECT_EQ(slot.title, "QV7300 VoIP (v1.6.25.0, pid: " + std::to_string(getpid()) + ")");
    EXPECT_EQ(shell->queryInterface(1), shell);
    EXPECT_EQ(shell->queryInterface(60001), shell);
    EXPECT_EQ(shell->queryInterface(60002), nullptr);

    // Nothing is drawn until the interval has passed.
    shell->runOnce();
    EXPECT_EQ(screen().row(0), "");
    redraw();
    EXPECT_EQ(screen().row(0), "Quarrybound 7300 VoIP Server");
    EXPECT_EQ(screen().row(1), "");
    EXPECT_EQ(screen().row(2), "Instance: 1 Port: " + std::to_string(first) + " Status: Disconnected  Players: 0");
    EXPECT_EQ(screen().row(3), "Instance: 2 Port: " + std::to_string(second) + " Status: Disconnected  Players: 0");
    EXPECT_EQ(screen().row(4), "");
    EXPECT_TRUE(screen().showsBelow(5, "Server Running"));

    // Typed at the console: the commands answer with the console's own
    // access; arguments are refused.
    type("server.getNumInstances");
    type("instance.getNumPlayers");
    type("Server.GetNumInstances 1");
    const auto lines = consoleLines();
    const std::vector<std::string> expected{"> server.getNumInstances", "2", "> instance.getNumPlayers", "0",
                                            "> Server.GetNumInstances 1",
                                            "Error: Too many arguments, the max no of arguments is 0!"};
    ASSERT_GE(lines.size(), expected.size() + 1);
    EXPECT_EQ(std::vector<std::string>(lines.end() - 1 - static_cast<long>(expected.size()), lines.end() - 1),
              expected);

    // The console's quit stops the loop.
    EXPECT_FALSE(shell->isStopRequested());
    type("quit");
    EXPECT_TRUE(shell->isStopRequested());
    EXPECT_TRUE(consoleShows("*** Game will exit! ***"));
}

TEST_F(VoipShellTest, ConfigurationErrorsAreShownOnTheConsole)
{
    const std::uint16_t port = freePort();
    writeConfig(std::to_string(port) + " pw 127.0.0.1\n" + std::to_string(port) + " pw 127.0.0.1\n" +
                "70000 s3cret 127.0.0.1\n");
    start();
    EXPECT_EQ(shell->server().getNumInstances(), 1u);
    EXPECT_TRUE(consoleShows("*** Error: Duplicate Port Specified In Voip.con ***"));
    EXPECT_TRUE(consoleShows("*** Error: Unable to create instance with port: 70000 and Shared Password: *** ***"));
    EXPECT_TRUE(consoleShows("Server Running"));
    for (const std::string& line : consoleLines())
        EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
}

TEST_F(VoipShellTest, MissingConfigurationLeavesTheServerRunningEmpty)
{
    start();
    EXPECT_EQ(shell->server().getNumInstances(), 0u);
    EXPECT_TRUE(consoleShows("*** Error: Unable to open configuration file ***"));
    EXPECT_TRUE(consoleShows("Server Running"));
    redraw();
    EXPECT_EQ(screen().row(2), "");
    type("instance.getNumPlayers");
    EXPECT_TRUE(consoleShows("0"));
}

TEST_F(VoipShellTest, GameServerConnectsRoutesWaitsAndDrops)
{
    const std::uint16_t port = freePort();
    writeConfig(std::to_string(port) + " pw 127.0.0.1\n");
    start();
    const std::string row = "Instance: 1 Port: " + std::to_string(port) + " Status: ";

    Peer gs(port);
    gs.send(serverPacket({}, kBlank, 102));
    shell->runOnce();
    auto got = gs.receiveAll();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 11u);
    EXPECT_EQ(got[0][10], 104);
    const std::string session = response(std::string(got[0].begin(), got[0].begin() + 10), "pw");
    gs.send(serverPacket({}, session, 102));
    shell->runOnce();
    EXPECT_TRUE(gs.receiveAll().empty());
    const std::string where = "127.0.0.1:" + std::to_string(gs.port());
    redraw();
    EXPECT_EQ(screen().row(2), row + "Connected " + where + " Players: 0");
    EXPECT_TRUE(consoleShows("QV7300server " + where + " connected"));

    // Two members of team 1 squad 1.
    gs.send(serverPacket(playerData(1, false, false, 1, 100, 1), session, 100));
    gs.send(serverPacket(playerData(1, false, false, 1, 101, 2), session, 100));
    shell->runOnce();
    redraw();
    EXPECT_EQ(screen().row(2), row + "Connected " + where + " Players: 2");
    type("instance.getNumPlayers");
    EXPECT_EQ(consoleLines().end()[-2], "2");

    // After their keep-alives a frame of one reaches the other with the
    // sender's client id, never its sender.
    Peer a(port);
    Peer b(port);
    a.send(clientPacket({}, {}, 100, 6));
    b.send(clientPacket({}, {}, 101, 6));
    shell->runOnce();
    a.send(clientPacket({9, 8, 7}, {}, 100, 1));
    shell->runOnce();
    EXPECT_EQ(b.receiveAll(), std::vector<Bytes>{Bytes({9, 8, 7, 1, 0})});
    EXPECT_TRUE(a.receiveAll().empty());

    // The players of the selected instance, in session order.
    shell->listPlayers();
    EXPECT_TRUE(consoleShows(" IP: 127.0.0.1 ID: 1"));
    EXPECT_TRUE(consoleShows(" IP: 127.0.0.1 ID: 2"));

    // Silent for 9 seconds: waiting; after 28 the game server is dropped.
    clock.advanceSeconds(9.0);
    shell->runOnce();
    EXPECT_EQ(screen().row(2), row + "Waiting " + where + " Players: 2");
    clock.advanceSeconds(20.0);
    shell->runOnce();
    redraw();
    EXPECT_EQ(screen().row(2), row + "Disconnected  Players: 2");
    EXPECT_TRUE(consoleShows("QV7300server " + where + " disconnected"));
}

TEST_F(VoipShellTest, UnusedOperationsSelectResetAndList)
{
    const std::uint16_t first = freePort();
    const std::uint16_t second = freePort();
    writeConfig(std::to_string(first) + " pw 127.0.0.1\n" + std::to_string(second) + " pw2 127.0.0.1\n");
    start();
    EXPECT_TRUE(shell->selectInstance(1));
    EXPECT_EQ(shell->getSelectedInstance(), 1u);
    EXPECT_FALSE(shell->selectInstance(2));
    EXPECT_EQ(shell->getSelectedInstance(), 1u);

    // Reset: the instances are made again from the file as it is now.
    writeConfig(std::to_string(second) + " pw2 127.0.0.1\n");
    shell->reset();
    EXPECT_TRUE(consoleShows("Server reset"));
    ASSERT_EQ(shell->server().getNumInstances(), 1u);
    EXPECT_EQ(shell->server().getInstance(0)->getPort(), second);
    // The selection stays; it names no instance now.
    type("instance.getNumPlayers");
    EXPECT_EQ(consoleLines().end()[-2], "0");

    EXPECT_EQ(VoipServerShell::playerText("Ann", 0x0100007f, 7), " Name: Ann IP: 127.0.0.1 ID: 7\n");
    EXPECT_EQ(VoipServerShell::playerText(nullptr, 0x0100007f, 7), "\n\n IP: 127.0.0.1 ID: 7\n");
}

TEST_F(VoipShellTest, ShutDownUndoesStartUpInOrder)
{
    const std::uint16_t port = freePort();
    writeConfig(std::to_string(port) + " pw 127.0.0.1\n");
    start();
    EXPECT_NE(core::g_classManager, nullptr);
    EXPECT_EQ(core::g_eventManager->getEventName(5, 1), "ECCoreCEChangedSetting");
    EXPECT_NE(core::g_settingsRepository, nullptr);
    shell->shutdown();
    EXPECT_EQ(steps, (std::vector<std::string>{"Shutting down", "Voice server shut down", "Screen closed",
                                               "Event ECCoreCEChangedSetting unregistered", "Class manager deleted",
                                               "Event manager deleted", "Console objects shut down",
                                               "System object deleted"}));
    EXPECT_EQ(core::g_system, nullptr);
    EXPECT_EQ(core::g_eventManager, nullptr);
    EXPECT_EQ(core::g_classManager, nullptr);
    EXPECT_EQ(core::g_settingsRepository, nullptr);
    EXPECT_EQ(io::g_mainConsole, nullptr);
    EXPECT_FALSE(shell->server().IsRunning());
    // The port is free again at once.
    const int socket = platform::openUdpSocket();
    platform::SocketAddress local;
    local.ip = {127, 0, 0, 1};
    local.port = port;
    EXPECT_TRUE(platform::bindSocket(socket, local));
    platform::closeSocket(socket);
    shell->release();
    shell = nullptr;
    EXPECT_EQ(voipshell::g_shell, nullptr);
}

} // namespace
