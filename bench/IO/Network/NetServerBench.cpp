// The network server's receive path on loopback, beside a bare recvfrom
// loop fed the same traffic in the same run (the ratio of the two rates is
// the figure), and the packet layer's encode and decode cost per datagram.
//
// Traffic: bursts of kBurst data packets of kMessageBytes from one connected
// client; each burst is sent, then waited for, so the socket buffer never
// overflows and both receivers see every datagram.

#include "LoopbackServer.h"

#include "Core/SettingsRepository.h"
#include "Core/Thread.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Socket.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace net;
using netbench::LoopbackServer;

constexpr int kBurst = 64;
constexpr std::uint32_t kMessageBytes = 100;

std::vector<std::uint8_t> bitsToBytes(BitStream& s)
{
    return std::vector<std::uint8_t>(s.getData(), s.getData() + (s.getLength() + 7) / 8);
}

std::vector<std::uint8_t> dataPacket(int id, std::uint32_t sequence)
{
    BitStream s(kDatagramBufferBytes);
    writePacketHeader(s, id, PTData);
    writeSequenceHeader(s, sequence, 0, 0);
    s.writeBits(&kMessageBytes, 16);
    std::vector<std::uint8_t> bytes = bitsToBytes(s);
    bytes.resize(kDataHeaderBytes + kMessageBytes, 0x5A);
    // A counter in the message: the packet layer takes a datagram it has
    // seen lately for a repeat.
    static std::uint32_t counter = 0;
    ++counter;
    std::memcpy(bytes.data() + kDataHeaderBytes, &counter, sizeof counter);
    return bytes;
}

struct Sender {
    Sender()
    {
        socket = platform::openUdpSocket();
        platform::SocketAddress local;
        local.ip = {127, 0, 0, 1};
        platform::bindSocket(socket, local);
    }
    ~Sender() { platform::closeSocket(socket); }
    void send(const platform::SocketAddress& to, const std::vector<std::uint8_t>& bytes)
    {
        platform::sendDatagram(socket, to, bytes.data(), bytes.size());
    }
    bool receive(std::vector<std::uint8_t>& out)
    {
        if (platform::waitReadable(&socket, 1, 2000) <= 0)
            return false;
        std::uint8_t buffer[2048];
        std::size_t length = 0;
        if (platform::receiveDatagram(socket, buffer, sizeof buffer, length, nullptr) !=
            platform::ReceiveStatus::Datagram)
            return false;
        out.assign(buffer, buffer + length);
        return true;
    }
    int socket;
};

// Connects the sender to the server at address: the connection id, or -1.
int connectTo(Sender& sender, const platform::SocketAddress& address)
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
    std::strcpy(field, "mods/qv7300");
    request.writeBits(field, 256);
    sender.send(address, bitsToBytes(request));
    std::vector<std::uint8_t> reply;
    if (!sender.receive(reply) || reply.size() < 3)
        return -1;
    const int id = (reply[1] >> 4) | (reply[2] & 0x0F) << 4;
    BitStream ack(4);
    writePacketHeader(ack, id, PTConnectionAck);
    sender.send(address, bitsToBytes(ack));
    return id;
}

// The bare loop runs on a thread of its own that waits on the socket, as
// the server's receive thread does, so both pay the same hand-over.
class BareReceiver final : public core::Thread {
public:
    explicit BareReceiver(int socket) : m_socket(socket) {}
    void run() override
    {
        std::uint8_t buffer[kDatagramBufferBytes];
        while (!stop.load(std::memory_order_relaxed)) {
            if (platform::waitReadable(&m_socket, 1, 3000) <= 0)
                continue;
            std::size_t length = 0;
            platform::SocketAddress from;
            while (platform::receiveDatagram(m_socket, buffer, kMaxDatagramBytes, length, &from) ==
                   platform::ReceiveStatus::Datagram) {
                benchmark::DoNotOptimize(buffer[0]);
                received.fetch_add(1, std::memory_order_relaxed);
            }
        }
    }
    std::atomic<std::uint32_t> received{0};
    std::atomic<bool> stop{false};

private:
    int m_socket;
};

