// One voice relay instance: its socket, the game server's session and
// challenge, the receive loop's hooks, the message queue and the accessors.

#include "External/QV7VoipServer/QV7VoipServer.h"

#include "External/QV7VoipServer/VoipLog.h"
#include "External/QV7VoipServer/VoipProtocol.h"
#include "External/QV7VoipServer/VoipRoutingLog.h"
#include "External/QV7VoipServer/VoipTrafficLog.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Clock.h"
#include "Platform/Socket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace QV7VoipServer {

namespace {

std::int64_t voipSecondsToTicks(double seconds)
{
    return static_cast<std::int64_t>(seconds * static_cast<double>(platform::ticksPerSecond()));
}

// The four address bytes are copied as they lie in memory, with no swap, while the port is passed
// as a plain number.
platform::SocketAddress voipAddress(std::uint32_t ip, std::uint16_t port)
{
    platform::SocketAddress address;
    std::memcpy(address.ip.data(), &ip, 4);
    address.port = port;
    return address;
}

} // namespace

// Both logs exist for the whole life of the instance, which is why routingLogOn and the traffic
// log calls use the pointers without a null test.
CQV7VoipServerInstance::CQV7VoipServerInstance()
    : m_blankSession(blankSessionString()), m_routingLog(new RoutingLog()), m_trafficLog(new TrafficLog())
{
}

CQV7VoipServerInstance::~CQV7VoipServerInstance()
{
    delete m_trafficLog;
    delete m_routingLog;
    // Still set only when stop was not called after a successful start; stop and the failure paths
    // of startInstance null the pointer, so nothing is closed twice.
    if (m_socket) {
        m_socket->close();
        delete m_socket;
    }
}

int CQV7VoipServerInstance::startInstance(const std::string& bindAddress, unsigned listenPort, unsigned sendToPort,
                                          const std::string& sharedPassword, int number)
{
    VoipLog& log = VoipLog::instance();
    // 1.-2.
    start();
    m_listenPort = listenPort;
    m_sendToPort = sendToPort;
    if (listenPort == 0) {
        log.write(3, "Listen on port value is zero");
        return -1;
    }
    // The port is narrowed to 16 bits further down, where 65536 would turn into 0.
    if (listenPort > 65535) {
        log.write(3, "Listen on port value is out of range");
        return -1;
    }
    if (sendToPort == 0) {
        log.write(3, "Send to Port value is zero");
        return -1;
    }
    // 3.
    m_password = sharedPassword;
    m_instanceNumber = number;
    // 4.
    m_socket = new net::UdpSocket();
    if (!m_socket->open()) {
        log.writef(3, "create socket failed - Last Error: %d  ", errno);
        delete m_socket;
        m_socket = nullptr;
        return -5;
    }
    // 5. Only a dotted address or nothing (all local addresses).
    platform::SocketAddress local;
    local.port = static_cast<std::uint16_t>(listenPort);
    const bool addressRead = bindAddress.empty() || platform::parseIpv4(bindAddress, local.ip);
    if (!addressRead || !m_socket->bind(local) || !m_socket->setBlocking(false)) {
        // errno says something only when a socket call failed. An address that does not parse
        // never reaches bind, so EINVAL is reported in its place.
        log.writef(3, "Socket listen failed - Last Error: %d  ", addressRead ? errno : EINVAL);
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
        return -5;
    }
    // 6.
    makeChallenge();
    const std::int64_t now = platform::tickCounter();
    // Dated back by the full timeout, so the instance starts out as one whose game server is long
    // gone, and getSecondsSinceServerPacket begins at about 28. m_lastServerPacketTicks starts at
    // now instead, so that a first server datagram within 28 seconds does not throw away the
    // challenge just made.
    m_lastAcceptedTicks = now - voipSecondsToTicks(kServerTimeoutSeconds);
    m_lastServerPacketTicks = now;
    // 7.-8.
    log.writef(1, "Instance %d Started  Port: %d  QV7 ", m_instanceNumber, static_cast<int>(m_listenPort));
    m_version = versionText();
    return 1;
}

// Can be called again without effect. Once the pointer is null, receive reports no data and send
// and SendChallengeString return -4.
int CQV7VoipServerInstance::stop()
{
    if (m_socket) {
        m_socket->close();
        delete m_socket;
        m_socket = nullptr;
    }
    m_running = false;
    return 1;
}

double CQV7VoipServerInstance::secondsSince(std::int64_t ticks) const
{
    return static_cast<double>(platform::tickCounter() - ticks) / static_cast<double>(platform::ticksPerSecond());
}

