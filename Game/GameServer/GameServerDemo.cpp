// The game server's demos: the demo connection (player index 129) that
// records what a client would receive, its start and stop, the automatic
// recorder of rounds, and the notice of a finished demo.
#include "Core/SimulationClock.h"
#include "Game/Common/Connection.h"
#include "Game/Common/DataBlockStream.h"
#include "Game/Common/PlayerInfo.h"
#include "Game/Common/ServerConnection.h"
#include "Game/Demo/Demo.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/AutoRecorder/AutoRecorder.h"
#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/BitStream.h"

#include <cstdint>
#include <vector>

namespace game {

namespace {

// Appends the text's size as four bytes, lowest first, then its characters with no terminator.
// "abc" becomes 03 00 00 00 61 62 63, and an empty text is just four zero bytes.
void demoBlockAppendText(std::vector<std::uint8_t>& out, const std::string& text)
{
    const auto length = static_cast<std::uint32_t>(text.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
    out.insert(out.end(), text.begin(), text.end());
}

} // namespace

// The two texts lie back to back, so a reader needs the first length to find where the map name
// starts.
std::vector<std::uint8_t> makeDemoNotice(const std::string& url, const std::string& fileName,
                                         const std::string& mapName)
{
    std::vector<std::uint8_t> record;
    demoBlockAppendText(record, demoDownloadAddress(url, fileName));
    demoBlockAppendText(record, mapName);
    return record;
}

IRoundRecorder* GameServer::getAutoRecorder()
{
    return m_autoRecorder.get();
}

bool GameServer::isRecordingDemo() const
{
    return m_demo && m_demo->isRecording();
}

// Drains the demo connection into the demo until a packet comes out empty. The limit bounds one
// call, and a failed write asks for the connection to be kicked and ends the flush.
void GameServer::flushDemoConnection(int tick)
{
    ServerConnection* connection = getServerConnection(Connection::kDemoConnectionId);
    if (!connection)
        return;
    for (int i = 0; i < kDemoFlushLimit; ++i) {
        if (!connection->writePacket()) {
            kickPlayer(Connection::kDemoConnectionId, KRSendFailed, "");
            return;
        }
        net::BitStream& packet = connection->getPacketStream();
        if (packet.getLength() == 0)
            return;
        // stopDemoRecording clears m_demo while the kicked connection may still exist. Packets
        // drained then are acknowledged but recorded nowhere.
        if (m_demo)
            m_demo->writePacket(tick, packet);
        // No client is there to acknowledge the packet, so it is reported as delivered before the
        // next one is written.
        connection->packetNotify(true);
    }
}

// Keeps only a pointer to the demo, which must therefore stay alive until stopDemoRecording. The
// pointer is set before the first flush, since packets flushed without it would be lost.
void GameServer::startDemoRecording(Demo& demo)
{
    io::printToMainConsole("recording demo...\n");
    m_demo = &demo;
    // A demo connection left from the last recording (its kick not yet
    // carried out) goes now: the new one starts from the beginning.
    const int index = Connection::kDemoConnectionId;
    auto old = m_connections.find(index);
    if (old != m_connections.end()) {
        delete old->second;
        m_connections.erase(old);
        // Pending kicks are keyed by player index, so one left here would apply to the new
        // connection with the same index.
        m_pendingKicks.erase(index);
    }
    if (!createConnection(index))
        return;
    // Each stage is flushed before the next begins, which keeps the stages in order in the
    // recording.
    flushDemoConnection(Demo::kTickAtOnce);
    // Admission, the level, the initial state and the start of play, as a
    // client would go through them.
    admitPlayer(index, PlayerInfo());
    flushDemoConnection(Demo::kTickAtOnce);
    onLoadComplete(index);
    flushDemoConnection(Demo::kTickAtOnce);
    makeReady(index);
    flushDemoConnection(Demo::kTickAtOnce);
    onDatabaseComplete(index);
    flushDemoConnection(Demo::kTickAtOnce);
    // The marker divides the opening packets, all written with kTickAtOnce, from those that carry
    // the simulation tick.
    demo.writeMarker(0);
    flushDemoConnection(static_cast<int>(core::getTick()));
}

void GameServer::stopDemoRecording()
{
    io::printToMainConsole("stopping recording\n");
    if (getServerConnection(Connection::kDemoConnectionId))
        kickPlayer(Connection::kDemoConnectionId, KRDisconnect, "");
    m_demo = nullptr;
}

std::string GameServer::getServerName()
{
    ServerSettings* settings = g_serverSettings;
    return settings ? settings->serverName : std::string();
}

// Without a game logic the result is 0, which callers cannot tell from a phase numbered 0.
int GameServer::getRoundState()
{
    IGameLogic* logic = g_gameLogic;
    return logic ? logic->getRoundPhase() : 0;
}

bool GameServer::getAutoRecord()
{
    ServerSettings* settings = g_serverSettings;
    return settings && settings->autoRecord;
}

std::string GameServer::getAutoDemoHook()
{
    ServerSettings* settings = g_serverSettings;
    return settings ? settings->autoDemoHook : std::string();
}

// Builds the record once and sends it as data block 9. Connections whose state is 0 or lower are
// passed over; sendLevelInfo raises the state to 1.
void GameServer::announceDemo(const std::string& fileName, const std::string& mapName)
{
    ServerSettings* settings = g_serverSettings;
    const std::vector<std::uint8_t> record =
        makeDemoNotice(settings ? settings->demoDownloadURL : std::string(), fileName, mapName);
    for (auto& entry : m_connections) {
        if (entry.second->state > 0)
            sendBlock(entry.second, 9, record.data(), static_cast<std::uint32_t>(record.size()));
    }
}

} // namespace game
