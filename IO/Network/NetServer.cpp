/*
 * Runs the server end of a UDP message protocol: one socket, a map of connections by id, and the
 * pool they return to. A background thread reads batches and passes each datagram to
 * handleDatagram, which finds the connection by id and sender address and updates it; the owner
 * drains the queued records with receive and queues and flushes its own messages. Both sides work
 * under m_serverLock, and the thread gives way to callers waiting for it. Disconnecting puts an id
 * in m_pendingRemoval, and checkTimeouts later returns that connection to the pool. Sending needs
 * a successful open first.
 */
#include "IO/Network/NetServer.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/Thread.h"
#include "IO/Network/BitStream.h"
#include "IO/Network/NetServices.h"
#include "IO/Network/SocketFactory.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <chrono>
#include <thread>

namespace net {

// Keeps only a reference, so the server has to outlive it; stopThread joins the thread before
// deleting it.
class NetServerThread final : public core::Thread {
public:
    explicit NetServerThread(NetServer& server) : m_server(server) {}
    void run() override { m_server.threadRun(); }

private:
    NetServer& m_server;
};

// Enters m_serverLock and is counted in m_lockWaiters while it waits. threadRun yields as long as
// that count is above zero, so a caller is not shut out by a thread that handles batch after
// batch.
class NetServer::ServerLock {
public:
    explicit ServerLock(NetServer& server) : m_server(server)
    {
        // Raised before entering and lowered right after, so the count covers the wait and not the
        // time the lock is held.
        m_server.m_lockWaiters.fetch_add(1, std::memory_order_acq_rel);
        m_server.m_serverLock.enter();
        m_server.m_lockWaiters.fetch_sub(1, std::memory_order_acq_rel);
    }
    ~ServerLock() { m_server.m_serverLock.leave(); }
    ServerLock(const ServerLock&) = delete;
    ServerLock& operator=(const ServerLock&) = delete;

private:
    NetServer& m_server;
};

NetServer::NetServer() = default;

NetServer::~NetServer()
{
    // Joins the thread before the members it works on are destroyed.
    close();
}

void* NetServer::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdNetServer)
        return this;
    return nullptr;
}

// --- opening and closing ------------------------------------------------------------

PRResult NetServer::open(const std::string& address, int port, bool)
{
    // A second open without a close in between fails and leaves the running server as it is.
    if (m_isOpen)
        return PRFailed;
    // 1. The anti-cheat filter.
    m_filters.clear();
    if (!m_filters.install(0, std::unique_ptr<PacketFilter>(new (std::nothrow) AntiCheatPacketFilter())))
        return PRAllocFailed;
    // 2. The socket layer.
    if (!g_socketFactory || !g_socketFactory->startup())
        return PRSocketFailed;
    // 3. The clock and the socket.
    m_clockStart = platform::tickCounter();
    // getTime restarts near 0 with each open, so the first pass must measure its elapsed time from
    // 0 too.
    m_lastTimeoutPass = 0;
    char text[300];
    std::snprintf(text, sizeof text, "%s:%d", address.c_str(), port);
    UdpSocket* socket = g_socketFactory->createBoundSocket(text, false);
    if (!socket) {
        // close also cleans up a half-built server; here it drops the filter installed above.
        close();
        return PRSocketFailed;
    }
    // 4.
    m_boundAddressText = text;
    m_port = port;
    SocketAddress bound;
    // With port 0 the system picks a free port, so the one really bound is read back into m_port.
    if (port == 0 && socket->getBoundAddress(bound))
        m_port = bound.port;
    m_socket = socket;
    // The allocations from here on do not throw and are checked together below, so a failure of
    // one leads to a single cleanup.
    m_receiveBuffer.reset(new (std::nothrow) std::uint8_t[kDatagramBufferBytes]());
    m_sendBuffer.reset(new (std::nothrow) std::uint8_t[kDatagramBufferBytes]());
    m_batchBytes.reset(new (std::nothrow) std::uint8_t[std::size_t{kThreadBatch} * kDatagramBufferBytes]);
    m_batch.reset(new (std::nothrow) platform::DatagramSlot[kThreadBatch]);
    m_sendStream.reset(new (std::nothrow) BitStream(m_sendBuffer.get(), kDatagramBufferBytes));
    // Starts without a buffer, because handleDatagram points it at each datagram in turn.
    m_receiveStream.reset(new (std::nothrow) BitStream(nullptr, 0));
    if (!m_receiveBuffer || !m_sendBuffer || !m_batchBytes || !m_batch || !m_sendStream || !m_receiveStream) {
        close();
        return PRAllocFailed;
    }
    for (int i = 0; i < kThreadBatch; ++i) {
        // The slots share one block: slot i begins i * kDatagramBufferBytes into it. The size
        // offered to the socket is kMaxDatagramBytes, the same limit receivePass uses.
        m_batch[i].buffer = m_batchBytes.get() + std::size_t{static_cast<unsigned>(i)} * kDatagramBufferBytes;
        m_batch[i].size = kMaxDatagramBytes;
    }
    m_waitSockets.assign(1, m_socket);
    {
        // m_poolStorage owns the connections; m_pool lists bare pointers to the unused ones, and
        // checkTimeouts puts them back there.
        core::CriticalSectionLock lock(m_poolLock);
        m_poolStorage.clear();
        m_pool.clear();
        for (int i = 0; i < kPoolSize; ++i) {
            m_poolStorage.emplace_back(new NetConnection());
            m_pool.push_back(m_poolStorage.back().get());
        }
    }
    m_receivedCount = 0;
    m_modDirectory = core::g_settingsRepository
                         ? core::g_settingsRepository->getString("GSModDirectory", std::string("mods/qv7300"))
                         : std::string("mods/qv7300");
    // When set, silent peers are not timed out; the handshake deadline still applies.
    m_debugNetwork = core::g_settingsRepository && core::g_settingsRepository->getBool("GSDebugNetwork", false);
    // 6. (before the thread, so it finds the server ready)
    m_freeIds.clear();
    // Filled downwards so that 0 ends up at the back, the same end where checkTimeouts returns
    // ids.
    for (int id = m_maxConnections - 1; id >= 0; --id)
        m_freeIds.push_back(id);
    // Both flags must be right before the thread starts: it leaves after a pass that sees
    // m_isClosing, and checkTimeouts does nothing while m_isOpen is false.
    m_isClosing = false;
    m_isOpen = true;
    // 5.
    if (!startThread()) {
        close();
        return PRFailed;
    }
    return PROk;
}

