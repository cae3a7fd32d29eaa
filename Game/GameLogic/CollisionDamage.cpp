/*
 * Turns contacts and projectile hits into damage calls on the game logic. collide sends a contact
 * with a striker to collideObjects, which hands soldiers on to collideWithSoldier, and a contact
 * without one to collideWithWorld. projectileHit handles weapon hits, but passes a projectile that
 * collides as a body to collideObjects. Each path multiplies a material modifier by terms of its
 * own, drops a result that is not finite and fills a DamageCall for damageObject. The helpers at
 * the top look up physics nodes, materials and tuning values.
 */
#include "Game/GameLogic/CollisionDamage.h"

#include "Core/Vars.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/MaterialSystem/Material.h"
#include "Game/Objects/MaterialSystem/MaterialManager.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/IProjectileTemplate.h"
#include "Physics/IPhysicsNode.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Objects that strike without doing collision damage of their own.
constexpr int kIdCollisionHarmless = 50389;
// Stands in for a soldier's template mass when he is the one struck: a striker of mass 100 gets a
// ratio of 0.5, one of mass 2000 gets 10, which is then clamped to 3.
constexpr float kSoldierMassForRatio = 200.0f;

float collisionLength(const math::Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// A zero vector stays zero instead of dividing by zero; a dot product with it is 0, so a contact
// without speed or normal has an angle term of 0.
math::Vec3 collisionUnit(const math::Vec3& v)
{
    const float length = collisionLength(v);
    return length > 0.0f ? math::Vec3(v.x / length, v.y / length, v.z / length) : math::Vec3();
}

float collisionDot(const math::Vec3& a, const math::Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

physics::IPhysicsNode* collisionNodeOf(world::IObject* object)
{
    return object ? static_cast<physics::IPhysicsNode*>(
                        object->getExtension(world::kExtPhysicsNode, physics::kIdPhysicsNode))
                  : nullptr;
}

// Both a physics node and a response extension are required; massRatio falls back to 1 when either
// object lacks one.
bool collisionTakesPartInResponses(world::IObject* object)
{
    return collisionNodeOf(object) && object->getExtension(world::kExtResponse, world::kExtResponse);
}

bool collisionIsProjectile(world::IObject* object)
{
    return object && object->queryInterface(physics::kIdProjectile);
}

world::SimpleObjectTemplate* collisionPhysicalTemplate(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? static_cast<world::SimpleObjectTemplate*>(t->queryInterface(world::kIdGeometryTemplate)) : nullptr;
}

bool collisionMaterialAlwaysHarms(int material)
{
    Material* m = g_materialManager && material >= 0 ? g_materialManager->getMaterialById(material) : nullptr;
    return m && m->getIsBarbwire();
}

float collisionHardness(int material)
{
    Material* m = g_materialManager && material >= 0 ? g_materialManager->getMaterialPtr(material) : nullptr;
    return m ? m->getProjectileCollisionHardness() : 0.0f;
}

// The tuning values: their cells are looked up once and read at every use.
struct CollisionDamageVars {
    float* soldierTerrainSpeedLimit;
    // At 0 the angle takes nothing off a projectile's damage, at 1 it counts in full.
    float* angleModChoke;
    float* impactSpeedLimit;
    float* soldierImpactSpeedLimit;
    float* soldierImpactSpeedLimit2;
    // At 1 or more, contacts with world material 0 are worked out as material 3.
    int* debugDefaultTerrain;
    // At 0 the material modifier is left out for soldiers, except with the always harmful
    // material.
    int* useModOnSoldier;
    int* useCubicSpeedMod;
};

const CollisionDamageVars& collisionDamageVars()
{
    // The initialisers are matched to the members by position. Two floats swapped here would still
    // compile and exchange their meaning, so keep this list and the struct in the same order.
    static const CollisionDamageVars vars{
        core::Vars::getFloat("soldier-terrain-speed-limit", 9.1f),
        core::Vars::getFloat("damage-angle-mod-choke", 0.0f),
        core::Vars::getFloat("collision-impact-speed-limit", 4.0f),
        core::Vars::getFloat("soldier-impact-speed-limit", 10.0f),
        core::Vars::getFloat("soldier-impact-speed-limit-2", 3.0f),
        core::Vars::getInt("collision-debug-default-terrain", 0),
        core::Vars::getInt("collision-use-mod-on-soldier", 1),
        core::Vars::getInt("collision-use-cubic-speedmod", 0),
    };
    return vars;
}

IProjectileTemplate* collisionProjectileTemplateOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? static_cast<IProjectileTemplate*>(t->queryInterface(kIdProjectileTemplate)) : nullptr;
}

} // namespace

