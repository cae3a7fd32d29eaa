/*
 * Runs a weapon that places charges in one mode and sets them off in the other. Both start in
 * launch(): the placing branch fires through launchProjectile() and files the new shot objects in
 * m_charges, while the detonator branch only arms a trigger tick. update() does the delayed work
 * in a fixed order: it completes a due shot, then applies a due mode request or else fires the due
 * trigger, and last shows the weapon again. Player input therefore only requests a mode and waits
 * out the toggle time, whereas setMode() acts at once.
 */
#include "Game/Objects/Weapons/FireComponents/ExplosivesFireCompRuntime.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/Objects/Weapons/GenericFireArm.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ObjectFlags.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Converts at 30 ticks a second and drops the fraction: 0.5 s gives 15 ticks, 0.05 s gives 1.
// Zero, negative and non-finite times give 0. The cap of 1.0e8 keeps the cast within int and
// leaves room to add the current tick.
int explosivesTicks(float seconds)
{
    const float ticks = seconds * 30.0f;
    return std::isfinite(ticks) && ticks > 0.0f ? static_cast<int>(std::min(ticks, 1.0e8f)) : 0;
}

bool explosivesIsGone(world::IObject* object)
{
    return !object || object->isObjectDestroyed();
}

} // namespace

core::IRefCounted* ExplosivesFireCompRuntime::create(ExplosivesFireComp* component)
{
    return asCreated(new ExplosivesFireCompRuntime(component));
}

ExplosivesFireCompRuntime::ExplosivesFireCompRuntime(ExplosivesFireComp* component) : FireCompRuntime(component) {}

int ExplosivesFireCompRuntime::toggleTicks() const
{
    return explosivesTicks(explosives()->getToggleWeaponTime());
}

// --- the detonator --------------------------------------------------------------------------

void ExplosivesFireCompRuntime::init(const WeaponComponentInitArgs& args)
{
    FireCompRuntime::init(args);
    findDetonator();
}

// Looks only at direct children and takes the first firearm whose template name matches, ignoring
// case. The handle is reset first, so a failed search leaves none. After a find the weapon borrows
// from itself; applyMode() picks the detonator later.
void ExplosivesFireCompRuntime::findDetonator()
{
    m_detonator = world::ObjectHandlePtr();
    const std::string& name = explosives()->getDetonatorObject();
    world::IObject* fireArm = getHolder();
    if (name.empty() || !fireArm)
        return;
    for (world::IObject* child = fireArm->getFirstChild(); child; child = child->getNextSibling()) {
        world::IObjectTemplate* t = child->getTemplate();
        if (t && asGenericFireArm(child) && core::equalsNoCase(t->getName(), name)) {
            m_detonator = world::ObjectHandlePtr(child->getHandle());
            break;
        }
    }
    if (GenericFireArm* arm = getFireArm(); arm && m_detonator.get())
        arm->borrowComponents(arm, 0);
}

// The mode changes even without a detonator child; only the borrowing needs one. The holder is
// made visible either way, because a placing shot in launch() hides it.
void ExplosivesFireCompRuntime::applyMode(int mode)
{
    m_mode = mode;
    GenericFireArm* arm = getFireArm();
    GenericFireArm* detonator = asGenericFireArm(m_detonator.get());
    if (arm && detonator)
        arm->borrowComponents(mode == ModeDetonator ? detonator : arm, 0);
    if (world::IObject* holder = getHolder())
        holder->updateFlags(world::OFIsVisible, 0);
}

void ExplosivesFireCompRuntime::setMode(int mode)
{
    applyMode(mode == 1 ? ModeDetonator : ModePlacing);
}

// A new request replaces a waiting one and restarts its delay. With a toggle time of 1.5 s, a
// request at tick 100 falls due at tick 145, and isBusy() reports true until update() has handled
// it.
void ExplosivesFireCompRuntime::requestMode(int mode)
{
    m_modeRequest = mode;
    m_modeSwitchTick = now() + toggleTicks();
}

// --- charges --------------------------------------------------------------------------------

bool ExplosivesFireCompRuntime::hasCharge(world::IObject* object) const
{
    // Null is refused first, since a handle that resolves to null would otherwise count as a
    // match.
    return object && std::any_of(m_charges.begin(), m_charges.end(),
                                 [object](const world::ObjectHandlePtr& h) { return h.get() == object; });
}

