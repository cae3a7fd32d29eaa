// Starts the real server program on a copy of the sample mod and stops it
// the way an operator would.

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game port is the system's choice, so that runs side by side never
// share one.
const char* const kServerArguments[] = {"+dedicated", "1", "+modPath", "mods/qv7300", "+port", "0"};

// Exit codes of a child that could not become the program.
constexpr int kNoExec = 98;
constexpr int kNoUnprivilegedUser = 97;
// The user a test runs the program as when it runs as root, so that file
// permissions hold for the program (root passes every permission check).
constexpr uid_t kNobody = 65534;

struct ServerProcess {
    pid_t pid = -1;
    int output = -1; // read end of the program's standard output
    int input = -1;  // write end of its standard input
    int errors = -1; // read end of its standard error (when captured)

    ServerProcess(const fs::path& folder, std::vector<std::string> arguments, bool unprivileged = false,
                  bool captureErrors = false)
    {
        int pipeFds[2];
        int inputFds[2];
        int errorFds[2] = {-1, -1};
        if (pipe(pipeFds) != 0 || pipe(inputFds) != 0 || (captureErrors && pipe(errorFds) != 0))
            return;
        pid = fork();
        if (pid == 0) {
            dup2(pipeFds[1], 1);
            dup2(inputFds[0], 0);
            if (captureErrors) {
                dup2(errorFds[1], 2);
                close(errorFds[0]);
                close(errorFds[1]);
            }
            close(pipeFds[0]);
            close(pipeFds[1]);
            close(inputFds[0]);
            close(inputFds[1]);
            if (unprivileged && getuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
                _exit(kNoUnprivilegedUser);
            if (chdir(folder.c_str()) != 0)
                _exit(99);
            std::string bin = std::string(QV_BIN_DIR) + "/QV7300_v32edu";
            std::vector<char*> argv{bin.data()};
            for (std::string& a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(bin.c_str(), argv.data());
            _exit(kNoExec);
        }
        close(pipeFds[1]);
        close(inputFds[0]);
        output = pipeFds[0];
        input = inputFds[1];
        if (captureErrors) {
            close(errorFds[1]);
            errors = errorFds[0];
        }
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
    // Everything the program wrote on its standard error; a program that
    // still runs is ended first (its standard error would never end).
    std::string readErrors()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
        std::string text;
        char buffer[4096];
        ssize_t n;
        while (errors >= 0 && (n = read(errors, buffer, sizeof(buffer))) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }
    ~ServerProcess()
    {
        if (errors >= 0)
            close(errors);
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
    ~ServerFolder()
    {
        // A test may have left folders read-only.
        std::error_code ignored;
        for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
             it.increment(ignored))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(root, ignored);
    }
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

TEST(ServerProcess, TheServerSettingsAnswerOnTheConsole)
{
    ServerFolder folder("qv_server_sv");
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    std::string output;
    const struct {
        const char* line;
        const char* answer;
    } exchanges[] = {
        {"sv.serverPort", "17567\n"},
        {"sv.serverPort 70000", "illegal port value\n"},
        {"sv.soldierFriendlyFire 150", ""},
        {"sv.soldierFriendlyFire", "100\n"},
        {"sv.getTimeLimit", "0\n"},
        {"sv.getPassword", "Error: Unknown object or method!\n"},
        {"misc.getBuildNr", "1.06.25.0\n"},
        {"sv.save", "1\n"},
        {"reservedSlots.addNick \"[TAG] Alpha\"", ""},
        {"reservedSlots.list", "Alpha\n"},
    };
    for (const auto& e : exchanges) {
        server.type(std::string(e.line) + "\n");
        ASSERT_TRUE(server.readUntil(std::string("> ") + e.line + "\n" + e.answer, output)) << output;
    }
    server.type("quit\n");
    ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(5000)), 0);
    const std::string saved = readFile(folder.mod() / "Settings" / "serversettings.con");
    EXPECT_EQ(saved.rfind("sv.serverName \"Quarrybound 7300 sample server\"\nsv.password \"\"\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("\nsv.soldierFriendlyFire 100\n"), std::string::npos) << saved;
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

TEST(ServerProcess, AnInitScriptThatIncludesItselfStopsWithOneErrorAndTheServerAnswers)
{
    ServerFolder folder("qv_server_loop");
    std::ofstream(folder.mod() / "Init.con") << "include loop.inc\necho Init.con goes on\n";
    std::ofstream(folder.mod() / "loop.inc") << "include loop.inc\ninclude loop.inc\n";
    const std::string init = readFile(folder.mod() / "Init.con");
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    std::string output;
    server.type("echo alive\n");
    ASSERT_TRUE(server.readUntil("Echo: alive\n", output)) << output;
    // A typed line cannot plant a script for the next start.
    server.type("var v_x = \"Vars.set a b\"\nv_x > Init.con\n");
    ASSERT_TRUE(server.readUntil("Error: Unauthorised redirection to Init.con, a script file!\n", output)) << output;
    // Nor through a spelling the file manager opens as the same file.
    for (const char* name : {"Init.con/", "Init.con\\", "Init.con/.", ".//INIT.CON//", "Settings//Usersettings.con/."}) {
        server.type(std::string("v_x >> ") + name + "\n");
        ASSERT_TRUE(server.readUntil(std::string("Error: Unauthorised redirection to ") + name + ", a script file!\n",
                                     output))
            << output;
    }
    kill(server.pid, SIGTERM);
    ASSERT_EQ(server.waitExit(std::chrono::milliseconds(5000)), 0);

    EXPECT_EQ(readFile(folder.mod() / "Init.con"), init);
    EXPECT_EQ(output.find("Init.con goes on"), std::string::npos) << output;
    const std::vector<fs::path> logs = folder.logs();
    ASSERT_EQ(logs.size(), 1u);
    const std::string log = readFile(logs[0]);
    EXPECT_LT(log.size(), 4096u) << log;
    const std::string error =
        "loop.inc(1): Scripts nested too deep, the max depth is 64! Stopped the run of Init.con.\n";
    const std::size_t at = log.find(error);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("nested", at + error.size()), std::string::npos) << log;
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
    ASSERT_TRUE(pane.start(folder.root,
                           program + " +dedicated 1 +modPath mods/qv7300 +port 0; echo $? > exit-code; sleep 60",
                           80, 24));
    // The sample map list's first map is hosted.
    ASSERT_TRUE(pane.waitFor("Status: [playing]")) << pane.capture();
    std::string screen = pane.capture();
    EXPECT_EQ(screen.rfind("Quarrybound 7300 Dedicated Server v1.06.25.0(IA-32)\n\"Quarrybound 7300 sample server\"", 0),
              0u)
        << screen;
    EXPECT_NE(screen.find("Map: sample_flats"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Game mode: gpm_cq/16"), std::string::npos) << screen;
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

// --- files the server cannot read or write ------------------------------------------

// Makes the permission bits of the folder tree hold for the program: without
// root the test's own user runs it; as root the program runs as nobody.
void setModes(const fs::path& root, fs::perms folders, fs::perms files)
{
    for (const auto& entry : fs::recursive_directory_iterator(root))
        fs::permissions(entry.path(), entry.is_directory() ? folders : files);
    fs::permissions(root, folders);
}

// Ends a run that was typed "quit"; a child that could not run unprivileged
// skips the test.
#define QV_QUIT_AND_EXPECT_ZERO(server, output)                                                                   \
    do {                                                                                                             \
        const int early = (server).waitExit(std::chrono::milliseconds(200));                                         \
        if (early == kNoUnprivilegedUser || early == kNoExec)                                                        \
            GTEST_SKIP() << "the program cannot run as an unprivileged user here";                                   \
        ASSERT_EQ(early, -1);                                                                                        \
        (server).type("quit\n");                                                                                     \
        ASSERT_TRUE((server).readUntil("*** Game will exit! ***\n", output)) << output;                              \
        ASSERT_EQ((server).waitExit(std::chrono::milliseconds(5000)), 0);                                            \
        (output) += (server).readOutput();                                                                           \
    } while (false)

TEST(ServerProcess, AModFolderThatCannotBeWrittenIsReportedWithPathsAndReasonsAndAQuitEndsWithZero)
{
    ServerFolder folder("qv_server_readonly");
    setModes(folder.mod(), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec,
             fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    std::string output;
    {
        ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)}, true, true);
        ASSERT_GT(server.pid, 0);
        QV_QUIT_AND_EXPECT_ZERO(server, output);
        const std::string errors = server.readErrors();
        const std::string logLine = "The log file could not be created: mods/qv7300/Logs/QvLog_";
        const std::string early = "The user settings cannot be saved to mods/qv7300/Settings/Usersettings.con: ";
        const std::string late = "The user settings could not be saved to mods/qv7300/Settings/Usersettings.con: ";
        const std::string* const texts[] = {&errors, &output};
        for (const std::string* text : texts) {
            for (const std::string& line : {logLine, early, late}) {
                const std::size_t at = text->find(line);
                ASSERT_NE(at, std::string::npos) << line << "\n" << *text;
                // The reason follows on the same line.
                const std::string reason = text->substr(at, text->find('\n', at) - at);
                EXPECT_TRUE(reason.find("Permission denied") != std::string::npos ||
                            reason.find("Read-only file system") != std::string::npos)
                    << reason;
            }
        }
        // At the moment it fails, and again at shutdown for the settings.
        EXPECT_LT(errors.find(early), errors.find(late));
    }
    setModes(folder.mod(), fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_TRUE(folder.logs().empty());
    EXPECT_FALSE(fs::exists(folder.mod() / "Settings" / "Usersettings.con"));
}

TEST(ServerProcess, AUserSettingsFileWithoutReadPermissionIsReportedAndKept)
{
    ServerFolder folder("qv_server_unreadable");
    const fs::path file = folder.mod() / "Settings" / "Usersettings.con";
    fs::create_directories(file.parent_path());
    const std::string content = "SettingsManager.stringSet GSPlayerName \"The Operator\"\n";
    std::ofstream(file) << content;
    // The folders take new files; only the settings file cannot be read.
    setModes(folder.mod(), fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(file, fs::perms::none);
    std::string output;
    {
        ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)}, true, true);
        ASSERT_GT(server.pid, 0);
        QV_QUIT_AND_EXPECT_ZERO(server, output);
        const std::string errors = server.readErrors();
        const std::string line = "The user settings could not be read from mods/qv7300/Settings/Usersettings.con: "
                                 "Permission denied";
        EXPECT_NE(errors.find(line), std::string::npos) << errors;
        EXPECT_NE(output.find(line), std::string::npos) << output;
        EXPECT_NE(errors.find("The user settings were not saved to mods/qv7300/Settings/Usersettings.con"),
                  std::string::npos)
            << errors;
        // The log is there and says so too.
        const std::vector<fs::path> logs = folder.logs();
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_NE(readFile(logs[0]).find(line), std::string::npos);
    }
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(readFile(file), content);
}

TEST(ServerProcess, AModFolderThatIsNotThereRefusesTheStartWithExitCode42)
{
    ServerFolder folder("qv_server_nomod");
    for (const char* modPath : {"mods/elsewhere", ""}) {
        SCOPED_TRACE(modPath);
        ServerProcess server(folder.root, {"+dedicated", "1", "+modPath", modPath, "+port", "0"}, false, true);
        ASSERT_GT(server.pid, 0);
        EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 42);
        const std::string errors = server.readErrors();
        EXPECT_NE(errors.find(*modPath ? "mods/elsewhere" : "+modPath"), std::string::npos) << errors;
    }
    EXPECT_FALSE(fs::exists(folder.root / "mods" / "elsewhere"));
    EXPECT_FALSE(fs::exists(folder.root / "Logs"));
    EXPECT_FALSE(fs::exists(folder.root / "Settings"));
    EXPECT_TRUE(folder.logs().empty());
}

// Two servers started at the same moment on one mod: each has a log of its
// own, whatever second their clocks read.
TEST(ServerProcess, TwoServersStartedTogetherNeverShareALog)
{
    for (int trial = 0; trial < 6; ++trial) {
        SCOPED_TRACE(trial);
        ServerFolder folder("qv_server_pair");
        std::vector<std::unique_ptr<ServerProcess>> servers;
        for (int i = 0; i < 2; ++i)
            servers.push_back(std::make_unique<ServerProcess>(
                folder.root, std::vector<std::string>{std::begin(kServerArguments), std::end(kServerArguments)}));
        for (auto& server : servers) {
            std::string output;
            ASSERT_TRUE(server->readUntil("QV7300 (v", output)) << output;
        }
        for (auto& server : servers) {
            server->type("quit\n");
            EXPECT_EQ(server->waitExit(std::chrono::milliseconds(5000)), 0);
        }
        const std::vector<fs::path> logs = folder.logs();
        ASSERT_EQ(logs.size(), 2u);
        for (const fs::path& log : logs) {
            const std::string text = readFile(log);
            EXPECT_EQ(text.rfind("Log created ", 0), 0u) << text;
            EXPECT_EQ(text.find("Log created ", 1), std::string::npos) << text;
        }
    }
}

TEST(ServerProcess, OnASmallTerminalTheStatusScreenIsCutNeverWrapped)
{
    if (!TmuxPane::available())
        GTEST_SKIP() << "tmux is not installed";
    ServerFolder folder("qv_server_small_tty");
    TmuxPane pane;
    const std::string program = std::string(QV_BIN_DIR) + "/QV7300_v32edu";
    // 70 columns and 15 rows against the default screen of 80 x 35.
    ASSERT_TRUE(pane.start(folder.root, program + " +dedicated 1 +modPath mods/qv7300 +port 0; sleep 60", 70, 15));
    ASSERT_TRUE(pane.waitFor("Mod: qv7300")) << pane.capture();
    pane.keys("'echo bottom_line' Enter");
    ASSERT_TRUE(pane.waitFor("Echo: bottom_line")) << pane.capture();
    std::vector<std::string> rows;
    std::istringstream screen(pane.capture());
    for (std::string row; std::getline(screen, row);)
        rows.push_back(row);
    ASSERT_GE(rows.size(), 7u);
    // The status is cut at the terminal's edge, on its own row.
    EXPECT_EQ(rows[4], "Players: 0/16 (0 r) (0 connecting)       Round: 1/3          Status: [");
    // The separator fills one row and stops there.
    EXPECT_EQ(rows[5], std::string(70, '-'));
    EXPECT_NE(rows[6].rfind("-", 0), 0u) << rows[6];
    pane.keys("quit Enter");
}


// A saved text with the template addresses (in its banners) replaced by one
// word.
std::string withoutAddresses(const std::string& text)
{
    static const std::regex address("\\b[0-9A-Fa-f]{16}\\b");
    return std::regex_replace(text, address, "<address>");
}

// Script lines making a chain of bundles `count` deep, each holding `width`
// of the next; the last holds a simple object.
std::string bundleLevels(const std::string& prefix, int count, int width)
{
    std::string text = "ObjectTemplate.create SimpleObject " + prefix + "_leaf\n";
    for (int i = count - 1; i >= 0; --i) {
        text += "ObjectTemplate.create Bundle " + prefix + std::to_string(i) + "\n";
        const std::string child = i == count - 1 ? prefix + "_leaf" : prefix + std::to_string(i + 1);
        for (int k = 0; k < width; ++k)
            text += "ObjectTemplate.addTemplate " + child + "\n";
    }
    return text;
}

// Starts the server on the folder, lets its start-up script run, quits it
// and returns its log.
std::string runOnce(const ServerFolder& folder)
{
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    EXPECT_GT(server.pid, 0);
    std::string output;
    server.type("echo started\n");
    EXPECT_TRUE(server.readUntil("Echo: started\n", output)) << output;
    server.type("quit\n");
    EXPECT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 0);
    const std::vector<fs::path> logs = folder.logs();
    std::string log;
    for (const fs::path& file : logs)
        log += readFile(file);
    for (const fs::path& file : logs)
        fs::remove(file);
    return log;
}

// The log lines that tell of a fault, in their order.
std::vector<std::string> faultLines(const std::string& log)
{
    std::vector<std::string> lines;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("rror") != std::string::npos || line.find("nknown") != std::string::npos ||
            line.find("nauthorised") != std::string::npos)
            lines.push_back(line);
    return lines;
}

// Templates of every kind, written by one server with the template save of
// the world console, are run by a second server and saved again to the same
// text; children, cleared flags and camera values survive the trip. The
// same servers refuse a deleted template as the active one and bundle trees
// too deep or too wide. Typed lines may not make templates (those commands
// are kept for scripts), so the start-up script of the mod's copy runs them.
TEST(ServerProcess, TemplatesSavedByOneServerRunInASecondAndSaveToTheSameText)
{
    ServerFolder folder("qv_server_templates");
    const std::string init = readFile(folder.mod() / "Init.con");
    // One template of every kind (kind, name), each made in its own file,
    // the file its save writes, with the lines that set it up.
    const std::vector<std::pair<std::string, std::string>> made = {
        {"SimpleObject", "partA"},      {"SimpleObject", "k_SimpleObject"}, {"Bundle", "k_Bundle"},
        {"DynamicBundle", "k_DynamicBundle"}, {"RotationalBundle", "k_RotationalBundle"},
        {"LightSource", "k_LightSource"}, {"Camera", "k_Camera"},       {"FreeCamera", "k_FreeCamera"},
        {"OverheadCamera", "k_OverheadCamera"}, {"LookAtObject", "k_LookAtObject"},
        {"EntryPoint", "k_EntryPoint"}};
    const std::map<std::string, std::string> setUp = {
        {"partA", "ObjectTemplate.mass 7\n"},
        {"k_SimpleObject", "ObjectTemplate.mass 3\nObjectTemplate.createInvisible 1\n"},
        // Three children: one saved in its own file, two made in the editor
        // (written inside the bundle's file).
        {"k_Bundle", "ObjectTemplate.create SimpleObject partB\nObjectTemplate.createdInEditor 1\n"
                     "ObjectTemplate.mass 20\n"
                     "ObjectTemplate.create SimpleObject partC\nObjectTemplate.createdInEditor 1\n"
                     "ObjectTemplate.createInvisible 1\n"
                     "ObjectTemplate.active k_Bundle\n"
                     "ObjectTemplate.addTemplate partA\nObjectTemplate.setPosition 1/2/3\n"
                     "ObjectTemplate.addTemplate partB\nObjectTemplate.setRotation 0/90/0\n"
                     "ObjectTemplate.addTemplate partC\n"},
        {"k_DynamicBundle", "ObjectTemplate.hasCollisionPhysics 0\n"},
        {"k_LightSource", "ObjectTemplate.castsDynamicShadow 1\nObjectTemplate.createNotInGrid 0\n"},
        {"k_FreeCamera", "ObjectTemplate.createNotInGrid 0\nObjectTemplate.createInvisible 1\n"
                         "ObjectTemplate.addTemplate partA\n"
                         "ObjectTemplate.worldFOV 1.25\nObjectTemplate.insideFOV 0.75\n"},
        {"k_OverheadCamera", "ObjectTemplate.createInvisible 1\nObjectTemplate.hasMobilePhysics 1\n"
                             "ObjectTemplate.fOV 1.5\nObjectTemplate.speed 12\nObjectTemplate.height 90\n"},
    };
    fs::create_directories(folder.mod() / "Objects");
    fs::create_directories(folder.mod() / "Again");
    std::string first = init + "\n";
    for (const auto& m : made) {
        const auto lines = setUp.find(m.second);
        std::ofstream(folder.mod() / "Objects" / (m.second + ".con"))
            << "ObjectTemplate.create " << m.first << " " << m.second << "\nObjectTemplate.saveInSeparateFile 1\n"
            << (lines == setUp.end() ? "" : lines->second);
        first += "run Objects/" + m.second + ".con\n";
    }
    for (const auto& m : made)
        first += "ObjectTemplate.save " + m.second + "\n";
    // A deleted template never becomes active again through an object made
    // from it: the lines after the delete find no active template.
    first += "ObjectTemplate.create SimpleObject lamp\nObjectTemplate.createNotInGrid 1\n"
             "Object.create lamp\nObject.name lamp_1\nObjectTemplate.delete lamp\n"
             "Object.active lamp_1\nObjectTemplate.name\nObjectTemplate.mass\n";
    std::ofstream(folder.mod() / "Init.con") << first;
    const std::vector<std::string> firstFaults = faultLines(runOnce(folder));
    ASSERT_EQ(firstFaults.size(), 2u) << ::testing::PrintToString(firstFaults);
    EXPECT_NE(firstFaults[0].find("Unknown object or method! [ObjectTemplate.name]"), std::string::npos);
    EXPECT_NE(firstFaults[1].find("Unknown object or method! [ObjectTemplate.mass]"), std::string::npos);

    std::map<std::string, std::string> firstTexts;
    for (const auto& m : made)
        firstTexts[m.second] = withoutAddresses(readFile(folder.mod() / "Objects" / (m.second + ".con")));
    for (const auto& m : made)
        EXPECT_EQ(firstTexts[m.second].rfind("\n\nrem *** <address> ***\nObjectTemplate.activeSafe " + m.first + " " +
                                                 m.second + "\nObjectTemplate.saveInSeparateFile 1\n",
                                             0),
                  0u)
            << firstTexts[m.second];
    // What each kind must keep.
    const struct {
        const char* name;
        const char* text;
    } kept[] = {
        {"k_Bundle", "ObjectTemplate.addTemplate partA\nObjectTemplate.setPosition 1/2/3\n"},
        {"k_Bundle", "ObjectTemplate.addTemplate partB\nObjectTemplate.setRotation"},
        {"k_Bundle", "ObjectTemplate.addTemplate partC\n"},
        {"k_Bundle", "ObjectTemplate.create SimpleObject partB\nObjectTemplate.createdInEditor 1\n"},
        {"k_Bundle", "ObjectTemplate.create SimpleObject partC\nObjectTemplate.createInvisible 1\n"},
        {"k_Bundle", "ObjectTemplate.mass 20\n"},
        {"k_LightSource", "ObjectTemplate.createNotInGrid 0\n"},
        {"k_LightSource", "ObjectTemplate.castsDynamicShadow 1\n"},
        {"k_DynamicBundle", "ObjectTemplate.hasCollisionPhysics 0\n"},
        {"k_FreeCamera", "ObjectTemplate.createNotInGrid 0\n"},
        {"k_FreeCamera", "ObjectTemplate.createInvisible 1\n"},
        {"k_FreeCamera", "ObjectTemplate.addTemplate partA\n"},
        {"k_FreeCamera", "ObjectTemplate.worldFOV 1.25\n"},
        {"k_FreeCamera", "ObjectTemplate.insideFOV 0.75\n"},
        {"k_OverheadCamera", "ObjectTemplate.createInvisible 1\n"},
        {"k_OverheadCamera", "ObjectTemplate.hasMobilePhysics 1\n"},
        {"k_OverheadCamera", "ObjectTemplate.fOV 1.5\n"},
        {"k_OverheadCamera", "ObjectTemplate.speed 12\n"},
        {"k_OverheadCamera", "ObjectTemplate.height 90\n"},
    };
    for (const auto& k : kept)
        EXPECT_NE(firstTexts[k.name].find(k.text), std::string::npos) << k.name << ": " << k.text << firstTexts[k.name];
    // The child kept in its own file is not written into the bundle's.
    EXPECT_EQ(firstTexts["k_Bundle"].find("SimpleObject partA"), std::string::npos) << firstTexts["k_Bundle"];

    // The second server: each template made as content would make it (in a
    // file of its own, which its save then writes), the first server's text
    // run, saved again. Then bundle trees one level too deep or too wide.
    std::string second = init + "\n";
    for (const auto& m : made) {
        std::ofstream(folder.mod() / "Again" / (m.second + ".con"))
            << "ObjectTemplate.create " << m.first << " " << m.second << "\n";
        second += "run Again/" + m.second + ".con\n";
    }
    for (const auto& m : made)
        second += "run Objects/" + m.second + ".con\n";
    for (const auto& m : made)
        second += "ObjectTemplate.save " + m.second + "\n";
    second += bundleLevels("deep", 64, 1) + "Object.create deep0\n" + bundleLevels("wide", 6, 7) +
              "Object.create wide0\n" + bundleLevels("fits", 63, 1) + "Object.create fits0\n";
    std::ofstream(folder.mod() / "Init.con") << second;
    const std::vector<std::string> secondFaults = faultLines(runOnce(folder));
    ASSERT_EQ(secondFaults.size(), 2u) << ::testing::PrintToString(secondFaults);
    EXPECT_NE(secondFaults[0].find(
                  "Error: bundle deep0: its tree of templates is deeper than 64 levels; no object is made"),
              std::string::npos)
        << secondFaults[0];
    EXPECT_NE(secondFaults[1].find("Error: bundle wide0: its tree would make more than 65536 objects; no object is made"),
              std::string::npos)
        << secondFaults[1];
    for (const auto& m : made)
        EXPECT_EQ(withoutAddresses(readFile(folder.mod() / "Again" / (m.second + ".con"))), firstTexts[m.second])
            << m.second;
}

// Effect templates on the real server, one table: each made in a file of its
// own with the lines of its row, saved by the world console's template save,
// then made again by a second server as content makes it, the saved text run
// and saved once more: the same text (banner addresses aside). A decal or a
// particle system whose value the server cannot keep refuses its save and
// keeps its file.
TEST(ServerProcess, EffectTemplatesSaveThePartsLinesAndRunBackToTheSameText)
{
    ServerFolder folder("qv_server_effects");
    const std::string init = readFile(folder.mod() / "Init.con");
    const std::string emitterTail = "ObjectTemplate.startRotation CRD_NONE/0/0/0\n"
                                    "ObjectTemplate.zRotation CRD_NONE/0/0/0\nObjectTemplate.zRotationSnap 1\n";
    const std::string freshEmitter = "ObjectTemplate.hasMobilePhysics 0\nObjectTemplate.template \n" + emitterTail;
    const std::string freshParticle = "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n"
                                      "ObjectTemplate.sizeModifier 1/1/1\nObjectTemplate.transparencyGraph 0/0/0/1\n"
                                      "ObjectTemplate.transparency CRD_NONE/0/0/0\n";
    // A particle system's values without a definition, after its emitter type.
    const std::string particleSystemValues =
        "ObjectTemplate.isLocalSystem 0\nObjectTemplate.noRotationFromParent 0\nObjectTemplate.emitRadius 0/0/0\n"
        "ObjectTemplate.emitRangeX CRD_NONE/0/0/0\nObjectTemplate.emitRangeY CRD_NONE/0/0/0\n"
        "ObjectTemplate.emitRangeZ CRD_NONE/0/0/0\nObjectTemplate.randomRadialDirection 0\n"
        "ObjectTemplate.radialDirection 0\nObjectTemplate.emitFrequency 0\nObjectTemplate.preWarmTime 0\n"
        "ObjectTemplate.emitTime 0\nObjectTemplate.emitDelay 0\nObjectTemplate.isLooping 0\n"
        "ObjectTemplate.emitSpeed 0\nObjectTemplate.emitDirection 0/0/0\nObjectTemplate.timeToLive 0\n"
        "ObjectTemplate.randomTimeToLive 0\nObjectTemplate.windAffectionFactor 0\n"
        "ObjectTemplate.forceToWaterSurface 0\nObjectTemplate.waterSurfaceOffset 0\n"
        "ObjectTemplate.rotationGraph 0/0/0/0\nObjectTemplate.alignRotationToSpeed 0\n"
        "ObjectTemplate.transparencyGraph 0/0/0/0\nObjectTemplate.gravity 0\nObjectTemplate.gravityGraph 0/0/0/0\n"
        "ObjectTemplate.airResistanceGraph 0/0/0/0\nObjectTemplate.emitSpeedGraph 0/0/0/0\n"
        "ObjectTemplate.randomSpeed 0\nObjectTemplate.randomDirectionAngle 0/0/0\nObjectTemplate.airResistance 0\n"
        "ObjectTemplate.collisionEnable 0\nObjectTemplate.collisionSpeedAlongNormal 0\n"
        "ObjectTemplate.collisionSpeedAlongPlane 0\n";
    auto particleWith = [&](const std::string& afterGroups) {
        return "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 56\n" + afterGroups +
               "ObjectTemplate.sizeModifier 1/1/1\nObjectTemplate.transparencyGraph 0/0/0/1\n"
               "ObjectTemplate.transparency CRD_NONE/0/0/0\n";
    };
    const struct {
        const char* name;
        const char* type;
        std::string lines;
        std::string body; // after the common lines; empty for a refused save
        std::string alsoMade = "";
    } rows[] = {
        {"dfresh", "Decal", "",
         "ObjectTemplate.isStatic 1\nObjectTemplate.randomSize 0\nObjectTemplate.size 0\n"
         "ObjectTemplate.color 0/0/0\nObjectTemplate.decalTextureName \nObjectTemplate.randomRotation 0\n"
         "ObjectTemplate.rotation 0\nObjectTemplate.randomColorIntensity 0\nObjectTemplate.animationEnable 0\n"
         "ObjectTemplate.animationSpeed 0\nObjectTemplate.setAnimationFrameWidthRelative 0\n"
         "ObjectTemplate.setAnimationFrameHeightRelative 0\nObjectTemplate.animationRandomizedStartFrame 0\n"
         "ObjectTemplate.animationFrameCount 0\nObjectTemplate.animationFrameCountX 0\n"},
        {"dsize", "Decal", "ObjectTemplate.size 2\n", ""},
        {"mfresh", "EnvMap", "", "ObjectTemplate.isStatic 1\nObjectTemplate.size 0\n"},
        {"efresh", "Emitter", "", freshEmitter},
        {"esnaplow", "Emitter", "ObjectTemplate.zRotationSnap 0.5\n", freshEmitter},
        {"esnap", "Emitter", "ObjectTemplate.zRotationSnap 2.5\n",
         "ObjectTemplate.hasMobilePhysics 0\nObjectTemplate.template \nObjectTemplate.startRotation CRD_NONE/0/0/0\n"
         "ObjectTemplate.zRotation CRD_NONE/0/0/0\nObjectTemplate.zRotationSnap 2.5\n"},
        {"ealt", "Emitter", "ObjectTemplate.alternateTemplate3 efresh\n",
         "ObjectTemplate.hasMobilePhysics 0\nObjectTemplate.template \nObjectTemplate.alternateTemplate0 \n"
         "ObjectTemplate.alternateTemplate1 \nObjectTemplate.alternateTemplate2 \n"
         "ObjectTemplate.alternateTemplate3 efresh\nObjectTemplate.alternateTemplate4 \n" +
             emitterTail},
        {"ealtnone", "Emitter", "ObjectTemplate.alternateTemplate3 efresh\nObjectTemplate.alternateTemplate3 \"\"\n",
         freshEmitter},
        {"espeed", "Emitter", "ObjectTemplate.emitterSpeedScale 3\nObjectTemplate.addEmitterSpeed 0\n", freshEmitter},
        {"esign", "Emitter", "ObjectTemplate.timeToLive CRD_NONE/0.1/0/1\n", freshEmitter},
        {"enest", "Emitter",
         "ObjectTemplate.create SimpleObject rock\nObjectTemplate.mass 3\nObjectTemplate.active enest\n"
         "ObjectTemplate.template rock\nObjectTemplate.intensityOverTime 10/2|20/4\n",
         "ObjectTemplate.hasMobilePhysics 0\nObjectTemplate.template rock\n"
         "ObjectTemplate.intensityOverTime 10/2|20/4\n" +
             emitterTail + "\nObjectTemplate.activeSafe SimpleObject rock\nObjectTemplate.mass 3\n"
                           "ObjectTemplate.hasMobilePhysics 0\n",
         "ObjectTemplate.create SimpleObject rock\n"},
        {"pfresh", "Particle", "", freshParticle},
        {"pgroups", "Particle", "ObjectTemplate.collisionGroups 16\n",
         "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionGroups 16\n"
         "ObjectTemplate.sizeModifier 1/1/1\nObjectTemplate.transparencyGraph 0/0/0/1\n"
         "ObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"pinertia", "Particle", "ObjectTemplate.inertiaModifier 2/1/1\n",
         particleWith("ObjectTemplate.inertiaModifier 2/1/1\n")},
        {"presponse", "Particle", "ObjectTemplate.physicsType Mesh\nObjectTemplate.hasResponsePhysics 1\n",
         freshParticle},
        {"ptype", "Particle", "ObjectTemplate.physicsType 7\n", freshParticle},
        {"plegs", "Particle", "ObjectTemplate.physicsType MechLegs\n",
         particleWith("ObjectTemplate.physicsType MechLegs\n")},
        {"plegs4", "Particle", "ObjectTemplate.physicsType 4\n", particleWith("ObjectTemplate.physicsType MechLegs\n")},
        {"pmap", "Particle", "ObjectTemplate.collisionMesh Meshes/rock.col\nObjectTemplate.mapMaterial 2 x 5\n",
         "ObjectTemplate.usedOnTransparentSurface 0\nObjectTemplate.collisionMesh rock\n"
         "ObjectTemplate.mapMaterial 2 x 5\nObjectTemplate.collisionGroups 56\n"
         "ObjectTemplate.sizeModifier 1/1/1\nObjectTemplate.transparencyGraph 0/0/0/1\n"
         "ObjectTemplate.transparency CRD_NONE/0/0/0\n"},
        {"sfresh", "SpriteParticle", "", ""},
        {"ptrail", "TrailSystem", "ObjectTemplate.emitterType radial\nObjectTemplate.showInZoomedMode 0\n",
         "ObjectTemplate.showInFirstPerson 1\nObjectTemplate.showInThirdPerson 1\n"
         "ObjectTemplate.showInZoomedMode 0\nObjectTemplate.emitPrio Low\nObjectTemplate.lodDistance Low\n"
         "ObjectTemplate.qualityLevel Low\nObjectTemplate.emitterType Radial\n" +
             particleSystemValues +
             "ObjectTemplate.randomSize 0\nObjectTemplate.particleMaxSize 0\nObjectTemplate.sizeGraph 0/0/0/0\n"
             "ObjectTemplate.randomIntensity 0\nObjectTemplate.lightMapIntensityOffset 0\n"
             "ObjectTemplate.lightAffectionFactor 0\nObjectTemplate.color1 0/0/0\nObjectTemplate.color2 0/0/0\n"
             "ObjectTemplate.colorBlendGraph 0/0/0/0\nObjectTemplate.alphaCull 0\n"
             "ObjectTemplate.textureName \nObjectTemplate.particleShaderType 0\nObjectTemplate.animationEnable 0\n"
             "ObjectTemplate.animationSpeed 0\nObjectTemplate.setAnimationFrameWidthRelative 0\n"
             "ObjectTemplate.setAnimationFrameHeightRelative 0\nObjectTemplate.animationFrameCount 0\n"
             "ObjectTemplate.animationFrameCountX 0\nObjectTemplate.fadeInFactor 0\n"
             "ObjectTemplate.fadeOutFactor 0\nObjectTemplate.textureTileFactor 0\n"
             "ObjectTemplate.textureOffsetVelocity 0\nObjectTemplate.numPlanes 0\n"
             "ObjectTemplate.minTrailVelocity 0\n"},
        {"pemitter", "ParticleSystemEmitter", "",
         "ObjectTemplate.showInFirstPerson 1\nObjectTemplate.showInThirdPerson 1\n"
         "ObjectTemplate.showInZoomedMode 1\nObjectTemplate.emitPrio Low\nObjectTemplate.lodDistance Low\n"
         "ObjectTemplate.qualityLevel Low\nObjectTemplate.emitterType Standard\n" +
             particleSystemValues +
             "ObjectTemplate.randomRotation 0/0/0\nObjectTemplate.randomRotationSpeed 0/0/0\n"
             "ObjectTemplate.rotationSpeed 0/0/0\nObjectTemplate.speedFromParticle 0\n"
             "ObjectTemplate.particleSystemTemplate \n"},
        {"psprite", "SpriteParticleSystem", "ObjectTemplate.emitFrequency 12\n", ""},
    };
    fs::create_directories(folder.mod() / "Objects");
    fs::create_directories(folder.mod() / "Again");
    std::string first = init + "\n";
    std::map<std::string, std::string> written;
    for (const auto& row : rows) {
        const std::string text = std::string("ObjectTemplate.create ") + row.type + " " + row.name +
                                 "\nObjectTemplate.saveInSeparateFile 1\n" + row.lines;
        written[row.name] = text;
        std::ofstream(folder.mod() / "Objects" / (std::string(row.name) + ".con")) << text;
        first += std::string("run Objects/") + row.name + ".con\n";
    }
    for (const auto& row : rows)
        first += std::string("ObjectTemplate.save ") + row.name + "\n";
    std::ofstream(folder.mod() / "Init.con") << first;
    const std::vector<std::string> firstFaults = faultLines(runOnce(folder));
    ASSERT_EQ(firstFaults.size(), 2u) << ::testing::PrintToString(firstFaults);
    EXPECT_NE(firstFaults[0].find("dsize refuses its save: its value of size"), std::string::npos) << firstFaults[0];
    EXPECT_NE(firstFaults[1].find("psprite refuses its save: its value of emitFrequency"), std::string::npos)
        << firstFaults[1];

    std::map<std::string, std::string> firstTexts;
    for (const auto& row : rows) {
        const std::string text = readFile(folder.mod() / "Objects" / (std::string(row.name) + ".con"));
        firstTexts[row.name] = text;
        const bool refused = std::string(row.type) != "SpriteParticle" && row.body.empty();
        if (refused) {
            EXPECT_EQ(text, written[row.name]) << row.name;
            continue;
        }
        EXPECT_EQ(withoutAddresses(text), std::string("\n\nrem *** <address> ***\nObjectTemplate.activeSafe ") +
                                              row.type + " " + row.name + "\nObjectTemplate.saveInSeparateFile 1\n" +
                                              row.body)
            << row.name;
    }

    // The second server: each template made as content would make it, the
    // first server's text run and saved again.
    std::string second = init + "\n";
    for (const auto& row : rows) {
        std::ofstream(folder.mod() / "Again" / (std::string(row.name) + ".con"))
            << "ObjectTemplate.create " << row.type << " " << row.name << "\n"
            << row.alsoMade;
        second += std::string("run Again/") + row.name + ".con\n";
    }
    for (const auto& row : rows)
        second += std::string("run Objects/") + row.name + ".con\n";
    for (const auto& row : rows)
        second += std::string("ObjectTemplate.save ") + row.name + "\n";
    std::ofstream(folder.mod() / "Init.con") << second;
    const std::vector<std::string> secondFaults = faultLines(runOnce(folder));
    // The refused decal's own lines refuse again.
    ASSERT_EQ(secondFaults.size(), 2u) << ::testing::PrintToString(secondFaults);
    EXPECT_NE(secondFaults[0].find("dsize refuses its save"), std::string::npos) << secondFaults[0];
    EXPECT_NE(secondFaults[1].find("psprite refuses its save"), std::string::npos) << secondFaults[1];
    for (const auto& row : rows)
        EXPECT_EQ(withoutAddresses(readFile(folder.mod() / "Objects" / (std::string(row.name) + ".con"))),
                  withoutAddresses(firstTexts[row.name]))
            << row.name;
}

// Effect bundles on the real server: a bundle made by its file under
// Objects/Effects makes its "Start" sound once; the active kind selects the
// command (an effect bundle has no wheel command, a ground effect bundle no
// properties block, Init.con's lines reach a wheel effect bundle's block and
// an emitter's time to live); the template save writes the bundle back to
// its file with its sound and no error line, and a second server runs that
// file and saves the same text without one.
TEST(ServerProcess, EffectBundlesSaveToTheirEffectsFilesAndSelectTheirCommands)
{
    ServerFolder folder("qv_server_effect_bundles");
    const std::string init = readFile(folder.mod() / "Init.con");
    const fs::path file = folder.mod() / "Objects" / "Effects" / "B" / "Effects.con";
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "ObjectTemplate.create EffectBundle B\nObjectTemplate.create EffectBundle B\n"
                           "ObjectTemplate.saveInSeparateFile 1\nObjectTemplate.emitDirectionZFromSpeedDof 0\n"
                           "ObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\nObjectTemplate.alphaIntensityFromSpeed 0/5\n";
    std::ofstream(folder.mod() / "Init.con")
        << init << "\nrun Objects/Effects/B/Effects.con\n"
        << "ObjectTemplate.create WheelEffectBundle W\nObjectTemplate.alphaIntensityUsed 1\n"
        << "ObjectTemplate.create GroundEffectBundle G\nObjectTemplate.alphaIntensityUsed 1\n"
        << "ObjectTemplate.create Emitter E\nObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\n"
        << "ObjectTemplate.active W\nvar v_used\nObjectTemplate.alphaIntensityUsed -> v_used\necho v_used\n"
        << "ObjectTemplate.active E\nvar v_ttl\nObjectTemplate.timeToLive -> v_ttl\necho v_ttl\n"
        << "ObjectTemplate.save B\n";
    std::string log;
    {
        ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
        ASSERT_GT(server.pid, 0);
        std::string output;
        server.type("echo started\n");
        ASSERT_TRUE(server.readUntil("Echo: started\n", output)) << output;
        EXPECT_NE(output.find("Echo: 1\n"), std::string::npos) << output;
        EXPECT_NE(output.find("Echo: CRD_UNIFORM/1/2/0\n"), std::string::npos) << output;
        server.type("quit\n");
        ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
        EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 0);
        for (const fs::path& logFile : folder.logs()) {
            log += readFile(logFile);
            fs::remove(logFile);
        }
    }
    const std::vector<std::string> faults = faultLines(log);
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("Unknown object or method! [ObjectTemplate.emitDirectionZFromSpeedDof]"),
              std::string::npos)
        << faults[0];
    EXPECT_NE(faults[1].find("Unknown object or method! [ObjectTemplate.alphaIntensityUsed]"), std::string::npos)
        << faults[1];

    const std::string text = readFile(file);
    ASSERT_FALSE(text.empty());
    EXPECT_NE(text.find("ObjectTemplate.activeSafe EffectBundle B\n"), std::string::npos) << text;
    const std::size_t child = text.find("ObjectTemplate.addTemplate S_B_Start\n");
    EXPECT_NE(child, std::string::npos) << text;
    EXPECT_EQ(text.find("ObjectTemplate.addTemplate S_B_Start\n", child + 1), std::string::npos) << text;
    EXPECT_NE(text.find("ObjectTemplate.AlphaIntensityFromSpeed 0/5\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ObjectTemplate.timeToLive CRD_UNIFORM/1/2/0\n"), std::string::npos) << text;
    const std::size_t sound = text.find("ObjectTemplate.activeSafe Sound S_B_Start\n");
    EXPECT_NE(sound, std::string::npos) << text;
    EXPECT_EQ(text.find("ObjectTemplate.activeSafe Sound S_B_Start\n", sound + 1), std::string::npos) << text;

    // The second server makes the bundle as content does (in a file of its
    // own, which the template save then writes), runs the saved file and
    // saves the bundle again: the same text, no error line (the level load
    // runs the saved file too).
    fs::create_directories(folder.mod() / "Again");
    std::ofstream(folder.mod() / "Again" / "B.con") << "ObjectTemplate.create EffectBundle B\n";
    std::ofstream(folder.mod() / "Init.con")
        << init << "\nrun Again/B.con\nrun Objects/Effects/B/Effects.con\nObjectTemplate.save B\n";
    const std::vector<std::string> again = faultLines(runOnce(folder));
    EXPECT_TRUE(again.empty()) << ::testing::PrintToString(again);
    EXPECT_EQ(withoutAddresses(readFile(folder.mod() / "Again" / "B.con")), withoutAddresses(text));
}

