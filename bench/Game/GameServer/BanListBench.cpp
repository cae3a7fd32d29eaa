// Connection requests against the ban list, in one run: with no bans, with
// 10,000 numeric bans, and with 10,000 bans by host name ("localhost:<n>",
// resolved from the hosts file, so no query leaves the machine). Each
// request goes to a network server on loopback, which tests the sender
// against the bans on its own thread and answers with a refusal (a wrong
// mod, or the ban itself); the figure is round trips per second. The ban
// test alone is measured beside it.

#include "LoopbackServer.h"
#include "NetTestClient.h"

#include "Game/GameServer/BanList.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/PacketHeaders.h"

#include <benchmark/benchmark.h>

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

// Round trips of a connection request from the given loopback address,
// with the given bans; every request must come back refused for the reason
// expected.
void connectionRequests(benchmark::State& state, std::uint8_t lastByte, int expectedReason)
{
    game::BanList& bans = banSet(static_cast<int>(state.range(0)));
    state.SetLabel(banSetName(static_cast<int>(state.range(0))));
    netServices().banList = &bans;
    netbench::LoopbackServer loopback;
    if (!loopback.open()) {
        state.SkipWithError("no server on loopback");
        netServices().banList = nullptr;
        return;
    }
    nettest::Client client(lastByte);
    client.setServer(loopback.server->getPort());
    nettest::Request request;
    request.mod = "mods/another";
    nettest::Reply reply;
    std::int64_t requests = 0;
    for (auto _ : state) {
        client.sendRequest(request);
        if (!client.next(reply) || reply.type != PTRefusal || reply.value != static_cast<std::uint32_t>(expectedReason)) {
            state.SkipWithError("a request was not refused as expected");
            break;
        }
        ++requests;
    }
    state.SetItemsProcessed(requests);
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
