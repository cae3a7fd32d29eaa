#pragma once
// "IAIGameEffector": what the AI library changes in the game: it creates
// and removes the players that bots play, seats them in objects, spawns,
// kills and respawns them, and sets the server's bot skill. A bot is passed
// as its AI player; the operations act on the game player it names.
// Operations in the game's slot order.

#include "Core/Math/Vector.h"

#include <string>

namespace ai {

class IAIControllerObject;
class IAIObject;
class IAIPlayer;

class IAIGameEffector {
public:
    virtual ~IAIGameEffector() = default;
    // Seats the player in the world object of the AI object; its default
    // vehicle stays. The clients hear of a player that plays a soldier; an
    // auto-controller is seated without telling them.
    virtual void putIntoObject(IAIPlayer* player, IAIObject* object) = 0;
    // Seats the player in the AI object's world object, telling the
    // clients.
    virtual void setControlObject(IAIPlayer* player, IAIObject* object) = 0;
    // Input maps belong to a local player; a server has none to reset.
    virtual void resetInputMap(IAIPlayer* player) = 0;
    virtual void removePlayer(IAIPlayer* player) = 0;
    // An index of no player removes nothing.
    virtual void removePlayerByIndex(int index) = 0;
    // A bot's player: an empty name takes the settings' next bot name (the
    // name used is written back); team is the side team balancing chose.
    // index is -1 when no player was made.
    virtual void createBot(int& index, int& team, std::string& name) = 0;
    // A bot's player under the name as given; index -1 when none was made.
    virtual void createPlayer(int& index, const std::string& name) = 0;
    // A player that drives an object on its own (index 256 and up); -1
    // when none was made.
    virtual void createPlayerSlot(int& index) = 0;
    virtual void killPlayer(IAIPlayer* player) = 0;
    // Only on the server program: spawns the player at the position, turned
    // by rotation (degrees).
    virtual void spawnAt(IAIPlayer* player, const math::Vec3& position, const math::Vec3& rotation) = 0;
    // Spawns the player the AI player names; soldier, team and delay are
    // what the AI player supplied for the spawn.
    virtual void spawnPlayer(IAIPlayer* player, IAIObject* soldier, int team, float delay) = 0;
    // The effect of two materials meeting at the position; a server shows
    // no effects.
    virtual void playMaterialEffect(const math::Vec3& position, int materialA, int materialB) = 0;
    // Does nothing.
    virtual void unusedOperation(int first, int second) = 0;
    virtual void respawn(IAIPlayer* player) = 0;
    virtual void setBotSkill(float skill) = 0;
    // Takes the player out of the object it drives, back to its soldier.
    virtual void releaseFromObject(IAIPlayer* player) = 0;
    // A pending amount of the object for the player's side; the game keeps
    // no such amounts.
    virtual void reportAmount(IAIObject* object, int playerIndex, int team, float amount) = 0;
    // Seats an auto controller's player in the controller's object, or
    // takes it out again; a controller whose object has gone does nothing.
    virtual void attachToController(IAIPlayer* player, IAIControllerObject* controller) = 0;
    virtual void detachFromController(IAIPlayer* player, IAIControllerObject* controller) = 0;
};

} // namespace ai