// Game template and component values read back through variables from the
// real server: a kit's type by its name, and a radio text set under one
// command name read under the other.
TEST(ServerProcess, AKitTypeAndARadioTextReadBackThroughVariablesFromInitCon)
{
    ServerFolder folder("qv_server_kit_type");
    std::ofstream(folder.mod() / "Init.con", std::ios::app)
        << "\nObjectTemplate.create Kit k1\nObjectTemplate.kitType 5\nvar v_k\nObjectTemplate.kitType -> v_k\n"
           "echo v_k\n"
           "ObjectTemplate.create SimpleObject r1\nObjectTemplate.createComponent Radio\n"
           "ObjectTemplate.radio.destroyedMessage r1_down\nvar v_r\n"
           "ObjectTemplate.Radio.friendlyDestroyedMessage -> v_r\necho v_r\n";
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    std::string output;
    server.type("echo started\n");
    ASSERT_TRUE(server.readUntil("Echo: started\n", output)) << output;
    EXPECT_NE(output.find("Echo: KTMedic\n"), std::string::npos) << output;
    EXPECT_NE(output.find("Echo: r1_down\n"), std::string::npos) << output;
    server.type("quit\n");
    ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    EXPECT_EQ(faultLines(log), std::vector<std::string>{}) << log;
}

