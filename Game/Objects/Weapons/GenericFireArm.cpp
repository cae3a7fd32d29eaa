/*
 * Runs a weapon as a hub between its components: it turns player input into shots, reloads and
 * zoom steps, and passes the result of each to the components that need it. Events enter through
 * handleEvent and handleAction, while update repeats held inputs, refires and steps the
 * components; both paths end in fire, which launches and then reports to deviation, recoil,
 * ammunition, animation and sound. The component pointers may be null, so calls through them are
 * guarded. They are valid between fetchComponents and clearComponentLinks, and m_selected decides
 * whether input and most of the step apply. Times are kept in ticks, counted as thirty to the
 * second.
 */
#include "Game/Objects/Weapons/GenericFireArm.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Core/Vars.h"
#include "Game/Objects/Game/ITriggerObject.h"
#include "Game/Objects/Game/TriggerManager.h"
#include "Game/Objects/Game/IItemContainer.h"
#include "Game/Objects/Weapons/AICollisionNotice.h"
#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Game/Objects/Weapons/ProjectileRules.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IRadioEvents.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldQueryServices.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace game {

// While this hook is null, isLockedBySquadSize locks no weapon.
FireArmSquadMemberCount g_fireArmSquadMemberCount = nullptr;

namespace {

constexpr int kFireArmObjectClassId = 38099;
// Flag 1 marks a soldier's put-away weapon, flag 2 a weapon that shares
// components.
constexpr std::uint32_t kFireArmPutAwayFlag = 0x1;
constexpr std::uint32_t kFireArmSharingFlag = 0x2;
constexpr float kFireArmIdleSeconds = 10.0f;
// The inputs a weapon listens to, in the order of its counters.
constexpr int kFireArmInputs[3] = {8, 31, 47};
// Stands for the input when handleAction gets no player. It skips the vehicle's claim, so such an
// action reaches the trigger through the force flags or a component that uses this very number.
constexpr int kFireArmNoInput = 64;
constexpr int kFireArmAltInput = 31;

template <class Component>
Component* fireArmComponentOf(world::IObject* object, int runtimeId)
{
    // The cast is unchecked: the caller must pair each interface type with the id under which that
    // same type is stored.
    return static_cast<Component*>(object->getExtension(runtimeId, runtimeId));
}

// Zero fits either sign, otherwise both must lie on the same side: (3, 5) and (0, -1) agree, (3,
// -1) does not. This keeps a count of -1, which getTotalRounds treats as unlimited, from being
// mixed with a finite one.
bool fireArmSignsAgree(int a, int b)
{
    return a == 0 || b == 0 || (a < 0) == (b < 0);
}

} // namespace

GenericFireArm::GenericFireArm(GenericFireArmTemplate* objectTemplate)
    : AnimatedBundle(objectTemplate), m_template(objectTemplate), m_itemType(objectTemplate->getItemType())
{
    updateFlags(world::OFHasUpdate | kFireArmSharingFlag, 0);
}

GenericFireArm::~GenericFireArm()
{
    // Gives back the reference taken in setOwner or attach; detach has already cleared the pointer
    // if it ran.
    if (m_owner)
        m_owner->release();
}

GenericFireArm* asGenericFireArm(world::IObject* object)
{
    if (!object || !object->queryInterface(kIdFireArm))
        return nullptr;
    // Only the firearm object answers its own class record.
    return static_cast<GenericFireArm*>(object->queryInterface(kFireArmObjectClassId));
}

// Each interface case casts to the exact base before the pointer becomes void*. With several bases
// their addresses can differ, and callers cast the void* straight back to the interface they asked
// for, so returning a bare this there would give them a wrong pointer.
void* GenericFireArm::queryInterface(int interfaceId)
{
    switch (interfaceId) {
    case kIdFireArm:
        return static_cast<IFireArm*>(this);
    case world::kIdItem:
        return static_cast<world::IItem*>(this);
    case kIdKitItem:
        return static_cast<IKitItem*>(this);
    case kFireArmObjectClassId:
        // This case must return the GenericFireArm pointer itself, because asGenericFireArm casts
        // the result straight back to that type.
        return this;
    default:
        return AnimatedBundle::queryInterface(interfaceId);
    }
}

// --- life ---------------------------------------------------------------------

void GenericFireArm::fetchComponents()
{
    m_fire = fireArmComponentOf<IFireComp>(this, kIdFireComp);
    m_ammo = fireArmComponentOf<IAmmoComp>(this, kIdAmmoComp);
    m_deviation = fireArmComponentOf<IDeviationComp>(this, kIdDeviationComp);
    m_recoil = fireArmComponentOf<IRecoilComp>(this, kIdRecoilComp);
    m_sound = fireArmComponentOf<ISoundComp>(this, kIdSoundComp);
    m_zoom = fireArmComponentOf<IZoomComp>(this, kIdZoomComp);
    m_target = fireArmComponentOf<ITargetComp>(this, kIdTargetComp);
    m_animation = fireArmComponentOf<IAnimationComp>(this, kIdAnimationComp);
    m_sway = fireArmComponentOf<IGunSwayComp>(this, kIdGunSwayComp);
    // borrowComponents can point m_sound and m_animation at another weapon's components. These two
    // keep the weapon's own pair, so that it can be lent out and put back later.
    m_ownSound = m_sound;
    m_ownAnimation = m_animation;
}

void GenericFireArm::linkComponents()
{
    // The shots per minute are the fire component's rate (0 without one).
    int shotsPerMinute = 0;
    // The family lookup gives a general template component, so the class is checked before the
    // rate is read; a component of another class leaves the rate at 0.
    if (world::ITemplateComponent* fire = m_template ? m_template->getComponent(FireComp::kFamilyId) : nullptr)
        if (auto* fireComp = static_cast<FireComp*>(fire->castToClass(FireComp::kClassId)))
            shotsPerMinute = fireComp->getRoundsPerMinute();
    WeaponComponentInitArgs args{m_template, shotsPerMinute};
    IWeaponComponent* order[] = {m_fire, m_ammo, m_sound, m_target, m_recoil};
    for (IWeaponComponent* component : order)
        if (component)
            component->init(args);
}

void GenericFireArm::initialize()
{
    // The pointers are fetched before the base initialize, and the components are linked after it.
    // The forced hold below comes last because handleAction works through the linked components.
    fetchComponents();
    AnimatedBundle::initialize();
    linkComponents();
    attachAIWeaponInformation();
    // With no player the input is kFireArmNoInput, so this hold does not depend on an owner.
    // update repeats it in each full step.
    if (m_template->getForceSustainedFire())
        handleAction(ECEHeld, nullptr);
}

void GenericFireArm::attachAIWeaponInformation()
{
    world::IWorldAI* ai = world::getWorldAI();
    world::SimpleObjectTemplate* t = getSimpleTemplate();
    // Without a world AI or a named AI template the weapon simply carries no AI information.
    if (!ai || !t || t->m_aiTemplate.empty())
        return;
    core::IRefCounted* information = ai->createAIWeaponInformation(t->m_aiTemplate);
    if (!information)
        return;
    setExtension(world::kExtAIWeaponInformation, information);
    information->release();
    if (auto* extension = static_cast<world::IObjectExtension*>(information->queryInterface(world::kIdObjectExtension)))
        extension->start(this);
}

void GenericFireArm::restoreFromObjectCache()
{
    // The base restore makes the components again (parking dropped them).
    AnimatedBundle::restoreFromObjectCache();
    fetchComponents();
    linkComponents();
}

void GenericFireArm::clearComponentLinks()
{
    m_fire = nullptr;
    m_zoom = nullptr;
    m_sound = nullptr;
    m_ammo = nullptr;
    m_recoil = nullptr;
    m_target = nullptr;
    m_deviation = nullptr;
    m_animation = nullptr;
    m_sway = nullptr;
    m_ownSound = nullptr;
    m_ownAnimation = nullptr;
}

