/*
 * Keeps a text copy of the server's state for the listing to answer from. refresh() rebuilds the
 * values from the settings, the game, the mod's level list and the player manager, then fills one
 * table row per player; the getters hand out pointers into that storage. Between refreshes the
 * texts stay as they are, so answers can lag behind the game. Sources that are absent give blanks,
 * zeros or fallbacks, except for the mod information, without which nothing is updated.
 */
#include "Game/MatchMaking/Server/ServerInfo.h"

#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/PlayerScore.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/ServerSettings/ModInfo.h"
#include "Physics/LatencyCompensation.h"
#include "Platform/Socket.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <cctype>
#include <cstdio>

namespace game::matchmaking {

namespace {

std::string infoNumber(int value)
{
    return std::to_string(value);
}

std::string infoFloat(float value)
{
    // "%f" writes six decimals, so 15 becomes "15.000000". The largest float takes 39 digits
    // before the point, which with sign, point and decimals still fits into 64 bytes.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

std::string infoFlag(bool on)
{
    return on ? "1" : "0";
}

std::string infoRepositoryText(const char* name, const std::string& fallback)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(name, fallback) : fallback;
}

int infoRepositoryInt(const char* name, int fallback)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getInt(name, fallback) : fallback;
}

} // namespace

ServerInfo::ServerInfo()
{
    char version[32];
    std::snprintf(version, sizeof version, "%i.%02i.%i.%i", 1, 6, 25, 0);
    m_values[kVersion] = version;
}

ServerInfo& ServerInfo::getInstance()
{
    static ServerInfo info;
    return info;
}

const std::string* ServerInfo::getValue(int index)
{
    if (index < 0 || index >= kValueCount)
        return nullptr;
    // The pointer leads into the snapshot itself, so the text behind it changes with the next
    // refresh.
    return &m_values[static_cast<std::size_t>(index)];
}

