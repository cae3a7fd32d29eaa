#include "Game/GameLogic/GameLogicHitRules.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Weapons/IProjectile.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IObject.h"

namespace game {

void GameLogicHitRules::onObjectHit(const world::ObjectHitReport& report)
{
    if (!report.object)
        return;
    CollisionContact contact;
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

void GameLogicHitRules::onProjectileHit(const world::ObjectHitReport& report)
{
    world::IObject* object = report.object;
    auto* projectile = object ? static_cast<IProjectile*>(object->queryInterface(physics::kIdProjectile)) : nullptr;
    if (!projectile)
        return;
    HitRecord hit;
    hit.projectile = object;
    hit.target = report.attacker;
    hit.shooter = projectile->getOwningPlayer();
    const math::Vec3 at = object->getAbsolutePosition();
    hit.position = math::Vec3(at.x + report.offset.x, at.y + report.offset.y, at.z + report.offset.z);
    hit.normal = report.normal;
    hit.velocity = report.velocity;
    hit.offset = report.offset;
    hit.material = report.material;
    hit.targetMaterial = report.attackerMaterial;
    if (hit.target)
        m_logic.projectileHitObject(hit);
    else
        m_logic.projectileHitTerrain(hit);
}

} // namespace game
