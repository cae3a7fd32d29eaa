// The query port's speed: answers built per second for the three kinds of
// query a browser sends, the cost of one think that drains a burst of
// queries from the socket, one think at its cap under a spoofed flood, and query round trips over loopback against
// this reporter and, in the same run, against Debian's openarena-server
// answering the status query that quakestat -q3s sends (when installed:
// /usr/games/openarena-server).
//
//   bench_qr2 [--benchmark_filter=...]

#include "External/GameSpy/qr2/Qr2Reporter.h"
#include "Platform/Clock.h"
#include "Platform/Socket.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

void benchServerKey(int keyId, qr2::Buffer& buffer, void*)
{
    if (keyId == qr2::kKeyHostname)
        qr2::bufferAddString(buffer, "Quarrybound 7300 sample server");
    else
        qr2::bufferAddInt(buffer, keyId * 7);
}

void benchRowKey(int keyId, int row, qr2::Buffer& buffer, void*)
{
    if (keyId == qr2::kKeyPlayer)
        qr2::bufferAddString(buffer, ("player_" + std::to_string(row)).c_str());
    else
        qr2::bufferAddInt(buffer, row * 3 + keyId);
}

void benchKeyList(qr2::KeyType type, qr2::KeyBuffer& keys, void*)
{
    if (type == qr2::kServerKeys) {
        for (int id : {1, 2, 3, 5, 6, 7, 8, 10, 11, 19, 16, 17, 4})
            qr2::keyBufferAdd(keys, id);
        for (int id = 52; id <= 81; ++id)
            qr2::keyBufferAdd(keys, id);
    } else if (type == qr2::kPlayerKeys) {
        for (int id : {21, 22, 24, 25, 26, 27, 23})
            qr2::keyBufferAdd(keys, id);
    } else {
        qr2::keyBufferAdd(keys, 28);
        qr2::keyBufferAdd(keys, 29);
    }
}

int g_benchPlayers = 32;

int benchCount(qr2::KeyType type, void*)
{
    return type == qr2::kPlayerKeys ? g_benchPlayers : (type == qr2::kTeamKeys ? 2 : -1);
}

struct BenchSink {
    std::size_t datagrams = 0;
    std::size_t bytes = 0;
};

void benchCatch(void* context, const platform::SocketAddress&, const std::uint8_t*, std::size_t length)
{
    auto* sink = static_cast<BenchSink*>(context);
    ++sink->datagrams;
    sink->bytes += length;
}

qr2::InitParameters benchParameters()
{
    qr2::InitParameters p;
    p.basePort = 0;
    p.gameName = "kestra";
    p.callbacks.serverKey = &benchServerKey;
    p.callbacks.playerKey = &benchRowKey;
    p.callbacks.teamKey = &benchRowKey;
    p.callbacks.keyList = &benchKeyList;
    p.callbacks.count = &benchCount;
    return p;
}

std::vector<std::uint8_t> benchQuery(int kind)
{
    std::vector<std::uint8_t> q{0xFE, 0xFD, 0, 0x10, 0x20, 0x30, 0x40};
    switch (kind) {
    case 0: // six named server keys
        q.insert(q.end(), {6, 1, 6, 5, 8, 10, 4, 0, 0});
        break;
    case 1: // every key in one datagram
        q.insert(q.end(), {0xFF, 0xFF, 0xFF});
        break;
    default: // every key, split
        q.insert(q.end(), {0xFF, 0xFF, 0xFF, 1});
        break;
    }
    return q;
}

