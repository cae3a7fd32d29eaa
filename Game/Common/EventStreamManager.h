#pragma once
// The reliable, in-order stream of game events of one connection. Queued
// events leave in numbered groups, one group per packet; a group whose
// packet was lost is sent again with its number; the receiver holds groups
// that arrive early and releases events strictly in the sender's order; the
// sender completes acknowledged groups in order and tells their events.

#include "Game/Common/IStreamManager.h"

#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace game {

class NetworkEvent;

class EventStreamManager final : public StreamManagerBase {
public:
    static constexpr int kMaxGroupEvents = 255;
    static constexpr int kGroupNumbers = 32;
    static constexpr int kWindow = 15;
    static constexpr int kHeaderBits = 15;
    static constexpr int kMaxEventBits = 1024;
    // Groups a receiver holds ahead of the next expected one at most: the
    // sender never has more than the window unacknowledged.
    static constexpr int kMaxHeldGroups = kGroupNumbers - 1;

    explicit EventStreamManager(bool dropOutgoing = false);

    bool readPacket(net::BitStream* stream) override;
    void packetDelivered(SentPacketRecord* record, bool delivered) override;
    int writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget) override;

    // Empties every queue and list (the groups in flight and the resend
    // queue included) and zeroes the counters.
    void reset();
    // Queues the event with a reference of the queue's own; with drop
    // outgoing set the stream keeps nothing (true). The caller keeps its
    // reference either way.
    bool queueEvent(NetworkEvent* event);
    // The oldest released event with a reference for the caller, or null.
    NetworkEvent* popReceivedEvent();
    // False for null; takes a reference of its own.
    bool queueEventNow(NetworkEvent* event);

    // The most bits a new group (header included) may take, so that it can
    // be sent again in the smallest packet the connection may come to use;
    // 0 for no bound.
    void setMaxGroupBits(int bits) { m_maxGroupBits = bits < 0 ? 0 : bits; }
    int getMaxGroupBits() const { return m_maxGroupBits; }

    bool getDropOutgoing() const { return m_dropOutgoing; }
    int getSendQueueSize() const { return static_cast<int>(m_sendQueue.size()); }
    // The events waiting to be sent, oldest first.
    const std::list<NetworkEvent*>& getSendQueue() const { return m_sendQueue; }
    int getGroupsInFlight() const { return static_cast<int>(m_inFlight.size()); }
    int getResendCount() const { return static_cast<int>(m_resend.size()); }
    int getHeldGroupCount() const { return static_cast<int>(m_received.size()); }
    int getReadyCount() const { return static_cast<int>(m_ready.size()); }
    int getNextSendGroup() const { return m_nextSendGroup; }
    int getNextExpectedGroup() const { return m_nextExpectedGroup; }
    int getLastCompletedGroup() const { return m_lastCompletedGroup; }
    int getEventsSent() const { return m_eventsSent; }
    int getEventsReceived() const { return m_eventsReceived; }
    // Why the stream failed ("" while it has not).
    const std::string& getFailure() const { return m_failure; }
    // Outgoing events dropped for being longer than an event may be.
    int getOversizeDropped() const { return m_oversizeDropped; }
    // Incoming groups dropped as repeats of one released or held already.
    int getRepeatsDropped() const { return m_repeatsDropped; }

private:
    ~EventStreamManager() override;

    using EventList = std::vector<NetworkEvent*>;
    struct Group {
        int number = 0;
        EventList events;
    };

    enum class WriteOutcome { Written, NoRoom, Oversize };
    WriteOutcome writeEvent(net::BitStream& stream, NetworkEvent* event);
    NetworkEvent* readEvent(net::BitStream& stream);
    bool fail(const std::string& reason);
    static void releaseAll(EventList& events);
    int finishWrite(net::BitStream& stream, std::uint32_t start, std::uint32_t savedLimit, int bits);
    void writeNothing(net::BitStream& stream, const StreamRollback& header);

    std::list<NetworkEvent*> m_sendQueue;
    std::deque<Group> m_inFlight;
    std::deque<Group> m_resend;
    std::map<int, EventList> m_received;
    std::deque<NetworkEvent*> m_ready;
    int m_nextSendGroup = 0;
    int m_nextExpectedGroup = 0;
    int m_lastCompletedGroup = kGroupNumbers - 1;
    int m_window = kWindow;
    int m_sendOrdinal = 0;
    int m_eventsSent = 0;
    int m_eventsReceived = 0;
    int m_receiveOrdinal = 0;
    // A digest of each group held: the same group again is a repeat. A
    // released group leaves no digest behind: its number comes round again
    // for a new group, which may carry the very same events (a player
    // saying the same thing twice).
    std::map<int, std::uint64_t> m_heldDigest;
    int m_repeatsDropped = 0;
    EventList m_delivered[kGroupNumbers];
    bool m_deliveredSet[kGroupNumbers] = {};
    bool m_dropOutgoing = false;
    int m_maxGroupBits = 0;
    int m_oversizeDropped = 0;
    std::string m_failure;
};

} // namespace game
