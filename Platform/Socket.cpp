#include "Platform/Socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

sockaddr_in toNative(const SocketAddress& address)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = htons(address.port);
    std::memcpy(&native.sin_addr.s_addr, address.ip.data(), 4);
    return native;
}

SocketAddress fromNative(const sockaddr_in& native)
{
    SocketAddress address;
    std::memcpy(address.ip.data(), &native.sin_addr.s_addr, 4);
    address.port = ntohs(native.sin_port);
    return address;
}

// Nothing can be done on the socket right now; try again later.
bool wouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

int openUdpSocket()
{
    const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    return s < 0 ? kNoSocket : s;
}

void closeSocket(int socket)
{
    if (socket >= 0)
        ::close(socket);
}

bool bindSocket(int socket, const SocketAddress& address)
{
    const sockaddr_in native = toNative(address);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0;
}

bool getSocketAddress(int socket, SocketAddress& address)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&native), &length) != 0 || native.sin_family != AF_INET)
        return false;
    address = fromNative(native);
    return true;
}

bool setSocketBlocking(int socket, bool blocking)
{
    const int flags = ::fcntl(socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    const int wanted = blocking ? (flags & ~O_NONBLOCK) : (flags | O_NONBLOCK);
    return wanted == flags || ::fcntl(socket, F_SETFL, wanted) == 0;
}

bool setSocketBroadcast(int socket, bool on)
{
    const int value = on ? 1 : 0;
    return ::setsockopt(socket, SOL_SOCKET, SO_BROADCAST, &value, sizeof value) == 0;
}

SendStatus sendDatagram(int socket, const SocketAddress& to, const void* data, std::size_t length)
{
    if (socket < 0)
        return SendStatus::Failed;
    const sockaddr_in native = toNative(to);
    for (;;) {
        const ssize_t sent = ::sendto(socket, data, length, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&native),
                                      sizeof native);
        if (sent >= 0)
            return SendStatus::Sent;
        if (wouldBlock(errno))
            return SendStatus::Transient;
        switch (errno) {
        case EINTR:
            continue;
        case ENOBUFS:
        case ENOMEM:
        case ECONNREFUSED: // an earlier datagram's ICMP answer
        case EHOSTUNREACH:
        case ENETUNREACH:
        case ENETDOWN:
        case EPERM: // a packet filter dropped it
            return SendStatus::Transient;
        default:
            return SendStatus::Failed;
        }
    }
}

ReceiveStatus receiveDatagram(int socket, void* buffer, std::size_t size, std::size_t& length, SocketAddress* from)
{
    length = 0;
    if (socket < 0)
        return ReceiveStatus::Failed;
    for (;;) {
        sockaddr_in native{};
        socklen_t nativeLength = sizeof native;
        // MSG_TRUNC makes the call report the datagram's real size.
        const ssize_t received = ::recvfrom(socket, buffer, size, MSG_TRUNC,
                                            reinterpret_cast<sockaddr*>(&native), &nativeLength);
        if (received < 0) {
            if (wouldBlock(errno))
                return ReceiveStatus::Empty;
            // EINTR, or an ICMP answer to an earlier send: nothing to read yet.
            if (errno == EINTR || errno == ECONNREFUSED)
                continue;
            return ReceiveStatus::Failed;
        }
        if (static_cast<std::size_t>(received) > size)
            return ReceiveStatus::Truncated;
        if (received == 0)
            return ReceiveStatus::Empty;
        if (from)
            *from = fromNative(native);
        length = static_cast<std::size_t>(received);
        return ReceiveStatus::Datagram;
    }
}

int waitReadable(const int* sockets, std::size_t count, int timeoutMilliseconds)
{
    std::vector<pollfd> fds;
    fds.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (sockets[i] < 0)
            continue;
        bool seen = false;
        for (const pollfd& p : fds)
            seen = seen || p.fd == sockets[i];
        if (!seen)
            fds.push_back(pollfd{sockets[i], POLLIN, 0});
    }
    for (;;) {
        const int result = ::poll(fds.data(), fds.size(), timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
        if (result < 0 && errno == EINTR)
            continue;
        return result;
    }
}

void interruptSocketWaits(int socket)
{
    if (socket >= 0)
        ::shutdown(socket, SHUT_RD); // also wakes pollers of an unconnected datagram socket
}

std::string hostName()
{
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return std::string();
    return std::string(name);
}

bool parseIpv4(const std::string& text, std::array<std::uint8_t, 4>& ip)
{
    in_addr address{};
    if (::inet_aton(text.c_str(), &address) == 0)
        return false;
    std::memcpy(ip.data(), &address.s_addr, 4);
    return true;
}

bool resolveHostIpv4(const std::string& name, std::vector<std::array<std::uint8_t, 4>>& out)
{
    out.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.empty() ? nullptr : name.c_str(), nullptr, &hints, &list) != 0)
        return false;
    for (addrinfo* entry = list; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(sockaddr_in))
            continue;
        std::array<std::uint8_t, 4> ip{};
        std::memcpy(ip.data(), &reinterpret_cast<const sockaddr_in*>(entry->ai_addr)->sin_addr.s_addr, 4);
        bool seen = false;
        for (const auto& known : out)
            seen = seen || known == ip;
        if (!seen)
            out.push_back(ip);
    }
    ::freeaddrinfo(list);
    return !out.empty();
}

bool localInterfaceAddresses(std::vector<SocketAddress>& out)
{
    out.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        out.push_back(fromNative(*reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)));
    }
    ::freeifaddrs(list);
    return true;
}

} // namespace platform
