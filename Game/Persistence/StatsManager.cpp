/*
 * Keeps a connection to the statistics server and the current game on it. init stores the login
 * port and connects; newGame and the two snapshot calls connect again with that port when the link
 * is down, while endGame just returns false. newGame sets m_game and m_gameIdText, endGame clears
 * both, and snapshots are sent for m_game.
 */
#include "Game/Persistence/StatsManager.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "External/GameSpy/common/ServiceAvailability.h"

namespace game {

namespace {

// Gives an empty text while there is no repository. The constructor without arguments gathers the
// settings once, so the repository must hold them by then.
std::string statsManagerSetting(const char* name)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(name, std::string()) : std::string();
}

} // namespace

gamespy::StatsClientSettings statsClientSettings()
{
    gamespy::StatsClientSettings settings;
    settings.host = statsManagerSetting(kStatsServerSetting);
    settings.gameName = kStatsGameName;
    settings.gameKey = statsManagerSetting(kStatsGameKeySetting);
    settings.trafficKey = statsManagerSetting(kStatsTrafficKeySetting);
    settings.cacheKey = statsManagerSetting(kStatsCacheKeySetting);
    settings.cachePath = statsManagerSetting(kStatsCacheFileSetting);
    return settings;
}

std::string describeStatsError(int code)
{
    switch (code) {
    case gamespy::SCUnavailable:
        return "unable to create data socket";
    case gamespy::SCNoHost:
        return "unable to resolve DNS";
    case gamespy::SCConnectError:
        return "unable to connect to stats server";
    case gamespy::SCBadReply:
        return "unable to recieve challenge from stats server, or bad challenge";
    // SCConnected would land here too; connect asks for a text only after a failure.
    default:
        return "unknown error";
    }
}

// The client asks the listing's availability check before it connects.
StatsManager::StatsManager() : m_client(statsClientSettings())
{
    m_client.setAvailability(&gamespy::isServiceAvailable);
}

StatsManager::StatsManager(const gamespy::StatsClientSettings& settings) : m_client(settings)
{
    m_client.setAvailability(&gamespy::isServiceAvailable);
}

StatsManager::~StatsManager()
{
    shutdown();
}

void* StatsManager::queryInterface(int interfaceId)
{
    // Both ids give the same pointer, cast to the interface first because a void* cannot be
    // adjusted afterwards.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdStatsManager)
        return static_cast<IStatsManager*>(this);
    return nullptr;
}

bool StatsManager::connect()
{
    const int result = m_client.connect(m_loginPort);
    if (result != gamespy::SCConnected)
        QV_LOG << "Statistics server: " << describeStatsError(result);
    return result == gamespy::SCConnected;
}

bool StatsManager::init(int loginPort)
{
    // Stored before connecting because connect reads the port from here, as do later reconnects.
    m_loginPort = loginPort;
    return connect();
}

void StatsManager::shutdown()
{
    // The game is freed first, while the client is still connected; closing the connection comes
    // last.
    if (m_game && m_client.isConnected()) {
        m_client.freeGame(m_game);
        m_game = nullptr;
    }
    if (m_client.isConnected())
        m_client.closeConnection();
}

bool StatsManager::newGame()
{
    if (!m_client.isConnected() && !connect())
        return false;
    m_game = m_client.newGame(false);
    m_gameIdText = m_client.getGameIdText(m_game);
    return true;
}

bool StatsManager::endGame()
{
    if (!m_client.isConnected())
        return false;
    m_client.freeGame(m_game);
    m_game = nullptr;
    m_gameIdText.clear();
    return true;
}

bool StatsManager::isConnected()
{
    return m_client.isConnected();
}

bool StatsManager::think()
{
    return m_client.think();
}

bool StatsManager::send(const std::string& text, bool final)
{
    // One connect attempt per call: if it fails, the client is not handed the text and the caller
    // gets false.
    if (!m_client.isConnected() && !connect())
        return false;
    return m_client.sendSnapshot(m_game, text, final) == 0;
}

bool StatsManager::sendSnapshot(const std::string& text)
{
    return send(text, false);
}

bool StatsManager::sendFinalSnapshot(const std::string& text)
{
    return send(text, true);
}

} // namespace game
