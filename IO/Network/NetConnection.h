#pragma once
// The transport state of one peer: sequence numbers, the acknowledgement
// mask, the queue of received messages and posted results, the window of
// data packets waiting to be sent, the queue of delivery results, and the
// connection's traffic figures.
//
// Nothing is retransmitted here: every data packet sent produces exactly
// one delivery result (delivered or lost) and the layers above decide what
// to send again. No lock of its own: the network server holds its lock.

#include "IO/Network/PRResult.h"
#include "IO/Network/PacketHeaders.h"
#include "IO/Network/UdpSocket.h"

#include <cstdint>
#include <deque>
#include <memory>

namespace net {

class BitStream;

// One bandwidth sample, rates per second.
struct BandwidthSample {
    float bytesSent = 0;
    float bytesReceived = 0;
    float packetsSent = 0;
    float packetsReceived = 0;
    float missed = 0;
    float lost = 0;
    float reserved[2] = {0, 0};
    std::uint32_t roundTrip = 0;
};

// The samples of a connection averaged (the two reserved floats stay 0).
using ConnectionStats = BandwidthSample;

struct ConnectionCounters {
    std::uint32_t packetsSent = 0;
    std::uint32_t deliveryResults = 0;
    std::uint32_t packetsReceived = 0;
    std::uint32_t messagesAccepted = 0;
    std::uint64_t bytesSent = 0;
    std::uint64_t bytesReceived = 0;
    std::uint32_t missed = 0;
    std::uint32_t lost = 0;
    std::uint32_t sendOverflows = 0;
};

struct RoundTrip {
    std::uint32_t last = 0;
    std::uint32_t minimum = 0xFFFFFFFFu;
    std::uint32_t maximum = 0;
    std::uint64_t sum = 0;
    std::uint32_t count = 0;
};

class NetConnection {
public:
    enum State { Free = 0, Connecting = 1, Connected = 2 };

    static constexpr std::uint32_t kReceiveCapacity = 256;
    static constexpr std::uint32_t kSendCapacity = 32;
    static constexpr std::uint32_t kSendWindow = 30;
    static constexpr int kSampleCount = 10;
    static constexpr std::uint32_t kSampleIntervalMs = 500;
    // Data messages leave this many receive slots for posted results, and a
    // connection's end (a disconnect reason with PRDisconnect, or PRTimeOut)
    // is posted once and always finds room.
    static constexpr std::uint32_t kResultReserve = 8;

    NetConnection();
    ~NetConnection();
    NetConnection(const NetConnection&) = delete;
    NetConnection& operator=(const NetConnection&) = delete;

    // Every field back to its initial value, the queues emptied; now (the
    // server clock in ms) starts the connection's statistics clock.
    void reset(std::uint32_t now = 0);

    // --- sending
    // Builds a data packet for the message in the next send slot.
    PRResult queueMessage(const void* bytes, std::uint32_t length);
    // Sends the queued packets in order while the window allows. now is the
    // server clock in ms (bandwidth samples).
    PRResult sendPackets(UdpSocket* socket, std::uint32_t now);
    // What an acknowledgement from the peer means here.
    enum class AckKind {
        NothingNew, // the one already applied
        Fresh,      // acknowledges sent packets that had no result yet
        Stale,      // a late or replayed datagram: lies outside the window
        Invalid,    // names a packet that was never sent
    };
    AckKind classifyAck(std::uint32_t ack) const;
    // Applies an acknowledgement. False for an acknowledgement of packets
    // never sent (a protocol violation); nothing is changed then. A stale
    // one changes nothing either.
    bool processAck(std::uint32_t ack, std::uint32_t mask);
    // Removes the oldest delivery result; false when there is none.
    bool popDelivery(bool& delivered);

    // --- receiving
    // A data packet (type 15) whose packet header was read from stream.
    // PROk when queued; PRIgnored for a duplicate or stale sequence;
    // PRRecvBufferOverflow when the queue was full; PRFailed for a packet
    // that cannot be read; PRDisconnect for an acknowledgement of packets
    // never sent (the packet is dropped and PRDisconnect posted).
    PRResult acceptData(BitStream& stream, const std::uint8_t* datagram, std::uint32_t length, std::uint32_t now);
    // The sender's last sent data sequence from a keep-alive or its reply.
    void applyAnnouncedSequence(bool hasSent, std::uint32_t sequence);
    // The sequence header of a keep-alive or its reply: PROk when applied;
    // PRIgnored for a stale one (nothing changes); PRDisconnect for an
    // acknowledgement of packets never sent (posted, nothing applied).
    PRResult acceptKeepAlive(bool hasSent, std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask,
                             std::uint32_t now);
    // Posts a result for the owner of the connection. False when it was
    // dropped because the queue is full.
    bool postResult(std::int32_t result, std::uint32_t now);
    // Posts the connection's end: the reason followed by PRDisconnect, or
    // PRTimeOut alone. Once per connection. The reason is left out when it
    // is 0 or a code the owner acts on by itself (1, 8, 10, 13).
    void postEnd(std::int32_t reason, std::int32_t endResult, std::uint32_t now);
    bool hasPostedEnd() const { return m_endPosted; }
    // Drops every record waiting in the receive queue.
    void discardReceived();
    // The head of the receive queue: PRNoPacket when empty; else the
    // record's code, with its message when that is PROk. The head is
    // removed in every case but an empty queue.
    PRResult nextMessage(void* buffer, std::uint32_t size, std::uint32_t& length);
    // The same pointing at the bytes in the ring (valid until it wraps).
    PRResult nextMessageStream(const std::uint8_t*& bytes, std::uint32_t& length);