// Started with the mod folder given as an absolute path, the map list
// takes the mod's levels and the first one loads.
TEST(ServerProcess, AnAbsoluteModPathKeepsTheMapList)
{
    ServerFolder folder("qv_server_absolute_mod");
    std::ofstream(folder.mod() / "Levels" / "sample_flats" / "Init.con", std::ios::app) << "\necho flats_loaded\n";
    const std::string mod = folder.mod().string();
    ServerProcess server(folder.root, {"+dedicated", "1", "+modPath", mod.c_str(), "+port", "0"});
    ASSERT_GT(server.pid, 0);
    std::string output;
    ASSERT_TRUE(server.readUntil("Echo: flats_loaded\n", output)) << output;
    EXPECT_EQ(output.find("map not found"), std::string::npos) << output;
    server.type("quit\n");
    ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 0);
}

// A level script sets both supply-drop values: no line of it is refused,
// and the script reads back what it set.
TEST(ServerProcess, ALevelScriptSetsTheSupplyDropValues)
{
    ServerFolder folder("qv_server_supply");
    std::ofstream(folder.mod() / "Levels" / "sample_flats" / "Init.con", std::ios::app)
        << "\nGameLogic.supplyDropHeight 120\nGameLogic.supplyDropNumSecsToLive 45\n"
           "var v_height\nGameLogic.supplyDropHeight -> v_height\necho v_height\n"
           "var v_life\nGameLogic.supplyDropNumSecsToLive -> v_life\necho v_life\necho supply_values_set\n";
    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    std::string output;
    ASSERT_TRUE(server.readUntil("Echo: supply_values_set\n", output)) << output;
    EXPECT_NE(output.find("Echo: 120\nEcho: 45\n"), std::string::npos) << output;
    server.type("quit\n");
    ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    EXPECT_EQ(faultLines(log), std::vector<std::string>{}) << log;
    EXPECT_EQ(output.find("nknown"), std::string::npos) << output;
}

} // namespace

