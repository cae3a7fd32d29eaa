/*
 * Chooses and holds the target a projectile homes on. In the closest-target seeker, update waits
 * out the tracking delay and drops a dead or inactive target, then search queries the rules and
 * passes the result to setTarget, which stores it and lets notifyLock send the warnings. Losing
 * and regaining a target can pass through the re-lock wait inside search instead. The fixed seeker
 * has no search and sends no warnings.
 */
#include "Game/Objects/Weapons/ProjectileComponents/SeekCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Weapons/GenericProjectile.h"
#include "Game/Objects/Weapons/ProjectileComponents/ComponentHandles.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

// Gives back the object itself, not its target interface, and accepts null, so callers can pass a
// handle's content straight in.
world::IObject* activeTargetObject(world::IObject* object)
{
    if (!object || object->isObjectDestroyed())
        return nullptr;
    auto* target = static_cast<ITargetObject*>(object->queryInterface(kIdTargetObject));
    return target && target->isTargetActive() ? object : nullptr;
}

// --- SeekClosestTargetRuntime --------------------------------------------------------

core::IRefCounted* SeekClosestTargetRuntime::create(SeekClosestTargetComp* component)
{
    return asCreated(new SeekClosestTargetRuntime(component));
}

GenericProjectile* SeekClosestTargetRuntime::getProjectile() const
{
    return asGenericProjectile(getOwner());
}

LockWarningRecord SeekClosestTargetRuntime::makeLockWarning(int targetId, int projectileId, int targetType)
{
    // Active missile, warning, locked.
    return makeLockWarningRecord(true, true, targetId, projectileId, targetType);
}

// m_lockNotified is not cleared, so the next notifyLock can still tell the last warned object that
// it is let go.
void SeekClosestTargetRuntime::onLaunch()
{
    m_target = world::ObjectHandlePtr();
    m_relockPending = false;
    m_relockArmed = false;
    m_relockCandidate = world::ObjectHandlePtr();
    m_relockStartTick = 0;
}

world::IObject* SeekClosestTargetRuntime::getTarget()
{
    return liveObjectOf(m_target);
}

int SeekClosestTargetRuntime::getTargetId()
{
    world::IObject* object = liveObjectOf(m_target);
    auto* target = object ? static_cast<ITargetObject*>(object->queryInterface(kIdTargetObject)) : nullptr;
    return target ? target->getTargetId() : -1;
}

bool SeekClosestTargetRuntime::update(float /*dt*/, int /*flags*/)
{
    GenericProjectile* projectile = getProjectile();
    if (!projectile)
        return false;
    // With launch tick 300 and a delay of 15, the first search runs at tick 315.
    if (core::getTick() < projectile->getLaunchTick() + static_cast<unsigned>(getTrackingDelayTicks()))
        return false;
    if (m_target.get() && !activeTargetObject(m_target.get()))
        m_target = world::ObjectHandlePtr();
    search();
    // Checked again because search may just have stored an object that is not an active target.
    if (m_target.get() && !activeTargetObject(m_target.get()))
        m_target = world::ObjectHandlePtr();
    return m_target.get() != nullptr;
}

