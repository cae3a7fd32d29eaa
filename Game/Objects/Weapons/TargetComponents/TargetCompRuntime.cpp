/*
 * Keeps the state that targeting components share: the target, the lock flag, the object being
 * locked and a mask of its occupied seats. setTarget is the way in for lock changes; it compares
 * the new values with the stored ones and sends warnings when something differs. update drops a
 * lock whose target is inactive or out of range, through the virtual setTarget so that derived
 * classes take part. onFireInput can pass a press on to a linked weapon depending on the lock. On
 * wire-guided clients setTarget leaves the lock flag alone, and setModeBit sets it instead.
 */
#include "Game/Objects/Weapons/TargetComponents/TargetCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Game/ITargetObject.h"
#include "Game/Objects/Game/PlayerControlObjectTemplate.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Game/Objects/Weapons/ProjectileGuidanceComponents.h"
#include "Game/Objects/Weapons/TargetComponents/TargetingRules.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// The world event that hands a weapon to its player (a fire press).
constexpr int kTargetCompHandOverEvent = 7;

ITargetObject* targetCompAsTargetObject(world::IObject* object)
{
    return object ? static_cast<ITargetObject*>(object->queryInterface(kIdTargetObject)) : nullptr;
}

// The vehicle the player sits in, when its template is a player-controlled
// object template.
world::IPlayerControlObject* targetCompPlayersVehicle(world::IPlayer* player)
{
    world::IObject* vehicle = player ? player->getVehicle() : nullptr;
    if (!vehicle || !vehicle->getTemplate() ||
        !vehicle->getTemplate()->castToClass(kClassIdPlayerControlObjectTemplate))
        return nullptr;
    return static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::kIdPlayerControlObject));
}

// Bit i for each occupied position of the vehicle the object belongs to.
std::uint32_t targetCompOccupiedSeats(world::IObject* lockObject)
{
    world::IPlayerControlObject* vehicle = nullptr;
    world::findPlayerControlAncestor(lockObject ? world::getRoot(lockObject) : nullptr, &vehicle);
    if (!vehicle)
        return 0;
    std::uint32_t mask = 0;
    const std::vector<world::IObject*>& positions = vehicle->getPositionObjects();
    // Positions past this limit have no bit, so someone entering or leaving there does not count
    // as a seat change.
    const std::size_t count = std::min<std::size_t>(positions.size(), TargetCompRuntime::kSeatMaskPositions);
    for (std::size_t i = 0; i < count; ++i) {
        world::IPlayerControlObject* seat = nullptr;
        world::findPlayerControlAncestor(positions[i], &seat);
        if (seat && seat->getOccupingPlayer())
            mask |= 1u << i;
    }
    return mask;
}

world::ITemplateComponent* targetCompSeekComponent(world::IObjectTemplate* projectile, int classId)
{
    world::ITemplateComponent* seek = projectile ? projectile->getComponent(kFamilyIdSeekComp) : nullptr;
    return seek ? seek->castToClass(classId) : nullptr;
}

} // namespace

TargetCompRuntime::TargetCompRuntime(TargetComp* component) : ComponentRuntime(component) {}

GenericFireArm* TargetCompRuntime::getFireArm() const
{
    return asGenericFireArm(getHolder());
}

// Signed, so that sums and comparisons with start ticks below zero come out right.
long long TargetCompRuntime::now()
{
    return static_cast<long long>(core::getTick());
}

world::IPlayerControlObject* TargetCompRuntime::getPlayersVehicle() const
{
    GenericFireArm* fireArm = getFireArm();
    return targetCompPlayersVehicle(fireArm ? fireArm->getOwner(false) : nullptr);
}

// Swaps the target alone: the lock flag, lock object and warnings are untouched. Use setTarget
// when those must follow.
void TargetCompRuntime::replaceTarget(world::IObject* target)
{
    m_target = world::ObjectHandlePtr(target ? target->getHandle() : nullptr);
}

// The stored handle is not cleared when the target is destroyed; the object is just reported as
// null from then on.
world::IObject* TargetCompRuntime::getTarget()
{
    world::IObject* target = m_target.get();
    return target && !target->isObjectDestroyed() ? target : nullptr;
}

int TargetCompRuntime::getTargetId()
{
    ITargetObject* target = targetCompAsTargetObject(getTarget());
    return target ? target->getTargetId() : 0;
}