namespace {

// Sound templates and the "Sound" console object on the real server: values
// read back through a variable from the mod's start-up script, one table;
// template saves that the inert sound data would make lossy are refused and
// leave their script files as they were.
TEST(ServerProcess, SoundTemplatesReadBackTheInertValuesAndRefuseLossySaves)
{
    ServerFolder folder("qv_server_sound");
    const struct {
        const char* key;
        const char* lines;
        const char* expected;
    } table[] = {
        {"fresh", "", "0"},
        {"half", "ObjectTemplate.volume 0.5", "0.5"},
        {"seven", "ObjectTemplate.volume 7", "1"},
        {"minDistance", "ObjectTemplate.minDistance 0", "0.01"},
        {"pitch", "ObjectTemplate.pitch 0.1", "0.2"},
        {"loopCount", "ObjectTemplate.loopCount 3", "0"},
        {"halfVolumeDistance", "ObjectTemplate.halfVolumeDistance 0", "0"},
        {"volumeEnvelope", "", "0/1/0/1/0/0/"},
        {"pitchEnvelope", "", "0/1/0.1/3.0/0/0/"},
        {"masterVolume", "Sound.masterVolume 0.8", "0"},
        {"templates", "", ""},
        {"group", "", ""},
        {"initialize", "", ""},
    };
    const std::map<std::string, std::string> reads = {
        {"fresh", "ObjectTemplate.volume"},
        {"half", "ObjectTemplate.volume"},
        {"seven", "ObjectTemplate.volume"},
        {"minDistance", "ObjectTemplate.minDistance"},
        {"pitch", "ObjectTemplate.pitch"},
        {"loopCount", "ObjectTemplate.loopCount"},
        {"halfVolumeDistance", "ObjectTemplate.halfVolumeDistance"},
        {"volumeEnvelope", "ObjectTemplate.volumeEnvelope"},
        {"pitchEnvelope", "ObjectTemplate.pitchEnvelope"},
        {"masterVolume", "Sound.masterVolume"},
        {"templates", "Sound.getAllSoundTemplates"},
        {"group", "Sound.getVolumeForGroup 1"},
        {"initialize", "Sound.initialize 1 a 2"},
    };
    std::string script = "\nObjectTemplate.create Sound s\nvar v_x\n";
    for (const auto& row : table)
        script += std::string(row.lines) + "\nv_x = marker\n" + reads.at(row.key) + " -> v_x\necho " + row.key +
                  "= v_x\n";

    // Saves: a fresh template, one given a file name, one given a volume, and
    // a rotational bundle whose sound child code made.
    fs::create_directories(folder.mod() / "Objects");
    const std::map<std::string, std::string> files = {
        {"sf", "ObjectTemplate.create Sound sf\nObjectTemplate.saveInSeparateFile 1\n"},
        {"sn", "ObjectTemplate.create Sound sn\nObjectTemplate.saveInSeparateFile 1\n"
               "ObjectTemplate.soundFilename a.wav\n"},
        {"sv", "ObjectTemplate.create Sound sv\nObjectTemplate.saveInSeparateFile 1\nObjectTemplate.volume 0.5\n"},
        {"rb", "ObjectTemplate.create RotationalBundle rb\nObjectTemplate.saveInSeparateFile 1\n"},
    };
    for (const auto& [name, text] : files) {
        std::ofstream(folder.mod() / "Objects" / (name + ".con")) << text;
        script += "run Objects/" + name + ".con\n";
    }
    for (const auto& entry : files)
        script += "ObjectTemplate.save " + entry.first + "\n";
    std::ofstream(folder.mod() / "Init.con", std::ios::app) << script;

    ServerProcess server(folder.root, {std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server.pid, 0);
    std::string output;
    server.type("echo started\n");
    ASSERT_TRUE(server.readUntil("Echo: started\n", output)) << output;
    for (const auto& row : table)
        EXPECT_NE(output.find(std::string("Echo: ") + row.key + "=" + row.expected + "\n"), std::string::npos)
            << row.key << "\n"
            << output;
    server.type("quit\n");
    ASSERT_TRUE(server.readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server.waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);

    const std::string fresh = withoutAddresses(readFile(folder.mod() / "Objects" / "sf.con"));
    EXPECT_EQ(fresh, "\n\nrem *** <address> ***\nObjectTemplate.activeSafe Sound sf\n"
                     "ObjectTemplate.saveInSeparateFile 1\n");
    for (const char* kept : {"sn", "sv"})
        EXPECT_EQ(readFile(folder.mod() / "Objects" / (std::string(kept) + ".con")), files.at(kept)) << kept;
    const std::string bundle = readFile(folder.mod() / "Objects" / "rb.con");
    EXPECT_NE(bundle.find("ObjectTemplate.activeSafe Sound S_rb_RotationRpm\n"), std::string::npos) << bundle;

    const std::vector<std::string> faults = faultLines(log);
    ASSERT_EQ(faults.size(), 2u) << ::testing::PrintToString(faults);
    EXPECT_NE(faults[0].find("sn refuses its save: its value of soundFilename"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("Objects/sn.con keeps its contents"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("sv refuses its save: its value of volume"), std::string::npos) << faults[1];
}

} // namespace

namespace {

// The lines of the test AI library's trace file.
std::vector<std::string> traceLines(const fs::path& trace)
{
    std::vector<std::string> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Starts the server with the AI library named and the test library's trace
// file in the server's folder.
std::unique_ptr<ServerProcess> startWithBotmind(const ServerFolder& folder, const std::string& botmind)
{
    std::vector<std::string> arguments{std::begin(kServerArguments), std::end(kServerArguments)};
    arguments.push_back("+botmind");
    arguments.push_back(botmind);
    setenv("QVTEST_BOTMIND_TRACE", (folder.root / "botmind.trace").c_str(), 1);
    auto server = std::make_unique<ServerProcess>(folder.root, arguments);
    unsetenv("QVTEST_BOTMIND_TRACE");
    return server;
}

} // namespace

// The AI library in the real server: loaded at each level load and its
// object initialised for the mode, stepped at every simulation step of a
// played round, shut down and freed at each level unload and at the end;
// every load gets a fresh copy of the library.
TEST(ServerProcess, TheAILibraryIsLoadedSteppedAndFreedAtEachLevel)
{
    using Clock = std::chrono::steady_clock;
    ServerFolder folder("qv_server_botmind");
    const fs::path trace = folder.root / "botmind.trace";
    // The dynamic loader's own record of the library's start and end.
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", (folder.root / "loader").c_str(), 1);
    auto server = startWithBotmind(folder, "qvtest_botmind.dll");
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    const Clock::time_point loaded = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    // The round ends at once and the next level loads after the shortest
    // end-of-round delays.
    server->type("sv.endOfRoundDelay 1\nadmin.runLevel sample_flats gpm_coop 16\n");
    const Clock::time_point ended = Clock::now();
    const auto giveUp = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < giveUp) {
        const std::vector<std::string> lines = traceLines(trace);
        if (std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("names", 0) == 0; }) == 2)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);

    const std::vector<std::string> lines = traceLines(trace);
    ASSERT_EQ(lines.size(), 16u) << ::testing::PrintToString(lines);
    const std::string names = "names QVSingletonServerUpdater IQVModuleCourier IQVTimer IAIGameEffector "
                              "IAIObjectEnvironment IAIPhysics IDebugRenderer IAIPlayerFactory IQVCommander IQVSquad "
                              "IQVRadioComm IAIGame IQVGraphCreator IKitTemplateManager IAITerrain IQVCollisionHandler";
    // Conquest runs the AI limited, co-op with its strategic AI.
    const std::vector<std::string> conquest = {"initDll 1", "init 1 0", names};
    const std::vector<std::string> coop = {"initDll 1", "init 0 0", names};
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), conquest);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 8, lines.begin() + 11), coop);
    for (std::size_t end : {6u, 14u}) {
        EXPECT_EQ(lines[end], "shutdown");
        EXPECT_EQ(lines[end + 1], "deinitDll");
        // Every knowledge record the level's AI objects made went before
        // the library did.
        ASSERT_EQ(lines[end - 2].rfind("aiobjects ", 0), 0u) << lines[end - 2];
        std::istringstream records(lines[end - 1]);
        std::string word;
        int created = -1, released = -2;
        records >> word >> created >> released;
        EXPECT_EQ(word, "records");
        EXPECT_EQ(created, released) << lines[end - 1];
    }
    // 30 steps a second while the round is played: from the start delay
    // (2 s) after the load until the round was ended.
    ASSERT_EQ(lines[3].rfind("updates ", 0), 0u);
    const long updates = std::stol(lines[3].substr(8));
    const double seconds = std::chrono::duration<double>(ended - loaded).count();
    EXPECT_LE(updates, static_cast<long>(30.0 * seconds * 1.1) + 3) << seconds;
    EXPECT_GE(updates, static_cast<long>(30.0 * (seconds - 2.0) * 0.5)) << seconds;

    // Each level's copy of the library was finalised before the next was
    // mapped.
    std::vector<std::string> loader;
    for (const auto& entry : fs::directory_iterator(folder.root)) {
        if (entry.path().filename().string().rfind("loader.", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.find("libqvtest_botmind.so") == std::string::npos)
                continue;
            if (line.find("calling init:") != std::string::npos)
                loader.push_back("init");
            else if (line.find("calling fini:") != std::string::npos)
                loader.push_back("fini");
        }
    }
    const std::vector<std::string> twice = {"init", "fini", "init", "fini"};
    EXPECT_EQ(loader, twice);
}