void NetServer::close()
{
    {
        ServerLock lock(*this);
        // Peers are told only if the server was open, because disconnectLocked writes into
        // m_sendStream, which a failed open may not have created. Ids already pending are refused
        // there and get no second notice.
        if (m_isOpen) {
            std::vector<int> ids;
            for (const auto& [id, connection] : m_connections) {
                if (connection->state != NetConnection::Free)
                    ids.push_back(id);
            }
            for (int id : ids)
                disconnectLocked(id, PRDisconnect, std::string(), false);
        }
    }
    // The lock is released before the thread is joined: the thread takes it
    // for every pass.
    stopThread();
    ServerLock lock(*this);
    m_isOpen = false;
    // The map holds bare pointers into m_poolStorage, so it is emptied before that storage is.
    m_connections.clear();
    m_pendingRemoval.clear();
    m_freeIds.clear();
    m_receiveCursor = -1;
    delete m_socket;
    m_socket = nullptr;
    m_sendStream.reset();
    m_receiveStream.reset();
    m_sendBuffer.reset();
    m_receiveBuffer.reset();
    m_batch.reset();
    m_batchBytes.reset();
    m_waitSockets.clear();
    {
        core::CriticalSectionLock poolLock(m_poolLock);
        m_pool.clear();
        m_poolStorage.clear();
    }
    m_filters.clear();
}

bool NetServer::startThread()
{
    {
        // Cleared before the start; a flag left over from an earlier close would end the new
        // thread on its first turn.
        core::CriticalSectionLock lock(m_stopLock);
        m_stopRequested = false;
    }
    m_thread = new NetServerThread(*this);
    // After a failed start the pointer goes back to null, so the close that follows does not try
    // to join a thread that never ran.
    if (!m_thread->start("NetServerThread", 3)) {
        delete m_thread;
        m_thread = nullptr;
        return false;
    }
    return true;
}

// Ends the thread through two flags: m_stopRequested is read at the top of each turn, m_isClosing
// at the end of a pass. The caller must not hold m_serverLock, or the join would wait for a thread
// that is itself waiting for the lock.
void NetServer::stopThread()
{
    if (!m_thread)
        return;
    {
        ServerLock lock(*this);
        m_isClosing = true;
    }
    {
        core::CriticalSectionLock lock(m_stopLock);
        m_stopRequested = true;
    }
    // The flags are set before the wake-up, so the woken thread finds them in the turn it is in.
    // Without this call it could sleep on until kThreadWait runs out.
    if (m_socket)
        platform::interruptSocketWaits(m_socket->getHandle());
    m_thread->join();
    delete m_thread;
    m_thread = nullptr;
}

