#pragma once
// The rules that turn a hit into deaths and credit on the server: the
// friendly-fire settings and vehicle effects that scale a hit; the death of
// the object and its occupants; who killed and who assisted; the script
// events, the kill message, the notices to the occupants, the assisting
// players and the AI; the round end when a titan falls; and last the hand
// over of the damage to the armor. The server's game logic makes one and it
// publishes itself as the damage model while it lives.

#include "Core/Math/Vector.h"
#include "Game/Common/ScriptValue.h"
#include "Game/GameLogic/IDamageModel.h"

#include <vector>

namespace world {
class IArmorComponent;
class IObject;
class IPlayer;
} // namespace world

namespace game {

class ServerGameLogic;

// The players who helped a kill, each once (the first kind given wins):
// kind 1 owned the target marker that guided the projectile, 2 was credited
// with the hit or dealt most of the damage, 3 was the first credited player.
// Holds a reference on each player it lists.
class KillAssists {
public:
    KillAssists() = default;
    ~KillAssists() { clear(); }
    KillAssists(const KillAssists&) = delete;
    KillAssists& operator=(const KillAssists&) = delete;

    enum Kind { AKMarker = 1, AKDamage = 2, AKFirstCredited = 3 };
    struct Entry {
        world::IPlayer* player = nullptr;
        int kind = 0;
    };

    void add(world::IPlayer* player, int kind);
    // ((player, kind), ...) in the order of the players' indexes.
    ScriptValue toScriptTuple() const;
    // In the order of the players' indexes.
    const std::vector<Entry>& getEntries() const { return m_entries; }
    bool empty() const { return m_entries.empty(); }
    void clear();

private:
    std::vector<Entry> m_entries;
};

// A hit as the rules read it.
struct HitDamage {
    // After scaling.
    float damage = 0.0f;
    // Credited besides the attacker, or null.
    const std::vector<world::IPlayer*>* credited = nullptr;
    // The projectile that hit, or null.
    world::IObject* projectile = nullptr;
    // The attack's team when it was made (-1: none).
    int attackingTeam = -1;
    world::IObject* weapon = nullptr;
    // The soldier or vehicle that attacked.
    world::IObject* attackingObject = nullptr;
    math::Vec3 position;
    math::Vec3 direction;
    int damageType = -1;
    bool armorFlag = false;
    // Team damage counts as such: a team kill marks the killer.
    bool friendlyDamageCounts = false;
    // The attacking object is reported in place of the weapon.
    bool weaponStandsIn = false;
};

class DamageRules final : public IDamageModel {
public:
    // The player who owns the target marker that guided a projectile, and
    // where the marker is; null when the projectile had none.
    using MarkerLookup = world::IPlayer* (*)(world::IObject* projectile, math::Vec3& markerPosition);

    explicit DamageRules(ServerGameLogic& logic);
    ~DamageRules();
    DamageRules(const DamageRules&) = delete;
    DamageRules& operator=(const DamageRules&) = delete;

    float scaleDamage(world::IObject* object, int attackingTeam, float damage, bool splash,
                      bool noFriendlyFire) override;
    // A hit on the object: deaths, credit and notices, then the armor
    // takes the damage.
    void applyDamage(world::IObject* object, world::IPlayer* attacker, const HitDamage& hit);
    // The damage entry's call: scaled (unless it was already) and applied;
    // answers the damage applied.
    float applyDamage(const DamageCall& call, world::IArmorComponent& armor) override;

    // Blasts (queued for the next frame), projectile hits and collisions:
    // the server's explosion and collision damage.
    bool explosionDamage(const HitRecord& hit) override;
    bool empExplosionDamage(const HitRecord& hit) override;
    bool projectileHitObject(const HitRecord& hit) override;
    bool projectileHitTerrain(const HitRecord& hit) override;
    // A reviving tool's hit on a soldier: the game logic's revive with the
    // restored share of his maximum hit points as both the healing and the
    // health he gets up with, and the hit's damage for a soldier not down.
    bool projectileHitSoldier(const HitRecord& hit) override;
    void collisionDamage(const CollisionContact& contact) override;

    // The marker lookup starts as the projectile's target object and the
    // player its value names; null gives no marker assist.
    void setMarkerLookup(MarkerLookup lookup) { m_markerLookup = lookup; }

private:
    struct Killed {
        world::IPlayer* player = nullptr;
        bool teamKill = false;
    };
    void collectAssists(KillAssists& assists, world::IPlayer* victim, world::IPlayer* attacker, const HitDamage& hit,
                        world::IObject* object, world::IArmorComponent& armor);
    void creditKill(const Killed& killed, world::IPlayer* attacker, const HitDamage& hit, world::IObject* object,
                    world::IArmorComponent& armor, const KillAssists& assists);
    void endRoundForTitan(world::IObject* titan);

    ServerGameLogic& m_logic;
    MarkerLookup m_markerLookup = nullptr;
};

} // namespace game
