/*
 * Lets a test build projectiles, drive them tick by tick and read back what they did. The
 * fixture's makeProjectile hangs the chosen parts on an object, and the parts write to one shared
 * log, so the order of calls across different components can be checked. Requests to the game side
 * land in the rules object's lists instead, and public fields on parts and rules decide what the
 * projectile is answered. The rules are installed through a global pointer, so set-up and
 * tear-down must stay paired. Tear-down removes the objects first, then the held parts, then the
 * rules.
 */
#pragma once
// A projectile world for tests: projectile templates made by script, real
// projectile objects with stand-in runtime components that record what the
// projectile calls on them, a point physics node, and rules that record
// what the projectile asks of the game side.

#include "WeaponTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/PointPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"

#include <string>
#include <vector>

namespace projectiletest {

using CallLog = std::vector<std::string>;

template <class Family, int RuntimeId>
class ProjectilePart : public core::RefCounted<Family> {
public:
    // The log is kept by reference and must outlive the part. The fixture owns it and releases its
    // parts in TearDown, before its members go.
    ProjectilePart(std::string partName, CallLog& callLog) : name(std::move(partName)), log(callLog) {}
    void* queryInterface(int id) override
    {
        // Answers to the specific id and to the general component id, and gives null for others.
        // The cast to Family matters because the result travels as a plain void pointer and must
        // be the address of the interface itself.
        return id == RuntimeId || id == game::kIdProjectileComponent ? static_cast<Family*>(this) : nullptr;
    }
    // The answer is false until a test sets the field, so a part does not ask for updates by
    // default.
    bool needsUpdate() override { return wantsUpdate; }
    bool update(float, int) override
    {
        // The part's name goes in front, so the same call on two parts gives different entries,
        // such as seek.update and follow.update.
        log.push_back(name + ".update");
        return updateAnswer;
    }
    void onLaunch() override { log.push_back(name + ".launch"); }

