/*
 * Answers the questions and requests of projectiles by passing them to the game logic, the game
 * server, the titan manager or the AI. The three hit handlers share a pattern: they reject a
 * projectile that is missing or has a parent, let the game logic or the replenish rules judge the
 * hit, then make the projectile bounce, ricochet or penetrate. The resurrect handler falls back to
 * the ordinary one when no soldier takes the hit. The remaining methods mostly check their input
 * and repack it into the record the receiver expects.
 */
#include "Game/GameLogic/GameLogicProjectileRules.h"
#include "Game/GameLogic/GameLogicTargetingRules.h"

#include "Core/Math/Vector.h"
#include "Game/Common/CommanderEvents.h"
#include "Game/Common/Networkable.h"
#include "Core/SimulationClock.h"
#include "Game/GameLogic/CollisionDamage.h"
#include "Game/GameLogic/ExplosionDamage.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/GameLogicHitRules.h"
#include "Game/Common/AIEvents.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/IGameServer.h"
#include "Game/GameLogic/StuckProjectileRegistry.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ISoldier.h"

#include <cmath>

namespace game {

bool GameLogicProjectileRules::isServer()
{
    return m_logic.isServer();
}

void GameLogicProjectileRules::destroyObject(world::IObject* object)
{
    if (!object)
        return;
    // With a game server the destruction goes through it; without one the base class's own
    // handling applies.
    if (IGameServer* server = findGameServer())
        server->destroyObject(object);
    else
        IProjectileRules::destroyObject(object);
}

void GameLogicProjectileRules::damageObject(world::IObject* object, float amount, const math::Vec3& position)
{
    // A NaN or infinite amount or position is dropped here, so it can't spread into the damage
    // sums.
    if (!object || !std::isfinite(amount) || !math::isFiniteVector(position))
        return;
    DamageCall call;
    call.object = object;
    call.damage = amount;
    call.position = position;
    m_logic.damageObject(call);
}

void GameLogicProjectileRules::addProjectile(world::IObject* projectile)
{
    // The list is keyed by the object id cast to int. removeProjectile has to use the same cast to
    // find the entry.
    if (projectile)
        m_logic.addProjectile(static_cast<int>(projectile->getObjectId()), projectile);
}

void GameLogicProjectileRules::removeProjectile(world::IObject* projectile)
{
    if (!projectile)
        return;
    // Only this object's entry: an id reused by another object stays.
    const GameLogic::Registry& list = m_logic.getProjectiles();
    const auto it = list.find(static_cast<int>(projectile->getObjectId()));
    if (it != list.end() && it->second == projectile)
        m_logic.removeProjectile(it->first);
}

bool GameLogicProjectileRules::isTitan(world::IObject* root)
{
    // The null check on root also matters for the comparison below: a null root would match if
    // getTitanObject returned null for a team.
    if (!root || !g_titanManager)
        return false;
    // Only the titan objects themselves match. A child part gives false, so the caller has to pass
    // the root.
    return root == g_titanManager->getTitanObject(1) || root == g_titanManager->getTitanObject(2);
}

void GameLogicProjectileRules::announceMissile(world::IObject* projectile, int playerIndex, int itemIndex,
                                               bool fromDefaultVehicle)
{
    IGameServerServices* server = getGameServerServices();
    NetworkableBase* networkable = networkableOf(projectile);
    // The event identifies the missile by its network id, so without a networkable there is
    // nothing to announce.
    if (!server || !networkable)
        return;
    auto* event = new MissileInitEvent(networkable->id, playerIndex, itemIndex, fromDefaultVehicle);
    server->sendEventToAll(event);
    // Gives up the reference held since creation; the event must not be used after this.
    event->release();
}

// Returns true only when the material makes the projectile bounce and tryRicochet returns true.
// Every other path returns false, which tells the caller that no physics response is to follow.
bool GameLogicProjectileRules::handleProjectileHit(world::IObject* projectile, world::IObject* hitObject,
                                                   const math::Vec3& velocity, const math::Vec3& normal,
                                                   const math::Vec3& offset, int material, int hitMaterial)
{
    IProjectile* p = asProjectile(projectile);
    // A projectile with a parent is already attached to another object, so further contacts are
    // ignored.
    if (!p || projectile->getParent())
        return false;
    // Zero stands for no hit yet. A projectile that bounces at tick 500 and lands at tick 540
    // keeps 500.
    if (p->getFirstHitTick() == 0)
        p->setFirstHitTick(core::getTick());
    // The direct hit's damage on the server (the collision damage model
    // decides whether anything armored was hit).
    if (hitObject && isServer()) {
        // This has to come before the bounce, ricochet or penetration: the record takes its
        // position from where the projectile is now, and those steps can move it.
        m_logic.projectileHitObject(
            projectileHitRecord(projectile, *p, hitObject, velocity, normal, offset, material, hitMaterial));
    }
    // A bouncing projectile bounces unless it ricochets; the physics
    // response then follows.
    if (p->bouncesOffMaterial(hitMaterial))
        return p->tryRicochet(offset, velocity, normal, 1.0f);
    float strength = 0.0f;
    // The test gets unit vectors, while tryRicochet gets the velocity and normal as reported. The
    // strength set by the test is used only when it answers yes; a penetration uses the full 1.0.
    if (CollisionDamage::isRicochet(math::normalised(velocity), math::normalised(normal), material, hitMaterial,
                                    strength))
        p->tryRicochet(offset, velocity, normal, strength);
    else
        p->tryPenetrate(hitObject, offset, material, hitMaterial, 1.0f);
    // The ricochet and the penetration place the projectile themselves.
    return false;
}

bool GameLogicProjectileRules::handleReplenishProjectileHit(bool heal, world::IObject* projectile,
                                                            world::IObject* hitObject, const math::Vec3& velocity,
                                                            const math::Vec3& normal, const math::Vec3& offset,
                                                            int material, int hitMaterial)
{
    IProjectile* p = asProjectile(projectile);
    if (!p || projectile->getParent())
        return false;
    world::IObject* armored = hitObject;
    // Climbs from the part that was hit to the nearest ancestor with armor, starting with the part
    // itself. An unarmored wheel on an armored vehicle leads to the vehicle; without armor
    // anywhere up the chain the result is null.
    while (armored && !armored->getExtension(world::kExtArmor, world::kExtArmor))
        armored = armored->getParent();
    // The strength is asked for the part actually hit, while the healing or ammunition goes to the
    // armored ancestor.
    const bool replenished =
        armored && replenish(heal, armored, p->getCollisionStrength(hitObject), p->getOwningPlayer(),
                             p->getLauncherValue(), false);
    // A target that took something is penetrated. With no armored target, or one that took
    // nothing, the projectile bounces off at full strength.
    if (replenished)
        p->tryPenetrate(hitObject, offset, material, hitMaterial, 1.0f);
    else
        p->tryRicochet(offset, velocity, normal, 1.0f);
    return false;
}

bool GameLogicProjectileRules::handleResurrectProjectileHit(world::IObject* projectile, world::IObject* hitObject,
                                                            float resurrectDamage, float restoreHP,
                                                            const math::Vec3& velocity, const math::Vec3& normal,
                                                            const math::Vec3& offset, int material, int hitMaterial)
{
    IProjectile* p = asProjectile(projectile);
    if (!p || projectile->getParent())
        return false;
    // A soldier (or a part of one) hit on the server: the game logic takes
    // a downed team mate or an enemy still standing; the tool is then spent
    // on him. Anything else is an ordinary hit.
    world::IObject* soldier = hitObject;
    // Climbs from the hit part to the soldier it belongs to, or to null when no ancestor is one.
    while (soldier && !world::asSoldier(soldier))
        soldier = soldier->getParent();
    if (soldier && isServer()) {
        HitRecord hit = projectileHitRecord(projectile, *p, soldier, velocity, normal, offset, material, hitMaterial);
        // projectileHitRecord doesn't set these two fields, so they must be filled in before the
        // record is handed over.
        hit.damage = resurrectDamage;
        hit.restoreShare = restoreHP;
        if (m_logic.projectileHitSoldier(hit)) {
            if (p->getFirstHitTick() == 0)
                p->setFirstHitTick(core::getTick());
            // The record above names the soldier, but the penetration takes the exact part that
            // was hit.
            p->tryPenetrate(hitObject, offset, material, hitMaterial, 1.0f);
            return false;
        }
    }
    // Reached when no soldier was hit, when this isn't the server, or when the game logic turned
    // the hit down. The handler sets the first-hit tick itself, so it isn't set before the call.
    return handleProjectileHit(projectile, hitObject, velocity, normal, offset, material, hitMaterial);
}

world::IObject* GameLogicProjectileRules::findBestTarget(const ProjectileTargetQuery& query)
{
    GameLogic::TargetQuery q;
    q.origin = query.position;
    q.direction = query.direction;
    q.kind = query.targetType;
    q.maxDistance = query.maxDistance;
    q.maxAngle = query.maxAngle;
    // The names differ between the two structures: the ignored root becomes the shooter and the
    // launcher becomes the shooter's holder. Swapping them would still compile.
    q.shooter = query.ignoredRoot;
    q.shooterHolder = query.launcher;
    q.weight = query.angleWeight;
    q.ignoreObject = query.ignoredObject;
    q.checkTerrain = query.checkTerrain;
    q.checkObjects = query.checkLineOfSight;
    q.checkTeam = query.skipSameTeam;
    q.team = query.team;
    ITargetObject* best = m_logic.findBestTarget(q);
    // The search yields a target interface, but projectiles work with world objects; null means
    // nothing suitable was found.
    return best ? best->getTargetWorldObject() : nullptr;
}

void GameLogicProjectileRules::sendLockWarning(world::IObject* object, const LockWarningRecord& record)
{
    broadcastLockWarning(object, record);
}

void GameLogicProjectileRules::sendStickyProjectile(world::IObject* projectile)
{
    IGameServerServices* server = getGameServerServices();
    StuckProjectileRecord r;
    // The record is built last, after the null checks. If it can't be made, nothing is sent.
    if (!server || !projectile || !makeStuckProjectileRecord(projectile, r))
        return;
    auto* event =
        new StickyProjectileEvent(r.projectileId, r.carrierId, r.indexInTree, r.attachmentPoint, r.ownerIndex, r.transform);
    // Goes to ready clients only, whereas a missile announcement goes to all of them.
    server->sendEventToReadyClients(event);
    event->release();
}

// Through the game logic's entries, which count a hit that hurt an enemy
// for the shooter.
void GameLogicProjectileRules::explode(const ProjectileExplosion& explosion)
{
    HitRecord hit;
    // A blast that can't be turned into a hit record does no damage. explodeEMP converts it the
    // same way and differs only in the entry it calls.
    if (ExplosionDamage::hitOf(explosion, hit))
        m_logic.explosionDamage(hit);
}

void GameLogicProjectileRules::explodeEMP(const ProjectileExplosion& explosion)
{
    HitRecord hit;
    if (ExplosionDamage::hitOf(explosion, hit))
        m_logic.empExplosionDamage(hit);
}

void GameLogicProjectileRules::notifyMineTriggered(world::IObject* projectile)
{
    if (projectile) {
        // The record lives on the stack, so the pointer handed over is valid only during this
        // block.
        ai::AIDetonationRecord record{projectile->getObjectId()};
        postAIEvent(ai::AIEDetonation, &record);
    }
}

bool GameLogicProjectileRules::replenishTarget(int type, world::IObject* target, float strength,
                                               world::IPlayer* player, int material, bool query)
{
    if (!target || !std::isfinite(strength))
        return false;
    world::IArmorComponent* armor = findArmor(target);
    GameLogic::SupportCall call;
    call.object = target;
    call.amount = strength;
    call.player = player;
    call.materialA = material;
    // A target without armor passes -1 as its material.
    call.materialB = armor ? armor->getDefaultMaterial() : -1;
    call.query = query;
    // 0 repairs, 1 gives ammunition and 2 changes the team; any other type does nothing and
    // returns false. With query set, the flag travels in the call, so the same three entries serve
    // both uses.
    switch (type) {
    case 0:
        return m_logic.repairObject(call, nullptr);
    case 1:
        return m_logic.giveAmmo(call, nullptr);
    case 2:
        return m_logic.changeObjectTeam(call, nullptr);
    default:
        return false;
    }
}

} // namespace game
