// Starts the real server program on a copy of the sample mod and stops it
// the way an operator would.

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kServerArguments[] = {"+dedicated", "1", "+modPath", "mods/qv7300"};

struct ServerProcess {
    pid_t pid = -1;
    int output = -1; // read end of the program's standard output
    int input = -1;  // write end of its standard input

    ServerProcess(const fs::path& folder, std::vector<std::string> arguments)
    {
        int pipeFds[2];
        int inputFds[2];
        if (pipe(pipeFds) != 0 || pipe(inputFds) != 0)
            return;
        pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            dup2(inputFds[0], 0);
            close(pipeFds[0]);
            close(pipeFds[1]);
            close(inputFds[0]);
            close(inputFds[1]);
            if (chdir(folder.c_str()) != 0)
                _exit(99);
            std::string bin = std::string(QV_BIN_DIR) + "/QV7300_v32edu";
            std::vector<char*> argv{bin.data()};
            for (std::string& a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(98);
        }
        close(pipeFds[1]);
        close(inputFds[0]);
        output = pipeFds[0];
        input = inputFds[1];
    }
    // Types lines into the program's standard input.
    void type(const std::string& text) { EXPECT_EQ(write(input, text.data(), text.size()), ssize_t(text.size())); }
    void endInput()
    {
        close(input);
        input = -1;
    }
    // Reads the output until it holds the text; false when the program's
    // output ended first (or a generous limit passed).
    bool readUntil(const std::string& text, std::string& received)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        char buffer[4096];
        while (received.find(text) == std::string::npos && std::chrono::steady_clock::now() < end) {
            pollfd p{output, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            const ssize_t n = read(output, buffer, sizeof(buffer));
            if (n <= 0)
                return false;
            received.append(buffer, static_cast<std::size_t>(n));
        }
        return received.find(text) != std::string::npos;
    }
    // Waits up to `limit` for the exit; returns the exit code, or -1.
    int waitExit(std::chrono::milliseconds limit)
    {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }
    // Everything the program wrote on its standard output (after its exit).
    std::string readOutput()
    {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = read(output, buffer, sizeof(buffer))) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    ~ServerProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (output >= 0)
            close(output);
        if (input >= 0)
            close(input);
    }
};

// A working folder holding a copy of the sample mod.
struct ServerFolder {
    fs::path root;
    explicit ServerFolder(const std::string& name)
    {
        root = fs::temp_directory_path() / (name + "_" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "mods");
        game::test::copySampleMod(root / "mods" / "qv7300");
    }
    ~ServerFolder() { fs::remove_all(root); }
    fs::path mod() const { return root / "mods" / "qv7300"; }
    std::vector<fs::path> logs() const
    {
        std::vector<fs::path> files;
        if (fs::exists(mod() / "Logs"))
            for (const auto& entry : fs::directory_iterator(mod() / "Logs"))
                files.push_back(entry.path());
        return files;
    }
};

using game::test::readFile;

// Waits until the server has opened its log, well after it took over the
// quit signals (a slow start must not meet the signal's default action).
bool waitForStart(const ServerFolder& folder)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < end) {
        if (!folder.logs().empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// What a server run leaves in the working tree's sample mod (a log, changed
// user settings) never reaches the copy a test runs on.
TEST(ServerProcess, TestsRunOnTheSampleModsTrackedFilesOnly)
{
    const fs::path mod = fs::path(QV_SOURCE_ROOT) / "mods" / "qv7300";
    const std::string tag = std::to_string(getpid());
    const fs::path leftovers[] = {mod / "Logs" / ("QvLog_leftover_" + tag + ".log"),
                                  mod / "Demos" / ("leftover_" + tag + ".qvdemo"),
                                  mod / "Settings" / (".Usersettings.con." + tag + ".tmp")};
    std::vector<fs::path> madeFolders;
    for (const fs::path& file : leftovers) {
        if (!fs::exists(file.parent_path())) {
            fs::create_directories(file.parent_path());
            madeFolders.push_back(file.parent_path());
        }
        std::ofstream(file) << "SettingsManager.boolSet GSCameraShake 0\n";
    }
    ServerFolder folder("qv_server_copy");
    for (const fs::path& file : leftovers)
        fs::remove(file);
    for (const fs::path& made : madeFolders) {
        std::error_code notEmpty;
        fs::remove(made, notEmpty); // only when nothing else is in it
    }
    EXPECT_TRUE(fs::exists(folder.mod() / "Init.con"));
    EXPECT_TRUE(fs::exists(folder.mod() / "ServerArchives.con"));
    for (const fs::path& file : leftovers)
        EXPECT_FALSE(fs::exists(folder.mod() / file.lexically_relative(mod))) << file;
    EXPECT_TRUE(folder.logs().empty());
}

TEST(ServerProcess, QuitSignalsEndTheMainLoopWithExitZero)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        ServerFolder folder("qv_server");
        ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
        ASSERT_GT(server.pid, 0);
        ASSERT_TRUE(waitForStart(folder));
        // Still running after a moment: the loop does not end on its own.
        EXPECT_EQ(server.waitExit(std::chrono::milliseconds(300)), -1);
        kill(server.pid, sig);
        EXPECT_EQ(server.waitExit(std::chrono::milliseconds(5000)), 0);
    }
}