    std::string name;
    CallLog& log;
    bool wantsUpdate = false;
    bool updateAnswer = false;
};

class CollisionPart final : public ProjectilePart<game::ICollisionComp, game::kIdProjCollisionComp> {
public:
    using ProjectilePart::ProjectilePart;
    // The flag becomes part of the entry: "collision.stop 1" when it is true and "collision.stop
    // 0" when it is false.
    void onStop(bool keep) override { log.push_back(std::string("collision.stop ") + (keep ? "1" : "0")); }
    bool onCollision(world::IObject* hit, const math::Vec3&, const math::Vec3&, const math::Vec3&, int physicsMaterial,
                     int hitMaterial, int projectileMaterial, const world::CollisionHit*,
                     const world::CollisionHit*) override
    {
        // The ids are written in the order physics, hit, projectile, so 3, 5 and 42 give
        // "collision.hit 3 5 42". The vectors and collision records are not kept.
        log.push_back("collision.hit " + std::to_string(physicsMaterial) + " " + std::to_string(hitMaterial) + " " +
                      std::to_string(projectileMaterial));
        lastHit = hit;
        return answer;
    }
    bool isBouncing() override { return bouncing; }
    world::IObject* lastHit = nullptr;
    bool answer = true;
    bool bouncing = false;
};

class DetonationPart final : public ProjectilePart<game::IDetonationComp, game::kIdProjDetonationComp> {
public:
    using ProjectilePart::ProjectilePart;
    // Besides logging, this sets the flag that getHasDetonated returns. Nothing here clears it
    // again, so a test can also set it beforehand to present a part that has already gone off.
    void detonate(world::IObject* hit, int material, const math::Vec3& position, int tick, const math::Vec3&,
                  int) override
    {
        log.push_back("detonation.detonate " + std::to_string(material) + " " + std::to_string(tick));
        hitObject = hit;
        where = position;
        detonated = true;
    }
    // Leaves no log entry; a test reads lastTarget instead.
    void setTarget(world::IObject* target) override { lastTarget = target; }
    bool getHasDetonated() override { return detonated; }
    math::Vec3 where;
    world::IObject* hitObject = nullptr;
    world::IObject* lastTarget = nullptr;
    bool detonated = false;
};

// Finds nothing by itself: the test puts in the target and the delay. The delay is in ticks, so 15
// stands for half a second at the fixture's step of 1/30.
class SeekPart final : public ProjectilePart<game::ISeekComp, game::kIdProjSeekComp> {
public:
    using ProjectilePart::ProjectilePart;
    world::IObject* getTarget() override { return target; }
    int getTrackingDelayTicks() override { return delay; }
    world::IObject* target = nullptr;
    int delay = 0;
};

class FollowPart final : public ProjectilePart<game::IFollowComp, game::kIdProjFollowComp> {
public:
    using ProjectilePart::ProjectilePart;
    // Setter and getter share one field, so a target given by the projectile is reported back to
    // it. The start tick, by contrast, goes only to the log.
    void setTarget(world::IObject* object) override { target = object; }
    void setStartTick(int tick) override { log.push_back("follow.start " + std::to_string(tick)); }
    world::IObject* getTarget() override { return target; }
    bool isMagnetic() override { return magnetic; }
    bool hasTargetActivation() override { return targetActivation; }
    float getTargetSpeed() override { return targetSpeed; }
    world::IObject* target = nullptr;
    bool magnetic = false;
    bool targetActivation = false;
    float targetSpeed = -1.0f;
};

class PenetratePart final : public ProjectilePart<game::IPenetrateComp, game::kIdProjPenetrateComp> {
public:
    using ProjectilePart::ProjectilePart;
    bool tryPenetrate(world::IObject*, const math::Vec3&, int, int, float, float baseDamage, float,
                      game::ProjectileRestart& restart) override
    {
        log.push_back("penetrate.try");
        // The remaining share is applied to the base damage, so 120 with the default 0.5 leaves
        // 60. It is written even when the answer is that the projectile did not get through.
        restart.damage = baseDamage * remaining;
        return through;
    }
    bool through = true;
    float remaining = 0.5f;
};

class SoundPart final : public ProjectilePart<game::IProjSoundComp, game::kIdProjSoundComp> {
public:
    using ProjectilePart::ProjectilePart;
    void stop() override { log.push_back("sound.stop"); }
};

// Materials where 7 is water and every other id is solid.
class WaterMaterials final : public physics::IResponseMaterials {
public:
    // The figures are the same for each id, so materials differ only in the water question. The
    // fixture does not install this class; a test that needs it has to do so.
    float getElasticity(int) override { return 1.0f; }
    float getFriction(int) override { return 1.0f; }
    float getPairFriction(int, int) override { return 1.0f; }
    bool hasWaterPhysics(int material) override { return material == kWater; }
    float getResistance(int) override { return 1.0f; }
    static constexpr int kWater = 7;
};

// Records what the projectile asks of the game side.
class RecordingProjectileRules final : public game::IProjectileRules {
public:
    bool isServer() override { return server; }
    // Records first and then calls the base version, so the default handling still takes place.
    // The stored pointer may outlive its object and is meant for comparison only.
    void destroyObject(world::IObject* object) override
    {
        destroyed.push_back(object);
        IProjectileRules::destroyObject(object);
    }
    // Only records, without calling the base version. The list keeps each object, while damage
    // holds just the latest amount.
    void damageObject(world::IObject* object, float amount, const math::Vec3&) override
    {
        damaged.push_back(object);
        damage = amount;
    }
    void announceMissile(world::IObject* projectile, int player, int item, bool fromDefaultVehicle) override
    {
        announced.push_back(projectile);
        // Replaced on each call, so it describes the last announcement only. Player 3, item 2 and
        // a default vehicle give {3, 2, 1}.
        announcement = {player, item, fromDefaultVehicle ? 1 : 0};
    }
    bool handleProjectileHit(world::IObject* projectile, world::IObject* hitObject, const math::Vec3& velocity,
                             const math::Vec3& normal, const math::Vec3&, int material, int hitMaterial) override
    {
        // The three hit handlers share this list, and the first field tells them apart: "hit",
        // "heal" or "supply", and "resurrect". They also share one answer.
        hits.push_back({"hit", projectile, hitObject, velocity, normal, material, hitMaterial});
        return hitAnswer;
    }
    bool handleReplenishProjectileHit(bool heal, world::IObject* projectile, world::IObject* hitObject,
                                      const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3&,
                                      int material, int hitMaterial) override
    {
        hits.push_back({heal ? "heal" : "supply", projectile, hitObject, velocity, normal, material, hitMaterial});
        return hitAnswer;
    }
    bool handleResurrectProjectileHit(world::IObject* projectile, world::IObject* hitObject, float, float,
                                      const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3&,
                                      int material, int hitMaterial) override
    {
        hits.push_back({"resurrect", projectile, hitObject, velocity, normal, material, hitMaterial});
        return hitAnswer;
    }
    // The first listed target within the query's distance.
    world::IObject* findBestTarget(const game::ProjectileTargetQuery& q) override
    {
        // Stored before the search, so a query that finds nothing is still on record.
        queries.push_back(q);
        // The order of the list decides, not nearness: with targets at 80 and 20 and a limit of
        // 100, the one at 80 is returned if it is listed first. A target exactly at the limit
        // counts, and nothing but distance is tested.
        for (world::IObject* target : targets)
            if ((target->getAbsolutePosition() - q.position).length() <= q.maxDistance)
                return target;
        return nullptr;
    }
    void sendLockWarning(world::IObject* object, const game::LockWarningRecord& record) override
    {
        warnings.emplace_back(object, record);
    }
    void sendStickyProjectile(world::IObject* projectile) override { stuck.push_back(projectile); }
    void playDetonationEffect(int material, int kind, const math::Vec3& position, const math::Vec3& normal,
                              const math::Vec3& direction) override
    {
        effects.push_back({material, kind, position, normal, direction});
    }
    // Ordinary and EMP explosions go to separate lists, so a test can tell which of the two was
    // asked for.
    void explode(const game::ProjectileExplosion& e) override { blasts.push_back(e); }
    void explodeEMP(const game::ProjectileExplosion& e) override { empBlasts.push_back(e); }
    void notifyMineTriggered(world::IObject* projectile) override { mineNotices.push_back(projectile); }
    bool replenish(bool heal, world::IObject* armored, float strength, world::IPlayer*, int, bool flag) override
    {
        replenished.push_back({heal, armored, strength, flag});
        return replenishAnswer;
    }
    // The methods above may use these nested types because member bodies see the whole class. The
    // vectors that hold them must still be declared after them.
    struct Replenish {
        bool heal;
        world::IObject* armored;
        float strength;
        bool flag;
    };