void GenericFireArm::disableCachedObject()
{
    // Kept projectiles and effects are let go while the components can still be reached. The links
    // are cleared only after the base call, so none of them outlives the parked components.
    destroyKeptProjectiles();
    if (m_fire)
        m_fire->releaseEffects();
    if (m_target)
        m_target->releaseEffects();
    AnimatedBundle::disableCachedObject();
    clearComponentLinks();
}

void GenericFireArm::destroy(bool calledDirectly)
{
    destroyKeptProjectiles();
    AnimatedBundle::destroy(calledDirectly);
}

// --- kept projectiles -------------------------------------------------------------

void GenericFireArm::keepProjectile(world::IObject* projectile)
{
    // Handles are stored instead of pointers, because a kept projectile may be destroyed before it
    // is taken back.
    if (projectile)
        m_keptProjectiles.emplace_back(projectile->getHandle());
}

world::IObject* GenericFireArm::takeKeptProjectile()
{
    // Takes the oldest first and drops entries whose object is gone on the way. Null therefore
    // means that the queue is empty, which is what ends the loop in destroyKeptProjectiles.
    while (!m_keptProjectiles.empty()) {
        world::IObject* object = m_keptProjectiles.front().get();
        m_keptProjectiles.pop_front();
        if (object && !object->isObjectDestroyed())
            return object;
    }
    return nullptr;
}

void GenericFireArm::onProjectileEnded(world::IObject* projectile)
{
    if (!projectile)
        return;
    ++m_endedFlights;
    // The components that keep launched objects forget this one.
    if (m_fire)
        m_fire->releaseLaunchedObject(projectile);
    if (m_target)
        m_target->releaseLaunchedObject(projectile);
}

void GenericFireArm::destroyKeptProjectiles()
{
    while (world::IObject* projectile = takeKeptProjectile())
        if (world::g_objectManager)
            world::g_objectManager->deleteObject(projectile);
    m_keptProjectiles.clear();
}

// --- partner weapons ----------------------------------------------------------------

void GenericFireArm::borrowComponents(GenericFireArm* weapon, int mode)
{
    // Mode 1 changes only the pointers: nothing is deactivated or activated. The calls below
    // activate the incoming sound in mode 0 alone, but the incoming animation in any mode other
    // than 1, so mode 2 brings back the animation and leaves the sound silent.
    auto swapIn = [mode](auto*& current, auto* next, bool activateNext) {
        if (current && mode != 1)
            current->deactivate(false);
        current = next;
        if (current && activateNext)
            current->activate();
    };
    // Another weapon means borrow from it; null or this weapon itself means give everything back.
    if (weapon && weapon != this) {
        updateFlags(kFireArmSharingFlag, 0);
        // The lender trades its put-away flag for the sharing flag while its components are in
        // use. The return branch swaps the two flags back.
        weapon->updateFlags(kFireArmSharingFlag, kFireArmPutAwayFlag);
        if (weapon->m_ownSound) {
            weapon->m_ownSound->setBorrower(this);
            swapIn(m_sound, weapon->m_ownSound, mode == 0);
        }
        if (weapon->m_ownAnimation)
            swapIn(m_animation, weapon->m_ownAnimation, mode != 1);
        selectAnimationInstance(0);
        m_borrowedFrom = weapon;
        // Both pointers are set here, but the return branch clears only m_borrowedFrom. m_partner
        // stays, so deselect takes the return branch again later; the comparisons with the own
        // components then skip the swaps.
        m_partner = weapon;
        return;
    }
    if (!m_partner)
        return;
    updateFlags(kFireArmSharingFlag, 0);
    m_partner->updateFlags(kFireArmPutAwayFlag, kFireArmSharingFlag);
    if (m_sound != m_ownSound) {
        // The borrower is cleared while m_sound still points at the lender's component; after the
        // swap it would be the weapon's own.
        if (m_sound)
            m_sound->setBorrower(nullptr);
        swapIn(m_sound, m_ownSound, mode == 0);
    }
    if (m_animation != m_ownAnimation)
        swapIn(m_animation, m_ownAnimation, mode != 1);
    m_partner->selectAnimationInstance(0);
    m_borrowedFrom = nullptr;
}

world::IObject* GenericFireArm::getVisual()
{
    // While components are borrowed, the lender stands in as the visible weapon.
    return m_borrowedFrom ? static_cast<world::IObject*>(m_borrowedFrom) : this;
}

// --- item ----------------------------------------------------------------------------

int GenericFireArm::getItemIndex()
{
    // An override of -1 means none is set, so the template's index applies.
    return m_itemIndexOverride != -1 ? m_itemIndexOverride : m_template->getItemIndex();
}

int GenericFireArm::getAltItemIndex()
{
    return m_template->getAltItemIndex();
}

void GenericFireArm::setOwner(world::IPlayer* player)
{
    if (player == m_owner)
        return;
    // The sound is detached while the old owner is still set and referenced.
    if (m_sound)
        m_sound->onDetached();
    if (player)
        player->addRef();
    if (m_owner)
        m_owner->release();
    m_owner = player;
}

world::IPlayer* GenericFireArm::getOwner(bool evenIfInactive)
{
    if (!m_owner)
        return nullptr;
    // A human owner is reported only while the weapon is selected, an AI owner at any time.
    // Callers that need the human owner of a put-away weapon must pass true.
    if (m_owner->isAiPlayer() || m_selected || evenIfInactive)
        return m_owner;
    return nullptr;
}

void GenericFireArm::attach(world::IPlayer* player, world::IObject* holder)
{
    // The new reference is taken before the old one is released. Attaching to the same player
    // again would otherwise risk dropping the last reference just before the player is stored.
    if (player)
        player->addRef();
    if (m_owner)
        m_owner->release();
    m_owner = player;
    if (holder)
        if (IItemContainer* container = asItemContainer(holder))
            container->addItem(this, getItemIndex());
    if (m_fire)
        m_fire->restock();
    if (m_ammo)
        m_ammo->onAttached();
}

void GenericFireArm::detach(world::IPlayer*, world::IObject* holder)
{
    // The components are reset and the weapon put away while the owner is still set, because they
    // may ask for it. The owner's reference is released last.
    if (m_deviation)
        m_deviation->setValue(0.0f);
    if (m_fire)
        m_fire->onRemovedFromSoldier();
    if (m_ammo) {
        m_ammo->onDetached();
        m_ammo->reset();
    }
    if (m_sound)
        m_sound->onDetached();
    putAway();
    if (holder)
        if (IItemContainer* container = asItemContainer(holder))
            container->removeItemObject(this);
    if (m_owner) {
        m_owner->release();
        m_owner = nullptr;
    }
}

void GenericFireArm::activate()
{
    // Only the fire component's own test is asked here. The ammunition and squad size tests in
    // isSelectable are left to the caller.
    if (m_selected || !m_fire || !m_fire->isSelectable())
        return;
    // The fire component may keep the weapon inactive (a weapon that acts
    // on being chosen, such as a spawned parachute); otherwise it selects
    // itself.
    if (m_fire->allowActivate()) {
        select();
        return;
    }
    const unsigned now = core::getTick();
    // Limits the sound restart to once in about two seconds: after a restart at tick 1000 the next
    // is possible at tick 1061. The unsigned difference stays right when the tick counter wraps.
    if (now - m_soundRestartTick > 60) {
        if (m_sound) {
            m_sound->deactivate(false);
            m_sound->activate();
        }
        m_soundRestartTick = now;
    }
}

void GenericFireArm::putAway()
{
    if (!m_selected)
        return;
    // A pending weapon change is dropped, so a weapon already put away does not carry it out in a
    // later update.
    m_switchToWeapon = nullptr;
    deselect();
    m_selected = false;
}

// --- select and deselect ---------------------------------------------------------------

world::IObject* GenericFireArm::findBlockedRotBundle()
{
    // Walks the whole object tree from the root, taking the first object whose template has the
    // name. The search is marked as done before it starts, so a name that is not found costs only
    // one walk; an empty name returns earlier and costs none.
    if (m_blockedRotBundleLooked)
        return m_blockedRotBundle;
    const std::string& name = m_template->getBlockInputOnRotBundle();
    if (name.empty())
        return nullptr;
    m_blockedRotBundleLooked = true;
    std::vector<world::IObject*> pending{world::getRoot(this)};
    while (!pending.empty() && !m_blockedRotBundle) {
        world::IObject* object = pending.back();
        pending.pop_back();
        if (!object)
            continue;
        if (world::IObjectTemplate* t = object->getTemplate(); t && t->getName() == name) {
            m_blockedRotBundle = object;
            break;
        }
        for (world::IObject* child = object->getFirstChild(); child; child = child->getNextSibling())
            pending.push_back(child);
    }
    return m_blockedRotBundle;
}