const std::string* ServerInfo::getPlayerValue(int row, int column)
{
    // The bound is the size of the table, not the number of rows in use. Rows past m_rows can
    // still hold players from an earlier refresh, so callers have to stay below the player count.
    if (row < 0 || row >= kMaxRows || column < 0 || column >= kColumns)
        return nullptr;
    return &m_players[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
}

// Drops everything up to the first slash and lowers the rest: "mods/ABC" gives "abc" and
// "mods/A/B" gives "a/b". A name without a slash is returned as it is, with its case kept.
std::string ServerInfo::gameVariantOf(const std::string& modDirectory)
{
    const std::size_t slash = modDirectory.find('/');
    if (slash == std::string::npos)
        return modDirectory;
    std::string rest = modDirectory.substr(slash + 1);
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F can
    // be, hence the cast to unsigned char.
    for (char& c : rest)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return rest;
}

void ServerInfo::refresh(IListingGame* game)
{
    // 1.
    ModInfo* modInfo = findModInfo();
    // Leaves the whole snapshot, player rows included, as the previous refresh left it.
    if (!modInfo)
        return;
    // 2.
    const ServerSettings& s = g_serverSettings ? *g_serverSettings : serverSettings();
    auto& v = m_values;
    if (!s.serverName.empty()) {
        v[kHostname] = s.serverName;
    } else {
        const std::string computer = platform::hostName();
        v[kHostname] = "Quarrybound 7300 " + (computer.empty() ? std::string("unknown") : computer);
    }
    const std::string mapName = game ? game->getMapName() : std::string();
    // The listing shows the name stored in the current mod's level list. A map not found there is
    // listed with a blank name.
    const LevelInfo* level = modInfo->findLevel(modInfo->getCurrentMod(), mapName);
    v[kMapName] = level ? level->name : std::string();
    v[kGameType] = game ? game->getGameModeName() : std::string();
    v[kGameVariant] = gameVariantOf(infoRepositoryText("GSModDirectory", "(unknown)"));
    // Counts connections, including those not playing yet, while the rows below come from the
    // player manager. The two numbers can differ.
    v[kNumPlayers] = infoNumber(game ? game->getConnectionCount() : 0);
    v[kMaxPlayers] = infoNumber(s.getMaxPlayers());
    v[kScoreLimit] = infoNumber(s.scoreLimit);
    v[kRoundsPerMap] = infoNumber(s.roundsPerMap);
    v[kTimeLimit] = infoNumber(s.timeLimit);
    // Only whether a password is set goes into the snapshot, not the password itself.
    v[kPassword] = infoFlag(!s.getPassword().empty());
    v[kRanked] = infoFlag(s.getRanked());
    v[kAntiCheat] = infoFlag(s.usesAntiCheat());
    v[kAutoRecord] = infoFlag(s.autoRecord);
    v[kDemoIndexUrl] = s.demoIndexURL;
    v[kDemoDownloadUrl] = s.demoDownloadURL;
    VoipServerInfo voice;
    if (g_gameLogic)
        g_gameLogic->getVoipServerInfo(voice);
    v[kVoip] = infoFlag(voice.enabled);
    v[kAutoBalance] = infoFlag(s.autoBalanceTeam);
    // Reported as on only from 100 upwards: a setting of 99 gives "0".
    v[kFriendlyFire] = infoFlag(s.soldierFriendlyFire >= 100);
    v[kTkMode] = s.tkPunishEnabled ? "Punish" : "No Punish";
    v[kStartDelay] = infoNumber(s.startDelay);
    v[kSpawnTime] = infoFloat(s.getSpawnTime());
    v[kSponsorText] = s.sponsorText;
    v[kSponsorLogoUrl] = s.sponsorLogoURL;
    v[kTicketRatio] = infoNumber(s.getTicketRatio());
    v[kTeamRatio] = infoFloat(s.getTeamRatioPercent());
    // The cast of a null pointer gives null, so a missing game logic and one of another type both
    // leave the team names blank.
    auto* logic = dynamic_cast<GameLogic*>(g_gameLogic);
    v[kTeam1] = logic ? logic->getTeamName(1) : std::string();
    v[kTeam2] = logic ? logic->getTeamName(2) : std::string();
    v[kPure] = infoFlag(game && game->getPureContent());
    v[kMapSize] = infoNumber(game ? game->getMapSize() : 0);
    // The port the game socket bound: a command line's port differs from
    // the settings' one, and a browser must be sent where the game listens.
    const int gamePort = game ? game->getGamePort() : 0;
    v[kHostPort] = infoNumber(gamePort > 0 ? gamePort : s.serverPort);
    v[kGlobalUnlocks] = infoFlag(s.getUseGlobalUnlocks());
    v[kCommunityLogoUrl] = s.communityLogoURL;
    v[kReservedSlots] = infoNumber(s.getNumReservedSlots());
    // A flag, not the rank itself: "1" only when the server is ranked and the maximum is not 0.
    v[kMaxRank] = infoFlag(s.getRanked() && s.getMaxRank() != 0);
    v[kProvider] = infoRepositoryText("ServerInfoProvider", "");
    v[kRegion] = infoRepositoryText("ServerInfoRegion", "");
    v[kType] = infoNumber(infoRepositoryInt("ServerInfoType", 0));
    v[kRankedTournament] = infoFlag(infoRepositoryInt("GameSpyRankedTournament", 0) > 0);
    // A ranked server reports "0" here whatever the setting says.
    v[kAllowSpectators] = infoFlag(!s.getRanked() && s.allowSpectators);

    // 3. The players, at most 64 rows.
    int rows = 0;
    // Summed in a wider type than the single pings, so the total cannot overflow an int before the
    // division.
    long long pingSum = 0;
    if (world::IPlayerManager* players = world::g_playerManager) {
        for (world::IPlayer* player : players->getPlayers()) {
            if (rows >= kMaxRows)
                break;
            // A null entry uses up no row, so the rows stay without gaps.
            if (!player)
                continue;
            auto& row = m_players[static_cast<std::size_t>(rows)];
            auto* latency = dynamic_cast<physics::ILatencyPlayer*>(player);
            // A player without latency data counts as ping 0 and still enters the average, pulling
            // it down: 40 and 0 give 20.
            const int ping = latency ? latency->getPing() : 0;
            const PlayerScore* score = nullptr;
            if (auto* full = dynamic_cast<Player*>(player))
                score = full->getScore();
            row[kColName] = player->getName();
            row[kColPing] = infoNumber(ping);
            row[kColTeam] = infoNumber(player->getTeam());
            row[kColScore] = infoNumber(score ? score->score : 0);
            row[kColKills] = infoNumber(score ? score->kills : 0);
            row[kColDeaths] = infoNumber(score ? score->deaths : 0);
            row[kColProfileId] = infoNumber(player->getProfileId());
            pingSum += ping;
            ++rows;
        }
    }
    // Set after the loop, so it counts just the rows written in this pass. Older rows beyond it
    // are not cleared.
    m_rows = rows;
    // Whole-number division drops the fraction: pings of 50 and 75 give 62. The test for rows
    // avoids a division by zero on an empty server.
    v[kAveragePing] = infoNumber(rows > 0 ? static_cast<int>(pingSum / rows) : 0);
}

} // namespace game::matchmaking