// One turn checks for a stop, perhaps waits on the socket, reads a batch, lets waiting callers in,
// then handles time-outs and datagrams under the lock. After a partial batch it sleeps
// kThreadGatherMs so that the next read collects more per lock; after a full one it reads again
// without that pause; an empty read sends it back to the wait.
void NetServer::threadRun()
{
    // After a batch (and the gather) the thread reads again at once: what
    // came meanwhile is taken without a wait on the socket, which it waits
    // on only once a read finds nothing.
    bool readFirst = false;
    // Becomes true with a full batch and stays so through smaller ones until a read takes nothing,
    // which skips the gather pause for the whole burst.
    bool busy = false;
    for (;;) {
        {
            core::CriticalSectionLock lock(m_stopLock);
            if (m_stopRequested)
                break;
        }
        if (!readFirst && g_socketFactory)
            g_socketFactory->wait(m_waitSockets, kThreadWait);
        // Read a batch without the lock (the socket and the batch stay until
        // the thread has ended).
        std::uint32_t taken = 0;
        // count says how many slots are handled below; taken alone decides the pacing.
        const std::uint32_t count =
            m_socket && m_batch ? m_socket->receiveBatch(m_batch.get(), kThreadBatch, &taken) : 0;
        // The end of a burst costs neither the lock nor a time-out pass: the thread goes straight
        // back to waiting.
        if (readFirst && taken == 0) {
            readFirst = false;
            busy = false;
            continue;
        }
        // A full batch: more may wait, and the thread reads on at once
        // until the socket is empty.
        busy = taken > 0 && (busy || taken == static_cast<std::uint32_t>(kThreadBatch));
        // A main thread waiting for the lock goes first.
        while (m_lockWaiters.load(std::memory_order_acquire) > 0)
            std::this_thread::yield();
        bool closing = false;
        {
            // Taken without ServerLock, so the thread is not counted among the waiters it yields
            // to.
            core::CriticalSectionLock lock(m_serverLock);
            const std::uint32_t now = getTime();
            // A turn that took nothing always runs the time-outs. Under steady traffic such turns
            // may not come, so the interval makes sure the pass still happens.
            if (taken == 0 || now - m_lastThreadTimeoutPass >= kThreadTimeoutPassMs) {
                m_lastThreadTimeoutPass = now;
                checkTimeouts(now);
            }
            for (std::uint32_t i = 0; i < count; ++i) {
                const platform::DatagramSlot& slot = m_batch[i];
                handleDatagram(static_cast<const std::uint8_t*>(slot.buffer), static_cast<std::uint32_t>(slot.length),
                               slot.from);
            }
            closing = m_isClosing;
        }
        if (closing)
            break;
        readFirst = taken > 0;
        if (readFirst && !busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(kThreadGatherMs));
    }
}

// --- configuration ------------------------------------------------------------------

bool NetServer::setPassword(const std::string& password)
{
    if (password.size() > kTextFieldBytes)
        return false;
    ServerLock lock(*this);
    m_password = password;
    return true;
}

// A new call replaces the key and the count and restarts the hold. checkTimeouts counts kHoldTime
// down and then sets m_heldSlots to 0.
bool NetServer::holdSlots(const std::string& key, int count)
{
    if (key.size() > 4)
        return false;
    ServerLock lock(*this);
    m_key = key;
    m_heldSlots = count;
    m_holdTimeLeft = kHoldTime;
    return true;
}

// Every slot counts as free after this call. disconnectLocked caps what it gives back at the new
// total, so connections admitted earlier cannot push the free count above it.
bool NetServer::setReservedSlots(const std::string& password, int count)
{
    if (password.size() > kTextFieldBytes)
        return false;
    ServerLock lock(*this);
    m_reservedPassword = password;
    m_reservedSlots = count;
    m_freeReservedSlots = count;
    return true;
}

// Stores n + 10, so 16 gives 26; a result outside 1 to kMaxIds is ignored and the old value stays.
// open builds the id list from it, so set it before opening.
void NetServer::setMaxConnections(int n)
{
    const int value = n + 10;
    if (value >= 1 && value <= kMaxIds)
        m_maxConnections = value;
}

// Milliseconds since open. At 10,000,000 ticks a second perMs is 10,000, so 25,000,000 ticks give
// 2500. The max keeps a counter slower than 1000 ticks a second from dividing by zero. The result
// wraps after 2^32 ms, about 49.7 days; the unsigned difference of two stamps stays right across
// that.
std::uint32_t NetServer::getTime() const
{
    const std::int64_t ticks = platform::tickCounter() - m_clockStart;
    const std::int64_t perMs = std::max<std::int64_t>(1, platform::ticksPerSecond() / 1000);
    return static_cast<std::uint32_t>(ticks / perMs);
}

