#pragma once
// What supply depots and supply objects ask of the game rules: whether this
// is the server, the register of depots, the player-controllable objects of
// the round, the team of the nearest control point, damage, healing and
// repair through the rules' entries, the ammunition score threshold, the
// titan test and the game server's destruction of an object. The game side
// registers one implementation; while none is registered the supplies act as
// on a client: they serve nobody.

#include "Core/Math/Vector.h"

#include <map>

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

class ISupplyRules {
public:
    virtual bool isServer() = 0;
    virtual void addSupplyDepot(world::IObject* depot) = 0;
    virtual void removeSupplyDepot(world::IObject* depot) = 0;
    // The player-controllable objects of the round by object id.
    virtual const std::map<int, world::IObject*>& getPlayerControlObjects() = 0;
    // The team of the registered control point nearest to the position; 0
    // when there is none.
    virtual int getClosestControlPointTeam(const math::Vec3& position) = 0;
    // Damage without an attacker at a position, along a direction, of a
    // material.
    virtual void damageObject(world::IObject* target, float amount, const math::Vec3& position,
                              const math::Vec3& direction, int material) = 0;
    // A heal or repair by the healer (null for none) with the two materials
    // that scale it; true when it was applied.
    virtual bool repairObject(world::IObject* target, float amount, world::IPlayer* healer, int materialA,
                              int materialB) = 0;
    // The replenish points a player collects before the rules reward him.
    virtual float getAmmoScoreLimit() = 0;
    // The provider has earned a reward for ammunition given at the position:
    // the game-mode scripts hear of it.
    virtual void rewardAmmunitionProvider(world::IPlayer* provider, world::IObject* position) = 0;
    // True for the root object of a titan.
    virtual bool isTitan(world::IObject* root) = 0;
    // The game server takes the object out of the game.
    virtual void destroyObject(world::IObject* object) = 0;

protected:
    ~ISupplyRules() = default;
};

// Registration; null removes. The registrant keeps ownership.
void setSupplyRules(ISupplyRules* rules);
ISupplyRules* getSupplyRules();

} // namespace game