void GenericFireArm::select()
{
    if (m_selected)
        return;
    updateFlags(world::OFHasUpdate, kFireArmPutAwayFlag);
    m_idleTimer = kFireArmIdleSeconds;
    // A negative delay counts as 0. Selected at tick 900 with a delay of 20, the weapon is busy up
    // to tick 919 and free at 920, since isBusy tests for a tick below this end.
    m_useDelayEnd = core::getTick() + static_cast<unsigned>(std::max(0, m_template->getDelayToUseTicks()));
    // A recorded state still waiting to be applied is given up here; only one restored after the
    // selection takes effect.
    m_restorePending = false;
    // Heat is worked out from its sample tick, so this one call accounts for the whole time the
    // weapon was put away.
    coolDown();
    activateComponent(m_ammo);
    activateComponent(m_target);
    activateComponent(m_fire);
    activateComponent(m_sound);
    activateComponent(m_zoom);
    activateComponent(m_animation);
    // The rotational bundle's input blocking is kept by the bundle itself
    // once it exists; the lookup is done here so it is found once.
    (void)findBlockedRotBundle();
    // Set only after the components are active. While they activate, getOwner(false) still gives
    // null for a human owner.
    m_selected = true;
}

world::IRadioEvents* GenericFireArm::radio()
{
    return static_cast<world::IRadioEvents*>(getExtension(world::kExtRadio, world::kExtRadio));
}

void GenericFireArm::resetWeaponComponent()
{
    if (auto* reset = static_cast<IWeaponResetComponent*>(getExtension(kIdWeaponResetComp, kIdWeaponResetComp)))
        reset->setValue(0);
}

void GenericFireArm::deselect()
{
    if (!m_selected)
        return;
    // Borrowed components go back first, so the deactivations below reach this weapon's own sound
    // and animation and not the lender's.
    if (m_partner)
        borrowComponents(this, 2);
    // Without this, an input still being counted would carry over into the next selection and act
    // there.
    for (EventCounter& counter : m_inputCounters)
        counter.reset();
    requestAnimationReset(0);
    if (m_animation)
        m_animation->deactivate(false);
    world::IObject* parent = getParent();
    // Only a loose weapon or one held directly by a soldier is flagged as put away. One mounted
    // under another kind of parent keeps its flag as it was.
    if (!parent || (parent->getTemplate() && parent->getTemplate()->getClassId() == world::kClassIdSoldierTemplate))
        updateFlags(kFireArmPutAwayFlag, 0);
    IWeaponComponent* order[] = {m_sound, m_target, m_fire, m_ammo};
    for (IWeaponComponent* component : order)
        if (component)
            component->deactivate(false);
    if (m_zoom) {
        // Uses the direct setter, which plays no zoom cue, unlike setZoomLevel.
        setZoomLevelDirect(0);
        m_zoom->deactivate(false);
    }
    if (m_recoil)
        m_recoil->deactivate(false);
    resetWeaponComponent();
    m_deselectTick = core::getTick();
    m_selected = false;
}

// --- heat ------------------------------------------------------------------------------

void GenericFireArm::coolDown()
{
    // Heat is the last sample less the cooling since then. A sample of 0.8 with a cool-down of 0.2
    // per second gives 0.8 - 0.2 x 2 = 0.4 after 60 ticks. Calling this more often does not cool
    // the weapon faster.
    const unsigned now = core::getTick();
    const float elapsed = static_cast<float>(now - m_heatSampleTick) / 30.0f;
    m_heat = std::max(0.0f, m_heatSample - m_template->getCoolDownPerSec() * elapsed);
    // The cool-down is a straight line from the last sample, so the sample
    // is kept (re-taking it every step would only add rounding drift); once
    // the heat is 0 the line ends there.
    if (m_heat <= 0.0f) {
        m_heatSample = 0.0f;
        m_heatSampleTick = now;
    }
}

void GenericFireArm::addFiringHeat()
{
    // Heat must pass 1, not just reach it, to bring the penalty: 0.95 plus 0.1 gives 1.05 and is
    // replaced by the template's penalty value. A weapon that inherits its heat skips the penalty.
    m_heat += m_template->getHeatAddWhenFire() * m_heatMultiplier;
    if (m_heat > 1.0f && !m_template->getInheritHeatFromPrimary()) {
        m_heat = m_template->getOverheatPenalty();
        if (m_sound)
            m_sound->setAlternativeInput(false);
    }
    // The sample has to move with the heat. Otherwise the next coolDown would work from the old
    // sample and lose what this shot added.
    m_heatSample = m_heat;
    m_heatSampleTick = core::getTick();
}

void GenericFireArm::setHeat(float heat)
{
    // Heat and sample change together, so coolDown continues from the new value and not from an
    // earlier line.
    m_heat = heat;
    m_heatSample = heat;
    m_heatSampleTick = core::getTick();
}

float GenericFireArm::getHeat()
{
    // An inheriting weapon reports the heat of its carrier's weapon in slot 0 and not its own.
    if (!m_template->getInheritHeatFromPrimary())
        return m_heat;
    world::IObject* carrier = findCarrier();
    auto* control = carrier ? static_cast<world::IPlayerControlObject*>(carrier->queryInterface(world::kIdPlayerControlObject))
                            : nullptr;
    world::IObject* primary = control ? control->getWeapon(0) : nullptr;
    IFireArm* fireArm = asFireArm(primary);
    // If this weapon is itself in slot 0 the answer is 0; asking on would make getHeat call itself
    // without end.
    if (!fireArm || fireArm == static_cast<IFireArm*>(this))
        return 0.0f;
    return fireArm->getHeat();
}

bool GenericFireArm::usesHeat()
{
    return m_template->getHeatAddWhenFire() > 0.0f;
}

// --- tests ------------------------------------------------------------------------------

bool GenericFireArm::isBusy(IWeaponComponent* asking, bool ignoreUseDelay)
{
    // The use delay set by select or extendUseDelay counts as busy unless the caller asks to
    // ignore it.
    if (!ignoreUseDelay && core::getTick() < m_useDelayEnd)
        return true;
    IWeaponComponent* order[] = {m_ammo, m_fire, m_zoom, m_animation};
    // A component that asks is left out, so it does not block itself on its own activity.
    for (IWeaponComponent* component : order)
        if (component && component != asking && component->isBusy())
            return true;
    // Overheating counts only for a general question. A component that passes itself is told about
    // the others' activity alone.
    return !asking && isOverheated();
}

bool GenericFireArm::isSelectable()
{
    if (!m_template->getIsSelectable())
        return false;
    if (m_fire && !m_fire->isSelectable())
        return false;
    // Ammunition that cannot be selected rules the weapon out only if the fire component needs
    // ammunition at all.
    if (m_ammo && !m_ammo->isSelectable() && !(m_fire && !m_fire->needsAmmo(-1)))
        return false;
    return !isLockedBySquadSize();
}

bool GenericFireArm::isLockedBySquadSize()
{
    int minimum = m_template->getMinimumSquadSizeForSelection();
    // An AI owner gets by with one member fewer: a minimum of 2 asks a human's squad for two
    // members and an AI's for one. A minimum of 1 drops to 0 for an AI and locks nothing.
    if (m_owner && m_owner->isAiPlayer())
        --minimum;
    if (minimum <= 0 || !m_owner || !g_fireArmSquadMemberCount)
        return false;
    const int members = g_fireArmSquadMemberCount(m_owner->getTeam(), m_owner->getSquadId());
    // A negative member count is taken as unknown and does not lock the weapon.
    return members >= 0 && members < minimum;
}