void CollisionDamage::collide(const CollisionContact& contact)
{
    if (contact.a)
        collideObjects(contact);
    else
        collideWithWorld(contact);
}

// The answer tells whether the hit counts as one on an enemy, not whether damage was passed on:
// for a teammate damageObject is called and the answer is still false.
bool CollisionDamage::projectileHit(const HitRecord& hit)
{
    world::IObject* object = hit.projectile;
    auto* projectile = object ? static_cast<IProjectile*>(object->queryInterface(physics::kIdProjectile)) : nullptr;
    if (!projectile)
        return false;
    // A projectile that collides as a body does an object's damage.
    IProjectileTemplate* projectileTemplate = collisionProjectileTemplateOf(object);
    if (projectileTemplate && projectileTemplate->getUseObjectCollision() && hit.target &&
        !collisionProjectileTemplateOf(hit.target)) {
        // The answer is false even when collideObjects passes damage on, so a body collision is
        // not counted as a hit.
        collideObjects({object, hit.target, hit.velocity, hit.normal, hit.offset, hit.material, hit.targetMaterial});
        return false;
    }
    // A projectile that still hangs on a parent does no damage yet.
    if (object->getParent() || !hit.target)
        return false;
    world::IObject* armored = findArmoredObject(hit.target);
    world::IArmorComponent* armor = findOwnArmor(armored);
    // Sharing a root means that the projectile is still part of what it touches, so it cannot
    // damage its own carrier.
    if (!armor || world::getRoot(hit.target) == world::getRoot(object))
        return false;
    const math::Vec3 direction = collisionUnit(hit.velocity);
    // Direction and normal oppose each other in a frontal hit, hence the minus. The armour's angle
    // modifier is the lower bound, and 0.45 is added up to a cap of 1. With a cosine of 0.5 and a
    // modifier of 0.2, c is 0.95; a choke of 1 then leaves a factor of 0.9025, while from a cosine
    // of 0.55 on nothing is lost.
    const float c =
        std::min(1.0f, std::max(-collisionDot(direction, collisionUnit(hit.normal)), armor->getAngleMod()) + 0.45f);
    const float choke = *collisionDamageVars().angleModChoke;
    const float amount = damageMod(hit.material, hit.targetMaterial) * (1.0f - (1.0f - c * c) * choke) *
                         projectile->getDamageAt(hit.position, armor->getMaxHitPoints());
    // Written as a negated comparison so that a NaN is rejected too; the second test stops
    // infinity.
    if (!(amount > 0.01f) || !std::isfinite(amount))
        return false;
    // Must be read before damageObject, which may change the state. It lets the hit that destroys
    // the target count, while hits on a target that was already destroyed and stays so do not.
    const bool aliveBefore = armor->getDamageState() == 0;
    world::IObject* launcher = projectile->getLauncher();
    world::IObjectTemplate* launcherTemplate = launcher ? launcher->getTemplate() : nullptr;
    DamageCall call;
    call.object = armored;
    call.damage = amount;
    call.attacker = projectile->getOwningPlayer();
    call.passed = launcherTemplate ? launcherTemplate->getTemplateId() : 0;
    call.damagingObject = object;
    // Without an owning player the team is -1.
    call.damagingTeam = call.attacker ? call.attacker->getTeam() : -1;
    // The weapon and the soldier or vehicle that holds it.
    call.sourceA = launcher;
    call.sourceB = launcher ? world::getRoot(launcher) : nullptr;
    call.position = hit.position;
    call.direction = direction;
    call.kind = hit.targetMaterial;
    call.passedA = 1;
    call.passedB = projectile->isWithinTeamKillTime() ? 1 : 0;
    bool answer = m_logic.damageObject(call);
    // Only a hit on a living enemy of a team counts.
    world::IPlayerControlObject* victim = nullptr;
    world::findPlayerControlAncestor(armored, &victim);
    // Something nobody can control, or a victim of team 0, does not count either.
    if (!victim || victim->getTeam() == 0 || victim->getTeam() == call.damagingTeam)
        answer = false;
    if (!aliveBefore && armor->getDamageState() != 0)
        answer = false;
    if (world::asSoldier(armored)) {
        world::IPlayer* player = victim ? victim->getOccupingPlayer() : nullptr;
        if (!player || !player->isAlive())
            answer = false;
    }
    return answer;
}

