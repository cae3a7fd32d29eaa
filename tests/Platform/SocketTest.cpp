// Readiness of a datagram socket, bounded name lookups and the system's
// random source.

#include "Platform/Clock.h"
#include "Platform/SecureRandom.h"
#include "Platform/Socket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace {

TEST(PlatformSocket, ReadinessTestNeverBlocks)
{
    const int receiver = platform::openUdpSocket();
    const int sender = platform::openUdpSocket();
    // Port 0 lets the system pick a free port, which getSocketAddress then reads back as the
    // address to send to.
    ASSERT_TRUE(platform::bindSocket(receiver, platform::SocketAddress{{127, 0, 0, 1}, 0}));
    platform::SocketAddress address;
    ASSERT_TRUE(platform::getSocketAddress(receiver, address));
    EXPECT_FALSE(platform::isSocketReadable(receiver));
    EXPECT_FALSE(platform::isSocketReadable(platform::kNoSocket));
    const char data[3] = {1, 2, 3};
    platform::sendDatagram(sender, address, data, sizeof data);
    // Waits up to 2000 ms for the datagram to arrive. It is not received here, so the readiness
    // test after it still finds it.
    ASSERT_EQ(platform::waitReadable(&receiver, 1, 2000), 1);
    EXPECT_TRUE(platform::isSocketReadable(receiver));
    platform::closeSocket(sender);
    platform::closeSocket(receiver);
}

// A burst from several senders, larger than one system call takes, comes
// out of a batch receive whole and in the order sent, each datagram with its
// length and sender: the largest size, an empty one, and one larger than its
// slot (reported with its real size, not cut short).
TEST(PlatformSocket, BatchReceiveTakesABurstInArrivalOrder)
{
    const int receiver = platform::openUdpSocket();
    ASSERT_TRUE(platform::bindSocket(receiver, platform::SocketAddress{{127, 0, 0, 1}, 0}));
    platform::SocketAddress address;
    ASSERT_TRUE(platform::getSocketAddress(receiver, address));
    // Without this, the last receive, on the drained socket, could wait for a datagram that never
    // comes.
    ASSERT_TRUE(platform::setSocketBlocking(receiver, false));
    constexpr std::size_t kSlotBytes = 1472;
    struct Sent {
        int sender;
        std::size_t length;
    };
    std::vector<Sent> sent;
    for (int n = 0; n < 150; ++n) {
        // Lengths run from 1 to 300; n = 10 gives 1 + 370 % 300 = 71. As 37 and 300 share no
        // factor, the formula repeats no length within 150 datagrams, so a swapped pair shows in
        // its lengths.
        std::size_t length = 1 + static_cast<std::size_t>(n * 37 % 300);
        if (n == 17)
            length = kSlotBytes;
        if (n == 40)
            length = 0;
        if (n == 90)
            length = kSlotBytes + 1;
        // The senders take turns, so the order must hold across sockets and not just within one.
        sent.push_back(Sent{n % 3, length});
    }
    std::array<int, 3> senders{};
    std::array<platform::SocketAddress, 3> senderAddresses{};
    for (int i = 0; i < 3; ++i) {
        senders[i] = platform::openUdpSocket();
        ASSERT_TRUE(platform::bindSocket(senders[i], platform::SocketAddress{{127, 0, 0, 1}, 0}));
        ASSERT_TRUE(platform::getSocketAddress(senders[i], senderAddresses[i]));
    }
    // The sum is cut to eight bits: byte 0 of datagram 9 is 279 - 256 = 23. Neighbouring datagrams
    // differ by 31 at the same index, so bytes from the wrong one are noticed.
    auto fill = [](std::size_t n, std::size_t i) { return static_cast<std::uint8_t>(n * 31 + i); };
    for (std::size_t n = 0; n < sent.size(); ++n) {
        std::vector<std::uint8_t> bytes(sent[n].length);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = fill(n, i);
        ASSERT_EQ(platform::sendDatagram(senders[sent[n].sender], address, bytes.data(), bytes.size()),
                  platform::SendStatus::Sent);
    }
    // The slots only point into these buffers, so the buffers must stay alive and must not be
    // resized while slots are in use.
    std::vector<std::vector<std::uint8_t>> buffers(100, std::vector<std::uint8_t>(kSlotBytes));
    std::vector<platform::DatagramSlot> slots(100);
    std::size_t next = 0;
    // The first call fills all 100 slots, and the second finds only the 50 datagrams that are
    // left.
    for (const std::size_t asked : {100u, 100u}) {
        for (std::size_t i = 0; i < asked; ++i) {
            // A receive writes its results into the slot, so each slot starts afresh before the
            // second round reuses it.
            slots[i] = platform::DatagramSlot{};
            slots[i].buffer = buffers[i].data();
            slots[i].size = kSlotBytes;
        }
        const int filled = platform::receiveDatagrams(receiver, slots.data(), asked);
        ASSERT_EQ(filled, static_cast<int>(std::min(asked, sent.size() - next)));
        // next counts across both rounds: slot 0 of the second call holds datagram 100.
        for (int k = 0; k < filled; ++k, ++next) {
            const platform::DatagramSlot& slot = slots[k];
            SCOPED_TRACE(testing::Message() << "datagram " << next);
            EXPECT_EQ(slot.length, sent[next].length);
            EXPECT_EQ(slot.from.ip, senderAddresses[sent[next].sender].ip);
            EXPECT_EQ(slot.from.port, senderAddresses[sent[next].sender].port);
            // Datagram 90 reports 1473 bytes while its buffer has 1472, so the byte loop below
            // must be skipped or it would read past the buffer.
            if (sent[next].length > kSlotBytes) {
                EXPECT_EQ(slot.status, platform::ReceiveStatus::Truncated);
                continue;
            }
            EXPECT_EQ(slot.status, platform::ReceiveStatus::Datagram);
            const auto* bytes = static_cast<const std::uint8_t*>(slot.buffer);
            for (std::size_t i = 0; i < slot.length; ++i)
                ASSERT_EQ(bytes[i], fill(next, i)) << "byte " << i;
        }
    }
    EXPECT_EQ(next, sent.size());
    // 0 means that nothing is waiting, and -1, on the next line, that the receive failed.
    EXPECT_EQ(platform::receiveDatagrams(receiver, slots.data(), slots.size()), 0) << "drained";
    EXPECT_EQ(platform::receiveDatagrams(platform::kNoSocket, slots.data(), slots.size()), -1);
    for (int s : senders)
        platform::closeSocket(s);
    platform::closeSocket(receiver);
}