bool GenericFireArm::getPickupEnabled()
{
    return m_template->getPickupEnabled();
}

float GenericFireArm::getVelocity()
{
    const float launch = m_target ? m_target->getLaunchVelocity() : -1.0f;
    // A launch velocity of exactly -1 means the target component sets none, so the template's
    // speed applies.
    return launch == -1.0f ? m_template->getVelocity() : launch;
}

world::IObjectTemplate* GenericFireArm::getProjectileTemplate()
{
    return m_template->getProjectileTemplate();
}

const void* GenericFireArm::getRecoilRecord()
{
    // The record is static, so the returned pointer stays valid and is the same for every weapon.
    static const RecoilDistribution defaultRecord;
    return &defaultRecord;
}

// --- magazines ----------------------------------------------------------------------------

int GenericFireArm::getMagazineRounds(int index)
{
    // No ammunition component gives -1, while an index past the last magazine gives 0. A negative
    // index is read as the first magazine.
    if (!m_ammo)
        return -1;
    if (index < 0)
        index = 0;
    if (index >= m_ammo->getMagazineCount())
        return 0;
    return m_ammo->getMagazineRounds(index);
}

void GenericFireArm::setMagazineRounds(int index, int rounds)
{
    if (!m_ammo)
        return;
    if (index < 0)
        index = 0;
    if (index >= m_ammo->getMagazineCount())
        return;
    m_ammo->setMagazineRounds(index, rounds);
    if (m_animation)
        m_animation->onAmmoStateChanged(rounds);
}

void GenericFireArm::setMagazineCount(int n)
{
    if (!m_ammo)
        return;
    const int maximum = m_ammo->getMaxMagazines();
    // A count above the maximum is refused, not cut down, and 0 is raised to one magazine. With a
    // maximum of 4, a count of 3 is taken, 5 changes nothing and 0 becomes 1.
    if (n <= maximum && fireArmSignsAgree(n, maximum))
        m_ammo->setMagazineCount(std::max(n, 1));
}

int GenericFireArm::getTotalRounds()
{
    if (!m_ammo)
        return 0;
    const int count = m_ammo->getMagazineCount();
    // The total is -1 as soon as the maximum, the count or any single magazine is -1, so callers
    // must test for it before doing arithmetic.
    if (m_ammo->getMaxMagazines() == -1 || count == -1)
        return -1;
    // Magazines of content sizes may add up past the int range: the total
    // is held at its top.
    long long total = 0;
    for (int i = 0; i < count; ++i) {
        const int rounds = m_ammo->getMagazineRounds(i);
        if (rounds == -1)
            return -1;
        total = std::min(total + rounds, static_cast<long long>(INT_MAX));
    }
    return static_cast<int>(total);
}

namespace {

// A float count of ammunition as the ammunition component takes it: negative
// and undefined counts are none, huge ones are capped.
unsigned fireArmAmmoUnits(float units)
{
    // The test is written as a negation so that an undefined value, which compares false with
    // everything, also ends up as 0.
    if (!(units > 0.0f))
        return 0;
    // The cap comes before the conversion, because converting a float beyond the range of unsigned
    // is undefined.
    if (units >= 1.0e9f)
        return 1000000000u;
    return static_cast<unsigned>(units);
}

RecoilDistribution fireArmRecoilDistribution(const math::RandomDistribution& d)
{
    RecoilDistribution out;
    out.kind = d.type;
    out.a = d.a;
    out.b = d.b;
    out.randomSign = d.randomSign;
    return out;
}

} // namespace

float GenericFireArm::getAmmoValue33(float a, float b, float c, float d)
{
    // With no component to take it, the whole amount goes back. An undefined or infinite amount is
    // returned too, since no remainder can be computed from it.
    if (!m_ammo || !std::isfinite(a))
        return a;
    // Only whole units are handed over. Of 2.75 units, 2 are offered; if the component returns 1
    // of them the result is 1 + 0.75 = 1.75.
    const unsigned units = fireArmAmmoUnits(a);
    const unsigned left = m_ammo->addAmmo(units, b != 0.0f, c != 0.0f, d != 0.0f);
    // The fraction of a unit that could not be given stays with the giver.
    return static_cast<float>(left) + (a - static_cast<float>(units));
}

float GenericFireArm::getAmmoValue34(float a, float b)
{
    // Returns what was not used, so an unchanged amount means nothing was replenished.
    if (!m_ammo || !m_ammo->allowsReplenish())
        return a;
    return m_ammo->replenishAmmo(a, b == 0.0f);
}

void GenericFireArm::feedDeviation(const void* record, float value)
{
    if (!m_deviation || !record)
        return;
    const bool firing = m_fire && m_fire->getFireState() != 0;
    // The record comes untyped and is cast unchecked: it must point to a PlayerInputFrame.
    m_deviation->updateDeviation(*static_cast<const io::PlayerInputFrame*>(record), value != 0.0f, firing);
}

RecoilDistribution GenericFireArm::getRecoilDistribution1()
{
    return m_recoil ? fireArmRecoilDistribution(m_recoil->getRecoilForceLeftRight()) : RecoilDistribution();
}

RecoilDistribution GenericFireArm::getRecoilDistribution2()
{
    return m_recoil ? fireArmRecoilDistribution(m_recoil->getRecoilForceUp()) : RecoilDistribution();
}

bool GenericFireArm::canLeave()
{
    const int state = m_fire ? m_fire->getFireState() : 0;
    // Fire states 1 to 3 hold the user in place; state 0 and the launched state 4 let him go.
    if (state >= 1 && state <= 3)
        return false;
    if (!m_zoom || projectileRules().isServer())
        return true;
    // Away from the server a zoom still changing holds its holder.
    return !m_zoom->isBusy();
}

void GenericFireArm::deactivateAmmo(int value)
{
    if (m_ammo)
        m_ammo->deactivate(value != 0);
}

void GenericFireArm::setZoomLevelDirect(int level)
{
    if (m_zoom)
        m_zoom->setZoomLevel(level);
}

void GenericFireArm::setFireModeBits(unsigned bits)
{
    // The fire component takes the two lowest bits and the target component only the second. A
    // value of 2 reaches fire as 2 and target as true; 1 reaches target as false.
    if (m_fire)
        m_fire->setModeBits(bits & 3u);
    if (m_target)
        m_target->setModeBit((bits & 2u) != 0);
}

unsigned GenericFireArm::getFireModeBits()
{
    return m_fire ? m_fire->getModeBits() & 3u : 0u;
}

// --- recorded state -------------------------------------------------------------------------

void GenericFireArm::restoreState(const void* snapshot)
{
    if (!snapshot)
        return;
    FireArmSnapshot state;
    // Copied byte by byte, so the source need not be aligned, but it must hold at least a full
    // FireArmSnapshot.
    std::memcpy(&state, snapshot, sizeof state);
    if (m_ammo) {
        const int maxMagazines = m_ammo->getMaxMagazines();
        const int size = m_ammo->getMagazineSize();
        // A record that does not fit the weapon is refused whole before anything is stored. With
        // room for 4 magazines of 30 rounds, a record of 5 magazines or of 31 rounds changes
        // nothing.
        if (maxMagazines < state.magazines || size < state.rounds || !fireArmSignsAgree(maxMagazines, state.magazines) ||
            !fireArmSignsAgree(size, state.rounds))
            return;
    } else if (state.magazines > 0 || state.rounds > 0) {
        // Without ammunition no magazine can hold the recorded rounds.
        return;
    }
    if (m_fire && !m_fire->acceptsFireValue(state.fireValue))
        return;
    // Magazines, fire value and zoom wait until update finds the weapon selected, idle and past
    // its hold-off. Heat and the target's mode bit take effect at once.
    m_snapshot = state;
    m_restorePending = true;
    float heat;
    std::memcpy(&heat, &state.heatBits, sizeof heat);
    // Only an undefined value differs from itself; it is replaced by 0 so that it cannot spread
    // through the cool-down.
    setHeat(heat == heat ? heat : 0.0f);
    if (m_target)
        m_target->setModeBit((state.fireModeBits & 2) != 0);
}

