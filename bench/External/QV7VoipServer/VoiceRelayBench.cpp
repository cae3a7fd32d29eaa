// Voice frames relayed through one instance of the voice server library (64
// clients in 2 teams of 4 squads of 8, payloads of 40 to 200 bytes) beside
// a bare forwarder in the same process that receives each datagram and
// sends it on to the same receivers with recvfrom/sendto. Both take the
// same 128 datagrams per round from the same client sockets; time per
// relayed frame. Also one update of the library alone over 128 waiting
// frames.

#include "External/GameSpy/common/Md5Hex.h"
#include "External/QV7VoipServer/QV7VoipServer.h"
#include "Platform/Socket.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// World's constructor splits clients into teams with a literal 32, so 64 clients give exactly
// teams 1 and 2; a larger count would start a third team. The client id is also sent as one byte,
// which caps it at 255.
constexpr int kClients = 64;
constexpr int kPerSquad = 8;
constexpr int kFramesPerRound = 128;

// Owns one UDP handle on loopback and closes it on destruction. A copy would close the same handle
// twice, so World holds its clients through unique_ptr and the vector can grow without touching
// them.
struct Socket {
    int handle = platform::openUdpSocket();
    platform::SocketAddress address;
    Socket()
    {
        address.ip = {127, 0, 0, 1};
        platform::bindSocket(handle, address);
        // drain() and Forwarder::pass() both read until nothing is waiting; on a blocking socket
        // that last read would hang the benchmark.
        platform::setSocketBlocking(handle, false);
        // Overwrites the requested address with the bound one, so address.port is the port others
        // can send to.
        platform::getSocketAddress(handle, address);
    }
    ~Socket() { platform::closeSocket(handle); }
    void sendTo(std::uint16_t port, const Bytes& bytes) const
    {
        platform::SocketAddress to;
        to.ip = {127, 0, 0, 1};
        to.port = port;
        platform::sendDatagram(handle, to, bytes.data(), bytes.size());
    }
    int drain() const
    {
        std::uint8_t buffer[4096];
        std::size_t length = 0;
        int count = 0;
        while (platform::receiveDatagram(handle, buffer, sizeof buffer, length, nullptr) ==
               platform::ReceiveStatus::Datagram)
            ++count;
        return count;
    }
};

// Appends the three-byte tail of a client datagram: session low byte first, then the type. Session
// 1022 is 0x03fe, so type 1 gives fe 03 01.
Bytes withTail(Bytes bytes, int session, int type)
{
    bytes.push_back(static_cast<std::uint8_t>(session & 0xff));
    bytes.push_back(static_cast<std::uint8_t>(session >> 8));
    bytes.push_back(static_cast<std::uint8_t>(type));
    return bytes;
}

// Client k: team 1 + k / 32, squad 1 + (k % 32) / 8, the first of each
// squad its leader; session 1000 + k, client id k.
struct World {
    QV7VoipServer::CQV7VoipServer server;
    std::uint16_t relayPort = 0;
    // Plays the game server's side: it sends the control packets and receives the challenge.
    Socket game;
    std::vector<std::unique_ptr<Socket>> clients;
    std::vector<Bytes> frames; // one round of client datagrams
    std::vector<int> senders;

