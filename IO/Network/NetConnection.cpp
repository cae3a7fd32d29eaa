/*
 * Runs one peer connection's numbered datagram traffic over a send ring, a receive ring and shared
 * acknowledgement state. Outgoing messages get their sequence in queueMessage and their final
 * headers in sendPackets. Incoming data is checked against the last received sequence, the peer's
 * acknowledgement and remembered digests, then copied into the receive ring, which also carries
 * result codes and the connection's end in arrival order. Each accepted acknowledgement advances
 * the send window and queues one delivery result per packet it covers. Call reset before reusing
 * the object for another peer, since every check builds on this state.
 */
#include "IO/Network/NetConnection.h"

#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace net {

namespace {

// FNV-1a over the datagram: tells a repeat of a packet from a new one.
std::uint64_t digestOf(const std::uint8_t* bytes, std::uint32_t length)
{
    // The multiplication wraps modulo 2^64, which unsigned arithmetic defines. The digest covers
    // the headers too, so equal payloads under different sequences or acknowledgements normally
    // hash differently.
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint32_t i = 0; i < length; ++i) {
        h ^= bytes[i];
        h *= 1099511628211ull;
    }
    return h;
}

} // namespace

// The rings and the digest memory are allocated once here and reused across resets. The packet
// stream starts over no buffer; queueMessage and sendPackets point it at a slot with init before
// writing.
NetConnection::NetConnection()
    : m_receive(new ReceiveSlot[kReceiveCapacity]), m_send(new SendSlot[kSendCapacity]),
      m_packetStream(new BitStream(nullptr, 0)), m_takenDigests(new std::uint64_t[kDigestMemory]())
{
    reset();
}

NetConnection::~NetConnection() = default;

// Empties both rings by their heads and counts and leaves the slot bytes alone. The flood window
// and the bandwidth sampling start at now, so the first sample does not measure time before the
// connection existed.
void NetConnection::reset(std::uint32_t now)
{
    state = Free;
    connectionId = -1;
    peerAddress = SocketAddress{};
    usesReservedSlot = false;
    lastReceivedTime = 0;
    lastKeepAliveTime = 0;
    handshakeStart = 0;
    announced = false;
    endedByServer = false;
    endedAt = 0;
    takenThisTick = 0;
    floodWindowStart = now;
    floodWindowCount = 0;
    flooding = false;
    m_receiveHead = 0;
    m_receiveCount = 0;
    m_sendHead = 0;
    m_sendCount = 0;
    m_deliveries.clear();
    // The first packet is number 1 while both last-acknowledged and last-received start at 0, so
    // it shows up as a gap of 1 and not as a duplicate.
    m_nextSendSequence = 1;
    m_lastReceivedSequence = 0;
    m_ackMask = 0;
    m_lastAckedSequence = 0;
    // -1 means nothing was sent yet; 0 could not say so because it is a valid sequence.
    m_lastSentSequence = -1;
    m_endPosted = false;
    m_takenNext = 0;
    m_takenCount = 0;
    std::fill(std::begin(m_fate), std::end(m_fate), 0);
    m_staleCount = 0;
    m_counters = ConnectionCounters{};
    m_roundTrip = RoundTrip{};
    m_statisticsEnabled = true;
    m_samples.reset();
    m_sampleIndex = 0;
    m_lastSampleTime = now;
    m_lastSampleCounters = ConnectionCounters{};
}

// All three values belong together: classifyAck measures the outstanding packets from the two
// sequences and checks them against the packets sent. Setting one without the others can turn good
// acknowledgements into stale or invalid ones.
void NetConnection::setSequenceState(std::uint32_t lastAcked, int lastSent, std::uint32_t packetsSent)
{
    m_lastAckedSequence = lastAcked & 63;
    m_lastSentSequence = lastSent;
    m_counters.packetsSent = packetsSent;
}

// --- sending ----------------------------------------------------------------------

