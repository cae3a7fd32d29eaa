/*
 * Wraps the system's IPv4 datagram calls, waits and name lookups, turning errno values into a few
 * outcomes a caller can act on. Addresses cross the boundary through toNative and fromNative, so
 * callers handle only SocketAddress. A socket is a plain descriptor owned by the caller, from
 * openUdpSocket until closeSocket. Calls interrupted by a signal are repeated here and not
 * reported. The one piece of state kept between calls is a flag in the batch receive that
 * remembers a missing system call.
 */
#include "Platform/Socket.h"

#include "Platform/NativeSocketAddress.h"

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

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

// Binding to port 0 lets the system choose a free port; getSocketAddress then tells which one it
// took.
bool bindSocket(int socket, const SocketAddress& address)
{
    const sockaddr_in native = toNative(address);
    return ::bind(socket, reinterpret_cast<const sockaddr*>(&native), sizeof native) == 0;
}

bool getSocketAddress(int socket, SocketAddress& address)
{
    sockaddr_in native{};
    socklen_t length = sizeof native;
    // The family is checked before the conversion, so a socket of another family gives false and
    // leaves address as it was.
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
    // Only the O_NONBLOCK bit changes and the other status flags are kept. When the mode is
    // already right, the second system call is skipped.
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
    // The loop repeats only after EINTR: the continue inside the switch applies to this loop.
    // Transient means that this datagram was not sent but the socket remains usable, so a caller
    // may go on sending; nothing is queued here for a later attempt.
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

// length is 0 and from is untouched unless the result is Datagram. An empty datagram is taken off
// the socket but reported as Empty, whereas receiveDatagrams reports it as a Datagram of length 0.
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
        // With a buffer of 1400 bytes and a datagram of 1500, received is 1500. The rest of the
        // datagram is already gone by then, so it cannot be read again with a larger buffer.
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

namespace {

// Datagrams one recvmmsg call takes at most; a larger batch takes several.
constexpr std::size_t kBatchChunk = 64;

// The one-at-a-time form: a recvfrom per datagram.
int receiveDatagramsOneByOne(int socket, DatagramSlot* slots, std::size_t count)
{
    std::size_t filled = 0;
    while (filled < count) {
        DatagramSlot& slot = slots[filled];
        sockaddr_in native{};
        socklen_t nativeLength = sizeof native;
        const ssize_t received = ::recvfrom(socket, slot.buffer, slot.size, MSG_TRUNC | MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&native), &nativeLength);
        if (received < 0) {
            // The failed call has consumed the pending ICMP error, so the next one reaches the
            // datagrams behind it.
            if (errno == EINTR || errno == ECONNREFUSED)
                continue;
            if (wouldBlock(errno))
                break;
            // Datagrams already in slots are off the socket and would be lost behind a -1, so they
            // are reported first.
            return filled > 0 ? static_cast<int>(filled) : -1;
        }
        // A truncated datagram uses up a slot as well, with its real size in length; the caller
        // has to look at status before using the buffer.
        slot.length = static_cast<std::size_t>(received);
        slot.from = fromNative(native);
        slot.status = slot.length > slot.size ? ReceiveStatus::Truncated : ReceiveStatus::Datagram;
        ++filled;
    }
    return static_cast<int>(filled);
}

} // namespace

