/*
 * Translates the contact reports of objects into what the game logic takes: a collision contact
 * for a struck object, or a hit record for a projectile. Both handlers copy the report field by
 * field and pass the result to the one game logic held by reference, which must outlive this
 * object. The projectile rules build their records with projectileHitRecord too, so a change there
 * reaches both paths.
 */
#include "Game/GameLogic/GameLogicHitRules.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/IProjectile.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"

namespace game {

void GameLogicHitRules::onObjectHit(const world::ObjectHitReport& report)
{
    if (!report.object)
        return;
    CollisionContact contact;
    // Side a is the striker and may be null, side b is the object that reported. The materials
    // below keep this order.
    contact.a = report.attacker;
    contact.b = report.object;
    // The striker's velocity relative to the struck object.
    contact.velocity = math::Vec3(-report.velocity.x, -report.velocity.y, -report.velocity.z);
    contact.normal = report.normal;
    contact.offset = report.offset;
    contact.materialA = report.attackerMaterial;
    contact.materialB = report.material;
    m_logic.collisionDamage(contact);
}

HitRecord projectileHitRecord(world::IObject* object, IProjectile& projectile, world::IObject* target,
                              const math::Vec3& velocity, const math::Vec3& normal, const math::Vec3& offset,
                              int material, int targetMaterial)
{
    HitRecord hit;
    hit.projectile = object;
    hit.target = target;
    hit.shooter = projectile.getOwningPlayer();
    // The offset counts from the projectile's own position: a projectile at (10, 0, 0) with offset
    // (0, 0, 2) gives a hit at (10, 0, 2).
    hit.position = object->getAbsolutePosition() + offset;
    hit.normal = normal;
    hit.velocity = velocity;
    hit.offset = offset;
    hit.material = material;
    hit.targetMaterial = targetMaterial;
    return hit;
}

void GameLogicHitRules::onProjectileHit(const world::ObjectHitReport& report)
{
    world::IObject* object = report.object;
    auto* projectile = object ? static_cast<IProjectile*>(object->queryInterface(physics::kIdProjectile)) : nullptr;
    if (!projectile)
        return;
    // Here the reporting object is the projectile and the report's attacker becomes the target, so
    // the report's own material goes first. The velocity keeps its sign, unlike in onObjectHit.
    const HitRecord hit = projectileHitRecord(object, *projectile, report.attacker, report.velocity, report.normal,
                                              report.offset, report.material, report.attackerMaterial);
    if (hit.target)
        m_logic.projectileHitObject(hit);
    else
        m_logic.projectileHitTerrain(hit);
}

} // namespace game