PRResult NetConnection::queueMessage(const void* bytes, std::uint32_t length)
{
    if (connectionId < 0)
        return PRFailed;
    if (length + kDataHeaderBytes > kMaxDatagramBytes)
        return PRPacketTooBig;
    if (m_sendCount >= kSendCapacity)
        return PRSendBufferOverflow;
    if (length > 0 && !bytes)
        return PRInvalidParam;
    // Masking with capacity - 1 wraps the index only while the capacity is a power of two.
    SendSlot& slot = m_send[(m_sendHead + m_sendCount) & (kSendCapacity - 1)];
    BitStream& stream = *m_packetStream;
    stream.init(slot.bytes, kMaxDatagramBytes);
    writePacketHeader(stream, connectionId, PTData);
    // Zeros hold the place of the sequence fields so that the 16-bit length lands at its final
    // position. The acknowledgement is not known yet: it must describe what has been received when
    // the packet leaves, not when it was queued.
    writeSequenceHeader(stream, 0, 0, 0);
    const std::uint32_t n = length;
    stream.writeBits(&n, 16);
    if (length > 0)
        std::memcpy(slot.bytes + kDataHeaderBytes, bytes, length);
    slot.length = kDataHeaderBytes + length;
    // Numbering at queue time keeps ring order and sequence order the same, which the window check
    // at the head of the ring relies on.
    slot.sequence = m_nextSendSequence & 63;
    ++m_nextSendSequence;
    ++m_sendCount;
    return PROk;
}

PRResult NetConnection::sendPackets(UdpSocket* socket, std::uint32_t now)
{
    if (!socket)
        return PRInvalidParam;
    socket->setPeerAddress(peerAddress);
    BitStream& stream = *m_packetStream;
    while (m_sendCount > 0) {
        SendSlot& slot = m_send[m_sendHead];
        // The window is full: this slot and those behind it stay queued until processAck moves the
        // last acknowledged sequence forward. A later call then resumes at the same head.
        if (sequenceGap(slot.sequence, m_lastAckedSequence) > kSendWindow) {
            ++m_counters.sendOverflows;
            return PRSendBufferOverflow;
        }
        // The real headers over the first 56 bits; the length field stays.
        stream.init(slot.bytes, kMaxDatagramBytes);
        writePacketHeader(stream, connectionId, PTData);
        writeSequenceHeader(stream, slot.sequence, m_lastReceivedSequence, m_ackMask);
        // On failure nothing has been counted or removed, so the next call tries the same packet
        // again under the same sequence.
        if (!socket->send(slot.bytes, slot.length))
            return PRSocketFailed;
        ++m_counters.packetsSent;
        // Sequences repeat after 64 packets. The fate left by the previous user of this number
        // must go, or maskAgrees would compare it with reports about the new packet.
        m_fate[slot.sequence & 63] = 0;
        m_lastSentSequence = static_cast<int>(slot.sequence);
        m_counters.bytesSent += slot.length;
        m_sendHead = (m_sendHead + 1) & (kSendCapacity - 1);
        --m_sendCount;
    }
    updateBandwidthStats(now);
    return PROk;
}

bool NetConnection::maskAgrees(std::uint32_t ack, std::uint32_t mask) const
{
    // Mask bit i reports on packet ack - i. With 10 last acknowledged and an ack of 12, n is 2:
    // bits 0 and 1 are news about 12 and 11, while bit 2 and up repeat packets already settled and
    // must match the recorded fate (0 unknown, 1 lost, 2 delivered). A receiver settles each bit
    // when it passes the number, so a genuine later report cannot differ.
    const std::uint32_t n = sequenceGap(ack, m_lastAckedSequence);
    for (std::uint32_t i = n; i < 32; ++i) {
        const std::uint8_t fate = m_fate[(ack - i) & 63];
        if (fate != 0 && ((mask >> i) & 1u) != (fate == 2 ? 1u : 0u))
            return false;
    }
    return true;
}

