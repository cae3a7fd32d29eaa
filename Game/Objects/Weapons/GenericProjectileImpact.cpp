// What a projectile does when it touches something and when it detonates:
// the hit entry, the dud and material rules, the hand-over to the ricochet
// and penetration components, the damage at a point and the detonation.

#include "Game/Objects/Weapons/GenericProjectile.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/AICollisionNotice.h"
#include "Game/Objects/Weapons/GenericProjectileTemplate.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Physics/ResponseServices.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>

namespace game {

namespace {

// What a hit on the wrong material does to an armored object.
constexpr float kProjectileWrongMaterialDamage = 1e10f;
// Delay handed to addTimedCallback when a networked projectile detonates on the server; in the
// other cases kProjectileRemove is handled at once.
constexpr float kProjectileHiddenBeforeRemoval = 0.5f;

} // namespace

// Records the hit first and judges it afterwards, so detonate() finds the hit fields filled even
// when one of the early returns below is taken. A projectile that has ended answers true and
// leaves the record alone.
bool GenericProjectile::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                              const math::Vec3& offset, int material, int otherMaterial,
                              const world::CollisionHit* hit, const world::CollisionHit* otherHit)
{
    if (m_ended)
        return true;
    m_hasCollided = true;
    // In water the earlier hit material stays, unless the thing touched is itself a material with
    // water physics.
    if (getWaterDepth() == 0.0f || physics::materialHasWaterPhysics(otherMaterial))
        m_hitMaterial = otherMaterial;
    m_hitNormal = normal;
    m_hitTick = static_cast<int>(core::getTick());
    m_hitPosition = getAbsolutePosition() + offset;
    m_hitObject = other ? world::ObjectHandlePtr(other->getHandle()) : world::ObjectHandlePtr();
    if (!m_collision)
        return false;
    // A local copy that follows or seeks keeps the record of the hit but never passes it to the
    // collision component.
    if (m_isLocalCopy && (m_follow || m_seek))
        return false;

    // A limit of 0 keeps the material rule for the whole flight. With a limit of 2, a hit at 1.5 s
    // is still held to the required material and one at 2 s is not.
    const float seconds = secondsSinceLaunch();
    int required = -1;
    const float limit = m_template->getOnlyDetonateOnMaterialTimeLimit();
    if (limit == 0.0f || seconds < limit)
        required = m_template->getOnlyDetonateOnMaterial();
    // Only armored objects whose root is not a titan fall under the rule; other hits go on to the
    // collision component whatever their material. The damage is dealt on the server alone, and
    // the projectile does not detonate here.
    if (required != -1 && world::findArmor(other) && otherMaterial != required &&
        !projectileRules().isTitan(world::getRoot(other))) {
        if (projectileRules().isServer())
            projectileRules().damageObject(other, kProjectileWrongMaterialDamage, m_hitPosition);
        return false;
    }

    // With a delay of 0.5, a hit at 0.3 s or at exactly 0.5 s collides with the dud material, and
    // one at 0.6 s with the projectile's own. A delay of 0 turns the dud rule off.
    const float dudTime = m_template->getDetonateDelay();
    const int impactMaterial =
        dudTime != 0.0f && !(seconds > dudTime) ? m_template->getDudMaterial() : getMaterial();
    return m_collision->onCollision(other, velocity, normal, offset, material, otherMaterial, impactMaterial, hit,
                                    otherHit);
}

// True means the projectile carries on, by ricochet or because the collision component is
// bouncing; false means the detonate event has been handled.
bool GenericProjectile::tryRicochet(const math::Vec3& offset, const math::Vec3& velocity, const math::Vec3& normal,
                                    float damageFactor)
{
    if (m_ricochet) {
        ProjectileRestart restart{m_launchClockTime, m_startPosition, m_currentDamage};
        const bool ricocheted = m_ricochet->tryRicochet(offset, velocity, normal, damageFactor,
                                                        m_template->getDamage(), drawTimeToLive(), restart);
        // The values are copied back even when the ricochet failed. getDamageAt() reads the start
        // position and the damage, so its fall-off follows whatever the component left in them.
        m_launchClockTime = restart.clockTime;
        m_startPosition = restart.startPosition;
        m_currentDamage = restart.damage;
        if (ricocheted)
            return true;
    }
    if (m_collision && m_collision->isBouncing())
        return true;
    handleEvent(kProjectileDetonate, 0, 0);
    return false;
}

