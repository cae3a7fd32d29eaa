/*
 * Wraps one datagram handle that the object owns from open until close or destruction. The socket
 * must be opened before it is bound or its modes are set. Outgoing data goes to the broadcast
 * address or the remembered peer, depending on one flag. Single receives share one loop and differ
 * in where the sender is stored, which may be the peer address that sending uses; the batch
 * receive filters and compacts slots instead. The free functions at the end turn text into
 * addresses and back, with or without a name lookup.
 */
#include "IO/Network/UdpSocket.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace net {

namespace {

// A receive pass gives up on a run of oversized datagrams after this many,
// so one flood cannot hold the caller.
constexpr int kMaxOversizeInARow = 64;

} // namespace

UdpSocket::UdpSocket() = default;

UdpSocket::~UdpSocket()
{
    close();
}

void UdpSocket::close()
{
    // Resetting the handle makes a second close harmless, which matters because both open and the
    // destructor call this.
    if (m_handle != platform::kNoSocket) {
        platform::closeSocket(m_handle);
        m_handle = platform::kNoSocket;
    }
}

bool UdpSocket::send(const void* bytes, std::uint32_t length)
{
    if (m_handle == platform::kNoSocket)
        return false;
    // Counted before the loss simulation, so a datagram dropped on purpose still raises the sent
    // count.
    ++m_sentCount;
    // At 75 per cent, a draw above 0.75 drops the datagram. At 100 or more no random number is
    // drawn, so the generator's state doesn't advance.
    if (m_lossSimulation < 100.0f && m_lossRandom.unit() > m_lossSimulation * 0.01f)
        return true; // dropped on purpose
    const SocketAddress& to = m_broadcasting ? m_broadcastAddress : m_peerAddress;
    return platform::sendDatagram(m_handle, to, bytes, length) != platform::SendStatus::Failed;
}

std::uint32_t UdpSocket::receiveFrom(void* buffer, std::uint32_t size)
{
    // Overwrites the peer, so later sends answer whoever wrote last, unless broadcasting is on:
    // this leaves that flag alone.
    return receiveOne(buffer, size, &m_peerAddress);
}

std::uint32_t UdpSocket::receiveFrom(void* buffer, std::uint32_t size, SocketAddress& sender)
{
    return receiveOne(buffer, size, &sender);
}

std::uint32_t UdpSocket::receive(void* buffer, std::uint32_t size)
{
    return receiveOne(buffer, size, nullptr);
}

std::uint32_t UdpSocket::receiveOne(void* buffer, std::uint32_t size, SocketAddress* sender)
{
    // An oversized datagram is counted and the next one is read into the same buffer. After 64 in
    // a row the result is 0, although more may still be waiting. An empty datagram also gives 0,
    // but its sender is stored.
    for (int attempt = 0; attempt < kMaxOversizeInARow; ++attempt) {
        std::size_t length = 0;
        SocketAddress from;
        switch (platform::receiveDatagram(m_handle, buffer, size, length, &from)) {
        case platform::ReceiveStatus::Datagram:
            if (sender)
                *sender = from;
            return static_cast<std::uint32_t>(length);
        case platform::ReceiveStatus::Truncated:
            m_oversizeCount.fetch_add(1, std::memory_order_relaxed);
            continue;
        default:
            return 0;
        }
    }
    return 0;
}

std::uint32_t UdpSocket::receiveBatch(platform::DatagramSlot* slots, std::uint32_t count, std::uint32_t* taken)
{
    const int received = platform::receiveDatagrams(m_handle, slots, count);
    // A negative result from the platform becomes zero, so the unsigned loop below doesn't run.
    const std::uint32_t total = received > 0 ? static_cast<std::uint32_t>(received) : 0;
    if (taken)
        *taken = total;
    // Kept datagrams move to the front in arrival order. If slot 1 of three is dropped, slot 2's
    // datagram moves into slot 1 and the result is 2, while taken is 3.
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < total; ++i) {
        platform::DatagramSlot& slot = slots[i];
        if (slot.status == platform::ReceiveStatus::Truncated) {
            m_oversizeCount.fetch_add(1, std::memory_order_relaxed);
            continue;
        }
        if (slot.status != platform::ReceiveStatus::Datagram || slot.length == 0)
            continue;
        if (kept != i) {
            // The dropped slot's buffer moves back so that no bytes are copied.
            platform::DatagramSlot& gap = slots[kept];
            // Swapping rather than overwriting leaves each buffer in exactly one slot, so the
            // array can be used for the next batch. The size goes along because it is the capacity
            // of that buffer.
            std::swap(gap.buffer, slot.buffer);
            std::swap(gap.size, slot.size);
            gap.length = slot.length;
            gap.from = slot.from;
            gap.status = slot.status;
        }
        ++kept;
    }
    return kept;
}

