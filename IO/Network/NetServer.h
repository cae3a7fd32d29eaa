#pragma once
// The server side of the game protocol: one UDP socket on the game port, a
// pool of connections indexed by 8-bit connection ids, the connection
// handshake with its admission rules (bans, anti-cheat kit, mod, game mode,
// passwords, versions, reserved and held slots), keep-alives and time-outs,
// and NetServerThread, which waits on the socket and receives every
// datagram as it arrives.
//
// The main thread drains received messages and connection results, sends
// the packets its connections built and pops delivery results. Every access
// to the connections, the pool, the socket and the control streams holds
// the server lock.

#include "Core/CriticalSection.h"
#include "Core/IRefCounted.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/PRResult.h"
#include "IO/Network/PacketFilterSet.h"
#include "IO/Network/PasswordGuessGuard.h"
#include "Platform/Socket.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace net {

class BitStream;
class NetServerThread;
class UdpSocket;

constexpr int kIdNetServer = 0x2b9243ff;

class NetServer : public core::RefCounted<core::IRefCounted> {
public:
    static constexpr int kDefaultPort = 17567;
    static constexpr int kDefaultMaxConnections = 64;
    static constexpr std::uint32_t kDefaultTimeout = 10000;
    static constexpr int kPoolSize = 64;
    static constexpr int kMaxIds = 256;
    static constexpr std::uint32_t kKeepAliveInterval = 3000;
    static constexpr std::uint32_t kResendWindow = 20;
    static constexpr std::uint32_t kHoldTime = 180000;
    static constexpr float kThreadWait = 3.0f;
    static constexpr int kDisconnectCopies = 3;
    // Datagrams one receive pass takes before it lets the lock go.
    static constexpr int kMaxDatagramsPerPass = 256;
    // The network thread reads up to this many datagrams without the lock,
    // then handles them under it: the longest the main thread waits for
    // the lock is one such batch, as the thread lets a waiting main thread
    // in first.
    static constexpr int kThreadBatch = 32;
    // Once it has read all that waited, the thread lets this many ms pass
    // before it reads again, so that it wakes once for what a few peers
    // sent rather than once for each datagram; it waits on the socket only
    // when nothing came meanwhile, and runs the time-out pass at most once
    // in kThreadTimeoutPassMs. Once a read fills the whole batch, the
    // thread reads on without the gather until a read finds the socket
    // empty: traffic that fast would overrun the socket's buffer during a
    // gather.
    static constexpr int kThreadGatherMs = 2;
    static constexpr std::uint32_t kThreadTimeoutPassMs = 10;
    // A connecting peer must acknowledge within this many ms of its
    // admission; nothing it sends meanwhile extends it.
    static constexpr std::uint32_t kHandshakeDeadline = 5000;
    // Connections from one address (0: no limit), and the per cent of the
    // slots that may be half-open (connecting) at once.
    static constexpr int kDefaultMaxPerAddress = 8;
    static constexpr int kDefaultHalfOpenPercent = 50;
    // While the half-open share is taken, a request makes the oldest
    // handshake give way once that one is this many ms old.
    static constexpr std::uint32_t kHalfOpenGraceTime = 1000;
    // Records the receive step hands out per connection in one drain (the
    // calls up to PRNoPacket) for each step's time (33 ms) since the last
    // drain ended: a server that fell behind takes what its peers sent
    // meanwhile. A peer is judged by its own sending, by the time its data
    // arrived: one that sends more than kRecordsPerTick a step over a whole
    // flood window is dropped with PRRecvBufferOverflow, however late the
    // server is in reading it.
    static constexpr std::uint32_t kRecordsPerTick = 16;
    static constexpr std::uint32_t kStepMs = 33;
    static constexpr std::uint32_t kMaxStepsPerDrain = 16;
    static constexpr std::uint32_t kFloodWindowMs = 2000;
    static constexpr std::uint32_t kFloodLimit = kRecordsPerTick * (kFloodWindowMs / kStepMs);

    NetServer();

    void* queryInterface(int interfaceId) override;

