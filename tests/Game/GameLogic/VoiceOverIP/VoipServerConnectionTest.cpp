// The voice-server link against a UDP socket of the test that plays the
// voice server: the datagrams' layout (payload, version, session, type),
// the routing table and single-player routing, the challenge answer and who
// may ask it, the embedded server's password, and unique voice numbers.

#include "Game/GameLogic/VoiceOverIP/VoipServerConnection.h"

#include "Game/GameLogic/VoiceOverIP/EmbeddedVoiceServer.h"

#include "../../../Scene/Object/NeutralPlayer.h"
#include "../../../Scene/Object/NeutralPlayerManager.h"

#include "IO/Network/UdpSocket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using game::VoipLinkSettings;
using game::VoipServerConnection;

class VoipPlayer final : public worldtest::NeutralPlayer {
public:
    VoipPlayer(int index, int team, int squadId, bool leader, bool isCommander, std::uint16_t voice, bool ai = false)
        : NeutralPlayer("p" + std::to_string(index), index, team), voiceNumber(voice), bot(ai)
    {
        squad = squadId;
        squadLeader = leader;
        commander = isCommander;
    }
    std::uint16_t getVoipSession() const override { return voiceNumber; }
    bool isAIPlayer() const override { return bot; }
    std::uint16_t voiceNumber;
    bool bot;
};