void GenericFireArm::applySnapshot()
{
    // The magazine count goes first, because setMagazineRounds ignores an index outside the
    // current count.
    setMagazineCount(m_snapshot.magazines);
    setMagazineRounds(0, m_snapshot.rounds);
    if (m_fire) {
        m_fire->setFireValue(m_snapshot.fireValue);
        m_fire->setModeBits(static_cast<unsigned>(m_snapshot.fireModeBits) & 3u);
    }
    setZoomLevel(m_snapshot.zoomLevel);
    m_restorePending = false;
}

// --- carrier -------------------------------------------------------------------------------------

world::IObject* GenericFireArm::findCarrier()
{
    // The search starts at the weapon itself, so the carrier may be the weapon or any of its
    // parents. Callers rely on the result answering kIdPlayerControlObject.
    for (world::IObject* object = this; object; object = object->getParent())
        if (object->queryInterface(world::kIdPlayerControlObject))
            return object;
    return nullptr;
}

bool GenericFireArm::isCarriersActiveWeapon(world::IObject* carrier)
{
    auto* control = static_cast<world::IPlayerControlObject*>(carrier->queryInterface(world::kIdPlayerControlObject));
    // A carrier nobody occupies has no active weapon. That lets update put its weapons to rest
    // after the idle time.
    if (!control || !control->getOccupingPlayer())
        return false;
    return control->getWeapon(0) == this || control->getWeapon(1) == this;
}

} // namespace game

namespace game {

// --- the step -------------------------------------------------------------------------------------

void GenericFireArm::update(float dt, int flags)
{
    // A step with flag 4 moves the recoil alone; input, timers, firing and the base update are all
    // skipped.
    if (flags & 4) {
        if (m_recoil)
            m_recoil->update(dt, flags);
        return;
    }
    if (m_template->getForceSustainedFire())
        handleAction(ECEHeld, nullptr);
    if (m_selected)
        if (world::IPlayer* player = getOwner(false))
            for (int i = 0; i < 3; ++i) {
                // handleAction reads the input from the player, so it has to be set before each
                // counter's action is passed on.
                player->setCurrentInput(kFireArmInputs[i]);
                handleAction(m_inputCounters[i].countDown(), player);
            }
    const unsigned now = core::getTick();
    // A restored state waits until the hold-off has passed, so it does not overwrite what the
    // player did a moment ago.
    if (m_selected && m_restorePending && now > m_holdOffUntil) {
        // An overheated weapon counts as busy and could hold the full restore back for long, so
        // its loaded rounds are corrected meanwhile. The rest follows in the first step in which
        // it is free.
        if (isBusy(nullptr, false) && usesHeat() && isOverheated())
            setMagazineRounds(0, m_snapshot.rounds);
        if (!isBusy(nullptr, false))
            applySnapshot();
    }
    if (m_switchToWeapon) {
        world::IObject* weapon = m_switchToWeapon;
        // Cleared before the change is made, so the request is carried out once at most, even if
        // no soldier or owner is found. The rest of this step is skipped.
        m_switchToWeapon = nullptr;
        if (getOwner(false))
            if (world::IObject* soldier =
                    world::ObjectUtils::findAncestorOfTemplateClass(nullptr, this, world::kClassIdSoldierTemplate))
                if (auto* control = static_cast<world::IPlayerControlObject*>(
                        soldier->queryInterface(world::kIdPlayerControlObject)))
                    control->setActiveWeapon(weapon, 0);
        return;
    }
    if (!isBusy(nullptr, false)) {
        world::IObject* carrier = findCarrier();
        // The idle time runs only while the weapon is free and not in its carrier's hands. When
        // the ten seconds are used up the update flag is removed and the steps stop; select or
        // handleAction sets the flag and the time again.
        if (!carrier || !isCarriersActiveWeapon(carrier)) {
            m_idleTimer -= dt;
            if (m_idleTimer < 0.0f) {
                updateFlags(0, world::OFHasUpdate);
                if (m_sound)
                    m_sound->setAlternativeInput(false);
            }
        }
    }
    if (!m_selected)
        return;
    // The state is taken once, before anything fires in this step. The animation, the launch and
    // the cool-down below all use this same value even if the shot changes it.
    const int fireState = m_fire ? m_fire->getFireState() : 0;
    if (m_animation) {
        m_animation->onFireState(fireState);
        m_animation->onZoomLevel(m_zoom ? m_zoom->getZoomLevel() : 0);
    }
    if (m_fire && m_fire->wantsToFire())
        fire(fireState, false);
    if (fireState == 0)
        coolDown();
    if (m_ammo) {
        m_ammo->update(dt, flags);
        // Taking the flag also clears the way for the next reload, so the end of one is announced
        // once to the components and the radio.
        if (m_ammo->takeReloadDone()) {
            IWeaponComponent* told[] = {m_fire, m_ammo, m_animation, m_sound};
            for (IWeaponComponent* component : told)
                if (component)
                    component->onReloadDone();
            if (world::IRadioEvents* r = radio())
                r->onWeaponReloadDone();
        } else if (m_ammo->wantsAutoReload() && canReloadWithoutAmmo()) {
            startReload();
            extendHoldOff(true);
        }
    }
    if (m_fire) {
        // The fire component is stepped first, so a shot that finishes or asks for a refire in
        // this step is dealt with at once.
        m_fire->update(dt, flags);
        finishShotAndRefire();
    }
    if (m_zoom) {
        m_zoom->update(dt, flags);
        if (m_zoom->takeZoomToggleRequest())
            stepZoom(ECEPressed);
    }
    if (m_deviation)
        m_deviation->setZoomed(m_zoom ? m_zoom->getZoomLevel() : 0);
    if (m_recoil)
        m_recoil->setZoomed(m_zoom ? m_zoom->getZoomLevel() : 0);
    if (m_recoil)
        m_recoil->update(dt, flags);
    if (m_ammo)
        m_ammo->update(dt, flags);
    if (m_ammo && m_sound)
        if (world::IObject* carrier = findCarrier())
            m_sound->onReloadCountdown(
                m_ammo->getReloadSecondsLeft(),
                static_cast<world::IPlayerControlObject*>(carrier->queryInterface(world::kIdPlayerControlObject))
                    ->getTeam());
    if (m_target) {
        // The zoom was stepped above, so the target component works with this step's level. A
        // weapon without a zoom component is always ready to aim.
        m_target->setZoomLevel(m_zoom ? m_zoom->getZoomLevel() : 0);
        m_target->setAimReady(!m_zoom || m_zoom->isAimReady());
        m_target->update(dt, flags);
    }
    if (m_animation) {
        m_animation->update(dt, flags);
        if (m_animation->takeShiftStarted() && m_sound)
            m_sound->onAmmoStateChanged(kAmmoStateShiftStarted);
    }
    if (m_sway)
        m_sway->update(dt, flags);
    AnimatedBundle::update(dt, flags);
}

void GenericFireArm::finishShotAndRefire()
{
    if (m_fire->takeShotFinished()) {
        const int tick = m_fire->getShotFinishedTick();
        IWeaponComponent* told[] = {m_ammo, m_zoom, m_animation};
        for (IWeaponComponent* component : told)
            if (component)
                component->onShotComplete(tick);
    }
    // A refire waits for nothing: when the weapon is busy the request lapses.
    if (!m_fire->takeRefireRequest() || isBusy(nullptr, false))
        return;
    // A refire asks the ammunition as a fresh primary press. If that is refused the burst is
    // ended, so the fire component does not go on waiting for shots.
    if (!m_ammo || m_ammo->onFireInput(false, false))
        fire(m_fire->getFireState(), true);
    else
        m_fire->endBurst(true);
}

void GenericFireArm::extendUseDelay()
{
    static const int* ticksVar = core::Vars::getInt("wp-delay-ticks", 15);
    const unsigned until = core::getTick() + static_cast<unsigned>(std::max(*ticksVar, 0));
    // The larger end wins, so a longer delay already running is never cut short.
    m_useDelayEnd = std::max(m_useDelayEnd, until);
}

void GenericFireArm::extendHoldOff(bool includeLatency)
{
    // Only the pointers are kept between calls. The values are read through them each time, so a
    // changed setting takes effect at the next call.
    static const int* ticksVar = core::Vars::getInt("wp-delay-ticks", 15);
    static const int* pingFactorVar = core::Vars::getInt("wp-delay-pingfactor", 2);
    const int ticks = *ticksVar;
    // A setting below 1 turns the hold-off off and also clears one that is running.
    if (ticks < 1) {
        m_holdOffUntil = 0;
        return;
    }
    float extra = 0.0f;
    if (includeLatency) {
        if (m_owner)
            extra = static_cast<float>(m_owner->getPingMs()) *
                    static_cast<float>(*pingFactorVar) * 0.001f;
        if (m_ammo)
            extra += m_ammo->getBusyTimeLeft();
        if (m_fire)
            extra += m_fire->getBusyTimeLeft();
    }
    // A latency beyond reason (or not a number) counts as none.
    const float scaled = extra * 30.0f;
    // The wait is the longer of the fixed ticks and the latency. A ping of 110 ms with factor 2
    // gives 0.22 s; with 2.5 s of busy time left that is 2.72 s or 81 whole ticks, which beats the
    // default of 15.
    const int latencyTicks = scaled > 0.0f && scaled < 1.0e6f ? static_cast<int>(scaled) : 0;
    const unsigned now = core::getTick();
    const unsigned wait = static_cast<unsigned>(std::max(ticks, latencyTicks));
    m_holdOffUntil = std::max(m_holdOffUntil, now + wait);
    // A wait of more than 300 ticks, ten seconds, falls back to the fixed setting so that restored
    // states are not kept out for long.
    if (m_holdOffUntil - now > 300)
        m_holdOffUntil = now + static_cast<unsigned>(ticks);
}

} // namespace game

