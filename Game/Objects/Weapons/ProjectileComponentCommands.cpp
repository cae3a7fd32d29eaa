// The property commands of the projectile components (collision,
// penetration, detonation, seek, follow) in registration order, and the
// readers of the component save lines that no property command reads.

#include "Game/Objects/Weapons/ProjectileCollisionComponents.h"
#include "Game/Objects/Weapons/ProjectileDetonationComponents.h"
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/ProjectileImpactComponents.h"
#include "Game/Objects/Weapons/WeaponCommands.h"

#include "Game/Objects/Game/TemplateEnumerations.h"
#include "IO/Console/ConsoleBinding.h"

namespace game {

namespace {

// The condition for properties built on free functions. Those are registered on the plain builder,
// without a component lookup of their own, so activeWhen needs this test to tie them to class C.
template <class C>
bool projectileCommandsActive()
{
    return activeWeaponComponent<C>() != nullptr;
}

// The component keeps the target type as an int while the command deals in the enumeration, so the
// value is cast on the way out. Without an active C it answers the enumeration value for 0.
template <class C>
TargetType projectileCommandsGetTargetType()
{
    C* c = activeWeaponComponent<C>();
    return static_cast<TargetType>(c ? c->m_targetType : 0);
}

// The counterpart of the getter: casts the enumeration back to the stored int, and does nothing
// when no C is active.
template <class C>
void projectileCommandsSetTargetType(TargetType value)
{
    if (C* c = activeWeaponComponent<C>())
        c->m_targetType = static_cast<int>(value);
}

// Same pattern as the target type, but the trigger type is reached through the component's
// accessors instead of a field.
RadiusTriggerType projectileCommandsGetTriggerType()
{
    DefaultDetonationComp* c = activeWeaponComponent<DefaultDetonationComp>();
    return static_cast<RadiusTriggerType>(c ? c->getTriggerType() : 0);
}

void projectileCommandsSetTriggerType(RadiusTriggerType value)
{
    if (DefaultDetonationComp* c = activeWeaponComponent<DefaultDetonationComp>())
        c->setTriggerType(static_cast<int>(value));
}

// Serves the detonation component only. ReplenishCollisionComp has a field of the same name, which
// addProjectileComponentReaders binds directly as an int.
ReplenishingType projectileCommandsGetReplenishingType()
{
    ReplenishDetonationComp* c = activeWeaponComponent<ReplenishDetonationComp>();
    return static_cast<ReplenishingType>(c ? c->m_replenishingType : 0);
}

void projectileCommandsSetReplenishingType(ReplenishingType value)
{
    if (ReplenishDetonationComp* c = activeWeaponComponent<ReplenishDetonationComp>())
        c->m_replenishingType = static_cast<int>(value);
}

// The two commands every collision class has, on class C.
template <class C>
io::ConsoleBuilder<C> projectileCollisionCommands(const io::ConsoleCommandBuilder& b)
{
    // The builder gets the address of the lookup function, not a component, so no component has to
    // exist when the commands are registered. The builder is returned so that a caller can add the
    // class's own commands to the same binding.
    auto c = b.on(&activeWeaponComponent<C>);
    c.field("collision.hasCollisionEffect", &C::m_hasCollisionEffect);
    c.field("collision.bouncing", &C::m_bouncing);
    return c;
}

void addProjectileCollisionCommands(const io::ConsoleCommandBuilder& b)
{
    // Each class answers only its own class id, so the two shared names are registered once per
    // concrete class, each time with that class's lookup.
    projectileCollisionCommands<DefaultCollisionComp>(b);
    // The returned builder is dropped: the replenish type and strength get no property command
    // here and are bound in addProjectileComponentReaders instead.
    projectileCollisionCommands<ReplenishCollisionComp>(b);
    using R = ResurrectCollisionComp;
    auto resurrect = projectileCollisionCommands<R>(b);
    resurrect.field("collision.resurrectDamage", &R::m_resurrectDamage);
    resurrect.field("collision.restoreHP", &R::m_restoreHP);
    using S = StickyCollisionComp;
    auto sticky = projectileCollisionCommands<S>(b);
    // Goes through the accessors because the component stores a cosine: a command passes degrees,
    // and reading converts back. Binding the member directly would expose the cosine.
    sticky.property("collision.maxStickAngle", &S::getMaxStickAngle, &S::setMaxStickAngle);
    sticky.field("collision.stickToTerrain", &S::m_stickToTerrain);
    sticky.field("collision.stickToStaticObjects", &S::m_stickToStaticObjects);
    sticky.field("collision.stickToVehicles", &S::m_stickToVehicles);
}

void addProjectileDetonationCommands(const io::ConsoleCommandBuilder& b)
{
    using D = DefaultDetonationComp;
    auto d = b.on(&activeWeaponComponent<D>);
    d.field("detonation.explosionMaterial", &D::m_explosionMaterial);
    d.field("detonation.explosionRadius", &D::m_explosionRadius);
    // The cone angle, and the trigger angle further down, use accessor pairs; the plain members
    // around them are read and written directly.
    d.property("detonation.explosionConeAngle", &D::getExplosionConeAngle, &D::setExplosionConeAngle);
    d.field("detonation.explosionYMod", &D::m_explosionYMod);
    d.field("detonation.explosionForce", &D::m_explosionForce);
    d.field("detonation.explosionDamage", &D::m_explosionDamage);
    d.field("detonation.detectionRadius", &D::m_detectionRadius);
    d.field("detonation.showMineIndicationIcon", &D::m_showMineIndicationIcon);
    d.field("detonation.detonateDistanceToTarget", &D::m_detonateDistanceToTarget);
    d.field("detonation.endEffectTemplate", &D::m_endEffectTemplate);
    d.field("detonation.useMMOnEndEffect", &D::m_useMMOnEndEffect);
    d.field("detonation.triggerRadius", &D::m_triggerRadius);
    // The enumeration needs the casting free functions, so this one is registered on b instead of
    // d and brings its own active test. It stands between the d entries to keep its place in the
    // registration order.
    b.property("detonation.triggerType", &projectileCommandsGetTriggerType, &projectileCommandsSetTriggerType)
        .activeWhen(&projectileCommandsActive<D>);
    d.field("detonation.triggerVictimMinSpeed", &D::m_triggerVictimMinSpeed);
    d.field("detonation.detonateOnWaterCollision", &D::m_detonateOnWaterCollision);
    d.field("detonation.useCollisionNormal", &D::m_useCollisionNormal);
    d.property("detonation.triggerAngle", &D::getTriggerAngle, &D::setTriggerAngle);
    d.field("detonation.maxDepthForExplosion", &D::m_maxDepthForExplosion);
    d.field("detonation.radiusDetonateWithAirVehicles", &D::m_radiusDetonateWithAirVehicles);
    d.field("detonation.isEMPWeapon", &D::m_isEMPWeapon);
    d.field("detonation.allowFriendlyFireDetonation", &D::m_allowFriendlyFireDetonation);
    d.field("detonation.preventDetonationFromDestroyedParent", &D::m_preventDetonationFromDestroyedParent);
    using R = ReplenishDetonationComp;
    // The bindings above look up DefaultDetonationComp; the two replenishing ones look up
    // ReplenishDetonationComp, so each needs its own condition or lookup. The type goes through
    // the enumeration functions, the strength straight to its field.
    b.property("detonation.replenishingType", &projectileCommandsGetReplenishingType,
               &projectileCommandsSetReplenishingType)
        .activeWhen(&projectileCommandsActive<R>);
    b.on(&activeWeaponComponent<R>).field("detonation.replenishingStrength", &R::m_replenishingStrength);
}

void addProjectileSeekCommands(const io::ConsoleCommandBuilder& b)
{
    using S = SeekClosestTargetComp;
    // This lookup covers SeekClosestTargetComp only; FixedTargetComp is bound separately at the
    // end of the function.
    auto seek = b.on(&activeWeaponComponent<S>);
    seek.property("seek.maxAngleLock", &S::getMaxAngleLock, &S::setMaxAngleLock);
    seek.field("seek.maxDistLock", &S::m_maxDistLock);
    seek.field("seek.distLoseLock", &S::m_distLoseLock);
    seek.property("seek.trackingDelay", &S::getTrackingDelay, &S::setTrackingDelay);
    seek.property("seek.reLockTime", &S::getReLockTime, &S::setReLockTime);
    seek.field("seek.ignoreFriendly", &S::m_ignoreFriendly);
    // The template argument must be the same in all three places: a different class in activeWhen
    // would test one component while the getter and setter work on another.
    b.property("seek.targetType", &projectileCommandsGetTargetType<S>, &projectileCommandsSetTargetType<S>)
        .activeWhen(&projectileCommandsActive<S>);
    seek.field("seek.directionBonus", &S::m_directionBonus);
    using F = FixedTargetComp;
    // The tracking delay and target type are registered a second time under the same names, now
    // for FixedTargetComp. The lookup and the active test tell the two registrations apart. The
    // other seek names, such as seek.maxDistLock, have no binding for this class here.
    b.on(&activeWeaponComponent<F>).property("seek.trackingDelay", &F::getTrackingDelay, &F::setTrackingDelay);
    b.property("seek.targetType", &projectileCommandsGetTargetType<F>, &projectileCommandsSetTargetType<F>)
        .activeWhen(&projectileCommandsActive<F>);
}

void addProjectileFollowCommands(const io::ConsoleCommandBuilder& b)
{
    using F = DefaultFollowComp;
    auto follow = b.on(&activeWeaponComponent<F>);
    follow.field("follow.maxYaw", &F::m_maxYaw);
    follow.field("follow.maxPitch", &F::m_maxPitch);
    follow.field("follow.changeYaw", &F::m_changeYaw);
    follow.field("follow.changePitch", &F::m_changePitch);
    follow.field("follow.minDist", &F::m_minDist);
    follow.field("follow.predictionFactor", &F::m_predictionFactor);
    follow.field("follow.magneticBehaviour", &F::m_magneticBehaviour);
    follow.field("follow.targetActivation", &F::m_targetActivation);
    // The one follow setting that is bound through a getter and setter; the others are plain
    // members of DefaultFollowComp.
    follow.property("follow.useTargetSpeed", &F::getUseTargetSpeedValue, &F::setUseTargetSpeedValue);
    follow.field("follow.speedModifier", &F::m_speedModifier);
    follow.field("follow.armingSpeed", &F::m_armingSpeed);
    follow.field("follow.followTime", &F::m_followTime);
}

} // namespace

// Registers the groups in a fixed order: collision, penetration, detonation, seek, follow. Object
// name and category are set on the builder once, before it is handed to the groups, so a new group
// has to be added after that call.
void addProjectileComponentCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kProjectileCommandCategory);
    addProjectileCollisionCommands(b);
    using P = DefaultPenetrateComp;
    // Penetration has just two flags, so it is bound in place, between the collision and
    // detonation groups.
    auto penetrate = b.on(&activeWeaponComponent<P>);
    penetrate.field("penetrate.allowSolidPenetration", &P::m_allowSolidPenetration);
    penetrate.field("penetrate.allowLiquidPenetration", &P::m_allowLiquidPenetration);
    addProjectileDetonationCommands(b);
    addProjectileSeekCommands(b);
    addProjectileFollowCommands(b);
}

// Covers names that addProjectileComponentCommands leaves out. The two functions bind no name
// twice for the same class, so both can fill one list; a setting moved from one to the other must
// be removed from its old place.
void addProjectileComponentReaders(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kProjectileCommandCategory);
    using R = ReplenishCollisionComp;
    auto replenish = b.on(&activeWeaponComponent<R>);
    // ReplenishCollisionComp::appendSaveLines writes this type as the stored int, so it is read
    // back as a plain number, without the enumeration used for the detonation type.
    replenish.field("collision.replenishingType", &R::m_replenishingType);
    replenish.field("collision.replenishingStrength", &R::m_replenishingStrength);
    using D = DefaultDetonationComp;
    auto detonation = b.on(&activeWeaponComponent<D>);
    // Neither this speed nor the effect rotation appears among the commands of
    // addProjectileDetonationCommands, although both belong to the same DefaultDetonationComp.
    detonation.field("detonation.minDetonationSpeed", &D::m_minDetonationSpeed);
    detonation.field("detonation.effectRotation", &D::m_effectRotation);
}

} // namespace game