// An id that is not positive or not known to the manager is looked up as material 0, so it still
// gets a modifier. Without a material manager the result is 0, which brings any damage multiplied
// by it to zero.
float CollisionDamage::damageMod(int materialA, int materialB)
{
    if (!g_materialManager)
        return 0.0f;
    const auto known = [](int id) -> unsigned {
        return id > 0 && g_materialManager->getMaterialById(static_cast<unsigned>(id)) ? static_cast<unsigned>(id)
                                                                                      : 0u;
    };
    return g_materialManager->getDamageMod(known(materialA), known(materialB));
}

// Finds the player to blame for A striking B: the occupant of A or of the control object above it.
// An empty result means that nobody is blamed, but the callers still pass the damage on.
CollisionAttacker CollisionDamage::findCollisionAttacker(world::IObject* a, world::IObject* b,
                                                         const math::Vec3& velocity)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(a, &control);
    world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr;
    if (!player)
        return {};
    CollisionAttacker attacker{player, player->getTeam()};
    world::IPlayerControlObject* victim = nullptr;
    world::findPlayerControlAncestor(b, &victim);
    physics::IPhysicsNode* nodeA = collisionNodeOf(a);
    physics::IPhysicsNode* nodeB = collisionNodeOf(b);
    if (victim && victim->getTeam() == attacker.team && nodeA && nodeB) {
        // A teammate who ran into A is nobody's victim.
        const math::Vec3 along = collisionUnit(velocity);
        // Only the motion along the contact velocity counts, whichever way it points. With A at 3
        // and a teammate B at 8 nobody is blamed; at equal speeds A's player still is.
        const float speedA = std::fabs(collisionDot(nodeA->getVelocity(), along));
        const float speedB = std::fabs(collisionDot(nodeB->getVelocity(), along));
        if (speedA < speedB)
            return {};
    }
    return attacker;
}

// Uses the masses of the root objects, so a part weighs as much as the whole it belongs to. Only b
// gets the fixed soldier mass; a always goes by its template.
float CollisionDamage::massRatio(world::IObject* a, world::IObject* b)
{
    if (!collisionTakesPartInResponses(a) || !collisionTakesPartInResponses(b))
        return 1.0f;
    world::SimpleObjectTemplate* ta = collisionPhysicalTemplate(world::getRoot(a));
    world::SimpleObjectTemplate* tb = collisionPhysicalTemplate(world::getRoot(b));
    if (!ta || !tb)
        return 1.0f;
    return clampedMassRatio(ta->m_mass, world::asSoldier(b) ? kSoldierMassForRatio : tb->m_mass);
}

float CollisionDamage::clampedMassRatio(float massA, float massB)
{
    // The negated test catches zero, negative and NaN masses before the division. Valid masses are
    // limited to between 0.3 and 3: 500 against 5000 gives 0.3 instead of 0.1, 9000 against 1000
    // gives 3 instead of 9.
    if (!(massB > 0.0f) || !std::isfinite(massA) || !std::isfinite(massB))
        return 1.0f;
    return std::max(0.3f, std::min(3.0f, massA / massB));
}