void BM_BareRecvfrom(benchmark::State& state)
{
    const int receiver = platform::openUdpSocket();
    platform::SocketAddress address;
    address.ip = {127, 0, 0, 1};
    platform::bindSocket(receiver, address);
    platform::getSocketAddress(receiver, address);
    platform::setSocketBlocking(receiver, false);
    BareReceiver thread(receiver);
    thread.start("BareReceiver", 3);
    Sender sender;
    std::vector<std::vector<std::uint8_t>> burst;
    for (int i = 0; i < kBurst; ++i)
        burst.push_back(dataPacket(0, static_cast<std::uint32_t>(i + 1) & 63));
    std::int64_t received = 0;
    for (auto _ : state) {
        const std::uint32_t before = thread.received.load();
        for (const auto& datagram : burst)
            sender.send(address, datagram);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (thread.received.load(std::memory_order_relaxed) - before < static_cast<std::uint32_t>(kBurst) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        received += kBurst;
    }
    state.SetItemsProcessed(received);
    thread.stop = true;
    platform::interruptSocketWaits(receiver);
    thread.join();
    platform::closeSocket(receiver);
}
BENCHMARK(BM_BareRecvfrom)->UseRealTime();

void BM_ServerReceiveThread(benchmark::State& state)
{
    LoopbackServer loopback;
    NetServer* server = loopback.server;
    server->setMaxConnections(0);
    if (!loopback.open()) {
        state.SkipWithError("cannot open the server");
        return;
    }
    const platform::SocketAddress& address = loopback.address;
    Sender sender;
    const int id = connectTo(sender, address);
    if (id < 0) {
        state.SkipWithError("no accept");
        return;
    }

    std::uint32_t sequence = 0;
    std::int64_t received = 0;
    BitStream stream(nullptr, 0);
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<std::vector<std::uint8_t>> burst;
        for (int i = 0; i < kBurst; ++i) {
            sequence = (sequence + 1) & 63;
            burst.push_back(dataPacket(id, sequence));
        }
        const std::uint32_t before = server->getReceivedCount();
        state.ResumeTiming();
        for (const auto& datagram : burst)
            sender.send(address, datagram);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (server->getReceivedCount() - before < static_cast<std::uint32_t>(kBurst) &&
               std::chrono::steady_clock::now() < deadline) {
        }
        // Drains (each up to PRNoPacket) until nothing is left: one drain
        // hands out a bounded number of messages per connection.
        for (bool any = true; any;) {
            any = false;
            int from = -1;
            while (server->receiveStream(from, stream) != PRNoPacket) {
                benchmark::DoNotOptimize(stream.getLength());
                any = true;
            }
        }
        received += kBurst;
    }
    state.SetItemsProcessed(received);
}
BENCHMARK(BM_ServerReceiveThread)->UseRealTime();

// Taking a burst off a socket: one batch receive beside a recvfrom per
// datagram (and the one that finds the socket empty), on the same traffic in
// the same run. The burst is Arg datagrams of data-packet size from three
// senders, interleaved; sending is not timed. In the crowd soak the receive
// thread finds about 4 datagrams each time it reads; 32 is its batch.
struct BurstFixture {
    BurstFixture()
    {
        receiver = platform::openUdpSocket();
        address.ip = {127, 0, 0, 1};
        platform::bindSocket(receiver, address);
        platform::getSocketAddress(receiver, address);
        platform::setSocketBlocking(receiver, false);
        for (int i = 0; i < 3; ++i)
            packets.push_back(dataPacket(i + 1, 1));
    }
    ~BurstFixture() { platform::closeSocket(receiver); }
    void send(int count)
    {
        for (int i = 0; i < count; ++i)
            senders[i % 3].send(address, packets[static_cast<std::size_t>(i % 3)]);
    }
    int receiver;
    platform::SocketAddress address;
    Sender senders[3];
    std::vector<std::vector<std::uint8_t>> packets;
};