// The outside value is a fraction running opposite to the socket's percentage: setting 0.25 stores
// 75, which reads back as 0.25. Without a socket it reads 0.
float NetServer::getLossSimulation()
{
    ServerLock lock(*this);
    return m_socket ? 1.0f - m_socket->getLossSimulation() * 0.01f : 0.0f;
}

// x is clamped to 0 to 1 first. Without a socket the value is not kept.
void NetServer::setLossSimulation(float x)
{
    ServerLock lock(*this);
    if (m_socket)
        m_socket->setLossSimulation((1.0f - std::clamp(x, 0.0f, 1.0f)) * 100.0f);
}

// --- sending --------------------------------------------------------------------------

PRResult NetServer::sendStream(int id, const BitStream& stream, bool flag)
{
    // The stream length is in bits and is rounded up to whole bytes: 13 bits become 2 bytes.
    return sendMessage(id, stream.getData(), (stream.getLength() + 7) / 8, flag);
}

// Only queues the message; flushConnection or flushAll sends it.
PRResult NetServer::sendMessage(int id, const void* bytes, std::uint32_t length, bool)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    if (!connection)
        return PRInvalidParam;
    return connection->queueMessage(bytes, length);
}

PRResult NetServer::flushConnection(int id)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    if (!connection)
        return PRFailed;
    // A hard socket failure is reported; a full window is not (the packets
    // stay queued for a later pass).
    const PRResult result = connection->sendPackets(m_socket, getTime());
    return result == PRSocketFailed || result == PRInvalidParam ? PRSocketFailed : PROk;
}

PRResult NetServer::flushAll()
{
    ServerLock lock(*this);
    if (!m_isOpen)
        return PRFailed;
    // A failure on one connection does not stop the others from being flushed; it only shows in
    // the returned result.
    PRResult outcome = PROk;
    const std::uint32_t now = getTime();
    for (auto& [id, connection] : m_connections) {
        const PRResult result = connection->sendPackets(m_socket, now);
        if (result == PRSocketFailed || result == PRInvalidParam)
            outcome = PRSocketFailed;
    }
    return outcome;
}

PRResult NetServer::sendTo(const std::string& address, int port, const void* bytes, std::uint32_t length)
{
    ServerLock lock(*this);
    if (!m_socket)
        return PRSocketFailed;
    SocketAddress to;
    parseAddress(address, to);
    to.port = static_cast<std::uint16_t>(port);
    // The one socket serves every peer, so the destination is set right before the send, under the
    // same lock.
    m_socket->setPeerAddress(to);
    return m_socket->send(bytes, length) ? PROk : PRSocketFailed;
}

// Sends what the caller has just written into m_sendStream. The caller holds m_serverLock and has
// called init on the stream, since the same buffer is used for every control packet.
bool NetServer::sendControl(const SocketAddress& to)
{
    if (!m_socket)
        return false;
    BitStream& stream = *m_sendStream;
    // A packet that could not be written in full is dropped, and the error is cleared so that it
    // does not cling to the shared stream.
    if (stream.hasError()) {
        stream.clearError();
        return false;
    }
    m_socket->setPeerAddress(to);
    return m_socket->send(m_sendBuffer.get(), (stream.getLength() + 7) / 8);
}

// --- receiving ------------------------------------------------------------------------

PRResult NetServer::receiveStep(int& id, const std::uint8_t*& bytes, std::uint32_t& length)
{
    // Repeated calls form one drain that ends with PRNoPacket. The caller should go on until then,
    // because only endTick clears the per-connection counts and drops flooding peers. The bytes
    // handed out lie in the connection's receive ring.
    bytes = nullptr;
    length = 0;
    if (!m_draining) {
        // A drain may take what a peer sends in the steps' time that passed
        // since the last one ended.
        m_draining = true;
        const std::uint32_t elapsed = getTime() - m_lastDrainEnd;
        // Elapsed time is rounded up to whole steps: if kStepMs were 20, then 50 ms would give (50
        // + 19) / 20 = 3 steps' worth of records. The clamp allows at least one step and keeps a
        // long stall from opening a huge drain.
        m_drainBudget = kRecordsPerTick * std::clamp<std::uint32_t>((elapsed + kStepMs - 1) / kStepMs, 1,
                                                                     kMaxStepsPerDrain);
    }
    // lower_bound resumes at the connection served last, or at the next higher id if that one is
    // gone.
    auto it = m_receiveCursor < 0 ? m_connections.begin() : m_connections.lower_bound(m_receiveCursor);
    for (; it != m_connections.end(); ++it) {
        NetConnection& connection = *it->second;
        // Each connection hands out a bounded number of records per drain;
        // the rest wait for the next one.
        if (connection.takenThisTick >= m_drainBudget)
            continue;
        const PRResult result = connection.nextMessageStream(bytes, length);
        if (result != PRNoPacket) {
            // Posted results use up the budget just as messages do.
            ++connection.takenThisTick;
            m_receiveCursor = it->first;
            id = it->first;
            return result;
        }
    }
    // Reached when no connection has a record left within its budget, even if some still have
    // records queued beyond it.
    m_receiveCursor = -1;
    endTick();
    return PRNoPacket;
}

