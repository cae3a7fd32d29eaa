/*
 * Answers questions about one weapon from two sources: a WeaponTemplate that several weapons can
 * share, and the live state of the weapon's own firearm. Starting the information binds the
 * firearm, and the first suitable weapon also copies its projectile, ammo, slot and input values
 * into the template for the rest to use. Until a firearm is bound, the queries that need it fall
 * back to neutral results such as 0, false or -1. Handles to the AI library's records are made on
 * demand, kept per index and given back on destruction. Changes that cached readers must notice
 * are reported through WeaponChangeCount.
 */
#include "AI/AIInterface/QVKnowledge/AIWeaponInformation.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITemplate.h"
#include "AI/AIInterface/AITemplatePlugInFills.h"
#include "AI/AIInterface/QVKnowledge/AIObject.h"
#include "AI/AIInterface/QVKnowledge/AIObjectWorldQueries.h"
#include "AI/AIInterface/QVKnowledge/AIUnitInformation.h"
#include "AI/AIInterface/WeaponChangeCount.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "AI/Interface/IAIInformationCourier.h"
#include "AI/Interface/IInformationFactory.h"
#include "AI/Interface/IQVTimer.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"
#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Weapons/WeaponComponentIds.h"
#include "Game/Objects/Weapons/WeaponRuntimeComponents.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace ai {

namespace {

bool validHandleIndex(int index)
{
    // The handle methods test their index here before touching m_handles, so a bad index yields -1
    // or does nothing.
    return index >= 0 && index < kWeaponInformationHandles;
}

double aiTime()
{
    auto* timer = AIInterfaceCache::get<IQVTimer>(AIInterfaceCache::IQVTimer);
    return timer ? timer->getGameTime() : 0.0;
}

bool strengthsOfWeapon(world::IObject* weapon, WeaponStrengths& out)
{
    // On false, out has not been written to, so the caller must check the result before using it.
    IAIWeaponInformation* info = AIWeaponInformation::of(weapon);
    if (!info)
        return false;
    out.strategicStrength = info->getWeaponValueA();
    const float* strengths = info->getBattleStrengths();
    // The values are copied out of the template's own array, which must hold at least
    // CSTNumberOfTypes entries.
    for (int i = 0; i < CSTNumberOfTypes; ++i)
        out.battleStrength[i] = strengths[i];
    return true;
}

// A replenishing component's radius as the whole metres the AI reads; a
// negative, non-finite or absurd radius from content never overflows.
int replenishReach(float radius)
{
    // Written as a negated comparison so that NaN, which fails every comparison, also ends up
    // here.
    if (!(radius > 0.0f))
        return 0;
    // The cap comes before the cast because converting a float beyond int's range is undefined. A
    // radius of 7.9 gives 7, and infinity gives 100000.
    return static_cast<int>(std::min(radius, 100000.0f));
}

} // namespace

AIWeaponInformation::AIWeaponInformation(WeaponTemplate* weaponTemplate) : m_template(weaponTemplate) {}

// Whoever keeps this information (an Armament's slots) must read again.
// The AI's records made for it go with it: a record left behind would
// answer from a weapon that no longer exists.
AIWeaponInformation::~AIWeaponInformation()
{
    releaseInformationHandles();
    WeaponChangeCount::note();
}

void AIWeaponInformation::setObject(world::IObject* object)
{
    m_weapon = object;
    // Counted on every call, even when the object is the same as before.
    WeaponChangeCount::note();
}

void AIWeaponInformation::setAlternateSelect(bool value)
{
    // Only a real change is counted, so setting the same value again does not make readers fetch
    // everything anew.
    if (value != m_alternateSelect)
        WeaponChangeCount::note();
    m_alternateSelect = value;
}

AIWeaponInformation* AIWeaponInformation::create(WeaponTemplate* weaponTemplate)
{
    // The template getters use m_template without a test, so an information must not be made
    // without one.
    return weaponTemplate ? new AIWeaponInformation(weaponTemplate) : nullptr;
}

void AIWeaponInformation::registerStrengthLookup()
{
    AIUnitInformation::setWeaponStrengthLookup(&strengthsOfWeapon);
}

