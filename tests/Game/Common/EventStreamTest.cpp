// The event stream: groups of up to 255 events, the window of unacknowledged
// groups, resending lost groups under their number, holding early groups,
// completing deliveries in order, and refusing malformed input.

#include "NetworkTestSupport.h"

#include "Game/Common/EventStreamManager.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "IO/Network/BitStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

using game::EventStreamManager;
using game::SentPacketRecord;
using nettest::eventLog;
using nettest::ValueEvent;

// Joins a sending and a receiving stream without a connection between them. Packets are plain
// values, so each test decides which ones are read, in what order and how often. Reading a packet
// does not acknowledge it: the sender learns its fate only when the test calls packetDelivered.
class EventStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The receiver creates events from their type ids, so the types must be registered before
        // anything is read.
        nettest::registerTestEvents();
        // The log is shared by all tests, and leftovers would spoil the comparisons of deliveries.
        eventLog().clear();
        m_sender = new EventStreamManager();
        m_receiver = new EventStreamManager();
        // The id chooses the stream's bit in a packet's managerMask: id 1 gives 1 << 1 = 2.
        m_sender->setStreamId(1);
        m_receiver->setStreamId(1);
    }
    void TearDown() override
    {
        m_sender->release();
        m_receiver->release();
    }

    // Queues events with the values first, first + 1 and so on, each longer by the given number of
    // padding bits.
    void queue(int first, int count, std::uint32_t padding = 0)
    {
        for (int i = 0; i < count; ++i) {
            auto* e = new ValueEvent(static_cast<std::uint32_t>(first + i), padding);
            m_sender->queueEvent(e);
            // The stream holds its own reference while the event is queued, so the test drops the
            // one it got from new.
            e->release();
        }
    }

    // One packet of the sender's part: its bytes and record.
    struct Packet {
        std::vector<std::uint8_t> bytes;
        // The exact length has to be kept apart, because the byte array is rounded up: a part of 1
        // bit still takes a whole byte.
        std::uint32_t bits = 0;
        // The sender needs this record again when the fate of the packet is reported.
        SentPacketRecord record;
    };
    // The default limit of 32000 bits stays below the 4096 bytes, or 32768 bits, of the buffer.
    Packet write(std::uint32_t limitBits = 32000)
    {
        net::BitStream s(4096);
        s.setWriteLimit(limitBits);
        Packet p;
        m_sender->writePacket(&s, &p.record, 0);
        p.bits = s.getLength();
        p.bytes.assign(s.getData(), s.getData() + (p.bits + 7) / 8);
        return p;
    }
    // Builds a new stream at each call, so one packet can be read several times, as the tests of
    // repeats do.
    bool read(const Packet& p)
    {
        net::BitStream s(const_cast<std::uint8_t*>(p.bytes.data()), static_cast<std::uint32_t>(p.bytes.size()));
        // Cuts off the filler bits of the last byte, so that they cannot be read as data.
        s.setLength(p.bits);
        s.setMode(net::BitStream::kModeRead);
        return m_receiver->readPacket(&s);
    }
    // Empties the queue of released events and returns their values in that order. Each popped
    // event comes with a reference that must be released here. The cast holds because the tests
    // queue nothing but ValueEvent.
    std::vector<std::uint32_t> drainReady()
    {
        std::vector<std::uint32_t> values;
        while (game::NetworkEvent* e = m_receiver->popReceivedEvent()) {
            values.push_back(static_cast<ValueEvent*>(e)->value());
            e->release();
        }
        return values;
    }

    EventStreamManager* m_sender = nullptr;
    EventStreamManager* m_receiver = nullptr;
};

