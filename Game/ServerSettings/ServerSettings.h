#pragma once
// The server settings: every "sv." setting an operator can change, with the
// setters that refuse a change while the game server runs, the getters that
// a ranked server overrides, and the settings file (a console script of
// "sv." lines) that load runs and save writes.
//
// One object exists in the program (serverSettings()), built by the start-up
// registrations before any script runs; tests may build their own and point
// g_serverSettings at it. The game's lower rooms read it as IGameSettings.

#include "Game/ServerSettings/IGameSettings.h"

#include <ostream>
#include <string>

namespace game {

class ServerSettings final : public IGameSettings {
public:
    // The refusal texts of the guarded setters.
    static constexpr const char* kIllegalPort = "illegal port value";
    static constexpr const char* kIllegalPasswordLength = "illegal password length";
    static constexpr std::size_t kMaxPasswordLength = 32;

    ServerSettings();

    // Runs the settings file through the console. False when there is no
    // file name or no such file; otherwise true, whatever the script did.
    bool load();
    // Writes the settings file. False when there is no file name or not
    // every byte could be written (reported with the path and the reason).
    bool save();
    // The settings file text; maskSecrets: the two passwords shown as "***"
    // (the information dump).
    void write(std::ostream& out, bool maskSecrets = false) const;
    std::string writeText(bool maskSecrets = false) const;

    // Guarded setters: empty text when the change was taken, else the
    // refusal (the stored value unchanged).
    std::string setPassword(const std::string& value);
    std::string setInternet(bool value);
    std::string setServerPort(int value);
    std::string setMaxPlayers(int value);
    std::string setNumReservedSlots(int value);
    std::string setMaxUnlockLevel(int value);
    std::string setMinUnlockLevel(int value);
    std::string setAllowSpectators(bool value);

    // Text setters: refuse a text the settings file could not carry
    // unchanged (and a blank in the values written without quotes);
    // autoDemoHook and adminScript are fixed while the server runs.
    std::string setConfigFile(const std::string& value);
    std::string setServerName(const std::string& value);
    std::string setWelcomeMessage(const std::string& value);
    std::string setServerIP(const std::string& value);
    std::string setVoipServerRemoteIP(const std::string& value);
    std::string setVoipSharedPassword(const std::string& value);
    std::string setInterfaceIP(const std::string& value);
    std::string setDemoIndexURL(const std::string& value);
    std::string setDemoDownloadURL(const std::string& value);
    std::string setAutoDemoHook(const std::string& value);
    std::string setAdminScript(const std::string& value);
    std::string setSponsorText(const std::string& value);
    std::string setSponsorLogoURL(const std::string& value);
    std::string setCommunityLogoURL(const std::string& value);

    // Float setters: a value that is not finite is refused.
    std::string setNotEnoughPlayersRestartDelay(float value);
    std::string setSpawnTime(float value);
    std::string setManDownTime(float value);
    std::string setTimeBeforeRestartMap(float value);
    std::string setTeamRatioPercent(float value);
    std::string setBotSkill(float value);

    // Setters that also update the server information block.
    void setAllowFreeCam(bool value);
    void setAllowExternalViews(bool value);
    void setAllowNoseCam(bool value);
    void setHitIndicator(bool value);
    void setTkPunishByDefault(bool value);
    void setVotingEnabled(bool value);
    void setRadioSpamInterval(int value);
    void setRadioMaxSpamFlagCount(int value);
    void setRadioBlockedDurationTime(int value);
    // Copies the value without marking the block changed.
    void setFriendlyFireWithMines(bool value);

    void setPunkBuster(bool value);
    void setMaxRank(int value) { maxRank = value > 0 ? 1 : 0; }
    void setEndDelay(int value) { endDelay = value < 10 ? 10 : value; }
    void setEndOfRoundDelay(int value) { endOfRoundDelay = value <= 3 ? 3 : (value > 30 ? 30 : value); }
    void setJoinDeadline(int value) { joinDeadline = value < 2 ? 2 : (value > 120 ? 120 : value); }
    void setNumPlayersNeededToStart(int value);
    void setTimeLimit(int value);
    void setRanked(bool value);

    // Derived getters.
    std::string getPassword() const;
    int getMaxPlayers() const;
    int getNumPlayersNeededToStart() const override;
    float getSpawnTime() const override { return ranked ? 15.0f : spawnTime; }
    float getManDownTime() const override { return ranked ? 15.0f : manDownTime; }
    int getTicketRatio() const { return ranked ? 100 : ticketRatio; }
    float getTeamRatioPercent() const { return ranked ? 100.0f : teamRatioPercent; }
    int getEndOfRoundDelay() const override;
    int getMaxRank() const { return getRanked() ? maxRank : 0; }
    bool getUseGlobalRank() const { return !ranked && internet && useGlobalRank; }
    bool getUseGlobalUnlocks() const;
    bool usesAntiCheat() const { return internet && (ranked || punkBuster); }
    // The ranked test.
    bool getRanked() const override;
    int getNumReservedSlots() const { return numReservedSlots; }
    float getBotSkill() const { return botSkill; }
    // As the console shows it: off on a ranked server.
    bool getAllowSpectatorsShown() const { return !getRanked() && allowSpectators; }
    // The passwords as the console and the information dump show them:
    // "***" when one is set.
    static std::string masked(const std::string& secret) { return secret.empty() ? secret : "***"; }
    std::string getPasswordShown() const { return masked(password); }
    std::string getVoipSharedPasswordShown() const { return masked(voipSharedPassword); }

