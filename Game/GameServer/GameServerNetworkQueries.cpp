// The game server's small answers about its network side and the console:
// its own address and password, raw datagrams through its socket, the
// connections' statistics, console output and the clock's speed.
#include "Game/GameServer/GameServer.h"

#include "Core/System.h"
#include "Game/Common/ServerConnection.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/NetServer.h"

#include <string>

namespace game {

std::string GameServer::getServerAddressText()
{
    return m_netServer ? m_netServer->getAddressText() : std::string();
}

std::string GameServer::getServerPassword()
{
    return m_netServer ? m_netServer->getPassword() : std::string();
}

bool GameServer::sendRawBytes(const std::string& address, int port, const void* bytes, std::uint32_t length)
{
    if (!m_netServer || !bytes || length == 0 || port <= 0 || port > 65535)
        return false;
    if (length > m_netServer->getMaxPacketSize())
        return false;
    return m_netServer->sendTo(address, port, bytes, length) == net::PROk;
}

void GameServer::printConnectionStatistics()
{
    for (auto& item : m_connections) {
        std::string text = "Connection " + std::to_string(item.first) + ":\n";
        text += item.second->printStats();
        printToConsole(text);
    }
}

void GameServer::printToConsole(const std::string& text)
{
    io::printToMainConsole(text);
}

int GameServer::getTimeScalePercent()
{
    return core::g_system ? core::g_system->getTimeScale() : 100;
}

} // namespace game