// Both vectors must have unit length, as d is used as a cosine. With h at 1 and d at 0.6 the
// strength is 0.8 and the limit about 0.95, so it bounces; with h at 0.5 the strength is 0.4 and
// the limit about 0.59, so it does not. A frontal hit has strength 0 and does not bounce. strength
// is written whatever the answer.
bool CollisionDamage::isRicochet(const math::Vec3& direction, const math::Vec3& normal, int materialA, int materialB,
                                 float& strength)
{
    const float h = collisionHardness(materialA) * collisionHardness(materialB);
    if (!(h > 0.0f)) {
        strength = 0.1f;
        return false;
    }
    const float d = -collisionDot(direction, normal);
    // The max keeps rounding, with d slightly above 1, from putting a negative number under the
    // root.
    strength = std::sqrt(std::max(0.0f, 1.0f - d * d)) * h;
    return d <= std::cos((1.0f - strength) * 3.14159265f * 0.5f);
}

void CollisionDamage::collideObjects(const CollisionContact& c)
{
    // A soldier does no damage as the striker; in a contact between objects he matters only as the
    // one struck.
    if (world::asSoldier(c.a))
        return;
    if (world::asSoldier(c.b)) {
        collideWithSoldier(c);
        return;
    }
    if (!c.b)
        return;
    const float angle = std::fabs(collisionDot(collisionUnit(c.velocity), collisionUnit(c.normal)));
    const float limit = *collisionDamageVars().impactSpeedLimit;
    // Only the speed above the limit counts: with the default of 4, a contact at 10 leaves 6,
    // which gives 36 squared or 216 cubed. At or below the limit the damage is 0, but the call
    // further down is still made.
    const float speed = std::max(0.0f, collisionLength(c.velocity) - limit);
    // Parts of the same whole do not damage each other.
    if (c.a && world::getRoot(c.a) == world::getRoot(c.b))
        return;
    world::IObject* armored = findArmoredObject(c.b);
    world::IArmorComponent* armor = findOwnArmor(armored);
    if (!armor)
        return;
    const CollisionAttacker attacker = findCollisionAttacker(c.a, c.b, c.velocity);
    // Projectiles and harmless strikers do no collision damage; nor does a
    // struck projectile (no projectile template marks one a physical body
    // here).
    float constant = 1.0f;
    if (collisionIsProjectile(c.a) || (c.a && c.a->queryInterface(kIdCollisionHarmless)) || collisionIsProjectile(c.b))
        constant = 0.0f;
    const bool cubic = *collisionDamageVars().useCubicSpeedMod != 0;
    const float speedTerm = armor->getSpeedMod() * (cubic ? speed * speed * speed : speed * speed);
    const float damage = damageMod(c.materialA, c.materialB) * massRatio(c.a, c.b) * speedTerm * angle * angle * constant;
    if (!std::isfinite(damage))
        return;
    DamageCall call;
    call.object = armored;
    call.damage = damage;
    call.attacker = attacker.player;
    call.damagingObject = c.a;
    call.damagingTeam = attacker.team;
    // The contact offset is added to the position of the struck object, not to that of the
    // armoured object that takes the damage.
    const math::Vec3 at = c.b->getPosition();
    call.position = math::Vec3(at.x + c.offset.x, at.y + c.offset.y, at.z + c.offset.z);
    call.direction = collisionUnit(c.velocity);
    call.kind = c.materialB;
    call.passedA = 1;
    call.passedB = 1;
    m_logic.damageObject(call);
}