// The AI template commands in the real server: they exist while the test AI
// library is loaded, the sample mod's AI templates run from the multiplayer
// defaults without an error line, and check lines at the end of that script
// read the answers back through a variable, one table.
TEST(ServerProcess, TheAITemplateCommandsAnswerInTheLevelScripts)
{
    ServerFolder folder("qv_server_aitemplates");
    const struct {
        const char* key;
        const char* line;
        const char* expected;
    } table[] = {
        {"create", "AITemplate.create Tank", "AITemplate 'Tank' successfully created"},
        {"createAgain", "AITemplate.create tank", "Error: Template 'tank' already exists"},
        {"active", "AITemplate.active", ""},
        {"mobile", "AITemplatePlugIn.create mobile M", "TemplatePlugIn type 'mobile' doesn't exist"},
        {"controlInfo", "AITemplatePlugIn.create ControlInfo C", "AITemplatePlugIn 'C' successfully created"},
        // The console's type queries name the commands' declared types.
        {"u64", "Console.getReturnType AITemplatePlugIn driveControls", "u64"},
        {"vec3", "Console.getArgumentTypes AITemplatePlugIn setCameraRelativeMinRotationDeg", "zum::Vec3"},
        {"inputType", "Console.getReturnType AITemplatePlugIn driveTurnControl", "io::PlayerInputMap"},
        {"kitArguments", "Console.getArgumentTypes kitTemplate create", "std::string KitType"},
        {"throttle", "AITemplatePlugIn.driveThrottleControl PIThrottle", ""},
        {"turn", "AITemplatePlugIn.driveTurnControl PIYaw", ""},
        {"driveControls", "AITemplatePlugIn.driveControls", "9"},
        {"limits", "AITemplatePlugIn.setCameraRelativeMinRotationDeg -200/90/0", ""},
        {"unit", "AITemplatePlugIn.create Unit U", "AITemplatePlugIn 'U' successfully created"},
        {"cull", "AITemplatePlugIn.cullDistance 50", ""},
        {"cullRead", "AITemplatePlugIn.cullDistance", "50"},
        {"equipment", "AITemplatePlugIn.equipmentTypeName", ""},
        {"kit", "kitTemplate.create K Grenadier", "Error: Template 'K' is of type 'KTNoKit'"},
        {"weapon", "weaponTemplate.create SAMPLE_RIFLE", "Error: Template 'SAMPLE_RIFLE' already exists"},
        // Inactive without an active template: refused, the variable kept.
        {"deviation", "weaponTemplate.deviation", "marker"},
        {"medic", "kitTemplate.active sample_medic", ""},
        {"kitType", "kitTemplate.getType", "KTMedic"},
        {"kitTypeType", "Console.getReturnType kitTemplate getType", "KitType"},
        {"strengthType", "Console.getArgumentTypes kitTemplate getBattleStrength", "CombatStrengthType"},
        {"extended", "kitTemplate.create E Extended4", "KitTemplate 'E' successfully created"},
        {"extendedType", "kitTemplate.getType", "KTExtended4"},
    };
    std::string checks = "\nvar v_x\n";
    for (const auto& row : table)
        checks += std::string("v_x = marker\n") + row.line + " -> v_x\necho " + row.key + "= v_x\n";
    const fs::path defaults = folder.mod() / "AI" / "AIDefaultMultiplayer.ai";
    std::ofstream(defaults, std::ios::app) << checks;

    auto server = startWithBotmind(folder, "qvtest_botmind.dll");
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    for (const auto& row : table)
        EXPECT_NE(output.find(std::string("Echo: ") + row.key + "=" + row.expected + "\n"), std::string::npos)
            << row.key << "\n"
            << output;
    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    // The sample templates ran without a fault; the only fault lines are the
    // check lines' refusals and the sample's auto-controller template and
    // settings lines, whose commands the stand-in library does not carry.
    for (const std::string& fault : faultLines(log))
        EXPECT_TRUE(fault.find("[AutoControllerTemplate.") != std::string::npos ||
                    fault.find("[aiSettings.") != std::string::npos ||
                    fault.find("tank") != std::string::npos || fault.find("mobile") != std::string::npos ||
                    fault.find("'K'") != std::string::npos || fault.find("SAMPLE_RIFLE") != std::string::npos ||
                    fault.find("deviation") != std::string::npos)
            << fault;
    EXPECT_NE(log.find("Unknown object or method! [weaponTemplate.deviation]"), std::string::npos) << log;
    // One warning, naming the word that names no kit type and the line (the
    // refused sample line of sendFireWarning is not one).
    std::vector<std::string> warnings;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("Warning") != std::string::npos && line.find("[AutoControllerTemplate.") == std::string::npos)
            warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 1u) << log;
    EXPECT_NE(warnings[0].find("AI/AIDefaultMultiplayer.ai("), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("KitType: \"Grenadier\""), std::string::npos) << warnings[0];
}