    struct Hit {
        std::string kind;
        world::IObject* projectile;
        world::IObject* hitObject;
        math::Vec3 velocity;
        math::Vec3 normal;
        int material;
        int hitMaterial;
    };

    bool server = true;
    std::vector<world::IObject*> targets;
    std::vector<world::IObject*> stuck;
    std::vector<game::ProjectileTargetQuery> queries;
    std::vector<std::pair<world::IObject*, game::LockWarningRecord>> warnings;
    std::vector<Hit> hits;
    bool hitAnswer = true;
    struct Effect {
        int material;
        int kind;
        math::Vec3 position;
        math::Vec3 normal;
        math::Vec3 direction;
    };
    std::vector<Effect> effects;
    std::vector<game::ProjectileExplosion> blasts;
    std::vector<game::ProjectileExplosion> empBlasts;
    std::vector<world::IObject*> mineNotices;
    std::vector<Replenish> replenished;
    bool replenishAnswer = true;
    std::vector<world::IObject*> announced;
    std::vector<int> announcement;
    std::vector<world::IObject*> destroyed;
    std::vector<world::IObject*> damaged;
    float damage = 0.0f;
};

// A pointer stays null until makeProjectile attaches that part. A later projectile replaces only
// the parts it asks for, so the others still point to an earlier projectile's parts.
struct ProjectileParts {
    CollisionPart* collision = nullptr;
    DetonationPart* detonation = nullptr;
    SeekPart* seek = nullptr;
    FollowPart* follow = nullptr;
    PenetratePart* penetrate = nullptr;
    SoundPart* sound = nullptr;
};

class ProjectileFixture : public weapontest::WeaponFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the script runner and the template list are used below.
        WeaponFixture::SetUp();
        // The clock is shared by the whole program, so it is put back to zero to keep ticks from
        // an earlier test out of this one.
        core::setTick(0);
        game::setProjectileRules(&rules);
        // A long fixed time to live unless a test says otherwise.
        run("ObjectTemplate.create GenericProjectile shell\nObjectTemplate.timeToLive CRD_NONE/10/0/0\n");
        // The time to live of 10 set above amounts to 300 steps, so a projectile should not expire
        // during a short test.
        shell = templates->findTemplate("shell");
        ASSERT_NE(shell, nullptr);
    }
    void TearDown() override
    {
        // Goes through handles, since a projectile may have gone during the test. Objects already
        // marked destroyed are skipped so that they are not deleted twice.
        for (const world::ObjectHandlePtr& handle : made)
            if (world::IObject* object = handle.get(); object && !object->isObjectDestroyed())
                objects->deleteObject(object);
        made.clear();
        // Runs while the rules are still installed and the parts still held, so whatever the
        // objects call as they go finds both alive.
        objects->processDestroyedObjects();
        for (core::IRefCounted* part : heldParts)
            part->release();
        heldParts.clear();
        // The rules object is a member of this fixture, so the global pointer must be cleared
        // before it disappears.
        game::setProjectileRules(nullptr);
        WeaponFixture::TearDown();
    }

    // The fixture keeps its own reference to each stand-in, so a test may
    // read what a part was told after its projectile is gone.
    template <class T>
    T* attachPart(world::IObject* object, int id, T* part)
    {
        // The reference from creating the part is not released here, unlike the physics node's in
        // makeProjectile. It belongs to the fixture and is given back in TearDown.
        object->setExtension(id, part);
        heldParts.push_back(part);
        return part;
    }

    // A projectile of the shell template with a point node and the listed
    // stand-ins ("collision", "detonation", "seek", "follow", "penetrate",
    // "sound"); initialised, not launched.
    game::GenericProjectile* makeProjectile(const std::vector<std::string>& with = {})
    {
        world::IObject* object = shell->createObject();
        auto* projectile = game::asGenericProjectile(object);
        // EXPECT is used because the ASSERT macros return without a value and so do not compile in
        // a function that returns a pointer.
        EXPECT_NE(projectile, nullptr);
        auto* node = new physics::PointPhysicsNode();
        node->attach(object);
        object->setExtension(world::kExtPhysicsNode, node);
        // Gives up the creating reference, which leaves the node to the object that carries it.
        node->release();
        for (const std::string& name : with) {
            if (name == "collision")
                parts.collision = attachPart(object, game::kIdProjCollisionComp, new CollisionPart(name, log));
            else if (name == "detonation")
                parts.detonation = attachPart(object, game::kIdProjDetonationComp, new DetonationPart(name, log));
            else if (name == "seek")
                parts.seek = attachPart(object, game::kIdProjSeekComp, new SeekPart(name, log));
            else if (name == "follow")
                parts.follow = attachPart(object, game::kIdProjFollowComp, new FollowPart(name, log));
            else if (name == "penetrate")
                parts.penetrate = attachPart(object, game::kIdProjPenetrateComp, new PenetratePart(name, log));
            else if (name == "sound")
                parts.sound = attachPart(object, game::kIdProjSoundComp, new SoundPart(name, log));
        }
        // Comes after the node and the parts are attached, so they are in place when the object
        // initialises.
        object->initialize();
        made.emplace_back(object->getHandle());
        // Drops whatever was logged during initialisation, so the test's log starts with its own
        // actions. Making a second projectile also wipes entries of the first.
        log.clear();
        return projectile;
    }

    static physics::IPhysicsNode* nodeOf(world::IObject* object) { return physics::getPhysicsNode(object); }

    // Simulation steps of the world: the tick, the game time and the object
    // manager (updates and delayed messages).
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The tick moves before the objects update, so they see the new tick. One call with 30
            // covers a second of game time.
            core::advanceTicks(1);
            objects->update(1.0f / 30.0f, 0, 0);
        }
    }

    // The object made here still exists (not destroyed, not released, not
    // parked in the object cache).
    bool alive(world::IObject* object)
    {
        // The pointer is compared with the handles before it is used, because it may refer to an
        // object that is gone. An object not created by makeProjectile counts as not alive.
        for (const world::ObjectHandlePtr& handle : made)
            if (handle.get() == object)
                return !object->isObjectDestroyed();
        return false;
    }

    world::IObjectTemplate* shell = nullptr;
    RecordingProjectileRules rules;
    ProjectileParts parts;
    CallLog log;
    std::vector<world::ObjectHandlePtr> made;
    std::vector<core::IRefCounted*> heldParts;
};

} // namespace projectiletest