int CQV7VoipServerInstance::update()
{
    VoipRelay::update();
    // The base update has run by now, so a server datagram it accepted has already renewed
    // m_lastAcceptedTicks. Datagrams that were refused do not renew it, so a server that keeps
    // sending bad sessions is dropped too. Dropping zeroes the complaint counters, which lets each
    // kind be posted again.
    if (m_serverIP != 0 && secondsSince(m_lastAcceptedTicks) > kServerTimeoutSeconds) {
        char text[128];
        std::snprintf(text, sizeof text, "QV7300server %s:%d disconnected", ipToText(m_serverIP).c_str(),
                      static_cast<int>(m_serverPort));
        pushMessage(text);
        m_serverIP = 0;
        m_serverPort = 0;
        m_authFailures = 0;
        m_versionFailures = 0;
        m_inUseFailures = 0;
    }
    return 1;
}

int CQV7VoipServerInstance::receive(std::uint32_t& ip, std::uint16_t& port, std::uint8_t* buffer,
                                    std::uint32_t size, std::uint32_t& length)
{
    length = 0;
    if (!m_socket)
        return 1;
    platform::SocketAddress sender;
    const std::uint32_t droppedBefore = m_socket->getOversizeCount();
    length = m_socket->receiveFrom(buffer, size, sender);
    // The socket's count is a running total, so the difference is what this one call dropped: 7
    // before and 9 after gives 2.
    m_droppedBeforeReceive = m_socket->getOversizeCount() - droppedBefore;
    ip = net::UdpSocket::getAddressValue(sender);
    port = sender.port;
    return 1;
}

// Returns 1 once the datagram is handed to the socket, whatever became of it there. The
// destination is the port in the receiver's record, not m_sendToPort. A null sender is allowed and
// only skips the traffic log.
int CQV7VoipServerInstance::send(bool trafficLog, const ClientRecord* sender, const ClientRecord* receiver,
                                 const std::uint8_t* data, std::uint32_t length)
{
    if (!m_socket || !receiver)
        return -4;
    m_socket->setPeerAddress(voipAddress(receiver->ip, receiver->port));
    m_socket->send(data, length);
    // The routing log must be on because getPlayerName returns null while it is off.
    if (trafficLog && sender && routingLogOn())
        m_trafficLog->writeFrame(sender->ip, receiver->ip, getPlayerName(sender->clientId),
                                 getPlayerName(receiver->clientId), data, length);
    return 1;
}

int CQV7VoipServerInstance::SendChallengeString(std::uint32_t ip, std::uint16_t port)
{
    if (!m_socket)
        return -4;
    std::uint8_t datagram[kChallengeSize + 1];
    std::memcpy(datagram, m_challenge.data(), kChallengeSize);
    // The type byte comes last, behind the challenge. m_challenge must hold at least
    // kChallengeSize characters for the copy above, so makeChallenge has to run first.
    datagram[kChallengeSize] = kPacketChallengeString;
    m_socket->setPeerAddress(voipAddress(ip, port));
    m_socket->send(datagram, sizeof datagram);
    return 1;
}

// The expected response is worked out once here and then only compared in validatePacket.
// Challenge and response must change together; after a change, a server still sending the old
// response is refused until it answers the new challenge.
int CQV7VoipServerInstance::makeChallenge()
{
    m_challenge = makeChallengeText();
    m_expectedResponse = expectedResponse(m_challenge, m_password);
    return 1;
}

int CQV7VoipServerInstance::readSessionString(const std::uint8_t* data, std::uint32_t& length, std::string& session)
{
    if (length < c_nServerSessionSize)
        return -1;
    // Trailers are peeled off the end: the session is the last field, and the version lies before
    // it. length shrinks only on success, so the caller can then read the version at the new end.
    session.assign(reinterpret_cast<const char*>(data) + length - c_nServerSessionSize, c_nServerSessionSize);
    length -= static_cast<std::uint32_t>(c_nServerSessionSize);
    return 1;
}

