/*
 * Fires projectiles from the firearm's child objects that match the template's barrel names, one
 * in turn or several at once. Without a launch delay, launch fires through fireBarrel directly.
 * With one, fireBarrel only marks the barrel as waiting; pollDelayedFire later names it in
 * m_pendingBarrel, and the next launch fires that barrel alone. update ends the shot at its due
 * tick, which also drops the waits. The barrel list and the two wait lists share their indices and
 * must stay the same length.
 */
#include "Game/Objects/Weapons/FireComponents/MultiFireCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"

namespace game {

namespace {

constexpr int kMultiFireEventStart = 0;

} // namespace

core::IRefCounted* MultiFireCompRuntime::create(MultiFireComp* component)
{
    return asCreated(new MultiFireCompRuntime(component));
}

MultiFireCompRuntime::MultiFireCompRuntime(MultiFireComp* component) : FireCompRuntime(component) {}

world::IObject* MultiFireCompRuntime::getBarrel(int index) const
{
    // A barrel destroyed since init gives null but keeps its index, so callers must handle null
    // even for a valid index.
    if (index < 0 || index >= getBarrelCount())
        return nullptr;
    world::IObject* barrel = m_barrels[static_cast<std::size_t>(index)].get();
    return barrel && !barrel->isObjectDestroyed() ? barrel : nullptr;
}

bool MultiFireCompRuntime::isBarrelWaiting(int index) const
{
    return index >= 0 && index < static_cast<int>(m_waiting.size()) && m_waiting[static_cast<std::size_t>(index)];
}

void MultiFireCompRuntime::init(const WeaponComponentInitArgs& args)
{
    FireCompRuntime::init(args);
    m_barrels.clear();
    if (world::IObject* fireArm = getHolder())
        for (world::IObject* child = fireArm->getFirstChild(); child; child = child->getNextSibling()) {
            world::IObjectTemplate* t = child->getTemplate();
            if (!t)
                continue;
            // A child matching several names counts once per match.
            for (const std::string& name : multi()->getBarrelNames())
                if (core::equalsNoCase(name, t->getName()))
                    m_barrels.emplace_back(child->getHandle());
        }
    // Has to follow the search, since the wait lists take their length from the barrels found.
    clearWaiting();
    m_nextBarrel = 0;
    m_pendingBarrel = -1;
}

void MultiFireCompRuntime::clearWaiting()
{
    // fireBarrel checks its index against the barrel count alone before it uses these lists, so
    // both need one entry per barrel.
    m_waiting.assign(m_barrels.size(), false);
    m_waitStart.assign(m_barrels.size(), 0);
}

int MultiFireCompRuntime::barrelInTurn() const
{
    // launch stores the last index plus one, which may equal the count: with three barrels the
    // turn goes 0, 1, 2, and the stored 3 reads as 0 again.
    return m_nextBarrel >= getBarrelCount() ? 0 : m_nextBarrel;
}

// --- input ------------------------------------------------------------------------------

bool MultiFireCompRuntime::onFireInput(bool, bool)
{
    if (!canFireAtCurrentTilt())
        return false;
    // The press is kept in m_ownTrigger, and the base class's trigger flag is left as it was.
    m_ownTrigger = true;
    return true;
}

// --- the shot ------------------------------------------------------------------------------

math::Mat4 MultiFireCompRuntime::getFireTransform()
{
    world::IObject* fireArm = getHolder();
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    math::Mat4 transform = fireArm ? fireArm->getAbsoluteTransformation() : math::Mat4::identity();
    // The camera wins over any barrel when the template asks for it and the player has one.
    // Otherwise the choice is the pending barrel, the sole barrel or the one in turn; if none
    // applies or the barrel is gone, the firearm's own transform stays.
    world::IObject* camera = multi()->getFireInCameraDof() && player ? player->getCamera() : nullptr;
    if (camera) {
        transform = camera->getAbsoluteTransformation();
    } else {
        world::IObject* barrel = nullptr;
        if (m_pendingBarrel != -1)
            barrel = getBarrel(m_pendingBarrel);
        else if (getBarrelCount() == 1)
            barrel = getBarrel(0);
        else if (getBarrelCount() > 1 && multi()->getCycleBarrels())
            barrel = getBarrel(barrelInTurn());
        if (barrel)
            transform = barrel->getAbsoluteTransformation();
    }
    const math::Vec3 offset = multi()->getProjectileStartPosition();
    transform.setTranslation(fireStartPoint(transform, offset));
    // Only the three axes are normalised, so the start position set above is kept while any scale
    // of the camera or barrel is removed.
    for (int row = 0; row < 3; ++row) {
        math::Vec3 axis = transform.getRow(row);
        axis.normalize();
        transform.setRow(row, axis);
    }
    return transform;
}

bool MultiFireCompRuntime::fireBarrel(int index)
{
    if (index < 0 || index >= getBarrelCount())
        return false;
    const auto slot = static_cast<std::size_t>(index);
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(false) : nullptr;
    const int playerIndex = player ? player->getIndex() : -1;
    world::IObject* barrel = getBarrel(index);
    const bool delayed = multi()->getFireLaunchDelaySteps() != 0;
    // The first call for a delayed barrel only starts its wait and sends the start event. The wait
    // counts from the last-fire tick, which launch must therefore set beforehand. When the barrel
    // comes back as the pending one, this branch is skipped and the projectile is made without a
    // second event.
    if (m_pendingBarrel == -1 && !m_waiting[slot] && delayed) {
        m_waitStart[slot] = getLastFireTick();
        m_waiting[slot] = true;
        if (barrel)
            barrel->handleEvent(kMultiFireEventStart, playerIndex, 0);
        return false;
    }
    if (m_waiting[slot])
        return false;
    if (!delayed && barrel)
        barrel->handleEvent(kMultiFireEventStart, playerIndex, 0);
    m_lastFiredBarrel = index;
    if (world::IObjectTemplate* projectileTemplate = arm ? arm->getProjectileTemplate() : nullptr) {
        if (barrel && multi()->getUseDummyProjectiles())
            barrel->updateFlags(0, world::OFIsVisible);
        const math::Mat4 transform = getFireTransform();
        const math::Vec3 velocity = computeLaunchVelocity(transform);
        createAndLaunchOne(projectileTemplate, transform, velocity);
    }
    return true;
}

int MultiFireCompRuntime::launch(bool, int)
{
    // Both results are dropped on purpose: the calls clear what the previous shot left, so it is
    // not reported during this one.
    takeRefireRequest();
    takeShotFinished();
    const int now = FireCompRuntime::now();
    setLastFireTick(now);
    // A launch for a pending barrel passes here too and sets the due tick anew, counted from its
    // own tick.
    setNextShotTick(now + multi()->getStepsBetweenShots());
    setState(FSStartDelayElapsed);
    clearShotObjects();

    const bool delayed = multi()->getFireLaunchDelaySteps() != 0;
    const int count = getBarrelCount();
    const bool cycling = multi()->getCycleBarrels();
    int n = 0;
    if (m_pendingBarrel != -1) {
        fireBarrel(m_pendingBarrel);
        // Reset only after fireBarrel, because both its wait check and getFireTransform read the
        // pending index.
        m_pendingBarrel = -1;
    } else if (count == 0) {
        n = 1;
    } else if (count == 1 || cycling) {
        const int index = count == 1 ? 0 : barrelInTurn();
        const bool launched = fireBarrel(index);
        // The turn moves on after the call, since getFireTransform still needs the current barrel
        // while firing.
        if (count > 1)
            m_nextBarrel = index + 1;
        n = delayed && launched ? 0 : 1;
    } else {
        const int mode = getFireRate();
        // The fire rate serves as a barrel count here: with four barrels, mode 2 fires barrels 0
        // and 1, mode 0 fires none, and mode -1 or 4 fires all four.
        const int last = mode == -1 || mode >= count ? count : (mode < 1 ? 0 : mode);
        bool allLaunched = true;
        for (int i = 0; i < last; ++i)
            if (!fireBarrel(i))
                allLaunched = false;
        n = !allLaunched || !delayed ? count : 0;
    }
    setState(FSShooting);
    // A delayed shot is counted when its wait starts, not when the projectile leaves. Two barrels
    // fired together with a delay and mode -1 return 2 at first; each later launch for a pending
    // barrel reaches this point with 0 and returns 0 if no start delay is set.
    if (n != 0)
        return n;
    if (multi()->getFireStartDelay().a == 0.0f)
        return 0;
    return cycling ? 1 : count;
}

bool MultiFireCompRuntime::pollDelayedFire()
{
    if (FireCompRuntime::pollDelayedFire())
        return true;
    const int now = FireCompRuntime::now();
    for (int i = 0; i < static_cast<int>(m_waiting.size()); ++i) {
        const auto slot = static_cast<std::size_t>(i);
        // One barrel is released per call, lowest index first, so that each gets a launch of its
        // own. The start ticks are kept per barrel because each launch overwrites the last-fire
        // tick. With a delay of 3 steps, a wait begun at tick 100 ends at 104.
        if (m_waiting[slot] && now - m_waitStart[slot] > multi()->getFireLaunchDelaySteps()) {
            m_pendingBarrel = i;
            m_waiting[slot] = false;
            m_ownTrigger = false;
            setTriggerHeld(false);
            setState(FSShooting);
            return true;
        }
    }
    return false;
}

void MultiFireCompRuntime::update(float, int)
{
    if (getFireState() == FSShooting && isShotDue(now()))
        onShotComplete(getNextShotTick());
}

void MultiFireCompRuntime::onShotComplete(int tick)
{
    FireCompRuntime::onShotComplete(tick);
    // Barrels still waiting are dropped along with the shot, and the zero below means no shot is
    // running, so update cannot end it twice.
    clearWaiting();
    setNextShotTick(0);
}

void MultiFireCompRuntime::resetBurst()
{
    if (!multi()->getUseDummyProjectiles())
        return;
    // Makes the opposite flag call to the one in fireBarrel, for every barrel that still exists,
    // whether or not it was fired.
    for (int i = 0; i < getBarrelCount(); ++i)
        if (world::IObject* barrel = getBarrel(i))
            barrel->updateFlags(world::OFIsVisible, 0);
}

void MultiFireCompRuntime::activate()
{
    // A shot that is overdue ends here without asking for a refire; one not yet due keeps its due
    // tick, but its barrel waits are cleared below.
    if (endDueShot())
        clearWaiting();
    FireCompRuntime::activate();
    clearWaiting();
}

} // namespace game