TEST_F(EventStreamTest, ThreeHundredEventsLeaveInTwoGroups)
{
    queue(0, 300);
    const Packet first = write();
    const Packet second = write();
    EXPECT_EQ(first.record.eventCount, 255);
    EXPECT_EQ(first.record.eventGroup, 0);
    // The group's count has 8 bits and stops at 255, so 300 - 255 = 45 events are left for the
    // second group, which goes out although the first is not yet acknowledged.
    EXPECT_EQ(second.record.eventCount, 45);
    EXPECT_EQ(second.record.eventGroup, 1);
    EXPECT_EQ(first.record.managerMask, 2u);
    // Nothing left: the part is the single bit 0 and sets no manager bit.
    const Packet third = write();
    EXPECT_EQ(third.bits, 1u);
    EXPECT_EQ(third.record.managerMask, 0u);
    ASSERT_TRUE(read(first));
    ASSERT_TRUE(read(second));
    std::vector<std::uint32_t> expected(300);
    std::iota(expected.begin(), expected.end(), 0u);
    EXPECT_EQ(drainReady(), expected);
}

TEST_F(EventStreamTest, EventThatDoesNotFitStaysQueued)
{
    queue(0, 3, 200);
    // Header and two events of 6 + 48 + 200 bits fit; the third stays
    // first in the queue.
    const Packet p = write(15 + 2 * (6 + 48 + 200) + 100);
    // The header takes 1 + 8 + 5 + 1 = 15 bits and an event 254, so the limit is 15 + 508 + 100 =
    // 623 bits. Three events would need 777.
    EXPECT_EQ(p.record.eventCount, 2);
    EXPECT_EQ(m_sender->getSendQueueSize(), 1);
    EXPECT_EQ(write().record.eventCount, 1);
}

TEST_F(EventStreamTest, WindowStopsNewGroupsButNotResends)
{
    std::vector<Packet> sent;
    for (int i = 0; i < 20; ++i) {
        // One event at a time makes every written packet a group of its own. Nothing is
        // acknowledged, so the window fills up and later writes carry no group.
        queue(i, 1);
        Packet p = write();
        if (p.record.managerMask)
            sent.push_back(p);
    }
    // 14 unacknowledged groups at most.
    ASSERT_EQ(sent.size(), 14u);
    // 20 events were queued and 14 have left.
    EXPECT_EQ(m_sender->getSendQueueSize(), 6);
    // The first is lost: it goes again first, with its number and resend set.
    m_sender->packetDelivered(&sent[0].record, false);
    const Packet again = write();
    EXPECT_EQ(again.record.eventGroup, 0);
    EXPECT_EQ(again.record.eventCount, 1);
    // The header is read bit by bit here, because the record does not show the resend flag:
    // marker, count in 8 bits, group in 5 bits, then the flag.
    net::BitStream s(const_cast<std::uint8_t*>(again.bytes.data()), static_cast<std::uint32_t>(again.bytes.size()));
    s.setLength(again.bits);
    s.setMode(net::BitStream::kModeRead);
    EXPECT_TRUE(s.readBool());
    EXPECT_EQ(s.readUInt(8), 1u);
    EXPECT_EQ(s.readUInt(5), 0u);
    EXPECT_TRUE(s.readBool()); // resend
    // Still full: the window counts from the last completed group.
    EXPECT_EQ(write().record.managerMask, 0u);
}

