#pragma once
// The server settings as the game's rules, players and information block
// read them: values only, no setters, no settings file. The server settings
// implement it; a reader finds the settings in force through the lookups
// below, which follow the settings the program (or a test) points
// g_serverSettings at.

#include <string>

namespace game {

class IGameSettings {
public:
    // The information block's texts and ports.
    virtual const std::string& getServerName() const = 0;
    virtual const std::string& getWelcomeMessage() const = 0;
    virtual int getServerPort() const = 0;
    virtual int getGameSpyPort() const = 0;

    // The information block's switches (the clients' views, hits, team
    // kills, mines).
    virtual bool getAllowFreeCam() const = 0;
    virtual bool getAllowExternalViews() const = 0;
    virtual bool getAllowNoseCam() const = 0;
    virtual bool getHitIndicator() const = 0;
    virtual bool getTkPunishByDefault() const = 0;
    virtual bool getFriendlyFireWithMines() const = 0;

    // Radio spam: the interval (seconds), the flags before a block and the
    // block's length (seconds).
    virtual int getRadioSpamInterval() const = 0;
    virtual int getRadioMaxSpamFlagCount() const = 0;
    virtual int getRadioBlockedDurationTime() const = 0;

    // Voting.
    virtual bool getVotingEnabled() const = 0;
    virtual int getVoteTime() const = 0;
    virtual int getMinPlayersForVoting() const = 0;

    // The round: players to start, delays (seconds), the time limit
    // (seconds, 0 none) and the rounds on one map (-1 endless).
    virtual int getNumPlayersNeededToStart() const = 0;
    virtual int getStartDelay() const = 0;
    virtual int getEndDelay() const = 0;
    virtual int getEndOfRoundDelay() const = 0;
    virtual float getNotEnoughPlayersRestartDelay() const = 0;
    virtual int getTimeLimit() const = 0;
    virtual int getRoundsPerMap() const = 0;
    // Seconds before a respawn and before a downed soldier dies.
    virtual float getSpawnTime() const = 0;
    virtual float getManDownTime() const = 0;

    // Friendly fire in percent of the damage, per target and kind of hit.
    virtual int getSoldierFriendlyFire() const = 0;
    virtual int getVehicleFriendlyFire() const = 0;
    virtual int getSoldierSplashFriendlyFire() const = 0;
    virtual int getVehicleSplashFriendlyFire() const = 0;

    // Ranked play, spectators and unlocks.
    virtual bool getRanked() const = 0;
    virtual bool getAllowSpectators() const = 0;
    virtual int getMaxUnlockLevel() const = 0;
    virtual int getMinUnlockLevel() const = 0;
    virtual int getFieldUnlockLimit() const = 0;

protected:
    ~IGameSettings() = default;
};

// The settings in force; null while none exist (a program or test that
// never made them).
const IGameSettings* findGameSettings();
// The settings in force; the program's own, made now, when none exist yet.
const IGameSettings& gameSettings();

} // namespace game