NetConnection::AckKind NetConnection::classifyAck(std::uint32_t ack) const
{
    const std::uint32_t n = sequenceGap(ack, m_lastAckedSequence);
    if (n == 0)
        return AckKind::NothingNew;
    // The mask has 32 bits, so a larger step would leave packets without a reported fate.
    if (n > 31)
        return AckKind::Stale;
    // With 5 last acknowledged and 9 last sent, four packets are outstanding: an ack of 8 is a
    // step of 3 and fresh. The second test keeps delivery results from outnumbering packets sent;
    // the 64-bit sum cannot overflow.
    const std::uint32_t outstanding =
        m_lastSentSequence < 0 ? 0 : sequenceGap(static_cast<std::uint32_t>(m_lastSentSequence), m_lastAckedSequence);
    if (n <= outstanding &&
        static_cast<std::uint64_t>(m_counters.deliveryResults) + n <= m_counters.packetsSent)
        return AckKind::Fresh;
    // Outside the window. Until the sequences have wrapped, a number above
    // the last one sent was never used: a protocol violation. Any other
    // number was used, and the peer only acknowledges within the window: a
    // datagram carrying it is late (or replayed) and tells nothing.
    if (m_counters.packetsSent < kSequenceModulo &&
        (m_lastSentSequence < 0 || (ack & 63) > static_cast<std::uint32_t>(m_lastSentSequence)))
        return AckKind::Invalid;
    return AckKind::Stale;
}

// False only for an acknowledgement that breaks the protocol, on which the callers end the
// connection. Stale or repeated ones change nothing and still return true.
bool NetConnection::processAck(std::uint32_t ack, std::uint32_t mask)
{
    const AckKind kind = classifyAck(ack);
    if (kind == AckKind::Invalid)
        return false;
    if (kind != AckKind::Fresh)
        return true;
    const std::uint32_t n = sequenceGap(ack, m_lastAckedSequence);
    m_lastAckedSequence = ack & 63;
    // Runs from the oldest packet to the newest, so popDelivery yields results in sending order.
    // From 10 to an ack of 13 with mask binary 101, packet 11 is delivered, 12 lost and 13
    // delivered.
    for (int i = static_cast<int>(n) - 1; i >= 0; --i) {
        const bool delivered = (mask >> i) & 1u;
        m_fate[(ack - static_cast<std::uint32_t>(i)) & 63] = delivered ? 2 : 1;
        m_deliveries.push_back(delivered);
        if (!delivered)
            ++m_counters.lost;
        ++m_counters.deliveryResults;
    }
    return true;
}

bool NetConnection::popDelivery(bool& delivered)
{
    if (m_deliveries.empty())
        return false;
    delivered = m_deliveries.front();
    m_deliveries.pop_front();
    return true;
}

// --- receiving ----------------------------------------------------------------------

NetConnection::ReceiveSlot* NetConnection::pushReceive(std::uint32_t limit)
{
    // The limit lets callers leave slots free for more important entries: data stops first, then
    // ordinary results, and the end may fill the ring.
    if (m_receiveCount >= limit)
        return nullptr;
    ReceiveSlot* slot = &m_receive[(m_receiveHead + m_receiveCount) & (kReceiveCapacity - 1)];
    ++m_receiveCount;
    return slot;
}

void NetConnection::popReceive()
{
    ReceiveSlot& slot = m_receive[m_receiveHead];
    slot.length = 0;
    slot.offset = 0;
    slot.sequence = 0;
    slot.result = 0;
    slot.receiveTime = 0;
    m_receiveHead = (m_receiveHead + 1) & (kReceiveCapacity - 1);
    --m_receiveCount;
}

void NetConnection::missSequences(std::uint32_t count)
{
    m_counters.missed += count;
    // Each missed number shifts in a zero bit, which tells the peer it was lost. Shifting by the
    // full width or more is undefined in C++, so a large count clears the mask explicitly.
    m_ackMask = count >= 32 ? 0 : m_ackMask << count;
}