TEST_F(EventStreamTest, EarlyGroupsAreHeldUntilTheGapCloses)
{
    std::vector<Packet> p;
    for (int i = 0; i < 7; ++i) {
        queue(i, 1);
        p.push_back(write());
    }
    for (int g : {0, 1, 2, 3})
        ASSERT_TRUE(read(p[static_cast<std::size_t>(g)]));
    EXPECT_EQ(drainReady(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    ASSERT_TRUE(read(p[5]));
    ASSERT_TRUE(read(p[6]));
    // Groups 5 and 6 were read without failure, but 4 is missing, so their events may not come out
    // yet.
    EXPECT_TRUE(drainReady().empty());
    EXPECT_EQ(m_receiver->getHeldGroupCount(), 2);
    ASSERT_TRUE(read(p[4]));
    // The one late group releases itself and both held ones, in the order of their numbers.
    EXPECT_EQ(drainReady(), (std::vector<std::uint32_t>{4, 5, 6}));
}

TEST_F(EventStreamTest, DeliveryCompletesInGroupOrder)
{
    std::vector<Packet> p;
    for (int i = 0; i < 8; ++i) {
        queue(i, 1);
        p.push_back(write());
    }
    for (int i = 0; i < 6; ++i)
        m_sender->packetDelivered(&p[static_cast<std::size_t>(i)].record, true);
    EXPECT_EQ(eventLog().delivered, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    // Group 6 lost, group 7 delivered: 7 waits for 6.
    m_sender->packetDelivered(&p[6].record, false);
    m_sender->packetDelivered(&p[7].record, true);
    // Group 7 has arrived, yet its event is not reported before that of group 6.
    EXPECT_EQ(eventLog().delivered.size(), 6u);
    const Packet resent = write();
    EXPECT_EQ(resent.record.eventGroup, 6);
    // Without a record the report counts for the group still in flight, here the resent 6.
    // Completing it lets the waiting 7 complete as well.
    m_sender->packetDelivered(nullptr, true);
    EXPECT_EQ(eventLog().delivered, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 6, 7}));
}

TEST_F(EventStreamTest, ResentGroupAlreadyReleasedIsDropped)
{
    queue(0, 1);
    const Packet p = write();
    ASSERT_TRUE(read(p));
    EXPECT_EQ(drainReady().size(), 1u);
    // The sender resends it (its acknowledgement went astray): not executed
    // twice, not a failure.
    m_sender->packetDelivered(nullptr, false);
    const Packet resent = write();
    // The same number is what lets the receiver recognise the group as one it has already
    // released.
    ASSERT_EQ(resent.record.eventGroup, p.record.eventGroup);
    ASSERT_TRUE(read(resent));
    EXPECT_TRUE(drainReady().empty());
    // The first sending again can only be a late or replayed datagram, and
    // the packet layer took it in place of a newer one: the stream fails.
    EXPECT_FALSE(read(p));
    // Both copies carry group 0 and the same event. They differ only in the resend flag, and that
    // decides between a quiet drop and a failure.
    EXPECT_NE(m_receiver->getFailure().find("late or replayed"), std::string::npos);
}

// Each case builds a part by hand as pairs of value and width: marker, count, group, resend flag,
// type id, then the event's 32-bit value and 16-bit padding length.
TEST_F(EventStreamTest, MalformedPartsFailWithAReason)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> fields; // value, bits
        const char* reason;
    };
    // The width of a type id depends on the highest id registered, so it is asked for and not
    // written as a number.
    const int idBits = game::NetworkEventRegistry::instance().getTypeIdBits();
    const std::uint32_t b = static_cast<std::uint32_t>(idBits);
    const std::vector<Case> cases = {
        {"header cut", {{1, 1}, {3, 8}}, "header"},
        {"unknown id", {{1, 1}, {1, 8}, {0, 5}, {0, 1}, {18, b}}, "unknown event type id 18"},
        {"event cut", {{1, 1}, {1, 8}, {0, 5}, {0, 1}, {ValueEvent::kTypeId, b}, {7, 20}}, "could not be read"},
        {"too long", {{1, 1}, {1, 8}, {0, 5}, {0, 1}, {ValueEvent::kTypeId, b}, {7, 32}, {1100, 16}}, "longer than"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new receiver for each case keeps the error of one from passing for the error of the
        // next.
        auto* receiver = new EventStreamManager();
        net::BitStream s(256);
        for (auto [value, bits] : c.fields)
            s.writeBits(&value, bits);
        // Adds 35 * 32 = 1120 bits, enough for the 1100 announced. The part must therefore fail
        // for its length and not because the data ran out.
        if (std::string(c.name) == "too long")
            for (int i = 0; i < 35; ++i)
                s.writeBits(&c.fields[0].first, 32);
        s.setMode(net::BitStream::kModeRead);
        EXPECT_FALSE(receiver->readPacket(&s));
        EXPECT_EQ(receiver->getError(), game::IStreamManager::ErrorRead);
        EXPECT_NE(receiver->getFailure().find(c.reason), std::string::npos) << receiver->getFailure();
        EXPECT_FALSE(s.hasError());
        // No event of a failed group may come out.
        EXPECT_EQ(receiver->getReadyCount(), 0);
        receiver->release();
    }
}

