/*
 * Holds the server's sv settings, checks changes to them, writes them out as console lines and
 * reads them back by running such a file. A setter that returns text reports a refusal that way
 * and leaves its field alone. Some setters also pass the value on to the game logic, to ServerInfo
 * or to the settings repository, so assigning a field directly skips those steps. Getters affected
 * by ranked play ask getRanked instead of the stored flag. The anti-cheat answer is mirrored in an
 * atomic for the network thread.
 */
#include "Game/GameServer/ServerSettings.h"

#include "AI/Interface/IAI.h"
#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/Common/AISystem.h"
#include "Game/GameLogic/IGameLogic.h"
#include "Game/GameServer/IGameServer.h"
#include "Game/GameServer/ServerInfo.h"
#include "Game/GameServer/SettingsFiles.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/FileProblems.h"

#include <atomic>
#include <cmath>
#include <sstream>

namespace game {

// Set by the first serverSettings call if still null. Setters compare it with their own object, so
// that a second settings object does not change the anti-cheat flag.
ServerSettings* g_serverSettings = nullptr;

namespace {

// usesAntiCheat of g_serverSettings, kept for the network thread.
std::atomic<bool> g_usesAntiCheat{false};

constexpr int kMaxPlayerLimit = 64;
constexpr int kTicksPerSecond = 30;

core::SettingsRepository* repository()
{
    return core::g_settingsRepository;
}

std::string startupText(const char* name, const char* fallback)
{
    core::SettingsRepository* s = repository();
    return s ? s->getString(name, fallback) : std::string(fallback);
}

bool startupBool(const char* name, bool fallback)
{
    core::SettingsRepository* s = repository();
    return s ? s->getBool(name, fallback) : fallback;
}

IGameLogic* serverGameLogic()
{
    IGameLogic* logic = g_gameLogic;
    return logic && logic->isServer() ? logic : nullptr;
}

bool fileExists(const char* path)
{
    return settingsFileExists(path);
}

std::string cannotChange(const char* name)
{
    return std::string("Cannot change sv.") + name + " while running.";
}

std::string setText(std::string& member, const char* name, const std::string& value, bool bare = false)
{
    // The bare argument tells the check that the value will be written without quotes. It must
    // match the writer used in write: true goes with writeBare, the default with writeQuoted.
    std::string reason = unsavableTextReason(std::string("sv.") + name, value, bare);
    if (reason.empty())
        member = value;
    return reason;
}

std::string setFinite(float& member, const char* name, float value)
{
    // NaN and the infinities are refused and the member keeps its value; there is no range check,
    // so a negative number passes.
    if (!std::isfinite(value))
        return std::string("sv.") + name + ": the value was refused: not a finite number";
    member = value;
    return std::string();
}

void writeNumber(std::ostream& out, const char* name, int value)
{
    out << "sv." << name << ' ' << value << '\n';
}

void writeFloat(std::ostream& out, const char* name, float value)
{
    std::string text;
    // The console's own formatter makes the text, so floats in the file follow its notation rather
    // than the stream's.
    io::appendConsoleFloat(text, value);
    out << "sv." << name << ' ' << text << '\n';
}

void writeQuoted(std::ostream& out, const char* name, const std::string& value)
{
    // Nothing is escaped here: a value that could break the line has to be refused earlier, in
    // setText.
    out << "sv." << name << " \"" << value << "\"\n";
}

void writeBare(std::ostream& out, const char* name, const std::string& value)
{
    out << "sv." << name << ' ' << value << '\n';
}

} // namespace

bool serverSettingsUseAntiCheat()
{
    // Relaxed order is enough because the flag stands alone: no other data is published through
    // it.
    return g_usesAntiCheat.load(std::memory_order_relaxed);
}

ServerSettings& serverSettings()
{
    static ServerSettings settings;
    if (!g_serverSettings)
        g_serverSettings = &settings;
    return settings;
}

int clampFriendlyFire(int value)
{
    // Limits to 0 to 100: -5 gives 0, 50 stays, 250 gives 100.
    return value < 1 ? 0 : (value > 100 ? 100 : value);
}

int clampDemoQuality(int value)
{
    // The lowest quality is 1, not 0: 0 gives 1, 7 stays, 12 gives 10.
    return value < 1 ? 1 : (value > 10 ? 10 : value);
}

// A settings object starts with the defaults of its fields. It writes
// nothing to the settings repository: a second object made for its defaults
// (a script asking before the server's own exists) must not overwrite the
// player limit the admission reads there.
ServerSettings::ServerSettings() = default;

bool ServerSettings::isRunning()
{
    IGameServerServices* services = getGameServerServices();
    return services && services->isInitialized();
}

bool ServerSettings::load()
{
    if (configFile.empty())
        return false;
    if (!settingsFileExists(configFile)) {
        // A mistyped +config or a file the server cannot reach must not go
        // unnoticed: the server would run on defaults.
        io::reportFileProblem("The server settings could not be read from", io::shownFilePath(configFile),
                              "no such file; the defaults apply");
        return false;
    }
    runSettingsScript(configFile);
    // Tells that the script was run, not that its values were accepted: refusals of single lines
    // are not looked at here.
    return true;
}

bool ServerSettings::save()
{
    if (configFile.empty())
        return false;
    return writeSettingsFile("The server settings", configFile, writeText());
}

std::string ServerSettings::writeText(bool maskSecrets) const
{
    std::ostringstream out;
    write(out, maskSecrets);
    return out.str();
}

// The order of lines matters when they are replayed through the setters: maxPlayers, internet and
// ranked come before numReservedSlots, whose limit is half of getMaxPlayers. Place a new setting
// after those its setter depends on.
void ServerSettings::write(std::ostream& out, bool maskSecrets) const
{
    writeQuoted(out, "serverName", serverName);
    // The stored password is written, not getPassword, which is empty in a ranked game and would
    // lose it on saving.
    writeQuoted(out, "password", maskSecrets ? getPasswordShown() : password);
    writeNumber(out, "internet", internet);
    writeNumber(out, "bandwidthChoke", bandwidthChoke);
    writeQuoted(out, "serverIP", serverIP);
    writeNumber(out, "serverPort", serverPort);
    writeQuoted(out, "welcomeMessage", welcomeMessage);
    writeNumber(out, "punkBuster", punkBuster);
    writeNumber(out, "allowFreeCam", allowFreeCam);
    writeNumber(out, "allowExternalViews", allowExternalViews);
    writeNumber(out, "allowNoseCam", allowNoseCam);
    writeNumber(out, "hitIndicator", hitIndicator);
    writeNumber(out, "maxPlayers", maxPlayers);
    writeNumber(out, "numPlayersNeededToStart", numPlayersNeededToStart);
    writeFloat(out, "notEnoughPlayersRestartDelay", notEnoughPlayersRestartDelay);
    writeNumber(out, "startDelay", startDelay);
    writeNumber(out, "endDelay", endDelay);
    writeFloat(out, "spawnTime", spawnTime);
    writeFloat(out, "manDownTime", manDownTime);
    writeNumber(out, "endOfRoundDelay", endOfRoundDelay);
    writeNumber(out, "ticketRatio", ticketRatio);
    writeNumber(out, "roundsPerMap", roundsPerMap);
    writeNumber(out, "timeLimit", timeLimit);
    writeNumber(out, "scoreLimit", scoreLimit);
    writeNumber(out, "soldierFriendlyFire", soldierFriendlyFire);
    writeNumber(out, "vehicleFriendlyFire", vehicleFriendlyFire);
    writeNumber(out, "soldierSplashFriendlyFire", soldierSplashFriendlyFire);
    writeNumber(out, "vehicleSplashFriendlyFire", vehicleSplashFriendlyFire);
    writeNumber(out, "tkPunishEnabled", tkPunishEnabled);
    writeNumber(out, "tkNumPunishToKick", tkNumPunishToKick);
    writeNumber(out, "tkPunishByDefault", tkPunishByDefault);
    writeNumber(out, "votingEnabled", votingEnabled);
    writeNumber(out, "voteTime", voteTime);
    writeNumber(out, "minPlayersForVoting", minPlayersForVoting);
    writeNumber(out, "gameSpyPort", gameSpyPort);
    writeNumber(out, "allowNATNegotiation", allowNATNegotiation);
    writeBare(out, "interfaceIP", interfaceIP);
    writeNumber(out, "autoRecord", autoRecord);
    writeQuoted(out, "demoIndexURL", demoIndexURL);
    writeQuoted(out, "demoDownloadURL", demoDownloadURL);
    writeQuoted(out, "autoDemoHook", autoDemoHook);
    writeNumber(out, "demoQuality", demoQuality);
    writeQuoted(out, "adminScript", adminScript);
    writeFloat(out, "timeBeforeRestartMap", timeBeforeRestartMap);
    writeNumber(out, "autoBalanceTeam", autoBalanceTeam);
    writeFloat(out, "teamRatioPercent", teamRatioPercent);
    writeNumber(out, "voipEnabled", voipEnabled);
    writeNumber(out, "voipQuality", voipQuality);
    writeNumber(out, "voipServerRemote", voipServerRemote);
    writeBare(out, "voipServerRemoteIP", voipServerRemoteIP);
    writeNumber(out, "voipServerPort", voipServerPort);
    writeNumber(out, "voipQVClientPort", voipQVClientPort);
    writeNumber(out, "voipQVServerPort", voipQVServerPort);
    writeBare(out, "voipSharedPassword", maskSecrets ? getVoipSharedPasswordShown() : voipSharedPassword);
    writeNumber(out, "useGlobalRank", useGlobalRank);
    writeNumber(out, "useGlobalUnlocks", useGlobalUnlocks);
    // The stored flag decides, not getRanked, so a flag that is set but currently without effect
    // is still saved. No line is written for false; replaying such a file leaves the flag as it
    // was.
    if (ranked)
        writeNumber(out, "ranked", 1);
    writeNumber(out, "minUnlockLevel", minUnlockLevel);
    writeNumber(out, "maxUnlockLevel", maxUnlockLevel);
    writeQuoted(out, "sponsorText", sponsorText);
    writeQuoted(out, "sponsorLogoURL", sponsorLogoURL);
    writeQuoted(out, "communityLogoURL", communityLogoURL);
    writeNumber(out, "radioSpamInterval", radioSpamInterval);
    writeNumber(out, "radioMaxSpamFlagCount", radioMaxSpamFlagCount);
    writeNumber(out, "radioBlockedDurationTime", radioBlockedDurationTime);
    writeNumber(out, "numReservedSlots", numReservedSlots);
    writeNumber(out, "maxRank", maxRank);
    writeNumber(out, "friendlyFireWithMines", friendlyFireWithMines);
    writeFloat(out, "botSkill", botSkill);
    writeNumber(out, "allowSpectators", allowSpectators);
    writeNumber(out, "queryAnswerBudget", queryAnswerBudget);
    writeNumber(out, "joinDeadline", joinDeadline);
}

// --- guarded setters -------------------------------------------------------------

std::string ServerSettings::setPassword(const std::string& value)
{
    // The length is checked before the running state, so an overlong password gets the length
    // answer in both cases. Exactly kMaxPasswordLength bytes are allowed.
    if (value.size() > kMaxPasswordLength)
        return kIllegalPasswordLength;
    if (isRunning())
        return cannotChange("setPassword");
    return setText(password, "password", value);
}

std::string ServerSettings::setInternet(bool value)
{
    // Only a real change is refused while running; repeating the current value is no error.
    if (value != internet && isRunning())
        return cannotChange("internet");
    internet = value;
    // The flag is computed anew after the field has changed, and only for the settings object the
    // program uses.
    if (this == g_serverSettings)
        g_usesAntiCheat = usesAntiCheat();
    return std::string();
}

std::string ServerSettings::setServerPort(int value)
{
    // An out-of-range port is refused, not limited: 70000 leaves serverPort as it was, while 0 and
    // 65535 pass this test.
    if (value < 0 || value > 65535)
        return kIllegalPort;
    if (isRunning())
        return cannotChange("serverPort");
    serverPort = value;
    return std::string();
}

std::string ServerSettings::setMaxPlayers(int value)
{
    if (value != maxPlayers && isRunning())
        return cannotChange("maxPlayers");
    // 100 becomes 64. This comes after the running check, so on a running server that already has
    // 64, asking for 100 counts as a change and is refused.
    if (value > kMaxPlayerLimit)
        value = kMaxPlayerLimit;
    if (core::SettingsRepository* s = repository()) {
        const int commandLine = s->getInt("GSCommandLineMaxNrOfPlayers", 0);
        // A nonzero player count from the command line wins: with 32 there, asking for 64 stores
        // 32 and leaves the GSMaxNrOfPlayers entry alone.
        if (commandLine != 0) {
            maxPlayers = commandLine;
        } else {
            s->setInt("GSMaxNrOfPlayers", value);
            maxPlayers = value;
        }
    } else {
        maxPlayers = value;
    }
    return std::string();
}

std::string ServerSettings::setNumReservedSlots(int value)
{
    if (isRunning())
        return cannotChange("numReservedSlots");
    if (value < 0)
        value = 0;
    // Uses the effective limit at this moment: with 64 places, 40 becomes 32; 15 places in an
    // unranked game allow 7, as the division rounds down. Set the player limit first, since
    // changing it later does not adjust numReservedSlots.
    const int bound = getMaxPlayers() / 2;
    numReservedSlots = value > bound ? bound : value;
    return std::string();
}

std::string ServerSettings::setMaxUnlockLevel(int value)
{
    if (isRunning())
        return cannotChange("maxUnlockLevel");
    maxUnlockLevel = value;
    if (IGameLogic* logic = serverGameLogic()) {
        logic->setMaxUnlockLevel(value);
        // Read back so that the field follows the level the game logic reports, even where that
        // differs from the one given.
        maxUnlockLevel = logic->getMaxUnlockLevel();
    }
    return std::string();
}

std::string ServerSettings::setMinUnlockLevel(int value)
{
    if (isRunning())
        return cannotChange("minUnlockLevel");
    minUnlockLevel = value;
    if (IGameLogic* logic = serverGameLogic()) {
        logic->setMinUnlockLevel(value);
        minUnlockLevel = logic->getMinUnlockLevel();
    }
    return std::string();
}

std::string ServerSettings::setAllowSpectators(bool value)
{
    if (isRunning())
        return cannotChange("allowSpectators");
    allowSpectators = value;
    return std::string();
}

// --- text and float setters ------------------------------------------------------

std::string ServerSettings::setConfigFile(const std::string& value)
{
    // Taken without a check for savable text: write does not put this path into the file.
    configFile = value;
    return std::string();
}

std::string ServerSettings::setServerName(const std::string& value)
{
    return setText(serverName, "serverName", value);
}

std::string ServerSettings::setWelcomeMessage(const std::string& value)
{
    std::string refusal = setText(welcomeMessage, "welcomeMessage", value);
    if (refusal.empty())
        ServerInfo::getInstance().setWelcomeLine(0, value);
    return refusal;
}

std::string ServerSettings::setServerIP(const std::string& value)
{
    return setText(serverIP, "serverIP", value);
}

std::string ServerSettings::setVoipServerRemoteIP(const std::string& value)
{
    return setText(voipServerRemoteIP, "voipServerRemoteIP", value, true);
}

std::string ServerSettings::setVoipSharedPassword(const std::string& value)
{
    return setText(voipSharedPassword, "voipSharedPassword", value, true);
}

std::string ServerSettings::setInterfaceIP(const std::string& value)
{
    return setText(interfaceIP, "interfaceIP", value, true);
}

std::string ServerSettings::setDemoIndexURL(const std::string& value)
{
    return setText(demoIndexURL, "demoIndexURL", value);
}

std::string ServerSettings::setDemoDownloadURL(const std::string& value)
{
    return setText(demoDownloadURL, "demoDownloadURL", value);
}

std::string ServerSettings::setAutoDemoHook(const std::string& value)
{
    // It names a program the server runs.
    if (isRunning())
        return cannotChange("autoDemoHook");
    return setText(autoDemoHook, "autoDemoHook", value);
}

std::string ServerSettings::setAdminScript(const std::string& value)
{
    // It names a module the script host loads.
    if (isRunning())
        return cannotChange("adminScript");
    return setText(adminScript, "adminScript", value);
}

std::string ServerSettings::setSponsorText(const std::string& value)
{
    return setText(sponsorText, "sponsorText", value);
}

std::string ServerSettings::setSponsorLogoURL(const std::string& value)
{
    return setText(sponsorLogoURL, "sponsorLogoURL", value);
}

std::string ServerSettings::setCommunityLogoURL(const std::string& value)
{
    return setText(communityLogoURL, "communityLogoURL", value);
}

std::string ServerSettings::setNotEnoughPlayersRestartDelay(float value)
{
    return setFinite(notEnoughPlayersRestartDelay, "notEnoughPlayersRestartDelay", value);
}

std::string ServerSettings::setSpawnTime(float value)
{
    return setFinite(spawnTime, "spawnTime", value);
}

std::string ServerSettings::setManDownTime(float value)
{
    return setFinite(manDownTime, "manDownTime", value);
}

std::string ServerSettings::setTimeBeforeRestartMap(float value)
{
    return setFinite(timeBeforeRestartMap, "timeBeforeRestartMap", value);
}

std::string ServerSettings::setTeamRatioPercent(float value)
{
    return setFinite(teamRatioPercent, "teamRatioPercent", value);
}

std::string ServerSettings::setBotSkill(float value)
{
    return setFinite(botSkill, "botSkill", value);
}

// --- setters of the information block ------------------------------------------

void ServerSettings::setAllowFreeCam(bool value)
{
    // Two copies are kept: the field is what write saves, and ServerInfo gets its own, marked as
    // changed after it is set. The setters for views, voting and radio follow the same steps and
    // do not ask isRunning, so they also work during a game.
    allowFreeCam = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setAllowFreeCam(value);
    info.markChanged();
}

void ServerSettings::setAllowExternalViews(bool value)
{
    allowExternalViews = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setAllowExternalViews(value);
    info.markChanged();
}

void ServerSettings::setAllowNoseCam(bool value)
{
    allowNoseCam = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setAllowNoseCam(value);
    info.markChanged();
}

void ServerSettings::setHitIndicator(bool value)
{
    hitIndicator = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setHitIndicator(value);
    info.markChanged();
}

void ServerSettings::setTkPunishByDefault(bool value)
{
    tkPunishByDefault = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setTkPunishByDefault(value);
    info.markChanged();
}

void ServerSettings::setVotingEnabled(bool value)
{
    votingEnabled = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setVotingEnabled(value);
    info.markChanged();
}

void ServerSettings::setRadioSpamInterval(int value)
{
    radioSpamInterval = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setRadioSpamInterval(value);
    info.markChanged();
}

void ServerSettings::setRadioMaxSpamFlagCount(int value)
{
    radioMaxSpamFlagCount = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setRadioMaxSpamFlagCount(value);
    info.markChanged();
}

void ServerSettings::setRadioBlockedDurationTime(int value)
{
    radioBlockedDurationTime = value;
    ServerInfo& info = ServerInfo::getInstance();
    info.setRadioBlockedDurationTime(value);
    info.markChanged();
}

void ServerSettings::setFriendlyFireWithMines(bool value)
{
    friendlyFireWithMines = value;
    ServerInfo::getInstance().setFriendlyFireWithMines(value);
}

// --- round settings ----------------------------------------------------------------

void ServerSettings::setNumPlayersNeededToStart(int value)
{
    const int previous = numPlayersNeededToStart;
    numPlayersNeededToStart = value;
    if (value == previous)
        return;
    IGameLogic* logic = serverGameLogic();
    if (!logic || logic->getGameStatus() != 1)
        return;
    // Phase and end tick are passed on as they stand, so the running phase keeps its end.
    sendBeginRoundEventToAll(logic->getRoundPhase(), logic->getPhaseEndTick(), false, value);
    ServerInfo::getInstance().setNumPlayersNeededToStart(static_cast<std::int16_t>(value));
}

void ServerSettings::setTimeLimit(int value)
{
    const int previous = timeLimit;
    // A negative limit is stored as 0, and the difference below uses the stored value: going from
    // 1200 to -5 takes off 1200 seconds.
    timeLimit = value < 0 ? 0 : value;
    IGameLogic* logic = serverGameLogic();
    // Only in the running phase is the phase end the time limit's end.
    if (!logic || logic->getGameStatus() != 1 || logic->getRoundPhase() != 3)
        return;
    // The end moves by the difference, so time already played stays counted. Going from 1200 to
    // 1500 seconds adds 300 * 30 = 9000 ticks. The sum is made in 64 bits because it may exceed an
    // int.
    const long long end =
        static_cast<long long>(logic->getPhaseEndTick()) + static_cast<long long>(timeLimit - previous) * kTicksPerSecond;
    // Limited to 0 up to the largest int: an end at tick 9000 with 600 seconds taken off would be
    // -9000 and becomes 0.
    const int tick = end < 0 ? 0 : (end > 0x7fffffffLL ? 0x7fffffff : static_cast<int>(end));
    logic->setPhaseEndTick(tick);
    sendBeginRoundEventToAll(logic->getRoundPhase(), tick, false, -1);
}

void ServerSettings::setPunkBuster(bool value)
{
    punkBuster = value;
    if (this == g_serverSettings)
        g_usesAntiCheat = usesAntiCheat();
}

namespace {

// No AI object, or one limited to what a ranked game allows.
bool aiAllowsRanked()
{
    ai::IAI* aiObject = getAIObject();
    return !aiObject || aiObject->isLimited();
}

} // namespace

void ServerSettings::setRanked(bool value)
{
    // A failed condition clears this, and the refusal is silent: the setter returns nothing, so a
    // caller learns the outcome from the stored flag or getRanked.
    bool allowed = true;
    // The medals script matters only for turning ranked on; the data file below is required in
    // either case.
    if (value && !fileExists("python/qv7/stats/medals.py"))
        allowed = false;
    if (!fileExists("python/qv7/stats/medal_data.py"))
        allowed = false;
    // The AI library's object must run without strategic AI and path
    // finding.
    if (!aiAllowsRanked())
        allowed = false;
    core::SettingsRepository* s = repository();
    if (!s || !s->hasString("ServerInfoProvider") || !s->hasString("ServerInfoRegion") ||
        !s->hasInt("ServerInfoType"))
        allowed = false;
    // Once allowed, the start-up setting GSRanked beats the argument: with it on, setRanked(false)
    // still stores true. A failed condition beats both.
    if (!allowed)
        ranked = false;
    else if (startupBool("GSRanked", false))
        ranked = true;
    else
        ranked = value;
    if (this == g_serverSettings)
        g_usesAntiCheat = usesAntiCheat();
}

// --- derived getters ----------------------------------------------------------------

std::string ServerSettings::getPassword() const
{
    // The stored text stays in its field, so it applies again once the game is no longer ranked.
    return getRanked() ? std::string() : password;
}

int ServerSettings::getMaxPlayers() const
{
    // A ranked server has at least 16 places: a stored 10 reads as 16 while the field keeps 10,
    // and 32 stays 32.
    if (getRanked() && maxPlayers <= 16)
        return 16;
    return maxPlayers;
}

int ServerSettings::getNumPlayersNeededToStart() const
{
    if (!getRanked())
        return numPlayersNeededToStart;
    // The least number depends on the stored limit: up to 32 places need 6 players, more need 8.
    // In a ranked game with 64 places a setting of 2 gives 8, and 12 stays.
    const int least = maxPlayers <= 32 ? 6 : 8;
    return numPlayersNeededToStart > least ? numPlayersNeededToStart : least;
}

int ServerSettings::getEndOfRoundDelay() const
{
    // The mode gpm_ti, in any letter case, has a fixed delay of 15 that overrides the setting;
    // without a game server the setting applies.
    if (IGameServer* server = findGameServer()) {
        if (core::equalsNoCase(server->getGameModeName(), "gpm_ti"))
            return 15;
    }
    return endOfRoundDelay;
}

bool ServerSettings::getUseGlobalUnlocks() const
{
    // The mode gpm_sp is tested first and overrides both the ranked state and the setting.
    if (startupText("GSGameMode", "gpm_cq") == "gpm_sp")
        return true;
    if (getRanked())
        return false;
    return useGlobalUnlocks;
}

// Worked out at each call, because the conditions can change after setRanked stored its flag. The
// flag is necessary but not sufficient: with ranked set and internet off the answer is false.
bool ServerSettings::getRanked() const
{
    // The AI library's object, when one exists, must run without strategic
    // AI and path finding.
    if (!aiAllowsRanked())
        return false;
    // A missing repository counts as mode gpm_cq here and as true for GameSpyRanked below, so
    // neither test then stands in the way.
    const std::string mode = startupText("GSGameMode", "gpm_cq");
    if (mode != "gpm_cq" && mode != "gpm_ti")
        return false;
    if (!internet)
        return false;
    if (!startupBool("GameSpyRanked", true))
        return false;
    return ranked;
}

} // namespace game
