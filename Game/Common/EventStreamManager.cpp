/*
 * Packs queued events into numbered groups for outgoing packets and turns incoming groups back
 * into one ordered list of events. On the way out, an event moves from the send queue into a
 * group, which stays in flight until packetDelivered either completes it in number order or lines
 * it up to go again. On the way in, readPacket decodes a whole group, compares its number with the
 * next expected one and moves the events to the ready list once no gap lies before them. A list
 * owns one reference per event and hands it on when the event moves.
 */
#include "Game/Common/EventStreamManager.h"

#include "Core/DebugMessage.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "IO/Network/BitStream.h"

#include <algorithm>

namespace game {

namespace {

// Works because 32 is a power of two: it wraps negative differences too, so (2 - 30) & 31 gives 4.
constexpr int kGroupMask = EventStreamManager::kGroupNumbers - 1;
// The group counters only matter modulo 32; they wrap well before int does.
constexpr int kCounterMask = 0x3FFFFFFF;

net::BitStream::Mark markOf(const StreamRollback& point)
{
    net::BitStream::Mark mark;
    mark.position = point.position;
    mark.mode = point.mode;
    return mark;
}

// FNV-1a over a group's event bits and its count.
std::uint64_t digestBits(const net::BitStream& stream, std::uint32_t from, std::uint32_t to, int count)
{
    // The count is mixed in first, so the number of events is part of what two digests compare.
    std::uint64_t h = 14695981039346656037ull ^ static_cast<std::uint64_t>(count);
    h *= 1099511628211ull;
    net::BitStream copy(nullptr, 0);
    // A second reader over the same bytes leaves the caller's read position alone. The length is
    // rounded up so that a last, partly used byte can still be read.
    copy.setReadBuffer(stream.getData(), (to + 7) / 8);
    copy.setMode(net::BitStream::kModeRead);
    copy.skipBits(from);
    for (std::uint32_t left = to - from; left > 0;) {
        // The last piece may be short: 20 bits are hashed as 8, 8 and 4.
        const std::uint32_t n = left < 8 ? left : 8;
        h ^= copy.readUInt(n);
        h *= 1099511628211ull;
        left -= n;
    }
    return h;
}

} // namespace

EventStreamManager::EventStreamManager(bool dropOutgoing) : m_dropOutgoing(dropOutgoing) {}

EventStreamManager::~EventStreamManager()
{
    reset();
}

void EventStreamManager::releaseAll(EventList& events)
{
    for (NetworkEvent* e : events)
        e->release();
    events.clear();
}

void EventStreamManager::reset()
{
    for (NetworkEvent* e : m_sendQueue)
        e->release();
    m_sendQueue.clear();
    for (Group& g : m_inFlight)
        releaseAll(g.events);
    m_inFlight.clear();
    for (Group& g : m_resend)
        releaseAll(g.events);
    m_resend.clear();
    for (auto& entry : m_received)
        releaseAll(entry.second);
    m_received.clear();
    for (NetworkEvent* e : m_ready)
        e->release();
    m_ready.clear();
    for (int i = 0; i < kGroupNumbers; ++i) {
        releaseAll(m_delivered[i]);
        m_deliveredSet[i] = false;
    }
    m_heldDigest.clear();
    m_repeatsDropped = 0;
    m_nextSendGroup = 0;
    m_nextExpectedGroup = 0;
    // Group 0 is sent first and (31 + 1) & 31 is 0, so group 0 is also the first one due for
    // completion.
    m_lastCompletedGroup = kGroupNumbers - 1;
    m_sendOrdinal = 0;
    m_eventsSent = 0;
    m_eventsReceived = 0;
    m_receiveOrdinal = 0;
}

bool EventStreamManager::queueEvent(NetworkEvent* event)
{
    // A stream that sends nothing lets go of the event at once: it never
    // takes a reference, the caller keeps its own.
    if (m_dropOutgoing)
        return true;
    return queueEventNow(event);
}

bool EventStreamManager::queueEventNow(NetworkEvent* event)
{
    if (!event)
        return false;
    event->setSequence(m_sendOrdinal++);
    // This reference travels with the event from the queue into its group and ends when the event
    // is completed, dropped or cleared by reset.
    event->addRef();
    m_sendQueue.push_back(event);
    return true;
}

NetworkEvent* EventStreamManager::popReceivedEvent()
{
    if (m_ready.empty())
        return nullptr;
    NetworkEvent* e = m_ready.front();
    m_ready.pop_front();
    return e; // the list's reference goes to the caller
}

// ------------------------------------------------------------------ writing

EventStreamManager::WriteOutcome EventStreamManager::writeEvent(net::BitStream& stream, NetworkEvent* event)
{
    // The event may be written a second time below, into a scratch stream, so its write must be
    // repeatable. NoRoom tells the caller to keep the event for a later packet, Oversize that no
    // packet will ever take it.
    const StreamRollback point = saveRollback(stream);
    const bool written = event->write(stream) && !stream.hasError();
    const std::uint32_t bits = stream.getPosition() - point.position;
    if (!written) {
        applyRollback(stream, point);
        // Would it fit an empty packet at all? An event longer than the
        // limit never will, and would block the queue for ever.
        net::BitStream scratch(kMaxEventBits / 8 + 1);
        // The buffer has 129 bytes, one more than 1024 bits need, so the write limit is what stops
        // an event that is too long.
        scratch.setWriteLimit(kMaxEventBits);
        if (!event->write(scratch) || scratch.hasError())
            return WriteOutcome::Oversize;
        return WriteOutcome::NoRoom;
    }
    // A roomy packet can take more than 1024 bits without an error, but readEvent on the other end
    // refuses such an event and fails the stream.
    if (bits > static_cast<std::uint32_t>(kMaxEventBits)) {
        applyRollback(stream, point);
        return WriteOutcome::Oversize;
    }
    // Reached only after a successful write, and again each time the event is resent.
    event->onTransfer(true, m_connectionId);
    return WriteOutcome::Written;
}

void EventStreamManager::writeNothing(net::BitStream& stream, const StreamRollback& header)
{
    // Takes back the reserved header and any event bits, then leaves the single false bit that
    // readPacket takes as "no group here".
    applyRollback(stream, header);
    stream.writeBool(false);
}

int EventStreamManager::finishWrite(net::BitStream& stream, std::uint32_t start, std::uint32_t savedLimit, int bits)
{
    // Undoes applyBudget, so every return from writePacket after the budget is set has to pass
    // through here. A negative bit count means "measure from start"; writePacket passes 0 when a
    // resend failed.
    stream.setWriteLimit(savedLimit);
    m_bitsWritten = bits < 0 ? static_cast<int>(stream.getPosition() - start) : bits;
    return m_bitsWritten;
}

int EventStreamManager::writePacket(net::BitStream* stream, SentPacketRecord* record, int bitBudget)
{
    if (!stream)
        return 0;
    net::BitStream& s = *stream;
    const std::uint32_t start = s.getPosition();
    const std::uint32_t savedLimit = applyBudget(s, bitBudget);
    // 1.
    const StreamRollback header = saveRollback(s);
    // Reserves 15 bits for presence (1), event count (8), group number (5) and the resend flag
    // (1). They are filled in last, because the count is known only once the events are written.
    if (!s.skipBits(kHeaderBits)) {
        writeNothing(s, header);
        return finishWrite(s, start, savedLimit, -1);
    }
    Group group;
    bool resend = false;
    if (!m_resend.empty()) {
        // 2. A lost group goes again, whole, under its own number.
        group = std::move(m_resend.front());
        m_resend.pop_front();
        for (NetworkEvent* e : group.events) {
            // A resent group can't be split, since the receiver knows it by its number and
            // contents. Any outcome but Written therefore fails the stream.
            if (writeEvent(s, e) != WriteOutcome::Written) {
                // The group is kept so that the connection's end releases it.
                m_resend.push_front(std::move(group));
                applyRollback(s, header);
                setError(ErrorWrite);
                fail("a resent group no longer fits the packet");
                return finishWrite(s, start, savedLimit, 0);
            }
        }
        resend = true;
    } else {
        // 3.
        const int outstanding = (m_nextSendGroup - m_lastCompletedGroup) & kGroupMask;
        // A fresh stream gives (0 - 31) & 31 = 1, so the value is one more than the groups not yet
        // completed. With a window of 15, sending pauses at 14 such groups.
        if (m_sendQueue.empty() || outstanding >= m_window) {
            writeNothing(s, header);
            return finishWrite(s, start, savedLimit, -1);
        }
        // 4. A new group stays within the bound that lets it go again in
        // the smallest packet.
        const std::uint32_t outerLimit = s.getWriteLimit();
        if (m_maxGroupBits > 0)
            s.setWriteLimit(std::min(outerLimit, header.position + static_cast<std::uint32_t>(m_maxGroupBits)));
        // The count field has 8 bits, hence at most 255 events in a group.
        while (!m_sendQueue.empty() && static_cast<int>(group.events.size()) < kMaxGroupEvents) {
            NetworkEvent* e = m_sendQueue.front();
            const WriteOutcome outcome = writeEvent(s, e);
            if (outcome == WriteOutcome::NoRoom)
                break;
            // Popped only after the NoRoom check, so an event that has to wait stays at the front
            // and keeps its place in the order.
            m_sendQueue.pop_front();
            if (outcome == WriteOutcome::Oversize) {
                ++m_oversizeDropped;
                QV_LOG << "Network event " << e->getTypeId() << " ("
                       << NetworkEventRegistry::instance().findName(e->getTypeId())
                       << ") is longer than " << kMaxEventBits << " bits and was dropped";
                e->release();
                continue;
            }
            // The queue's reference passes to the group, so none is added here.
            group.events.push_back(e);
            ++m_eventsSent;
        }
        s.setWriteLimit(outerLimit);
        // Happens when the first event found no room or everything tried was oversize. No group
        // number is used up, so the receiver sees no gap.
        if (group.events.empty()) {
            writeNothing(s, header);
            return finishWrite(s, start, savedLimit, -1);
        }
        group.number = m_nextSendGroup & kGroupMask;
        // The counter wraps at 2^30, a multiple of 32, so the number on the wire runs on from 31
        // to 0 without a jump.
        m_nextSendGroup = (m_nextSendGroup + 1) & kCounterMask;
    }
    if (record) {
        record->eventCount = static_cast<int>(group.events.size());
        record->eventGroup = group.number;
        record->managerMask |= managerBit();
    }
    // 5.
    s.restorePosition(markOf(header));
    s.writeBool(true);
    const auto count = static_cast<std::uint32_t>(group.events.size());
    s.writeBits(&count, 8);
    const auto number = static_cast<std::uint32_t>(group.number);
    s.writeBits(&number, 5);
    s.writeBool(resend);
    // Goes back behind the events, so that whatever follows in the packet doesn't overwrite them.
    s.returnToSavedPosition();
    // The number is in use again, so nothing kept from its previous round may count as delivered.
    releaseAll(m_delivered[group.number]);
    m_deliveredSet[group.number] = false;
    m_inFlight.push_back(std::move(group));
    // 6.
    return finishWrite(s, start, savedLimit, -1);
}

// ------------------------------------------------------------------ delivery

void EventStreamManager::packetDelivered(SentPacketRecord*, bool delivered)
{
    // 1.
    if (m_inFlight.empty())
        return;
    // The record isn't consulted: the oldest group in flight is taken to be the one reported.
    // Reports must come in sending order, and only for packets that carried a group.
    Group group = std::move(m_inFlight.front());
    m_inFlight.pop_front();
    if (delivered) {
        // 2.
        releaseAll(m_delivered[group.number]);
        m_delivered[group.number] = std::move(group.events);
        m_deliveredSet[group.number] = true;
        for (;;) {
            const int next = (m_lastCompletedGroup + 1) & kGroupMask;
            // Stops at the first unconfirmed group: if 3 is confirmed while 2 is being resent, 3
            // waits here and both complete once 2 arrives. The second test keeps the loop from
            // running on to a number not sent yet.
            if (!m_deliveredSet[next] || next == (m_nextSendGroup & kGroupMask))
                break;
            EventList events = std::move(m_delivered[next]);
            m_delivered[next].clear();
            m_deliveredSet[next] = false;
            m_lastCompletedGroup = next;
            for (NetworkEvent* e : events) {
                int id = m_connectionId;
                e->onDelivered(id);
            }
            releaseAll(events);
        }
    } else if (!group.events.empty()) {
        // 3.
        m_resend.push_back(std::move(group));
    }
}

// ------------------------------------------------------------------ reading

bool EventStreamManager::fail(const std::string& reason)
{
    // Keeps the first reason, as later failures tend to follow from it. The constant false lets
    // callers write "return fail(...)".
    if (m_failure.empty())
        m_failure = reason;
    return false;
}

NetworkEvent* EventStreamManager::readEvent(net::BitStream& stream)
{
    const std::uint32_t start = stream.getPosition();
    const NetworkEventRegistry& registry = NetworkEventRegistry::instance();
    const int bits = registry.getTypeIdBits();
    // With a type id width of zero nothing is read and the id is 0.
    const int id = bits > 0 ? static_cast<int>(stream.readUInt(static_cast<std::uint32_t>(bits))) : 0;
    if (stream.hasError()) {
        stream.clearError();
        fail("an event's type id is cut short");
        return nullptr;
    }
    const NetworkEventFactory* factory = registry.findFactory(id);
    if (!factory) {
        fail("unknown event type id " + std::to_string(id));
        return nullptr;
    }
    NetworkEvent* event = factory->create();
    if (!event) {
        fail("event " + std::to_string(id) + " could not be created");
        return nullptr;
    }
    // From here a failure must release the event; on success its reference goes to the caller.
    const bool ok = event->read(stream) && !stream.hasError();
    stream.clearError();
    if (!ok) {
        event->release();
        fail("event " + registry.findName(id) + " could not be read");
        return nullptr;
    }
    if (stream.getPosition() - start > static_cast<std::uint32_t>(kMaxEventBits)) {
        event->release();
        fail("event " + registry.findName(id) + " is longer than an event may be");
        return nullptr;
    }
    return event;
}

bool EventStreamManager::readPacket(net::BitStream* stream)
{
    if (!stream)
        return false;
    net::BitStream& s = *stream;
    const std::uint32_t start = s.getPosition();
    // 1.
    bool present = false;
    if (!readPresence(s, present))
        return fail("the event part is cut short");
    if (!present) {
        m_bitsRead = static_cast<int>(s.getPosition() - start);
        return true;
    }
    // 2.
    const int count = static_cast<int>(s.readUInt(8));
    const int number = static_cast<int>(s.readUInt(5));
    const bool resent = s.readBool();
    if (s.hasError()) {
        s.clearError();
        setError(ErrorRead);
        return fail("the event group header is cut short");
    }
    // 3.
    if (count == 0) {
        m_bitsRead = static_cast<int>(s.getPosition() - start);
        return true;
    }
    const std::uint32_t eventsStart = s.getPosition();
    EventList events;
    events.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        NetworkEvent* e = readEvent(s);
        if (!e) {
            // One bad event discards the whole group, so part of a group is never released.
            releaseAll(events);
            setError(ErrorRead);
            return false;
        }
        events.push_back(e);
    }
    m_eventsReceived += count;
    const std::uint64_t digest = digestBits(s, eventsStart, s.getPosition(), count);
    // A group the receiver released already (its acknowledgement went
    // astray and the sender sent it again) lies behind the next expected
    // group; its events were executed and are dropped. The sender never
    // has more than the window outstanding, so a group just beyond it (on
    // either side) means the two ends are out of step.
    const int ahead = (number - m_nextExpectedGroup) & kGroupMask;
    // With 20 expected next, numbers 20 to 31 and 0 to 2 are 0 to 14 ahead and are taken; 3 and 4
    // (15 and 16 ahead) fail here; 5 to 19 (17 to 31 ahead) count as released before.
    if (ahead >= kWindow && ahead < kGroupNumbers - kWindow) {
        releaseAll(events);
        setError(ErrorRead);
        return fail("event group " + std::to_string(number) + " lies outside the sender's window");
    }
    if (ahead >= kWindow) {
        releaseAll(events);
        // Only a resend brings a released group again. A first sending of
        // one is a datagram held back past the sequence window or replayed:
        // the packet layer took it for a newer packet of the same sequence,
        // whose group is then lost to this end while the sender counts it
        // delivered.
        if (!resent) {
            setError(ErrorRead);
            return fail("event group " + std::to_string(number) + " came again in a late or replayed datagram");
        }
        m_bitsRead = static_cast<int>(s.getPosition() - start);
        return true;
    }
    // 4.
    if (m_received.count(number)) {
        releaseAll(events);
        // The same number with the same bits is a harmless repeat; with other bits, the two ends
        // disagree about what the group holds.
        if (m_heldDigest[number] == digest) {
            ++m_repeatsDropped;
            m_bitsRead = static_cast<int>(s.getPosition() - start);
            return true;
        }
        setError(ErrorRead);
        return fail("event group " + std::to_string(number) + " is already waiting");
    }
    m_received.emplace(number, std::move(events));
    m_heldDigest[number] = digest;
    // 5.
    for (;;) {
        const auto it = m_received.find(m_nextExpectedGroup & kGroupMask);
        if (it == m_received.end())
            break;
        for (NetworkEvent* e : it->second) {
            // Numbered on release rather than on arrival, so the sequence follows the sender's
            // order even when groups came early.
            e->setSequence(m_receiveOrdinal++);
            m_ready.push_back(e);
        }
        // Must come before the next line, which invalidates the iterator whose key is used here.
        m_heldDigest.erase(it->first);
        m_received.erase(it);
        m_nextExpectedGroup = (m_nextExpectedGroup + 1) & kCounterMask;
    }
    // 6.
    m_bitsRead = static_cast<int>(s.getPosition() - start);
    return true;
}

} // namespace game