// The AI settings commands in the real server with the real library: the
// sample's defaults register the sample's vehicle types ("Infantery" at
// index 3) without a fault; a new vehicle type joins after them, a second
// registration of a name is refused with an error line naming it and adds
// nothing, and a typed line is refused.
TEST(ServerProcess, TheAISettingsCommandsAnswerInTheLevelScripts)
{
    ServerFolder folder("qv_server_aisettings");
    const fs::path defaults = folder.mod() / "AI" / "AIDefaultMultiplayer.ai";
    std::ofstream(defaults, std::ios::app) << "\nvar v_a\n"
                                              "aiSettings.setVehicle Hovercraft\n"
                                              "aiSettings.getVehicle 9 -> v_a\n"
                                              "echo v_a\n"
                                              "aiSettings.setVehicle Hovercraft\n"
                                              "aiSettings.setVehicle Jeep\n"
                                              "aiSettings.getVehicle 10 -> v_a\n"
                                              "echo next= v_a\n"
                                              "aiSettings.getVehicle 3 -> v_a\n"
                                              "echo v_a\n"
                                              "aiSettings.getVehicleGroupName 2 -> v_a\n"
                                              "echo v_a\n"
                                              "aiSettings.getNSides -> v_a\n"
                                              "echo sides= v_a\n";
    auto server = std::make_unique<ServerProcess>(
        folder.root, std::vector<std::string>{std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    for (const char* echo : {"Echo: Hovercraft\n", "Echo: next=\n", "Echo: Infantery\n", "Echo: Water\n",
                             "Echo: sides=2\n"})
        EXPECT_NE(output.find(echo), std::string::npos) << echo << "\n" << output;
    server->type("aiSettings.getNSides\n");
    ASSERT_TRUE(server->readUntil("> aiSettings.getNSides\nError: Unauthorised method!\n", output)) << output;
    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    // The only faults in the log are the two refused registrations.
    const std::vector<std::string> faults = faultLines(log);
    ASSERT_EQ(faults.size(), 2u) << log;
    EXPECT_NE(faults[0].find("vehicle 'Hovercraft' is already registered"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("vehicle 'Jeep' is already registered"), std::string::npos) << faults[1];
    EXPECT_EQ(log.find("Unknown object or method!"), std::string::npos) << log;
}

// The AI's own commands on the co-op layout with the real library: the
// level's AI script starts the AI (AI.init; a second one changes nothing)
// and adds its four patrol bots; the copy raises the maximum to eight and
// switches automatic spawning on, so four more bots join as players named
// from the sample's bot-name pool; AI.addBot refuses side 3 and an unknown
// modifier set without making a player; the bot manager's getters answer
// its start values.
TEST(ServerProcess, OnTheCoopLayoutTheAIScriptsStartTheAIAndBotsJoinFromTheNamePool)
{
    ServerFolder folder("qv_server_aicoop");
    const fs::path script = folder.mod() / "Levels" / "sample_flats" / "AI" / "AI.ai";
    std::ofstream(script, std::ios::app) << "\nvar v_a\n"
                                            "AI.init 0\n"
                                            "AI.aiSystemQuotient -> v_a\n"
                                            "echo quotient= v_a\n"
                                            "aiSettings.setMaxNBots 8\n"
                                            "aiSettings.autoSpawnBots 1\n"
                                            "AI.addBot Eve 3 BasicWeights NoEquipment -> v_a\n"
                                            "echo side3= v_a\n"
                                            "AI.addBot Eve 1 Missing NoEquipment -> v_a\n"
                                            "echo noset= v_a\n"
                                            "AIBotManager.getPlannedDecisionMakingThresholdFull -> v_a\n"
                                            "echo planned= v_a\n"
                                            "AIBotManager.getLodLevelFullTicks -> v_a\n"
                                            "echo ticks= v_a\n"
                                            "aiSettings.listBehaviourModifiers -> v_a\n"
                                            "echo v_a\n"
                                            "AI.getBotCount -> v_a\n"
                                            "echo bots= v_a\n"
                                            "AI.writeBotPlans\n";
    auto server = std::make_unique<ServerProcess>(
        folder.root, std::vector<std::string>{std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    server->type("sv.endOfRoundDelay 1\nadmin.runLevel sample_flats gpm_coop 16\n");
    std::string coop;
    ASSERT_TRUE(server->readUntil("Loaded 100%", coop)) << coop;
    for (const char* echo : {"Echo: quotient=0.15\n", "Echo: side3=-1\n", "Echo: noset=-1\n",
                             "Echo: planned=0.5\n", "Echo: ticks=6\n", "Echo: Idle = 0.200000\n",
                             "Echo: bots=8\n"})
        EXPECT_NE(coop.find(echo), std::string::npos) << echo << "\n" << coop;
    // Eight bot players: the level's four patrols by their script names,
    // then four named from the pool; the refused lines made none.
    server->type("admin.listPlayers\n");
    // The players are listed by id from the highest; bots take ids from 254
    // down, so the eighth bot's line is the last.
    std::string players;
    ASSERT_TRUE(server->readUntil("Id:247 - ", players)) << players;
    if (players.find('\n', players.find("Id:247 - ")) == std::string::npos) {
        std::string rest;
        ASSERT_TRUE(server->readUntil("\n", rest)) << players << rest;
        players += rest;
    }
    const std::string pool[] = {"Alex Baker", "Robin Carter", "Sam Dalton", "Jo Ellis",
                                "Kim Foster", "Lee Grant",    "Max Hale",   "Pat Irving"};
    int pooled = 0, patrols = 0;
    std::istringstream lines(players);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("is an AI bot.") == std::string::npos)
            continue;
        if (line.find(" - Patrol") != std::string::npos) {
            ++patrols;
            continue;
        }
        ++pooled;
        EXPECT_TRUE(std::any_of(std::begin(pool), std::end(pool),
                                [&](const std::string& name) { return line.find(" - " + name + " is") != std::string::npos; }))
            << line;
    }
    EXPECT_EQ(patrols, 4) << players;
    EXPECT_EQ(pooled, 4) << players;
    EXPECT_EQ(players.find("Eve"), std::string::npos) << players;
    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
    // The plan dump was written; it holds living bots only, and these bots
    // join without spawning until the strategic AI chooses their spawns.
    EXPECT_TRUE(fs::exists(folder.mod() / "Logs" / "BotPlans.cpp"));
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    EXPECT_EQ(log.find("Unknown object or method!"), std::string::npos) << log;
}

// A library that cannot be loaded leaves the level without bots, with the
// failure and its reason in the log; an empty name tries nothing.
TEST(ServerProcess, AnAbsentAILibraryIsLoggedAndAnEmptyNameTriesNone)
{
    for (const std::string botmind : {"qvtest_absent.dll", ""}) {
        SCOPED_TRACE(botmind);
        ServerFolder folder("qv_server_nobotmind");
        auto server = startWithBotmind(folder, botmind);
        ASSERT_GT(server->pid, 0);
        std::string output;
        ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
        server->type("quit\n");
        ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
        EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
        EXPECT_FALSE(fs::exists(folder.root / "botmind.trace"));
        const std::vector<fs::path> logs = folder.logs();
        ASSERT_EQ(logs.size(), 1u);
        const std::string log = readFile(logs[0]);
        if (botmind.empty()) {
            EXPECT_EQ(log.find("ai dll"), std::string::npos) << log;
        } else {
            EXPECT_NE(log.find("\nFailed to load ai dll qvtest_absent.dll\n"), std::string::npos) << log;
            EXPECT_NE(log.find("/libqvtest_absent.so: cannot open"), std::string::npos) << log;
        }
    }
}

namespace {

// The real AI library's records in the dynamic loader's output: "init" and
// "fini" in order.
std::vector<std::string> loaderRecord(const fs::path& folder, const std::string& library)
{
    std::vector<std::string> record;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("loader.", 0) != 0)
            continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            if (line.find(library) == std::string::npos)
                continue;
            if (line.find("calling init:") != std::string::npos)
                record.push_back("init");
            else if (line.find("calling fini:") != std::string::npos)
                record.push_back("fini");
        }
    }
    return record;
}

bool mapsName(pid_t pid, const std::string& library)
{
    return readFile("/proc/" + std::to_string(pid) + "/maps").find(library) != std::string::npos;
}

} // namespace