    // The order matters: the instance must exist before the challenge is asked for, the session
    // string is derived from that challenge, and each client is announced with that string before
    // its own socket first sends.
    World()
    {
        server.Initialize(false);
        {
            // The probe only learns a port number. Its block ends before CreateInstance is called,
            // so the probe's own socket no longer holds the port.
            Socket probe;
            relayPort = probe.address.port;
        }
        int number = 0;
        server.CreateInstance("127.0.0.1", relayPort, "benchpass", number);
        // Authenticate, then route every client.
        const std::string blank(20, ' ');
        const std::string version = "000001000006000025000000";
        // Control packets end in 45 bytes: 24 of version, 20 of session and one of type. Update()
        // runs straight after each send, so a packet is taken up before the next step relies on
        // it.
        auto serverPacket = [&](Bytes payload, const std::string& session, int type) {
            payload.insert(payload.end(), version.begin(), version.end());
            payload.insert(payload.end(), session.begin(), session.end());
            payload.push_back(static_cast<std::uint8_t>(type));
            game.sendTo(relayPort, payload);
            server.Update();
        };
        // No session exists yet, so 20 blanks fill its place and keep the tail at its fixed
        // length.
        serverPacket({}, blank, 102);
        std::uint8_t challenge[64];
        std::size_t length = 0;
        platform::receiveDatagram(game.handle, challenge, sizeof challenge, length, nullptr);
        // The session string is the first 20 hex digits of the MD5 over the reply's first 10 bytes
        // followed by the password given to CreateInstance.
        const std::string both = std::string(reinterpret_cast<char*>(challenge), 10) + "benchpass";
        const std::string session = gamespy::md5Hex(both.data(), both.size()).substr(0, 20);
        for (int k = 0; k < kClients; ++k) {
            const int team = 1 + k / 32;
            const int squad = 1 + (k % 32) / kPerSquad;
            const bool leader = k % kPerSquad == 0;
            // Client 42 gives team 2, squad 1 + 10 / 8 = 2 and leader 0, then session 1042 as 12
            // 04, id 42 and a closing zero: eight bytes in all.
            Bytes payload{static_cast<std::uint8_t>(team), 0, static_cast<std::uint8_t>(leader),
                          static_cast<std::uint8_t>(squad)};
            payload.push_back(static_cast<std::uint8_t>((1000 + k) & 0xff));
            payload.push_back(static_cast<std::uint8_t>((1000 + k) >> 8));
            payload.push_back(static_cast<std::uint8_t>(k));
            payload.push_back(0);
            serverPacket(payload, session, 100);
            clients.push_back(std::make_unique<Socket>());
            clients.back()->sendTo(relayPort, withTail({}, 1000 + k, 6));
            server.Update();
        }
        // A fixed seed gives the same senders and sizes in every run. The first step yields
        // 3554416254: shifted by 8, modulo 64, that is sender 22; shifted by 16, modulo 161, it is
        // 140, so a payload of 180 bytes and a datagram of 183.
        std::uint32_t seed = 12345;
        for (int i = 0; i < kFramesPerRound; ++i) {
            seed = seed * 1103515245u + 12345u;
            const int sender = static_cast<int>((seed >> 8) % kClients);
            const int size = 40 + static_cast<int>((seed >> 16) % 161);
            senders.push_back(sender);
            frames.push_back(withTail(Bytes(static_cast<std::size_t>(size), static_cast<std::uint8_t>(i)),
                                      1000 + sender, 1));
        }
    }
    // The receivers the relay picks for a sender: his squad and its leader.
    std::vector<int> receiversOf(int sender) const
    {
        std::vector<int> out;
        // Integer division rounds down to the squad's first client: sender 42 gives 40, so the
        // receivers are 40 to 47 without 42. With seven receivers per frame, a full round delivers
        // 128 * 7 = 896 datagrams.
        const int first = sender / kPerSquad * kPerSquad;
        for (int k = first; k < first + kPerSquad; ++k)
            if (k != sender)
                out.push_back(k);
        return out;
    }
    // Each frame leaves through its sender's own socket, because the forwarder looks up the
    // receivers by source port.
    void sendRound(std::uint16_t port)
    {
        for (int i = 0; i < kFramesPerRound; ++i)
            clients[static_cast<std::size_t>(senders[static_cast<std::size_t>(i)])]->sendTo(port, frames[static_cast<std::size_t>(i)]);
    }
    int drainAll()
    {
        int received = 0;
        for (auto& client : clients)
            received += client->drain();
        return received;
    }
};

World& world()
{
    // Built on the first call, shared by the benchmarks here and never destroyed. Each caller
    // fetches it before its timed loop, so the setup is not measured.
    static World* made = new World();
    return *made;
}