TEST(ServerProcess, AStartOnTheSampleModLogsAndKeepsTheUserSettings)
{
    ServerFolder folder("qv_server_mod");
    fs::create_directories(folder.mod() / "Settings");
    std::ofstream(folder.mod() / "Settings" / "Usersettings.con")
        << "SettingsManager.stringSet GSPlayerName \"Some Player\"\n"
           "SettingsManager.boolSet GSCameraShake 0\n";
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    ASSERT_TRUE(waitForStart(folder));
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(300)), -1);
    kill(server.pid, SIGTERM);
    ASSERT_EQ(server.waitExit(std::chrono::milliseconds(5000)), 0);

    const std::vector<fs::path> logs = folder.logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::string name = logs[0].filename().string();
    EXPECT_EQ(name.rfind("QvLog_", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".log");
    const std::string log = readFile(logs[0]);
    EXPECT_EQ(log.rfind("Log created ", 0), 0u) << log;
    EXPECT_NE(log.find("\n--------------------------\n"), std::string::npos);
    // The scripts of the sample mod ran without a failing line.
    for (const char* bad : {"rror", "nknown", "Could not", "failed"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;

    // Loaded at the start, written back at the end.
    const std::string settings = readFile(folder.mod() / "Settings" / "Usersettings.con");
    EXPECT_EQ(settings.rfind("rem\nrem Settingsfile automatically saved by qv7\nrem\n", 0), 0u);
    EXPECT_NE(settings.find("SettingsManager.stringSet GSPlayerName \"Some Player\"\n"), std::string::npos);
    EXPECT_NE(settings.find("SettingsManager.boolSet GSCameraShake 0\n"), std::string::npos);
    EXPECT_NE(settings.find("SettingsManager.U32Set GSExtrapolationTime 1200\n"), std::string::npos);
}

TEST(ServerProcess, HelpPrintsTheUsageAndEndsWith42)
{
    ServerFolder folder("qv_server_help");
    ServerProcess server(folder.root, {"+help", "1"});
    ASSERT_GT(server.pid, 0);
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(2000)), 42);
    const std::string text = server.readOutput();
    EXPECT_EQ(text.rfind("Usage: QV7300_v32edu <options>\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nAdvanced options:\n"), std::string::npos);
    // Nothing was started: no log.
    EXPECT_TRUE(folder.logs().empty());
}

TEST(ServerProcess, WithoutATerminalCommandsAreReadLineByLineAndQuitEndsInOrder)
{
    ServerFolder folder("qv_server_lines");
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    std::string output;
    ASSERT_TRUE(server.readUntil("QV7300 (v1.06.25.0, pid: " + std::to_string(server.pid) + ")\n", output))
        << output;
    server.type("SettingsManager.boolGet GSCameraShake\n");
    ASSERT_TRUE(server.readUntil("> SettingsManager.boolGet GSCameraShake\n1\n", output)) << output;
    // A command above the console's access.
    server.type("Console.useRelativePaths\n");
    ASSERT_TRUE(server.readUntil("> Console.useRelativePaths\nError: Unauthorised method!\n", output)) << output;
    server.type("quit\n");
    ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(5000)), 0);

    // The orderly end: the user settings in the mod folder, no error line in
    // the log.
    const std::string settings = readFile(folder.mod() / "Settings" / "Usersettings.con");
    EXPECT_EQ(settings.rfind("rem\nrem Settingsfile automatically saved by qv7\nrem\n", 0), 0u) << settings;
    const std::vector<fs::path> logs = folder.logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0]);
    for (const char* bad : {"rror", "nknown", "Could not", "failed"})
        EXPECT_EQ(log.find(bad), std::string::npos) << log;
}

