#pragma once
// Walks over a world object's tree for the game: the weapons of a vehicle
// position, switching the physics of a whole tree on and off, a weapon's
// index in its position, the first engine of a vehicle, and the vehicle
// position a player may enter near a point. None of them keeps state.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace world {
class IObject;
class IPlayer;
class IPlayerControlObject;
} // namespace world

namespace game {

// Hands every firearm below the position's object to the position; a nested
// position keeps its own weapons.
void addPositionWeapons(world::IObject* positionObject);
void addPositionWeaponsRecursive(world::IPlayerControlObject* position, world::IObject* object);

// The physics node, the collision response (and, for soldiers, their motion)
// of the object and everything below it switched on or off.
void enablePhysicsRecursive(world::IObject* object);
void disablePhysicsRecursive(world::IObject* object);
// The object and everything below it ride with the parent they are seated
// under: every physics node stands still and is left out of the world's
// physics step (the parent carries it), every collision response has no
// ground velocity, and a soldier stops falling.
void setPhysicsAttachedRecursive(world::IObject* object);
// Undoes the above when the object is set down on its own: every physics node
// of the tree stands still and takes part in the world's physics step again,
// except one the game server steps itself (its player's controlled object).
void setPhysicsDetachedRecursive(world::IObject* object);

// The index of the weapon in the position's weapon list, -1 when absent.
std::int32_t weaponIndexInPosition(world::IPlayerControlObject* position, world::IObject* weapon);

// Depth first: the object when it is an engine part, else its next
// siblings' trees, then its first child's. False when none is found.
bool findFirstEngine(world::IObject* object, world::IObject*& engine);

// The nearest free vehicle position that a player of the team may enter from
// the position, reached through an entry point within the radius (or within
// each entry point's own radius); with allowBotSeats a human may take the
// nearest seat held by a bot when no seat is free. Null when none qualifies.
world::IPlayerControlObject* findEnterableVehicle(const math::Vec3& position, std::int32_t team, float radius,
                                                  world::IPlayer* player, bool useEntryRadius, bool allowBotSeats,
                                                  bool checkLineOfSight);

} // namespace game
