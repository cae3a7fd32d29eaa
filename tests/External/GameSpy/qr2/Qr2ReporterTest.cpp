// The reporter over time: heartbeats and keep-alives, the master's
// challenge and add-error, query challenges, client messages, the per
// address byte budget and the socket itself.

#include "External/GameSpy/qr2/Qr2Cipher.h"
#include "Platform/Socket.h"
#include "Qr2TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace qr2::test {
namespace {

// The NUL-separated texts of a datagram from offset on.
std::vector<std::string> textsOf(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    std::vector<std::string> out;
    std::string current;
    for (std::size_t i = offset; i < bytes.size(); ++i) {
        if (bytes[i] == 0) {
            out.push_back(current);
            current.clear();
        } else {
            current += static_cast<char>(bytes[i]);
        }
    }
    return out;
}

// The value after a name among the heartbeat's leading pairs, or "-".
std::string pairValue(const std::vector<std::string>& texts, const std::string& name)
{
    for (std::size_t i = 0; i + 1 < texts.size(); i += 2)
        if (texts[i] == name)
            return texts[i + 1];
    return "-";
}

std::vector<const SentDatagram*> ofType(const std::vector<SentDatagram>& sent, int type)
{
    std::vector<const SentDatagram*> out;
    for (const SentDatagram& d : sent)
        if (!d.bytes.empty() && d.bytes[0] == type)
            out.push_back(&d);
    return out;
}

TEST(Qr2Heartbeat, ThreeInitialHeartbeatsTenSecondsApartThenTheSilenceError)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    std::vector<std::uint32_t> sentAt;
    for (int ms = 0; ms <= 45000; ms += 500) {
        const std::size_t before = ofType(h.sent, 3).size();
        think(h.reporter);
        if (ofType(h.sent, 3).size() > before)
            sentAt.push_back(static_cast<std::uint32_t>(ms));
        h.advanceMs(500);
    }
    // The clock wrapped 15 s in; the intervals still hold.
    EXPECT_EQ(sentAt, (std::vector<std::uint32_t>{0, 10500, 21000}));
    ASSERT_EQ(h.game.addErrors.size(), 1u);
    EXPECT_EQ(h.game.addErrors[0].first, 5);
    EXPECT_EQ(h.game.addErrors[0].second, "No challenge value was received from the master server.");
    EXPECT_EQ(h.reporter->listedState, 0);

    const SentDatagram& first = *ofType(h.sent, 3).front();
    EXPECT_EQ(first.to.port, h.master.port);
    EXPECT_TRUE(std::equal(first.bytes.begin() + 1, first.bytes.begin() + 5, h.reporter->instanceKey));
    const std::vector<std::string> texts = textsOf(first.bytes, 5);
    EXPECT_EQ(pairValue(texts, "localport"), std::to_string(h.reporter->queryPort));
    EXPECT_EQ(pairValue(texts, "natneg"), "0");
    EXPECT_EQ(pairValue(texts, "statechanged"), "3");
    EXPECT_EQ(pairValue(texts, "gamename"), "kestra");
    // The key data follows: every server key with its value.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Test Host"), texts.end());
    for (int b : h.reporter->instanceKey)
        EXPECT_LT(b, 255);
}

TEST(Qr2Heartbeat, ListedServerBeatsEveryMinuteAndKeepsAliveEveryTwentySeconds)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    think(h.reporter);                                      // first heartbeat
    h.deliver(h.packet(2, bytesOf({1, 2})), h.browser);     // any valid packet lists the server
    EXPECT_EQ(h.reporter->listedState, 0);
    h.sent.clear();
    std::vector<std::pair<int, int>> events; // (second, type)
    for (int s = 1; s <= 125; ++s) {
        h.advanceMs(1000);
        const std::size_t before = h.sent.size();
        think(h.reporter);
        for (std::size_t i = before; i < h.sent.size(); ++i)
            events.emplace_back(s, h.sent[i].bytes[0]);
    }
    EXPECT_EQ(events, (std::vector<std::pair<int, int>>{{21, 8}, {42, 8}, {61, 3}, {82, 8}, {103, 8}, {122, 3}}));
    const std::vector<std::string> texts = textsOf(ofType(h.sent, 3).front()->bytes, 5);
    EXPECT_EQ(pairValue(texts, "statechanged"), "-");
    EXPECT_EQ(ofType(h.sent, 8).front()->bytes.size(), 5u);
}