    // The stored values as IGameSettings reads them.
    const std::string& getServerName() const override { return serverName; }
    const std::string& getWelcomeMessage() const override { return welcomeMessage; }
    int getServerPort() const override { return serverPort; }
    int getGameSpyPort() const override { return gameSpyPort; }
    bool getAllowFreeCam() const override { return allowFreeCam; }
    bool getAllowExternalViews() const override { return allowExternalViews; }
    bool getAllowNoseCam() const override { return allowNoseCam; }
    bool getHitIndicator() const override { return hitIndicator; }
    bool getTkPunishByDefault() const override { return tkPunishByDefault; }
    bool getFriendlyFireWithMines() const override { return friendlyFireWithMines; }
    int getRadioSpamInterval() const override { return radioSpamInterval; }
    int getRadioMaxSpamFlagCount() const override { return radioMaxSpamFlagCount; }
    int getRadioBlockedDurationTime() const override { return radioBlockedDurationTime; }
    bool getVotingEnabled() const override { return votingEnabled; }
    int getVoteTime() const override { return voteTime; }
    int getMinPlayersForVoting() const override { return minPlayersForVoting; }
    int getStartDelay() const override { return startDelay; }
    int getEndDelay() const override { return endDelay; }
    float getNotEnoughPlayersRestartDelay() const override { return notEnoughPlayersRestartDelay; }
    int getTimeLimit() const override { return timeLimit; }
    int getRoundsPerMap() const override { return roundsPerMap; }
    int getSoldierFriendlyFire() const override { return soldierFriendlyFire; }
    int getVehicleFriendlyFire() const override { return vehicleFriendlyFire; }
    int getSoldierSplashFriendlyFire() const override { return soldierSplashFriendlyFire; }
    int getVehicleSplashFriendlyFire() const override { return vehicleSplashFriendlyFire; }
    bool getAllowSpectators() const override { return allowSpectators; }
    int getMaxUnlockLevel() const override { return maxUnlockLevel; }
    int getMinUnlockLevel() const override { return minUnlockLevel; }
    int getFieldUnlockLimit() const override { return fieldUnlockLimit; }

    // Whether the game server runs (the guarded setters refuse then).
    static bool isRunning();

    // The members, in declaration order (bool one byte, int 32-bit, times in
    // seconds).
    std::string configFile;
    std::string serverName;
    std::string password;
    bool internet = false;
    int bandwidthChoke = 0;
    int maxConnectionType = 5;
    std::string welcomeMessage;
    std::string serverIP;
    int serverPort = 17567;
    bool votingEnabled = true;
    int voteTime = 60;
    int minPlayersForVoting = 2;
    bool voipEnabled = true;
    int voipQuality = 3;
    bool voipServerRemote = false;
    std::string voipServerRemoteIP;
    int voipServerPort = 55125;
    int voipQVClientPort = 55123;
    int voipQVServerPort = 55124;
    std::string voipSharedPassword;
    bool allowFreeCam = true;
    bool allowExternalViews = true;
    bool allowNoseCam = true;
    bool hitIndicator = true;
    int maxPlayers = 16;
    int numPlayersNeededToStart = 2;
    float notEnoughPlayersRestartDelay = 5.0f;
    int startDelay = 2;
    int endDelay = 10;
    float spawnTime = 5.0f;
    float manDownTime = 10.0f;
    int ticketRatio = 100;
    int roundsPerMap = 3;
    int timeLimit = 0;
    int scoreLimit = 0;
    int soldierFriendlyFire = 100;
    int vehicleFriendlyFire = 100;
    int soldierSplashFriendlyFire = 100;
    int vehicleSplashFriendlyFire = 100;
    bool tkPunishEnabled = false;
    int tkNumPunishToKick = 3;
    bool tkPunishByDefault = true;
    std::string interfaceIP;
    int gameSpyPort = 29900;
    // What the query port may answer in all, bytes per second (the
    // listing master aside); below 0 reads as 0, which answers nobody else.
    int queryAnswerBudget = 262144;
    bool allowNATNegotiation = false;
    bool autoRecord = false;
    std::string demoIndexURL;
    std::string demoDownloadURL;
    std::string autoDemoHook;
    int demoQuality = 1;
    std::string adminScript;
    float timeBeforeRestartMap = 30.0f;
    bool autoBalanceTeam = false;
    float teamRatioPercent = 100.0f;
    std::string sponsorText;
    std::string sponsorLogoURL;
    std::string communityLogoURL;
    int radioSpamInterval = 6;
    int radioMaxSpamFlagCount = 6;
    int radioBlockedDurationTime = 30;
    bool punkBuster = false;
    bool ranked = false;
    bool useGlobalRank = true;
    bool useGlobalUnlocks = true;
    int endOfRoundDelay = 15;
    int numReservedSlots = 0;
    int maxRank = 0;
    int fieldUnlockLimit = 1;
    int maxUnlockLevel = -1;
    int minUnlockLevel = 0;
    bool friendlyFireWithMines = true;
    float botSkill = 0.5f;
    bool allowSpectators = false;
    // Seconds from a connection's accept within which its client must send
    // its player information.
    int joinDeadline = 10;
};

// The program's settings (built on first use) and the pointer every reader
// goes through (the program's object unless a test points it elsewhere).
ServerSettings& serverSettings();
extern ServerSettings* g_serverSettings;

// usesAntiCheat of the program's settings, safe to ask from any thread.
bool serverSettingsUseAntiCheat();

// The console's friendly-fire and demo-quality clamps.
int clampFriendlyFire(int value);
int clampDemoQuality(int value);

} // namespace game