// Answers built and handed on per second (no socket).
void BM_Qr2AnswerQuery(benchmark::State& state)
{
    qr2::Reporter* reporter = nullptr;
    if (qr2::init(&reporter, benchParameters()) != qr2::kInitOk) {
        state.SkipWithError("no reporter");
        return;
    }
    BenchSink sink;
    qr2::setSendFunction(reporter, &benchCatch, &sink);
    // What is measured is the building of answers, not their budget.
    qr2::setAnswerBudget(reporter, UINT32_MAX);
    const std::vector<std::uint8_t> plain = benchQuery(static_cast<int>(state.range(0)));
    std::uint32_t n = 0;
    for (auto _ : state) {
        // Many senders, so the per-address budget never drops an answer;
        // each returns its challenge.
        const platform::SocketAddress from{{10, static_cast<std::uint8_t>(n >> 16), static_cast<std::uint8_t>(n >> 8),
                                            static_cast<std::uint8_t>(n)},
                                           5000};
        ++n;
        state.PauseTiming();
        std::vector<std::uint8_t> query(plain.begin(), plain.begin() + 7);
        const std::uint32_t challenge = qr2::makeQueryChallenge(reporter->challengeSecret, from, platform::milliseconds32());
        for (int shift = 24; shift >= 0; shift -= 8)
            query.push_back(static_cast<std::uint8_t>(challenge >> shift));
        query.insert(query.end(), plain.begin() + 7, plain.end());
        state.ResumeTiming();
        qr2::dispatchDatagram(reporter, query.data(), query.size(), from);
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["bytes_per_answer"] = static_cast<double>(sink.bytes) / static_cast<double>(state.iterations());
    qr2::shutdown(reporter);
}
BENCHMARK(BM_Qr2AnswerQuery)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"kind"});

int benchClientSocket()
{
    const int s = platform::openUdpSocket();
    platform::bindSocket(s, platform::SocketAddress{{127, 0, 0, 1}, 0});
    return s;
}

void benchDrain(int socket)
{
    std::uint8_t buffer[2048];
    std::size_t length = 0;
    while (platform::isSocketReadable(socket))
        platform::receiveDatagram(socket, buffer, sizeof buffer, length, nullptr);
}

// One think that reads and answers a burst of queries waiting on the port.
void BM_Qr2ThinkBurst(benchmark::State& state)
{
    qr2::Reporter* reporter = nullptr;
    if (qr2::init(&reporter, benchParameters()) != qr2::kInitOk) {
        state.SkipWithError("no reporter");
        return;
    }
    const int burst = static_cast<int>(state.range(0));
    const int client = benchClientSocket();
    const platform::SocketAddress port{{127, 0, 0, 1}, static_cast<std::uint16_t>(reporter->queryPort)};
    const std::vector<std::uint8_t> query = benchQuery(0);
    for (auto _ : state) {
        state.PauseTiming();
        reporter->budget.clear(); // one sender: its budget is not what is measured
        for (int i = 0; i < burst; ++i)
            platform::sendDatagram(client, port, query.data(), query.size());
        state.ResumeTiming();
        qr2::think(reporter);
        state.PauseTiming();
        benchDrain(client);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * burst);
    platform::closeSocket(client);
    qr2::shutdown(reporter);
}
BENCHMARK(BM_Qr2ThinkBurst)->Arg(1)->Arg(64)->Arg(256)->ArgNames({"burst"})->UseRealTime();

// One think at its cap: 256 datagrams waiting, a spoofed-source flood from
// 64 loopback addresses (every key plain and split, and challenge
// requests, none returning a challenge) against a server of 64 players,
// with the default common budget. budget_full 1: the budget is filled
// before each think (the first think of a flood); 0: the flood goes on and
// the budget is as the flood leaves it. step_share_percent: the think's
// time as a share of the 33.3 ms server step.
void BM_Qr2ThinkAtCap(benchmark::State& state)
{
    g_benchPlayers = 64;
    qr2::Reporter* reporter = nullptr;
    if (qr2::init(&reporter, benchParameters()) != qr2::kInitOk) {
        state.SkipWithError("no reporter");
        return;
    }
    const bool refill = state.range(0) != 0;
    std::vector<int> senders;
    for (int i = 0; i < 64; ++i) {
        const int s = platform::openUdpSocket();
        platform::bindSocket(s, platform::SocketAddress{{127, 0, 1, static_cast<std::uint8_t>(2 + i)}, 0});
        senders.push_back(s);
    }
    const platform::SocketAddress port{{127, 0, 0, 1}, static_cast<std::uint16_t>(reporter->queryPort)};
    const std::vector<std::uint8_t> all = benchQuery(1);
    const std::vector<std::uint8_t> split = benchQuery(2);
    const std::vector<std::uint8_t> challenge{0xFE, 0xFD, 9, 0x10, 0x20, 0x30, 0x40};
    const std::vector<std::uint8_t>* mix[] = {&all, &split, &challenge, &split};
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (refill)
            reporter->budget.clear();
        for (int i = 0; i < qr2::kMaxDatagramsPerThink; ++i) {
            const std::vector<std::uint8_t>& q = *mix[i % 4];
            platform::sendDatagram(senders[static_cast<std::size_t>(i) % senders.size()], port, q.data(), q.size());
        }
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        qr2::think(reporter);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.PauseTiming();
        for (int s : senders)
            benchDrain(s);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * qr2::kMaxDatagramsPerThink);
    state.counters["step_share_percent"] = seconds / static_cast<double>(state.iterations()) / (1.0 / 30.0) * 100.0;
    for (int s : senders)
        platform::closeSocket(s);
    qr2::shutdown(reporter);
    g_benchPlayers = 32;
}
BENCHMARK(BM_Qr2ThinkAtCap)->Arg(1)->Arg(0)->ArgNames({"budget_full"})->UseRealTime();

