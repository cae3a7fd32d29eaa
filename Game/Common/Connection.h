#pragma once
// The game-level end of the link to one peer: decides what goes into each
// packet (the parts of the stream managers: player input, game events and
// the object ghosts), reads received
// packets into them and executes the received events, matches each delivery
// report to the managers that wrote into that packet, keeps the send rate of
// the peer's connection type and estimates the round-trip time.

#include "Game/Common/IStreamManager.h"
#include "Game/ServerSettings/ConnectionTypeNames.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace net {
class BitStream;
}

namespace game {

class DataBlockStream;
class EventStreamManager;
class GhostManager;
class InputStreamManager;
class NetworkEvent;
class IPlayer;
class StringBlockStream;

// Row per type: first other value, packets per second, second other value,
// packet size, third and fourth other values.
extern const int kConnectionRates[6][6];

class Connection {
public:
    static constexpr int kMaxStreamManagers = 6;
    static constexpr int kRoundTripSamples = 32;
    static constexpr int kDemoConnectionId = 129;

    enum Kind { KindClient = 0, KindDemo = 1, KindNoEvents = 2 };

    // demoQuality (1 to 10) sets the rates of a demo-recording connection.
    explicit Connection(int kind = KindClient, int demoQuality = 1);
    // The packet rate, packet size and ghost budget of a demo recording of
    // that quality.
    static void demoRates(int quality, int& packetsPerSecond, int& packetSize, int& ghostBudget);
    virtual ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    virtual void addStreamManager(IStreamManager* manager);
    virtual IStreamManager* getStreamManager(int index);
    virtual DataBlockStream* getDataBlockStream() { return m_dataBlocks.get(); }
    virtual StringBlockStream* getStringBlockStream() { return m_stringBlocks.get(); }
    virtual IPlayer* getPlayer() { return m_player; }
    virtual void setPlayer(IPlayer* player);
    virtual bool isDemoConnection() { return false; }
    virtual int getGhostCount();
    // Visits the ghost stream's template list; produces no output.
    virtual void debugGhosts();
    virtual void setFlag(bool flag) { m_flag = flag; }
    // Each received event, just before it is executed (tools and test
    // clients that show what a peer sends).
    virtual void onEventReceived(NetworkEvent& /*event*/) {}
    virtual bool getFlag() { return m_flag; }

    void setConnectionId(int id);
    int getConnectionId() const { return m_connectionId; }
    // Stores the type and its row of rates (type 6 is ignored); the packet
    // rate and size stay as they are.
    void setConnectionType(int type);
    int getConnectionType() const { return m_connectionType; }
    int getRatePacketsPerSecond() const { return m_rates[1]; }
    void setRatePacketsPerSecond(int value) { m_rates[1] = value; }
    int getRatePacketSize() const { return m_rates[3]; }
    void setRatePacketSize(int value) { m_rates[3] = value; }
    const int* getRates() const { return m_rates; }
    int getKind() const { return m_kind; }
    void resetPacketStream(int bytes);

    // Builds the next packet into the packet stream; false makes the caller
    // drop the peer. An empty stream afterwards: nothing to send.
    bool writePacket();
    // Reads one received packet (null: only executes events that became
    // ready); false makes the caller drop the peer.
    bool readPacket(net::BitStream* stream);
    // The fate of the oldest data packet; false makes the caller drop the
    // peer.
    bool packetNotify(bool delivered);

    net::BitStream& getPacketStream() { return *m_packetStream; }
    InputStreamManager* getInputStream() { return m_inputStream; }
    EventStreamManager* getEventStream() { return m_eventStream; }
    GhostManager* getGhostStream() { return m_ghostStream; }
    int getStreamManagerCount() const { return static_cast<int>(m_managers.size()); }
    // Why the last read failed ("" when it did not).
    const std::string& getFailure() const { return m_failure; }
    std::string printStats() const;

    int getPacketsPerSecond() const { return m_packetsPerSecond; }
    void setPacketsPerSecond(int value) { m_packetsPerSecond = value; }
    int getPacketSize() const { return m_packetSize; }
    void setPacketSize(int value) { m_packetSize = value; }
    bool getSendBlocked() const { return m_sendBlocked; }
    void setSendBlocked(bool blocked) { m_sendBlocked = blocked; }
    void setLastRoundTrip(int ms) { m_lastRoundTrip = ms; }
    double getMeanRoundTrip() const { return m_meanRoundTrip; }
    int getNextPacketSequence() const { return m_nextPacketSequence; }
    int getSentPacketCount() const { return static_cast<int>(m_sentPackets.size()); }
    int getPacketsReceived() const { return m_packetsReceived; }
    void setExecuteFromConnection(bool on) { m_executeFromConnection = on; }
    // True only the first time: the first refused game event of a connection
    // is logged, later ones are not.
    bool markRefusalLogged()
    {
        const bool first = !m_refusalLogged;
        m_refusalLogged = true;
        return first;
    }
    bool getExecuteFromConnection() const { return m_executeFromConnection; }

    float creationTime = 0.0f;
    int state = 0;
    bool scopingEnabled = true;
    float sendTimer = 0.0f;
    float scopingTimer = 0.0f;

protected:
    struct StreamStatistics {
        int lastPacketBytes = 0;
        long long totalBytes = 0;
    };

    IPlayer* m_player = nullptr;
    int m_packetsPerSecond = 20;
    int m_packetSize = 1400;
    InputStreamManager* m_inputStream = nullptr;
    EventStreamManager* m_eventStream = nullptr;
    GhostManager* m_ghostStream = nullptr;
    std::unique_ptr<StringBlockStream> m_stringBlocks;
    std::unique_ptr<DataBlockStream> m_dataBlocks;
    std::deque<SentPacketRecord> m_sentPackets;
    std::vector<IStreamManager*> m_managers;
    std::vector<StreamStatistics> m_statistics;
    int m_nextPacketSequence = 0;
    bool m_sendBlocked = false;
    std::unique_ptr<net::BitStream> m_packetStream;
    int m_connectionId = 0;
    float m_roundTripSamples[kRoundTripSamples] = {};
    int m_sampleCount = 0;
    int m_evaluationCount = 0;
    double m_meanRoundTrip = 0.0;
    int m_connectionType = CTConnecting;
    int m_rates[6] = {};
    int m_lastRoundTrip = 0;
    double m_lastLatencyTime = 0.0;
    int m_packetsReceived = 0;
    float m_localBacklogSum = 0.0f;
    int m_localBacklogCount = 0;
    bool m_executeFromConnection = false;
    int m_kind = KindClient;
    bool m_refusalLogged = false;
    bool m_flag = false;
    std::string m_failure;
};

} // namespace game
