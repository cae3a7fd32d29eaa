// The voice relay's receive loop, client steps and frame routing.

#include "External/QV7VoipServer/VoipRelay.h"

#include "External/QV7VoipServer/VoipLog.h"
#include "External/QV7VoipServer/VoipProtocol.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <unordered_map>

namespace QV7VoipServer {

namespace {

// A bound client address holds while it sends; after this much silence
// another address may take the session over.
constexpr double kAddressHoldSeconds = 28.0;
// Refused client datagrams (unknown session, or a session bound elsewhere)
// one source may send in a second before it is ignored for a while.
constexpr int kRefusalsPerSecond = 32;
// The log line in countRefusal spells out 10 seconds, so the two must change together.
constexpr double kBlockSeconds = 10.0;
// Number of known sources from which a new one first triggers a prune.
constexpr std::size_t kGuardPruneSize = 1024;

std::int64_t secondsToTicks(double seconds)
{
    return static_cast<std::int64_t>(seconds * static_cast<double>(platform::ticksPerSecond()));
}

} // namespace

// Refusal counts keyed by address alone, so all ports of one address share a count.
struct VoipRelay::SourceGuard {
    struct Entry {
        std::int64_t windowStart = 0;
        int refusals = 0;
        std::int64_t blockedUntil = 0;
        bool blocked = false;
    };
    std::unordered_map<std::uint32_t, Entry> sources;

