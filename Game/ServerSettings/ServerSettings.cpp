/*
 * Keeps the operator's settings, decides which changes to accept and turns the stored values into
 * a console script and back. load runs that script and write builds it from the stored members,
 * not from the derived getters. The guarded, text and float setters return an empty string on
 * success or a refusal text, and several setters pass the new value on to the host. Both the host
 * and the settings repository may be absent, so access to them goes through null-checked helpers.
 * The derived getters lay the ranked rules over the stored values without changing them.
 */
#include "Game/ServerSettings/ServerSettings.h"

#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/ServerSettings/IServerSettingsHost.h"
#include "Game/ServerSettings/SettingsFiles.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/FileProblems.h"

#include <atomic>
#include <cmath>
#include <sstream>

namespace game {

// Null until serverSettings() first runs or a caller assigns it. Pointing it at another object
// does not refresh g_usesAntiCheat; the next setInternet, setPunkBuster or setRanked on that
// object does.
ServerSettings* g_serverSettings = nullptr;

namespace {

// usesAntiCheat of g_serverSettings, kept for the network thread.
std::atomic<bool> g_usesAntiCheat{false};

constexpr int kMaxPlayerLimit = 64;

// May return null, so callers test the result before use. The global is read again on each call,
// which lets a repository registered later be picked up.
core::SettingsRepository* repository()
{
    return core::g_settingsRepository;
}

// The fallback serves two cases: it is handed to the repository as the default, and it is the
// answer when there is no repository at all.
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

IServerSettingsHost* host()
{
    return g_serverSettingsHost;
}

// Without a host the update is dropped silently; the calling setter has already stored the value
// in its member. The bool settings arrive here as 1 or 0.
void setInformation(IServerSettingsHost::Information which, int value)
{
    if (IServerSettingsHost* h = host())
        h->setInformation(which, value);
}

bool fileExists(const char* path)
{
    return settingsFileExists(path);
}

std::string cannotChange(const char* name)
{
    return std::string("Cannot change sv.") + name + " while running.";
}

// Checks first and assigns only when no reason comes back, so a refused text leaves the member as
// it was. Pass bare as true for exactly those settings that write sends through writeBare, since a
// blank in an unquoted value would not survive the settings file.
std::string setText(std::string& member, const char* name, const std::string& value, bool bare = false)
{
    std::string reason = unsavableTextReason(std::string("sv.") + name, value, bare);
    if (reason.empty())
        member = value;
    return reason;
}

// NaN and both infinities are refused before the assignment, so the old value stays. No range is
// applied here.
std::string setFinite(float& member, const char* name, float value)
{
    if (!std::isfinite(value))
        return std::string("sv.") + name + ": the value was refused: not a finite number";
    member = value;
    return std::string();
}

// Bool members convert to int on the way in, so they are written as 1 or 0.
void writeNumber(std::ostream& out, const char* name, int value)
{
    out << "sv." << name << ' ' << value << '\n';
}

void writeFloat(std::ostream& out, const char* name, float value)
{
    // The number is formatted by the console's own routine instead of the stream, so the stream's
    // precision and format settings have no effect on the file.
    std::string text;
    io::appendConsoleFloat(text, value);
    out << "sv." << name << ' ' << text << '\n';
}

// Nothing is escaped here. A text that would break the quoting has to be turned away earlier, by
// setText, so assigning a quoted member directly skips that check.
void writeQuoted(std::ostream& out, const char* name, const std::string& value)
{
    out << "sv." << name << " \"" << value << "\"\n";
}

// For values written without quotes: interfaceIP, voipServerRemoteIP and voipSharedPassword. Their
// setters pass bare as true to setText to match.
void writeBare(std::ostream& out, const char* name, const std::string& value)
{
    out << "sv." << name << ' ' << value << '\n';
}

} // namespace

bool serverSettingsUseAntiCheat()
{
    // Relaxed order is enough because the flag stands alone and announces no other data. Computing
    // usesAntiCheat() from another thread instead would read plain members while a setter may be
    // writing them.
    return g_usesAntiCheat.load(std::memory_order_relaxed);
}

// The local static is built once, on the first call. The pointer is set only while null, so an
// object a test installed earlier stays in place, yet the returned reference is still the
// program's own object.
ServerSettings& serverSettings()
{
    static ServerSettings settings;
    if (!g_serverSettings)
        g_serverSettings = &settings;
    return settings;
}

// Maps anything below 1 to 0 and caps at 100: -5 gives 0, 40 stays 40 and 250 gives 100.
int clampFriendlyFire(int value)
{
    return value < 1 ? 0 : (value > 100 ? 100 : value);
}

// Keeps the result within 1 to 10, so 0 becomes 1 and 25 becomes 10.
int clampDemoQuality(int value)
{
    return value < 1 ? 1 : (value > 10 ? 10 : value);
}

// A settings object starts with the defaults of its fields. It writes
// nothing to the settings repository: a second object made for its defaults
// (a script asking before the server's own exists) must not overwrite the
// player limit the admission reads there.
ServerSettings::ServerSettings() = default;

// No host counts as not running, which lets the guarded setters accept changes before the host
// exists.
bool ServerSettings::isRunning()
{
    IServerSettingsHost* h = host();
    return h && h->isServerRunning();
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
    return true;
}

bool ServerSettings::save()
{
    if (configFile.empty())
        return false;
    // writeText is called without masking, so the real passwords reach the file. A masked text
    // must not be saved in its place, because "***" would then be read back as the password.
    return writeSettingsFile("The server settings", configFile, writeText());
}

std::string ServerSettings::writeText(bool maskSecrets) const
{
    std::ostringstream out;
    write(out, maskSecrets);
    return out.str();
}

// The order matters when the script is run again: internet, maxPlayers and ranked come before
// numReservedSlots, whose bound is worked out from them. Stored values are written even where a
// ranked server reports others, for example a spawnTime of 5 while getSpawnTime answers 15. A new
// setting needs its own line here to survive a save and load.
void ServerSettings::write(std::ostream& out, bool maskSecrets) const
{
    writeQuoted(out, "serverName", serverName);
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
    // The line appears only when the flag is set, so a file without it leaves ranked as it was
    // before the script ran.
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
    // The length is tested before the running state, so an overlong password gets the length
    // refusal in both cases. The limit counts bytes: 32 are accepted, 33 refused.
    if (value.size() > kMaxPasswordLength)
        return kIllegalPasswordLength;
    if (isRunning())
        return cannotChange("setPassword");
    return setText(password, "password", value);
}

std::string ServerSettings::setInternet(bool value)
{
    // Repeating the current value is accepted even while the server runs; only a real change is
    // refused.
    if (value != internet && isRunning())
        return cannotChange("internet");
    internet = value;
    // internet is one input of usesAntiCheat, so the shared flag is recomputed after the member
    // changes. The identity test keeps a second settings object from overwriting the flag that
    // belongs to g_serverSettings.
    if (this == g_serverSettings)
        g_usesAntiCheat = usesAntiCheat();
    return std::string();
}

std::string ServerSettings::setServerPort(int value)
{
    // Both ends are accepted, 0 as well as 65535.
    if (value < 0 || value > 65535)
        return kIllegalPort;
    if (isRunning())
        return cannotChange("serverPort");
    serverPort = value;
    return std::string();
}

std::string ServerSettings::setMaxPlayers(int value)
{
    // The request is compared as given, before the cap below and before any command-line override.
    // Repeating the stored count is therefore accepted while running.
    if (value != maxPlayers && isRunning())
        return cannotChange("maxPlayers");
    if (value > kMaxPlayerLimit)
        value = kMaxPlayerLimit;
    // A nonzero command-line count wins over the request, and GSMaxNrOfPlayers is then left
    // untouched. If the script asks for 32 and the command line gave 48, maxPlayers becomes 48.
    // Otherwise the capped request is both stored and published to the repository, and the two
    // must stay equal.
    if (core::SettingsRepository* s = repository()) {
        const int commandLine = s->getInt("GSCommandLineMaxNrOfPlayers", 0);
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
    // At most half the player limit can be reserved, rounded down: with 17 players a request for
    // 12 gives 8. The limit comes from getMaxPlayers, so a ranked server with maxPlayers 10 counts
    // as 16 and also allows 8. Set maxPlayers first, because the bound is taken at this moment.
    const int bound = getMaxPlayers() / 2;
    numReservedSlots = value > bound ? bound : value;
    return std::string();
}

std::string ServerSettings::setMaxUnlockLevel(int value)
{
    if (isRunning())
        return cannotChange("maxUnlockLevel");
    IServerSettingsHost* h = host();
    // The host's answer is stored, not the request, so the member can differ from the value passed
    // in. Without a host the request is stored unchanged.
    maxUnlockLevel = h ? h->applyMaxUnlockLevel(value) : value;
    return std::string();
}

std::string ServerSettings::setMinUnlockLevel(int value)
{
    if (isRunning())
        return cannotChange("minUnlockLevel");
    // Works as in setMaxUnlockLevel: the host has the last word on the stored level.
    IServerSettingsHost* h = host();
    minUnlockLevel = h ? h->applyMinUnlockLevel(value) : value;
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
    // No text check is needed because the name is not written into the settings file; load and
    // save use it as the path.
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
    // The host hears of the message only after it was accepted, so a refused text changes neither
    // the member nor the host.
    if (refusal.empty()) {
        if (IServerSettingsHost* h = host())
            h->setWelcomeMessage(value);
    }
    return refusal;
}

std::string ServerSettings::setServerIP(const std::string& value)
{
    return setText(serverIP, "serverIP", value);
}

std::string ServerSettings::setVoipServerRemoteIP(const std::string& value)
{
    // The last argument asks for the bare check, since write puts this value out without quotes.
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
    // The member is stored first and the host informed second, a pattern the setters of this block
    // share. Assigning the member directly would leave the host's copy behind.
    allowFreeCam = value;
    setInformation(IServerSettingsHost::Information::AllowFreeCam, value);
}

void ServerSettings::setAllowExternalViews(bool value)
{
    allowExternalViews = value;
    setInformation(IServerSettingsHost::Information::AllowExternalViews, value);
}

void ServerSettings::setAllowNoseCam(bool value)
{
    allowNoseCam = value;
    setInformation(IServerSettingsHost::Information::AllowNoseCam, value);
}

void ServerSettings::setHitIndicator(bool value)
{
    hitIndicator = value;
    setInformation(IServerSettingsHost::Information::HitIndicator, value);
}

void ServerSettings::setTkPunishByDefault(bool value)
{
    tkPunishByDefault = value;
    setInformation(IServerSettingsHost::Information::TkPunishByDefault, value);
}

void ServerSettings::setVotingEnabled(bool value)
{
    votingEnabled = value;
    setInformation(IServerSettingsHost::Information::VotingEnabled, value);
}

void ServerSettings::setRadioSpamInterval(int value)
{
    radioSpamInterval = value;
    setInformation(IServerSettingsHost::Information::RadioSpamInterval, value);
}

void ServerSettings::setRadioMaxSpamFlagCount(int value)
{
    radioMaxSpamFlagCount = value;
    setInformation(IServerSettingsHost::Information::RadioMaxSpamFlagCount, value);
}

void ServerSettings::setRadioBlockedDurationTime(int value)
{
    radioBlockedDurationTime = value;
    setInformation(IServerSettingsHost::Information::RadioBlockedDurationTime, value);
}

void ServerSettings::setFriendlyFireWithMines(bool value)
{
    friendlyFireWithMines = value;
    setInformation(IServerSettingsHost::Information::FriendlyFireWithMines, value);
}

// --- round settings ----------------------------------------------------------------

void ServerSettings::setNumPlayersNeededToStart(int value)
{
    // The old value is kept so that the host is notified only on a real change, and the member is
    // already updated when that call happens.
    const int previous = numPlayersNeededToStart;
    numPlayersNeededToStart = value;
    if (value == previous)
        return;
    if (IServerSettingsHost* h = host())
        h->numPlayersNeededToStartChanged(value);
}

void ServerSettings::setTimeLimit(int value)
{
    // Taken before the assignment because the host receives both the old and the new limit. A
    // negative limit is stored as 0, so -5 over a stored 20 reports 20 and 0. Unlike the player
    // minimum above, the host is called even when nothing changed.
    const int previous = timeLimit;
    timeLimit = value < 0 ? 0 : value;
    if (IServerSettingsHost* h = host())
        h->timeLimitChanged(previous, timeLimit);
}

void ServerSettings::setPunkBuster(bool value)
{
    punkBuster = value;
    // punkBuster also feeds usesAntiCheat, so the shared flag has to follow it.
    if (this == g_serverSettings)
        g_usesAntiCheat = usesAntiCheat();
}

namespace {

// No AI object, or one limited to what a ranked game allows.
bool aiAllowsRanked()
{
    // A missing host does not block ranking.
    IServerSettingsHost* h = host();
    return !h || h->aiAllowsRanked();
}

} // namespace

// Collects the conditions in allowed and then settles the stored flag. A failed condition forces
// false. Otherwise a true GSRanked start-up setting forces true, even for a call with false, and
// the argument decides only when GSRanked is false or unset.
void ServerSettings::setRanked(bool value)
{
    bool allowed = true;
    if (value && !fileExists("python/qv7/stats/medals.py"))
        allowed = false;
    if (!fileExists("python/qv7/stats/medal_data.py"))
        allowed = false;
    // The AI library's object must run without strategic AI and path
    // finding.
    if (!aiAllowsRanked())
        allowed = false;
    // Ranking needs the provider, region and type entries to be present; their contents are not
    // examined. A missing repository fails the test as well.
    core::SettingsRepository* s = repository();
    if (!s || !s->hasString("ServerInfoProvider") || !s->hasString("ServerInfoRegion") ||
        !s->hasInt("ServerInfoType"))
        allowed = false;
    if (!allowed)
        ranked = false;
    else if (startupBool("GSRanked", false))
        ranked = true;
    else
        ranked = value;
    // Done last, once ranked has its final value, since that may differ from the argument.
    if (this == g_serverSettings)
        g_usesAntiCheat = usesAntiCheat();
}

// --- derived getters ----------------------------------------------------------------

std::string ServerSettings::getPassword() const
{
    // The stored password is hidden, not erased: it applies again as soon as getRanked turns
    // false.
    return getRanked() ? std::string() : password;
}

int ServerSettings::getMaxPlayers() const
{
    // A ranked server reports at least 16 players: a stored 10 reads as 16, a stored 32 stays 32.
    if (getRanked() && maxPlayers <= 16)
        return 16;
    return maxPlayers;
}

int ServerSettings::getNumPlayersNeededToStart() const
{
    if (!getRanked())
        return numPlayersNeededToStart;
    // The minimum depends on the stored maxPlayers: up to 32 it is 6, from 33 on it is 8. With
    // maxPlayers 16 a stored 2 reads as 6, while a stored 10 stays 10.
    const int least = maxPlayers <= 32 ? 6 : 8;
    return numPlayersNeededToStart > least ? numPlayersNeededToStart : least;
}

// In mode gpm_ti the answer is 15 whatever was stored. The mode name comes from the host and
// letter case is ignored, whereas getRanked compares the GSGameMode start-up setting exactly.
int ServerSettings::getEndOfRoundDelay() const
{
    if (IServerSettingsHost* h = host()) {
        if (core::equalsNoCase(h->getGameModeName(), "gpm_ti"))
            return 15;
    }
    return endOfRoundDelay;
}

bool ServerSettings::getUseGlobalUnlocks() const
{
    // In gpm_sp the stored flag is ignored and unlocks are on. getRanked cannot be true in this
    // mode, so the order of the two tests does not change the result.
    if (startupText("GSGameMode", "gpm_cq") == "gpm_sp")
        return true;
    if (getRanked())
        return false;
    return useGlobalUnlocks;
}

// Worked out afresh on each call, so a change of mode, internet or AI state takes effect without
// another setRanked. It can be false while the ranked member is true. Getters that read the member
// directly, such as getSpawnTime and usesAntiCheat, do not follow this test, so the two are not
// interchangeable.
bool ServerSettings::getRanked() const
{
    // The AI library's object, when one exists, must run without strategic
    // AI and path finding.
    if (!aiAllowsRanked())
        return false;
    // Without a stored mode the fallback gpm_cq passes the test below, so a missing entry does not
    // rule ranking out.
    const std::string mode = startupText("GSGameMode", "gpm_cq");
    if (mode != "gpm_cq" && mode != "gpm_ti")
        return false;
    if (!internet)
        return false;
    // The default is true, so only a GameSpyRanked entry that reads false stops ranking here.
    if (!startupBool("GameSpyRanked", true))
        return false;
    return ranked;
}

} // namespace game