PRResult NetConnection::acceptData(BitStream& stream, const std::uint8_t* datagram, std::uint32_t length,
                                   std::uint32_t now)
{
    // A data packet always carries its headers and the length field.
    if (!datagram || length < kDataHeaderBytes || length > kMaxDatagramBytes)
        return PRFailed;
    // Counts datagrams that are ignored further down as well; messagesAccepted counts those that
    // reach the ring.
    ++m_counters.packetsReceived;
    std::uint32_t s = 0;
    std::uint32_t a = 0;
    std::uint32_t m = 0;
    if (!readSequenceHeader(stream, s, a, m))
        return PRFailed;
    // The stream must already stand behind the packet header. A gap of 0 repeats the last number,
    // and 32 or more is taken as a number from behind, so late packets are dropped and not
    // reordered.
    const std::uint32_t g = sequenceGap(s, m_lastReceivedSequence);
    if (g == 0 || g >= 32)
        return PRIgnored;
    // A datagram held back past the sequence window, or replayed, looks new
    // by its 6-bit sequence; its acknowledgement or its bytes give it away.
    const AckKind ackKind = classifyAck(a);
    const std::uint64_t digest = digestOf(datagram, length);
    // An invalid acknowledgement passes this test on purpose, unless the datagram is a repeat, so
    // that processAck below can end the connection over it.
    if (ackKind == AckKind::Stale || (ackKind != AckKind::Invalid && !maskAgrees(a, m)) || wasTaken(digest)) {
        ++m_staleCount;
        return PRIgnored;
    }
    if (!processAck(a, m)) {
        postEnd(0, PRDisconnect, now);
        return PRDisconnect;
    }
    // Overwrites the oldest digest once the memory is full. Remembering happens before the room
    // check, so a repeat of a packet dropped for lack of room is ignored too.
    m_takenDigests[m_takenNext] = digest;
    m_takenNext = (m_takenNext + 1) % kDigestMemory;
    m_takenCount = std::min(m_takenCount + 1, kDigestMemory);
    // No room for data: the packet's number is used up but its bit stays clear, so the peer learns
    // it was lost.
    if (m_receiveCount >= kReceiveCapacity - kResultReserve) {
        if (g > 1)
            missSequences(g - 1);
        missSequences(1);
        m_lastReceivedSequence = s;
        postResult(PRRecvBufferOverflow, now);
        return PRRecvBufferOverflow;
    }
    if (g > 1)
        missSequences(g - 1);
    // With 10 last received, packet 13 has a gap of 3: a mask of binary 1 becomes 100 for the two
    // missing numbers, then 1001, where bit 0 stands for 13 and bit 3 for 10.
    m_ackMask = m_ackMask * 2 + 1;
    ++m_counters.messagesAccepted;
    m_counters.bytesReceived += length;
    m_lastReceivedSequence = s;
    // Cannot be null: the same limit was tested above and nothing was pushed since.
    ReceiveSlot* slot = pushReceive(kReceiveCapacity - kResultReserve);
    slot->length = length;
    slot->offset = kDataLengthOffset;
    slot->sequence = s;
    slot->result = PROk;
    slot->receiveTime = now;
    std::memcpy(slot->bytes, datagram, length);
    return PROk;
}

void NetConnection::applyAnnouncedSequence(bool hasSent, std::uint32_t sequence)
{
    if (!hasSent)
        return;
    const std::uint32_t g = sequenceGap(sequence, m_lastReceivedSequence);
    if (g == 0 || g >= 32)
        return;
    // With 10 last received and 13 announced, 11, 12 and 13 all count as missed. Should 13 arrive
    // as data afterwards, its gap is 0 and it is ignored, in line with the loss already reported.
    missSequences(g - 1);
    missSequences(1); // the announced packet never arrived as data
    m_lastReceivedSequence = sequence & 63;
}

bool NetConnection::wasTaken(std::uint64_t digest) const
{
    // Entries beyond the count are never compared, so reset can forget all digests by zeroing the
    // count.
    for (std::uint32_t i = 0; i < m_takenCount; ++i)
        if (m_takenDigests[i] == digest)
            return true;
    return false;
}

PRResult NetConnection::acceptKeepAlive(bool hasSent, std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask,
                                        std::uint32_t now)
{
    const AckKind kind = classifyAck(ack);
    // Acknowledgements are checked before the announced sequence is applied, so a late keep-alive
    // cannot mark packets as missed.
    if (kind == AckKind::Stale || (kind != AckKind::Invalid && !maskAgrees(ack, mask))) {
        ++m_staleCount;
        return PRIgnored;
    }
    if (!processAck(ack, mask)) {
        postEnd(0, PRDisconnect, now);
        return PRDisconnect;
    }
    applyAnnouncedSequence(hasSent, sequence);
    return PROk;
}