void SeekClosestTargetRuntime::search()
{
    GenericProjectile* projectile = getProjectile();
    const SeekClosestTargetComp* t = getTemplate();
    ProjectileTargetQuery q;
    q.position = projectile->getAbsolutePosition();
    q.direction = projectile->getAbsoluteTransformation().getRow(2);
    q.targetType = t->m_targetType;
    q.maxDistance = t->m_maxDistLock;
    q.maxAngle = t->getMaxAngleLockRadians();
    q.ignoredRoot = projectile->getNoCollisionObject();
    q.launcher = projectile->getLauncher();
    q.angleWeight = t->m_directionBonus;
    q.ignoredObject = projectile;
    // The unique target type is sought without the terrain and line-of-sight checks.
    q.checkTerrain = q.checkLineOfSight = t->m_targetType != kTargetTypeUnique;
    q.skipSameTeam = t->m_ignoreFriendly;
    world::IPlayer* owner = projectile->getOwningPlayer();
    q.team = owner ? owner->getTeam() : -1;

    world::IObject* found = projectileRules().findBestTarget(q);
    world::IObject* current = getTarget();
    // The second query runs only when the first finds nothing, and counts only if it returns the
    // target already held. With a lock distance of 500 and a lose distance of 700, a held target
    // at 600 can stay, but a new one there is not taken.
    if (!found && current && t->m_distLoseLock > 0.0f) {
        // A held lock survives out to the lose-lock distance.
        q.maxDistance = t->m_distLoseLock;
        if (projectileRules().findBestTarget(q) == current)
            found = current;
    }

    // The wait applies only after a setTarget call that armed it, and only while no target is
    // held. Returning early keeps m_target empty until the time is up.
    if (t->getReLockTime() > 0.0f && found && m_relockArmed && !current) {
        const int now = static_cast<int>(core::getTick());
        world::IObject* root = world::getRoot(found);
        // The clock starts for the first candidate and is not restarted if another turns up while
        // it runs; the target taken is the one found when it ends.
        if (!m_relockPending && root != m_relockCandidate.get()) {
            m_relockCandidate = handleOfObject(root);
            m_relockPending = true;
            m_relockStartTick = now;
        }
        // Started at tick 200 with a wait of 30 ticks, the lock is taken at 231 at the earliest.
        if (m_relockPending && now > m_relockStartTick + t->getReLockTimeTicks()) {
            // Stored without setTarget, so no warning goes out here; it follows when a later
            // search confirms the target through setTarget.
            m_target = handleOfObject(found);
            m_relockPending = false;
            m_relockArmed = false;
        }
        return;
    }
    // A null result goes through as well, which drops the target and lets go of the warned object.
    setTarget(found, false);
}

void SeekClosestTargetRuntime::setTarget(world::IObject* target, bool armRelock)
{
    // Must come before notifyLock, whose warning reads the target id from m_target.
    m_target = handleOfObject(target);
    notifyLock(target ? world::getRoot(target) : nullptr);
    // A false armRelock leaves the flag alone, so the calls from search do not disarm it.
    if (armRelock)
        m_relockArmed = true;
}

// Works on roots, so moving between parts of one root object sends nothing. On a change the
// previous root is told first, with target id -1, if it is still live; then the new one is warned
// and remembered.
void SeekClosestTargetRuntime::notifyLock(world::IObject* root)
{
    if (root == m_lockNotified.get())
        return;
    GenericProjectile* projectile = getProjectile();
    const int projectileId = projectile ? static_cast<int>(projectile->getObjectId()) : 0;
    if (world::IObject* previous = liveObjectOf(m_lockNotified))
        projectileRules().sendLockWarning(previous, makeLockWarning(-1, projectileId, getTargetType()));
    m_lockNotified = world::ObjectHandlePtr();
    if (root) {
        projectileRules().sendLockWarning(root, makeLockWarning(getTargetId(), projectileId, getTargetType()));
        m_lockNotified = handleOfObject(root);
    }
}

// --- FixedTargetRuntime --------------------------------------------------------------

core::IRefCounted* FixedTargetRuntime::create(FixedTargetComp* component)
{
    return asCreated(new FixedTargetRuntime(component));
}

void FixedTargetRuntime::setTarget(world::IObject* target, bool /*armRelock*/)
{
    m_target = handleOfObject(target);
}

world::IObject* FixedTargetRuntime::getTarget()
{
    return liveObjectOf(m_target);
}

bool FixedTargetRuntime::update(float /*dt*/, int /*flags*/)
{
    GenericProjectile* projectile = asGenericProjectile(getOwner());
    if (!projectile ||
        core::getTick() < projectile->getLaunchTick() + static_cast<unsigned>(getTrackingDelayTicks()))
        return false;
    // Once cleared, the target stays empty until setTarget is called again, as nothing here looks
    // for another.
    if (!activeTargetObject(m_target.get()))
        m_target = world::ObjectHandlePtr();
    return m_target.get() != nullptr;
}

} // namespace game