TEST(Qr2Heartbeat, StateChangeIsSentAtOnceOrAfterTenSecondsAndShutdownSaysGoodbye)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    think(h.reporter);
    h.deliver(h.packet(2, {}), h.browser);
    h.sent.clear();
    h.advanceMs(3000);
    sendStateChanged(h.reporter);
    EXPECT_TRUE(ofType(h.sent, 3).empty());
    h.advanceMs(7000);
    think(h.reporter);
    EXPECT_TRUE(ofType(h.sent, 3).empty());
    h.advanceMs(1);
    think(h.reporter);
    ASSERT_EQ(ofType(h.sent, 3).size(), 1u);
    EXPECT_EQ(pairValue(textsOf(ofType(h.sent, 3)[0]->bytes, 5), "statechanged"), "1");
    h.advanceMs(10000);
    sendStateChanged(h.reporter);
    EXPECT_EQ(ofType(h.sent, 3).size(), 2u);

    h.sent.clear();
    std::vector<SentDatagram> last;
    setSendFunction(h.reporter, &catchDatagram, &last);
    shutdown(h.reporter);
    h.reporter = nullptr;
    ASSERT_EQ(last.size(), 1u);
    const std::vector<std::string> texts = textsOf(last[0].bytes, 5);
    EXPECT_EQ(pairValue(texts, "statechanged"), "2");
    // The pairs end with the game name and one NUL byte: no key data.
    EXPECT_EQ(texts.back(), "");
    EXPECT_EQ(texts[texts.size() - 2], "kestra");
}

TEST(Qr2Master, ChallengeAnswerOptionsAndAddError)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    // From the master's address but another port: not the master.
    const platform::SocketAddress impostor{{127, 0, 0, 1}, 28000};
    h.deliver(h.masterPacket(1, withText({}, std::string("abc\0", 4))), impostor);
    EXPECT_TRUE(h.sent.empty());

    // A challenge whose last 15 characters carry the options (0x80) and an
    // address.
    const std::string challenge = std::string("XYZW") + "80" + "7F000001" + "6D60";
    std::vector<std::uint8_t> payload(challenge.begin(), challenge.end());
    payload.push_back(0);
    h.deliver(h.masterPacket(1, payload), h.master);
    ASSERT_EQ(h.sent.size(), 1u);
    const std::string answer = challengeAnswer(payload.data(), payload.size() - 1, "Zq4Tx9");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(h.sent[0].bytes.data() + 5)), answer);
    EXPECT_EQ(h.reporter->backendOptions, 0x80);

    // 65 bytes without a final NUL: the header only. A wrong key: nothing.
    h.sent.clear();
    h.deliver(h.masterPacket(1, std::vector<std::uint8_t>(65, 'a')), h.master);
    ASSERT_EQ(h.sent.size(), 1u);
    EXPECT_EQ(h.sent[0].bytes.size(), 5u);
    h.deliver(h.packet(1, bytesOf({'a', 0})), h.master);
    EXPECT_EQ(h.sent.size(), 1u);

    h.deliver(h.masterPacket(4, withText(bytesOf({0xFE}), "Server refused")), h.master);
    h.deliver(h.masterPacket(4, withText(bytesOf({3}), "again")), h.master);
    ASSERT_EQ(h.game.addErrors.size(), 1u);
    EXPECT_EQ(h.game.addErrors[0], (std::pair<int, std::string>{-2, "Server refused"}));
    EXPECT_EQ(h.reporter->listedState, -1);
}

