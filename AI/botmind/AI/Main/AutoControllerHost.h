#pragma once
// What the auto controllers manager asks of the rest of the library and of
// the game: whether AIMain runs and how many auto-controller bots the bot
// manager counts, the game effector's players (made, put into and taken
// out of a controller), the AI players and bots behind a player id, and
// the player manager's players by index. AIMain answers for the library;
// tests give their own.

namespace ai {

class Bot;
class IAIControllerObject;
class IAIPlayer;

// Auto-controller bots play for this side until their team is known.
inline constexpr int kAutoControllerSide = 2;

class AutoControllerHost {
public:
    virtual ~AutoControllerHost() = default;

    virtual bool hasAIMain() = 0;
    virtual int countAutoControllerBots() = 0;
    // The AI settings' maximum number of auto controllers.
    virtual int getMaxAutoControllers() = 0;
    // The effector makes a player of kind 2; its id, or -1.
    virtual int createControllerPlayer() = 0;
    // AIMain adds an auto-controller bot for the player (side 2 with side
    // 2's standard personality).
    virtual void addAutoControllerBot(int playerId) = 0;
    // The game's AI player of the id; null when gone.
    virtual IAIPlayer* getPlayerObject(int playerId) = 0;
    // The bot manager's bot of the player; null when none.
    virtual Bot* getBot(int playerId) = 0;
    // The player (and its AI object) enabled or disabled in the game.
    virtual void setPlayerEnabled(IAIPlayer* player, bool enabled) = 0;
    // The effector puts the player into the controller, or takes it out.
    virtual void attach(IAIPlayer* player, IAIControllerObject* controller) = 0;
    virtual void detach(IAIPlayer* player, IAIControllerObject* controller) = 0;
    // The player manager's player of the index; null when none.
    virtual IAIPlayer* getGamePlayer(int index) = 0;
};

} // namespace ai