// Ends a drain: clears the counts, notes the time from which the next budget is measured, and
// drops the connections that countArrival marked.
void NetServer::endTick()
{
    std::vector<int> flooding;
    for (auto& [id, connection] : m_connections) {
        connection->takenThisTick = 0;
        if (connection->flooding && connection->state == NetConnection::Connected)
            flooding.push_back(id);
    }
    m_draining = false;
    m_lastDrainEnd = getTime();
    for (int id : flooding) {
        NetConnection* connection = findConnection(id);
        // The flooding mark outlives the disconnect. Without this check the next drain would come
        // here again and discardReceived would throw away the posted end before the owner read it.
        if (!connection || isPendingRemoval(id))
            continue;
        QV_LOG << "Connection " << id << " (" << UdpSocket::addressToText(connection->peerAddress)
               << ") sent more than " << kRecordsPerTick << " messages a frame for " << kFloodWindowMs / kStepMs
               << " frames and was dropped";
        // What it queued is not read any more: its end comes next.
        connection->discardReceived();
        // postEnd queues its records behind what is there, so the queue was emptied first; the
        // other way round the end would be lost with the messages.
        disconnectLocked(id, PRRecvBufferOverflow, "too many messages", true);
    }
}

// Uses a fixed window that starts with the first packet after the old one has run out. Exactly
// kFloodLimit packets are still allowed and the next one sets the mark. A new window clears the
// count but not the mark.
void NetServer::countArrival(NetConnection& connection, std::uint32_t now)
{
    if (now - connection.floodWindowStart >= kFloodWindowMs) {
        connection.floodWindowStart = now;
        connection.floodWindowCount = 0;
    }
    if (++connection.floodWindowCount > kFloodLimit)
        connection.flooding = true;
}

PRResult NetServer::receive(int& id, void* buffer, std::uint32_t size, std::uint32_t& length)
{
    ServerLock lock(*this);
    const std::uint8_t* bytes = nullptr;
    const PRResult result = receiveStep(id, bytes, length);
    if (result == PROk) {
        // The record has already left the queue here, so a message that does not fit is gone and
        // the next call returns the one after it.
        if (!buffer || length > size) {
            length = 0;
            return PRInvalidParam;
        }
        std::copy(bytes, bytes + length, static_cast<std::uint8_t*>(buffer));
    }
    return result;
}

PRResult NetServer::receiveStream(int& id, BitStream& stream)
{
    ServerLock lock(*this);
    const std::uint8_t* bytes = nullptr;
    std::uint32_t length = 0;
    const PRResult result = receiveStep(id, bytes, length);
    if (result == PROk) {
        // Nothing is copied: the stream reads straight from the receive ring, so the caller must
        // be done with it before the ring comes round to that slot. For results other than PROk
        // the stream is left alone.
        stream.setReadBuffer(bytes, length);
        stream.setMode(BitStream::kModeRead);
    }
    return result;
}

// Does the thread's work, time-outs and reading, on the caller's thread. It reports no messages;
// those come from receive.
PRResult NetServer::update(int&)
{
    if (!m_isOpen)
        return PRNoPacket;
    ServerLock lock(*this);
    checkTimeouts(getTime());
    while (receivePass() == MoreWaiting) {
    }
    return PRNoPacket;
}

NetServer::ReceiveOutcome NetServer::receivePass()
{
    if (!m_socket || !m_receiveBuffer)
        return Drained;
    for (int i = 0; i < kMaxDatagramsPerPass; ++i) {
        SocketAddress from;
        const std::uint32_t length = m_socket->receiveFrom(m_receiveBuffer.get(), kMaxDatagramBytes, from);
        if (length == 0)
            return Drained;
        handleDatagram(m_receiveBuffer.get(), length, from);
    }
    // Says only that the cap was reached. Whether anything is left shows in the next pass.
    return MoreWaiting;
}

