// Readiness of a datagram socket, bounded name lookups and the system's
// random source.

#include "Platform/Clock.h"
#include "Platform/SecureRandom.h"
#include "Platform/Socket.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(PlatformSocket, ReadinessTestNeverBlocks)
{
    const int receiver = platform::openUdpSocket();
    const int sender = platform::openUdpSocket();
    ASSERT_TRUE(platform::bindSocket(receiver, platform::SocketAddress{{127, 0, 0, 1}, 0}));
    platform::SocketAddress address;
    ASSERT_TRUE(platform::getSocketAddress(receiver, address));
    EXPECT_FALSE(platform::isSocketReadable(receiver));
    EXPECT_FALSE(platform::isSocketReadable(platform::kNoSocket));
    const char data[3] = {1, 2, 3};
    platform::sendDatagram(sender, address, data, sizeof data);
    ASSERT_EQ(platform::waitReadable(&receiver, 1, 2000), 1);
    EXPECT_TRUE(platform::isSocketReadable(receiver));
    platform::closeSocket(sender);
    platform::closeSocket(receiver);
}

TEST(PlatformSocket, BoundedLookups)
{
    std::vector<std::array<std::uint8_t, 4>> found;
    ASSERT_TRUE(platform::resolveHostIpv4Within("10.1.2.3", 0, found));
    EXPECT_EQ(found, (std::vector<std::array<std::uint8_t, 4>>{{10, 1, 2, 3}}));
    ASSERT_TRUE(platform::resolveHostIpv4Within("localhost", 5000, found));
    EXPECT_EQ(found.front()[0], 127);
    EXPECT_FALSE(platform::resolveHostIpv4Within("", 5000, found));
    EXPECT_TRUE(found.empty());
}

TEST(PlatformRandom, FillsEveryByteAndDiffersBetweenCalls)
{
    std::array<std::uint8_t, 64> a{};
    std::array<std::uint8_t, 64> b{};
    ASSERT_TRUE(platform::secureRandomBytes(a.data(), a.size()));
    ASSERT_TRUE(platform::secureRandomBytes(b.data(), b.size()));
    EXPECT_NE(a, b);
    EXPECT_NE(a, (std::array<std::uint8_t, 64>{}));
}

TEST(PlatformClock, MillisecondCounterWrapsAndDifferencesHold)
{
    platform::ManualClock clock((4294967296LL - 3) * 1000000LL);
    const std::uint32_t before = platform::milliseconds32();
    EXPECT_EQ(before, 4294967293u);
    clock.advanceTicks(10 * 1000000LL);
    const std::uint32_t after = platform::milliseconds32();
    EXPECT_EQ(after, 7u);
    EXPECT_EQ(platform::millisecondsBetween(before, after), 10u);
}

} // namespace
