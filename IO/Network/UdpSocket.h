#pragma once
// One IPv4 datagram socket with a remembered peer address and an optional
// broadcast destination, and the address helpers of the network layer.

#include "Core/Math/Random.h"
#include "Platform/Socket.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace net {

using SocketAddress = platform::SocketAddress;

// The fixed properties record of a socket; no operation reads its values.
struct SocketProperties {
    std::int32_t values[5] = {};
};

class UdpSocket {
public:
    UdpSocket();
    // Closes the handle.
    virtual ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    // Closes the handle when open.
    virtual void close();
    // Sends one datagram to the broadcast address when broadcasting, else to
    // the peer, and counts it. A send the system has no room for right now
    // counts as sent and lost (the acknowledgements recover it). False only
    // when there is no usable socket. The loss simulation drops datagrams
    // here on purpose.
    virtual bool send(const void* bytes, std::uint32_t length);
    // Receives one datagram into the buffer and remembers its sender as the
    // peer. The byte count, or 0 when nothing is waiting or on an error.
    // Datagrams larger than the buffer are dropped and counted, never handed
    // on cut short.
    virtual std::uint32_t receiveFrom(void* buffer, std::uint32_t size);
    // The same without taking the sender.
    virtual std::uint32_t receive(void* buffer, std::uint32_t size);
    // The same handing the sender to the caller: leaves the peer address
    // alone, so one thread can receive while another sends.
    std::uint32_t receiveFrom(void* buffer, std::uint32_t size, SocketAddress& sender);
    // Takes every datagram that waits, up to count, off the socket in
    // arrival order, with one system call where the platform has one; never
    // waits. Each kept datagram lies in slots[i].buffer with its length and
    // sender, for i below the result. Empty datagrams and ones larger than
    // their slot are dropped (the large ones counted); the slots' buffers
    // may be exchanged among them to close the gaps. taken (when given)
    // receives how many were taken off the socket, kept or dropped: count
    // when more may wait. Leaves the peer address alone.
    std::uint32_t receiveBatch(platform::DatagramSlot* slots, std::uint32_t count, std::uint32_t* taken = nullptr);
    // SO_BROADCAST on for a non-zero port (sends then go to
    // 255.255.255.255:port), off for 0. On failure broadcasting is off and
    // the result false.
    virtual bool setBroadcast(std::uint16_t port);
    // The destination of send; stops broadcasting.
    virtual void setPeerAddress(const SocketAddress& address);
    virtual const SocketAddress& getPeerAddress() const { return m_peerAddress; }
    virtual void getProperties(SocketProperties& out) const;
    virtual bool isBlocking() const { return m_blocking; }
    virtual bool setBlocking(bool blocking);

    // The 32-bit address field (the four address bytes in network order, as
    // they lie in memory).
    static std::uint32_t getAddressValue(const SocketAddress& address);
    static std::string addressToText(const SocketAddress& address);

    // The addresses of every interface except loopback ones; true when the
    // list is not empty.
    bool getLocalAddresses(std::vector<SocketAddress>& out) const;

    // --- creation (the socket factory)
    bool open();
    bool bind(const SocketAddress& address);
    bool isOpen() const { return m_handle != platform::kNoSocket; }
    int getHandle() const { return m_handle; }
    // The address the socket is bound to.
    bool getBoundAddress(SocketAddress& out) const;

    // Per cent of outgoing datagrams that get through: 100 sends all.
    float getLossSimulation() const { return m_lossSimulation; }
    void setLossSimulation(float percent) { m_lossSimulation = percent; }
    void seedLossSimulation(std::int32_t seed) { m_lossRandom.setState(seed); }

    std::uint32_t getSentCount() const { return m_sentCount; }
    // Datagrams dropped because they did not fit the receive buffer.
    std::uint32_t getOversizeCount() const { return m_oversizeCount.load(std::memory_order_relaxed); }

private:
    std::uint32_t receiveOne(void* buffer, std::uint32_t size, SocketAddress* sender);

    int m_handle = platform::kNoSocket;
    SocketAddress m_broadcastAddress;
    bool m_broadcasting = false;
    SocketAddress m_peerAddress;
    bool m_blocking = true;
    float m_lossSimulation = 100.0f;
    math::RandomGenerator m_lossRandom{1};
    std::uint32_t m_sentCount = 0;
    std::atomic<std::uint32_t> m_oversizeCount{0};
};

// "a.b.c.d:port".
std::string formatAddress(const SocketAddress& address);
// The last ':' separates host and port (a decimal number, 0 when there is
// no ':').
void splitHostPort(const std::string& text, std::string& host, std::uint16_t& port);
// Host as dotted text (0.0.0.0 for an empty host, 255.255.255.255 for text
// that is not an address) and the port.
void parseAddress(const std::string& text, SocketAddress& address);
// Results of resolveHostAddresses.
constexpr int kResolveOk = 0;
constexpr int kResolveLookupFailed = 1;
constexpr int kResolveTooLong = 2;
// Resolves "host:port": a dotted address directly, a name (or the empty
// host, meaning this machine) through the name service; the first address
// goes to address, the others to more when given.
int resolveHostAddresses(const std::string& text, SocketAddress& address, std::vector<SocketAddress>* more);
bool sameAddress(const SocketAddress& a, const SocketAddress& b);
bool sameHost(const SocketAddress& a, const SocketAddress& b);

} // namespace net