bool UdpSocket::setBroadcast(std::uint16_t port)
{
    if (!platform::setSocketBroadcast(m_handle, port != 0)) {
        m_broadcasting = false;
        return false;
    }
    if (port != 0) {
        // The limited broadcast address reaches hosts on the local network and is not forwarded by
        // routers.
        m_broadcastAddress.ip = {255, 255, 255, 255};
        m_broadcastAddress.port = port;
        m_broadcasting = true;
    } else {
        m_broadcasting = false;
    }
    return true;
}

void UdpSocket::setPeerAddress(const SocketAddress& address)
{
    m_peerAddress = address;
    // Clears just the flag that send looks at; the socket's own broadcast option stays as it was.
    m_broadcasting = false;
}

void UdpSocket::getProperties(SocketProperties& out) const
{
    out = SocketProperties{{1, 1448, 1064, 28, 1}};
}

bool UdpSocket::setBlocking(bool blocking)
{
    // The flag changes after the system accepts the mode, so a failed call leaves isBlocking
    // reporting the previous one.
    if (!platform::setSocketBlocking(m_handle, blocking))
        return false;
    m_blocking = blocking;
    return true;
}

std::uint32_t UdpSocket::getAddressValue(const SocketAddress& address)
{
    return static_cast<std::uint32_t>(address.ip[0]) | static_cast<std::uint32_t>(address.ip[1]) << 8 |
           static_cast<std::uint32_t>(address.ip[2]) << 16 | static_cast<std::uint32_t>(address.ip[3]) << 24;
}

std::string UdpSocket::addressToText(const SocketAddress& address)
{
    return formatAddress(address);
}

bool UdpSocket::getLocalAddresses(std::vector<SocketAddress>& out) const
{
    platform::localInterfaceAddresses(out);
    return !out.empty();
}

bool UdpSocket::open()
{
    // Reopening must release the earlier handle first, or it would leak. A new system socket
    // starts out blocking, hence the flag below.
    close();
    m_handle = platform::openUdpSocket();
    m_blocking = true;
    return m_handle != platform::kNoSocket;
}

bool UdpSocket::bind(const SocketAddress& address)
{
    return m_handle != platform::kNoSocket && platform::bindSocket(m_handle, address);
}

bool UdpSocket::getBoundAddress(SocketAddress& out) const
{
    return m_handle != platform::kNoSocket && platform::getSocketAddress(m_handle, out);
}

// --- address helpers ---------------------------------------------------------------

std::string formatAddress(const SocketAddress& address)
{
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d.%d:%d", address.ip[0], address.ip[1], address.ip[2], address.ip[3],
                  address.port);
    return text;
}

void splitHostPort(const std::string& text, std::string& host, std::uint16_t& port)
{
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos) {
        host = text;
        port = 0;
        return;
    }
    host = text.substr(0, colon);
    // atoi stops at the first character that is not a digit and gives 0 for no digits, so "host:"
    // yields port 0.
    port = static_cast<std::uint16_t>(std::atoi(text.c_str() + colon + 1));
}

void parseAddress(const std::string& text, SocketAddress& address)
{
    std::string host;
    splitHostPort(text, host, address.port);
    if (host.empty())
        address.ip = {0, 0, 0, 0};
    else if (!platform::parseIpv4(host, address.ip))
        address.ip = {255, 255, 255, 255};
}

int resolveHostAddresses(const std::string& text, SocketAddress& address, std::vector<SocketAddress>* more)
{
    std::string host;
    std::uint16_t port = 0;
    splitHostPort(text, host, port);
    std::array<std::uint8_t, 4> ip{};
    if (!host.empty() && platform::parseIpv4(host, ip)) {
        // The longest plain dotted address has 15 characters. Longer text that still parses is
        // refused, and the caller's address stays unchanged.
        if (host.size() >= 16)
            return kResolveTooLong;
        address.ip = ip;
        address.port = port;
        return kResolveOk;
    }
    std::vector<std::array<std::uint8_t, 4>> found;
    if (!platform::resolveHostIpv4(host.empty() ? platform::hostName() : host, found)) {
        // Unlike the refusal above, a failed lookup resets the caller's address.
        address = SocketAddress{};
        return kResolveLookupFailed;
    }
    address.ip = found[0];
    address.port = port;
    if (more) {
        // The remaining addresses all get the same port and are appended, so entries already in
        // the list stay.
        for (std::size_t i = 1; i < found.size(); ++i)
            more->push_back(SocketAddress{found[i], port});
    }
    return kResolveOk;
}

bool sameAddress(const SocketAddress& a, const SocketAddress& b)
{
    return a.ip == b.ip && a.port == b.port;
}

// Ignores the port, so two sockets on one machine count as the same host.
bool sameHost(const SocketAddress& a, const SocketAddress& b)
{
    return a.ip == b.ip;
}

} // namespace net