namespace game {

// --- input -----------------------------------------------------------------------------------------

void GenericFireArm::handleEvent(int event, int a, int b)
{
    if (b != 0)
        return;
    if (event == ECEInputDown && m_fire && m_fire->ignoresRawInput())
        return;
    if (!m_selected)
        return;
    (void)a;
    // The sender travels as a number: the owning player acts for it.
    world::IPlayer* player = getOwner(false);
    if (event == ECEInputDown && player) {
        const int input = player->getCurrentInput();
        // A raw input-down passes through the counter of its own input, which turns it into the
        // action to handle. An input outside the three goes on unchanged.
        for (int i = 0; i < 3; ++i)
            if (kFireArmInputs[i] == input)
                event = m_inputCounters[i].filter(event);
    }
    if (event == ECEPressed && m_fire && m_fire->pressCountsAsHeld() && m_fire->getFireState() == 2)
        event = ECEHeld;
    handleAction(event, player);
}

void GenericFireArm::setActiveInput(int input)
{
    // Inputs that belong to neither trigger leave the selected one as it is.
    if (!m_fire || (input != m_fire->getPrimaryInput() && input != m_fire->getAltInput()))
        return;
    const bool alternative = input == m_fire->getAltInput();
    IWeaponComponent* order[] = {m_fire, m_ammo, m_sound, m_target, m_animation};
    for (IWeaponComponent* component : order)
        if (component)
            component->onFireInputSelected(alternative);
    if (world::IRadioEvents* r = radio())
        r->onWeaponInputChanged();
}

void GenericFireArm::handleAction(int action, world::IPlayer* player)
{
    // These actions go straight to the base class: they neither wake the weapon nor pass the
    // vehicle's claim or the busy test.
    if (action >= 44 && action <= 53) {
        AnimatedBundle::handleEvent(action, 0, 0);
        return;
    }
    if (action == ECENone)
        return;
    const int input = player ? player->getCurrentInput() : kFireArmNoInput;
    if (input != kFireArmNoInput && vehicleClaimsInput(player, input))
        return;
    // The force flags make any input count as that trigger, so a single action can be primary and
    // alternative at once.
    const bool primary = m_fire && (input == m_fire->getPrimaryInput() || m_forcePrimaryInput);
    const bool alternative = m_fire && (input == m_fire->getAltInput() || m_forceAltInput);
    // The muzzle check casts several rays: it runs at most once per action.
    int obstructed = -1;
    auto blocked = [&] {
        // The value is -1 while unchecked, then 0 for clear or 1 for blocked. Templates that do
        // not ask for the check cast no rays.
        if (obstructed < 0)
            obstructed = m_template->getCheckObstruction() && isObstructed() ? 1 : 0;
        return obstructed == 1;
    };
    // A blocked muzzle turns a press or hold into a release.
    if (primary && (action == ECEPressed || action == ECEHeld) && blocked())
        action = ECEReleased;
    // Comes after the muzzle test, so a blocked press, by now a release, does not start a weapon
    // change.
    if (primary && action == ECEPressed && switchToTitanWeapon(player))
        return;

    // Any action that gets this far wakes a resting weapon and gives it a new ten seconds.
    updateFlags(world::OFHasUpdate, 0);
    m_idleTimer = kFireArmIdleSeconds;
    const unsigned now = core::getTick();
    if ((action == ECEPressed || action == ECEHeld) && m_fire)
        m_fire->noteInput(input, now);
    const bool zoomAllows = m_zoom && m_zoom->allowsFireWhileZoomed();

    bool busy = false;
    if (isBusy(nullptr, false)) {
        const bool overheated = isOverheated();
        // A release must still choose the active trigger on a busy weapon; otherwise the
        // components would stay on the input that was just let go.
        if (m_fire && (action == ECEReleased || overheated))
            setActiveInput(input);
        // A press on a weapon without any ammunition to load clicks.
        if (m_fire && input == m_fire->getPrimaryInput() && action == ECEPressed && m_ammo &&
            m_ammo->getMaxMagazines() == -1)
            if (world::IRadioEvents* r = radio())
                r->onWeaponEmptyClick();
        const bool pressOrHold = action == ECEPressed || action == ECEHeld;
        // A busy weapon goes on only for a press or hold, and only where zooming is permitted
        // meanwhile. The busy flag then keeps the triggers out below, while the zoom step still
        // runs.
        if (!pressOrHold || !((m_template->getAllowZoomOnHeat() && overheated) || zoomAllows))
            return;
        busy = true;
    }
    switch (action) {
    case 3:
        if (m_deviation)
            m_deviation->setValue(0.0f);
        setZoomLevelDirect(0);
        break;
    case ECEPressed:
    case ECEHeld:
        if (!busy) {
            m_primaryFireHeld = true;
            const bool held = action == ECEHeld;
            if (primary && tryFire(held, false, blocked())) {
                fire(m_fire->getFireState(), false);
                // What the shot launched may now stand before the muzzle.
                obstructed = -1;
            }
            // Asked after the primary trigger, and the state is read again, since the shot above
            // may have changed it.
            if (alternative && tryFire(held, true, blocked()))
                fire(m_fire->getFireState(), false);
        }
        if (m_zoom && m_zoom->acceptsZoomInput() && input == m_zoom->getZoomInput())
            stepZoom(action);
        extendHoldOff(false);
        break;
    case 11:
        // A fire-rate switch: the animation and sound follow the new mode.
        if (m_fire && m_fire->nextFireRate()) {
            if (m_animation)
                m_animation->onFireRateChanged(m_fire->getFireRate());
            if (m_sound)
                m_sound->onFireRateChanged(m_fire->getFireRate());
        }
        extendHoldOff(false);
        break;
    case 27:
        if (m_fire)
            m_fire->onShotInterrupted();
        break;
    case 28:
        if (m_zoom)
            m_zoom->handleZoomAction(action);
        break;
    case 12:
    case 66:
        extendHoldOff(false);
        break;
    case 10:
        // Action 10 starts a reload only if ammunition state 2 is not already in force and each
        // component agrees. The hold-off with latency is extended even when the reload is refused.
        if (m_ammo && m_ammo->getAmmoState() != 2 && canReload(1))
            startReload();
        extendHoldOff(true);
        break;
    case ECEReleased:
        m_primaryFireHeld = false;
        setActiveInput(input);
        extendHoldOff(false);
        break;
    default:
        break;
    }
    // The base class gets the action as changed above, so a press before a blocked muzzle arrives
    // there as a release.
    AnimatedBundle::handleEvent(action, 0, 0);
}

bool GenericFireArm::vehicleClaimsInput(world::IPlayer* player, int input)
{
    world::IObject* vehicle = player ? player->getVehicle() : nullptr;
    if (world::templateClassOf(vehicle) != world::kClassIdPlayerControlTemplate)
        return false;
    auto* control = static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::kIdPlayerControlObject));
    // An input the vehicle uses to toggle its special weapon is left to the vehicle, and
    // handleAction drops it for this weapon.
    return control && control->isSpecialToggleWeaponInput(input);
}