// Client types pass with length untouched. A server datagram goes through the steps below, and on
// acceptance length has lost both trailers: a 10-byte payload arrives as 10 + c_nVersionSize +
// c_nServerSessionSize and leaves as 10.
int CQV7VoipServerInstance::validatePacket(std::uint8_t type, std::uint32_t ip, std::uint16_t port,
                                           const std::uint8_t* data, std::uint32_t& length)
{
    if (type >= kPacketFrameDefault && type <= kPacketKeepAlive)
        return 1;
    if (!isServerPacket(type))
        return -7;
    VoipLog& log = VoipLog::instance();
    char text[160];
    // 1. A silent game server loses its response.
    if (secondsSince(m_lastServerPacketTicks) > kServerTimeoutSeconds) {
        // The response in this very datagram was made for the old challenge, so it no longer
        // matches and the sender is given the new one in step 5.
        makeChallenge();
        log.write(1, "QV7300 Server Connection Timed Out");
    }
    // Taken from accepted and refused server datagrams alike; only acceptance moves
    // m_lastAcceptedTicks, which decides who holds the instance.
    m_lastServerPacketTicks = platform::tickCounter();
    // 2.
    std::string session;
    if (readSessionString(data, length, session) != 1) {
        log.write(3, "Failed extracting server session string");
        return -7;
    }
    // 3. One game server at a time.
    const bool recorded = m_serverPort != 0 && m_serverIP != 0;
    // The same address on another port counts as a different server. The holder is protected for
    // 28 seconds after its last accepted datagram; from then on a newcomer with the right response
    // may take its place.
    if (recorded && (ip != m_serverIP || port != m_serverPort) &&
        secondsSince(m_lastAcceptedTicks) < kServerTimeoutSeconds) {
        if (m_inUseFailures < kComplaintLimit) {
            std::snprintf(text, sizeof text, "QV7300server %s:%d attempting to connect to instance %d in use",
                          ipToText(ip).c_str(), static_cast<int>(port), m_instanceNumber);
            pushMessage(text);
        }
        // Counts on past the limit, so the complaints stop after 250 until update drops the server
        // and resets the counter.
        ++m_inUseFailures;
        return -7;
    }
    // 4.
    if (session == m_expectedResponse) {
        // The session is already off length here, so this asks whether a whole version is left.
        // handlePacket turns the -1 into -7.
        if (length < c_nVersionSize)
            return -1;
        const std::string version(reinterpret_cast<const char*>(data) + length - c_nVersionSize, c_nVersionSize);
        if (version != m_version) {
            if (m_versionFailures < kComplaintLimit) {
                std::snprintf(text, sizeof text, "QV7300server %s:%d attempted to connect with an invalid version",
                              ipToText(ip).c_str(), static_cast<int>(port));
                pushMessage(text);
            }
            ++m_versionFailures;
            return -7;
        }
        length -= static_cast<std::uint32_t>(c_nVersionSize);
        if (port != m_serverPort && ip != m_serverIP) {
            std::snprintf(text, sizeof text, "QV7300server %s:%d connected", ipToText(ip).c_str(),
                          static_cast<int>(port));
            pushMessage(text);
            m_authFailures = 0;
        }
        m_serverIP = ip;
        m_serverPort = port;
        m_lastAcceptedTicks = platform::tickCounter();
        return 1;
    }
    // 5.
    SendChallengeString(ip, port);
    // A blank session is a server that has no response yet; it gets the challenge without being
    // counted as a failure. A wrong one is counted, but the first stays silent, since a server
    // whose challenge was just renewed sends one stale response. Counts 1 to 249 post a text, so
    // at most 249 appear before a reset.
    if (session != m_blankSession) {
        if (m_authFailures >= 1 && m_authFailures < kComplaintLimit) {
            std::snprintf(text, sizeof text, "QV7300server %s:%d attempting to connect with invalid authentication",
                          ipToText(ip).c_str(), static_cast<int>(port));
            pushMessage(text);
        }
        ++m_authFailures;
    }
    return -7;
}

// validatePacket shortens length by reference, so the handlers below see the bare payload. The
// block test covers client types only, so a game server on a blocked address is still heard.
int CQV7VoipServerInstance::handlePacket(std::uint8_t type, std::uint32_t ip, std::uint16_t port, std::uint8_t* data,
                                         std::uint32_t length)
{
    // A source caught guessing sessions is not listened to for a while.
    if (type >= kPacketFrameDefault && type <= kPacketKeepAlive && isSourceBlocked(ip))
        return -7;
    // 1.
    if (validatePacket(type, ip, port, data, length) != 1)
        return -7;
    switch (type) {
    // 2.
    case kPacketTrafficLogBegin:
    case kPacketTrafficLogEnd:
        handleTrafficLogPacket(type, ip, data, length);
        return 1;
    // 3.-4.
    case kPacketSetPlayerData:
        return handleSetPlayerData(data, length);
    case kPacketRemovePlayerData:
        return handleRemovePlayerData(data, length);
    case kPacketResetPlayerRouting:
        return handleResetPlayerRouting();
    case kPacketFullRoutingDataSet:
        return handleFullRoutingDataSet(data, length);
    case kPacketDebugData:
        return handleDebugData(data, length);
    // 5.
    default:
        return VoipRelay::handlePacket(type, ip, port, data, length);
    }
}

