/*
 * Builds UDP sockets in one pass of open, bind and blocking mode, so a caller receives either a
 * fully set up socket or null. Peer text goes through name resolution before a socket exists,
 * while text for a local address is only parsed. The caller owns the returned pointer and must
 * delete it. Waiting gathers the handles of the open sockets and passes them to the platform with
 * a millisecond timeout.
 */
#include "IO/Network/SocketFactory.h"

#include "IO/Network/UdpSocket.h"

namespace net {

SocketFactory* g_socketFactory = nullptr;

namespace {

constexpr int kSocketVersion = 0x0101;

UdpSocket* makeSocket(const SocketAddress& bindTo, bool blocking)
{
    // The steps run in this order and stop at the first failure; deleting the socket then also
    // closes its handle.
    auto* socket = new UdpSocket();
    if (!socket->open() || !socket->bind(bindTo) || !socket->setBlocking(blocking)) {
        delete socket;
        return nullptr;
    }
    return socket;
}

} // namespace

SocketFactory::~SocketFactory() = default;

int SocketFactory::startup()
{
    return kSocketVersion;
}

void SocketFactory::cleanup() {}

std::string SocketFactory::getHostName()
{
    return platform::hostName();
}

UdpSocket* SocketFactory::createSocketTo(const std::string& hostText, bool blocking)
{
    SocketAddress peer;
    if (resolveHostAddresses(hostText, peer, nullptr) != kResolveOk)
        return nullptr;
    UdpSocket* socket = makeSocket(SocketAddress{}, blocking);
    if (socket)
        socket->setPeerAddress(peer);
    return socket;
}

UdpSocket* SocketFactory::createBoundSocket(const std::string& addressText, bool blocking)
{
    SocketAddress address;
    parseAddress(addressText, address);
    return makeSocket(address, blocking);
}

UdpSocket* SocketFactory::createSocket()
{
    return makeSocket(SocketAddress{}, false);
}

void SocketFactory::splitTimeout(float seconds, std::int64_t& wholeSeconds, std::int64_t& microseconds)
{
    // Written as a negated test so that NaN, like zero and negative times, gives a zero wait. 1.25
    // seconds splits into 1 and 250000.
    if (!(seconds > 0.0f)) {
        wholeSeconds = 0;
        microseconds = 0;
        return;
    }
    wholeSeconds = static_cast<std::int64_t>(seconds);
    microseconds = static_cast<std::int64_t>((seconds - static_cast<float>(wholeSeconds)) * 1000000.0f);
}

int SocketFactory::wait(const std::vector<UdpSocket*>& sockets, float seconds)
{
    std::int64_t whole = 0;
    std::int64_t micro = 0;
    splitTimeout(seconds, whole, micro);
    // At most kMaxWaitSockets handles are watched; further ones are left out.
    int handles[platform::kMaxWaitSockets];
    std::size_t count = 0;
    for (UdpSocket* socket : sockets) {
        if (count == platform::kMaxWaitSockets)
            break;
        // Null and closed entries don't use up a place in the handle array.
        if (socket && socket->isOpen())
            handles[count++] = socket->getHandle();
    }
    // poll counts in milliseconds: round the microseconds up so a short
    // wait never becomes a spin.
    const std::int64_t ms = whole * 1000 + (micro + 999) / 1000;
    return platform::waitReadable(handles, count, static_cast<int>(ms));
}

} // namespace net
