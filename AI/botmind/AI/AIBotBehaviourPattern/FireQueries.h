#pragma once
// What the fire behaviours and patterns read of a bot's world beyond the
// records' own fields, in one place: combat strength types and values,
// the weapon types that can fire at all, the per-type weights of the AI
// settings, the bot that plays a player, the strategic object the side's
// strategy gives a bot, and guards that turn values from the game that are
// not finite into a neutral one.

#include "Core/Math/Vector.h"

#include <cmath>

namespace ai {

class AIStrategicObject;
class Bot;
class ObjectInformation;
class UnitInformation;
class WeaponInformation;

namespace fire {

// The number of combat strength types (CSTInfantry 0 ... CSTMissiles 7).
constexpr int kStrengthTypes = 8;
constexpr int kHeavyArmour = 2;

// Weapon types: 0 fire arm, 1 healing, 2 ammunition, 3 revive, 4 repair,
// 5 charge, 6 camouflage, 7 close combat, 8 sniper, 9 fire and forget,
// 10 titan weapon.
enum WeaponTypeCode {
    WTFireArm = 0,
    WTRevive = 3,
    WTC4 = 5,
    WTCloseCombat = 7,
    WTSniper = 8,
    WTFireAndForget = 9,
    WTTitanWeapon = 10,
};
// Types 0, 3, 5, 7, 8, 9 and 10.
bool isFireType(int type);

// The held state a kind-3 weapon reports (its detonator state is set).
bool kindThreeState(const WeaponInformation& weapon);
// The first magazine of the weapon is empty.
bool firstMagazineEmpty(const WeaponInformation& weapon);
// The eight per-type weights of the AI settings; null without settings.
const float* typeWeights();
// The object's combat strength type (its Physical part), 0 without one or
// outside 0 to 7.
int strengthTypeOf(const ObjectInformation& object);
// The Unit template's strength value against the type; 0 outside the
// table or when it is not finite.
float strengthValue(const UnitInformation& unit, int type);
// The object's Unit part, or the Unit of the record it links to for the
// side; null without.
const UnitInformation* unitFor(const ObjectInformation& object, int side);
// The strength type of the side's record of the vehicle the bot's game
// player drives; 0 without.
int playerVehicleStrengthType(const Bot& bot, int side);
// The bot that plays the player id; null for -1 or none.
Bot* botOfPlayer(int playerId);
// The bot's game skill (0 to 1); 1 without settings.
float botSkill();

// The strategic object the side's strategy assigns to a bot: the area its
// side's strategic AI keeps as the bot's home (the area the bot defends or
// was sent to).
struct Objective {
    const AIStrategicObject* area = nullptr;
    bool exists() const { return area != nullptr; }
    bool contains(const math::Vec3& point) const;
};
// None while there is no strategic object manager, no strategic AI of the
// bot's side, no record of the bot there, or its id names no area.
Objective assignedObjective(const Bot& bot);

inline float finiteOr(float value, float fallback) { return std::isfinite(value) ? value : fallback; }
inline math::Vec3 finiteOr(const math::Vec3& value) { return math::isFiniteVector(value) ? value : math::Vec3(); }
inline float dot(const math::Vec3& a, const math::Vec3& b) { return math::Vec3::dot(a, b); }

} // namespace fire
} // namespace ai