TEST(ServerProcess, TheEndOfTheInputLeavesTheServerRunning)
{
    ServerFolder folder("qv_server_eof");
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    server.type("echo last_line");
    server.endInput();
    std::string output;
    ASSERT_TRUE(server.readUntil("Echo: last_line\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(300)), -1);
    kill(server.pid, SIGTERM);
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(5000)), 0);
    EXPECT_TRUE(fs::exists(folder.mod() / "Settings" / "Usersettings.con"));
}

// --- on a terminal (tmux) -------------------------------------------------------

// A tmux server of the test's own, its one pane running the program.
struct TmuxPane {
    std::string socket = "qv_test_" + std::to_string(getpid());
    bool started = false;

    static bool available() { return std::system("tmux -V > /dev/null 2>&1") == 0; }
    std::string tmux(const std::string& arguments) const { return "tmux -L " + socket + " -f /dev/null " + arguments; }
    bool start(const fs::path& folder, const std::string& command, int columns, int rows)
    {
        const std::string line = tmux("new-session -d -s qv -x " + std::to_string(columns) + " -y " +
                                      std::to_string(rows) + " \"cd '" + folder.string() + "' && " + command + "\"");
        started = std::system(line.c_str()) == 0;
        return started;
    }
    void keys(const std::string& keys) const { EXPECT_EQ(std::system(tmux("send-keys -t qv " + keys).c_str()), 0); }
    std::string capture(const std::string& what = "capture-pane -p -t qv") const
    {
        std::string text;
        if (FILE* pipe = popen(tmux(what).c_str(), "r")) {
            char buffer[4096];
            std::size_t n;
            while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
                text.append(buffer, n);
            pclose(pipe);
        }
        return text;
    }
    // Waits until the pane shows the text (a generous limit fails).
    bool waitFor(const std::string& text) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            if (capture().find(text) != std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    ~TmuxPane()
    {
        if (started)
            std::system(tmux("kill-server > /dev/null 2>&1").c_str());
    }
};

bool waitForFile(const fs::path& path)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (fs::exists(path) && fs::file_size(path) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(ServerProcess, OnATerminalTheStatusScreenShowsTheConsoleAndCtrlCIsAKey)
{
    if (!TmuxPane::available())
        GTEST_SKIP() << "tmux is not installed";
    ServerFolder folder("qv_server_tty");
    TmuxPane pane;
    const std::string program = std::string(QV_BIN_DIR) + "/QV7300_v32edu";
    // An ordinary 80 x 24 terminal: the screen is cut to fit it.
    ASSERT_TRUE(pane.start(folder.root, program + " +dedicated 1 +modPath mods/qv7300; echo $? > exit-code; sleep 60",
                           80, 24));
    ASSERT_TRUE(pane.waitFor("Status: [no game]")) << pane.capture();
    std::string screen = pane.capture();
    EXPECT_EQ(screen.rfind("Quarrybound 7300 Dedicated Server v1.06.25.0(IA-32)\n\"\"\n", 0), 0u) << screen;
    EXPECT_NE(screen.find("Mod: qv7300"), std::string::npos) << screen;
    EXPECT_NE(screen.find(std::string(79, '-')), std::string::npos) << screen;
    EXPECT_EQ(pane.capture("display -p -t qv '#{pane_title}'").rfind("QV7300 (v1.06.25.0, pid: ", 0), 0u);

    pane.keys("'SettingsManager.boolGet GSCameraShake' Enter");
    ASSERT_TRUE(pane.waitFor("> SettingsManager.boolGet GSCameraShake\n1\n")) << pane.capture();
    pane.keys("'Console.useRelativePaths' Enter");
    ASSERT_TRUE(pane.waitFor("Error: Unauthorised method!")) << pane.capture();
    // Ctrl+C is swallowed: the server answers the next line.
    pane.keys("C-c");
    pane.keys("'echo still_there' Enter");
    ASSERT_TRUE(pane.waitFor("Echo: still_there")) << pane.capture();
    EXPECT_FALSE(fs::exists(folder.root / "exit-code"));

    pane.keys("quit Enter");
    ASSERT_TRUE(waitForFile(folder.root / "exit-code"));
    EXPECT_EQ(readFile(folder.root / "exit-code"), "0\n");
    EXPECT_TRUE(fs::exists(folder.mod() / "Settings" / "Usersettings.con"));
}

} // namespace