TEST_F(EventStreamTest, GroupAlreadyWaitingFails)
{
    std::vector<Packet> p;
    for (int i = 0; i < 3; ++i) {
        queue(i, 1);
        p.push_back(write());
    }
    // Groups 0 and 1 have not been read, so group 2 is held, and while it waits an identical copy
    // is only counted as a repeat.
    ASSERT_TRUE(read(p[2]));
    // The same group again is a repeat.
    EXPECT_TRUE(read(p[2]));
    EXPECT_EQ(m_receiver->getRepeatsDropped(), 1);
    // Other events under a number that is waiting: the ends are out of step.
    EventStreamManager* other = new EventStreamManager();
    // The helpers work on m_sender, so a second stream takes its place for a while. It numbers
    // from 0 again: p[5] is also group 2 but holds the value 102 where p[2] holds 2.
    std::swap(other, m_sender);
    for (int i = 0; i < 3; ++i) {
        queue(100 + i, 1);
        p.push_back(write());
    }
    // Swapped back so that TearDown releases the fixture's own sender and the borrowed one is
    // released here.
    std::swap(other, m_sender);
    other->release();
    EXPECT_FALSE(read(p[5]));
    EXPECT_NE(m_receiver->getFailure().find("already waiting"), std::string::npos);
}

// The sender never has more than its window outstanding: a group just past
// it, with nothing received before, means the ends are out of step.
TEST_F(EventStreamTest, GroupBeyondTheSendersWindowFails)
{
    std::vector<Packet> p;
    for (int i = 0; i <= EventStreamManager::kWindow; ++i) {
        queue(i, 1);
        p.push_back(write());
        // Acknowledging each group at once keeps the sender's window open, while the receiver
        // reads none of them and still waits for group 0.
        m_sender->packetDelivered(nullptr, true);
    }
    ASSERT_EQ(p.back().record.eventGroup, EventStreamManager::kWindow);
    EXPECT_FALSE(read(p.back()));
    EXPECT_NE(m_receiver->getFailure().find("outside the sender's window"), std::string::npos);
}

TEST_F(EventStreamTest, OversizeOutgoingEventIsDroppedNotStuck)
{
    queue(1, 1);
    queue(2, 1, 1100); // longer than an event may be
    queue(3, 1);
    // The limit leaves ample room for all three events, so the second is dropped for its own
    // length and not for lack of space.
    const Packet p = write(16000);
    EXPECT_EQ(p.record.eventCount, 2);
    EXPECT_EQ(m_sender->getOversizeDropped(), 1);
    EXPECT_EQ(m_sender->getSendQueueSize(), 0);
    ASSERT_TRUE(read(p));
    // Numbers belong to groups and not to single events, so the receiver sees no gap where 2 was
    // dropped.
    EXPECT_EQ(drainReady(), (std::vector<std::uint32_t>{1, 3}));
}

TEST_F(EventStreamTest, ResetClearsGroupsInFlightAndResends)
{
    std::vector<Packet> p;
    for (int i = 0; i < 3; ++i) {
        queue(i, 1);
        p.push_back(write());
    }
    m_sender->packetDelivered(&p[0].record, false);
    // Now there is something of each kind to clear: a group to resend, two groups in flight and
    // two queued events.
    queue(9, 2);
    m_sender->reset();
    EXPECT_EQ(m_sender->getGroupsInFlight(), 0);
    EXPECT_EQ(m_sender->getResendCount(), 0);
    EXPECT_EQ(m_sender->getSendQueueSize(), 0);
    EXPECT_EQ(m_sender->getNextSendGroup(), 0);
    // Group numbers have 5 bits and run from 0 to 31, so 31 is the one just before the first group
    // 0.
    EXPECT_EQ(m_sender->getLastCompletedGroup(), 31);
    // A fresh start: group 0 again, understood by a fresh receiver.
    queue(5, 1);
    EXPECT_EQ(write().record.eventGroup, 0);
}