void CollisionDamage::collideWithWorld(const CollisionContact& c)
{
    world::IObject* armored = findArmoredObject(c.b);
    world::IArmorComponent* armor = findOwnArmor(armored);
    if (!armor)
        return;
    const float angle = std::fabs(collisionDot(collisionUnit(c.velocity), collisionUnit(c.normal)));
    const float speed = collisionLength(c.velocity);
    const bool soldier = world::asSoldier(c.b);
    const float soldierLimit = *collisionDamageVars().soldierTerrainSpeedLimit;
    // Slow contacts with the ground, such as walking, end here for soldiers; other objects have no
    // lower speed limit.
    if (soldier && speed < soldierLimit)
        return;
    int worldMaterial = c.materialA;
    if (worldMaterial == 0 && *collisionDamageVars().debugDefaultTerrain >= 1)
        worldMaterial = 3;
    // The armour's modifier is a lower bound, so a grazing contact can still hurt.
    const float angleTerm = std::max(angle, armor->getAngleMod());
    // For a soldier the term grows from 0 at the limit instead of jumping: with the default of
    // 9.1, a speed of 10 gives about 0.9 * 10 = 9, where another object gets 100.
    const float speedTerm = soldier ? (speed - soldierLimit) * speed : speed * speed;
    const float damage = damageMod(worldMaterial, c.materialB) * speedTerm * angleTerm;
    if (!std::isfinite(damage))
        return;
    DamageCall call;
    call.object = world::getRoot(c.b);
    call.damage = damage;
    const math::Vec3 at = c.b->getPosition();
    call.position = math::Vec3(at.x + c.offset.x, at.y + c.offset.y, at.z + c.offset.z);
    call.direction = collisionUnit(c.velocity);
    // The kind is the world's material here, while the other paths pass the material of the struck
    // object. No attacker is filled in, as there is no striker.
    call.kind = worldMaterial;
    call.passedB = 1;
    m_logic.damageObject(call);
}

void CollisionDamage::collideWithSoldier(const CollisionContact& c)
{
    world::IObject* soldier = c.b;
    if (!soldier)
        return;
    const float speed = collisionLength(c.velocity);
    physics::IPhysicsNode* nodeA = collisionNodeOf(c.a);
    physics::IPhysicsNode* nodeS = collisionNodeOf(soldier);
    // The higher limit holds unless the striker takes part in responses and is faster than the
    // soldier. With the defaults, a vehicle hitting a standing soldier at 8 is held to 3 and gives
    // (8 - 3) * 8 = 40; a soldier running into a parked one at 8 stays under 10 and is unhurt.
    float limit = *collisionDamageVars().soldierImpactSpeedLimit;
    if (nodeA && nodeS && collisionTakesPartInResponses(c.a) &&
        collisionLength(nodeA->getVelocity()) > collisionLength(nodeS->getVelocity()))
        limit = *collisionDamageVars().soldierImpactSpeedLimit2;
    // This material skips the speed limit and gets a speed term of 1, so its damage depends only
    // on the materials and the masses.
    const bool harmful = c.materialA == kAlwaysHarmfulMaterial;
    if (speed < limit && !harmful && !collisionMaterialAlwaysHarms(c.materialA))
        return;
    const float speedTerm = harmful ? 1.0f : (speed - limit) * speed;
    const float massTerm = massRatio(c.a, soldier);
    const bool useMod = *collisionDamageVars().useModOnSoldier != 0;
    const float matTerm = (useMod || harmful) ? damageMod(c.materialA, c.materialB) : 1.0f;
    const float damage = matTerm * massTerm * speedTerm;
    // Projectiles do nothing to soldiers on this path; their damage comes from projectileHit.
    if (collisionIsProjectile(c.a) || collisionIsProjectile(soldier) || !std::isfinite(damage))
        return;
    // The armour itself is not needed, since no armour modifier enters the soldier's damage.
    world::IObject* armored = findArmoredObject(soldier);
    if (!armored)
        return;
    const CollisionAttacker attacker = findCollisionAttacker(c.a, soldier, c.velocity);
    DamageCall call;
    call.object = armored;
    call.damage = damage;
    call.attacker = attacker.player;
    call.damagingObject = c.a;
    call.damagingTeam = attacker.team;
    call.direction = collisionUnit(c.velocity);
    call.kind = c.materialB;
    call.passedA = 1;
    call.passedB = 1;
    m_logic.damageObject(call);
}

} // namespace game
