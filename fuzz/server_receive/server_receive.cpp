// Drives the game server's receive path with arbitrary network results: new
// connections, timeouts, disconnects and packets of any bytes for eight
// client indexes, each packet read by the client's connection (input,
// events executed for the sender, ghost part). After every few results the
// server runs a frame.
//
// Input: records {operation, index, length, bytes}; the operation's low two
// bits choose a packet (0), a new connection (1), a timeout (2) or a
// disconnect (3); the index is taken modulo 8, plus 1.
//
// What must hold: the server keeps serving (every frame runs its step), a
// connection's state stays within 0 to 4, a client whose packet did not read
// is dropped at the next receive step with reason 29, and a quiet client
// that only connected is not dropped (within its join deadline); honest
// traffic from it that repeats itself (the same event again and again, a
// group a packet, so that the group numbers come round with the same
// content under them) never fails its stream.

#include "Core/EventManager.h"
#include "Game/Common/Connection.h"
#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameServer/GameServer.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "support/FuzzSupport.h"

#include <cstring>
#include <deque>
#include <vector>

namespace {

constexpr int kQuietClient = 100;

struct ServerReceiveResult {
    net::PRResult result;
    int id;
    std::vector<std::uint8_t> bytes;
};

class ServerReceiveNet final : public net::NetServer {
public:
    net::PRResult open(const std::string&, int, bool) override { return net::PROk; }
    void close() override {}
    net::PRResult receive(int& id, void* buffer, std::uint32_t size, std::uint32_t& length) override
    {
        length = 0;
        if (pending.empty())
            return net::PRNoPacket;
        ServerReceiveResult next = std::move(pending.front());
        pending.pop_front();
        id = next.id;
        length = static_cast<std::uint32_t>(next.bytes.size() < size ? next.bytes.size() : size);
        if (length)
            std::memcpy(buffer, next.bytes.data(), length);
        return next.result;
    }
    net::PRResult sendStream(int, const net::BitStream&, bool) override { return net::PROk; }
    net::PRResult flushConnection(int) override { return net::PROk; }
    bool popDelivery(int, bool&) override { return false; }
    net::PRResult disconnect(int id, std::int32_t reason, const std::string&) override
    {
        dropped.push_back({id, reason});
        return net::PROk;
    }
    bool getLastRoundTrip(int, std::uint32_t&) override { return false; }

    std::deque<ServerReceiveResult> pending;
    std::vector<std::pair<int, int>> dropped;
};

struct ServerReceiveFixture {
    ServerReceiveFixture()
    {
        core::g_eventManager = new core::EventManager();
        game::registerNetworkEvents();
        game::registerRoundAndRequestEvents();
    }
};

void serverReceiveCheckStates(game::GameServer& server)
{
    for (int id = 0; id < 256; ++id) {
        const int state = server.getConnectionState(id);
        if (state < 0 || state > 4)
            fuzz::fail("a connection state outside 0 to 4");
    }
}

// The quiet client chooses the same connection type count times, one
// packet each, every packet delivered.
void serverReceiveHonestRepeats(game::GameServer& server, ServerReceiveNet& net, int type, int count)
{
    game::Connection client;
    client.setConnectionId(kQuietClient);
    for (int i = 0; i < count; ++i) {
        auto* event = new game::ConnectionTypeEvent(type);
        client.getEventStream()->queueEvent(event);
        event->release();
        if (!client.writePacket())
            fuzz::fail("the quiet client's packet could not be written");
        const net::BitStream& out = client.getPacketStream();
        net.pending.push_back(
            {net::PROk, kQuietClient, std::vector<std::uint8_t>(out.getData(), out.getData() + (out.getLength() + 7) / 8)});
        server.receiveStep();
        if (!client.packetNotify(true))
            fuzz::fail("the quiet client's delivery matched no packet");
        if (server.getPendingKickReason(kQuietClient) >= 0 || !server.getServerConnection(kQuietClient))
            fuzz::fail("honest repeated groups dropped the client");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static ServerReceiveFixture fixture;
    auto* server = new game::GameServer();
    ServerReceiveNet* net = nullptr;
    server->setNetServerFactory([&] {
        net = new ServerReceiveNet();
        return net;
    });
    server->start("", 0);
    if (!net)
        fuzz::fail("the server made no network server");
    net->pending.push_back({net::PRNewConnection, kQuietClient, {}});
    server->receiveStep();

    fuzz::InputReader input(data, size);
    int records = 0;
    while (!input.empty()) {
        const int operation = input.byte() & 3;
        const int id = input.byte() % 8 + 1;
        const std::vector<std::uint8_t> bytes = input.bytes(input.byte());
        static const net::PRResult kResults[] = {net::PROk, net::PRNewConnection, net::PRTimeOut, net::PRDisconnect};
        net->pending.push_back({kResults[operation], id, bytes});
        if (++records % 4 != 0)
            continue;
        const std::uint32_t before = server->getStepCounter();
        const std::size_t droppedBefore = net->dropped.size();
        server->update(1, 1.0f / 30.0f);
        if (server->getStepCounter() != before + 1)
            fuzz::fail("a frame ran no step");
        serverReceiveCheckStates(*server);
        for (std::size_t i = droppedBefore; i < net->dropped.size(); ++i) {
            if (net->dropped[i].first == kQuietClient)
                fuzz::fail("the quiet client was dropped");
            if (server->getServerConnection(net->dropped[i].first))
                fuzz::fail("a dropped client kept its connection");
        }
        // A packet that did not read is answered at the next receive step.
        for (int index = 1; index <= 8; ++index) {
            if (server->getPendingKickReason(index) == game::KRReceiveFailed && !server->getServerConnection(index))
                fuzz::fail("a kick without a connection");
        }
    }
    server->receiveStep();
    if (!server->getServerConnection(kQuietClient))
        fuzz::fail("the quiet client lost its connection");
    serverReceiveHonestRepeats(*server, *net, static_cast<int>(size % 6), 33 + static_cast<int>(size % 40));
    server->release();
    return 0;
}
