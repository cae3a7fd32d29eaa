// The server console window: commands read line by line, the text buffer,
// and the keys of a terminal.

#include "Core/SettingsRepository.h"
#include "Core/System.h"
#include "Game/ConsoleWindow/ServerConsoleWindow.h"
#include "Game/Main/Application.h"
#include "Game/Main/StatusMonitor.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"
#include "IO/IoModules.h"
#include "Platform/Terminal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using game::ServerConsoleWindow;

// A window in lines mode on two pipes.
struct LinesWindow : ::testing::Test {
    game::Application app{nullptr};
    int input[2] = {-1, -1};
    int output[2] = {-1, -1};
    ServerConsoleWindow* window = nullptr;
    std::string written;

    void SetUp() override
    {
        core::g_system = new core::System();
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        fcntl(output[0], F_SETFL, O_NONBLOCK);
        // Nothing printed before belongs to this test.
        std::string line;
        std::vector<std::string> lines;
        io::g_mainConsole->handleChar(0, line, lines);
        window = new ServerConsoleWindow(input[0], output[1], game::StatusMonitor::windowTitle());
    }
    void TearDown() override
    {
        delete window;
        for (int fd : {input[0], input[1], output[0], output[1]})
            if (fd >= 0)
                close(fd);
        core::g_system->release();
        core::g_system = nullptr;
    }
    void type(const std::string& text) { ASSERT_EQ(write(input[1], text.data(), text.size()), ssize_t(text.size())); }
    void endInput()
    {
        close(input[1]);
        input[1] = -1;
    }
    void collect()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = read(output[0], buffer, sizeof(buffer))) > 0)
            written.append(buffer, static_cast<std::size_t>(n));
    }
    // Runs the window's update until the output holds the text (or a
    // generous limit passes, which fails the test).
    bool waitForOutput(const std::string& text)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            EXPECT_FALSE(window->update(false)); // lines mode never draws a screen
            collect();
            if (written.find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
};

TEST_F(LinesWindow, RunsEachLineAsTypedAndWritesTheConsoleOutput)
{
    EXPECT_EQ(window->getMode(), ServerConsoleWindow::Mode::Lines);
    type("echo first\necho second\r\n");
    ASSERT_TRUE(waitForOutput("Echo: second\n")) << written;
    EXPECT_EQ(written.rfind(game::StatusMonitor::windowTitle() + "\n", 0), 0u) << written;
    EXPECT_NE(written.find("> echo first\nEcho: first\n> echo second\nEcho: second\n"), std::string::npos) << written;
}

TEST_F(LinesWindow, LinesRunWithTheAccessOfTheConsoleAndTooLongLinesAreRefused)
{
    io::g_consoleObjects->registerMethods(io::ioCommandList());
    type("Console.useRelativePaths\n" + std::string(1500, 'x') + "\necho after\n");
    const bool done = waitForOutput("Echo: after\n");
    io::g_consoleObjects->unregisterMethods(io::ioCommandList());
    ASSERT_TRUE(done) << written;
    EXPECT_NE(written.find("Error: Unauthorised method!\n"), std::string::npos) << written;
    EXPECT_NE(written.find("Error: Line too long, the max no of characters is 1023!\n"), std::string::npos);
}

TEST_F(LinesWindow, TheEndOfTheInputRunsTheLastLineAndStopsOnlyTheReader)
{
    type("echo unterminated");
    endInput();
    ASSERT_TRUE(waitForOutput("Echo: unterminated\n")) << written;
    EXPECT_FALSE(app.isQuitRequested());
    // The window goes on writing what the console prints.
    io::g_mainConsole->print("still here\n");
    ASSERT_TRUE(waitForOutput("still here\n"));
    EXPECT_FALSE(app.isQuitRequested());
}

TEST_F(LinesWindow, KeepingKeysLeavesTypedLinesForTheNextUpdate)
{
    window->queueLine("echo kept");
    window->update(true);
    collect();
    EXPECT_EQ(written.find("Echo: kept"), std::string::npos) << written;
    ASSERT_TRUE(waitForOutput("Echo: kept\n")) << written;
}