// A socket on 127.0.0.1 that plays a voice server.
struct VoipListener {
    net::UdpSocket socket;
    int port = 0;
    // Port 0 lets the system choose a free port, which is then read back for the link's settings.
    // The socket does not block, because next and quiet poll it and must come back when nothing
    // arrives.
    VoipListener()
    {
        net::SocketAddress local{};
        local.ip = {127, 0, 0, 1};
        EXPECT_TRUE(socket.open() && socket.bind(local) && socket.setBlocking(false));
        net::SocketAddress bound{};
        socket.getBoundAddress(bound);
        port = bound.port;
    }
    // The next datagram within a second (empty when none came).
    std::vector<std::uint8_t> next(net::SocketAddress* from = nullptr)
    {
        std::vector<std::uint8_t> buffer(2048);
        for (int i = 0; i < 200; ++i) {
            net::SocketAddress sender{};
            const std::uint32_t n = socket.receiveFrom(buffer.data(), static_cast<std::uint32_t>(buffer.size()), sender);
            if (n > 0) {
                if (from)
                    *from = sender;
                buffer.resize(n);
                return buffer;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return {};
    }
    // Gives a datagram 30 ms to arrive. One that is there is taken out of the queue, so a later
    // next does not see it.
    bool quiet()
    {
        std::vector<std::uint8_t> buffer(2048);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return socket.receive(buffer.data(), static_cast<std::uint32_t>(buffer.size())) == 0;
    }
    // The datagram leaves from this listener's own port, which lets the link tell the voice server
    // from a stranger.
    void sendTo(int toPort, const std::string& bytes)
    {
        net::SocketAddress to{};
        to.ip = {127, 0, 0, 1};
        to.port = static_cast<std::uint16_t>(toPort);
        socket.setPeerAddress(to);
        socket.send(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
};

class VoipLinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_saved = world::g_playerManager;
        world::g_playerManager = &players;
    }
    void TearDown() override
    {
        VoipServerConnection::destroyInstance();
        world::g_playerManager = m_saved;
    }
    // localPort 0 leaves the choice of the link's own port to the system, so tests do not compete
    // for a fixed one.
    VoipServerConnection& connectRemote(const std::string& password = "secret")
    {
        VoipLinkSettings settings;
        settings.enabled = true;
        settings.remote = true;
        settings.remoteAddress = "127.0.0.1";
        settings.serverPort = voice.port;
        settings.localPort = 0;
        settings.sharedPassword = password;
        VoipServerConnection& link = VoipServerConnection::instance();
        EXPECT_TRUE(link.connect(settings));
        return link;
    }
    void add(std::unique_ptr<VoipPlayer> player)
    {
        // The raw pointer is taken before the move empties player. The object itself stays where
        // it is, so the pointer holds as long as m_owned does.
        players.players.push_back(player.get());
        m_owned.push_back(std::move(player));
    }
    // Returns n bytes starting at from, not the end of the datagram. from + n has to lie within
    // the datagram, so the tests assert its size first.
    static std::string tail(const std::vector<std::uint8_t>& datagram, std::size_t from, std::size_t n)
    {
        return std::string(datagram.begin() + static_cast<long>(from), datagram.begin() + static_cast<long>(from + n));
    }

    worldtest::NeutralPlayerManager players;
    VoipListener voice;
    std::vector<std::unique_ptr<VoipPlayer>> m_owned;
    world::IPlayerManager* m_saved = nullptr;
};

TEST_F(VoipLinkTest, DisabledLinkOpensNothingAndSendsNothing)
{
    VoipLinkSettings settings;
    settings.enabled = false;
    settings.serverPort = voice.port;
    VoipServerConnection& link = VoipServerConnection::instance();
    EXPECT_TRUE(link.connect(settings));
    EXPECT_FALSE(link.isOpen());
    // Ten seconds is past the table's period of five, so an open link would have to send here.
    link.update(10.0f);
    link.sendResetRouting();
    EXPECT_TRUE(voice.quiet());
}

TEST_F(VoipLinkTest, RoutingTableEveryFiveSecondsWithTheLayoutOfItsEntries)
{
    add(std::make_unique<VoipPlayer>(0, 1, 0, false, true, 0x1111));   // commander
    add(std::make_unique<VoipPlayer>(1, 2, 3, true, false, 0x2222));   // team 2 leader of squad 3
    add(std::make_unique<VoipPlayer>(2, 1, 9, false, false, 0x3333));  // squad 9 member
    add(std::make_unique<VoipPlayer>(3, 1, 10, true, false, 0x4444));  // squad 10: not routed
    add(std::make_unique<VoipPlayer>(4, 2, 0, false, false, 0x5555));  // no squad
    add(std::make_unique<VoipPlayer>(255, 2, 2, false, false, 0x6666)); // no index: entry 64
    add(std::make_unique<VoipPlayer>(5, 1, 4, false, false, 0x7777, true)); // a bot
    add(std::make_unique<VoipPlayer>(100, 1, 4, false, false, 0x8888));     // index past the table
    VoipServerConnection& link = connectRemote();
    // The first table goes out at the first update, without waiting for the period.
    link.update(0.01f);
    const std::vector<std::uint8_t> datagram = voice.next();
    // 65 entries of 4 bytes (260), 24 bytes of version, 20 of session and 1 of type make 305. The
    // session therefore starts at 284, and it is blank until a challenge is answered.
    ASSERT_EQ(datagram.size(), 305u);
    EXPECT_EQ(datagram.back(), VoipServerConnection::kTypeRoutingTable);
    EXPECT_EQ(tail(datagram, 260, 24), "000001000006000025000000");
    EXPECT_EQ(tail(datagram, 284, 20), std::string(20, ' '));
    struct Entry {
        int slot;
        std::uint8_t bytes[4];
    };
    // The first byte adds 0x80 for team 2, 0x40 for a commander and 0x20 for a squad leader to the
    // squad number: player 1 gives 0x80 + 0x20 + 3 = 0xa3. The last two bytes hold the voice
    // number. Index 255 goes to the extra entry 64.
    const Entry expected[] = {
        {0, {0x40, 0, 0x11, 0x11}}, {1, {0x80 | 0x20 | 3, 0, 0x22, 0x22}}, {2, {9, 0, 0x33, 0x33}},
        {3, {0, 0, 0, 0}},          {4, {0, 0, 0, 0}},                      {64, {0x80 | 2, 0, 0x66, 0x66}},
        {5, {0, 0, 0, 0}},
    };
    for (const Entry& entry : expected)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(datagram[entry.slot * 4 + i], entry.bytes[i]) << "slot " << entry.slot << " byte " << i;
    // Players 0, 1, 2 and 255 fill entries. Counting over the whole table shows that player 100
    // was not put into some other slot.
    int used = 0;
    for (int slot = 0; slot < 65; ++slot)
        used += datagram[slot * 4] != 0;
    EXPECT_EQ(used, 4);

    // Within the period nothing more; past it the next table.
    link.update(4.9f);
    EXPECT_TRUE(voice.quiet());
    link.update(0.2f);
    EXPECT_EQ(voice.next().size(), 305u);
}

TEST_F(VoipLinkTest, SinglePlayerRoutingAndReset)
{
    VoipServerConnection& link = connectRemote();
    struct Case {
        const char* name;
        VoipPlayer player;
        std::vector<std::uint8_t> payload;
        int type;
    };
    // Payload of type 100: team, commander, leader, squad, then voice number and player index, low
    // byte first. A commander's squad and leadership are sent as 0. Index 255 travels as it is
    // here, unlike in the table. Type 101 carries the voice number alone, and a leader flag
    // without a squad does not change that.
    const std::vector<Case> cases = {
        {"commander", VoipPlayer(7, 2, 3, true, true, 0x1234), {2, 1, 0, 0, 0x34, 0x12, 7, 0}, 100},
        {"leader of squad 3", VoipPlayer(7, 1, 3, true, false, 0x1234), {1, 0, 1, 3, 0x34, 0x12, 7, 0}, 100},
        {"member of squad 9", VoipPlayer(255, 1, 9, false, false, 0xabcd), {1, 0, 0, 9, 0xcd, 0xab, 255, 0}, 100},
        {"squad 10 is outside every squad", VoipPlayer(7, 1, 10, false, false, 0x1234), {0x34, 0x12}, 101},
        {"no squad", VoipPlayer(7, 1, 0, true, false, 0x0102), {0x02, 0x01}, 101},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VoipPlayer player = c.player;
        link.sendPlayerRouting(player);
        const std::vector<std::uint8_t> datagram = voice.next();
        // The 45 bytes behind the payload are version (24), session (20) and type (1); the reset
        // below consists of nothing else.
        ASSERT_EQ(datagram.size(), c.payload.size() + 45);
        EXPECT_EQ(std::vector<std::uint8_t>(datagram.begin(), datagram.begin() + static_cast<long>(c.payload.size())),
                  c.payload);
        EXPECT_EQ(datagram.back(), c.type);
    }
    link.sendResetRouting();
    const std::vector<std::uint8_t> reset = voice.next();
    ASSERT_EQ(reset.size(), 45u);
    EXPECT_EQ(reset.back(), VoipServerConnection::kTypeResetRouting);
}

TEST_F(VoipLinkTest, ChallengeFromTheVoiceServerSetsTheSessionOthersDoNot)
{
    VoipServerConnection& link = connectRemote("secret");
    // The system chose the link's port, so the link has to send something before the test can
    // learn it from the sender address.
    link.update(0.01f);
    net::SocketAddress from{};
    ASSERT_EQ(voice.next(&from).size(), 305u);
    const int linkPort = from.port;

    // A stranger's challenge and a short one leave the session alone.
    VoipListener stranger;
    // A challenge is ten bytes and the type 104. The stranger's has the right form but the wrong
    // sender; the other two come from the voice server with nine and eleven bytes.
    stranger.sendTo(linkPort, std::string("0123456789") + char(104));
    voice.sendTo(linkPort, std::string("012345678") + char(104));
    voice.sendTo(linkPort, std::string("0123456789A") + char(104));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    link.update(0.01f);
    EXPECT_EQ(link.getSessionText(), std::string(20, ' '));

    // md5("0123456789secret"), first 20 hex digits.
    voice.sendTo(linkPort, std::string("0123456789") + char(104));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    link.update(0.01f);
    EXPECT_EQ(link.getSessionText(), "735b8beedf7c8c4a101e");
    link.sendResetRouting();
    const std::vector<std::uint8_t> reset = voice.next();
    ASSERT_EQ(reset.size(), 45u);
    EXPECT_EQ(tail(reset, 24, 20), "735b8beedf7c8c4a101e");
}

TEST_F(VoipLinkTest, EmbeddedServerGetsAGeneratedPasswordAndTheLocalPort)
{
    VoipLinkSettings settings;
    settings.enabled = true;
    // With remote false the configured address and password must not be used; both are set so that
    // a mix-up would show.
    settings.remote = false;
    settings.remoteAddress = "10.1.2.3";
    settings.serverPort = voice.port;
    settings.localPort = 0;
    settings.sharedPassword = "configured";
    VoipServerConnection& link = VoipServerConnection::instance();
    ASSERT_TRUE(link.connect(settings));
    EXPECT_EQ(link.getServerAddress(), VoipServerConnection::kEmbeddedAddress);
    const std::string password = link.getPasswordForTest();
    EXPECT_NE(password, "configured");
    ASSERT_GE(password.size(), 9u);
    EXPECT_LE(password.size(), 18u);
    EXPECT_EQ(password[0], 'v');
    for (char c : password.substr(1))
        EXPECT_TRUE(c >= 'a' && c <= 'z') << password;
    // The datagrams reach the voice port on this machine.
    link.sendResetRouting();
    EXPECT_EQ(voice.next().size(), 45u);
}

TEST_F(VoipLinkTest, EmbeddedServerAnswersTheLinkAndFreesItsPortWhenDestroyed)
{
    // A port that was free a moment ago.
    int port = 0;
    {
        // The inner block ends the probe, and with it its hold on the port, before the embedded
        // server needs it.
        VoipListener probe;
        port = probe.port;
    }
    VoipLinkSettings settings;
    settings.enabled = true;
    settings.remote = false;
    settings.serverPort = port;
    settings.localPort = 0;
    settings.bindAddress = "127.0.0.1";
    VoipServerConnection& link = VoipServerConnection::instance();
    ASSERT_TRUE(link.connect(settings));
    ASSERT_NE(link.getEmbeddedServer(), nullptr);
    EXPECT_EQ(link.getEmbeddedServer()->getInstanceNumber(), 1);
    // The blank session draws the embedded server's challenge; the link's
    // answer is its generated password's.
    for (int i = 0; i < 200 && link.getSessionText() == std::string(20, ' '); ++i) {
        // Sending is repeated because the answer takes time and a datagram may be lost; 200 rounds
        // of 15 ms allow about three seconds. The update is there to read the challenge and hands
        // over no time.
        link.sendResetRouting();
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
        link.update(0.0f);
    }
    const std::string session = link.getSessionText();
    // The test knows neither the challenge nor a fixed password, so it checks only the form: 20
    // lower-case hex digits.
    ASSERT_EQ(session.size(), 20u);
    EXPECT_NE(session, std::string(20, ' '));
    EXPECT_EQ(session.find_first_not_of("0123456789abcdef"), std::string::npos) << session;

    // The port is the embedded server's while it runs, free once it is gone.
    net::UdpSocket again;
    net::SocketAddress local{};
    local.ip = {127, 0, 0, 1};
    local.port = static_cast<std::uint16_t>(port);
    ASSERT_TRUE(again.open());
    // The bind has to fail while the embedded server has the port; this is what makes the
    // successful bind below mean something.
    EXPECT_FALSE(again.bind(local));
    again.close();
    // TearDown calls destroyInstance once more, so it has to accept that no instance is left.
    VoipServerConnection::destroyInstance();
    ASSERT_TRUE(again.open());
    EXPECT_TRUE(again.bind(local));
}

TEST_F(VoipLinkTest, RefusedEmbeddedServerLeavesTheLinkAsItIs)
{
    // The test's voice socket holds the port.
    VoipLinkSettings settings;
    settings.enabled = true;
    settings.remote = false;
    settings.serverPort = voice.port;
    settings.localPort = 0;
    settings.bindAddress = "127.0.0.1";
    VoipServerConnection& link = VoipServerConnection::instance();
    // connect still succeeds when the embedded server cannot take its port: the link stays open
    // and sends to whoever holds the port, here the test's socket.
    ASSERT_TRUE(link.connect(settings));
    EXPECT_EQ(link.getEmbeddedServer(), nullptr);
    EXPECT_TRUE(link.isOpen());
    link.sendResetRouting();
    EXPECT_EQ(voice.next().size(), 45u);
}

TEST(VoipVoiceNumbers, SameStartStillGivesDifferentNumbers)
{
    // A generator that always draws 42 walks on by 1 + 42 from a taken 42.
    auto draw = [] { return 42; };
    EXPECT_EQ(game::pickUniqueVoiceNumber(draw, {}), 42);
    // 42 is taken, so 42 + 43 = 85. In the next call 85 is taken too, which leads to 85 + 43 =
    // 128.
    EXPECT_EQ(game::pickUniqueVoiceNumber(draw, {42}), 85);
    EXPECT_EQ(game::pickUniqueVoiceNumber(draw, {42, 85, 7}), 128);
    // The step keeps 16 bits.
    auto high = [] { return 65535 + 65536; };
    // 131071 cut to 16 bits is 65535, which is taken. The step is 1 + 131071 % 500 = 72, and 65535
    // + 72 = 65607 wraps to 71.
    EXPECT_EQ(game::pickUniqueVoiceNumber(high, {65535}), static_cast<std::uint16_t>(65535 + 1 + (131071 % 500)));
}

} // namespace
