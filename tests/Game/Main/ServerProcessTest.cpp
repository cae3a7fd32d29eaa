// Starts the real server program and stops it the way an operator would.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct ServerProcess {
    pid_t pid = -1;
    explicit ServerProcess(const fs::path& folder)
    {
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.c_str()) != 0)
                _exit(99);
            std::string bin = std::string(QV_BIN_DIR) + "/QV7300_v32edu";
            execl(bin.c_str(), bin.c_str(), "+dedicated", "1", static_cast<char*>(nullptr));
            _exit(98);
        }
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
    ~ServerProcess()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(ServerProcess, QuitSignalsEndTheMainLoopWithExitZero)
{
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sig);
        fs::path folder = fs::temp_directory_path() / ("qv_server_" + std::to_string(getpid()));
        fs::create_directories(folder);
        ServerProcess server(folder);
        ASSERT_GT(server.pid, 0);
        // Still running after a moment: the loop does not end on its own.
        EXPECT_EQ(server.waitExit(std::chrono::milliseconds(300)), -1);
        kill(server.pid, sig);
        EXPECT_EQ(server.waitExit(std::chrono::milliseconds(1000)), 0);
        fs::remove_all(folder);
    }
}

} // namespace