TEST_F(EventStreamTest, StreamThatSendsNoEventsKeepsNothing)
{
    auto* quiet = new EventStreamManager(true);
    auto* e = new ValueEvent(1);
    EXPECT_TRUE(quiet->queueEvent(e));
    // The call reports success without keeping the event: the only reference left is the test's
    // own.
    EXPECT_EQ(e->getRefCount(), 1);
    EXPECT_EQ(quiet->getSendQueueSize(), 0);
    e->release();
    net::BitStream s(64);
    // No record is needed, as the part is just the marker bit 0.
    EXPECT_EQ(quiet->writePacket(&s, nullptr, 0), 1);
    EXPECT_EQ(s.getLength(), 1u);
    quiet->release();
}

} // namespace

namespace {

TEST(NetworkEventRegistryTest, FirstRegistrationWinsAndHighestIdSetsTheWidth)
{
    game::NetworkEventRegistry registry;
    // Two factories of the same type differ only in their address, which is enough to tell whose
    // registration was kept.
    static const game::NetworkEventFactoryOf<ValueEvent> first;
    static const game::NetworkEventFactoryOf<ValueEvent> second;
    EXPECT_EQ(registry.getTypeIdBits(), 0);
    registry.registerEvent(71, "JoinAsSpectatorEvent", &first);
    registry.registerEvent(3, "ConnectionTypeEvent", &first);
    // 71 lies between 64 and 127 and needs 7 bits. The smaller id 3, registered later, does not
    // narrow the width.
    EXPECT_EQ(registry.getTypeIdBits(), 7);
    registry.registerEvent(71, "Other", &second);
    EXPECT_EQ(registry.findFactory(71), &first);
    EXPECT_EQ(registry.findName(71), "JoinAsSpectatorEvent");
    EXPECT_EQ(registry.findName(18), "Unknown event");
    // Ids below and between the registered 3 and 71 have no factory.
    for (int id : {0, 18, 53})
        EXPECT_EQ(registry.findFactory(id), nullptr) << id;
    registry.registerEvent(128, "Wide", &second);
    // 128 is the first id that needs an eighth bit.
    EXPECT_EQ(registry.getTypeIdBits(), 8);
    EXPECT_EQ(registry.getHighestId(), 128u);
}

// The width comes from the number of values, max - min + 1, and not from the largest one: 0 to 255
// are 256 values, and 256 itself takes 9 bits. Likewise 0 to 1 gives 2 bits, 0 to 6 gives 3, and
// -5 to 5 with 11 values gives 4.
TEST(NetworkEventRegistryTest, RangedIntegersTakeTheWidthOfTheRangeSize)
{
    struct Case {
        int value, min, max;
        std::uint32_t bits;
    };
    for (const Case& c : {Case{255, 0, 255, 9}, Case{1, 0, 1, 2}, Case{4, 0, 6, 3}, Case{-3, -5, 5, 4}}) {
        net::BitStream s(8);
        ASSERT_TRUE(game::writeRangedInt(s, c.value, c.min, c.max));
        EXPECT_EQ(s.getLength(), c.bits);
        s.setMode(net::BitStream::kModeRead);
        // The range is not part of the data, so the reader must pass the same min and max as the
        // writer.
        EXPECT_EQ(game::readRangedInt(s, c.min, c.max), c.value);
    }
    net::BitStream s(8);
    // 7 would fit into the 3 bits of this range, so it is the range check that refuses it, before
    // any bit is written.
    EXPECT_FALSE(game::writeRangedInt(s, 7, 0, 6));
    EXPECT_EQ(s.getLength(), 0u);
    EXPECT_EQ(s.getErrorKind(), net::BitStream::kErrorRange);
}

} // namespace
