#pragma once
// The voice server library's public face: the voice server object through
// which a host runs voice relay instances, one per UDP port, and the
// instance whose number and accessors hosts read. The library owns every
// instance it makes; hosts release them through the server object. The
// instance's operations are virtual in a fixed order that hosts call across
// the library boundary, so library and hosts are built with one compiler.

#include "External/QV7VoipServer/VoipRelay.h"

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#define QV7VOIP_API __attribute__((visibility("default")))

namespace core {
class CriticalSection;
}
namespace net {
class SocketFactory;
class UdpSocket;
} // namespace net

namespace VOIP {

// The result of every operation of the library.
enum VRESULT : std::int32_t {
    V_OK = 1,
    V_BAD_ARGUMENT = -1, // bad argument or not found
    V_FAILED = -4,       // wrong state or other failure
    V_SOCKET_FAILED = -5,
    V_REFUSED = -7, // datagram refused (inside the instances)
};

} // namespace VOIP

namespace QV7VoipServer {

class RoutingLog;
class TrafficLog;

class QV7VOIP_API CQV7VoipServerInstance : public VoipRelay {
public:
    static constexpr std::size_t kMessageQueueSize = 128;
    // Seconds a game server may stay silent before it is dropped and its
    // challenge renewed.
    static constexpr double kServerTimeoutSeconds = 28.0;
    // Complaints of one kind posted before the instance falls silent.
    static constexpr int kComplaintLimit = 250;

    CQV7VoipServerInstance();

    // Binds "address:port" ("" all local addresses) non-blocking and makes
    // the first challenge. -1 for a zero port, -5 when the socket fails.
    int startInstance(const std::string& bindAddress, unsigned listenPort, unsigned sendToPort,
                      const std::string& sharedPassword, int number);

    int send(bool trafficLog, const ClientRecord* sender, const ClientRecord* receiver, const std::uint8_t* data,
             std::uint32_t length) override;
    int receive(std::uint32_t& ip, std::uint16_t& port, std::uint8_t* buffer, std::uint32_t size,
                std::uint32_t& length) override;
    int handlePacket(std::uint8_t type, std::uint32_t ip, std::uint16_t port, std::uint8_t* data,
                     std::uint32_t length) override;
    ~CQV7VoipServerInstance() override;
    int removeClient(std::uint16_t sessionId) override;
    int removeAllClients() override;
    int updateClient(const ClientRecord& record) override;
    int update() override;
    int stop() override;

    virtual const ClientTable& getClientTable() const;
    virtual unsigned getNumPlayers() const;
    virtual unsigned getPort() const;
    virtual unsigned getSendToPort() const;
    // The name record of client id 0-63 or 255; null for other ids and
    // while the routing log is off.
    virtual const char* getPlayerName(int clientId) const;
    virtual const char* getPacketName(int type) const;
    virtual const char* getChannelName(int channel) const;
    virtual float getSecondsSinceServerPacket();
    virtual std::uint16_t getServerPort() const;
    virtual std::uint32_t getServerIP() const;
    // The oldest waiting text, "" when none waits.
    virtual std::string popMessage();
    // False when 128 texts wait already (the text is dropped).
    virtual bool pushMessage(const std::string& text);
    virtual int readSessionString(const std::uint8_t* data, std::uint32_t& length, std::string& session);
    virtual int makeChallenge();
    virtual int SendChallengeString(std::uint32_t ip, std::uint16_t port);
    // The game-server check of types 100-103 and 200; length becomes the
    // payload's when the datagram is accepted (1); refused: -7 (or -1).
    virtual int validatePacket(std::uint8_t type, std::uint32_t ip, std::uint16_t port, const std::uint8_t* data,
                               std::uint32_t& length);

    // Read directly by hosts; -1 until started.
    int m_instanceNumber = -1;

private:
    void handleTrafficLogPacket(std::uint8_t type, std::uint32_t ip, const std::uint8_t* data,
                                std::uint32_t length);
    int handleSetPlayerData(const std::uint8_t* payload, std::uint32_t length);
    int handleRemovePlayerData(const std::uint8_t* payload, std::uint32_t length);
    int handleResetPlayerRouting();
    int handleFullRoutingDataSet(const std::uint8_t* payload, std::uint32_t length);
    int handleDebugData(const std::uint8_t* payload, std::uint32_t length);
    int setPlayerData(int team, bool commander, bool squadLeader, int squad, std::uint16_t sessionId,
                      std::uint16_t clientId);
    void removePlayerData(std::uint16_t sessionId);
    void writeRoutingDump(int packetType);
    void setRoutingEntry(int slot, std::uint8_t routingByte, std::uint16_t sessionId);
    double secondsSince(std::int64_t ticks) const;
    bool routingLogOn() const;

    friend class RoutingLog;

    std::string m_password;
    unsigned m_listenPort = 0;
    unsigned m_sendToPort = 0;
    net::UdpSocket* m_socket = nullptr;
    std::string m_challenge;
    std::string m_expectedResponse;
    std::string m_version;
    std::string m_blankSession;
    std::uint32_t m_serverIP = 0;
    std::uint16_t m_serverPort = 0;
    std::int64_t m_lastServerPacketTicks = 0;
    std::int64_t m_lastAcceptedTicks = 0;
    int m_authFailures = 0;
    int m_versionFailures = 0;
    int m_inUseFailures = 0;
    std::deque<std::string> m_messages;
    RoutingLog* m_routingLog = nullptr;
    TrafficLog* m_trafficLog = nullptr;
    std::uint8_t m_routing[kRoutingImageBytes] = {};
    char m_names[kRoutingSlots][kNameBytes] = {};
};

class QV7VOIP_API CQV7VoipServer {
public:
    CQV7VoipServer();
    ~CQV7VoipServer();
    CQV7VoipServer(const CQV7VoipServer&) = delete;
    CQV7VoipServer& operator=(const CQV7VoipServer&) = delete;

    VOIP::VRESULT Initialize(bool ownNetworkSystem);
    // instanceNumber is -1 unless the instance started.
    VOIP::VRESULT CreateInstance(std::string bindAddress, unsigned int port, std::string sharedPassword,
                                 int& instanceNumber);
    VOIP::VRESULT Update();
    VOIP::VRESULT ReleaseInstance(int instanceNumber);
    VOIP::VRESULT ReleaseAllInstances();
    VOIP::VRESULT Shutdown();
    unsigned int getNumInstances();
    CQV7VoipServerInstance* getInstance(unsigned int index);
    bool IsRunning();

private:
    bool m_running = false;
    net::SocketFactory* m_networkSystem = nullptr;
    core::CriticalSection* m_lock;
    std::vector<CQV7VoipServerInstance*> m_instances;
    int m_nextInstanceNumber = 1;
};

} // namespace QV7VoipServer
