#pragma once
// What the movement, avoidance and idle behaviours read of a bot beyond its
// own fields, gathered in one place: the factor its strategic request puts
// on a behaviour, its squad member's move value, the input maps of the
// object it controls, and the projection of a point onto the navigation
// mesh of the bot's map.

#include "Core/Math/Vector.h"

#include <cstdint>

namespace ai {

class Bot;
class IAIPlayer;
class ObjectInformation;

namespace patterns {

// The urgency factor of the bot's choice record when its strategic request
// names the behaviour index; 1.0 otherwise (and for a factor that is not a
// finite number of at least 0).
float requestFactor(const Bot& bot, int behaviourIndex);
// The bot's squad member's move value. A bot without a squad member (the
// squads do not exist yet) moves with 1.0.
float moveValue(const Bot& bot);
// The bot's squad member reacts to orders near a marked area (its
// order-reaction flag); false without a squad member.
bool reactsToOrders(const Bot& bot);
// The object's drive and look input maps; 0 without a ControlInfo part.
std::uint64_t driveControls(const ObjectInformation* object);
std::uint64_t lookControls(const ObjectInformation* object);
bool hasSeparateLookControl(const ObjectInformation* object);
// The two 32-bit words of an input map, as the move statements take them.
inline std::uint32_t lowWord(std::uint64_t mask) { return static_cast<std::uint32_t>(mask); }
inline std::uint32_t highWord(std::uint64_t mask) { return static_cast<std::uint32_t>(mask >> 32); }
// The object's velocity; zero without a Mobile part or when it is not
// finite.
math::Vec3 velocityOf(const ObjectInformation& object);
// The object's maximum speed; 0 without a Mobile part.
float maxSpeed(const ObjectInformation* object);
// The object's physical extent; 0 without one or when it is not finite.
float extentOf(int handle);
// How much a mover threatens to run into others: the rating of a contact
// is the closing speed times this over the distance. No component value
// carries it yet, so every mover counts 1.
float threatValue(const ObjectInformation& mover);
// The game's player at the index; null outside the player table or for an
// empty entry.
IAIPlayer* playerAt(int playerIndex);
// The record, for the side, of the object the player at the index
// controls; null without.
const ObjectInformation* playerObject(int playerIndex, int side);
// Whether the bot has a path follower on a path-finding map.
bool hasPathMap(const Bot& bot);
// Projects the point onto the navigation mesh of the map the bot's object
// moves on (its vehicle kind's polygons); false when no polygon lies under
// or near it, or without a map.
bool projectOntoMesh(const Bot& bot, const math::Vec3& point, math::Vec3& projected);

} // namespace patterns
} // namespace ai