// Reads the type from the seek component of the weapon's projectile template, trying the
// closest-target kind before the fixed kind. Without a projectile or either component it is 0.
int TargetCompRuntime::getProjectileTargetType()
{
    GenericFireArm* fireArm = getFireArm();
    world::IObjectTemplate* projectile = fireArm ? fireArm->getProjectileTemplate() : nullptr;
    if (auto* seek = static_cast<SeekClosestTargetComp*>(
            targetCompSeekComponent(projectile, SeekClosestTargetComp::kClassId)))
        return seek->m_targetType;
    if (auto* fixed = static_cast<FixedTargetComp*>(targetCompSeekComponent(projectile, FixedTargetComp::kClassId)))
        return fixed->m_targetType;
    return 0;
}

float TargetCompRuntime::getMaxLockDistance()
{
    const float maxDistance = getTemplate()->m_maxDistance;
    GenericFireArm* fireArm = getFireArm();
    world::IObjectTemplate* projectile = fireArm ? fireArm->getProjectileTemplate() : nullptr;
    // Only a closest-target seeker can shorten the range. A weapon range of 800 with a seeker
    // limit of 500 gives 500.
    if (auto* seek = static_cast<SeekClosestTargetComp*>(
            targetCompSeekComponent(projectile, SeekClosestTargetComp::kClassId)))
        return std::min(seek->m_maxDistLock, maxDistance);
    return maxDistance;
}

// Finds the linked weapon among the siblings of this one and the connection effect among its
// children, matching template names without regard to case. It can be called again, and setTarget
// does so while the linked weapon is missing.
void TargetCompRuntime::resolveLinks()
{
    GenericFireArm* fireArm = getFireArm();
    if (!fireArm)
        return;
    const TargetComp* t = getTemplate();
    world::IObject* parent = fireArm->getParent();
    if (!t->getOnLockChangeWeapon().empty() && parent)
        for (world::IObject* child = parent->getFirstChild(); child; child = child->getNextSibling())
            if (child->getTemplate() && core::equalsNoCase(child->getTemplate()->getName(), t->getOnLockChangeWeapon()) &&
                asGenericFireArm(child))
                m_lockChangeWeapon = world::ObjectHandlePtr(child->getHandle());
    if (!t->m_connectionEffect.empty())
        for (world::IObject* child = fireArm->getFirstChild(); child; child = child->getNextSibling())
            if (child->getTemplate() && core::equalsNoCase(child->getTemplate()->getName(), t->m_connectionEffect)) {
                m_connectionEffectObject = world::ObjectHandlePtr(child->getHandle());
                // Hidden until a lock shows it.
                child->updateFlags(0, kConnectionEffectShown);
            }
}

void TargetCompRuntime::init(const WeaponComponentInitArgs&)
{
    resolveLinks();
}

// Updates target, lock and seat mask, and sends a warning if one of them changed. The order
// matters: the target and m_locked must be current before sendLockWarning, which builds its record
// from them.
void TargetCompRuntime::setTarget(world::IObject* target, bool locked, world::IObject* lockObject)
{
    const TargetComp* t = getTemplate();
    // Asking for a lock without a target is not a lock change: setTarget(nullptr, true, ...)
    // leaves m_locked as it was.
    const bool lockChanged = locked != m_locked && !(target == nullptr && locked);
    // Compares with the raw handle, not getTarget(), so a destroyed target that is still reachable
    // counts as the one held. m_lockObject is updated in sendLockWarning, not here.
    const bool targetChanged = target != m_target.get() || lockObject != m_lockObject.get();
    if (!t->getOnLockChangeWeapon().empty() && !m_lockChangeWeapon.get())
        resolveLinks();
    if (targetChanged)
        replaceTarget(target);
    // A wire-guided client takes over the target only. Its lock flag comes through setModeBit, and
    // a value worked out locally must not overwrite that.
    if (t->getTargetSystem() == TSWireGuided && !targetingRules().isServer())
        return;
    if (lockChanged)
        m_locked = locked;
    const std::uint32_t seats = targetCompOccupiedSeats(lockObject);
    // Lets a warning go out again when someone enters or leaves the locked vehicle, though target
    // and lock stay the same.
    const bool seatsChanged = seats != m_lockedSeatMask;
    m_lockedSeatMask = seats;
    if (t->m_sendVehicleLockWarning && (lockChanged || targetChanged || seatsChanged))
        sendLockWarning(lockObject);
}

// Tells the previously locked object that it is released and the new one that it is targeted, then
// remembers the new one. Clients keep m_lockObject up to date in the same way but send nothing.
void TargetCompRuntime::sendLockWarning(world::IObject* lockObject)
{
    world::IObject* old = m_lockObject.get();
    if (!lockObject && !old)
        return;
    GenericFireArm* fireArm = getFireArm();
    const int fireArmId = fireArm ? static_cast<int>(fireArm->getObjectId()) : 0;
    const int targetType = getProjectileTargetType();
    const bool server = targetingRules().isServer();
    // The release record carries -1 in place of a target id. It is skipped when the object stays
    // the same, which then gets just the updated record below.
    if (old && old != lockObject) {
        if (server)
            targetingRules().sendLockWarning(
                old, makeLockWarningRecord(hasActiveMissile(), m_locked, -1, fireArmId, targetType));
        m_lockObject = world::ObjectHandlePtr();
    }
    if (lockObject) {
        if (server)
            targetingRules().sendLockWarning(
                lockObject, makeLockWarningRecord(hasActiveMissile(), m_locked, getTargetId(), fireArmId, targetType));
        m_lockObject = world::ObjectHandlePtr(lockObject->getHandle());
    }
}

