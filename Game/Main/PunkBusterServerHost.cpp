/*
 * Answers the anti-cheat adapter's questions about the running server and carries out its requests
 * by passing them on to the game server, settings, player manager, console and stub. The game
 * server is fetched through m_server on each call that needs it, because it may come and go while
 * this object lives, so no pointer to it is kept between calls. When a source is absent, queries
 * fall back to an empty string, 0, false or the caller's default, and actions do nothing.
 */
#include "Game/Main/PunkBusterServerHost.h"

#include "Core/SettingsRepository.h"
#include "Game/GameServer/GameServer.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/Main/PunkBusterStub.h"
#include "IO/Console/IConsole.h"
#include "IO/Network/NetServer.h"
#include "IO/Network/UdpSocket.h"
#include "Platform/Paths.h"
#include "Platform/Socket.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace game {

bool PunkBusterServerHost::hasGameServer()
{
    return m_server() != nullptr;
}

int PunkBusterServerHost::getEffectiveMaxPlayers()
{
    return g_serverSettings ? g_serverSettings->getMaxPlayers() : 0;
}

// Fills out only when the game server and the player exist and the connection is ready. On false,
// out is left as the caller passed it and must not be read.
bool PunkBusterServerHost::getQueryablePlayer(int playerIndex, PlayerView& out)
{
    GameServer* server = m_server();
    world::IPlayer* player = world::g_playerManager ? world::g_playerManager->getPlayer(playerIndex) : nullptr;
    if (!server || !player || !server->isConnectionReady(playerIndex))
        return false;
    out.name = player->getName();
    // Can still be empty on success: getPlayerAddress gives an empty text when the game server has
    // no network object.
    out.address = getPlayerAddress(playerIndex);
    out.team = player->getTeam();
    return true;
}

std::string PunkBusterServerHost::getPlayerAddress(int playerIndex)
{
    // The connection's "address:port", as datagrams name their sender.
    std::string address;
    GameServer* server = m_server();
    if (server && server->getNetServer())
        server->getNetServer()->getConnectionAddressText(playerIndex, address);
    return address;
}

std::string PunkBusterServerHost::getMapName()
{
    GameServer* server = m_server();
    return server ? server->getMapName() : std::string();
}

std::string PunkBusterServerHost::getServerAddressText()
{
    GameServer* server = m_server();
    return server ? server->getServerAddressText() : std::string();
}

std::string PunkBusterServerHost::getServerName()
{
    return g_serverSettings ? g_serverSettings->serverName : std::string();
}

// Reads the setting alone. It can be true while isLibraryLoaded is false, so a caller that needs
// both must ask both.
bool PunkBusterServerHost::usesAntiCheat()
{
    return g_serverSettings && g_serverSettings->usesAntiCheat();
}

void PunkBusterServerHost::setPunkBuster(bool on)
{
    if (g_serverSettings)
        g_serverSettings->setPunkBuster(on);
}

bool PunkBusterServerHost::isLibraryLoaded()
{
    return m_stub.isLoaded();
}

void PunkBusterServerHost::kickPlayer(int playerIndex, int reason, const std::string& text)
{
    if (GameServer* server = m_server())
        server->kickPlayer(playerIndex, reason, text);
}

void PunkBusterServerHost::sendDatagram(const std::string& address, int port, const std::uint8_t* bytes,
                                        std::uint32_t length)
{
    if (GameServer* server = m_server())
        server->sendRawBytes(address, port, bytes, length);
}

void PunkBusterServerHost::runConsoleLine(const std::string& line)
{
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return;
    // Lives until the function returns, so the access covers the command and both
    // refuseProcessStops calls.
    io::ConsoleAccessScope access(1, console);
    // Must be set before execute and taken back after it, so the refusal holds for this one line
    // and not for later console input.
    console->refuseProcessStops(true);
    // Filled by execute and then dropped; the caller gets no result text.
    std::string output;
    console->execute(line, output, false, true, false, false, false);
    console->refuseProcessStops(false);
}

void PunkBusterServerHost::writeConsoleOutput(const std::string& text)
{
    io::printToMainConsole(text);
}

std::string PunkBusterServerHost::getSetting(const char* name, const std::string& defaultValue)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(name, defaultValue) : defaultValue;
}

std::string PunkBusterServerHost::getWorkingFolder()
{
    return platform::currentFolder();
}

std::string PunkBusterServerHost::resolveHost(const std::string& text)
{
    std::string host;
    std::uint16_t port = 0;
    net::splitHostPort(text, host, port);
    std::vector<std::array<std::uint8_t, 4>> addresses;
    // The order of the tests matters: an empty host never reaches the lookup, and front() below
    // needs a list with at least one entry.
    if (host.empty() || !platform::resolveHostIpv4Within(host, kResolveTimeoutMs, addresses) || addresses.empty())
        return std::string();
    const auto& a = addresses.front();
    // The bytes are promoted to int by to_string, so they print as digits, not characters. The
    // port from the text is appended even when it is 0.
    return std::to_string(a[0]) + "." + std::to_string(a[1]) + "." + std::to_string(a[2]) + "." +
           std::to_string(a[3]) + ":" + std::to_string(port);
}

} // namespace game
