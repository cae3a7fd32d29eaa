#pragma once
// "IAIGameEffector": what the AI library changes in the game: it creates
// and removes the players that bots play, puts them into objects, spawns,
// kills and respawns them, and sets the server's bot skill. The game's
// effector keeps no state of its own; it does not test the AI players it is
// given for null (the library passes only live ones).

#include "Core/Math/Vector.h"

#include <string>

namespace ai {

class IAIObject;
class IAIPlayer;

class IAIGameEffector {
public:
    virtual ~IAIGameEffector() = default;
    // Seats the player in the object's world object (a kit's soldier, an
    // auto controller's controlled object).
    virtual void putIntoObject(IAIPlayer* player, IAIObject* object) = 0;
    virtual void setControlObject(IAIPlayer* player, IAIObject* object) = 0;
    virtual void resetInputMap(IAIPlayer* player) = 0;
    virtual void removePlayer(IAIPlayer* player) = 0;
    // An index naming no player changes nothing.
    virtual void removePlayerByIndex(int playerIndex) = 0;
    // A player for a bot: an empty name takes the settings' default bot
    // name; team is the side team balancing chose; index -1 when no player
    // was made.
    virtual void createBot(int& playerIndex, int& team, std::string& name) = 0;
    virtual void createPlayer(int& playerIndex, const std::string& name) = 0;
    virtual void createPlayerSlot(int& playerIndex) = 0;
    virtual void killPlayer(IAIPlayer* player) = 0;
    virtual void spawnAt(IAIPlayer* player, const math::Vec3& position, const math::Vec3& rotation) = 0;
    virtual void spawnPlayer(IAIPlayer* player, int a, int b, float c) = 0;
    virtual void playMaterialEffect(const math::Vec3& position, int materialA, int materialB) = 0;
    virtual void unusedOperation13(int first, int second) = 0;
    virtual void respawn(IAIPlayer* player) = 0;
    virtual void setBotSkill(float skill) = 0;
    // Takes the player out of the object it controls.
    virtual void releaseFromObject(IAIPlayer* player) = 0;
    // A pending amount for the game logic: the object of the bot it
    // concerns, the source bot's player and side.
    virtual void reportAmount(IAIObject* object, int playerIndex, int side, float amount) = 0;
};

} // namespace ai
