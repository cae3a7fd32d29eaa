#pragma once
// What the runtimes of the ability, team change, radio and script-event
// components ask of the game: whether this is the server, the teams of
// objects and attackers, the team change of a player-controlled object and
// radio messages. The game side registers one implementation; while none is
// registered objects have no team, nothing changes team and no message is
// sent.

#include <string>

namespace world {
class IObject;
}

namespace game {

class IGameLogicComponentRules {
public:
    virtual bool isServer() = 0;
    // The team an object speaks for (its vehicle's or player-controlled
    // object's); 0 for none.
    virtual int objectTeam(world::IObject* object) = 0;
    // The team of the one who dealt damage; 0 for none.
    virtual int attackerTeam(world::IObject* attacker) = 0;
    // Puts the player-controlled object the object belongs to on the team:
    // the team-change listeners hear of it and the clients are told. False
    // (and nothing changed) when the object belongs to none.
    virtual bool changeObjectTeam(world::IObject* object, world::IObject* attacker, int team) = 0;
    // A radio message from the object to a team (message kind 13).
    virtual void postRadioMessage(int team, const std::string& message, world::IObject* object) = 0;
    // Whether the driver of the object may be sent its own messages (it is
    // local, or an AI player on the server).
    virtual bool driverTakesMessages(world::IObject* object) = 0;
    // A message to the driver of the object (kind 10); automatic when the
    // text marks it so.
    virtual void sendDriverRadioMessage(world::IObject* object, const std::string& message, bool automatic) = 0;

protected:
    ~IGameLogicComponentRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setGameLogicComponentRules(IGameLogicComponentRules* rules);
IGameLogicComponentRules* getGameLogicComponentRules();

} // namespace game
