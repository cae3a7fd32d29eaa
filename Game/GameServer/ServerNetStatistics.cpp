/*
 * Serves the network transport's questions about the running game and drives the runtime
 * statistics' frame log. The constructor registers the object and remembers its predecessor;
 * start, logFrame once per frame, and stop then manage the log. The game mode is shared between
 * threads, and both its accessors take the lock.
 */
#include "Game/GameServer/ServerNetStatistics.h"

#include "Core/SettingsRepository.h"
#include "Game/Common/ServerConnection.h"
#include "Game/GameServer/GameServer.h"
#include "IO/Network/NetConnection.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/RuntimeStatistics.h"

namespace game {

ServerNetStatistics::ServerNetStatistics(GameServer& server)
    : m_server(server), m_previous(net::netServices().gameServer)
{
    net::netServices().gameServer = this;
}

ServerNetStatistics::~ServerNetStatistics()
{
    // Another object may have registered since; its registration must not be overwritten with the
    // older pointer.
    if (net::netServices().gameServer == this)
        net::netServices().gameServer = m_previous;
    stop();
}

void ServerNetStatistics::setGameMode(const std::string& mode)
{
    core::CriticalSectionLock guard(m_lock);
    m_gameMode = mode;
}

std::string ServerNetStatistics::getGameModeName()
{
    core::CriticalSectionLock guard(m_lock);
    // The returned copy is made before the guard releases the lock, so the caller holds no
    // reference to the shared string.
    return m_gameMode;
}

bool ServerNetStatistics::getConnectionFigures(int playerIndex, float figures[4])
{
    net::NetServer* netServer = m_server.getNetServer();
    net::ConnectionStats stats;
    // On any failure the caller's array stays untouched.
    if (!netServer || !m_server.getServerConnection(playerIndex) || !netServer->getConnectionStats(playerIndex, stats))
        return false;
    figures[0] = stats.bytesSent;
    figures[1] = stats.bytesReceived;
    figures[2] = stats.packetsSent;
    figures[3] = stats.packetsReceived;
    return true;
}

void ServerNetStatistics::fillNetworkFigures(net::NetworkFigures& figures)
{
    figures = net::NetworkFigures();
    net::NetServer* netServer = m_server.getNetServer();
    if (!netServer)
        return;
    for (int index = 0; index < 256; ++index) {
        ServerConnection* connection = m_server.getServerConnection(index);
        net::ConnectionStats stats;
        // Demo connections are left out of the totals, as are indexes without a connection or
        // figures.
        if (!connection || connection->isDemoConnection() || !netServer->getConnectionStats(index, stats))
            continue;
        figures.sent += stats.bytesSent;
        figures.received += stats.bytesReceived;
    }
}

void ServerNetStatistics::start()
{
    net::RuntimeStatistics* statistics = net::RuntimeStatistics::getInstance();
    if (!statistics) {
        statistics = net::RuntimeStatistics::create();
        // Remembered so that stop destroys just an object made here, not one that already existed.
        m_ownsStatistics = true;
    }
    const bool wanted = core::g_settingsRepository && core::g_settingsRepository->getBool("GSShowNetGraph", false);
    if (wanted && !statistics->isFrameLogOpen())
        statistics->open(true);
}

void ServerNetStatistics::logFrame()
{
    net::RuntimeStatistics* statistics = net::RuntimeStatistics::getInstance();
    if (statistics && statistics->isFrameLogOpen())
        statistics->logFrame();
}

void ServerNetStatistics::stop()
{
    net::RuntimeStatistics* statistics = net::RuntimeStatistics::getInstance();
    if (statistics)
        statistics->close();
    if (m_ownsStatistics && statistics)
        net::RuntimeStatistics::destroy();
    // Cleared so that a second stop, such as the destructor's after an explicit one, does not
    // destroy an object made elsewhere meanwhile.
    m_ownsStatistics = false;
}

} // namespace game