bool ExplosivesFireCompRuntime::removeCharge(world::IObject* object)
{
    const auto before = m_charges.size();
    std::erase_if(m_charges, [object](const world::ObjectHandlePtr& h) { return h.get() == object; });
    return m_charges.size() != before;
}

void ExplosivesFireCompRuntime::releaseLaunchedObject(world::IObject* object)
{
    // While notifyCharges() runs, objects that report themselves gone are ignored here; that
    // method empties the whole list at its end.
    if (!m_notifying)
        removeCharge(object);
}

void ExplosivesFireCompRuntime::notifyCharges(int event)
{
    if (projectileRules().isServer()) {
        // Charges that go away meanwhile leave the list alone; the ones
        // already gone are skipped.
        m_notifying = true;
        // The loop walks a copy because m_notifying holds back only releaseLaunchedObject(). A
        // direct removeCharge() during an event would otherwise invalidate the iteration.
        const std::vector<world::ObjectHandlePtr> charges = m_charges;
        for (const world::ObjectHandlePtr& handle : charges)
            if (world::IObject* charge = handle.get(); !explosivesIsGone(charge))
                charge->handleEvent(event, 0, 0);
        m_notifying = false;
    }
    // The list is emptied off the server too, where no event was sent.
    m_charges.clear();
}

// Charges already placed stay in the list and pass to the weapon's present owner, or to null when
// it has none.
void ExplosivesFireCompRuntime::restock()
{
    setStartDelayPending(false);
    GenericFireArm* arm = getFireArm();
    world::IPlayer* player = arm ? arm->getOwner(true) : nullptr;
    for (const world::ObjectHandlePtr& handle : m_charges)
        if (IProjectile* projectile = asProjectile(handle.get()))
            projectile->setOwningPlayer(player);
}

// --- input and the shot -----------------------------------------------------------------------

void ExplosivesFireCompRuntime::readAmmoCounts(int& spare, int& loaded)
{
    GenericFireArm* arm = getFireArm();
    loaded = arm ? arm->getMagazineRounds(0) : 0;
    const int total = arm ? arm->getTotalRounds() : 0;
    // A negative count gives one spare round, so launch() does not take the shot for the last
    // charge. Otherwise a total of 4 with 1 loaded gives 3 spare.
    spare = total < 0 || loaded < 0 ? 1 : total - loaded;
}

bool ExplosivesFireCompRuntime::onFireInput(bool held, bool alternate)
{
    if (!FireCompRuntime::onFireInput(held, alternate))
        return false;
    // Primary fire is refused when isBusy() saw a running shot in this same tick and the state is
    // still not idle.
    if (!alternate)
        return !(m_lastBusyTick == now() && getFireState() != FSIdle);
    if (m_mode == ModePlacing && !m_charges.empty()) {
        cancelLaunchDelay();
        requestMode(ModeDetonator);
    } else if (m_mode == ModeDetonator) {
        int spare = 0;
        int loaded = 0;
        readAmmoCounts(spare, loaded);
        // Going back to placing by hand takes at least two rounds: 1 spare and 1 loaded will do, 0
        // spare and 1 loaded will not. The alternate input returns false on every path, so it does
        // not start a shot.
        if (spare + loaded > 1)
            requestMode(ModePlacing);
    }
    return false;
}