// The real AI library, which the server loads by default: mapped while a
// level runs (no failure in the log), finalised and mapped afresh for the
// next level, and the server still ends with 0.
TEST(ServerProcess, TheRealAILibraryIsMappedAtEachLevelAndFreedBetween)
{
    ServerFolder folder("qv_server_realbotmind");
    setenv("LD_DEBUG", "files", 1);
    setenv("LD_DEBUG_OUTPUT", (folder.root / "loader").c_str(), 1);
    auto server = std::make_unique<ServerProcess>(
        folder.root, std::vector<std::string>{std::begin(kServerArguments), std::end(kServerArguments)});
    unsetenv("LD_DEBUG");
    unsetenv("LD_DEBUG_OUTPUT");
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    EXPECT_TRUE(mapsName(server->pid, "libbotmind.so"));
    EXPECT_EQ(loaderRecord(folder.root, "libbotmind.so"), std::vector<std::string>{"init"});

    server->type("sv.endOfRoundDelay 1\nadmin.runNextLevel\n");
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < giveUp &&
           loaderRecord(folder.root, "libbotmind.so") != std::vector<std::string>{"init", "fini", "init"})
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(loaderRecord(folder.root, "libbotmind.so"), (std::vector<std::string>{"init", "fini", "init"}));
    output.clear();
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    EXPECT_TRUE(mapsName(server->pid, "libbotmind.so"));

    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
    EXPECT_EQ(loaderRecord(folder.root, "libbotmind.so"),
              (std::vector<std::string>{"init", "fini", "init", "fini"}));
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    EXPECT_EQ(log.find("ai dll"), std::string::npos) << log;
}

