#pragma once
// The platform object of the network layer: creates UDP sockets bound to an
// address given as text or aimed at a peer, reports the host name, and
// waits until one of several sockets is readable. The IO module creates the
// one instance at start-up (g_socketFactory) and frees it at shutdown.

#include <cstdint>
#include <string>
#include <vector>

namespace net {

class UdpSocket;

class SocketFactory {
public:
    SocketFactory() = default;
    virtual ~SocketFactory();
    SocketFactory(const SocketFactory&) = delete;
    SocketFactory& operator=(const SocketFactory&) = delete;

    // The socket layer's version, 1.1 (0x0101); Linux sockets need no start.
    virtual int startup();
    virtual void cleanup();
    virtual std::string getHostName();
    // A socket bound to any local port with the given blocking mode, its
    // peer set to the resolved "host:port"; null on any failure.
    virtual UdpSocket* createSocketTo(const std::string& hostText, bool blocking);
    // A socket bound to "address:port" (no address reuse: a taken port
    // fails) with the given blocking mode; null on any failure.
    virtual UdpSocket* createBoundSocket(const std::string& addressText, bool blocking);
    // A non-blocking socket bound to any address and port.
    virtual UdpSocket* createSocket();
    virtual bool isReady() { return true; }
    virtual bool isAvailable() { return true; }
    // Waits until one of the sockets is readable or the time has passed:
    // the number of readable sockets, 0 on time-out, -1 on an error.
    virtual int wait(const std::vector<UdpSocket*>& sockets, float seconds);

    // How wait splits its time: whole seconds and microseconds.
    static void splitTimeout(float seconds, std::int64_t& wholeSeconds, std::int64_t& microseconds);
};

extern SocketFactory* g_socketFactory;

} // namespace net
