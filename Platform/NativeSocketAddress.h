#pragma once
// SocketAddress to and from the system's IPv4 address record; for the
// socket sources of this folder only.

#include "Platform/Socket.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>

namespace platform {

inline sockaddr_in toNative(const SocketAddress& address)
{
    sockaddr_in native{};
    native.sin_family = AF_INET;
    native.sin_port = htons(address.port);
    std::memcpy(&native.sin_addr.s_addr, address.ip.data(), 4);
    return native;
}

inline SocketAddress fromNative(const sockaddr_in& native)
{
    SocketAddress address;
    std::memcpy(address.ip.data(), &native.sin_addr.s_addr, 4);
    address.port = ntohs(native.sin_port);
    return address;
}

} // namespace platform
