/*
 * Connects the query reporter to the server snapshot. The constructor checks that the listing can
 * be used and starts the reporter with this object as its user data; after that, think() drives
 * it. The callbacks are static and get the object back from that pointer. They turn a key id into
 * a snapshot index or a player column and add the text found there to the reporter's buffer, while
 * game mode, team names and team scores are read from the live game instead.
 */
#include "Game/MatchMaking/Server/GameSpyBackend.h"

#include "Core/DebugMessage.h"
#include "External/GameSpy/common/ServiceAvailability.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/IScoreManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Game/MatchMaking/Server/ListingSettings.h"
#include "Game/MatchMaking/Server/MatchMakingServer.h"
#include "Game/MatchMaking/Server/ServerInfo.h"

#include <string>

namespace game::matchmaking {

namespace {

struct BackendCustomKey {
    int id;
    const char* name;
};

// Each id from 52 to 81 stands once here, once in backendSnapshotIndex and once in
// kBackendServerKeyOrder. A new key needs all three: without a case in the switch it is answered
// with an empty string, and without a place in the order list it is not announced.
const BackendCustomKey kBackendCustomKeys[] = {
    {52, "qv7300_ranked"},        {53, "qv7300_anticheat"},       {54, "qv7300_autorec"},
    {55, "qv7300_d_idx"},         {56, "qv7300_d_dl"},            {57, "qv7300_voip"},
    {58, "qv7300_autobalanced"},  {59, "qv7300_friendlyfire"},    {60, "qv7300_tkmode"},
    {61, "qv7300_startdelay"},    {62, "qv7300_spawntime"},       {63, "qv7300_sponsortext"},
    {64, "qv7300_sponsorlogo_url"}, {65, "qv7300_scorelimit"},    {66, "qv7300_ticketratio"},
    {67, "qv7300_teamratio"},     {68, "qv7300_team1"},           {69, "qv7300_team2"},
    {70, "qv7300_pure"},          {71, "qv7300_mapsize"},         {72, "qv7300_globalunlocks"},
    {73, "qv7300_communitylogo_url"}, {74, "qv7300_reservedslots"}, {75, "qv7300_maxrank"},
    {76, "qv7300_provider"},      {77, "qv7300_region"},          {78, "qv7300_type"},
    {79, "qv7300_averageping"},   {80, "qv7300_ranked_tournament"}, {81, "qv7300_allow_spectators"},
};

// The snapshot index each server key reports; -1 for none.
int backendSnapshotIndex(int keyId)
{
    switch (keyId) {
    case qr2::kKeyHostname: return ServerInfo::kHostname;
    case qr2::kKeyGamever: return ServerInfo::kVersion;
    case qr2::kKeyMapname: return ServerInfo::kMapName;
    case qr2::kKeyGametype: return ServerInfo::kGameType;
    case qr2::kKeyGamevariant: return ServerInfo::kGameVariant;
    case qr2::kKeyNumplayers: return ServerInfo::kNumPlayers;
    case qr2::kKeyMaxplayers: return ServerInfo::kMaxPlayers;
    case 65: return ServerInfo::kScoreLimit;
    // This key carries the number of rounds per map, not a duration.
    case qr2::kKeyRoundtime: return ServerInfo::kRoundsPerMap;
    case qr2::kKeyTimelimit: return ServerInfo::kTimeLimit;
    case qr2::kKeyPassword: return ServerInfo::kPassword;
    case 52: return ServerInfo::kRanked;
    case 53: return ServerInfo::kAntiCheat;
    case 54: return ServerInfo::kAutoRecord;
    case 55: return ServerInfo::kDemoIndexUrl;
    case 56: return ServerInfo::kDemoDownloadUrl;
    case 57: return ServerInfo::kVoip;
    case 58: return ServerInfo::kAutoBalance;
    case 59: return ServerInfo::kFriendlyFire;
    case 60: return ServerInfo::kTkMode;
    case 61: return ServerInfo::kStartDelay;
    case 62: return ServerInfo::kSpawnTime;
    case 63: return ServerInfo::kSponsorText;
    case 64: return ServerInfo::kSponsorLogoUrl;
    case 66: return ServerInfo::kTicketRatio;
    case 67: return ServerInfo::kTeamRatio;
    case 68: return ServerInfo::kTeam1;
    case 69: return ServerInfo::kTeam2;
    case 70: return ServerInfo::kPure;
    case 71: return ServerInfo::kMapSize;
    case qr2::kKeyHostport: return ServerInfo::kHostPort;
    case 72: return ServerInfo::kGlobalUnlocks;
    case 73: return ServerInfo::kCommunityLogoUrl;
    case 74: return ServerInfo::kReservedSlots;
    case 75: return ServerInfo::kMaxRank;
    case 76: return ServerInfo::kProvider;
    case 77: return ServerInfo::kRegion;
    case 78: return ServerInfo::kType;
    case 79: return ServerInfo::kAveragePing;
    case 80: return ServerInfo::kRankedTournament;
    case 81: return ServerInfo::kAllowSpectators;
    default: return -1;
    }
}

// The player table column each player key reports; -1 for none.
int backendPlayerColumn(int keyId)
{
    switch (keyId) {
    case qr2::kKeyPlayer: return ServerInfo::kColName;
    case qr2::kKeyPing: return ServerInfo::kColPing;
    case qr2::kKeyTeam: return ServerInfo::kColTeam;
    case qr2::kKeyScore: return ServerInfo::kColScore;
    // The skill key carries the player's kill count.
    case qr2::kKeySkill: return ServerInfo::kColKills;
    case qr2::kKeyDeaths: return ServerInfo::kColDeaths;
    case qr2::kKeyPid: return ServerInfo::kColProfileId;
    default: return -1;
    }
}

// The 13 ids below 52 come first, then the 30 custom ones. Id 73 stands right after 64, out of
// numeric order.
const int kBackendServerKeyOrder[] = {1,  2,  3,  5,  6,  7,  8,  10, 11, 19, 16, 17, 4,  52, 53, 54, 55,
                                      56, 57, 58, 59, 60, 61, 62, 63, 64, 73, 65, 66, 67, 68, 69, 70, 71,
                                      72, 74, 75, 76, 77, 78, 79, 80, 81};
const int kBackendPlayerKeyOrder[] = {21, 22, 24, 25, 26, 27, 23};
const int kBackendTeamKeyOrder[] = {28, 29};

// The master's text is outside input: printable bytes only in the log.
std::string backendPrintable(const char* text)
{
    std::string out;
    // Each replaced byte becomes one '?', so the length stays the same: "a", a line feed and "b"
    // come out as "a?b". Bytes from 0x80 up pass unchanged.
    for (const char* p = text; *p; ++p)
        out += (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) ? '?' : *p;
    return out;
}

std::uint32_t backendAnswerBudget(const ServerSettings& settings)
{
    // A negative setting has to become 0 before the cast; -1 would otherwise turn into 4294967295
    // bytes per second.
    return settings.queryAnswerBudget > 0 ? static_cast<std::uint32_t>(settings.queryAnswerBudget) : 0;
}

} // namespace

// Success is recorded last, so each early return leaves m_initialized false and the owner drops
// the object. With startReporting false no reporter is made, yet the back end still counts as
// initialised and its think() does nothing.
GameSpyBackend::GameSpyBackend(MatchMakingServer& owner, bool startReporting) : m_owner(owner)
{
    // 1.
    const ServerSettings& s = g_serverSettings ? *g_serverSettings : serverSettings();
    m_basePort = s.gameSpyPort;
    m_bindAddress = s.interfaceIP;
    m_natNegotiation = s.allowNATNegotiation;
    // 2.
    // The answer stays behind for the statistics client, which asks it
    // before it connects.
    const std::string master = listingMasterHost();
    // For a public server this call can hold up the constructor for as long as the name lookup may
    // take, up to five seconds. A server that is not public gets its answer without a lookup.
    const bool available = isListingAvailable(owner.isPublic(), master);
    gamespy::setServiceAvailability(available);
    if (!available)
        return;
    // 3.
    if (startReporting) {
        qr2::InitParameters p;
        p.localAddress = m_bindAddress;
        p.basePort = m_basePort;
        p.gameName = kListingGameName;
        p.gameKey = listingGameKey();
        p.isPublic = owner.isPublic();
        p.natNegotiationAllowed = m_natNegotiation;
        p.masterHost = master;
        p.callbacks.serverKey = &GameSpyBackend::onServerKey;
        p.callbacks.playerKey = &GameSpyBackend::onPlayerTeamKey;
        p.callbacks.teamKey = &GameSpyBackend::onPlayerTeamKey;
        p.callbacks.keyList = &GameSpyBackend::onKeyList;
        p.callbacks.count = &GameSpyBackend::onCount;
        p.callbacks.addError = &GameSpyBackend::onAddError;
        // The callbacks cast this pointer back to the back end, so the object must stay at the
        // same address until the reporter is shut down.
        p.userData = this;
        p.answerBytesPerSecond = backendAnswerBudget(s);
        if (qr2::init(&m_reporter, p) != qr2::kInitOk)
            return;
        registerCustomKeys();
    }
    // 4.
    m_initialized = true;
}

GameSpyBackend::~GameSpyBackend()
{
    if (m_initialized)
        shutdown();
    gamespy::resetServiceAvailability();
}

void GameSpyBackend::shutdown()
{
    // Without a reporter of its own nothing of the built-in one is touched.
    if (m_reporter)
        qr2::shutdown(m_reporter);
    // Clearing both members makes a second call harmless, turns think() into a no-op and keeps the
    // destructor from shutting down again.
    m_reporter = nullptr;
    m_initialized = false;
}

void GameSpyBackend::think()
{
    if (!m_initialized || !m_reporter)
        return;
    // The budget follows the setting while the server runs.
    if (g_serverSettings)
        qr2::setAnswerBudget(m_reporter, backendAnswerBudget(*g_serverSettings));
    // Comes after the budget update, so a changed setting already applies to this call.
    qr2::think(m_reporter);
}

void GameSpyBackend::registerCustomKeys()
{
    // The flag belongs to the process, not to the object, and shutdown() leaves it set. A back end
    // made later therefore does not register the names again.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    for (const BackendCustomKey& key : kBackendCustomKeys)
        qr2::registerKey(key.id, key.name);
}

IServerInfo& GameSpyBackend::info()
{
    // The owner's update() refreshes only the shared instance. A source given to setServerInfo
    // must be kept current by whoever set it.
    return m_info ? *m_info : ServerInfo::getInstance();
}

// Each path adds exactly one value. The game name and game mode are handled first because they
// have no snapshot index; an id that is unknown altogether gets an empty string.
void GameSpyBackend::onServerKey(int keyId, qr2::Buffer& buffer, void* self)
{
    auto* backend = static_cast<GameSpyBackend*>(self);
    if (keyId == qr2::kKeyGamename) {
        qr2::bufferAddString(buffer, kListingGameName);
        return;
    }
    if (keyId == qr2::kKeyGamemode) {
        // Without game logic the answer is "openplaying".
        const bool waiting = g_gameLogic && g_gameLogic->getGameStatus() == 3;
        qr2::bufferAddString(buffer, waiting ? "openwaiting" : "openplaying");
        return;
    }
    const int index = backendSnapshotIndex(keyId);
    const std::string* value = index >= 0 ? backend->info().getValue(index) : nullptr;
    qr2::bufferAddString(buffer, value ? value->c_str() : "");
}

// Serves both player and team keys, which is why the constructor registers it twice. The two team
// ids are handled first, and the rest are looked up as player columns, where a row or column out
// of range gives an empty string.
void GameSpyBackend::onPlayerTeamKey(int keyId, int row, qr2::Buffer& buffer, void* self)
{
    auto* backend = static_cast<GameSpyBackend*>(self);
    if (keyId == qr2::kKeyTeamT) {
        auto* logic = dynamic_cast<GameLogic*>(g_gameLogic);
        // Rows count from 0 and teams from 1: row 0 names team 1, and any other row names team 2.
        // onCount reports two teams, so the rows are 0 and 1.
        qr2::bufferAddString(buffer, logic ? logic->getTeamName(row == 0 ? 1 : 2).c_str() : "");
        return;
    }
    if (keyId == qr2::kKeyScoreT) {
        // Row 1 reads the tickets of team 2. Without a score manager, or for any row but 0 and 1,
        // the score is 0.
        IScoreManager* scores = findScoreManager();
        // The team's record: its ticket count stands for its score.
        qr2::bufferAddInt(buffer, (row == 0 || row == 1) && scores ? scores->getTickets(row + 1) : 0);
        return;
    }
    const int column = backendPlayerColumn(keyId);
    const std::string* value = column >= 0 ? backend->info().getPlayerValue(row, column) : nullptr;
    qr2::bufferAddString(buffer, value ? value->c_str() : "");
}

void GameSpyBackend::onKeyList(qr2::KeyType type, qr2::KeyBuffer& keys, void*)
{
    switch (type) {
    case qr2::kServerKeys:
        for (int id : kBackendServerKeyOrder)
            qr2::keyBufferAdd(keys, id);
        break;
    case qr2::kPlayerKeys:
        for (int id : kBackendPlayerKeyOrder)
            qr2::keyBufferAdd(keys, id);
        break;
    case qr2::kTeamKeys:
        for (int id : kBackendTeamKeyOrder)
            qr2::keyBufferAdd(keys, id);
        break;
    }
}

// Players are counted in the same snapshot that onPlayerTeamKey reads its rows from, so count and
// rows agree even when the live game has moved on since the last refresh. Server keys have no rows
// and get -1.
int GameSpyBackend::onCount(qr2::KeyType type, void* self)
{
    auto* backend = static_cast<GameSpyBackend*>(self);
    if (type == qr2::kPlayerKeys)
        return backend->info().getPlayerCount();
    return type == qr2::kTeamKeys ? 2 : -1;
}

void GameSpyBackend::onAddError(int code, const char* message, void*)
{
    // This code is logged with a fixed line, and the message passed along is dropped.
    if (code == 4) {
        QV_LOG << "GameSpy query failed: Please check your firewall configuration.";
        return;
    }
    // A line break inside the message is replaced before logging, so it cannot begin a log line of
    // its own. A null message is logged as "(unknown)".
    QV_LOG << "gamespy QR2 failed: add_error_cb: " << code << ": "
           << (message ? backendPrintable(message) : std::string("(unknown)"));
}

} // namespace game::matchmaking
