/*
 * Opens, connects and serves TCP connections over IPv4 without blocking in the transfers, and
 * reports each step as a StreamStatus. A client calls openTcpSocket, then startTcpConnect, and on
 * WouldBlock waitTcpConnect until it gives Done or Failed. A server takes connections from
 * openLoopbackTcpListener through acceptTcp. Both ends then use sendTcp and receiveTcp, where
 * WouldBlock means to try again later. The caller owns every descriptor returned.
 */
#include "Platform/TcpSocket.h"

#include "Platform/NativeSocketAddress.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

// A connect under way counts as "not yet": EINPROGRESS when it has just begun, EALREADY when
// connect is called again before it ends.
bool tcpWouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINPROGRESS || error == ETIMEDOUT ||
           error == EALREADY;
}

// Polls one socket for the events; > 0 ready, 0 not yet, < 0 error.
int tcpPoll(int socket, short events, int timeoutMilliseconds, short& revents)
{
    pollfd fd{socket, events, 0};
    for (;;) {
        const int result = ::poll(&fd, 1, timeoutMilliseconds);
        if (result < 0 && errno == EINTR)
            continue;
        revents = fd.revents;
        return result;
    }
}

} // namespace

int openTcpSocket()
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
    return s < 0 ? kNoSocket : s;
}

StreamStatus startTcpConnect(int socket, const SocketAddress& to)
{
    if (socket < 0)
        return StreamStatus::Failed;
    const sockaddr_in native = toNative(to);
    for (;;) {
        if (::connect(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0)
            return StreamStatus::Done;
        if (errno == EINTR)
            continue;
        return tcpWouldBlock(errno) ? StreamStatus::WouldBlock : StreamStatus::Failed;
    }
}

StreamStatus waitTcpConnect(int socket, int timeoutMilliseconds)
{
    if (socket < 0)
        return StreamStatus::Failed;
    short revents = 0;
    const int ready = tcpPoll(socket, POLLOUT, timeoutMilliseconds, revents);
    if (ready < 0)
        return StreamStatus::Failed;
    if (ready == 0)
        return StreamStatus::WouldBlock;
    // A socket becomes writable when its connect fails, too, so readiness alone proves nothing;
    // SO_ERROR holds the outcome.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        return StreamStatus::Failed;
    return (revents & (POLLERR | POLLHUP)) ? StreamStatus::Failed : StreamStatus::Done;
}

StreamStatus sendTcp(int socket, const void* data, std::size_t length, std::size_t& sent)
{
    sent = 0;
    if (socket < 0)
        return StreamStatus::Failed;
    for (;;) {
        const ssize_t n = ::send(socket, data, length, MSG_NOSIGNAL);
        if (n >= 0) {
            // May be less than length: if 400 of 1000 bytes were taken, the caller has to send the
            // other 600 itself.
            sent = static_cast<std::size_t>(n);
            return StreamStatus::Done;
        }
        if (errno == EINTR)
            continue;
        return tcpWouldBlock(errno) ? StreamStatus::WouldBlock : StreamStatus::Failed;
    }
}

StreamStatus receiveTcp(int socket, void* buffer, std::size_t size, std::size_t& received)
{
    received = 0;
    if (socket < 0)
        return StreamStatus::Failed;
    for (;;) {
        const ssize_t n = ::recv(socket, buffer, size, 0);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return StreamStatus::Done;
        }
        // For a stream, 0 bytes means that the peer has ended its side, except when no bytes were
        // asked for.
        if (n == 0)
            return size == 0 ? StreamStatus::Done : StreamStatus::Closed;
        if (errno == EINTR)
            continue;
        return tcpWouldBlock(errno) ? StreamStatus::WouldBlock : StreamStatus::Failed;
    }
}

int openLoopbackTcpListener(std::uint16_t port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (s < 0)
        return kNoSocket;
    // Lets the port be bound again while old connections on it are still in TIME_WAIT.
    const int on = 1;
    ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    SocketAddress address;
    // Bound to the loopback address, so only programs on this machine can connect.
    address.ip = {127, 0, 0, 1};
    address.port = port;
    const sockaddr_in native = toNative(address);
    if (::bind(s, reinterpret_cast<const sockaddr*>(&native), sizeof native) != 0 || ::listen(s, 8) != 0) {
        ::close(s);
        return kNoSocket;
    }
    return s;
}

int acceptTcp(int listener, int timeoutMilliseconds)
{
    if (listener < 0)
        return kNoSocket;
    short revents = 0;
    // A time-out and an error both give kNoSocket; the caller cannot tell them apart.
    if (tcpPoll(listener, POLLIN, timeoutMilliseconds, revents) <= 0)
        return kNoSocket;
    // Accepted sockets do not inherit the listener's flags on Linux, so non-blocking mode and
    // close-on-exec are requested here.
    const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    return s < 0 ? kNoSocket : s;
}

} // namespace platform
