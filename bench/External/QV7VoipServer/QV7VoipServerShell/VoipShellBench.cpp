// The voice server program's main loop with 16 idle instances on 127.0.0.1:
// the work one pass adds (the refresh test and the server's update), a whole
// pass with its sleep to the 10 ms deadline, and beside them a bare loop that
// only sleeps to the same deadlines. The CPU column of the whole pass over
// its 10 ms is the share of a core the program takes when idle.
//
//   bench_voip_shell [--benchmark_filter=...] [--benchmark_repetitions=5]

#include "External/QV7VoipServer/QV7VoipServerShell/VoipServerShell.h"

#include "Game/ConsoleWindow/ServerConsoleWindow.h"
#include "Platform/Clock.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kInstances = 16;

std::uint16_t freePort()
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

// The program's own window without a terminal, its output thrown away.
game::TextConsole* discardingWindow(const std::string& title, void*)
{
    return new game::ServerConsoleWindow(open("/dev/null", O_RDONLY), open("/dev/null", O_WRONLY), title);
}

// One shell for the whole run, started in a temporary folder whose Voip.con
// names 16 instances.
class ShellFixture {
public:
    ShellFixture()
    {
        char folder[] = "/tmp/voipbenchXXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        m_folder = folder;
        if (chdir(folder) != 0)
            std::abort();
        FILE* file = std::fopen("Voip.con", "w");
        for (int i = 0; i < kInstances; ++i)
            std::fprintf(file, "%u pw%d 127.0.0.1\n", freePort(), i);
        std::fclose(file);
        shell = new voipshell::VoipServerShell(&discardingWindow, nullptr);
        shell->setStepLog(nullptr, nullptr);
        shell->startup();
        if (shell->server().getNumInstances() != kInstances)
            std::abort();
    }
    ~ShellFixture()
    {
        shell->shutdown();
        shell->release();
        std::remove((m_folder + "/Voip.con").c_str());
        rmdir(m_folder.c_str());
    }

    voipshell::VoipServerShell* shell = nullptr;

private:
    std::string m_folder;
};

voipshell::VoipServerShell& theShell()
{
    static ShellFixture fixture;
    return *fixture.shell;
}

// The work one pass adds to its sleep: the refresh test and the update of
// 16 idle instances.
void BM_ShellPassWork(benchmark::State& state)
{
    voipshell::VoipServerShell& shell = theShell();
    for (auto _ : state) {
        benchmark::DoNotOptimize(shell.refreshStatus());
        shell.server().Update();
    }
}
BENCHMARK(BM_ShellPassWork);

// A whole pass of the main loop: the work, then the sleep to the next 10 ms
// deadline.
void BM_ShellLoopPass(benchmark::State& state)
{
    voipshell::VoipServerShell& shell = theShell();
    for (auto _ : state)
        shell.runOnce();
}
BENCHMARK(BM_ShellLoopPass)->UseRealTime()->MinTime(2.0);

// The peer: a loop that does nothing but sleep to the same deadlines.
void BM_BareDeadlineSleepLoop(benchmark::State& state)
{
    const std::int64_t period = platform::ticksPerSecond() / 100;
    std::int64_t deadline = platform::tickCounter();
    for (auto _ : state) {
        deadline += period;
        const std::int64_t now = platform::tickCounter();
        if (deadline < now)
            deadline = now;
        platform::sleepUntilTicks(deadline);
    }
}
BENCHMARK(BM_BareDeadlineSleepLoop)->UseRealTime()->MinTime(2.0);

} // namespace