    // Drops sources that are not blocked and whose one-second window is over. countRefusal would
    // restart such a window anyway, so no count that still matters is lost.
    void prune(std::int64_t now)
    {
        const std::int64_t second = secondsToTicks(1.0);
        // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
        for (auto it = sources.begin(); it != sources.end();) {
            const bool stillBlocked = it->second.blocked && now < it->second.blockedUntil;
            if (!stillBlocked && now - it->second.windowStart > second)
                it = sources.erase(it);
            else
                ++it;
        }
    }
};

VoipRelay::VoipRelay() : m_buffer{}, m_guard(new SourceGuard()) {}

VoipRelay::~VoipRelay()
{
    delete m_guard;
}

bool VoipRelay::isSourceBlocked(std::uint32_t ip)
{
    auto it = m_guard->sources.find(ip);
    if (it == m_guard->sources.end() || !it->second.blocked)
        return false;
    if (platform::tickCounter() < it->second.blockedUntil)
        return true;
    // An expired block clears the whole entry. If the blocked flag stayed set, countRefusal could
    // not block this source again.
    it->second = SourceGuard::Entry{};
    return false;
}

void VoipRelay::countRefusal(std::uint32_t ip)
{
    const std::int64_t now = platform::tickCounter();
    // Only a source not yet in the map can make it grow, so known ones skip the scan. Blocked and
    // recent entries survive it, which makes the size a trigger and not a cap.
    if (m_guard->sources.size() >= kGuardPruneSize && !m_guard->sources.count(ip))
        m_guard->prune(now);
    SourceGuard::Entry& entry = m_guard->sources[ip];
    // The window starts at the first refusal and not on a fixed clock second; a refusal more than
    // a second later opens a new one.
    if (entry.refusals == 0 || now - entry.windowStart > secondsToTicks(1.0)) {
        entry.windowStart = now;
        entry.refusals = 0;
    }
    // The 33rd refusal in one window starts the block. While it is set, further refusals neither
    // extend it nor write the log line again.
    if (++entry.refusals > kRefusalsPerSecond && !entry.blocked) {
        entry.blocked = true;
        entry.blockedUntil = now + secondsToTicks(kBlockSeconds);
        VoipLog::instance().writef(2, "Client datagrams from %s ignored for 10 seconds: too many refused sessions",
                                   ipToText(ip).c_str());
    }
}

// Peels the fields off the end of the datagram, session id first and then any set selection, until
// length covers only the voice payload. Then it checks the sender's address, stores the selection
// and routes the frame. Returns -4 when the session id is missing, -7 for a wrong type, an unknown
// session or one held by another address, and -1 for a bad selection.
int VoipRelay::handlePacket(std::uint8_t type, std::uint32_t ip, std::uint16_t port, std::uint8_t* data,
                            std::uint32_t length)
{
    if (type != kPacketFrameDefault && type != kPacketFrameAlternate && type != kPacketFrameMulti &&
        type != kPacketKeepAlive)
        return -7;
    // 1.
    std::uint16_t sessionId = 0;
    if (readShortFromEnd(data, length, sessionId) != 1)
        return -4;
    // 2.
    ClientRecord* record = m_clients.find(sessionId);
    if (!record) {
        countRefusal(ip);
        return -7;
    }
    // The selection fields are read before anything changes, so a datagram
    // that claims more than it holds leaves the record alone.
    std::uint8_t setIndex = 0;
    std::vector<std::uint8_t> indices;
    if (type == kPacketFrameAlternate) {
        if (readByteFromEnd(data, length, setIndex) != 1)
            return -1;
    } else if (type == kPacketFrameMulti) {
        std::uint8_t count = 0;
        // Checking count against the bytes left means the reads in the loop below cannot run
        // short.
        if (readByteFromEnd(data, length, count) != 1 || count > length)
            return -1;
        // The indices come off the end in reverse: with the tail 3, 1 and the count 2, index 1 is
        // read first, then 3.
        for (int i = 0; i < count; ++i) {
            std::uint8_t index = 0;
            readByteFromEnd(data, length, index);
            indices.push_back(index);
        }
    }
    // 3. The address a session is bound to holds while it keeps sending.
    const std::int64_t now = platform::tickCounter();
    // Address and port both zero mean unbound, and the first address to send then takes the
    // session.
    const bool bound = record->ip != 0 || record->port != 0;
    if (bound && (record->ip != ip || record->port != port) &&
        now - record->lastHeardTicks <= secondsToTicks(kAddressHoldSeconds)) {
        countRefusal(ip);
        return -7;
    }
    // A datagram from the holder, or from a new address after the silence, renews the binding.
    // This comes before the set indices are checked, so a frame with a bad index still keeps the
    // session held.
    record->ip = ip;
    record->port = port;
    record->lastHeardTicks = now;
    // 4.-7.
    switch (type) {
    case kPacketKeepAlive:
        return 1;
    case kPacketFrameDefault:
        // ClientTable::insert refuses a record without channel sets, so set 0 is there to select.
        m_clients.selectSingleSet(sessionId, 0);
        break;
    case kPacketFrameAlternate:
        if (m_clients.selectSingleSet(sessionId, setIndex) != 1)
            return -1;
        break;
    default:
        if (m_clients.selectMultiSets(sessionId, indices) != 1)
            return -1;
        break;
    }
    // 8.
    return routeFrame(sessionId, data, length);
}

// Appends the sender's client id to the payload in place and hands the frame to each selected set.
// The result is 1 once the frame was built, even if a set index was refused or nobody listened.
int VoipRelay::routeFrame(std::uint16_t sessionId, std::uint8_t* buffer, std::uint32_t payloadLength)
{
    const ClientRecord* sender = m_clients.find(sessionId);
    // The largest payload relayed is 2043 bytes, which leaves room in the buffer for the two id
    // bytes.
    if (!sender || payloadLength + 4 > kMaxFrameSize)
        return -1;
    // Low byte first, so client 255 becomes 0xff, 0x00. When called from handlePacket this
    // overwrites the tail fields already read, so listeners get the client id in their place.
    buffer[payloadLength] = static_cast<std::uint8_t>(sender->clientId & 0xff);
    buffer[payloadLength + 1] = static_cast<std::uint8_t>(sender->clientId >> 8);
    const std::uint32_t frameLength = payloadLength + 2;
    // Cleared per frame and not per set, so a listener reached through one set is skipped in the
    // next.
    m_reached.clear();
    if (sender->multiSelectionOn) {
        for (std::uint8_t index : sender->multiSelection)
            sendToChannelSet(index, *sender, sessionId, buffer, frameLength);
    } else {
        sendToChannelSet(sender->singleSelection, *sender, sessionId, buffer, frameLength);
    }
    return 1;
}

int VoipRelay::sendToChannelSet(unsigned setIndex, const ClientRecord& sender, std::uint16_t sessionId,
                                const std::uint8_t* frame, std::uint32_t length)
{
    if (setIndex >= sender.channelSets.size())
        return -1;
    for (std::uint8_t channel : sender.channelSets[setIndex]) {
        const ChannelTable::Listeners* listeners = m_channels.getListeners(channel);
        if (!listeners)
            continue;
        for (std::uint16_t listener : *listeners) {
            // A squad member listens on a channel he also talks to and would otherwise hear
            // himself.
            if (listener == sessionId)
                continue;
            const ClientRecord* receiver = m_clients.find(listener);
            // Without an address and port there is nowhere to send to.
            if (!receiver || receiver->ip == 0 || receiver->port == 0)
                continue;
            // Another session on the sender's own address and port would only echo the frame back
            // to him.
            if (receiver->ip == sender.ip && receiver->port == sender.port)
                continue;
            // One frame reaches each receiver once, however many of the
            // selected channels he listens on.
            if (std::find(m_reached.begin(), m_reached.end(), listener) != m_reached.end())
                continue;
            // Noted before sending and whatever send returns, so a failed send is not tried again
            // through another channel.
            m_reached.push_back(listener);
            send(true, &sender, receiver, frame, length);
        }
    }
    return 1;
}

int VoipRelay::readShortFromEnd(const std::uint8_t* data, std::uint32_t& length, std::uint16_t& value)
{
    if (length < 2)
        return -1;
    // Low byte first: the bytes 0x34, 0x12 give 0x1234.
    value = static_cast<std::uint16_t>(data[length - 2] | (data[length - 1] << 8));
    length -= 2;
    return 1;
}

int VoipRelay::readByteFromEnd(const std::uint8_t* data, std::uint32_t& length, std::uint8_t& value)
{
    if (length < 1)
        return -1;
    value = data[length - 1];
    length -= 1;
    return 1;
}

int VoipRelay::removeClient(std::uint16_t sessionId)
{
    m_channels.removeSession(sessionId);
    return m_clients.remove(sessionId);
}

int VoipRelay::removeAllClients()
{
    m_channels.clear();
    m_clients.clear();
    return 1;
}

// The old record has to go first, because insert leaves an existing one in place. The session
// joins its channel only after insert took the record, so no channel lists a refused session.
// After a refusal the session is in neither table.
int VoipRelay::updateClient(const ClientRecord& record)
{
    m_clients.remove(record.sessionId);
    m_channels.removeSession(record.sessionId);
    if (m_clients.insert(record.sessionId, record) != 1)
        return -1;
    m_channels.addSession(record.incomingChannel, record.sessionId);
    return 1;
}

// Takes in waiting datagrams until none is left or 128 receives are used up, so a flood cannot
// hold the caller. Returns -4 when not running, or the result of receive when that is not 1.
int VoipRelay::update()
{
    if (!m_running)
        return -4;
    int receives = 0;
    while (receives < kReceivesPerUpdate) {
        std::uint32_t ip = 0;
        std::uint16_t port = 0;
        std::uint32_t length = 0;
        m_droppedBeforeReceive = 0;
        const int result = receive(ip, port, m_buffer, kReceiveBufferSize, length);
        // Datagrams dropped for their size count as receives, and do not end
        // the loop.
        receives += static_cast<int>(std::min<std::uint32_t>(m_droppedBeforeReceive, kReceivesPerUpdate));
        if (result != 1)
            return result;
        // Length 0 ends the loop only if nothing was dropped. After drops more may be waiting, and
        // the drops were counted above, so the loop still ends.
        if (length == 0) {
            if (m_droppedBeforeReceive > 0)
                continue;
            break;
        }
        ++receives;
        if (ip == 0)
            return -4;
        std::uint8_t type = 0;
        // The type is the last byte, and length is at least 1 here, so the read succeeds.
        // Shortening length leaves the session id at the end, where handlePacket looks for it; its
        // result is ignored, so one bad datagram does not stop the rest.
        readByteFromEnd(m_buffer, length, type);
        handlePacket(type, ip, port, m_buffer, length);
    }
    return 1;
}

int VoipRelay::start()
{
    m_running = true;
    return 1;
}

int VoipRelay::stop()
{
    m_running = false;
    return 1;
}

} // namespace QV7VoipServer