int receiveDatagrams(int socket, DatagramSlot* slots, std::size_t count)
{
    if (socket < 0)
        return -1;
    if (!slots || count == 0)
        return 0;
    // Set once the system turns recvmmsg down (a kernel without it).
    static std::atomic<bool> oneByOne{false};
    // Relaxed order is enough, since the flag guards no other data: a thread that still reads
    // false merely makes one more refused recvmmsg call and then falls back itself.
    if (oneByOne.load(std::memory_order_relaxed))
        return receiveDatagramsOneByOne(socket, slots, count);
    mmsghdr headers[kBatchChunk];
    iovec vectors[kBatchChunk];
    sockaddr_in senders[kBatchChunk];
    std::size_t filled = 0;
    while (filled < count) {
        // A count of 150 is taken in passes of 64, 64 and 22, which keeps the arrays on the stack
        // at a fixed size.
        const std::size_t chunk = std::min(kBatchChunk, count - filled);
        for (std::size_t i = 0; i < chunk; ++i) {
            DatagramSlot& slot = slots[filled + i];
            vectors[i] = iovec{slot.buffer, slot.size};
            // The kernel writes sender, address length and flags into these structures, so they
            // are set up afresh on each pass, pointing at the next unfilled slots.
            senders[i] = sockaddr_in{};
            headers[i] = mmsghdr{};
            headers[i].msg_hdr.msg_name = &senders[i];
            headers[i].msg_hdr.msg_namelen = sizeof senders[i];
            headers[i].msg_hdr.msg_iov = &vectors[i];
            headers[i].msg_hdr.msg_iovlen = 1;
        }
        // MSG_TRUNC makes each message's length its real size.
        const int received = ::recvmmsg(socket, headers, static_cast<unsigned>(chunk), MSG_TRUNC | MSG_DONTWAIT,
                                        nullptr);
        if (received < 0) {
            if (errno == EINTR || errno == ECONNREFUSED)
                continue;
            if (wouldBlock(errno))
                break;
            if (errno == ENOSYS) {
                oneByOne.store(true, std::memory_order_relaxed);
                // Carries on behind the slots that earlier passes filled. If 64 are filled and the
                // fallback adds 10, the result is 74; if the fallback fails, the 64 are still
                // reported.
                const int rest = receiveDatagramsOneByOne(socket, slots + filled, count - filled);
                return rest < 0 ? (filled > 0 ? static_cast<int>(filled) : -1) : static_cast<int>(filled) + rest;
            }
            return filled > 0 ? static_cast<int>(filled) : -1;
        }
        for (int i = 0; i < received; ++i) {
            DatagramSlot& slot = slots[filled + static_cast<std::size_t>(i)];
            slot.length = headers[i].msg_len;
            slot.from = fromNative(senders[i]);
            // Either sign is enough: the kernel's flag, or a real size beyond the slot's buffer.
            slot.status = (headers[i].msg_hdr.msg_flags & MSG_TRUNC) || slot.length > slot.size
                              ? ReceiveStatus::Truncated
                              : ReceiveStatus::Datagram;
        }
        filled += static_cast<std::size_t>(received);
        if (static_cast<std::size_t>(received) < chunk)
            break; // the socket is drained
    }
    return static_cast<int>(filled);
}