bool GenericFireArm::isObstructed()
{
    world::IObjectManager* objects = world::g_objectManager;
    if (!m_owner || !objects)
        return false;
    // The transform's rows are read as right, up and forward. Without a fire component the
    // identity is used, which places the test at the world origin and not at the weapon.
    const math::Mat4 muzzle = m_fire ? m_fire->getFireTransform() : math::Mat4::identity();
    const math::Vec3 right = muzzle.getRow(0);
    const math::Vec3 up = muzzle.getRow(1);
    const math::Vec3 forward = muzzle.getRow(2);
    const float nearDistance = m_template->getObstructionNear();
    const float radius = m_template->getObstructionRadius();
    const math::Vec3 start = muzzle.getTranslation() + forward * nearDistance;
    const math::Vec3 delta = forward * (m_template->getObstructionFar() - nearDistance);
    // Bad numbers count as unobstructed and never reach the ray cast.
    if (!math::isFiniteVector(start) || !math::isFiniteVector(delta) || !math::isFiniteVector(right) ||
        !math::isFiniteVector(up) || !std::isfinite(radius))
        return false;
    world::IObject* controlled = m_owner->getVehicle();
    // The whole tree of what the owner controls is left out, so his own body, vehicle and this
    // weapon do not block the muzzle.
    world::ExcludeTreeFilter filter(controlled ? world::getRoot(controlled) : nullptr, false, world::OFHasCollision);
    auto hits = [&](const math::Vec3& from) {
        world::IObject* object = nullptr;
        math::Vec3 point, normal;
        return objects->rayCast(&object, &point, &normal, nullptr, from, delta, &filter, true, 0, false, 0, false);
    };
    if (hits(start))
        return true;
    // Four more rays around the first, one at each corner of the radius.
    const float corners[4][2] = {{radius, radius}, {-radius, radius}, {-radius, -radius}, {radius, -radius}};
    // The centre ray is cast first and the first hit ends the test, so it costs one to five rays.
    // The corners lie further out than the radius itself: with 0.1 they are about 0.14 from the
    // centre.
    for (const auto& corner : corners)
        if (hits(start + right * corner[0] + up * corner[1]))
            return true;
    return false;
}

bool GenericFireArm::switchToTitanWeapon(world::IPlayer* player)
{
    const std::string& name = m_template->getIfTitanChangeToWeapon();
    world::IWorldTitans* titans = world::getWorldTitans();
    if (name.empty() || !m_fire || !player || !titans)
        return false;
    world::IObject* firstTitan = titans->getTitan(1);
    world::IObject* controlled = player->getVehicle();
    if (!firstTitan || !controlled)
        return false;
    auto flat = [](world::IObject* object) {
        math::Vec3 at = object->getAbsolutePosition();
        // Height is taken out, so the distance is measured over the ground.
        at.y = 0.0f;
        return at;
    };
    const math::Vec3 at = flat(controlled);
    const float reach = m_template->getTitanChangeDistance();
    // Squared lengths are compared to save the root: a reach of 30 tests against 900, and a titan
    // exactly at that distance is not near.
    const float reachSq = reach * reach;
    // A missing titan is nowhere, not at the origin.
    auto near = [&](world::IObject* titan) { return titan && (at - flat(titan)).lengthSquared() < reachSq; };
    if (!near(firstTitan) && !near(titans->getTitan(2)))
        return false;
    auto* control = static_cast<world::IPlayerControlObject*>(controlled->queryInterface(world::kIdPlayerControlObject));
    if (!control)
        return false;
    // Content may name the weapon itself, or two weapons each other: a
    // change never starts another one.
    if (m_changingToTitanWeapon)
        return false;
    for (world::IObject* item : control->getAllWeapons()) {
        IFireArm* weapon = asFireArm(item);
        world::IObjectTemplate* itemTemplate = item ? item->getTemplate() : nullptr;
        if (!weapon || item == this || !itemTemplate || !core::equalsNoCase(itemTemplate->getName(), name))
            continue;
        // The new weapon must be selected before it gets the event, because handleEvent ignores an
        // unselected one.
        weapon->select();
        player->setCurrentInput(kFireArmAltInput);
        // The new weapon takes the press as its own alternative input,
        // marked as part of this change so it starts none of its own.
        auto* next = dynamic_cast<GenericFireArm*>(weapon);
        m_changingToTitanWeapon = true;
        // The other weapon's mark is put back to what it was and not simply cleared, so an outer
        // change in progress keeps its own mark.
        const bool nextWasChanging = next && next->m_changingToTitanWeapon;
        if (next)
            next->m_changingToTitanWeapon = true;
        item->handleEvent(ECEInputDown, 0, 0);
        if (next)
            next->m_changingToTitanWeapon = nextWasChanging;
        m_changingToTitanWeapon = false;
        return true;
    }
    return false;
}

bool GenericFireArm::tryFire(bool held, bool alternative)
{
    // For callers without a stored result; this form casts its own muzzle rays on each call.
    return tryFire(held, alternative, m_fire && m_template->getCheckObstruction() && isObstructed());
}

bool GenericFireArm::tryFire(bool held, bool alternative, bool obstructed)
{
    if (!m_fire || obstructed)
        return false;
    bool allowed = true;
    // The ammunition hears the input even if the fire component turns out to need none. A refusal
    // counts only when rounds are needed.
    if (m_ammo && !m_ammo->onFireInput(held, alternative) && m_fire->needsAmmo(alternative ? 1 : 0)) {
        setActiveInput(alternative ? m_fire->getAltInput() : m_fire->getPrimaryInput());
        if (world::IRadioEvents* r = radio())
            r->onWeaponDryFire(!held);
        // The components below still get the input on an empty weapon, so they can react to the
        // trigger, but the result stays false and nothing is launched.
        allowed = false;
    }
    IWeaponComponent* order[] = {m_fire, m_zoom, m_target, m_animation};
    for (IWeaponComponent* component : order)
        if (component && !component->onFireInput(held, alternative))
            return false;
    // A soldier that cannot use his weapon now makes no trigger call.
    world::ISoldier* soldier = world::asSoldier(getParent());
    if (!soldier || soldier->acceptsFiring())
        if (world::IRadioEvents* r = radio())
            r->onWeaponTrigger(!held);
    return allowed;
}

void GenericFireArm::stepZoom(int action)
{
    if (!m_zoom)
        return;
    const int before = m_zoom->getZoomLevel();
    m_zoom->handleZoomAction(action);
    // The cue plays only if the level really changed, so a step refused by the zoom component is
    // silent.
    if (m_zoom->getZoomLevel() != before && m_sound)
        m_sound->playZoomCue();
    resetWeaponComponent();
}

void GenericFireArm::setZoomLevel(int level)
{
    if (!m_zoom || m_zoom->getZoomLevel() == level)
        return;
    m_zoom->setZoomLevel(level);
    if (m_sound)
        m_sound->playZoomCue();
}

bool GenericFireArm::canReloadWithoutAmmo()
{
    // The ammunition is left out on purpose: update uses this for automatic reloads, where the
    // ammunition itself made the request.
    IWeaponComponent* order[] = {m_fire, m_zoom, m_target};
    for (IWeaponComponent* component : order)
        if (component && !component->allowReload(0))
            return false;
    return true;
}

