#pragma once
// The abstract voice relay: the receive loop, the client and channel tables
// and the routing of voice frames to channel sets. Sending and receiving
// are its subclass's. Its operations are virtual in this order, which hosts
// of the library rely on through the instance built on it.

#include "External/QV7VoipServer/VoipTables.h"

#include <cstdint>
#include <vector>

namespace QV7VoipServer {

constexpr std::uint32_t kReceiveBufferSize = 2048;
constexpr int kReceivesPerUpdate = 128;
// A payload is relayed only while payload + 4 stays within this.
constexpr std::uint32_t kMaxFrameSize = 2047;

class VoipRelay {
public:
    VoipRelay();

    virtual int send(bool trafficLog, const ClientRecord* sender, const ClientRecord* receiver,
                     const std::uint8_t* data, std::uint32_t length) = 0;
    // One datagram into buffer: length 0 when nothing was waiting.
    virtual int receive(std::uint32_t& ip, std::uint16_t& port, std::uint8_t* buffer, std::uint32_t size,
                        std::uint32_t& length) = 0;
    // Client packets 1, 2, 3 and 6; data holds length bytes before the type.
    virtual int handlePacket(std::uint8_t type, std::uint32_t ip, std::uint16_t port, std::uint8_t* data,
                             std::uint32_t length);
    // Relays payloadLength bytes of buffer (which has room behind them for
    // the sender's client id) to the sender's selected channel sets.
    virtual int routeFrame(std::uint16_t sessionId, std::uint8_t* buffer, std::uint32_t payloadLength);
    virtual int sendToChannelSet(unsigned setIndex, const ClientRecord& sender, std::uint16_t sessionId,
                                 const std::uint8_t* frame, std::uint32_t length);
    virtual ~VoipRelay();
    // Tail readers: take from the end of data, shortening length; -1 when
    // too few bytes remain.
    virtual int readShortFromEnd(const std::uint8_t* data, std::uint32_t& length, std::uint16_t& value);
    virtual int readByteFromEnd(const std::uint8_t* data, std::uint32_t& length, std::uint8_t& value);
    virtual int removeClient(std::uint16_t sessionId);
    virtual int removeAllClients();
    // Replaces the session's record and its channel membership.
    virtual int updateClient(const ClientRecord& record);
    virtual int update();
    virtual int start();
    virtual int stop();

    VoipRelay(const VoipRelay&) = delete;
    VoipRelay& operator=(const VoipRelay&) = delete;

protected:
    // A client datagram from a source that is blocked for guessing sessions
    // (true: drop it unread), and the count of one refused datagram.
    bool isSourceBlocked(std::uint32_t ip);
    void countRefusal(std::uint32_t ip);

    bool m_running = false;
    std::uint8_t m_buffer[kReceiveBufferSize + 4];
    ClientTable m_clients;
    ChannelTable m_channels;
    // Set by receive: datagrams the socket dropped for their size before it
    // answered, each counted against the receives of one update.
    std::uint32_t m_droppedBeforeReceive = 0;

private:
    struct SourceGuard;
    // Receivers one frame reached already.
    std::vector<std::uint16_t> m_reached;
    SourceGuard* m_guard;
};

} // namespace QV7VoipServer
