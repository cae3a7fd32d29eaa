// The game server's frame with 64 test clients in the same process: they
// join over loopback, choose the LAN connection type and send an input
// record every frame, paced at 30 frames a second of real time. Measured
// (manual time) is the server's frame alone; the counters give its share of
// the 33.3 ms a frame has, the bytes each client receives a second against
// what its connection type allows (packets a second times packet size), and
// the server's processor time per client and second: the frame's time (it
// never sleeps) plus what the network server's own thread used.

#include "InProcessServer.h"

#include "Game/Common/Connection.h"
#include "Game/Common/ServerConnection.h"
#include "Platform/CpuTime.h"
#include "Platform/Thread.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr double kFrameSeconds = 1.0 / 30.0;

double frameBenchCpuSeconds(const platform::CpuTimes& t)
{
    return static_cast<double>(t.user + t.kernel) * 1e-7;
}

void BM_GameServerFrameWithClients(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    testclient::InProcessServer h;
    if (!h.start([count](game::ServerSettings& s) { s.maxPlayers = count; })) {
        state.SkipWithError("the game port did not open");
        return;
    }
    // All connect, then join together; each from a loopback address of
    // its own, as players on other machines.
    std::vector<testclient::TestClient*> clients;
    for (int i = 0; i < count; ++i) {
        testclient::TestClient& client =
            h.addClient("client" + std::to_string(i), 0, "127.0.1." + std::to_string(i + 1));
        if (!client.connect("127.0.0.1", h.port)) {
            state.SkipWithError("a client could not connect");
            return;
        }
        clients.push_back(&client);
    }
    auto playing = [&](testclient::TestClient* c) {
        game::ServerConnection* connection = h.server->getServerConnection(c->getConnectionId());
        return c->getLocalPlayerIndex() >= 0 && connection && connection->getConnectionType() == game::CTLanT1;
    };
    const bool joined = h.run([&] {
        for (testclient::TestClient* c : clients) {
            if (c->getLocalPlayerIndex() >= 0 && c->countLines("sent connection type") == 0) {
                h.play(*c);
                c->sendConnectionType(game::CTLanT1);
            }
            if (!playing(c))
                return false;
        }
        return true;
    });
    if (!joined) {
        for (testclient::TestClient* c : clients)
            if (!playing(c))
                std::fprintf(stderr, "client %d: %s\n", c->getConnectionId(), c->lines().back().c_str());
        state.SkipWithError("not every client joined and chose its connection type");
        return;
    }
    game::ServerConnection* first = h.server->getServerConnection(clients.front()->getConnectionId());
    const double allowed = static_cast<double>(first->getPacketsPerSecond()) * first->getPacketSize();

    std::uint64_t bytesBefore = 0;
    for (testclient::TestClient* c : clients)
        bytesBefore += c->bytesReceived();
    platform::CpuTimes processBefore, mainBefore;
    platform::readProcessCpuTimes(processBefore);
    const std::uint32_t mainThread = platform::currentThreadId();
    platform::readThreadCpuTimes(mainThread, mainBefore);

    double frameSeconds = 0.0;
    const auto start = std::chrono::steady_clock::now();
    auto next = start;
    for (auto _ : state) {
        h.stepClients();
        const auto t0 = std::chrono::steady_clock::now();
        h.stepServer();
        const auto t1 = std::chrono::steady_clock::now();
        const double took = std::chrono::duration<double>(t1 - t0).count();
        state.SetIterationTime(took);
        frameSeconds += took;
        next += std::chrono::microseconds(33333);
        std::this_thread::sleep_until(next);
    }
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    std::uint64_t bytesAfter = 0;
    for (testclient::TestClient* c : clients)
        bytesAfter += c->bytesReceived();
    platform::CpuTimes processAfter, mainAfter;
    platform::readProcessCpuTimes(processAfter);
    platform::readThreadCpuTimes(mainThread, mainAfter);
    // Every thread but the main one belongs to the network server.
    const double networkThread = (frameBenchCpuSeconds(processAfter) - frameBenchCpuSeconds(processBefore)) -
                                 (frameBenchCpuSeconds(mainAfter) - frameBenchCpuSeconds(mainBefore));
    const double frames = static_cast<double>(state.iterations());
    int disconnected = 0;
    for (testclient::TestClient* c : clients)
        disconnected += c->endReason() >= 0;

    state.counters["frame_share"] = frameSeconds / frames / kFrameSeconds;
    state.counters["bytes_per_client_s"] = static_cast<double>(bytesAfter - bytesBefore) / count / elapsed;
    state.counters["allowed_bytes_per_client_s"] = allowed;
    state.counters["server_cpu_us_per_client_s"] =
        (frameSeconds + (networkThread > 0.0 ? networkThread : 0.0)) * 1e6 / count / elapsed;
    state.counters["clients_dropped"] = disconnected;
}

BENCHMARK(BM_GameServerFrameWithClients)
    ->Arg(64)
    ->UseManualTime()
    ->Iterations(300)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

} // namespace
