// Two ends of a game connection over the packet layer, joined by a seeded
// channel that loses datagrams, repeats them, holds them back by up to 100
// datagrams and replays old ones from the peer's address. The event stream
// must run every event once and in order, or end the connection with a
// reason; it must never lose one silently. Honest traffic that repeats
// itself (the same events in group after group) is never taken for a
// replay.

#include "NetworkTestSupport.h"

#include "Game/Common/Connection.h"
#include "Game/Common/EventStreamManager.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/UdpSocket.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using nettest::eventLog;
using nettest::ValueEvent;

using Datagram = std::vector<std::uint8_t>;

// Takes what the packet layer sends instead of putting it on a socket.
class CaptureSocket final : public net::UdpSocket {
public:
    bool send(const void* bytes, std::uint32_t length) override
    {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        sent.emplace_back(p, p + length);
        return true;
    }
    std::vector<Datagram> sent;
};

struct ChannelSchedule {
    double loss = 0.1;
    double delay = 0.1;     // held back by 1 to maxDelay datagrams
    double duplicate = 0.1; // a second copy, held back by 0 to maxDelay
    double replay = 0.02;   // an old datagram of this direction sent again
    int maxDelay = 100;
};

// One direction: datagrams become due a number of sends later.
class Channel {
public:
    Channel(ChannelSchedule schedule, unsigned seed) : m_schedule(schedule), m_random(seed) {}

    void put(const Datagram& d)
    {
        ++m_clock;
        m_history.push_back(d);
        if (m_history.size() > 400)
            m_history.erase(m_history.begin());
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::uniform_int_distribution<int> later(1, m_schedule.maxDelay);
        if (chance(m_random) >= m_schedule.loss)
            schedule(d, chance(m_random) < m_schedule.delay ? later(m_random) : 0);
        if (chance(m_random) < m_schedule.duplicate)
            schedule(d, later(m_random) - 1);
        if (chance(m_random) < m_schedule.replay && m_history.size() > 1) {
            std::uniform_int_distribution<std::size_t> pick(0, m_history.size() - 2);
            schedule(m_history[pick(m_random)], 0);
        }
    }

    // What is due by now, in the order it became due.
    std::vector<Datagram> take()
    {
        std::vector<Datagram> due;
        auto it = m_pending.begin();
        while (it != m_pending.end() && it->first <= m_clock) {
            due.push_back(std::move(it->second));
            it = m_pending.erase(it);
        }
        return due;
    }

private:
    void schedule(const Datagram& d, int delay) { m_pending.emplace(m_clock + delay, d); }

    ChannelSchedule m_schedule;
    std::mt19937 m_random;
    long m_clock = 0;
    std::multimap<long, Datagram> m_pending;
    std::vector<Datagram> m_history;
};

// The packet layer and the game connection of one side.
struct End {
    game::Connection game;
    nettest::TestPlayer player;
    net::NetConnection link;
    CaptureSocket socket;
    std::string failure;

    explicit End(int id)
    {
        game.setPlayer(&player);
        game.setConnectionId(id);
        link.reset(0);
        link.state = net::NetConnection::Connected;
        link.connectionId = id;
    }

    bool fail(const std::string& why)
    {
        if (failure.empty())
            failure = why;
        return false;
    }