TEST_F(LinesWindow, LinesPrintedAfterTheLastUpdateAreWrittenWhenTheWindowCloses)
{
    io::g_mainConsole->print("last words\n");
    delete window;
    window = nullptr;
    collect();
    EXPECT_NE(written.find("last words\n"), std::string::npos) << written;
}

TEST(ServerConsoleWindowBuffer, WritesStayInsideTheBufferWhateverTheSize)
{
    core::SettingsRepository* saved = core::g_settingsRepository;
    auto* settings = new core::SettingsRepository();
    core::g_settingsRepository = settings;
    settings->setInt("GSWindowSizeX", 10);
    settings->setInt("GSWindowSizeY", 3);
    int input[2];
    ASSERT_EQ(pipe(input), 0);
    const int output = open("/dev/null", O_WRONLY);
    {
        ServerConsoleWindow window(input[0], output, "QV7300");
        auto shown = [&window] { return std::string(window.getCells().begin(), window.getCells().end()); };
        ASSERT_EQ(window.getCells().size(), 30u);
        EXPECT_EQ(shown(), std::string(30, ' '));

        // A text longer than the rest of its row goes on in the next row.
        window.writeText(8, 0, "abcd");
        EXPECT_EQ(shown().substr(8, 4), "abcd");
        EXPECT_EQ(window.getCursorX(), 12);
        EXPECT_EQ(window.getCursorY(), 0);
        // The end of the buffer cuts a text; beyond it nothing is written.
        window.writeText(5, 2, "0123456789");
        EXPECT_EQ(shown().substr(25), "01234");
        window.writeText(0, 3, "zz");
        window.writeText(-1, 0, "zz");
        EXPECT_EQ(shown().find('z'), std::string::npos);
        // A wider setting after construction moves the rows, never the
        // buffer's end.
        settings->setInt("GSWindowSizeX", 20);
        window.writeText(5, 1, "0123456789");
        EXPECT_EQ(shown().substr(25), "01234");
        window.clear();
        EXPECT_EQ(shown(), std::string(30, ' '));
        // A size the buffer cannot take is bounded.
        settings->setInt("GSWindowSizeX", 1 << 30);
        settings->setInt("GSWindowSizeY", 1 << 30);
        int columns = 0;
        int rows = 0;
        window.getSize(columns, rows);
        EXPECT_LE(static_cast<long long>(columns) * rows, 1024LL * 1024);
    }
    close(input[0]);
    close(input[1]);
    close(output);
    core::g_settingsRepository = saved;
    settings->release();
}

TEST(ServerConsoleWindowKeys, TerminalBytesBecomeConsoleKeyCodes)
{
    struct Case {
        const char* bytes;
        std::vector<int> codes;
    };
    const Case cases[] = {
        {"ab\r", {'a', 'b', 13}},
        {"\r\n", {13}},
        {"\n", {13}},
        {"\x1b[A\x1b[B", {16, 14}},
        {"\x1bOA\x1bOB", {16, 14}},
        {"\x1b[5~\x1b[6~", {2, 6}},
        {"\x1b[H\x1b[1~\x1b[7~\x1bOH", {127, 127, 127, 127}},
        {"\x7f\x08", {8, 8}},
        {"\t", {9}},
        {"\x03", {}},           // Ctrl+C is swallowed
        {"\x1b[15~\x1b[C", {}}, // keys the console has no code for
        {"\x1bx", {'x'}},       // Alt and a key: the key
        {"\x1b[1;5A", {16}},    // Ctrl and up: up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
        platform::TerminalKeyDecoder decoder;
        std::vector<int> codes;
        for (const char* p = c.bytes; *p; ++p) {
            platform::TerminalKeyPress key;
            if (decoder.feed(static_cast<unsigned char>(*p), key)) {
                if (const int code = ServerConsoleWindow::keyCode(key))
                    codes.push_back(code);
            }
        }
        EXPECT_EQ(codes, c.codes);
    }
    // An escape that nothing follows is dropped when the input goes quiet.
    platform::TerminalKeyDecoder decoder;
    platform::TerminalKeyPress key;
    EXPECT_FALSE(decoder.feed(27, key));
    decoder.flush();
    ASSERT_TRUE(decoder.feed('[', key));
    EXPECT_EQ(ServerConsoleWindow::keyCode(key), '[');
}

} // namespace
