#pragma once
// The real server program on a copy of the sample mod, started for a test
// with its own UDP port, and the test client program joined to it over
// 127.0.0.1: the fixture that the join tests and the vehicle tests share.

#include "AppTestSupport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <algorithm>
#include <regex>
#include <string>
#include <tuple>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>


namespace fs = std::filesystem;

namespace {

using game::test::readFile;

// A program run in a folder, its output going to a file there.
class JoinTestProcess {
public:
    JoinTestProcess(const fs::path& folder, const std::string& program, std::vector<std::string> arguments,
                    const fs::path& output, bool withInput)
    {
        int inputFds[2] = {-1, -1};
        if (withInput && pipe(inputFds) != 0)
            return;
        m_pid = fork();
        if (m_pid == 0) {
            const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || chdir(folder.c_str()) != 0)
                _exit(99);
            dup2(out, 1);
            dup2(out, 2);
            if (withInput) {
                dup2(inputFds[0], 0);
                close(inputFds[0]);
                close(inputFds[1]);
            }
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (std::string& a : arguments)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(98);
        }
        if (withInput) {
            close(inputFds[0]);
            m_input = inputFds[1];
        }
    }
    ~JoinTestProcess()
    {
        if (m_input >= 0)
            close(m_input);
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
    }
    pid_t pid() const { return m_pid; }
    void type(const std::string& text) { EXPECT_EQ(write(m_input, text.data(), text.size()), ssize_t(text.size())); }
    // The exit code, or -1 when the program still runs after `limit`.
    int waitExit(std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (m_pid > 0 && std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return -1;
    }

private:
    pid_t m_pid = -1;
    int m_input = -1;
};

// A UDP port nobody uses at the moment of asking.
inline int joinTestFreePort()
{
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    close(fd);
    return port;
}

// The number of lines of the text that start with the prefix.
inline int joinTestCountLines(const std::string& text, const std::string& prefix)
{
    int n = text.rfind(prefix, 0) == 0 ? 1 : 0;
    for (std::size_t at = text.find("\n" + prefix); at != std::string::npos; at = text.find("\n" + prefix, at + 1))
        ++n;
    return n;
}

// Waits until the file holds at least n lines starting with the prefix;
// the file's text.
inline std::string waitForLines(const fs::path& file, const std::string& prefix, int n, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text;
    while (std::chrono::steady_clock::now() < end) {
        text = readFile(file);
        if (joinTestCountLines(text, prefix) >= n)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
}

// Waits until the file holds a match of the pattern; the file's text.
inline std::string waitForText(const fs::path& file, const std::string& pattern, int seconds = 20)
{
    const std::regex expression(pattern);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    std::string text;
    while (std::chrono::steady_clock::now() < end) {
        text = readFile(file);
        if (std::regex_search(text, expression))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return text;
}


// A server on a copy of the sample mod, and a client copy of the mod.
class ServerJoinTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("qv_server_join_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "mods");
        game::test::copySampleMod(mod());
        game::test::copySampleMod(m_root / "client" / "mods" / "qv7300");
        editServerSettings();
        m_port = joinTestFreePort();
        ASSERT_GT(m_port, 0);
        prepareServerMod();
        server = std::make_unique<JoinTestProcess>(
            m_root, std::string(QV_BIN_DIR) + "/QV7300_v32edu",
            serverArguments(), m_root / "server.txt", true);
        ASSERT_GT(server->pid(), 0);
    }
    void TearDown() override
    {
        server.reset();
        std::error_code ignored;
        fs::remove_all(m_root, ignored);
    }

    fs::path mod() const { return m_root / "mods" / "qv7300"; }
    std::vector<std::string> serverArguments() const
    {
        std::vector<std::string> arguments{"+dedicated", "1", "+modPath", "mods/qv7300", "+port",
                                           std::to_string(m_port)};
        arguments.insert(arguments.end(), m_extraServerArguments.begin(), m_extraServerArguments.end());
        return arguments;
    }
    // Replaces setting lines of the mod's server settings before the server
    // starts (m_settingsEdits: old line, new line).
    void editServerSettings() const
    {
        const fs::path settings = mod() / "Settings" / "serversettings.con";
        std::string text = readFile(settings);
        for (const auto& [from, to] : m_settingsEdits) {
            const std::size_t at = text.find(from);
            if (at == std::string::npos)
                ADD_FAILURE() << "the server settings have no line " << from;
            else
                text.replace(at, from.size(), to);
        }
        std::ofstream(settings, std::ios::trunc) << text;
    }
    // Changes to the server's copy of the mod before the server starts.
    virtual void prepareServerMod() {}
    // Moves team 1's spawn point to 0/0/22, by the neutral control point and
    // inside the sample trigger's radius; false when the layout has no such
    // spawn point.
    bool spawnTeam1AtNeutralPoint() const { return moveTeam1Spawn("0/0/22"); }
    // Team 1's spawn point moved to the position (x/y/z) in the server's
    // copy of the level.
    bool moveTeam1Spawn(const std::string& position) const
    {
        const fs::path layout =
            mod() / "Levels" / "sample_flats" / "GameModes" / "gpm_cq" / "16" / "GamePlayObjects.con";
        std::string objects = readFile(layout);
        const std::string spawn = "Object.create sample_spawn_team1\nObject.absolutePosition -40/0/5\n";
        const std::size_t at = objects.find(spawn);
        if (at == std::string::npos)
            return false;
        objects.replace(at, spawn.size(), "Object.create sample_spawn_team1\nObject.absolutePosition " + position + "\n");
        std::ofstream(layout, std::ios::trunc) << objects;
        return true;
    }
    fs::path clientMod() const { return m_root / "client" / "mods" / "qv7300"; }
    fs::path out(const std::string& name) const { return m_root / name; }
    std::string serverLog() const
    {
        std::string text;
        if (fs::exists(mod() / "Logs"))
            for (const auto& entry : fs::directory_iterator(mod() / "Logs"))
                text += readFile(entry.path());
        return text;
    }

    // The test client program against the server; it is started again
    // while the server does not answer yet. It first waits for the end of
    // the level load: a client given up while the server loads leaves a
    // connection request behind, which the server answers later as a
    // connection of its own.
    std::unique_ptr<JoinTestProcess> startClient(const std::string& output, std::vector<std::string> extra,
                                                 double seconds, bool withInput = false)
    {
        waitForText(out("server.txt"), "Loaded 100%", 30);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (;;) {
            std::vector<std::string> arguments{"127.0.0.1:" + std::to_string(m_port), "--seconds",
                                               std::to_string(seconds), "--mod", clientMod().string()};
            arguments.insert(arguments.end(), extra.begin(), extra.end());
            auto client = std::make_unique<JoinTestProcess>(m_root, std::string(QV_BIN_DIR) + "/qv_test_client",
                                                            arguments, out(output), withInput);
            const std::string text = waitForText(out(output), "^(connected|refused|no answer)", 10);
            if (text.find("no answer") == std::string::npos || std::chrono::steady_clock::now() > end)
                return client;
            client->waitExit(std::chrono::seconds(5));
        }
    }

    void quit()
    {
        server->type("quit\n");
        EXPECT_EQ(server->waitExit(std::chrono::seconds(20)), 0);
    }

    fs::path m_root;
    int m_port = 0;
    std::vector<std::string> m_extraServerArguments;
    std::vector<std::pair<std::string, std::string>> m_settingsEdits;
    std::unique_ptr<JoinTestProcess> server;
};

} // namespace
