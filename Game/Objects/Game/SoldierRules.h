#pragma once
// What soldiers ask of the game rules and the game server: the list of
// player-controllable objects they join and leave, damage they report
// (drowning, barbed wire), radio messages a hit material triggers, the
// man-down hand-over, the level's cold-breath setting, and whether this is
// the server, the man-down time and radio requests; and what vehicles ask
// of the game logic (spawners by id, titan parts, damage). The game side
// registers one implementation; while none is
// registered the calls are skipped and the soldier acts as on a server
// without rules.

#include "Scene/Object/IObject.h"

#include <string>

namespace math {
struct Vec3;
}

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

class ISoldierRules {
public:
    virtual bool isServer() = 0;
    virtual void addPlayerControlObject(world::IObject* object) = 0;
    virtual void removePlayerControlObject(world::IObject* object) = 0;
    // Damage with no attacker object (null) at a position.
    virtual void applyDamage(world::IObject* object, float amount, world::IObject* attacker,
                             const math::Vec3& position) = 0;
    // A radio message of a hit material (message kind 13) for a team.
    virtual void postRadioMessage(int team, const std::string& message, world::IObject* soldier) = 0;
    // The man-down operation: the ragdoll has settled.
    virtual void onManDown(world::IObject* kit, world::IPlayer* player, world::IObject* soldier) = 0;
    virtual bool usesColdBreath() = 0;
    // Seconds a man-down player waits before he may spawn again.
    virtual float manDownTime() { return 10.0f; }
    // The game server sends a radio request (55: revive me) for a player.
    virtual void radioRequest(world::IPlayer*, int) {}

    // What kits and the soldier's inventory ask of the game server and the
    // titans; a registrant without them keeps these answers.
    // The game server destroys the object (a dropped kit whose time is up).
    virtual void destroyObject(world::IObject* object) { object->destroy(true); }
    // Both titans forget the object (a kit being picked up).
    virtual void detachFromTitans(world::IObject*) {}
    // A dropped object came to rest on another (null: the ground).
    virtual void noteLandedOn(world::IObject*, world::IObject*) {}

    // What the abandoned-vehicle check asks: the object spawner registered
    // under an object id (null when none), and whether an object is part of
    // a titan.
    virtual world::IObject* findObjectSpawner(int) { return nullptr; }
    virtual bool isTitanPart(world::IObject*) { return false; }

protected:
    ~ISoldierRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setSoldierRules(ISoldierRules* rules);
ISoldierRules* getSoldierRules();

} // namespace game