TEST(PlatformSocket, BoundedLookups)
{
    std::vector<std::array<std::uint8_t, 4>> found;
    // A numeric address succeeds even with a time limit of 0 ms.
    ASSERT_TRUE(platform::resolveHostIpv4Within("10.1.2.3", 0, found));
    EXPECT_EQ(found, (std::vector<std::array<std::uint8_t, 4>>{{10, 1, 2, 3}}));
    ASSERT_TRUE(platform::resolveHostIpv4Within("localhost", 5000, found));
    EXPECT_EQ(found.front()[0], 127);
    EXPECT_FALSE(platform::resolveHostIpv4Within("", 5000, found));
    // found still held the localhost result, so a failed lookup must clear the list.
    EXPECT_TRUE(found.empty());
}

TEST(PlatformRandom, FillsEveryByteAndDiffersBetweenCalls)
{
    // Both arrays start as zeros, so a call that reported success without writing would fail the
    // comparisons below.
    std::array<std::uint8_t, 64> a{};
    std::array<std::uint8_t, 64> b{};
    ASSERT_TRUE(platform::secureRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(platform::secureRandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<std::uint8_t, 64>{}));
}

TEST(PlatformClock, MillisecondCounterWrapsAndDifferencesHold)
{
    // Starts 3 ms before the 32-bit millisecond counter wraps at 4294967296. Ten milliseconds
    // later it reads 7, and the unsigned difference 7 - 4294967293 wraps back to 10.
    platform::ManualClock clock((4294967296LL - 3) * 1000000LL);
    const std::uint32_t before = platform::milliseconds32();
    EXPECT_EQ(before, 4294967293u);
    clock.advanceTicks(10 * 1000000LL);
    const std::uint32_t after = platform::milliseconds32();
    EXPECT_EQ(after, 7u);
    EXPECT_EQ(platform::millisecondsBetween(before, after), 10u);
}

} // namespace
