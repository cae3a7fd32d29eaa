// The datagram socket's batch receive: what it keeps, what it drops and how
// it reports that more may wait.

#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>
#include <vector>

namespace {

using namespace net;

// Ten datagrams go over loopback into one bound socket, and two full reads of eight slots show
// which survive. Port 0 lets the system choose the port, so the sender is built from the address
// read back from the receiver.
TEST(UdpSocketBatch, DropsEmptyAndOversizedDatagramsAndClosesTheGaps)
{
    SocketFactory factory;
    std::unique_ptr<UdpSocket> receiver(factory.createBoundSocket("127.0.0.1:0", false));
    ASSERT_TRUE(receiver);
    SocketAddress address;
    ASSERT_TRUE(receiver->getBoundAddress(address));
    std::unique_ptr<UdpSocket> sender(factory.createSocketTo(formatAddress(address), false));
    ASSERT_TRUE(sender);
    SocketAddress senderAddress;
    ASSERT_TRUE(sender->getBoundAddress(senderAddress));

    constexpr std::uint32_t kSlotBytes = 64;
    // Lengths sent; 0 and kSlotBytes + 1 are dropped.
    const std::vector<std::uint32_t> lengths = {5, 0, 64, 65, 65, 1, 0, 30, 200, 7};
    // Datagram n is filled with the byte n + 1, so a kept one names its place in the list: the
    // 64-byte datagram is third and carries 3.
    for (std::size_t n = 0; n < lengths.size(); ++n) {
        std::vector<std::uint8_t> bytes(lengths[n], static_cast<std::uint8_t>(n + 1));
        ASSERT_TRUE(sender->send(bytes.data(), lengths[n]));
    }
    std::array<std::array<std::uint8_t, kSlotBytes>, 8> buffers{};
    std::array<platform::DatagramSlot, 8> slots{};
    for (std::size_t i = 0; i < slots.size(); ++i) {
        slots[i].buffer = buffers[i].data();
        slots[i].size = kSlotBytes;
    }
    // The first read fills every slot: more may wait.
    std::uint32_t taken = 0;
    std::vector<std::pair<std::uint32_t, std::uint8_t>> kept;
    // The first eight are 5, 0, 64, 65, 65, 1, 0 and 30 bytes long. Two empty and two oversized
    // ones fall out, so eight are taken and four returned.
    std::uint32_t count = receiver->receiveBatch(slots.data(), 8, &taken);
    EXPECT_EQ(taken, 8u);
    ASSERT_EQ(count, 4u);
    // Had closing a gap left two slots pointing at one buffer, the next read would write two
    // datagrams over each other.
    std::set<void*> distinct;
    for (const platform::DatagramSlot& slot : slots) {
        EXPECT_EQ(slot.size, kSlotBytes);
        distinct.insert(slot.buffer);
    }
    EXPECT_EQ(distinct.size(), slots.size()) << "each slot keeps a buffer of its own";
    for (std::uint32_t i = 0; i < count; ++i) {
        EXPECT_EQ(slots[i].from.port, senderAddress.port);
        kept.emplace_back(static_cast<std::uint32_t>(slots[i].length), static_cast<const std::uint8_t*>(slots[i].buffer)[0]);
        for (std::size_t b = 0; b < slots[i].length; ++b)
            ASSERT_EQ(static_cast<const std::uint8_t*>(slots[i].buffer)[b], kept.back().second);
    }
    // The slots go in again as the first read left them. Of the last two datagrams, 200 bytes is
    // dropped and 7 bytes moves to slot 0.
    count = receiver->receiveBatch(slots.data(), 8, &taken);
    EXPECT_EQ(taken, 2u);
    ASSERT_EQ(count, 1u);
    kept.emplace_back(static_cast<std::uint32_t>(slots[0].length), static_cast<const std::uint8_t*>(slots[0].buffer)[0]);
    const std::vector<std::pair<std::uint32_t, std::uint8_t>> expected = {{5, 1}, {64, 3}, {1, 6}, {30, 8}, {7, 10}};
    EXPECT_EQ(kept, expected);
    // The 65, 65 and 200 byte datagrams count; the two empty ones don't.
    EXPECT_EQ(receiver->getOversizeCount(), 3u);
    EXPECT_EQ(receiver->receiveBatch(slots.data(), 8, &taken), 0u);
    EXPECT_EQ(taken, 0u);
}

} // namespace