void* AIWeaponInformation::queryInterface(int interfaceId)
{
    // The three ids share one answer. The cast to the interface fixes which base address the void
    // pointer carries, so callers must cast it back to that same type. No reference is added here.
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdAIWeaponInformation ||
        interfaceId == world::kIdObjectExtension)
        return static_cast<IAIWeaponInformation*>(this);
    return nullptr;
}

void AIWeaponInformation::initialize(world::IObject* weaponObject)
{
    // 1.
    m_fireArm = game::asFireArm(weaponObject);
    // An object already given through setObject is kept; the weapon passed in only fills the gap.
    if (!m_weapon)
        m_weapon = weaponObject;
    // The firearm and weapon stay bound even when filling is skipped. While aiGameFlag holds, the
    // template is left as it is, and a later weapon can still fill it.
    if (!m_fireArm || m_template->filledFromWeapon || aiGameFlag())
        return;
    fillTemplate(weaponObject);
}

// Collects everything in a local value set and hands it to the template in one call at the end. It
// uses m_fireArm without a test, so initialize must have found a firearm first.
void AIWeaponInformation::fillTemplate(world::IObject* weaponObject)
{
    WeaponTemplate::WeaponValues v;
    // 2. The projectile's drag, gravity and value A.
    world::IObjectTemplate* projectile = m_fireArm->getProjectileTemplate();
    auto* simple = projectile && projectile->castToClass(world::kClassIdSimpleObjectTemplate)
                       ? static_cast<world::SimpleObjectTemplate*>(projectile)
                       : nullptr;
    if (simple) {
        const float p = simple->m_drag;
        v.valueD = p;
        const int type = simple->getPhysicsType();
        // Types 1 and 2 scale the drag by mass: drag 2 and mass 4 give 2 / 4 * 0.03141593, about
        // 0.0157. The mass test avoids a division by zero and leaves the raw drag. Type 3 replaces
        // any non-zero drag with a flat 0.3.
        if ((type == 1 || type == 2) && simple->m_mass != 0.0f)
            v.valueD = p / simple->m_mass * 0.03141593f;
        else if (type == 3 && p != 0.0f)
            v.valueD = 0.3f;
        v.valueF = simple->m_gravityModifier;
        v.valueA = simple->m_material;
    } else {
        // Without a simple object template for the projectile, neutral values are used: no drag,
        // an unscaled gravity modifier and -1 for the material.
        v.valueD = 0.0f;
        v.valueF = 1.0f;
        v.valueA = -1;
    }
    // 3. The ammo replenish value: the reach of a replenishing component in
    // whole metres (the plans that heal, resupply or revive stop within half
    // of it). A radius from content that is negative or not finite reads 0.
    if (world::IObjectTemplate* t = weaponObject->getTemplate())
        if (world::ITemplateComponent* ammo = t->getComponent(game::kFamilyIdAmmoComp))
            if (auto* replenishing = static_cast<game::ReplenishingAmmoComp*>(
                    ammo->castToClass(game::ReplenishingAmmoComp::kClassId)))
                v.ammoReplenishValue = replenishReach(replenishing->getAbilityRadius());
    // 4.
    v.valueC = m_fireArm->getMagazineRounds(0);
    // These counts are a snapshot of the filling weapon; firearmQuery35 and getTotalAmmo ask the
    // firearm for the current ones.
    v.valueB = m_fireArm->getTotalRounds();
    v.valueE = m_fireArm->getVelocity();
    v.fireInput = m_fireArm->getPrimaryFireInput();
    // 5. Item slots.
    if (auto* item = static_cast<world::IItem*>(weaponObject->queryInterface(world::kIdItem))) {
        v.alternateSelectSlot = m_fireArm->getAltItemIndex();
        v.selectSlot = item->getItemIndex();
    } else {
        // Both slots read -1 for a weapon that is no item, even though the firearm could supply
        // the alternate one.
        v.alternateSelectSlot = -1;
        v.selectSlot = -1;
    }
    // 6.
    const int kind = m_fireArm->getTargetValue85();
    // Kinds outside 1 to 4 collapse to 0, so 4 stays 4 while 5 and -1 both become 0.
    v.valueJ = kind >= 1 && kind <= 4 ? kind : 0;
    // 7. Zoom and fire component inputs.
    v.zoomInput = io::PINone;
    if (auto* zoom = static_cast<game::IZoomComp*>(weaponObject->getExtension(game::kIdZoomComp, game::kIdZoomComp)))
        if (zoom->acceptsZoomInput())
            v.zoomInput = zoom->getZoomInput();
    // The fire component's second input beside the fire input above: its
    // alternate input (a charge weapon's switch to its detonator and back).
    v.fireComponentInput = io::PINone;
    if (auto* fire = static_cast<game::IFireComp*>(weaponObject->getExtension(game::kIdFireComp, game::kIdFireComp)))
        v.fireComponentInput = fire->getAltInput();
    // 8.
    m_template->fillFromWeapon(v);
}