TEST(Qr2Master, QueryChallengesProveTheSenderForFourSecondsWhateverOthersAsk)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    h.reporter->backendOptions = kOptionQueryChallenge;
    const auto query = [&](std::vector<std::uint8_t> challenge, const platform::SocketAddress& who) {
        h.sent.clear();
        challenge.insert(challenge.end(), {1, kKeyHostname, 0, 0});
        h.deliver(h.packet(0, challenge), who);
        return h.sent.size();
    };
    EXPECT_EQ(query(bytesOf({0, 0, 0, 0}), h.browser), 0u);
    std::vector<std::uint8_t> c = h.challengeFor(h.browser);
    const platform::SocketAddress otherAddress{{10, 9, 9, 9}, 5555};
    const platform::SocketAddress otherPort{h.browser.ip, 5556};
    EXPECT_EQ(query(c, otherAddress), 0u); // made for another sender
    EXPECT_EQ(query(c, otherPort), 0u);
    EXPECT_EQ(query(c, h.browser), 1u);
    EXPECT_EQ(query(c, h.browser), 1u);    // good for its whole lifetime
    std::vector<std::uint8_t> wrong = c;
    wrong[1] ^= 0x40;
    EXPECT_EQ(query(wrong, h.browser), 0u);

    c = h.challengeFor(h.browser);
    h.advanceMs(4000);
    think(h.reporter);
    EXPECT_EQ(query(c, h.browser), 1u);    // 4000 ms old: still good
    c = h.challengeFor(h.browser);
    h.advanceMs(4010);
    think(h.reporter);
    EXPECT_EQ(query(c, h.browser), 0u);    // expired

    // Thousands of requests from other addresses leave a browser's
    // challenge good and do not stop the next one.
    c = h.challengeFor(h.browser);
    for (int i = 0; i < 5000; ++i)
        h.deliver(h.packet(9, {}), platform::SocketAddress{{10, 0, std::uint8_t(i >> 8), std::uint8_t(i)}, 1});
    EXPECT_EQ(query(c, h.browser), 1u);
    h.advanceMs(1000);
    EXPECT_EQ(query(h.challengeFor(h.browser), h.browser), 1u);
}

void countClientMessage(const std::uint8_t*, int, void* user)
{
    ++static_cast<FakeGame*>(user)->clientMessages;
}

void keepCookie(std::int32_t cookie, void* user)
{
    static_cast<FakeGame*>(user)->cookies.push_back(cookie);
}

TEST(Qr2Master, ClientMessagesAreAcknowledgedEveryTimeAndHandledOnce)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    setClientMessageCallback(h.reporter, &countClientMessage);
    setNatNegotiateCallback(h.reporter, &keepCookie);
    const auto message = [&](int key) { return h.masterPacket(6, withText(bytesOf({0, 0, 0, key}), "hello")); };
    h.deliver(message(1), h.master);
    h.deliver(message(1), h.master);
    EXPECT_EQ(h.game.clientMessages, 1);
    ASSERT_EQ(h.sent.size(), 2u);
    EXPECT_EQ(h.sent[1].bytes.size(), 9u);
    EXPECT_EQ(h.sent[1].bytes[0], 7);
    EXPECT_EQ(h.sent[1].bytes[8], 1);
    for (int key = 2; key <= 11; ++key) // keys 2..11 push key 1 out of the ring
        h.deliver(message(key), h.master);
    EXPECT_EQ(h.game.clientMessages, 11);
    h.deliver(message(1), h.master);
    EXPECT_EQ(h.game.clientMessages, 12);
    h.deliver(message(11), h.master);
    EXPECT_EQ(h.game.clientMessages, 12);

    h.deliver(h.masterPacket(6, bytesOf({0, 0, 0, 50, 0xFD, 0xFC, 0x1E, 0x66, 0x6A, 0xB2, 0x01, 0x02, 0x03, 0x04})),
              h.master);
    EXPECT_EQ(h.game.cookies, std::vector<std::int32_t>{0x01020304});
    EXPECT_EQ(h.game.clientMessages, 12);
}