// Query and answer over loopback: this reporter, thought until it answers.
void BM_RoundTripQr2(benchmark::State& state)
{
    qr2::Reporter* reporter = nullptr;
    if (qr2::init(&reporter, benchParameters()) != qr2::kInitOk) {
        state.SkipWithError("no reporter");
        return;
    }
    const int client = benchClientSocket();
    const platform::SocketAddress port{{127, 0, 0, 1}, static_cast<std::uint16_t>(reporter->queryPort)};
    const std::vector<std::uint8_t> query = benchQuery(0);
    std::uint8_t reply[2048];
    std::size_t length = 0;
    for (auto _ : state) {
        reporter->budget.clear();
        platform::sendDatagram(client, port, query.data(), query.size());
        while (!platform::isSocketReadable(client))
            qr2::think(reporter);
        platform::receiveDatagram(client, reply, sizeof reply, length, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
    platform::closeSocket(client);
    qr2::shutdown(reporter);
}
BENCHMARK(BM_RoundTripQr2)->UseRealTime();

// The same over loopback against openarena-server's status query (what
// quakestat -q3s asks), the server in its own process.
void BM_RoundTripOpenArena(benchmark::State& state)
{
    const char* program = "/usr/games/openarena-server";
    if (access(program, X_OK) != 0) {
        state.SkipWithError("openarena-server is not installed");
        return;
    }
    const int probe = benchClientSocket();
    platform::SocketAddress free;
    platform::getSocketAddress(probe, free);
    platform::closeSocket(probe);
    const std::string port = std::to_string(free.port);
    const pid_t pid = fork();
    if (pid == 0) {
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execl(program, program, "+set", "dedicated", "1", "+set", "net_port", port.c_str(), "+set", "sv_maxclients",
              "16", "+map", "oa_dm1", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Its status answers are rate limited per address: the queries come
    // from 250 loopback addresses in turn.
    std::vector<int> clients;
    for (int i = 0; i < 250; ++i) {
        const int s = platform::openUdpSocket();
        platform::bindSocket(s, platform::SocketAddress{{127, 0, 0, static_cast<std::uint8_t>(2 + i)}, 0});
        clients.push_back(s);
    }
    const platform::SocketAddress server{{127, 0, 0, 1}, free.port};
    static const char status[] = "\xff\xff\xff\xffgetstatus\n";
    std::uint8_t reply[4096];
    std::size_t length = 0;
    bool up = false;
    for (int i = 0; i < 200 && !up; ++i) {
        platform::sendDatagram(clients[0], server, status, sizeof status - 1);
        up = platform::waitReadable(&clients[0], 1, 100) == 1;
    }
    benchDrain(clients[0]);
    if (!up) {
        state.SkipWithError("openarena-server did not answer");
    } else {
        std::int64_t answered = 0;
        double answeredSeconds = 0;
        std::size_t next = 0;
        for (auto _ : state) {
            const int client = clients[next++ % clients.size()];
            const auto sent = std::chrono::steady_clock::now();
            platform::sendDatagram(client, server, status, sizeof status - 1);
            // A query the server drops waits out the time-out and counts as
            // unanswered.
            if (platform::waitReadable(&client, 1, 50) == 1) {
                platform::receiveDatagram(client, reply, sizeof reply, length, nullptr);
                answeredSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
                ++answered;
            }
        }
        state.SetItemsProcessed(answered);
        if (answered > 0)
            state.counters["answered_round_trip_us"] = answeredSeconds * 1e6 / static_cast<double>(answered);
        state.counters["answered_share"] = static_cast<double>(answered) / static_cast<double>(state.iterations());
    }
    for (int s : clients)
        platform::closeSocket(s);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_RoundTripOpenArena)->UseRealTime()->MinTime(2.0);

} // namespace