bool GenericFireArm::canReload(int request)
{
    if (!m_ammo || !canReloadWithoutAmmo())
        return false;
    if (m_ammo->allowReload(request))
        return true;
    // A refused reload still shows the animation the current ammunition state.
    if (m_animation)
        m_animation->onAmmoStateChanged(m_ammo->getAmmoState());
    return false;
}

void GenericFireArm::startReload()
{
    if (!m_ammo)
        return;
    m_ammo->startReload();
    // Read after the reload has started, so the others are told the new state. The ammunition is
    // not in the list because it made the change itself.
    const int state = m_ammo->getAmmoState();
    IWeaponComponent* told[] = {m_fire, m_zoom, m_sound, m_animation, m_target};
    for (IWeaponComponent* component : told)
        if (component)
            component->onAmmoStateChanged(state);
    resetWeaponComponent();
}

void GenericFireArm::fire(int state, bool automatic)
{
    // The loaded rounds are read before the launch, since onFired lets the ammunition use them up
    // and the sound needs the count from before. Here -1 means there is no ammunition component.
    const int loadedBefore = m_ammo ? m_ammo->getMagazineRounds(0) : -1;
    const int rounds = m_fire ? m_fire->launch(automatic, -1) : 0;
    // The state passed on is the one from before the launch. Comparing it with the component's
    // state now is how the reports tell a first shot from a follow-up.
    reportShotObjects(state, rounds);
    onFired(state, rounds, loadedBefore);
    // A noisy weapon's shot is heard by the triggers that listen for shots;
    // the follow-up shots of a burst or automatic fire are not reported.
    if (!automatic && rounds > 0 && m_sound && m_sound->isNoisy())
        if (TriggerManager* triggers = g_triggerManager)
            triggers->notifyTriggers(TEKWeaponFired, this);
}

void GenericFireArm::reportShotObjects(int state, int rounds)
{
    if (!m_fire || m_fire->getFireState() != 4)
        return;
    const int count = m_fire->getShotObjectCount();
    // The last objects of a launch, as many as the remaining batch, are trailing. With 8 objects
    // and 7 remaining the first trailing index is 1, so object 0 leads and 1 to 7 trail.
    const int firstTrailing = count - m_fire->getRemainingBatch();
    for (int index = 0; index < count; ++index) {
        ShotRecord shot;
        shot.roundsUsed = rounds;
        shot.launchedObject = m_fire->getShotObject(index);
        shot.index = index;
        shot.burstCount = m_fire->getBurstCount();
        shot.trailing = index >= firstTrailing;
        shot.fireRate = m_fire->getFireRate();
        shot.lateEntry = state >= 3;
        shot.strength = m_throwStrengthSet ? m_throwStrength : 1.0f;
        shot.shotLineStart = m_fire->getShotLineStart();
        shot.shotLineEnd = m_fire->getShotLineEnd();
        reportLaunchedObject(shot);
    }
}

void GenericFireArm::reportLaunchedObject(const ShotRecord& shot)
{
    // Deviation hears of each object, trailing ones too. If it was not updated with real input
    // yet, it is first updated with an empty frame so that the launch has values to work on.
    if (m_deviation) {
        if (!m_deviation->isDeviationUpdated())
            m_deviation->updateDeviation(io::PlayerInputFrame(), false, m_fire && m_fire->getFireState() != 0);
        m_deviation->onProjectileLaunched(shot);
    }
    // Only the leading object of a batch counts its hits as a shot's.
    if (IProjectile* projectile = asProjectile(shot.launchedObject))
        projectile->setCountsHits(!shot.trailing);
    // Recoil, target, zoom and the AI follow only leading objects, so a batch with one leading
    // object kicks the weapon once.
    if (shot.trailing)
        return;
    if (m_recoil)
        m_recoil->onProjectileLaunched(shot);
    if (m_target)
        m_target->onProjectileLaunched(shot);
    if (m_zoom)
        m_zoom->onProjectileLaunched(shot);
    reportProjectileToAI(shot.launchedObject, nullptr, 0);
}

void GenericFireArm::receivePlayerInput(const io::PlayerInputFrame& input, bool jumpOrLie)
{
    if (m_fire)
        m_fire->handleInput(input, 0);
    if (m_deviation)
        m_deviation->updateDeviation(input, jumpOrLie, m_fire && m_fire->getFireState() != 0);
}

float GenericFireArm::getStrikeDelay()
{
    return m_fire ? m_fire->getStrikeDelay() : 0.0f;
}

int GenericFireArm::getLaunchPointCount()
{
    return m_fire ? m_fire->getLaunchPointCount() : 0;
}

math::Vec3 GenericFireArm::getLaunchPoint(const math::Vec3& target, int index)
{
    // Without a deviation component the target is returned unchanged.
    return m_deviation ? m_deviation->getTargetPoint(target, index) : target;
}

void GenericFireArm::setLaunchDirection(const math::Vec3& direction, int index)
{
    if (m_deviation)
        m_deviation->setTargetDirection(direction, index);
}

void GenericFireArm::applyGunSway(io::PlayerInputFrame& input, float dt)
{
    if (m_sway)
        m_sway->updateSway(input, dt);
}

void GenericFireArm::onFired(int state, int roundsFired, int loadedBefore)
{
    const int fireState = m_fire ? m_fire->getFireState() : 0;
    const bool launched = fireState == 4;
    if (launched) {
        if (world::IRadioEvents* r = radio())
            r->onWeaponShot();
        addFiringHeat();
        // The owner's score counts the leading objects of the launch.
        if (world::IPlayer* owner = getOwner(false)) {
            // Counts as in reportShotObjects: 8 objects with 7 remaining add one shot to the
            // score.
            const int leading = m_fire->getShotObjectCount() - m_fire->getRemainingBatch();
            if (leading > 0)
                owner->countShot(m_template->getTemplateId(), leading);
        }
    }
    // The ammunition is told in states 2 to 4, so also before anything has been launched; the
    // rounds passed may then be 0.
    if (fireState >= 2 && fireState <= 4 && m_ammo)
        m_ammo->onFired(state, roundsFired);
    // The animation is told on reaching state 3, or on a launch that did not come from state 3. A
    // shot that passes through 3 and then 4 is thus reported once.
    if (m_animation && (fireState == 3 || (launched && state != 3))) {
        m_animation->setRoundsInMagazine(m_ammo ? m_ammo->getMagazineRounds(0) : 0);
        m_animation->onFired(state, roundsFired);
    }
    // A first shot that used no rounds still sounds, and is reported as one round. Later calls
    // without rounds stay silent.
    const bool firstShot = state == 0 && (fireState == 2 || fireState == 4);
    if (m_sound && (roundsFired > 0 || firstShot))
        reportShotSound(fireState, roundsFired > 0 ? roundsFired : 1, loadedBefore);
}

void GenericFireArm::reportShotSound(int fireState, int rounds, int loadedBefore)
{
    ShotRecord shot;
    shot.roundsUsed = rounds;
    shot.burstCount = m_fire ? m_fire->getBurstCount() : 0;
    shot.fireRate = m_fire ? m_fire->getFireRate() : 0;
    shot.stateFlag = fireState == 2;
    // One round a shot, a burst's worth, or a magazine's worth in
    // automatic fire; never more than the loaded magazine held.
    int count = 1;
    // Rate 1 can only come from a fire component, since a missing one gives 0 above, so the
    // pointer needs no test here.
    if (shot.fireRate == 1)
        count = m_fire->getBurstSize();
    else if (shot.fireRate == 2)
        count = m_ammo ? m_ammo->getMagazineSize() : 1;
    // A count of -1 means no ammunition component and sets no limit. In automatic fire a magazine
    // size of 30 with 12 rounds loaded gives 12.
    if (loadedBefore >= 0)
        count = std::min(count, loadedBefore);
    const int cap = m_sound->getMaxSoundsPerBurst();
    // A negative cap means no limit. With a cap of 5, a burst count of 5 or more makes no further
    // sound report, and below that the 12 rounds are cut to 5.
    if (cap >= 0) {
        if (shot.burstCount >= cap)
            return;
        count = std::min(count, cap);
    }
    shot.soundRoundCount = count;
    m_sound->onProjectileLaunched(shot);
}

} // namespace game