// Feeds one datagram through the same path as those from the socket. It is copied because
// m_receiveStream goes on pointing at the bytes after the call, when the caller's memory may be
// gone. The length check keeps the copy within the limit used for reads.
void NetServer::processDatagram(const std::uint8_t* bytes, std::uint32_t length, const SocketAddress& from)
{
    ServerLock lock(*this);
    if (!m_isOpen || !bytes || length == 0 || length > kMaxDatagramBytes)
        return;
    std::copy(bytes, bytes + length, m_receiveBuffer.get());
    handleDatagram(m_receiveBuffer.get(), length, from);
}

// Needs m_serverLock, since it works on the shared streams and the connection map. Each check lets
// fewer packets through: filter, header, request, id with address, then state; what fails one is
// dropped.
void NetServer::handleDatagram(const std::uint8_t* bytes, std::uint32_t length, const SocketAddress& from)
{
    // 1. The anti-cheat kit's own datagrams.
    if (m_filters.offer(bytes, length, from))
        return;
    // 2.
    m_receivedCount.fetch_add(1, std::memory_order_relaxed);
    BitStream& stream = *m_receiveStream;
    stream.setReadBuffer(bytes, length);
    stream.setMode(BitStream::kModeRead);
    int type = 0;
    int id = 0;
    if (!readPacketHeader(stream, type, id))
        return;
    const std::uint32_t now = getTime();
    // 3.
    if (type == PTUnused9)
        return;
    // Handled before the lookup because the sender has no connection yet; the id in its header is
    // not used.
    if (type == PTConnectionRequest) {
        handleConnectionRequest(from, now);
        return;
    }
    // An id counts only together with the address it belongs to. A packet with a known id from
    // elsewhere is dropped here, before it can refresh lastReceivedTime.
    NetConnection* connection = findConnection(id);
    if (!connection || !sameAddress(connection->peerAddress, from) || isPendingRemoval(id))
        return;
    // Whatever its type, a packet that gets this far shows the peer is alive, even if its body
    // turns out to be unreadable.
    connection->lastReceivedTime = now;
    // 4.
    if (type == PTConnectionAck) {
        // Only the first acknowledgement changes anything; repeats find the state already
        // Connected, so PRNewConnection is posted once.
        if (connection->state == NetConnection::Connecting) {
            connection->state = NetConnection::Connected;
            connection->connectionId = id;
            connection->lastReceivedTime = now;
            // postResult returns false if the queue had no room. announced then stays false, and
            // disconnectLocked posts no end for a connection the owner never heard of.
            connection->announced = connection->postResult(PRNewConnection, now);
        }
        return;
    }
    // 5.
    if (connection->state == NetConnection::Connecting) {
        // The packet itself is not read. Answering with the accept lets a peer that missed it
        // still complete the handshake.
        sendAccept(*connection);
        return;
    }
    if (connection->state != NetConnection::Connected)
        return;
    // 6.
    switch (type) {
    case PTDisconnect: {
        // The peer may send several copies, but postEnd acts once. The connection stays in the map
        // until disconnect is called for its id.
        const std::int32_t reason = static_cast<std::int32_t>(stream.readUInt(32));
        if (stream.hasError()) {
            stream.clearError();
            return;
        }
        connection->postEnd(reason, PRDisconnect, now);
        return;
    }
    case PTKeepAlive:
    case PTKeepAliveReply: {
        std::uint32_t sequence = 0;
        std::uint32_t ack = 0;
        std::uint32_t mask = 0;
        if (!readSequenceHeader(stream, sequence, ack, mask))
            return;
        const bool hasSent = stream.readBool();
        // In a keep-alive this is the peer's clock, echoed back unchanged. In a reply it is our
        // own clock from earlier, so it can be compared with now: sent at 1000 and back at 1080
        // means 80 ms.
        const std::uint32_t stamp = stream.readUInt(32);
        if (type == PTKeepAliveReply)
            stream.readUInt(32); // the replier's time
        if (stream.hasError()) {
            stream.clearError();
            return;
        }
        // Acknowledgements are checked before anything is applied; a stale
        // keep-alive is not answered.
        if (connection->acceptKeepAlive(hasSent, sequence, ack, mask, now) != PROk)
            return;
        if (type == PTKeepAlive) {
            BitStream& out = *m_sendStream;
            out.init(m_sendBuffer.get(), kDatagramBufferBytes);
            connection->writeKeepAliveReply(out, stamp, now);
            if (!sendControl(connection->peerAddress))
                connection->postResult(PRSocketFailed, now);
        } else {
            connection->recordRoundTrip(now, stamp);
        }
        return;
    }
    case PTData: {
        const PRResult result = connection->acceptData(stream, bytes, length, now);
        // Duplicates and stale packets do not count towards the flood limit. Overflows must, or a
        // peer that keeps the queue full would go unnoticed.
        if (result == PROk || result == PRRecvBufferOverflow)
            countArrival(*connection, now);
        return;
    }
    default:
        return; // 6 and 10 to 14 are not used
    }
}