TEST(Qr2Budget, AnswersToOneAddressAreLimitedPerSecond)
{
    ReporterHarness h(true);
    ASSERT_EQ(h.result, kInitOk);
    for (int i = 0; i < 300; ++i)
        h.game.players.push_back("player_with_a_long_name_" + std::to_string(i));
    const std::vector<std::uint8_t> all = bytesOf({0xFF, 0xFF, 0xFF}); // a 1400-byte answer
    const std::vector<std::uint8_t> query = h.provenQuery(all);
    const platform::SocketAddress another{{10, 1, 2, 4}, 1};
    const std::vector<std::uint8_t> anotherQuery = h.provenQuery(all, another);
    h.reporter->budget.clear();
    const auto answered = [&](const std::vector<std::uint8_t>& datagram, const platform::SocketAddress& who,
                              int times) {
        h.sent.clear();
        for (int i = 0; i < times; ++i)
            h.deliver(datagram, who);
        return h.sent.size();
    };
    EXPECT_EQ(answered(query, h.browser, 40), SendBudget::kBytesPerSecond / kBufferCapacity);
    EXPECT_EQ(answered(anotherQuery, another, 1), 1u);
    EXPECT_EQ(answered(h.packet(0, all), h.master, 40), 40u); // the master is not limited
    h.advanceMs(1000);
    EXPECT_EQ(answered(query, h.browser, 1), 1u);
}

// Sum and largest of the datagrams caught.
std::pair<std::size_t, std::size_t> sentBytes(const std::vector<SentDatagram>& sent)
{
    std::size_t total = 0, largest = 0;
    for (const SentDatagram& d : sent) {
        total += d.bytes.size();
        largest = std::max(largest, d.bytes.size());
    }
    return {total, largest};
}

// 64 players with long names, and the common budget.
void fillServer(ReporterHarness& h, std::uint32_t bytesPerSecond)
{
    for (int i = 0; i < 64; ++i)
        h.game.players.push_back("a_player_with_a_long_name_" + std::to_string(i));
    setAnswerBudget(h.reporter, bytesPerSecond);
}

// 4,000 spoofed senders of one network, two queries a second each for two
// seconds (plain and split, every key), none with a challenge: only short
// answers go out, within the quarter of the common budget that unproven
// senders may draw (a second's worth per second and one burst), while a
// browser that proves its address still gets its full answer.
TEST(Qr2Budget, ASpoofedFloodDrawsOnlyShortAnswersWithinTheUnprovenShare)
{
    constexpr std::uint32_t kRate = 100000;
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    fillServer(h, kRate);
    int delivered = 0;
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 4000; ++i) {
            const platform::SocketAddress spoofed{{10, 7, std::uint8_t(i >> 8), std::uint8_t(i)}, 27000};
            h.deliver(h.packet(0, bytesOf({0xFF, 0xFF, 0xFF, round % 2})), spoofed);
            if (++delivered % 8 == 0)
                h.advanceMs(1); // 16,000 queries over 2 s
        }
    const auto [total, largest] = sentBytes(h.sent);
    EXPECT_LE(largest, kUnprovenAnswerLength);
    const std::size_t share = kRate / 4;
    EXPECT_LE(total, share * 2 + std::max<std::size_t>(share / 8, 8 * 1400));
    EXPECT_GE(total, share); // the short answers still flow
    // Plain short answers, and split ones of a single datagram flagged last.
    for (const SentDatagram& d : h.sent) {
        const std::string head(reinterpret_cast<const char*>(d.bytes.data() + 5), 9);
        if (head == std::string("splitnum\0", 9))
            EXPECT_EQ(d.bytes.at(14), 0x80);
        else
            EXPECT_EQ(head, std::string("hostname\0", 9));
    }

    h.advanceMs(1000);
    h.sent.clear();
    h.deliver(h.provenQuery(bytesOf({0xFF, 0xFF, 0xFF, 1})), h.browser);
    EXPECT_GE(h.sent.size(), 2u); // a split answer
}