// The AI library's own console commands in the real server with the real
// library: the template lines at the end of the multiplayer defaults answer
// through a variable, a setting refuses while no template is active, a bad
// argument warns with the script's line, a typed line is refused, and after
// admin.runNextLevel the library's next load starts with no template and
// the default values again (the first level set 0.9).
TEST(ServerProcess, TheAIConsoleCommandsAnswerInTheLevelScriptsAndStartAfreshEachLoad)
{
    ServerFolder folder("qv_server_aiconsole");
    const fs::path defaults = folder.mod() / "AI" / "AIDefaultMultiplayer.ai";
    std::ofstream(defaults, std::ios::app) << "\nvar v_a\n"
                                              "AutoControllerTemplate.create T1 -> v_a\n"
                                              "echo v_a\n"
                                              "AutoControllerTemplate.accuracy -> v_a\n"
                                              "echo v_a\n"
                                              "AutoControllerTemplate.create t1 -> v_a\n"
                                              "echo v_a\n"
                                              "AutoControllerTemplate.accuracy\n"
                                              "AutoControllerTemplate.active T1\n"
                                              "AutoControllerTemplate.accuracy 0.9\n"
                                              "AutoControllerTemplate.operatesAlone true\n"
                                              "AutoControllerTemplate.active SampleNest\n"
                                              "AutoControllerTemplate.fov -> v_a\n"
                                              "echo nest= v_a\n";
    auto server = std::make_unique<ServerProcess>(
        folder.root, std::vector<std::string>{std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    for (const char* echo : {"Echo: AutoControllerTemplate 'T1' successfully created\n", "Echo: 0.5\n",
                             "Echo: Error: Template 't1' already exists\n", "Echo: nest=90\n"})
        EXPECT_NE(output.find(echo), std::string::npos) << echo << "\n" << output;
    server->type("AutoControllerTemplate.active\n");
    ASSERT_TRUE(server->readUntil("> AutoControllerTemplate.active\nError: Unauthorised method!\n", output))
        << output;

    server->type("sv.endOfRoundDelay 1\nadmin.runNextLevel\n");
    std::string second;
    ASSERT_TRUE(server->readUntil("Loaded 100%", second)) << second;
    // The second load: the template is new again, with its default value.
    EXPECT_NE(second.find("Echo: AutoControllerTemplate 'T1' successfully created\n"), std::string::npos) << second;
    EXPECT_NE(second.find("Echo: 0.5\n"), std::string::npos) << second;
    EXPECT_EQ(second.find("Echo: 0.9\n"), std::string::npos) << second;

    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    // The only refusals are the check line's, once per load: the sample's
    // own lines all found their commands.
    std::vector<std::string> unknown;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);)
        if (line.find("Unknown object or method!") != std::string::npos)
            unknown.push_back(line);
    ASSERT_EQ(unknown.size(), 2u) << log;
    for (const std::string& line : unknown)
        EXPECT_NE(line.find("[AutoControllerTemplate.accuracy]"), std::string::npos) << line;
    // The mounted gun the sample template belongs to loads without a fault.
    for (const std::string& fault : faultLines(log))
        EXPECT_EQ(fault.find("mg_nest"), std::string::npos) << fault;
    EXPECT_EQ(log.find("sample_mg_nest"), std::string::npos) << log;
    // The unreadable bool, named with the script's file and line, once per
    // load.
    std::vector<std::string> warnings;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("is not a valid bool") != std::string::npos)
            warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 2u) << log;
    int lineNumber = 0;
    {
        std::ifstream script(defaults);
        int n = 0;
        for (std::string text; std::getline(script, text);)
            if (++n && text == "AutoControllerTemplate.operatesAlone true")
                lineNumber = n;
    }
    EXPECT_NE(warnings[0].find("AI/AIDefaultMultiplayer.ai(" + std::to_string(lineNumber) + ")"), std::string::npos)
        << warnings[0];
    EXPECT_NE(warnings[0].find("autoControllerTemplate.operatesAlone is not a valid bool: \"true\""),
              std::string::npos)
        << warnings[0];
}

// The co-op layout's own strategies: the level load runs the layout's
// Strategies.ai in place of the mod's default strategies, with every line
// found and read; script lines after it answer as the strategy manager
// holds its strategies (names in order, the side check, the mean of a
// strategic-object column, a node outside the tree).
TEST(ServerProcess, TheCoopLayoutLoadsItsOwnStrategiesInPlaceOfTheDefaults)
{
    ServerFolder folder("qv_server_aistrategies");
    std::ofstream(folder.mod() / "AI" / "AIDefaultStrategies.ai", std::ios::app) << "\necho defaults ran\n";
    const fs::path strategies =
        folder.mod() / "Levels" / "sample_flats" / "GameModes" / "gpm_coop" / "16" / "AI" / "Strategies.ai";
    ASSERT_TRUE(fs::exists(strategies));
    int sampleLines = 0;
    {
        std::ifstream sample(strategies);
        for (std::string text; std::getline(sample, text);)
            ++sampleLines;
    }
    std::ofstream(strategies, std::ios::app) << "\nvar v_x\n"
                                                "aiStrategy.listStrategies -> v_x\n"
                                                "echo layout= v_x\n"
                                                "aiStrategy.createStrategy Bravo\n"
                                                "aiStrategy.createStrategy Alpha\n"
                                                "aiStrategy.listStrategies -> v_x\n"
                                                "echo sorted= v_x\n"
                                                "aiStrategy.forceStrategy x 3 -> v_x\n"
                                                "echo v_x\n"
                                                "aiStrategy.setStrategicObjectsModifier Flank 0.3 Owned\n"
                                                "aiStrategy.getStrategicObjectsModifier Flank -> v_x\n"
                                                "echo mean= v_x\n"
                                                "aiStrategy.getTreeModifier Nowhere -> v_x\n"
                                                "echo node= v_x\n";
    auto server = std::make_unique<ServerProcess>(
        folder.root, std::vector<std::string>{std::begin(kServerArguments), std::end(kServerArguments)});
    ASSERT_GT(server->pid, 0);
    std::string output;
    ASSERT_TRUE(server->readUntil("Loaded 100%", output)) << output;
    server->type("sv.endOfRoundDelay 1\nadmin.runLevel sample_flats gpm_coop 16\n");
    std::string coop;
    ASSERT_TRUE(server->readUntil("Loaded 100%", coop)) << coop;
    for (const char* echo : {"Echo: layout=Hold\nPush\n", "Echo: sorted=Alpha\nBravo\nHold\nPush\n",
                             "Echo: Side must be 1 or 2, current side: 3\n", "Echo: mean=0.766667\n",
                             "Echo: node=1\n"})
        EXPECT_NE(coop.find(echo), std::string::npos) << echo << "\n" << coop;
    EXPECT_EQ(coop.find("defaults ran"), std::string::npos) << coop;
    server->type("quit\n");
    ASSERT_TRUE(server->readUntil("*** Game will exit! ***\n", output)) << output;
    EXPECT_EQ(server->waitExit(std::chrono::milliseconds(10000)), 0);
    std::string log;
    for (const fs::path& file : folder.logs())
        log += readFile(file);
    EXPECT_EQ(log.find("Unknown object or method!"), std::string::npos) << log;
    for (const char* refusal : {"Error: strategy", "Error: condition", "Error: prerequisite", "Error: the strategy",
                                "Error: the condition", "Error: the prerequisite"})
        EXPECT_EQ(log.find(refusal), std::string::npos) << refusal << "\n" << log;
    // The sample's lines read without a warning: the one warning is the
    // word added above, named with the file and its line.
    std::vector<std::string> warnings;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.find("Warning: argument") != std::string::npos)
            warnings.push_back(line);
    ASSERT_EQ(warnings.size(), 1u) << log;
    EXPECT_NE(warnings[0].find("Strategies.ai(" + std::to_string(sampleLines + 14) +
                               "): Warning: argument 1 of aiStrategy.getTreeModifier is not a valid "
                               "TemperatureTreeNode: \"Nowhere\""),
              std::string::npos)
        << warnings[0];
}
