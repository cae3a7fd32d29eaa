#pragma once
// IPv4 datagram sockets, readiness waits and host names.
//
// Game, query and voice ports are bound without SO_REUSEADDR, so a second
// server on a taken port fails to start. Datagrams too large for the
// caller's buffer are detected and reported, never handed on cut short.
// Sends never raise SIGPIPE.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// An IPv4 address and port. ip holds the four address bytes in network
// order (ip[0] is the first number of the dotted text); port is a plain
// number.
struct SocketAddress {
    std::array<std::uint8_t, 4> ip{};
    std::uint16_t port = 0;
};

constexpr int kNoSocket = -1;

// A new UDP socket (close-on-exec, blocking), or kNoSocket.
int openUdpSocket();
void closeSocket(int socket);
bool bindSocket(int socket, const SocketAddress& address);
// The address the socket is bound to (its port once the system chose one).
bool getSocketAddress(int socket, SocketAddress& address);
bool setSocketBlocking(int socket, bool blocking);
bool setSocketBroadcast(int socket, bool on);

enum class SendStatus {
    Sent,
    Transient, // the system had no room for it now (EAGAIN, ENOBUFS ...): lost
    Failed,    // no socket, or the socket is unusable
};
SendStatus sendDatagram(int socket, const SocketAddress& to, const void* data, std::size_t length);

enum class ReceiveStatus {
    Datagram,  // length bytes were received
    Empty,     // nothing is waiting (or an empty datagram)
    Truncated, // a datagram larger than the buffer arrived and was dropped
    Failed,
};
// Receives one datagram; from (when given) receives its sender.
ReceiveStatus receiveDatagram(int socket, void* buffer, std::size_t size, std::size_t& length,
                              SocketAddress* from);

// One slot of a batch receive: the caller's buffer and its size in, the
// datagram's length, sender and status out.
struct DatagramSlot {
    void* buffer = nullptr;
    std::size_t size = 0;
    std::size_t length = 0;
    SocketAddress from;
    // Datagram (length bytes, possibly 0 for an empty datagram) or Truncated
    // (larger than size: dropped, length is its real size).
    ReceiveStatus status = ReceiveStatus::Empty;
};
// Receives up to count datagrams that wait on the socket, in arrival order,
// with one system call where the system has one (one call per datagram
// where it does not). Returns the number of slots filled from the front,
// each with a datagram taken off the socket; 0 when nothing waits, -1 on a
// failure of the socket. Never waits.
int receiveDatagrams(int socket, DatagramSlot* slots, std::size_t count);

// Waits until one of the sockets is readable or the time has passed.
// The number of readable sockets, 0 on time-out, -1 on an error. A negative
// time waits without limit. At most kMaxWaitSockets distinct sockets are
// watched; further ones are left out.
constexpr std::size_t kMaxWaitSockets = 64;
int waitReadable(const int* sockets, std::size_t count, int timeoutMilliseconds);

// Wakes every thread waiting on the socket (waitReadable returns at once
// from then on); the socket receives nothing afterwards. For shutting a
// receiving thread down.
void interruptSocketWaits(int socket);

// The machine's host name ("" when it cannot be read).
std::string hostName();

// Reads dotted IPv4 text the way the system's address parser does
// ("1.2.3.4", also the short and hexadecimal forms). False when the text is
// not such an address.
bool parseIpv4(const std::string& text, std::array<std::uint8_t, 4>& ip);

// Looks a host name up (IPv4 only): its addresses in the order given.
bool resolveHostIpv4(const std::string& name, std::vector<std::array<std::uint8_t, 4>>& out);
// The same, giving up after the time given (a lookup still running then is
// cancelled): false when the name did not resolve in time.
bool resolveHostIpv4Within(const std::string& name, int timeoutMilliseconds,
                           std::vector<std::array<std::uint8_t, 4>>& out);

// Whether a datagram (or an error) waits on the socket: a poll that never
// blocks.
bool isSocketReadable(int socket);

// The IPv4 addresses of the machine's interfaces except loopback ones.
bool localInterfaceAddresses(std::vector<SocketAddress>& out);

} // namespace platform