bool NetConnection::postResult(std::int32_t result, std::uint32_t now)
{
    // Ordinary results leave two slots for the connection's end.
    ReceiveSlot* slot = pushReceive(kReceiveCapacity - 2);
    if (!slot)
        return false;
    slot->length = 0;
    slot->offset = 0;
    slot->sequence = 0;
    slot->result = result;
    slot->receiveTime = now;
    return true;
}

void NetConnection::postEnd(std::int32_t reason, std::int32_t endResult, std::uint32_t now)
{
    // The first end wins; later ones are dropped until reset.
    if (m_endPosted)
        return;
    m_endPosted = true;
    // A reason is posted ahead of the end unless it is a code the owner's
    // receive loop acts on by itself: a peer's disconnect reason of 1 must
    // not announce a connection, nor one of 8 end the owner's drain.
    const bool actsOnItsOwn = reason == PROk || reason == PRNewConnection || reason == PRNoPacket ||
                              reason == PRTimeOut || reason == PRDisconnect;
    if (!actsOnItsOwn) {
        if (ReceiveSlot* slot = pushReceive(kReceiveCapacity)) {
            slot->length = 0;
            slot->result = reason;
            slot->receiveTime = now;
        }
    }
    if (ReceiveSlot* slot = pushReceive(kReceiveCapacity)) {
        slot->length = 0;
        slot->result = endResult;
        slot->receiveTime = now;
    }
}

void NetConnection::discardReceived()
{
    while (m_receiveCount > 0)
        popReceive();
}

// Pops the oldest entry. A result entry yields its code with no bytes; a data entry yields a
// pointer into the ring, not a copy.
PRResult NetConnection::takeHead(const std::uint8_t*& bytes, std::uint32_t& length)
{
    bytes = nullptr;
    length = 0;
    if (m_receiveCount == 0)
        return PRNoPacket;
    ReceiveSlot& slot = m_receive[m_receiveHead];
    PRResult result = static_cast<PRResult>(slot.result);
    if (result == PROk) {
        // The length is little-endian: bytes 0x2C 0x01 mean 300. It comes from the peer, so it is
        // capped by what arrived: a field of 100 with 20 bytes behind it gives 20.
        const std::uint32_t field = static_cast<std::uint32_t>(slot.bytes[slot.offset]) |
                                    static_cast<std::uint32_t>(slot.bytes[slot.offset + 1]) << 8;
        const std::uint32_t after = slot.length > slot.offset + 2 ? slot.length - (slot.offset + 2) : 0;
        if (field == 0) {
            result = PRFailed;
        } else {
            bytes = slot.bytes + slot.offset + 2;
            length = std::min(field, after);
        }
    }
    // The slot's bytes stay as they are until the ring wraps round to it.
    popReceive();
    return result;
}

PRResult NetConnection::nextMessage(void* buffer, std::uint32_t size, std::uint32_t& length)
{
    const std::uint8_t* bytes = nullptr;
    const PRResult result = takeHead(bytes, length);
    if (result == PROk) {
        // takeHead has already removed the message, so one that does not fit is gone and the
        // reported length is 0.
        if (!buffer || length > size) {
            length = 0;
            return PRInvalidParam;
        }
        std::memcpy(buffer, bytes, length);
    }
    return result;
}

PRResult NetConnection::nextMessageStream(const std::uint8_t*& bytes, std::uint32_t& length)
{
    // The bytes stay inside the receive ring, so the caller must finish with them before later
    // packets reuse the slot.
    return takeHead(bytes, length);
}

// --- keep-alives ------------------------------------------------------------------------

void NetConnection::writeKeepAlive(BitStream& stream, std::uint32_t time) const
{
    writePacketHeader(stream, 0, PTKeepAlive);
    writeSequenceHeader(stream, static_cast<std::uint32_t>(m_lastSentSequence), m_lastReceivedSequence, m_ackMask);
    // Tells the peer whether the sequence written above means anything; before the first data
    // packet it is just -1 converted to unsigned.
    stream.writeBool(m_lastSentSequence != -1);
    stream.writeBits(&time, 32);
}

