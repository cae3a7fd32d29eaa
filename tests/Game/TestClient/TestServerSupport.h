#pragma once
// The game server's part in the test client's tests, played by the test:
// a network server on loopback with one server connection per client, the
// server information and map list on connection, the player information
// read as the server reads it, the level information, the initial state
// and the content check; stand-ins for the engine-event post and the
// content check answer, whose classes the game defines.

#include "GhostTestSupport.h"
#include "LoopbackSupport.h"
#include "NetworkTestSupport.h"
#include "TestClient.h"

#include "Core/EventManager.h"
#include "Game/Common/BlockText.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/JoinState.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PlayerInfo.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameServer/ContentCheck.h"
#include "Game/Common/ServerInfo.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/SocketFactory.h"

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

using namespace game;

// What the stand-in events report to the test's server.
// In the order the server executed them.
struct ServerInbox {
    struct Entry {
        int player = 0;
        int post = 0; // channel * 100 + id; 0 for a digest answer
        std::uint8_t digests[3][16] = {};
    };
    std::vector<Entry> entries;
};
inline ServerInbox& inbox()
{
    static ServerInbox box;
    return box;
}

// Stands in for the game's engine-event post: the client posts it on its
// event manager at once; the server records it for the sending player.
// Ids 18 and 53 are ones the game's event table leaves free.
class StandInPostEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 18;
    StandInPostEvent() = default;
    StandInPostEvent(int channel, int id) : m_channel(channel), m_id(id) {}
    int getTypeId() override { return kTypeId; }
    bool execute() override
    {
        if (core::g_eventManager)
            core::g_eventManager->sendEvent(m_channel, m_id, nullptr);
        return true;
    }
    bool executeFrom(int player) override
    {
        ServerInbox::Entry entry;
        entry.player = player;
        entry.post = m_channel * 100 + m_id;
        inbox().entries.push_back(entry);
        return true;
    }
    bool read(net::BitStream& s) override
    {
        m_channel = static_cast<int>(s.readUInt(4));
        m_id = static_cast<int>(s.readUInt(6));
        return finish(s);
    }
    bool write(net::BitStream& s) override
    {
        writeTypeId(s);
        s.writeBits(&m_channel, 4);
        s.writeBits(&m_id, 6);
        return finish(s);
    }

private:
    int m_channel = 0;
    int m_id = 0;
};

// Stands in for the content check answer.
class StandInDigestEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 53;
    StandInDigestEvent() = default;
    StandInDigestEvent(const std::uint8_t* a, const std::uint8_t* b, const std::uint8_t* c)
    {
        std::memcpy(m_digests[0], a, 16);
        std::memcpy(m_digests[1], b, 16);
        std::memcpy(m_digests[2], c, 16);
    }
    int getTypeId() override { return kTypeId; }
    bool executeFrom(int player) override
    {
        ServerInbox::Entry entry;
        entry.player = player;
        std::memcpy(entry.digests, m_digests, sizeof m_digests);
        inbox().entries.push_back(entry);
        return true;
    }
    bool read(net::BitStream& s) override
    {
        s.readBits(m_digests, 3 * 128);
        return finish(s);
    }
    bool write(net::BitStream& s) override
    {
        writeTypeId(s);
        s.writeBits(m_digests, 3 * 128);
        return finish(s);
    }

private:
    std::uint8_t m_digests[3][16] = {};
};

