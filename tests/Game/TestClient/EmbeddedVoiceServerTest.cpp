// The real game server in process with its embedded voice server: two
// joined test clients in one squad, their voice clients played by plain UDP
// sockets on 127.0.0.1, a frame of one reaching the other through the voice
// port, and the port free again once the server is gone.

#include "InProcessServer.h"

#include "../../External/QV7VoipServer/VoipTestPeers.h"

#include "../../Scene/Object/NeutralPlayer.h"
#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"
#include "Platform/Socket.h"
#include "Scene/Object/IPlayerManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace {

using voiptest::Bytes;
using voiptest::clientPacket;

TEST(EmbeddedVoiceServerInProcess, SquadMatesHearEachOtherThroughTheGameServersVoicePort)
{
    const std::uint16_t voicePort = voiptest::freePort();
    testclient::InProcessServer host;
    ASSERT_TRUE(host.start([&](game::ServerSettings& settings) {
        settings.voipEnabled = true;
        settings.voipServerRemote = false;
        settings.voipServerPort = voicePort;
        settings.voipQVServerPort = 0;
    }));
    // Without a map list the start stops before the level; the voice link
    // opens as it does then.
    host.server->startVoiceLink("127.0.0.1");
    game::VoipServerConnection* link = game::VoipServerConnection::getIfExists();
    ASSERT_NE(link, nullptr);
    ASSERT_NE(link->getEmbeddedServer(), nullptr);

    testclient::TestClient& first = host.addClient("Ann");
    testclient::TestClient& second = host.addClient("Ben");
    ASSERT_TRUE(host.join(first));
    ASSERT_TRUE(host.join(second));
    auto* annPlayer = static_cast<worldtest::NeutralPlayer*>(world::g_playerManager->getPlayer(first.getLocalPlayerIndex()));
    auto* benPlayer = static_cast<worldtest::NeutralPlayer*>(world::g_playerManager->getPlayer(second.getLocalPlayerIndex()));
    ASSERT_NE(annPlayer, nullptr);
    ASSERT_NE(benPlayer, nullptr);
    // The voice numbers the server gave its players.
    const std::uint16_t annSession = annPlayer->getVoipSession();
    const std::uint16_t benSession = benPlayer->getVoipSession();
    ASSERT_NE(annSession, benSession);
    for (auto* player : {annPlayer, benPlayer}) {
        player->team = 1;
        player->squad = 1;
    }

    voiptest::Peer ann(voicePort), ben(voicePort);
    const Bytes payload{10, 20, 30, 40};
    std::vector<Bytes> heard, echoed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Until the link has answered the voice server's challenge, its routing
    // is refused; so the squad is announced again each round.
    while (heard.empty() && std::chrono::steady_clock::now() < deadline) {
        link->sendPlayerRouting(*annPlayer);
        link->sendPlayerRouting(*benPlayer);
        ann.send(clientPacket({}, {}, annSession, 6));
        ben.send(clientPacket({}, {}, benSession, 6));
        ann.send(clientPacket(payload, {}, annSession, 1));
        for (int i = 0; i < 5 && heard.empty(); ++i) {
            host.frame();
            for (Bytes& got : ben.receiveAll())
                heard.push_back(got);
        }
        for (Bytes& got : ann.receiveAll())
            echoed.push_back(got);
    }
    ASSERT_FALSE(heard.empty());
    const int index = first.getLocalPlayerIndex();
    EXPECT_EQ(heard.front(), (Bytes{10, 20, 30, 40, static_cast<std::uint8_t>(index), 0}));
    EXPECT_TRUE(echoed.empty());

    // With the server gone its voice port can be had again.
    host.stop();
    const int socket = platform::openUdpSocket();
    platform::SocketAddress any;
    any.port = voicePort;
    EXPECT_TRUE(platform::bindSocket(socket, any));
    platform::closeSocket(socket);
}

} // namespace