void BM_LibraryRelay(benchmark::State& state)
{
    World& w = world();
    // Datagrams left in the client sockets by an earlier benchmark would otherwise count as
    // relayed in the first round.
    w.drainAll();
    std::int64_t relayed = 0;
    for (auto _ : state) {
        w.sendRound(w.relayPort);
        w.server.Update();
        relayed += w.drainAll();
    }
    // Items are delivered copies, not frames sent, so lost datagrams lower the count.
    state.SetItemsProcessed(relayed);
    state.counters["relayed_per_round"] = benchmark::Counter(static_cast<double>(relayed) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LibraryRelay)->Unit(benchmark::kMicrosecond);

// The bare forwarder: each sender's receivers' addresses by the sender's
// port; one pass takes up to 128 waiting datagrams.
struct Forwarder {
    Socket socket;
    std::vector<std::vector<platform::SocketAddress>> fanOut = std::vector<std::vector<platform::SocketAddress>>(65536);
    std::uint8_t buffer[2048 + 4];

    explicit Forwarder(World& w)
    {
        for (int k = 0; k < kClients; ++k)
            for (int r : w.receiversOf(k))
                fanOut[w.clients[static_cast<std::size_t>(k)]->address.port].push_back(
                    w.clients[static_cast<std::size_t>(r)]->address);
    }
    void pass()
    {
        // The limit equals one round, and an empty socket ends the pass early.
        for (int i = 0; i < kFramesPerRound; ++i) {
            std::size_t length = 0;
            platform::SocketAddress from;
            if (platform::receiveDatagram(socket.handle, buffer, 2048, length, &from) !=
                platform::ReceiveStatus::Datagram)
                break;
            // The same frame shape: the payload and the sender's 16-bit id.
            const std::size_t frame = length - 1;
            // Leaving out the last byte drops the type and keeps the two session bytes: a 183-byte
            // datagram goes out as 182.
            for (const platform::SocketAddress& to : fanOut[from.port])
                platform::sendDatagram(socket.handle, to, buffer, frame);
        }
    }
};

void BM_BareForwarder(benchmark::State& state)
{
    World& w = world();
    // The forwarder has a socket and port of its own, so its rounds never pass through the
    // library's instance.
    Forwarder forwarder(w);
    w.drainAll();
    std::int64_t relayed = 0;
    for (auto _ : state) {
        w.sendRound(forwarder.socket.address.port);
        forwarder.pass();
        relayed += w.drainAll();
    }
    state.SetItemsProcessed(relayed);
    state.counters["relayed_per_round"] = benchmark::Counter(static_cast<double>(relayed) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_BareForwarder)->Unit(benchmark::kMicrosecond);

// One update over 128 waiting frames, the sends into its socket and the
// receivers' draining left out.
void BM_LibraryUpdateOf128(benchmark::State& state)
{
    World& w = world();
    w.drainAll();
    for (auto _ : state) {
        state.PauseTiming();
        w.sendRound(w.relayPort);
        state.ResumeTiming();
        w.server.Update();
        // The receivers are emptied each round, outside the timing, so that copies do not pile up
        // in their sockets.
        state.PauseTiming();
        w.drainAll();
        state.ResumeTiming();
    }
    // Items here are frames taken in, not copies delivered, so the rate is not on the same scale
    // as BM_LibraryRelay's.
    state.SetItemsProcessed(state.iterations() * kFramesPerRound);
}
BENCHMARK(BM_LibraryUpdateOf128)->Unit(benchmark::kMicrosecond);

// Pauses the clock at the same points as BM_LibraryUpdateOf128, so the cost of pausing weighs on
// both alike.
void BM_BareForwarderPassOf128(benchmark::State& state)
{
    World& w = world();
    Forwarder forwarder(w);
    w.drainAll();
    for (auto _ : state) {
        state.PauseTiming();
        w.sendRound(forwarder.socket.address.port);
        state.ResumeTiming();
        forwarder.pass();
        state.PauseTiming();
        w.drainAll();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kFramesPerRound);
}
BENCHMARK(BM_BareForwarderPassOf128)->Unit(benchmark::kMicrosecond);

} // namespace