// --- time-outs, disconnects -------------------------------------------------------------

void NetServer::checkTimeouts(std::uint32_t now)
{
    // Runs with m_serverLock held, from the thread and from update.
    if (!m_isOpen)
        return;
    // 1. Keep-alives.
    for (auto& [id, connection] : m_connections) {
        if (isPendingRemoval(id))
            continue;
        if (now - connection->lastKeepAliveTime > kKeepAliveInterval) {
            BitStream& out = *m_sendStream;
            out.init(m_sendBuffer.get(), kDatagramBufferBytes);
            connection->writeKeepAlive(out, now);
            sendControl(connection->peerAddress);
            // Set even if the send failed, so a failed keep-alive is not retried before the next
            // interval.
            connection->lastKeepAliveTime = now;
        }
    }
    // 2. Time-outs. A handshake has a deadline of its own, which nothing
    // the peer sends while connecting extends.
    std::vector<int> silentConnecting;
    for (auto& [id, connection] : m_connections) {
        if (isPendingRemoval(id) || connection->state == NetConnection::Free)
            continue;
        if (connection->state == NetConnection::Connecting && now - connection->handshakeStart > kHandshakeDeadline) {
            silentConnecting.push_back(id);
            continue;
        }
        // The sum is formed in 64 bits: in 32 bits, 4294967000 + 10000 would wrap to 9704 and a
        // peer just heard from would look silent.
        if (m_debugNetwork || static_cast<std::uint64_t>(connection->lastReceivedTime) + m_timeout >= now)
            continue;
        // A Connected one is not removed here: PRTimeOut is posted and the owner has to disconnect
        // it. Later passes come here again, but postEnd posts only once.
        if (connection->state == NetConnection::Connecting)
            silentConnecting.push_back(id);
        else
            connection->postEnd(0, PRTimeOut, now);
    }
    // These were never announced, so no end is posted for them and step 4 frees their ids in this
    // same pass.
    for (int id : silentConnecting)
        disconnectLocked(id, PRTimeOut, std::string(), true);
    // 3. Held slots.
    m_holdTimeLeft -= static_cast<std::int64_t>(now - m_lastTimeoutPass);
    // Time is measured from pass to pass, so passes from the thread and from update together count
    // each millisecond once.
    m_lastTimeoutPass = now;
    if (m_holdTimeLeft < 0)
        m_heldSlots = 0;
    // 4. Connections disconnected since the last pass go back to the pool;
    // one the server ended waits until its owner has read that end.
    std::vector<int> kept;
    for (int id : m_pendingRemoval) {
        auto it = m_connections.find(id);
        if (it == m_connections.end())
            continue;
        const NetConnection& ending = *it->second;
        // Waits only while records are unread and no longer than m_timeout. A connection the owner
        // disconnected itself goes back at once, unread records included.
        if (ending.endedByServer && ending.getReceiveCount() > 0 && now - ending.endedAt <= m_timeout) {
            kept.push_back(id);
            continue;
        }
        {
            // Reset before it joins the pool, so whoever takes it next finds it in its initial
            // state.
            core::CriticalSectionLock lock(m_poolLock);
            it->second->reset();
            m_pool.push_back(it->second);
        }
        m_freeIds.push_back(id);
        m_connections.erase(it);
    }
    // Entries may be gone, so the scan restarts at the lowest id. takenThisTick is untouched, so
    // no connection gets a second budget within the drain.
    m_receiveCursor = -1;
    m_pendingRemoval = std::move(kept);
}

PRResult NetServer::disconnect(int id, std::int32_t reason, const std::string& text)
{
    ServerLock lock(*this);
    return disconnectLocked(id, reason, text, false);
}

