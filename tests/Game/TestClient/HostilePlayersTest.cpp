// The game server with its real network server on 127.0.0.1 and test
// clients in the same process, against what players can send: the same
// text again and again (honest repeats are no replays), connections that
// never send their player information, and names with control characters.

#include "InProcessServer.h"

#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/GameServer/TargetChannel.h"
#include "IO/Network/PRResult.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace game;
using testclient::TestClient;

class HostilePlayersTest : public ::testing::Test {
protected:
    void frames(int count)
    {
        for (int i = 0; i < count; ++i)
            h.frame();
    }
    TestClient& silentClient(const std::string& address)
    {
        testclient::ClientOptions options;
        options.player.name = "silent";
        options.autoJoin = false;
        options.localAddress = address;
        return h.group->add(options);
    }
    static bool hasControlBytes(const std::string& text)
    {
        for (char c : text)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                return true;
        return false;
    }

    testclient::InProcessServer h;
};

// One player says the same thing 200 times, each in a group of its own, so
// that the group numbers come round many times with the same events under
// them: he stays, and the other player hears every one.
TEST_F(HostilePlayersTest, TheSameTextTwoHundredTimesKeepsBothPlayersAndEveryCopyArrives)
{
    ASSERT_TRUE(h.start());
    TestClient& speaker = h.addClient("speaker");
    TestClient& listener = h.addClient("listener");
    for (TestClient* client : {&speaker, &listener}) {
        ASSERT_TRUE(h.join(*client));
        ASSERT_TRUE(h.play(*client));
        client->sendConnectionType(CTLanT1);
    }
    const std::string heard = "text " + std::to_string(TCGlobal) + " from " +
                              std::to_string(speaker.getConnectionId()) + " \"gg\"";
    for (int i = 1; i <= 200; ++i) {
        speaker.sendText(TCGlobal, 0, "gg");
        ASSERT_TRUE(h.run([&] { return listener.countLines(heard) >= i || speaker.endReason() >= 0 ||
                                       listener.endReason() >= 0; }))
            << "text " << i;
        ASSERT_EQ(speaker.endReason(), -1) << "text " << i;
        ASSERT_EQ(listener.endReason(), -1) << "text " << i;
    }
    frames(20);
    EXPECT_EQ(listener.countLines(heard), 200);
    EXPECT_EQ(speaker.endReason(), -1);
    EXPECT_EQ(listener.endReason(), -1);
}

// Peers that complete the handshake and never send their player
// information take every slot the transport has: only a few may wait at
// once, a newcomer is let in while they do, and each is dropped with
// reason 10 once the join deadline has passed.
TEST_F(HostilePlayersTest, ConnectionsThatNeverJoinMakeRoomAndAreDroppedAtTheDeadline)
{
    ASSERT_TRUE(h.start([](ServerSettings& settings) { settings.joinDeadline = 2; }));
    // The transport takes the players and ten more; eight a source address.
    const int slots = h.settings.maxPlayers + 10;
    std::vector<TestClient*> silent;
    for (int i = 0; i < slots; ++i) {
        TestClient& client = silentClient("127.0.0." + std::to_string(2 + i / 8));
        if (client.connect("127.0.0.1", h.port))
            silent.push_back(&client);
        frames(1);
    }
    ASSERT_GT(static_cast<int>(silent.size()), GameServer::kMaxUnjoinedConnections);
    frames(5);
    int waiting = 0;
    for (TestClient* client : silent)
        waiting += client->endReason() < 0;
    EXPECT_LE(waiting, GameServer::kMaxUnjoinedConnections);

    // Past the grace time the oldest of them makes room for a real client.
    const auto graceEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(1100);
    h.run([&] { return std::chrono::steady_clock::now() > graceEnd; });
    TestClient& real = h.addClient("real");
    ASSERT_TRUE(h.join(real)) << ::testing::PrintToString(real.lines());

    // Soon after the deadline every silent one is gone (they keep sending
    // keep-alives, so only the deadline ends them), with a time-out or a
    // full server as its reason.
    ASSERT_TRUE(h.run(
        [&] {
            for (TestClient* client : silent)
                if (client->endReason() < 0)
                    return false;
            return true;
        },
        8.0));
    for (TestClient* client : silent)
        EXPECT_TRUE(client->endReason() == KRTimeOut || client->endReason() == KRServerFull)
            << client->endReason();
    frames(10);
    EXPECT_EQ(real.endReason(), -1);
    EXPECT_NE(h.player(real), nullptr);
}

// Control characters in a name, the first one or a new one, never reach
// the player list; a name of nothing becomes the default.
TEST_F(HostilePlayersTest, NamesLoseTheirControlCharactersAtTheServersDoor)
{
    ASSERT_TRUE(h.start());
    TestClient& client = h.addClient("Es\x1b[31mc\x07" "a\npe\x7f\xc2\x9b");
    ASSERT_TRUE(h.join(client));
    const std::string index = std::to_string(client.getConnectionId());
    EXPECT_EQ(client.countLines("player " + index + " created \"Es_[31mc_a_pe__\""), 1)
        << ::testing::PrintToString(client.lines());
    std::string list = h.server->listPlayers();
    EXPECT_NE(list.find("Es_[31mc_a_pe__ is remote"), std::string::npos) << list;
    // The list's own line ends are all it has.
    list.erase(std::remove(list.begin(), list.end(), '\n'), list.end());
    EXPECT_FALSE(hasControlBytes(list)) << list;

    const struct {
        const char* asked;
        const char* given;
    } renames[] = {
        {"\x1b]0;owned\x07", "_]0;owned_"},
        {"line\r\nId:  9 - forged", "line__Id:  9 - forged"},
        {"", "Player"},
    };
    for (const auto& rename : renames) {
        SCOPED_TRACE(rename.given);
        client.sendName(rename.asked);
        const std::string listed = std::string(" - ") + rename.given + " is remote";
        ASSERT_TRUE(h.run([&] { return h.server->listPlayers().find(listed) != std::string::npos; }))
            << h.server->listPlayers();
        list = h.server->listPlayers();
        list.erase(std::remove(list.begin(), list.end(), '\n'), list.end());
        EXPECT_FALSE(hasControlBytes(list)) << list;
    }
}

} // namespace
