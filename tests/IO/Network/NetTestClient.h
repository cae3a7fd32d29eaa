#pragma once
// A small game-protocol client for the network server's tests: builds the
// client's datagrams with the bit stream and reads the server's answers
// from a loopback socket.

#include "IO/Network/BitStream.h"
#include "IO/Network/PacketHeaders.h"
#include "Platform/Socket.h"

#include <cstdint>
#include <string>
#include <vector>

namespace nettest {

struct Request {
    std::uint32_t transportVersion = net::kTransportVersion;
    std::uint32_t networkVersion = 0x16001900;
    bool antiCheat = false;
    std::uint32_t key = 0;
    std::string password;
    std::string mod = "mods/qv7300";
};

struct Reply {
    int type = -1;
    int id = -1;
    std::vector<std::uint8_t> bytes;
    // Accept: connection id; refusal and disconnect: reason.
    std::uint32_t value = 0;
};

class Client {
public:
    // Bound to 127.0.0.1, or to another loopback address (127.x.y.z).
    explicit Client(std::uint8_t lastByte = 1);
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void setServer(int port) { m_server.port = static_cast<std::uint16_t>(port); }
    const platform::SocketAddress& getAddress() const { return m_address; }

    void sendRaw(const std::vector<std::uint8_t>& bytes);
    void sendRequest(const Request& request);
    void sendAck(int id);
    void sendKeepAlive(int id, std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask, bool hasSent,
                       std::uint32_t time);
    void sendData(int id, std::uint32_t sequence, std::uint32_t ack, std::uint32_t mask,
                  const std::vector<std::uint8_t>& message);
    void sendDisconnect(int id, std::uint32_t reason);

    // The next datagram within the time (real milliseconds); false when none.
    bool next(Reply& reply, int timeoutMs = 2000);
    // The next datagram of the type, skipping others (keep-alives).
    bool nextOfType(int type, Reply& reply, int timeoutMs = 2000);
    // Requests a connection and acknowledges the accept: the id, or -1.
    int connect(const Request& request = Request());

private:
    int m_socket = platform::kNoSocket;
    platform::SocketAddress m_address;
    platform::SocketAddress m_server;
};

std::vector<std::uint8_t> bytesOf(net::BitStream& stream);

} // namespace nettest