    // Takes in the datagrams, reads messages, hears delivery results, sends.
    bool step(const std::vector<Datagram>& arrived, std::uint32_t now)
    {
        for (const Datagram& d : arrived) {
            net::BitStream in(nullptr, 0);
            in.setReadBuffer(d.data(), static_cast<std::uint32_t>(d.size()));
            in.setMode(net::BitStream::kModeRead);
            int type = 0;
            int id = 0;
            if (!net::readPacketHeader(in, type, id))
                continue;
            if (type == net::PTData) {
                link.acceptData(in, d.data(), static_cast<std::uint32_t>(d.size()), now);
            } else if (type == net::PTKeepAlive) {
                std::uint32_t sequence = 0, ack = 0, mask = 0;
                if (!net::readSequenceHeader(in, sequence, ack, mask))
                    continue;
                const bool hasSent = in.readBool();
                in.readUInt(32);
                if (!in.hasError())
                    link.acceptKeepAlive(hasSent, sequence, ack, mask, now);
            }
        }
        std::uint8_t message[net::kDatagramBufferBytes];
        std::uint32_t length = 0;
        for (;;) {
            const net::PRResult r = link.nextMessage(message, sizeof message, length);
            if (r == net::PRNoPacket)
                break;
            if (r == net::PRDisconnect)
                return fail("the packet layer ended the connection");
            if (r != net::PROk)
                continue;
            net::BitStream in(message, length);
            in.setLength(length * 8);
            in.setMode(net::BitStream::kModeRead);
            if (!game.readPacket(&in))
                return fail(game.getFailure().empty() ? "a packet could not be read" : game.getFailure());
        }
        bool delivered = false;
        while (link.popDelivery(delivered))
            if (!game.packetNotify(delivered))
                return fail("a delivery result matched no packet");
        game.setSendBlocked(link.getSendCount() > 0);
        if (game.getSendBlocked()) {
            net::BitStream keepAlive(32);
            link.writeKeepAlive(keepAlive, now);
            socket.send(keepAlive.getData(), (keepAlive.getLength() + 7) / 8);
        }
        if (!game.writePacket())
            return fail(game.getEventStream()->getFailure().empty() ? "a packet could not be written"
                                                                   : game.getEventStream()->getFailure());
        net::BitStream& out = game.getPacketStream();
        const bool hasData = !game.getSendBlocked() && out.getLength() > 0;
        if (hasData && link.queueMessage(out.getData(), (out.getLength() + 7) / 8) != net::PROk)
            return fail("the send ring is full");
        link.sendPackets(&socket, now);
        // With nothing to send, a keep-alive carries the acknowledgements.
        if (!hasData && !game.getSendBlocked()) {
            net::BitStream keepAlive(32);
            link.writeKeepAlive(keepAlive, now);
            socket.send(keepAlive.getData(), (keepAlive.getLength() + 7) / 8);
        }
        return true;
    }
};

struct Outcome {
    bool finished = false;
    std::string dropped; // why the connection ended, "" when it did not
    std::vector<std::uint32_t> executed;         // at the receiving end
    std::vector<std::uint32_t> executedOtherWay; // at the sending end
};

constexpr std::uint32_t kOtherWay = 1000000;

// The value of the i-th event each way: all different, or runs of the
// same value, so that groups under the same number carry the same events.
using EventValues = std::uint32_t (*)(int);
std::uint32_t distinctValues(int i) { return static_cast<std::uint32_t>(i); }
std::uint32_t repeatedValues(int i) { return static_cast<std::uint32_t>(i / 200); }

Outcome run(unsigned seed, const ChannelSchedule& schedule, int events, EventValues valueOf)
{
    eventLog().clear();
    End a(1);
    End b(1);
    Channel ab(schedule, seed * 2 + 1);
    Channel ba(schedule, seed * 2 + 2);
    Outcome outcome;
    std::uint32_t now = 0;
    int queued = 0;
    for (int step = 0; step < 20 * events && outcome.dropped.empty(); ++step) {
        now += 10;
        // A few events a step, so that they spread over many packets and
        // both the sequences and the group numbers wrap many times.
        for (int k = 0; k < 2 && queued < events; ++k) {
            auto* e = new ValueEvent(valueOf(queued));
            a.game.getEventStream()->queueEvent(e);
            e->release();
            // Events the other way too, so both ends send data.
            e = new ValueEvent(kOtherWay + valueOf(queued));
            b.game.getEventStream()->queueEvent(e);
            e->release();
            ++queued;
        }
        if (!a.step(ba.take(), now))
            outcome.dropped = "sender: " + a.failure;
        else if (!b.step(ab.take(), now))
            outcome.dropped = "receiver: " + b.failure;
        for (Datagram& d : a.socket.sent)
            ab.put(d);
        a.socket.sent.clear();
        for (Datagram& d : b.socket.sent)
            ba.put(d);
        b.socket.sent.clear();
        const game::EventStreamManager& ea = *a.game.getEventStream();
        const game::EventStreamManager& eb = *b.game.getEventStream();
        if (queued == events && static_cast<int>(eventLog().executed.size()) >= 2 * events &&
            ea.getGroupsInFlight() == 0 && ea.getSendQueueSize() == 0 && eb.getGroupsInFlight() == 0 &&
            eb.getSendQueueSize() == 0) {
            outcome.finished = true;
            break;
        }
    }
    // Each way on its own.
    for (std::uint32_t v : eventLog().executed)
        (v >= kOtherWay ? outcome.executedOtherWay : outcome.executed).push_back(v % kOtherWay);
    return outcome;
}