void BM_BurstOneByOne(benchmark::State& state)
{
    BurstFixture fixture;
    const int burst = static_cast<int>(state.range(0));
    std::uint8_t buffer[kDatagramBufferBytes];
    std::int64_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.send(burst);
        state.ResumeTiming();
        std::size_t length = 0;
        platform::SocketAddress from;
        while (platform::receiveDatagram(fixture.receiver, buffer, kMaxDatagramBytes, length, &from) ==
               platform::ReceiveStatus::Datagram) {
            benchmark::DoNotOptimize(buffer[0]);
            ++taken;
        }
    }
    state.SetItemsProcessed(taken);
}
BENCHMARK(BM_BurstOneByOne)->Arg(4)->Arg(32);

void BM_BurstBatch(benchmark::State& state)
{
    BurstFixture fixture;
    const int burst = static_cast<int>(state.range(0));
    std::vector<std::uint8_t> bytes(std::size_t{32} * kDatagramBufferBytes);
    platform::DatagramSlot slots[32];
    for (std::size_t i = 0; i < 32; ++i) {
        slots[i].buffer = bytes.data() + i * kDatagramBufferBytes;
        slots[i].size = kMaxDatagramBytes;
    }
    std::int64_t taken = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fixture.send(burst);
        state.ResumeTiming();
        // Read until a call finds fewer than the batch: the socket is empty.
        int count = 0;
        do {
            count = platform::receiveDatagrams(fixture.receiver, slots, 32);
            benchmark::DoNotOptimize(slots[0].length);
            taken += count > 0 ? count : 0;
        } while (count == 32);
    }
    state.SetItemsProcessed(taken);
}
BENCHMARK(BM_BurstBatch)->Arg(4)->Arg(32);

// The main thread's receive call, between stretches of other work as in a
// frame, while one socket floods the server with junk at full rate (Arg 1)
// or not (Arg 0): the network thread lets a waiting main thread take the
// lock first, so the call waits at most for one batch. Reports the median,
// 99th percentile and largest call time in microseconds, and the datagrams
// the server handled meanwhile.
class Flooder final : public core::Thread {
public:
    explicit Flooder(const platform::SocketAddress& to) : m_to(to) {}
    void run() override
    {
        // Data packets for a connection that does not exist, and bytes
        // that are no packet at all.
        std::vector<std::uint8_t> junk = dataPacket(200, 1);
        std::vector<std::uint8_t> noise(600, 0xEE);
        while (!stop.load(std::memory_order_relaxed)) {
            m_sender.send(m_to, junk);
            m_sender.send(m_to, noise);
            sent.fetch_add(2, std::memory_order_relaxed);
        }
    }
    std::atomic<bool> stop{false};
    std::atomic<std::uint64_t> sent{0};

private:
    platform::SocketAddress m_to;
    Sender m_sender;
};