int AIWeaponInformation::getInformationHandle(int index, int kind)
{
    if (!validHandleIndex(index))
        return -1;
    // -1 marks an index with no record yet. An existing handle is returned without asking whether
    // its record is still valid; refreshInformationHandle does that check.
    if (m_handles[index] == -1)
        return createInformationHandle(index, kind);
    return m_handles[index];
}

int AIWeaponInformation::refreshInformationHandle(double, float, int index, int kind)
{
    if (!validHandleIndex(index))
        return -1;
    auto* factory = AIInterfaceCache::get<IInformationFactory>(AIInterfaceCache::IInformationFactory);
    // Without the factory nothing can be checked or made, so the stored handle is returned as it
    // is, possibly -1.
    if (!factory)
        return m_handles[index];
    if (m_handles[index] != -1 && factory->isWeaponInformationValid(m_handles[index]))
        return m_handles[index];
    // The old handle, stale or -1, goes to the factory and its answer replaces it. The last
    // argument is true only when index and kind are equal, as with 1 and 1.
    m_handles[index] =
        factory->createWeaponInformation(m_handles[index], static_cast<IAIWeaponInformation*>(this), index == kind);
    return m_handles[index];
}

int AIWeaponInformation::createInformationHandle(int index, int kind)
{
    // Goes through the refresh, so a record that is still valid is reused rather than made twice.
    return refreshInformationHandle(aiTime(), 0.0f, index, kind);
}

void AIWeaponInformation::releaseInformationHandle(int index)
{
    if (!validHandleIndex(index) || m_handles[index] == -1)
        return;
    auto* courier = AIInterfaceCache::get<IAIInformationCourier>(AIInterfaceCache::IAIInformationCourier);
    // The courier may no longer know the record, so it is asked before the release.
    if (courier && courier->getWeaponInformation(m_handles[index]))
        courier->releaseWeaponInformation(m_handles[index]);
    // Cleared even when there is no courier, so that no later call uses the old handle and a
    // second release does nothing.
    m_handles[index] = -1;
}

void AIWeaponInformation::releaseInformationHandles()
{
    for (int i = 0; i < kWeaponInformationHandles; ++i)
        releaseInformationHandle(i);
}

math::Mat4 AIWeaponInformation::getAimTransform()
{
    return m_weapon ? m_weapon->getAbsoluteTransformation() : math::Mat4();
}

math::Vec3 AIWeaponInformation::getAimPosition()
{
    return getAimTransform().getTranslation();
}

math::Mat4 AIWeaponInformation::getFireData()
{
    return m_fireArm ? m_fireArm->getMuzzleTransform() : math::Mat4();
}

int AIWeaponInformation::getActivateInput()
{
    // The alternate select flag belongs to this weapon, while both inputs come from the shared
    // template.
    return m_alternateSelect ? static_cast<int>(m_template->alternateSelectInput) : m_template->weaponActivate.value;
}

int AIWeaponInformation::getFireInput() { return m_template->weaponFire.value; }
int AIWeaponInformation::getZoomInput() { return m_template->zoomInput; }
int AIWeaponInformation::getFireComponentInput() { return m_template->fireComponentInput; }
// Depends only on a non-zero zoom level; ammo and heat play no part.
bool AIWeaponInformation::isReady() { return m_fireArm && m_fireArm->getZoomLevel() != 0; }
int AIWeaponInformation::firearmQuery96() { return m_fireArm ? m_fireArm->getFireValue96() : 0; }
float AIWeaponInformation::getProjectileDrag() { return m_template->weaponValueD; }
float AIWeaponInformation::getProjectileGravityModifier() { return m_template->weaponValueF; }
float AIWeaponInformation::getProjectileVelocity() { return m_template->weaponValueE; }
float AIWeaponInformation::getMinRange() { return m_template->minRange; }
float AIWeaponInformation::getMaxRange() { return m_template->maxRange; }
float AIWeaponInformation::getOptimalRangePercentage() { return m_template->optimalRangePercentage; }
int AIWeaponInformation::getFiringPose() { return m_template->firingPose; }
float AIWeaponInformation::getAllowedDeviation() { return m_template->allowedDeviation; }
bool AIWeaponInformation::firesThroughTransparent() { return m_template->firesThroughTransparent; }
bool AIWeaponInformation::isEmpWeapon() { return m_template->isEmpWeapon; }
bool AIWeaponInformation::explodesOnImpact() { return m_template->explodesOnImpact; }
// The pointer leads into the template's own array, so it must not be used after the template is
// gone.
const float* AIWeaponInformation::getBattleStrengths() { return m_template->battleStrength; }