int waitReadable(const int* sockets, std::size_t count, int timeoutMilliseconds)
{
    pollfd fds[kMaxWaitSockets];
    std::size_t watched = 0;
    // Negative entries are skipped and repeated ones watched once: {5, -1, 5, 7} polls 5 and 7, so
    // a readable socket 5 counts as one in the result. If no entry remains, poll simply sleeps for
    // the given time, or without end when that is negative.
    for (std::size_t i = 0; i < count && watched < kMaxWaitSockets; ++i) {
        if (sockets[i] < 0)
            continue;
        bool seen = false;
        for (std::size_t k = 0; k < watched; ++k)
            seen = seen || fds[k].fd == sockets[i];
        if (!seen)
            fds[watched++] = pollfd{sockets[i], POLLIN, 0};
    }
    for (;;) {
        const int result = ::poll(fds, watched, timeoutMilliseconds < 0 ? -1 : timeoutMilliseconds);
        if (result < 0 && errno == EINTR)
            continue;
        // poll also counts sockets with an error or hang-up, so a positive result does not promise
        // a datagram.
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
    // The last byte is never offered to gethostname and stays zero, so the text is terminated even
    // if the name fills the rest.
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

namespace {

// Appends each address once, in list order, without clearing out first. The callers clear it and
// remain the owners of the list.
void socketCollectIpv4(const addrinfo* list, std::vector<std::array<std::uint8_t, 4>>& out)
{
    for (const addrinfo* entry = list; entry; entry = entry->ai_next) {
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
}

} // namespace

bool resolveHostIpv4(const std::string& name, std::vector<std::array<std::uint8_t, 4>>& out)
{
    out.clear();
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Naming one socket type keeps getaddrinfo from listing an address once per type.
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* list = nullptr;
    // An empty name becomes a null node; as no service is given either, getaddrinfo refuses it and
    // the result is false.
    if (::getaddrinfo(name.empty() ? nullptr : name.c_str(), nullptr, &hints, &list) != 0)
        return false;
    socketCollectIpv4(list, out);
    ::freeaddrinfo(list);
    return !out.empty();
}


// Dotted addresses are answered at once without a lookup. Other names are looked up in the
// background by getaddrinfo_a while this thread waits in gai_suspend until the result is there or
// the deadline passes.
bool resolveHostIpv4Within(const std::string& name, int timeoutMilliseconds,
                           std::vector<std::array<std::uint8_t, 4>>& out)
{
    out.clear();
    if (name.empty())
        return false;
    std::array<std::uint8_t, 4> literal{};
    if (parseIpv4(name, literal)) {
        out.push_back(literal);
        return true;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    // The running lookup uses this request, the hints and the characters of name. No path may
    // return while it is still in progress.
    gaicb request{};
    request.ar_name = name.c_str();
    request.ar_request = &hints;
    gaicb* list[1] = {&request};
    if (::getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr) != 0)
        return false;
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    // Milliseconds on the monotonic clock, which a change of the system time does not move. At 12
    // s and 345000000 ns, a time-out of 2500 gives 12345 + 2500 = 14845. A negative time-out
    // counts as 0.
    const long long end = deadline.tv_sec * 1000LL + deadline.tv_nsec / 1000000 + (timeoutMilliseconds > 0 ? timeoutMilliseconds : 0);
    for (;;) {
        const int state = ::gai_error(&request);
        if (state != EAI_INPROGRESS)
            break;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long left = end - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
        if (left <= 0) {
            // Cancelling may fail while the lookup finishes; wait for either,
            // so the request (on this stack) is no longer in use.
            if (::gai_cancel(&request) != EAI_CANCELED) {
                // This wait has no time limit, so the call may outlast the time-out when the
                // lookup can no longer be cancelled.
                const gaicb* waitList[1] = {&request};
                while (::gai_error(&request) == EAI_INPROGRESS)
                    ::gai_suspend(waitList, 1, nullptr);
            }
            // A lookup that ended during the cancelling may have left a list. It is freed and not
            // used: a late answer still counts as not resolved.
            if (request.ar_result)
                ::freeaddrinfo(request.ar_result);
            return false;
        }
        // With 2500 ms left this is 2 s and 500000000 ns; tv_nsec has to stay below one second.
        // The result of the wait is ignored because the loop checks both the state and the clock
        // again, which also covers an early wake-up by a signal.
        timespec wait{};
        wait.tv_sec = static_cast<time_t>(left / 1000);
        wait.tv_nsec = static_cast<long>(left % 1000) * 1000000L;
        const gaicb* waitList[1] = {&request};
        ::gai_suspend(waitList, 1, &wait);
    }
    if (::gai_error(&request) != 0)
        return false;
    socketCollectIpv4(request.ar_result, out);
    ::freeaddrinfo(request.ar_result);
    return !out.empty();
}

bool isSocketReadable(int socket)
{
    if (socket < 0)
        return false;
    pollfd fd{socket, POLLIN, 0};
    for (;;) {
        const int result = ::poll(&fd, 1, 0);
        if (result < 0 && errno == EINTR)
            continue;
        return result > 0;
    }
}

bool localInterfaceAddresses(std::vector<SocketAddress>& out)
{
    out.clear();
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read. An interface with several IPv4 addresses has an entry for each.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        out.push_back(fromNative(*reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)));
    }
    ::freeifaddrs(list);
    return true;
}

} // namespace platform