    // Opens the socket on "address:port" and starts the network thread.
    // The flag is not used.
    virtual PRResult open(const std::string& address, int port, bool flag);
    virtual void close();
    virtual PRResult sendStream(int id, const BitStream& stream, bool flag);
    virtual PRResult sendMessage(int id, const void* bytes, std::uint32_t length, bool flag);
    virtual PRResult flushConnection(int id);
    virtual PRResult flushAll();
    // The next message or result of any connection: PROk with a message,
    // a posted result (PRNewConnection, a reason then PRDisconnect,
    // PRTimeOut ...), or PRNoPacket once every connection is drained.
    virtual PRResult receive(int& id, void* buffer, std::uint32_t size, std::uint32_t& length);
    // The time-out pass and a receive pass on the calling thread.
    virtual PRResult update(int& id);
    virtual void setTimeout(std::uint32_t ms) { m_timeout = ms; }
    virtual std::uint32_t getTimeout() const { return m_timeout; }
    virtual void setNetworkVersion(std::uint32_t value) { m_networkVersion = value; }
    virtual std::uint32_t getNetworkVersion() const { return m_networkVersion; }
    // False for more than 32 characters.
    virtual bool setPassword(const std::string& password);
    // False for a key of more than 4 characters.
    virtual bool holdSlots(const std::string& key, int count);
    // False for more than 32 characters.
    virtual bool setReservedSlots(const std::string& password, int count);
    virtual const std::string& getPassword() const { return m_password; }
    // Stores n + 10 when that lies in 1..256.
    virtual void setMaxConnections(int n);
    virtual int getMaxConnections() const { return m_maxConnections; }
    // Connections one address may hold at once; 0 for no limit.
    void setMaxConnectionsPerAddress(int n) { m_maxPerAddress = n < 0 ? 0 : n; }
    int getMaxConnectionsPerAddress() const { return m_maxPerAddress; }
    // Per cent (1 to 100) of the slots that may be half-open at once.
    void setHalfOpenShare(int percent) { m_halfOpenPercent = percent < 1 ? 1 : (percent > 100 ? 100 : percent); }
    int getHalfOpenShare() const { return m_halfOpenPercent; }
    virtual bool popDelivery(int id, bool& delivered);
    virtual PRResult disconnect(int id, std::int32_t reason, const std::string& text);
    virtual int getConnectionCount();
    virtual std::uint32_t getTime() const;
    virtual std::uint32_t getMaxPacketSize() const { return kMaxDatagramBytes; }
    virtual float getLossSimulation();
    virtual void setLossSimulation(float x);
    virtual void setStatisticsEnabled(int id, bool on);
    virtual bool getStatisticsEnabled(int id);
    virtual bool getConnectionStats(int id, ConnectionStats& out);
    virtual bool getLastRoundTrip(int id, std::uint32_t& ms);
    virtual bool getConnectionAddressText(int id, std::string& text);
    // The peer's 32-bit address; for id -1 the server's own; 0 when unknown.
    virtual std::uint32_t getIpAddress(int id);
    // The server's own address without port, resolved once for the life of
    // the program; "(dns error)" when it cannot be resolved.
    virtual std::string getAddressText();

    // The receive step pointing the stream at the message bytes.
    PRResult receiveStream(int& id, BitStream& stream);
    // One datagram to "address" and port (the anti-cheat kit's packets).
    PRResult sendTo(const std::string& address, int port, const void* bytes, std::uint32_t length);
    PacketFilterSet& getFilters() { return m_filters; }

    // The port the socket is bound to (the system's choice when 0 was
    // asked), kDefaultPort before opening.
    int getPort() const { return m_port; }
    bool isOpen() const { return m_isOpen; }
    // Processes one datagram as the receive pass does, from the sender
    // given. Holds the server lock. For the fuzz target and benchmarks.
    void processDatagram(const std::uint8_t* bytes, std::uint32_t length, const SocketAddress& from);
    // Game datagrams received since opening.
    std::uint32_t getReceivedCount() const { return m_receivedCount.load(std::memory_order_relaxed); }

    // --- the network thread
    void threadRun();

protected:
    // Released through the reference count; the game server's tests script
    // its results in a subclass.
    ~NetServer() override;

private:

    enum ReceiveOutcome { MoreWaiting, Drained };
    // The server lock as the main thread takes it: the network thread sees
    // it waiting and leaves it the lock.
    class ServerLock;

    PRResult receiveStep(int& id, const std::uint8_t*& bytes, std::uint32_t& length);
    void checkTimeouts(std::uint32_t now);
    ReceiveOutcome receivePass();
    void handleDatagram(const std::uint8_t* bytes, std::uint32_t length, const SocketAddress& from);
    void handleConnectionRequest(const SocketAddress& from, std::uint32_t now);
    void refuse(const SocketAddress& to, std::int32_t reason, bool withMod);
    void sendAccept(NetConnection& connection);
    bool sendControl(const SocketAddress& to);
    // byServer: the server ends the connection on its own, so an owner that
    // knows of it is told (the reason, then PRDisconnect) before its id is
    // reused.
    PRResult disconnectLocked(int id, std::int32_t reason, const std::string& text, bool byServer);
    bool admissionRefusal(const SocketAddress& from, std::uint32_t now, std::int32_t& reason);
    void endTick();
    // Counts a data packet of the peer, by its arrival, against the flood
    // guard.
    void countArrival(NetConnection& connection, std::uint32_t now);
    NetConnection* findConnection(int id);
    bool isPendingRemoval(int id) const;
    bool startThread();
    void stopThread();
    bool usesAntiCheat() const;
    const std::string& modDirectory();

    std::map<int, NetConnection*> m_connections;
    int m_receiveCursor = -1; // id the receive step continues from; -1 the first
    // Records each connection may take in the current drain (set as it
    // begins), and when the last drain ended (server clock, ms).
    std::uint32_t m_drainBudget = kRecordsPerTick;
    std::uint32_t m_lastDrainEnd = 0;
    bool m_draining = false;
    std::deque<int> m_freeIds;
    std::vector<int> m_pendingRemoval;
    int m_maxConnections = kDefaultMaxConnections;
    int m_maxPerAddress = kDefaultMaxPerAddress;
    int m_halfOpenPercent = kDefaultHalfOpenPercent;

    std::uint32_t m_receiveLength = 0;
    std::unique_ptr<std::uint8_t[]> m_receiveBuffer;
    std::unique_ptr<std::uint8_t[]> m_sendBuffer;
    std::unique_ptr<BitStream> m_sendStream;
    std::unique_ptr<BitStream> m_receiveStream;
    int m_port = kDefaultPort;
    UdpSocket* m_socket = nullptr;
    bool m_isOpen = false;
    bool m_isClosing = false;
    std::string m_password;
    std::uint32_t m_networkVersion = 0;
    std::uint32_t m_timeout = kDefaultTimeout;
    std::string m_boundAddressText;
    std::string m_key;
    int m_heldSlots = 0;
    std::int64_t m_holdTimeLeft = 0;
    std::string m_reservedPassword;
    // Wrong passwords per address (connection requests of a passworded
    // server).
    PasswordGuessGuard m_passwordGuesses;
    int m_reservedSlots = 0;
    int m_freeReservedSlots = 0;
    std::int64_t m_clockStart = 0;
    std::atomic<std::uint32_t> m_receivedCount{0};
    NetServerThread* m_thread = nullptr;
    core::CriticalSection m_serverLock;
    std::atomic<int> m_lockWaiters{0};
    // The network thread's batch: kThreadBatch slots over buffers of
    // kDatagramBufferBytes each, and the socket list it waits on.
    std::unique_ptr<std::uint8_t[]> m_batchBytes;
    std::unique_ptr<platform::DatagramSlot[]> m_batch;
    std::vector<UdpSocket*> m_waitSockets;
    core::CriticalSection m_stopLock;
    bool m_stopRequested = false;
    std::uint32_t m_lastTimeoutPass = 0;
    std::uint32_t m_lastThreadTimeoutPass = 0;
    bool m_debugNetwork = false;
    core::CriticalSection m_poolLock;
    std::vector<std::unique_ptr<NetConnection>> m_poolStorage;
    std::vector<NetConnection*> m_pool;
    PacketFilterSet m_filters;
    std::string m_modDirectory;
};

} // namespace net