// Reading clears the flag, so a change is reported to one caller only.
bool TargetCompRuntime::takeTargetChanged()
{
    const bool changed = m_targetChanged;
    m_targetChanged = false;
    return changed;
}

// Writes the lock flag directly, with no warning and no change of target. For other target systems
// the call has no effect.
void TargetCompRuntime::setModeBit(bool on)
{
    if (getTemplate()->getTargetSystem() == TSWireGuided)
        m_locked = on;
}

bool TargetCompRuntime::getRemoteLock()
{
    return getTemplate()->getTargetSystem() == TSWireGuided && m_locked;
}

bool TargetCompRuntime::isConnectionEffectShown()
{
    return m_locked && (m_zoomActive || !getTemplate()->m_connectionEffectOnlyWhenZoomed);
}

void TargetCompRuntime::update(float, int)
{
    world::IObject* target = getTarget();
    GenericFireArm* fireArm = getFireArm();
    if (target && m_locked && fireArm) {
        ITargetObject* targetObject = targetCompAsTargetObject(target);
        // A target without the target object interface has no active state and counts as active,
        // leaving only the distance to end its lock.
        const bool active = !targetObject || targetObject->isTargetActive();
        const math::Vec3 d = target->getAbsolutePosition() - fireArm->getAbsolutePosition();
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        // Only the lock goes; the target is kept and can be locked again. A target at exactly the
        // maximum distance stays locked.
        if (!active || distance > getTemplate()->m_maxDistance)
            setTarget(target, false, nullptr);
    }
    // Done after the lock check, so the effect disappears in the same update in which the lock is
    // lost.
    if (world::IObject* effect = m_connectionEffectObject.get()) {
        if (isConnectionEffectShown())
            effect->updateFlags(kConnectionEffectShown, 0);
        else
            effect->updateFlags(0, kConnectionEffectShown);
    }
}

// Returns true to let this weapon handle the press, and false when the press belongs to the linked
// weapon. The linked weapon comes into play only while the lock flag equals the template's
// getOnLockChange value.
bool TargetCompRuntime::onFireInput(bool, bool)
{
    const TargetComp* t = getTemplate();
    GenericFireArm* fireArm = getFireArm();
    GenericFireArm* linked = asGenericFireArm(m_lockChangeWeapon.get());
    // The tick test stops a second switch in the same tick; such a press is left to this weapon.
    if (!fireArm || !linked || now() == m_lastWeaponSwitchTick || m_locked != t->getOnLockChange())
        return true;
    world::IPlayerControlObject* vehicle = getPlayersVehicle();
    if (!vehicle)
        return true;
    // Readied once so its busy state is current.
    linked->select();
    linked->update(0.0f, 0);
    linked->deselect();
    // A busy linked weapon is not switched to, yet the press is still used up by the false below,
    // so this weapon doesn't fire in its place.
    if (!linked->isBusy(nullptr, false)) {
        m_lastWeaponSwitchTick = now();
        // The linked weapon is made the vehicle's active one before the press is handed to it.
        vehicle->activateWeapon(linked);
        linked->handleEvent(kTargetCompHandOverEvent, 0, 0);
    }
    return false;
}

void TargetCompRuntime::activate()
{
    GenericFireArm* fireArm = getFireArm();
    world::IPlayer* player = fireArm ? fireArm->getOwner(true) : nullptr;
    if (ITargetObject* target = targetCompAsTargetObject(getTarget()))
        if (player)
            target->setTargetValue(static_cast<std::uint8_t>(player->getIndex() & 0xFF));
    // Forgets the old lock object without sending it a release. With the mask at 0, the next
    // setTarget on an occupied vehicle sees a seat change.
    m_lockObject = world::ObjectHandlePtr();
    m_zoomActive = false;
    m_lockedSeatMask = 0;
}

void TargetCompRuntime::deactivate(bool)
{
    // The virtual call lets derived classes clear their own state, and with warnings enabled the
    // object locked until now is sent its release.
    setTarget(nullptr, false, nullptr);
    // Needed for wire-guided clients, where setTarget returns before it reaches the mask.
    m_lockedSeatMask = 0;
}

} // namespace game