// Sends the notice and marks the id for removal. The map entry stays until checkTimeouts, so
// findConnection still returns it, but a second call for the same id fails.
PRResult NetServer::disconnectLocked(int id, std::int32_t reason, const std::string& text, bool byServer)
{
    NetConnection* connection = findConnection(id);
    if (!connection || isPendingRemoval(id))
        return PRFailed;
    // An owner that disconnects by itself needs no record of it, and one that was never told of
    // the connection must not see its end.
    if (byServer && connection->announced) {
        const std::uint32_t now = getTime();
        connection->postEnd(reason, PRDisconnect, now);
        connection->endedByServer = true;
        connection->endedAt = now;
    }
    // The pending check above lets a connection give its slot back only once.
    if (connection->usesReservedSlot)
        m_freeReservedSlots = std::min(m_freeReservedSlots + 1, m_reservedSlots);
    const std::string shown = text.substr(0, kMaxDisconnectText);
    BitStream& out = *m_sendStream;
    out.init(m_sendBuffer.get(), kDatagramBufferBytes);
    writePacketHeader(out, 0, PTDisconnect);
    const std::uint32_t r = static_cast<std::uint32_t>(reason);
    const std::uint32_t n = static_cast<std::uint32_t>(shown.size());
    out.writeBits(&r, 32);
    out.writeBits(&n, 16);
    for (char c : shown)
        out.writeBits(&c, 8);
    bool sent = true;
    // The notice is not sent again later, so several copies go out now against loss. sendControl
    // stands first in the expression so that one failure does not skip the remaining copies.
    for (int i = 0; i < kDisconnectCopies; ++i)
        sent = sendControl(connection->peerAddress) && sent;
    m_pendingRemoval.push_back(id);
    return sent ? PROk : PRSocketFailed;
}

// --- queries ------------------------------------------------------------------------------

NetConnection* NetServer::findConnection(int id)
{
    auto it = m_connections.find(id);
    return it == m_connections.end() ? nullptr : it->second;
}

bool NetServer::isPendingRemoval(int id) const
{
    return std::find(m_pendingRemoval.begin(), m_pendingRemoval.end(), id) != m_pendingRemoval.end();
}

// False means either an unknown id or no result waiting.
bool NetServer::popDelivery(int id, bool& delivered)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    return connection && connection->popDelivery(delivered);
}

// Includes connections still in their handshake and those awaiting removal.
int NetServer::getConnectionCount()
{
    ServerLock lock(*this);
    return static_cast<int>(m_connections.size());
}

void NetServer::setStatisticsEnabled(int id, bool on)
{
    ServerLock lock(*this);
    if (NetConnection* connection = findConnection(id))
        connection->setStatisticsEnabled(on);
}

bool NetServer::getStatisticsEnabled(int id)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    return connection && connection->getStatisticsEnabled();
}

bool NetServer::getConnectionStats(int id, ConnectionStats& out)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    return connection && connection->getStats(out);
}

// Also returns true, with 0, before any round trip has been measured.
bool NetServer::getLastRoundTrip(int id, std::uint32_t& ms)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    if (!connection)
        return false;
    ms = connection->getRoundTrip().last;
    return true;
}

bool NetServer::getConnectionAddressText(int id, std::string& text)
{
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    if (!connection)
        return false;
    text = UdpSocket::addressToText(connection->peerAddress);
    return true;
}

// An id of -1 asks for the server's own address, which is resolved anew on each call and before
// the lock is taken. 0 stands for an unknown id or a failed lookup.
std::uint32_t NetServer::getIpAddress(int id)
{
    if (id == -1) {
        SocketAddress own;
        if (m_boundAddressText.empty() || resolveHostAddresses(m_boundAddressText, own, nullptr) != kResolveOk)
            return 0;
        return UdpSocket::getAddressValue(own);
    }
    ServerLock lock(*this);
    NetConnection* connection = findConnection(id);
    return connection ? UdpSocket::getAddressValue(connection->peerAddress) : 0;
}

std::string NetServer::getAddressText()
{
    // Resolved once and kept for the life of the program.
    static std::string resolved;
    static bool done = false;
    if (!done) {
        SocketAddress own;
        // Returns without setting done, so a call made before open does not fix the error text for
        // good.
        if (m_boundAddressText.empty())
            return "(dns error)";
        // Set before the lookup, so a failed one is remembered too and not repeated.
        done = true;
        if (resolveHostAddresses(m_boundAddressText, own, nullptr) == kResolveOk) {
            char text[20];
            std::snprintf(text, sizeof text, "%d.%d.%d.%d", own.ip[0], own.ip[1], own.ip[2], own.ip[3]);
            resolved = text;
        } else {
            resolved = "(dns error)";
        }
    }
    return resolved;
}

bool NetServer::usesAntiCheat() const
{
    // Asked afresh on each call; without a service the answer is no.
    INetAntiCheat* antiCheat = netServices().antiCheat;
    return antiCheat && antiCheat->usesAntiCheat();
}

const std::string& NetServer::modDirectory()
{
    // Filled by open. The reference is into the server, so it must not be kept beyond the server's
    // life.
    return m_modDirectory;
}

} // namespace net
