/*
 * Answers the queries of soldier physics from tables a test fills in beforehand, and logs the
 * calls that report an event so the test can check them afterwards. Lookups that find no entry
 * fall back to a default, so a test sets up only what differs from a standing, armored soldier.
 * The logs grow until the test clears them, which matters when several cases share one fixture.
 * Objects, players and skeletons are held as plain pointers that the test must keep alive.
 */
#pragma once
// A stand-in for what the game side tells soldier physics (pose, body,
// skeleton, armor, players, projectiles, damage), and a stand-in for the
// titan registry, both recording what they were told.

#include "Core/Math/Vector.h"
#include "Physics/SoldierServices.h"
#include "Scene/Object/WorldQueryServices.h"

#include <map>
#include <set>
#include <vector>

namespace physicstest {

// The attacker stays null when nobody is to blame, as in the test of a soldier passing through a
// titan.
struct DamageRecord {
    world::IObject* damaged = nullptr;
    float amount = 0.0f;
    world::IObject* attacker = nullptr;
};

// A shot that strikes the body is logged here too: passing 0.1 from the soldier's line gives one
// near miss and one armor hit.
struct NearMiss {
    world::IObject* soldier = nullptr;
    world::IObject* projectile = nullptr;
    math::Vec3 point;
    math::Vec3 normal;
};

struct ArmorHit {
    world::IObject* soldier = nullptr;
    int bone = -1;
    math::Vec3 segment;
    float damageFactor = 0.0f;
};

class TestSoldierServices : public physics::ISoldierServices {
public:
    // Testing count() first keeps a mere question from inserting an entry into the map.
    int getPose(world::IObject* soldier) override { return pose.count(soldier) ? pose[soldier] : 0; }
    int getRequestedPose(world::IObject* soldier) override
    {
        // With no request set, the answer is the current pose, so no change appears to be wanted.
        return requestedPose.count(soldier) ? requestedPose[soldier] : getPose(soldier);
    }
    // Tests count on this value: two soldiers 0.4 apart overlap by 2 x 0.25 - 0.4 = 0.1.
    float getCollisionRadius(world::IObject*) override { return 0.25f; }
    float getStandHeight(world::IObject*) override { return 1.7f; }
    void onProjectileNear(world::IObject* soldier, world::IObject* projectile, const math::Vec3& point,
                          const math::Vec3& normal) override
    {
        nearMisses.push_back({soldier, projectile, point, normal});
    }
    void setPushVelocity(world::IObject* soldier, const math::Vec3& velocity) override
    {
        pushes.emplace_back(soldier, velocity);
    }
    const physics::ICollisionBones* updateAnimatedPose(world::IObject* soldier, int p) override
    {
        // Only the pose is logged, not the soldier it was for.
        posedFor.push_back(p);
        return skeletons.count(soldier) ? skeletons[soldier] : nullptr;
    }
    bool isResolutionHeldBack(world::IObject* soldier) override { return heldBack.count(soldier) != 0; }
    bool hasArmor(world::IObject* soldier) override { return !withoutArmor.count(soldier); }
    void onArmorHit(world::IObject* soldier, int bone, const math::Vec3& segment, float damageFactor) override
    {
        armorHits.push_back({soldier, bone, segment, damageFactor});
    }
    world::IPlayer* getOccupyingPlayer(world::IObject* object) override
    {
        return occupant.count(object) ? occupant[object] : nullptr;
    }
    int getTeam(world::IObject* object) override { return team.count(object) ? team[object] : 0; }
    bool isManDown(world::IPlayer* player) override { return manDown.count(player) != 0; }
    bool canHitInactiveSoldiers(world::IObject* projectile) override { return hitsInactive.count(projectile) != 0; }
    float getDamageFactor(world::IObject*) override { return damageFactor; }
    void applyDamage(world::IObject* damaged, float amount, world::IObject* attacker, const math::Vec3&) override
    {
        damage.push_back({damaged, amount, attacker});
    }

    std::map<world::IObject*, int> pose;
    std::map<world::IObject*, int> requestedPose;
    std::map<world::IObject*, const physics::ICollisionBones*> skeletons;
    std::set<world::IObject*> heldBack;
    // Holds the exceptions: a soldier not listed here has armor.
    std::set<world::IObject*> withoutArmor;
    std::map<world::IObject*, world::IPlayer*> occupant;
    std::map<world::IObject*, int> team;
    std::set<world::IPlayer*> manDown;
    std::set<world::IObject*> hitsInactive;
    float damageFactor = 1.0f;

    std::vector<NearMiss> nearMisses;
    std::vector<std::pair<world::IObject*, math::Vec3>> pushes;
    std::vector<int> posedFor;
    std::vector<ArmorHit> armorHits;
    std::vector<DamageRecord> damage;
};

class TestTitans : public world::IWorldTitans {
public:
    // Teams count from 1 and slots from 0, so team 2 reads titans[1]; teams 0 and 3 give null.
    world::IObject* getTitan(int team) override { return team >= 1 && team <= 2 ? titans[team - 1] : nullptr; }
    // Without the null check, a null object would match an empty slot and pass for a titan.
    bool isTitan(world::IObject* object) override { return object && (object == titans[0] || object == titans[1]); }

    world::IObject* titans[2] = {nullptr, nullptr};
};

} // namespace physicstest
