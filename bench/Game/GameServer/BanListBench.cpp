// Connection requests against the ban list, in one run: with no bans, with
// 10,000 numeric bans, and with 10,000 bans by host name ("localhost:<n>",
// resolved from the hosts file, so no query leaves the machine). Each
// request goes to a network server on loopback, which tests the sender
// against the bans on its own thread and answers with a refusal (a wrong
// mod, or the ban itself); the figure is round trips per second. The ban
// test alone is measured beside it.

#include "Core/SettingsRepository.h"
#include "Game/GameServer/BanList.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "Platform/Clock.h"
#include "Platform/Socket.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace net;

constexpr int kBans = 10000;

enum BanSet { kNoBans = 0, kNumericBans = 1, kNameBans = 2 };

const char* banSetName(int set)
{
    return set == kNoBans ? "none" : set == kNumericBans ? "10000_numeric" : "10000_names";
}

// The list of a set, made once per process (10,000 name look-ups take a
// while).
game::BanList& banSet(int set)
{
    static std::unique_ptr<game::BanList> lists[3];
    if (!lists[set]) {
        lists[set] = std::make_unique<game::BanList>();
        for (int i = 0; i < kBans && set != kNoBans; ++i) {
            // Numeric: 127.0.0.2 and 10.x.y.z; names: localhost on many ports.
            const std::string text = set == kNumericBans
                                         ? (i == 0 ? std::string("127.0.0.2")
                                                   : "10." + std::to_string(i >> 16 & 255) + "." +
                                                         std::to_string(i >> 8 & 255) + "." + std::to_string(i & 255))
                                         : "localhost:" + std::to_string(1000 + i);
            if (!lists[set]->insertAddressBan(text, "perm"))
                return *lists[set];
        }
    }
    return *lists[set];
}

std::vector<std::uint8_t> connectionRequest()
{
    BitStream request(kDatagramBufferBytes);
    writePacketHeader(request, 0, PTConnectionRequest);
    const std::uint32_t transport = kTransportVersion;
    const std::uint32_t zero = 0;
    request.writeBits(&transport, 32);
    request.writeBits(&zero, 32);
    request.writeBool(false);
    request.writeBits(&zero, 32);
    char field[32] = {};
    request.writeBits(field, 256);
    std::strcpy(field, "mods/another");
    request.writeBits(field, 256);
    return std::vector<std::uint8_t>(request.getData(), request.getData() + (request.getLength() + 7) / 8);
}

// The refusal reason of an answer, or -1.
int refusalReason(const std::uint8_t* bytes, std::size_t length)
{
    BitStream in(nullptr, 0);
    in.setReadBuffer(bytes, static_cast<std::uint32_t>(length));
    int type = 0;
    int id = 0;
    if (!readPacketHeader(in, type, id) || type != PTRefusal)
        return -1;
    std::uint32_t reason = 0;
    in.readBits(&reason, 32);
    return in.hasError() ? -1 : static_cast<int>(reason);
}

struct LoopbackServer {
    LoopbackServer()
    {
        core::g_settingsRepository = settings;
        g_socketFactory = new SocketFactory();
        server = new NetServer();
    }
    ~LoopbackServer()
    {
        server->close();
        server->release();
        delete g_socketFactory;
        g_socketFactory = nullptr;
        core::g_settingsRepository = nullptr;
        settings->release();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;
    core::SettingsRepository* settings = new core::SettingsRepository();
    NetServer* server = nullptr;
};

// Round trips of a connection request from the given loopback address,
// with the given bans; every request must come back refused for the reason
// expected.
void connectionRequests(benchmark::State& state, std::uint8_t lastByte, int expectedReason)
{
    game::BanList& bans = banSet(static_cast<int>(state.range(0)));
    state.SetLabel(banSetName(static_cast<int>(state.range(0))));
    netServices().banList = &bans;
    LoopbackServer loopback;
    if (loopback.server->open("127.0.0.1", 0, false) != PROk) {
        state.SkipWithError("no server on loopback");
        netServices().banList = nullptr;
        return;
    }
    platform::SocketAddress serverAddress;
    serverAddress.ip = {127, 0, 0, 1};
    serverAddress.port = static_cast<std::uint16_t>(loopback.server->getPort());
    const int socket = platform::openUdpSocket();
    platform::SocketAddress local;
    local.ip = {127, 0, 0, lastByte};
    platform::bindSocket(socket, local);
    const std::vector<std::uint8_t> request = connectionRequest();
    std::uint8_t buffer[2048];
    std::int64_t requests = 0;
    for (auto _ : state) {
        platform::sendDatagram(socket, serverAddress, request.data(), request.size());
        std::size_t length = 0;
        if (platform::waitReadable(&socket, 1, 2000) <= 0 ||
            platform::receiveDatagram(socket, buffer, sizeof buffer, length, nullptr) !=
                platform::ReceiveStatus::Datagram ||
            refusalReason(buffer, length) != expectedReason) {
            state.SkipWithError("a request was not refused as expected");
            break;
        }
        ++requests;
    }
    state.SetItemsProcessed(requests);
    platform::closeSocket(socket);
    netServices().banList = nullptr;
}

// A sender on 127.0.0.3, banned by no set: refused for its mod (36) after
// the ban test.
void BM_ConnectionRequest(benchmark::State& state)
{
    connectionRequests(state, 3, PRWrongMod);
}
BENCHMARK(BM_ConnectionRequest)->Arg(kNoBans)->Arg(kNumericBans)->Arg(kNameBans)->UseRealTime();

// A sender on 127.0.0.2, banned among the numeric bans: refused with 22.
void BM_ConnectionRequestBanned(benchmark::State& state)
{
    connectionRequests(state, 2, PRBanned);
}
BENCHMARK(BM_ConnectionRequestBanned)->Arg(kNumericBans)->UseRealTime();

// The ban test alone, as the network thread asks it.
void BM_BanTest(benchmark::State& state)
{
    game::BanList& bans = banSet(static_cast<int>(state.range(0)));
    state.SetLabel(banSetName(static_cast<int>(state.range(0))));
    std::uint8_t address[4] = {127, 0, 0, 3};
    for (auto _ : state) {
        benchmark::DoNotOptimize(bans.isBanned(address));
        ++address[3];
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BanTest)->Arg(kNoBans)->Arg(kNumericBans)->Arg(kNameBans);

} // namespace
