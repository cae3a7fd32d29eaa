// Feeds arbitrary packets to the server end of a game connection: the
// input part, the event part (with the data and string block events that
// reach the connection's block receivers), the execution of released
// events, and the ghost part, which from a client must be the single "no
// ghosts" bit (anything else drops the client).
//
// Input: a run of records {length (2 bytes, little-endian), bytes}; each
// record is one received packet. After each packet the server end writes
// its own packet and hears a delivery report (the low bit of the record's
// first byte says delivered). A failed read ends the input, as the game
// server drops the client then.

#include "Core/EventManager.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/NetworkGameServer.h"
#include "IO/Network/BitStream.h"
#include "support/ConnectionFuzzSupport.h"

#include <cstddef>
#include <cstdint>

namespace {

struct Server final : game::INetworkGameServer {
    game::Connection* connection = nullptr;
    game::Connection* getConnection(int playerId) override { return playerId == 3 ? connection : nullptr; }
    void onNetworkEntryAdded(game::RegistrationEntry*) override {}
    void onNetworkEntryScoped(game::RegistrationEntry*) override {}
    void onNetworkEntryRemoved(game::RegistrationEntry*) override {}
};

struct Fixture {
    Fixture()
    {
        core::g_eventManager = new core::EventManager();
        game::registerNetworkEvents();
        game::setNetworkGameServer(&server);
    }
    Server server;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Fixture fixture;
    game::ServerConnection connection;
    connection.setConnectionId(3);
    fuzz::FuzzPlayer player(true, 3);
    connection.setPlayer(&player);
    fixture.server.connection = &connection;
    fuzz::forEachPacket(data, size, [&](net::BitStream& stream, bool delivered) {
        if (!connection.readPacket(&stream))
            return false;
        connection.readPacket(nullptr);
        if (!connection.writePacket())
            return false;
        if (connection.getPacketStream().getLength() > 0)
            connection.packetNotify(delivered);
        // The game server takes inputs down to four pending.
        while (player.history.size() > 4)
            player.history.takeOldest();
        return true;
    });
    fixture.server.connection = nullptr;
    return 0;
}