void NetConnection::writeKeepAliveReply(BitStream& stream, std::uint32_t echoedTime, std::uint32_t time) const
{
    writePacketHeader(stream, 0, PTKeepAliveReply);
    writeSequenceHeader(stream, static_cast<std::uint32_t>(m_lastSentSequence), m_lastReceivedSequence, m_ackMask);
    stream.writeBool(m_lastSentSequence != -1);
    // Returning the asker's own time lets it measure the round trip on one clock, without the two
    // machines agreeing on the time.
    stream.writeBits(&echoedTime, 32);
    stream.writeBits(&time, 32);
}

void NetConnection::recordRoundTrip(std::uint32_t now, std::uint32_t echoedTime)
{
    // Unsigned subtraction stays right when the clock wraps: an echo of 0xFFFFFFFB received at 5
    // gives 10.
    const std::uint32_t sample = now - echoedTime;
    ++m_roundTrip.count;
    m_roundTrip.last = sample;
    m_roundTrip.sum += sample;
    m_roundTrip.maximum = std::max(m_roundTrip.maximum, sample);
    m_roundTrip.minimum = std::min(m_roundTrip.minimum, sample);
}

// --- statistics --------------------------------------------------------------------------

void NetConnection::updateBandwidthStats(std::uint32_t now)
{
    if (!m_statisticsEnabled)
        return;
    // Created on first use and zero-filled, as getStats also sums slots that have no sample yet.
    if (!m_samples)
        m_samples.reset(new BandwidthSample[kSampleCount]());
    const std::uint32_t elapsed = now - m_lastSampleTime;
    if (elapsed < kSampleIntervalMs)
        return;
    // Scales a difference to a per-second rate: 3000 bytes over 2000 ms give x = 0.5 and 1500
    // bytes per second.
    const float x = 1000.0f / static_cast<float>(elapsed);
    const ConnectionCounters& c = m_counters;
    const ConnectionCounters& p = m_lastSampleCounters;
    BandwidthSample& sample = m_samples[m_sampleIndex];
    sample.bytesSent = x * static_cast<float>(c.bytesSent - p.bytesSent);
    sample.bytesReceived = x * static_cast<float>(c.bytesReceived - p.bytesReceived);
    sample.packetsSent = x * static_cast<float>(c.packetsSent - p.packetsSent);
    sample.packetsReceived = x * static_cast<float>(c.packetsReceived - p.packetsReceived);
    sample.missed = x * static_cast<float>(c.missed - p.missed);
    sample.lost = x * static_cast<float>(c.lost - p.lost);
    sample.reserved[0] = 0;
    sample.reserved[1] = 0;
    sample.roundTrip = m_roundTrip.last;
    m_sampleIndex = (m_sampleIndex + 1) % kSampleCount;
    // Counters and time move together, so the next sample covers exactly the span since this one.
    m_lastSampleCounters = c;
    m_lastSampleTime = now;
}

// Averages over the whole ring, empty slots included, so the figures start low and rise until
// every slot has been filled. Without samples all values keep their defaults and the answer is
// still true.
bool NetConnection::getStats(ConnectionStats& out) const
{
    out = ConnectionStats{};
    if (!m_samples)
        return true;
    std::uint64_t roundTrips = 0;
    for (int i = 0; i < kSampleCount; ++i) {
        const BandwidthSample& s = m_samples[i];
        out.bytesSent += s.bytesSent;
        out.bytesReceived += s.bytesReceived;
        out.packetsSent += s.packetsSent;
        out.packetsReceived += s.packetsReceived;
        out.missed += s.missed;
        out.lost += s.lost;
        roundTrips += s.roundTrip;
    }
    const float n = static_cast<float>(kSampleCount);
    out.bytesSent /= n;
    out.bytesReceived /= n;
    out.packetsSent /= n;
    out.packetsReceived /= n;
    out.missed /= n;
    out.lost /= n;
    out.roundTrip = static_cast<std::uint32_t>(roundTrips / kSampleCount);
    return true;
}

} // namespace net
