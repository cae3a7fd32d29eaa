/*
 * Picks the best target in a cone ahead of the weapon and turns it into a lock after a delay.
 * update drives this: findCandidate names a target, setTarget stamps the start of the lock delay
 * when the target changes, and later updates compare the clock with that stamp. A lock is not
 * dropped as soon as the candidate differs; a second timer must run out first. A launch passes on
 * the locked target and may remember the projectile, so that losing the lock can later clear its
 * target.
 */
#include "Game/Objects/Weapons/TargetComponents/MultiFireArmTargetCompRuntime.h"

#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

constexpr int kMultiTargetWeaponGroups = 3;

world::IObject* multiTargetRootOf(world::IObject* object)
{
    return object ? world::getRoot(object) : nullptr;
}

} // namespace

MultiFireArmTargetCompRuntime::MultiFireArmTargetCompRuntime(MultiFireArmTargetComp* component)
    : TargetCompRuntime(component)
{
}

const MultiFireArmTargetComp* MultiFireArmTargetCompRuntime::multiTemplate() const
{
    return static_cast<const MultiFireArmTargetComp*>(getTemplate());
}

void MultiFireArmTargetCompRuntime::setTarget(world::IObject* target, bool locked, world::IObject* lockObject)
{
    // Read before the shared setTarget replaces it, since the change test below needs the old
    // target.
    world::IObject* before = getTarget();
    TargetCompRuntime::setTarget(target, locked, lockObject);
    if (target && !target->queryInterface(kIdTargetObject))
        return;
    // Only a real change of target restarts the lock delay and clears the pending mark. Locking
    // the target already held leaves both alone, and dropping to null keeps the old start tick.
    if (getTarget() != before) {
        if (target)
            m_lockStartTick = now();
        m_acquiredPending = false;
        markTargetChanged();
    }
}

// Returns null, which update treats as no target in sight, unless the weapon is ready to aim and
// mounted as its vehicle's weapon in one of the groups 0 to 2.
world::IObject* MultiFireArmTargetCompRuntime::findCandidate()
{
    GenericFireArm* fireArm = getFireArm();
    if (!fireArm || !isAimReady())
        return nullptr;
    world::IPlayerControlObject* vehicle = nullptr;
    world::findPlayerControlAncestor(fireArm->getParent(), &vehicle);
    if (!vehicle)
        return nullptr;
    bool active = false;
    for (int group = 0; group < kMultiTargetWeaponGroups && !active; ++group)
        active = vehicle->getWeapon(group) == fireArm;
    if (!active)
        return nullptr;
    world::IObject* aim = fireArm;
    if (getTemplate()->m_useCameraDirectionToTarget)
        if (world::IPlayer* player = fireArm->getOwner(false))
            if (world::IObject* camera = player->getCamera())
                aim = camera;
    const math::Mat4& transform = aim->getAbsoluteTransformation();
    TargetSearch search;
    // The search starts at the weapon even when the direction comes from the camera, so the cone's
    // tip and the view can lie apart.
    search.origin = fireArm->getAbsolutePosition();
    search.direction = transform.getRow(2);
    search.targetType = getProjectileTargetType();
    search.maxDistance = getMaxLockDistance();
    // The template gives the angle in degrees: 10 becomes 0.174533 radians.
    search.maxAngle = multiTemplate()->m_lockAngle * kDegreesToRadians;
    search.weapon = fireArm;
    search.weaponRoot = world::getRoot(fireArm);
    return targetingRules().findBestTarget(search);
}

void MultiFireArmTargetCompRuntime::update(float, int)
{
    // This update replaces the shared one: the search below keeps the lock
    // in range.
    const MultiFireArmTargetComp* t = multiTemplate();
    const int system = t->getTargetSystem();
    // The laser-guided lock is announced to the local player alone: on the
    // server the pending mark is only settled.
    if (system == TSLaserGuided && getTarget() && m_acquiredPending &&
        now() > m_lockStartTick + kAcquiredAnnounceTicks)
        m_acquiredPending = false;
    if (system == TSHeatSeeking || system == TSLaserGuided) {
        world::IObject* candidate = findCandidate();
        if (candidate != getTarget()) {
            // With a lock, a different or missing candidate only starts the timer; the locked
            // target is kept meanwhile. Without a lock the candidate is taken at once, null
            // included.
            if (hasLock()) {
                if (!m_losingLock) {
                    m_losingLock = true;
                    m_loseLockStartTick = now();
                }
            } else {
                setTarget(candidate, false, multiTargetRootOf(candidate));
            }
        } else if (m_losingLock) {
            // The locked target is the best candidate again before the time ran out, so the lock
            // carries on.
            m_losingLock = false;
        }
        // A loss noticed at tick 100 with a delay of 30 steps gives up the lock at tick 131. The
        // candidate, which may be null, replaces the target unlocked, and a new one starts its own
        // lock delay.
        if (m_losingLock && now() > m_loseLockStartTick + t->getLoseLockDelaySteps()) {
            setTarget(candidate, false, nullptr);
            m_losingLock = false;
            if (t->m_notifyProjectileOnLostTarget)
                if (IProjectile* projectile = asProjectile(m_notifiedProjectile.get()))
                    projectile->setTarget(nullptr);
            m_notifiedProjectile = world::ObjectHandlePtr();
        }
    }
    world::IObject* target = getTarget();
    // A target taken at tick 200 with a delay of 20 steps locks at tick 221. This part runs for
    // the other target systems as well.
    if (target && !isLocked() && now() > m_lockStartTick + t->getLockDelaySteps()) {
        setTarget(target, true, multiTargetRootOf(target));
        m_acquiredPending = true;
    }
}

void MultiFireArmTargetCompRuntime::onProjectileLaunched(const ShotRecord& shot)
{
    // Forgets the earlier projectile first, so from here on a lost lock concerns only the newest
    // shot, or none if nothing was launched.
    m_notifiedProjectile = world::ObjectHandlePtr();
    if (!shot.launchedObject)
        return;
    // Moves the start of the delay back for a target that is held but not yet locked. With a delay
    // of 60 the test becomes now() > -10, which passes at the next update.
    if (getTarget())
        m_lockStartTick = kLockStartAfterShot;
    // Without a lock the projectile is given null, even if a target is currently being tracked.
    if (IProjectile* projectile = asProjectile(shot.launchedObject))
        projectile->setTarget(hasLock() ? getTarget() : nullptr);
    if (multiTemplate()->m_notifyProjectileOnLostTarget)
        m_notifiedProjectile = world::ObjectHandlePtr(shot.launchedObject->getHandle());
}

} // namespace game