void CQV7VoipServerInstance::handleTrafficLogPacket(std::uint8_t type, std::uint32_t ip, const std::uint8_t* data,
                                                    std::uint32_t length)
{
    if (!routingLogOn())
        return;
    if (type == kPacketTrafficLogEnd) {
        m_trafficLog->closeFor(ip);
        return;
    }
    std::uint16_t sessionId = 0;
    // The payload must be exactly one session id; other lengths are ignored without a message.
    if (length != 2 || readShortFromEnd(data, length, sessionId) != 1)
        return;
    const ClientRecord* record = m_clients.find(sessionId);
    // These are the only ids that have a name record, so getPlayerName cannot return null in the
    // open call below.
    if (!record || (record->clientId > 63 && record->clientId != 255))
        return;
    std::string failure;
    if (!m_trafficLog->open(getPlayerName(record->clientId), record->clientId, ip, failure) && !failure.empty())
        pushMessage(failure);
}

bool CQV7VoipServerInstance::routingLogOn() const
{
    return m_routingLog->isOn();
}

// The base class does the removal and this override adds the log line. Unlike the two overrides
// below, it logs nothing on failure.
int CQV7VoipServerInstance::removeClient(std::uint16_t sessionId)
{
    const int result = VoipRelay::removeClient(sessionId);
    if (result == 1)
        VoipLog::instance().writef(0, "  Remove Client Session Id: %d", sessionId);
    return result;
}

int CQV7VoipServerInstance::removeAllClients()
{
    const int result = VoipRelay::removeAllClients();
    if (result == 1)
        VoipLog::instance().write(0, "  Remove All Clients");
    else
        VoipLog::instance().write(3, "  Remove All Clients Failed");
    return result;
}

int CQV7VoipServerInstance::updateClient(const ClientRecord& record)
{
    const int result = VoipRelay::updateClient(record);
    if (result == 1)
        VoipLog::instance().writef(0, "  Update Client Data - Client Id: %d  Session Id: %d", record.clientId,
                                   record.sessionId);
    else
        VoipLog::instance().writef(3, "  Update Client Data Failed! - Client Id: %d  Session Id: %d ",
                                   record.clientId, record.sessionId);
    return result;
}

// This is the live table, not a copy, so its contents change as later updates add and remove
// clients.
const ClientTable& CQV7VoipServerInstance::getClientTable() const
{
    return m_clients;
}

unsigned CQV7VoipServerInstance::getNumPlayers() const
{
    return static_cast<unsigned>(m_clients.size());
}

unsigned CQV7VoipServerInstance::getPort() const
{
    return m_listenPort;
}

unsigned CQV7VoipServerInstance::getSendToPort() const
{
    return m_sendToPort;
}

const char* CQV7VoipServerInstance::getPlayerName(int clientId) const
{
    if (!routingLogOn())
        return nullptr;
    if (clientId >= 0 && clientId <= 63)
        return m_names[clientId];
    // Ids 0 to 63 index the table directly, and 255 is mapped to the slot behind them, 64. The
    // returned pointer leads into m_names, so it lasts as long as the instance while the text may
    // change.
    if (clientId == 255)
        return m_names[64];
    return nullptr;
}

const char* CQV7VoipServerInstance::getPacketName(int type) const
{
    return packetName(type);
}

const char* CQV7VoipServerInstance::getChannelName(int channel) const
{
    return channelName(channel);
}

// Measured from the last accepted datagram, not the last one received, and it keeps growing after
// the server is dropped.
float CQV7VoipServerInstance::getSecondsSinceServerPacket()
{
    return static_cast<float>(secondsSince(m_lastAcceptedTicks));
}

std::uint16_t CQV7VoipServerInstance::getServerPort() const
{
    return m_serverPort;
}

std::uint32_t CQV7VoipServerInstance::getServerIP() const
{
    return m_serverIP;
}

std::string CQV7VoipServerInstance::popMessage()
{
    if (m_messages.empty())
        return "";
    std::string text = std::move(m_messages.front());
    m_messages.pop_front();
    return text;
}

// When the queue is full the new text is lost and the 128 older ones stay, so a host has to keep
// calling popMessage to see recent events.
bool CQV7VoipServerInstance::pushMessage(const std::string& text)
{
    if (m_messages.size() >= kMessageQueueSize)
        return false;
    m_messages.push_back(text);
    return true;
}

} // namespace QV7VoipServer
