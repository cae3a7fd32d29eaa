#pragma once
// What the server settings and the map list ask of the game server that
// hosts them: whether it runs, its game mode, whether its AI allows a ranked
// game, and the game logic and information block their changes reach. The
// game server sets its host at start-up; a program without a game server (the
// launcher) has none, and the settings then stand alone: nothing runs, no AI
// object exists, and a change reaches nothing else.

#include <string>

namespace game {

class IServerSettingsHost {
public:
    // The settings of the information block a setter copies there.
    enum class Information {
        AllowFreeCam,
        AllowExternalViews,
        AllowNoseCam,
        HitIndicator,
        TkPunishByDefault,
        VotingEnabled,
        RadioSpamInterval,
        RadioMaxSpamFlagCount,
        RadioBlockedDurationTime,
        FriendlyFireWithMines, // copied without marking the block changed
    };

    virtual ~IServerSettingsHost() = default;

    // Whether the game server has initialised (the guarded setters refuse).
    virtual bool isServerRunning() = 0;
    // Whether a game server exists (its map list may change).
    virtual bool hasGameServer() = 0;
    // The game server's game mode name; empty without a game server.
    virtual std::string getGameModeName() = 0;
    // No AI object, or one limited to what a ranked game allows.
    virtual bool aiAllowsRanked() = 0;

    // Hands an unlock level to the server's game logic and answers the level
    // it keeps (the value itself without a game logic).
    virtual int applyMaxUnlockLevel(int value) = 0;
    virtual int applyMinUnlockLevel(int value) = 0;
    // A changed number of players needed to start, told to a round in play.
    virtual void numPlayersNeededToStartChanged(int value) = 0;
    // A changed time limit (seconds, both at least 0), moving the end of a
    // running phase.
    virtual void timeLimitChanged(int previous, int current) = 0;

    // The welcome message as the block's first welcome line.
    virtual void setWelcomeMessage(const std::string& value) = 0;
    virtual void setInformation(Information which, int value) = 0;
};

// The host, or null where no game server exists.
extern IServerSettingsHost* g_serverSettingsHost;

} // namespace game