// The join-state answers of the test's server: players as value events,
// the "complete" notice as the stand-in post.
struct JoinAnswers final : IJoinState {
    // False: no events for players, voice and the round (a peer that does
    // not know the value event).
    bool makesEvents = true;
    bool isVoiceOn(IPlayer*) override { return false; }
    NetworkEvent* makeCreateKitEvent(world::IObject*, int) override { return nullptr; }
    NetworkEvent* makeCreateObjectEvent(world::IObject*, int) override { return nullptr; }
    NetworkEvent* makeEnterVehicleEvent(int, int, bool) override { return nullptr; }
    NetworkEvent* makeHandlePickupEvent(int, int, int) override { return nullptr; }
    NetworkEvent* makeVoipOnOffEvent(int player, bool) override
    {
        return makesEvents ? new nettest::ValueEvent(1000 + player) : nullptr;
    }
    NetworkEvent* makeCommanderEvent(int, int, int) override { return nullptr; }
    NetworkEvent* makeRoundEvent() override { return makesEvents ? new nettest::ValueEvent(3) : nullptr; }
    NetworkEvent* makePostRemoteEvent(int channel, int id, const void*, int) override
    {
        return new StandInPostEvent(channel, id);
    }
    NetworkEvent* makeCreatePlayerEvent(IPlayer* player, bool) override
    {
        return makesEvents ? new nettest::ValueEvent(2000 + player->getIndex()) : nullptr;
    }
    NetworkEvent* makeUnlockEvent(IPlayer*) override { return nullptr; }
};

// The players of the test's server, for the connection's join messages.
struct PlayerList final : ghosttest::StandInGhostingServices {
    void getPlayers(std::vector<IPlayer*>& out) override { out = players; }
    std::vector<IPlayer*> players;
};

// The game server's part, played by the test: one server connection per
// client, admission, the level, the initial state and the content check.
class TestServer final : public INetworkGameServer, public core::IEventHandler {
public:
    static constexpr int kContentKey = 3;

    explicit TestServer(testclient::ClientGroup*& group) : m_group(group)
    {
        registerNetworkEvents();
        net::g_socketFactory = &m_factory;
        m_net = new net::NetServer();
        m_net->setNetworkVersion(0x16001900);
        setGhostingServices(&m_players);
        setJoinState(&join);
        core::g_eventManager->registerEventHandler(core::kEventCategoryNetwork, this, 0);
    }
    ~TestServer()
    {
        core::g_eventManager->unregisterEventHandler(core::kEventCategoryNetwork, this);
        setJoinState(nullptr);
        setGhostingServices(nullptr);
        m_net->close();
        m_net->release();
        net::g_socketFactory = nullptr;
    }
    bool open() { return m_net->open("127.0.0.1", 0, false) == net::PROk; }
    int port() const { return m_net->getPort(); }

    Connection* getConnection(int playerId) override
    {
        auto it = m_connections.find(playerId);
        return it == m_connections.end() ? nullptr : it->second.get();
    }
    void onNetworkEntryAdded(RegistrationEntry*) override {}
    void onNetworkEntryScoped(RegistrationEntry*) override {}
    void onNetworkEntryRemoved(RegistrationEntry*) override {}

    // The player information block of a client, read as the server reads it.
    void handleEvent(int, int eventId, core::Event*, void* data) override
    {
        if ((m_group && m_group->current()) || eventId != DataBlockReadyEvent::kEventId)
            return;
        auto* ready = static_cast<DataBlockReadyEvent*>(data);
        if (ready->blockId != PlayerInfo::kBlockId)
            return;
        PlayerInfo info;
        if (!info.read(ready->bytes.get(), static_cast<std::uint32_t>(ready->length))) {
            m_kicks[ready->connectionId] = 29;
            return;
        }
        admit(ready->connectionId, info);
    }