void BM_MainReceiveUnderFlood(benchmark::State& state)
{
    LoopbackServer loopback;
    NetServer* server = loopback.server;
    if (!loopback.open()) {
        state.SkipWithError("cannot open the server");
        return;
    }
    const platform::SocketAddress& address = loopback.address;
    const bool flood = state.range(0) != 0;
    std::unique_ptr<Flooder> flooder;
    if (flood) {
        flooder = std::make_unique<Flooder>(address);
        flooder->start("Flooder", 2);
    }
    std::vector<double> calls;
    calls.reserve(static_cast<std::size_t>(state.max_iterations));
    std::uint8_t buffer[kDatagramBufferBytes];
    for (auto _ : state) {
        // The rest of a frame's work, without the lock.
        const auto workEnd = std::chrono::steady_clock::now() + std::chrono::microseconds(100);
        while (std::chrono::steady_clock::now() < workEnd) {
        }
        int id = -1;
        std::uint32_t length = 0;
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(server->receive(id, buffer, sizeof buffer, length));
        const auto end = std::chrono::steady_clock::now();
        calls.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    if (flooder) {
        flooder->stop = true;
        flooder->join();
    }
    std::sort(calls.begin(), calls.end());
    if (!calls.empty()) {
        state.counters["p50_us"] = calls[calls.size() / 2];
        state.counters["p99_us"] = calls[calls.size() * 99 / 100];
        state.counters["max_us"] = calls.back();
    }
    state.counters["handled"] = server->getReceivedCount();
}
BENCHMARK(BM_MainReceiveUnderFlood)->Arg(0)->Arg(1)->UseRealTime()->Iterations(20000);

// The receive thread saturated: kSaturatingSenders connected clients send
// data packets on 127.0.0.1 as fast as they can for kSaturationWindow, first
// to the server (its network thread reading and handling them while the main
// thread drains), then the same traffic to a plain socket read by the bare
// loop. Reports datagrams a second taken by each (what the socket buffer
// could not hold is dropped by the system) and the ratio.
constexpr int kSaturatingSenders = 3;
constexpr auto kSaturationWindow = std::chrono::milliseconds(1000);

class SaturatingSender final : public core::Thread {
public:
    explicit SaturatingSender(std::uint32_t tag) : m_tag(tag) {}
    bool connect(const platform::SocketAddress& server)
    {
        const int id = connectTo(sender, server);
        for (std::uint32_t s = 0; s < 64; ++s)
            m_packets.push_back(dataPacket(id, s));
        return id >= 0;
    }
    void run() override
    {
        std::uint32_t counter = 0;
        std::uint32_t sequence = 0;
        platform::SocketAddress to;
        to.ip = {127, 0, 0, 1};
        while (!stop.load(std::memory_order_relaxed)) {
            to.port = port.load(std::memory_order_relaxed);
            if (to.port == 0) {
                std::this_thread::yield();
                continue;
            }
            sequence = (sequence + 1) & 63;
            std::vector<std::uint8_t>& p = m_packets[sequence];
            // Distinct bytes in every datagram, as real traffic has.
            const std::uint32_t mark = m_tag << 24 | (++counter & 0xFFFFFF);
            std::memcpy(p.data() + kDataHeaderBytes, &mark, sizeof mark);
            sender.send(to, p);
        }
    }
    Sender sender;
    std::atomic<std::uint16_t> port{0};
    std::atomic<bool> stop{false};

private:
    std::uint32_t m_tag;
    std::vector<std::vector<std::uint8_t>> m_packets;
};

void BM_ReceiveSaturated(benchmark::State& state)
{
    LoopbackServer loopback;
    NetServer* server = loopback.server;
    server->setMaxConnections(0);
    server->setMaxConnectionsPerAddress(0);
    if (!loopback.open()) {
        state.SkipWithError("cannot open the server");
        return;
    }
    const platform::SocketAddress& serverAddress = loopback.address;

    const int bare = platform::openUdpSocket();
    platform::SocketAddress bareAddress;
    bareAddress.ip = {127, 0, 0, 1};
    platform::bindSocket(bare, bareAddress);
    platform::getSocketAddress(bare, bareAddress);
    platform::setSocketBlocking(bare, false);
    BareReceiver bareThread(bare);
    bareThread.start("BareReceiver", 3);

    std::vector<std::unique_ptr<SaturatingSender>> senders;
    bool connected = true;
    for (int i = 0; i < kSaturatingSenders && connected; ++i) {
        auto s = std::make_unique<SaturatingSender>(static_cast<std::uint32_t>(i + 1));
        connected = s->connect(serverAddress);
        senders.push_back(std::move(s));
    }
    std::uint64_t serverTaken = 0;
    std::uint64_t bareTaken = 0;
    double serverSeconds = 0.0;
    double bareSeconds = 0.0;
    std::uint64_t ended = 0;
    if (connected) {
        for (auto& s : senders)
            s->start("Saturating", 2);
        BitStream stream(nullptr, 0);
        for (auto _ : state) {
            // The server: the main thread drains as a frame loop would.
            std::uint32_t before = server->getReceivedCount();
            auto start = std::chrono::steady_clock::now();
            for (auto& s : senders)
                s->port = serverAddress.port;
            while (std::chrono::steady_clock::now() - start < kSaturationWindow) {
                int from = -1;
                int result;
                while ((result = server->receiveStream(from, stream)) != PRNoPacket)
                    if (result == PRDisconnect)
                        ++ended;
            }
            for (auto& s : senders)
                s->port = 0;
            serverTaken += server->getReceivedCount() - before;
            serverSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));

            // The bare loop, the same traffic.
            const std::uint32_t bareBefore = bareThread.received.load();
            start = std::chrono::steady_clock::now();
            for (auto& s : senders)
                s->port = bareAddress.port;
            std::this_thread::sleep_for(kSaturationWindow);
            for (auto& s : senders)
                s->port = 0;
            bareTaken += bareThread.received.load() - bareBefore;
            bareSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        for (auto& s : senders) {
            s->stop = true;
            s->join();
        }
    } else {
        state.SkipWithError("a sender was not accepted");
    }
    if (serverSeconds > 0.0 && bareSeconds > 0.0) {
        const double serverRate = static_cast<double>(serverTaken) / serverSeconds;
        const double bareRate = static_cast<double>(bareTaken) / bareSeconds;
        state.counters["server_dgram_per_s"] = serverRate;
        state.counters["bare_dgram_per_s"] = bareRate;
        state.counters["server_vs_bare"] = bareRate > 0.0 ? serverRate / bareRate : 0.0;
        state.counters["connections_ended"] = static_cast<double>(ended);
    }
    senders.clear();
    bareThread.stop = true;
    platform::interruptSocketWaits(bare);
    bareThread.join();
    platform::closeSocket(bare);
}
BENCHMARK(BM_ReceiveSaturated)->UseRealTime()->Iterations(1);