// Checks one schedule over 61 seeds; the number of runs that completed.
int soak(const ChannelSchedule& schedule, int events, EventValues valueOf = distinctValues)
{
    int finished = 0;
    for (unsigned seed = 1; seed <= 61; ++seed) {
        const Outcome o = run(seed, schedule, events, valueOf);
        const std::string why = "seed " + std::to_string(seed) + (o.dropped.empty() ? "" : ", dropped: " + o.dropped);
        // Whatever ran, ran once and in order, with nothing skipped.
        for (const auto* executed : {&o.executed, &o.executedOtherWay})
            for (std::size_t i = 0; i < executed->size(); ++i) {
                EXPECT_EQ((*executed)[i], valueOf(static_cast<int>(i))) << why;
                if ((*executed)[i] != valueOf(static_cast<int>(i)))
                    return -1;
            }
        if (!o.finished && std::getenv("SOAK_VERBOSE"))
            std::printf("%s after %zu events\n", why.c_str(), o.executed.size());
        if (o.finished) {
            EXPECT_EQ(o.executed.size(), static_cast<std::size_t>(events)) << why;
            EXPECT_EQ(o.executedOtherWay.size(), static_cast<std::size_t>(events)) << why;
            ++finished;
        } else {
            EXPECT_FALSE(o.dropped.empty()) << why << ": stalled without a reason";
        }
    }
    return finished;
}

TEST(LateDatagramSoak, EveryEventOnceAndInOrderOrTheConnectionEndsWithAReason)
{
    nettest::registerTestEvents();
    // Datagrams held back by up to 100 others, repeated and replayed: past
    // what the 6-bit sequences alone can tell apart; the acknowledgement
    // fields and the datagrams' digests tell late ones from new ones, and
    // a run that still ends does so with a reason.
    ChannelSchedule extreme;
    const int survived = soak(extreme, 2000);
    std::printf("held back up to 100 datagrams: %d of 61 runs completed\n", survived);
    EXPECT_GE(survived, 55);
    // Held back by up to 20: every run completes.
    ChannelSchedule moderate;
    moderate.maxDelay = 20;
    EXPECT_EQ(soak(moderate, 2000), 61);
}

TEST(LateDatagramSoak, RepeatedContentIsNeverTakenForAReplay)
{
    nettest::registerTestEvents();
    // Runs of 200 equal events: group numbers come round every 32 groups,
    // each time with the same events as the group released under them.
    ChannelSchedule clean;
    clean.loss = clean.delay = clean.duplicate = clean.replay = 0.0;
    EXPECT_EQ(soak(clean, 2000, repeatedValues), 61);
    ChannelSchedule moderate;
    moderate.maxDelay = 20;
    EXPECT_EQ(soak(moderate, 2000, repeatedValues), 61);
    ChannelSchedule extreme;
    const int survived = soak(extreme, 2000, repeatedValues);
    std::printf("repeated content, held back up to 100 datagrams: %d of 61 runs completed\n", survived);
    EXPECT_GE(survived, 55);
}

} // namespace