float AIWeaponInformation::getStrength(int index)
{
    return index >= 0 && index < WeaponTemplate::kBattleStrengthCount ? m_template->battleStrength[index] : 0.0f;
}

float AIWeaponInformation::getExplosionRadius() { return m_template->explosionRadius; }
bool AIWeaponInformation::isThrown() { return m_template->isThrown; }
bool AIWeaponInformation::getShouldRearm() { return m_template->shouldRearm; }
// Writes to the shared template, so the change shows for each weapon that uses it.
void AIWeaponInformation::setShouldRearm(bool value) { m_template->shouldRearm = value; }
bool AIWeaponInformation::isAntiAirWeapon() { return m_template->isAntiAirWeapon; }
void AIWeaponInformation::setAntiAirWeapon(bool value) { m_template->isAntiAirWeapon = value; }
int AIWeaponInformation::getFireRate() { return m_template->fireRate; }
int AIWeaponInformation::firearmQuery35() { return m_fireArm ? m_fireArm->getTotalRounds() : 0; }

int AIWeaponInformation::getTotalAmmo()
{
    if (!m_fireArm)
        return 0;
    int total = 0;
    const int count = m_fireArm->getMagazineCount();
    // Adds up the live magazines: 30, 30 and 12 rounds give 72.
    for (int i = 0; i < count; ++i)
        total += m_fireArm->getMagazineRounds(i);
    return total;
}

int AIWeaponInformation::firearmQuery41(int index) { return m_fireArm ? m_fireArm->getMagazineRounds(index) : 0; }
int AIWeaponInformation::getWeaponValueB() { return m_template->weaponValueB; }
int AIWeaponInformation::getWeaponValueC() { return m_template->weaponValueC; }

int AIWeaponInformation::getMagazineValue()
{
    // A negative round total is reported as -1, just like a missing firearm, so it stays distinct
    // from a magazine count of 0.
    if (!m_fireArm || m_fireArm->getTotalRounds() < 0)
        return -1;
    return m_fireArm->getMaxMagazines();
}

bool AIWeaponInformation::getWeaponStatus() { return m_fireArm && m_fireArm->getAmmoFlag51(); }
float AIWeaponInformation::firearmQuery49() { return m_fireArm ? m_fireArm->getAmmoFloat49() : 0.0f; }

bool AIWeaponInformation::addAmmo(float fraction, float value)
{
    if (!m_fireArm)
        return false;
    // The first factor is widened before multiplying, so the whole product is formed in double and
    // cannot overflow an int.
    const double product = static_cast<double>(m_fireArm->getMaxMagazines()) * m_fireArm->getMagazineSize() * fraction;
    // A product that is no number or out of range adds nothing.
    if (!std::isfinite(product) || product < -2147483648.0 || product >= 2147483648.0)
        return false;
    // The fraction is of a full load, rounded down: 5 magazines of 30 at 0.25 make 37.5, so 37
    // rounds. A result below one round, such as 0.75, becomes 0 and returns false.
    const int rounds = static_cast<int>(std::floor(product));
    if (rounds == 0)
        return false;
    m_fireArm->getAmmoValue33(static_cast<float>(rounds), 0.0f, 1.0f, value);
    return true;
}

void AIWeaponInformation::firearmQuery54(int value)
{
    if (m_fireArm)
        m_fireArm->deactivateAmmo(value);
}