    // One receive, delivery and send step of the server.
    void step()
    {
        std::uint8_t message[net::kDatagramBufferBytes];
        std::uint32_t length = 0;
        for (;;) {
            int from = 0;
            const net::PRResult r = m_net->receive(from, message, sizeof message, length);
            if (r == net::PRNoPacket)
                break;
            if (r == net::PRNewConnection) {
                auto connection = std::make_unique<ServerConnection>();
                connection->setConnectionId(from);
                std::uint32_t infoLength = 0;
                const std::uint8_t* infoBlock = ServerInfo::getInstance().getBlock(true, infoLength);
                connection->getDataBlockStream()->queueBlock(0, infoBlock, static_cast<int>(infoLength));
                const char mapList[] = "sample_flats gpm_cq 16";
                connection->getDataBlockStream()->queueBlock(5, mapList, sizeof mapList);
                m_connections[from] = std::move(connection);
                continue;
            }
            if (r != net::PROk || !m_connections.count(from))
                continue;
            net::BitStream stream(message, length);
            stream.setLength(length * 8);
            stream.setMode(net::BitStream::kModeRead);
            if (!m_connections[from]->readPacket(&stream))
                m_kicks[from] = 29;
        }
        handleInbox();
        for (const auto& [id, reason] : m_kicks) {
            m_net->disconnect(id, reason, "");
            m_connections.erase(id);
        }
        m_kicks.clear();
        for (auto& [id, connection] : m_connections) {
            bool delivered = false;
            while (m_net->popDelivery(id, delivered))
                connection->packetNotify(delivered);
            if (!connection->writePacket())
                continue;
            if (connection->getPacketStream().getLength() > 0)
                m_net->sendStream(id, connection->getPacketStream(), false);
            m_net->flushConnection(id);
        }
    }

    ContentCheck check;
    JoinAnswers join;
    std::map<int, std::unique_ptr<ServerConnection>> m_connections;
    std::vector<std::string> console;

private:
    void admit(int id, const PlayerInfo& info)
    {
        ServerConnection* connection = m_connections.count(id) ? m_connections[id].get() : nullptr;
        if (!connection)
            return;
        auto player = std::make_unique<nettest::TestPlayer>();
        player->index = id;
        connection->setPlayer(player.get());
        m_names[id] = info.name;
        connection->sendPlayers();
        m_players.players.push_back(player.get());
        m_playerObjects.push_back(std::move(player));
        connection->state = 1;
        // The level information record.
        net::BitStream s(367);
        writeBlockText(s, "gpm_cq");
        writeBlockText(s, "Levels/");
        writeBlockText(s, "sample_flats");
        s.writeSignedInt(16, 32);
        s.writeBool(true);
        s.writeSignedInt(kContentKey, 32);
        connection->getDataBlockStream()->queueBlock(2, s.getData(), static_cast<int>((s.getLength() + 7) / 8));
    }

    void handleInbox()
    {
        for (const ServerInbox::Entry& e : inbox().entries) {
            ServerConnection* connection = m_connections.count(e.player) ? m_connections[e.player].get() : nullptr;
            if (e.post == 0) {
                const ContentVerdict verdict = check.judge(kContentKey, connection ? connection->state : -1,
                                                           e.digests[0], e.digests[1], e.digests[2]);
                if (verdict == ContentVerdict::Passed) {
                    m_verified[e.player] = true;
                } else if (verdict == ContentVerdict::Failed) {
                    const auto name = m_names.find(e.player);
                    console.push_back(
                        ContentCheck::kickLine(e.player, name == m_names.end() ? nullptr : &name->second));
                    m_kicks[e.player] = ContentCheck::kKickReason;
                }
            } else if (!connection) {
                continue;
            } else if (e.post == 602 && connection->state == 1) {
                connection->state = 2;
                connection->sendInitialState();
                connection->state = 3;
            } else if (e.post == 604 && !m_kicks.count(e.player)) {
                if (m_verified.count(e.player))
                    connection->state = 4;
                else
                    m_kicks[e.player] = ContentCheck::kKickReason;
            }
        }
        inbox().entries.clear();
    }

    testclient::ClientGroup*& m_group;
    nettest::ScheduledFactory m_factory;
    net::NetServer* m_net = nullptr;
    PlayerList m_players;
    std::vector<std::unique_ptr<nettest::TestPlayer>> m_playerObjects;
    std::map<int, std::string> m_names;
    std::map<int, bool> m_verified;
    std::map<int, int> m_kicks;
};

} // namespace testserver