// Packet layer cost per datagram: a message queued and sent (encode) and a
// data packet accepted and taken (decode), without the system calls.
void BM_PacketEncode(benchmark::State& state)
{
    SocketFactory factory;
    UdpSocket* socket = factory.createSocket();
    NetConnection connection;
    connection.connectionId = 1;
    connection.peerAddress.ip = {127, 0, 0, 1};
    connection.peerAddress.port = 9; // discard
    socket->setLossSimulation(0.0f);  // every datagram dropped before the system call
    std::uint8_t message[kMessageBytes] = {};
    std::uint32_t sent = 0;
    for (auto _ : state) {
        connection.queueMessage(message, kMessageBytes);
        connection.sendPackets(socket, 0);
        // Acknowledge at once so the window never fills.
        ++sent;
        connection.processAck(sent & 63, 1);
        bool delivered = false;
        connection.popDelivery(delivered);
    }
    state.SetItemsProcessed(state.iterations());
    delete socket;
}
BENCHMARK(BM_PacketEncode);

void BM_PacketDecode(benchmark::State& state)
{
    std::vector<std::vector<std::uint8_t>> packets;
    for (std::uint32_t s = 1; s <= 64; ++s)
        packets.push_back(dataPacket(1, s & 63));
    NetConnection connection;
    connection.connectionId = 1;
    BitStream stream(nullptr, 0);
    std::size_t i = 0;
    std::uint32_t counter = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t>& p = packets[i++ & 63];
        // New bytes each time round, as real traffic has.
        ++counter;
        std::memcpy(p.data() + kDataHeaderBytes, &counter, sizeof counter);
        stream.setReadBuffer(p.data(), static_cast<std::uint32_t>(p.size()));
        stream.setMode(BitStream::kModeRead);
        int type = 0;
        int id = 0;
        readPacketHeader(stream, type, id);
        connection.acceptData(stream, p.data(), static_cast<std::uint32_t>(p.size()), 0);
        const std::uint8_t* bytes = nullptr;
        std::uint32_t length = 0;
        connection.nextMessageStream(bytes, length);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PacketDecode);

} // namespace