int AIWeaponInformation::getWeaponType() { return m_template->weaponType; }
int AIWeaponInformation::getWeaponKind() { return m_template->weaponValueJ; }
bool AIWeaponInformation::isWeaponModeTwo() { return m_fireArm && m_fireArm->getFireValue5() == 2; }
bool AIWeaponInformation::isIndirect() { return m_template->indirect; }
float AIWeaponInformation::firearmQuery9() { return m_fireArm ? m_fireArm->getHeat() : 0.0f; }
bool AIWeaponInformation::firearmQuery11() { return m_fireArm && m_fireArm->isOverheated(); }
bool AIWeaponInformation::firearmQuery12() { return m_fireArm && m_fireArm->usesHeat(); }
bool AIWeaponInformation::firearmQuery36() { return m_fireArm && m_fireArm->isItemReady(); }
bool AIWeaponInformation::firearmQuery92() { return m_fireArm && m_fireArm->isSelectable(); }
bool AIWeaponInformation::firearmTest94() { return m_fireArm && m_fireArm->getTargetValue94() != 0; }
float AIWeaponInformation::getSoundSphereRadius() { return m_template->soundSphereRadius; }

// The fire component keeps the tick of its last shot; it starts at tick 0,
// which no shot takes (the first simulation step is tick 1).
double AIWeaponInformation::getLastFireTime()
{
    if (!m_fireArm || !m_weapon)
        return -1.0;
    auto* fire = static_cast<game::IFireComp*>(m_weapon->getExtension(game::kIdFireComp, game::kIdFireComp));
    const int tick = fire ? fire->getLastFireTick() : 0;
    // Tick 0 or a missing fire component gives -1. With a tick length of 0.05, tick 40 gives 2.0.
    return tick > 0 ? static_cast<double>(tick) * core::getTickLength() : -1.0;
}
int AIWeaponInformation::getWeaponValueA() { return m_template->weaponValueA; }

int AIWeaponInformation::getReplenishingAmmoValue()
{
    const int type = m_template->weaponType;
    // The template stores the reach whatever the weapon type, but only types 1 and 2 report it.
    return type == 1 || type == 2 ? m_template->ammoReplenishValue : 0;
}

float AIWeaponInformation::applyAimDeviation(float skill, double since, float scale)
{
    // h rises with the time since the given moment and stops at 1, so waiting can at most halve
    // the deviation. since must come from the same clock as aiTime.
    const double h = std::min((aiTime() - since) * m_template->deviationTuningB, 1.0);
    // With skill 0.5, template deviation 4 and scale 1, the result falls from 2.0 at h = 0 to 1.0
    // at h = 1. A skill of 1 gives 0.
    const float deviation = static_cast<float>((1.0 - h / 2.0) * (1.0 - skill) * m_template->deviation * scale);
    if (m_fireArm)
        m_fireArm->setDeviation61(deviation);
    return deviation;
}

int AIWeaponInformation::firearmQuery94() { return m_fireArm ? m_fireArm->getTargetValue94() : 0; }
bool AIWeaponInformation::firearmQuery82() { return m_fireArm && m_fireArm->getTargetFlag82(); }

bool AIWeaponInformation::setTargetObject(std::uint32_t objectId)
{
    if (!m_weapon)
        return false;
    world::IObject* target = aiObjectWorldQueries().findObjectById(objectId);
    if (!target)
        return false;
    // The component is looked up on the weapon object, so this works without a bound firearm. Each
    // early false leaves the current target alone.
    auto* targeting = static_cast<game::ITargetComp*>(m_weapon->getExtension(game::kIdTargetComp, game::kIdTargetComp));
    if (!targeting)
        return false;
    // The AI's choice is a lock; it warns nobody.
    targeting->setTarget(target, true, nullptr);
    return true;
}

IAIObject* AIWeaponInformation::getTargetAIObject()
{
    if (!m_fireArm)
        return nullptr;
    world::IObject* named = aiObjectWorldQueries().findObjectById(static_cast<std::uint32_t>(m_fireArm->getTargetValue81()));
    // The id may name a part of a larger object, so the AI object is looked up on its root.
    return named ? AIObject::of(world::getRoot(named)) : nullptr;
}

std::string AIWeaponInformation::getWeaponTemplateName()
{
    // This is the name of the weapon object's own template, not of the AI's WeaponTemplate; it is
    // empty while no weapon is set.
    world::IObjectTemplate* t = m_weapon ? m_weapon->getTemplate() : nullptr;
    return t ? t->getName() : std::string();
}

} // namespace ai
