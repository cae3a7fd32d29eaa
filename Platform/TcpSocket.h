#pragma once
// IPv4 stream sockets: a non-blocking connect with a bounded wait, sends and
// receives that never block and never raise SIGPIPE, and a listener on the
// loopback address for local peers.

#include "Platform/Socket.h"

#include <cstddef>

namespace platform {

enum class StreamStatus {
    Done,       // connected; or bytes were sent or received
    WouldBlock, // nothing can be done now (connect still in progress)
    Closed,     // the peer closed the stream (receive only)
    Failed,
};

// A new non-blocking TCP socket (close-on-exec), or kNoSocket.
int openTcpSocket();
// Starts connecting: Done, WouldBlock (in progress) or Failed.
StreamStatus startTcpConnect(int socket, const SocketAddress& to);
// Waits up to the time given for a connect in progress: Done when it
// connected, WouldBlock when it has not finished yet, Failed when it failed.
StreamStatus waitTcpConnect(int socket, int timeoutMilliseconds);
// Sends what the system takes now; sent gets the count.
StreamStatus sendTcp(int socket, const void* data, std::size_t length, std::size_t& sent);
// Receives what is there, at most size bytes; received gets the count.
StreamStatus receiveTcp(int socket, void* buffer, std::size_t size, std::size_t& received);

// A listening socket on 127.0.0.1 at the port given (0: one the system
// picks; read it with getSocketAddress), or kNoSocket.
int openLoopbackTcpListener(std::uint16_t port);
// The next connection waiting on the listener within the time given, as a
// non-blocking socket; kNoSocket when none came.
int acceptTcp(int listener, int timeoutMilliseconds);

} // namespace platform