// Senders that all proved their addresses draw at most the common budget.
TEST(Qr2Budget, ProvenSendersTogetherDrawAtMostTheCommonBudget)
{
    constexpr std::uint32_t kRate = 200000;
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    fillServer(h, kRate);
    std::vector<std::pair<platform::SocketAddress, std::vector<std::uint8_t>>> senders;
    for (int i = 0; i < 300; ++i) {
        const platform::SocketAddress who{{10, 8, std::uint8_t(i >> 8), std::uint8_t(i)}, 27000};
        senders.emplace_back(who, h.provenQuery(bytesOf({0xFF, 0xFF, 0xFF, 1}), who));
    }
    h.reporter->budget.clear();
    h.sent.clear();
    // Each sender asks once a second, three of them every 10 ms.
    for (int step = 0; step < 200; ++step) {
        for (std::size_t i = 0; i < senders.size(); ++i)
            if (static_cast<int>(i % 100) == step % 100)
                h.deliver(senders[i].second, senders[i].first);
        h.advanceMs(10);
    }
    const auto [total, largest] = sentBytes(h.sent);
    EXPECT_LE(largest, kBufferCapacity);
    EXPECT_LE(total, std::size_t(kRate) * 2 + kRate / 8);
    EXPECT_GE(total, std::size_t(kRate)); // they were answered up to it
}

TEST(Qr2Socket, AnswersOverUdpAndDropsOversizedAndEmptyDatagrams)
{
    ReporterHarness h(false);
    ASSERT_EQ(h.result, kInitOk);
    setSendFunction(h.reporter, nullptr, nullptr);
    const int browser = platform::openUdpSocket();
    ASSERT_NE(browser, platform::kNoSocket);
    ASSERT_TRUE(platform::bindSocket(browser, platform::SocketAddress{{127, 0, 0, 1}, 0}));
    const platform::SocketAddress port{{127, 0, 0, 1}, static_cast<std::uint16_t>(h.reporter->queryPort)};

    // Oversized: a valid query padded past 255 bytes.
    std::vector<std::uint8_t> big = h.packet(0, bytesOf({1, kKeyHostname, 0, 0}));
    big.resize(300, 0);
    platform::sendDatagram(browser, port, big.data(), big.size());
    // An empty datagram does not end the reading either.
    platform::sendDatagram(browser, port, big.data(), 0);
    const std::vector<std::uint8_t> query = h.packet(0, bytesOf({1, kKeyMapname, 0, 0}));
    platform::sendDatagram(browser, port, query.data(), query.size());
    think(h.reporter);

    ASSERT_EQ(platform::waitReadable(&browser, 1, 2000), 1);
    std::uint8_t reply[1500];
    std::size_t length = 0;
    ASSERT_EQ(platform::receiveDatagram(browser, reply, sizeof reply, length, nullptr), platform::ReceiveStatus::Datagram);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reply + 5), length - 6), "Flats");
    EXPECT_FALSE(platform::isSocketReadable(browser)); // nothing for the oversized one
    platform::closeSocket(browser);

    // A second reporter asking for the same port moves to the next one.
    InitParameters p;
    p.basePort = h.reporter->queryPort;
    Reporter* second = nullptr;
    ASSERT_EQ(init(&second, p), kInitOk);
    EXPECT_EQ(second->queryPort, h.reporter->queryPort + 1);
    shutdown(second);
}

TEST(Qr2Socket, InitErrors)
{
    InitParameters p;
    p.isPublic = true;
    p.masterHost = ""; // no master: a public reporter cannot start
    Reporter* r = nullptr;
    EXPECT_EQ(init(&r, p), kInitMasterLookupError);
    EXPECT_EQ(r, nullptr);
    p.masterHost = "127.0.0.1:99999";
    EXPECT_EQ(init(&r, p), kInitMasterLookupError);
    p.isPublic = false;
    p.localAddress = "192.0.2.1"; // not this machine's
    EXPECT_EQ(init(&r, p), kInitBindError);
}

} // namespace
} // namespace qr2::test