// Returns whether the projectile went through. If it did not, it detonates here, except within the
// dud time, when it is removed or stopped instead.
bool GenericProjectile::tryPenetrate(world::IObject* hitObject, const math::Vec3& offset, int projectileMaterial,
                                     int hitMaterial, float damageFactor)
{
    bool through = false;
    if (m_penetrate) {
        ProjectileRestart restart{m_launchClockTime, m_startPosition, m_currentDamage};
        through = m_penetrate->tryPenetrate(hitObject, offset, projectileMaterial, hitMaterial, damageFactor,
                                            m_template->getDamage(), drawTimeToLive(), restart);
        m_launchClockTime = restart.clockTime;
        m_startPosition = restart.startPosition;
        m_currentDamage = restart.damage;
    }
    // On passing into water the projectile is moved on by the offset, the step onHit() adds to get
    // the hit position.
    if (through && physics::materialHasWaterPhysics(hitMaterial))
        setAbsolutePosition(getAbsolutePosition() + offset);
    const float dudTime = m_template->getDetonateDelay();
    // Same test as in onHit(), so a hit at exactly the dud time still counts as a dud.
    if (dudTime != 0.0f && !(secondsSinceLaunch() > dudTime)) {
        // A dud is taken out without a blast, whatever the penetration did.
        if (simulatedHere())
            projectileRules().destroyObject(this);
        else
            stop();
        return through;
    }
    if (!through)
        handleEvent(kProjectileDetonate, 0, 0);
    return through;
}

float GenericProjectile::getDamageAt(const math::Vec3& point, float armorValue)
{
    float d = m_currentDamage;
    const float percent = m_template->getPercentDamage();
    // Percent damage replaces the current damage when the target has armor: armor 500 at 40
    // percent gives 200.
    if (armorValue > 0.0f && percent > 0.0f)
        d = armorValue * percent * 0.01f;
    const float damage = m_template->getDamage();
    const float minDamage = m_template->getMinDamage();
    const float m = minDamage == -1.0f ? damage : minDamage;
    if (d <= m)
        return m;
    const float start = m_template->getDistToStartLoseDamage();
    // The fall-off is also skipped when the current damage is already at or below the minimum,
    // which can happen while percent damage lifts d above it.
    if (m_currentDamage <= m || start <= 0.0f)
        return d;
    // The length is the straight line from the start position, not the path flown. In water it
    // counts a hundredfold, so 3 units weigh as 300.
    float dist = (point - m_startPosition).length();
    if (getWaterDepth() > 0.0f)
        dist *= 100.0f;
    const float end = m_template->getDistToMinDamage();
    if (dist <= start)
        return d;
    if (dist > end)
        return m;
    // Linear fall from d to m: with d 50, m 20, start 100 and end 300, a distance of 200 gives 50
    // - 30 * 100 / 200 = 35. The divisor cannot be zero, because with end equal to start any
    // distance past start has already returned m.
    return d - (d - m) * (dist - start) / (end - start);
}

void GenericProjectile::detonate(bool forced)
{
    // For a networked template, a machine other than the server acts only on a forced detonation.
    if (!forced && templateIsNetworked() && !projectileRules().isServer())
        return;
    math::Vec3 p = getAbsolutePosition();
    if (simulatedHere()) {
        const int now = static_cast<int>(core::getTick());
        // Only a hit from this tick or the one before moves the blast to the hit position: at tick
        // 500 that means 499 or 500. An older hit leaves it where the projectile is now.
        if (m_hitTick >= now - 1) {
            if (m_hitTick != -1000) {
                setAbsolutePosition(m_hitPosition);
                p = m_hitPosition;
            }
        }
        // Without a recent hit a client would show an impact effect here;
        // the server's game logic has none to show.
    }
    // The last recorded object, material and normal go along whatever their age, together with the
    // tick of that hit.
    if (m_detonation)
        m_detonation->detonate(m_hitObject.get(), m_hitMaterial, p, m_hitTick, m_hitNormal, 0);
    stop();
    if (forced && m_follow) {
        if (GenericProjectile* linked = asGenericProjectile(m_linkedProjectile.get()))
            linked->stop();
    }
    // Told before the removal, which may take the projectile away at once.
    reportProjectileToAI(this, m_hitObject.get(), m_hitMaterial);
    if (getNetworkable() && projectileRules().isServer()) {
        if (world::g_objectManager)
            world::g_objectManager->addTimedCallback(this, kProjectileRemove, kProjectileHiddenBeforeRemoval);
    } else {
        handleEvent(kProjectileRemove, 0, 0);
    }
}

// Fills in the hit from outside instead of through onHit(). It has to run before detonate() to
// have an effect there, and the tick must be recent for the point to be used. The hit normal keeps
// its earlier value.
void GenericProjectile::setDetonation(int material, const math::Vec3& point, unsigned tick,
                                      world::IObject* hitObject)
{
    m_hitMaterial = material;
    m_hitPosition = point;
    m_hitTick = static_cast<int>(tick);
    m_hitObject = hitObject ? world::ObjectHandlePtr(hitObject->getHandle()) : world::ObjectHandlePtr();
}

} // namespace game