    // --- keep-alives
    void writeKeepAlive(BitStream& stream, std::uint32_t time) const;
    void writeKeepAliveReply(BitStream& stream, std::uint32_t echoedTime, std::uint32_t time) const;
    void recordRoundTrip(std::uint32_t now, std::uint32_t echoedTime);

    // --- statistics
    void updateBandwidthStats(std::uint32_t now);
    bool getStats(ConnectionStats& out) const;
    bool getStatisticsEnabled() const { return m_statisticsEnabled; }
    void setStatisticsEnabled(bool on) { m_statisticsEnabled = on; }

    // --- state
    State state = Free;
    int connectionId = -1;
    SocketAddress peerAddress;
    bool usesReservedSlot = false;
    std::uint32_t lastReceivedTime = 0;
    std::uint32_t lastKeepAliveTime = 0;
    // When the request that opened the connection was admitted: the
    // handshake must complete within a deadline from here, whatever the
    // peer sends meanwhile.
    std::uint32_t handshakeStart = 0;
    // PRNewConnection was posted: the owner knows of the connection and must
    // learn of its end.
    bool announced = false;
    // The server ended the connection on its own: it stays until the owner
    // has read its end (or for at most a time-out).
    bool endedByServer = false;
    std::uint32_t endedAt = 0;
    // The receive step's budget: records taken in the current drain.
    std::uint32_t takenThisTick = 0;
    // The flood guard: data packets that arrived in the current window and
    // when it began (server clock, ms); set once the peer sent too many.
    std::uint32_t floodWindowStart = 0;
    std::uint32_t floodWindowCount = 0;
    bool flooding = false;

    std::uint32_t getNextSendSequence() const { return m_nextSendSequence; }
    std::uint32_t getLastReceivedSequence() const { return m_lastReceivedSequence; }
    std::uint32_t getAckMask() const { return m_ackMask; }
    std::uint32_t getLastAckedSequence() const { return m_lastAckedSequence; }
    int getLastSentSequence() const { return m_lastSentSequence; }
    std::uint32_t getReceiveCount() const { return m_receiveCount; }
    std::uint32_t getSendCount() const { return m_sendCount; }
    std::size_t getDeliveryCount() const { return m_deliveries.size(); }
    const ConnectionCounters& getCounters() const { return m_counters; }
    // Datagrams dropped as late or replayed.
    std::uint32_t getStaleCount() const { return m_staleCount; }
    const RoundTrip& getRoundTrip() const { return m_roundTrip; }
    // Test access: lets a test start from a given acknowledgement state.
    void setSequenceState(std::uint32_t lastAcked, int lastSent, std::uint32_t packetsSent);

private:
    struct ReceiveSlot {
        std::uint32_t length = 0;
        std::uint32_t offset = 0;
        std::uint32_t sequence = 0;
        std::int32_t result = 0;
        std::uint32_t receiveTime = 0;
        std::uint8_t bytes[kMaxDatagramBytes];
    };
    struct SendSlot {
        std::uint32_t length = 0;
        std::uint32_t sequence = 0;
        std::uint8_t bytes[kMaxDatagramBytes];
    };

    ReceiveSlot* pushReceive(std::uint32_t limit);
    void popReceive();
    void missSequences(std::uint32_t count);
    PRResult takeHead(const std::uint8_t*& bytes, std::uint32_t& length);

    std::unique_ptr<ReceiveSlot[]> m_receive;
    std::uint32_t m_receiveHead = 0;
    std::uint32_t m_receiveCount = 0;
    std::unique_ptr<SendSlot[]> m_send;
    std::uint32_t m_sendHead = 0;
    std::uint32_t m_sendCount = 0;
    std::deque<bool> m_deliveries;
    std::unique_ptr<BitStream> m_packetStream;

    std::uint32_t m_nextSendSequence = 1;
    std::uint32_t m_lastReceivedSequence = 0;
    std::uint32_t m_ackMask = 0;
    std::uint32_t m_lastAckedSequence = 0;
    int m_lastSentSequence = -1;
    bool m_endPosted = false;
    // Digests of the last data packets taken: the same datagram again is a
    // repeat (held back on the way, or replayed), however late.
    static constexpr std::uint32_t kDigestMemory = 512;
    std::unique_ptr<std::uint64_t[]> m_takenDigests;
    std::uint32_t m_takenNext = 0;
    std::uint32_t m_takenCount = 0;
    bool wasTaken(std::uint64_t digest) const;
    // The fate of each of our sequences once known (0 not known, 1 lost,
    // 2 delivered). The peer's mask never changes a bit it has sent, so a
    // mask that contradicts a known fate comes from a late datagram.
    std::uint8_t m_fate[kSequenceModulo] = {};
    bool maskAgrees(std::uint32_t ack, std::uint32_t mask) const;
    std::uint32_t m_staleCount = 0;

    ConnectionCounters m_counters;
    RoundTrip m_roundTrip;

    bool m_statisticsEnabled = true;
    std::unique_ptr<BandwidthSample[]> m_samples;
    int m_sampleIndex = 0;
    std::uint32_t m_lastSampleTime = 0;
    ConnectionCounters m_lastSampleCounters;
};

} // namespace net