int ExplosivesFireCompRuntime::launch(bool, int)
{
    takeRefireRequest();
    takeShotFinished();
    clearShotObjects();
    // The call is qualified because the local variable hides the method of the same name.
    const int now = FireCompRuntime::now();
    if (m_mode == ModeDetonator) {
        setState(FSShooting);
        m_triggerPending = true;
        // Nothing is set off yet: with a trigger time of 0.5 s, a shot at tick 200 makes update()
        // send the event at tick 215.
        m_triggerTick = now + explosivesTicks(explosives()->getTriggerChargesTime());
        return 0;
    }
    if (waitsForStartDelay())
        return 0;
    const int launchDelay = explosives()->getFireLaunchDelaySteps();
    if (beginLaunchDelay(launchDelay)) {
        startChildEffects();
        return 1;
    }
    setLastFireTick(now);
    setNextShotTick(now + explosives()->getStepsBetweenShots());
    setState(FSShooting);
    if (world::IObject* holder = getHolder())
        holder->updateFlags(0, world::OFIsVisible);
    int spare = 0;
    int loaded = 0;
    // Read before launching, so that the last-charge test below judges the ammunition the shot
    // started with.
    readAmmoCounts(spare, loaded);
    launchProjectile();
    // The shot list was cleared at the top, so it holds this shot's objects only. A charge listed
    // twice would be sent its event twice.
    for (world::IObject* charge : getShotObjects())
        if (charge && !hasCharge(charge))
            m_charges.emplace_back(charge->getHandle());
    // With 0 spare and 1 loaded this was the last charge. The flag waits for onShotComplete(),
    // which then requests detonator mode.
    if (spare == 0 && loaded == 1)
        m_switchAfterLastCharge = true;
    // A delayed shot already returned 1 from the call that began the delay, so the launch itself
    // returns 0.
    return launchDelay == 0 ? 1 : 0;
}

void ExplosivesFireCompRuntime::update(float, int)
{
    const int now = FireCompRuntime::now();
    // A detonator shot is also in FSShooting; the trigger test keeps it from being completed as a
    // placing shot.
    if (getFireState() == FSShooting && !m_triggerPending && isShotDue(now))
        onShotComplete(getNextShotTick());
    if (m_modeRequest != 0 && now >= m_modeSwitchTick) {
        if (!explosives()->getDetonatorObject().empty() && !m_detonator.get())
            findDetonator();
        if (m_modeRequest != m_mode)
            applyMode(m_modeRequest);
        m_modeRequest = 0;
    } else if (m_triggerPending && now >= m_triggerTick) {
        // The flag is dropped before the events go out, so the trigger fires once. The charge list
        // is empty afterwards, and the weapon asks to go back to placing.
        m_triggerPending = false;
        setState(FSIdle);
        notifyCharges(kDetonateEvent);
        requestMode(ModePlacing);
    }
    // The comparison is strict: a shot completed at tick 100 with 10 steps to wait shows the
    // weapon at tick 111.
    if (m_mode == ModePlacing && m_showPending &&
        now - m_showTick > explosives()->getShowWeaponAfterReloadSteps()) {
        m_showPending = false;
        if (world::IObject* holder = getHolder())
            holder->updateFlags(world::OFIsVisible, 0);
    }
}

void ExplosivesFireCompRuntime::onShotComplete(int tick)
{
    FireCompRuntime::onShotComplete(tick);
    cancelLaunchDelay();
    setNextShotTick(0);
    m_showPending = true;
    m_showTick = now();
    if (m_switchAfterLastCharge) {
        m_switchAfterLastCharge = false;
        requestMode(ModeDetonator);
    }
}

void ExplosivesFireCompRuntime::finishDueShot()
{
    if (endDueShot() && m_switchAfterLastCharge)
        requestMode(ModeDetonator);
}

// A running shot does not count as busy, but its tick is noted so that onFireInput() can refuse
// primary fire in that tick. A waiting mode change or an armed trigger does count.
bool ExplosivesFireCompRuntime::isBusy()
{
    if (m_modeRequest != 0 || m_triggerPending)
        return true;
    const int state = getFireState();
    if (state == FSShooting) {
        m_lastBusyTick = now();
        return false;
    }
    return state >= FSStartDelay && state <= FSLaunchDelay;
}

// Drops an armed trigger without setting anything off. The mode and the placed charges are left as
// they are, so they outlast a deactivation.
void ExplosivesFireCompRuntime::resetShot()
{
    setState(FSIdle);
    m_triggerPending = false;
    m_modeRequest = 0;
    m_showPending = false;
    cancelLaunchDelay();
    m_notifying = false;
}

void ExplosivesFireCompRuntime::activate()
{
    finishDueShot();
    FireCompRuntime::activate();
    resetShot();
    m_switchAfterLastCharge = false;
    // Borrows again for the mode that was kept and makes the holder visible.
    if (m_detonator.get())
        applyMode(m_mode);
}

} // namespace game
