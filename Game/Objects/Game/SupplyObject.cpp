/*
 * Serves ammunition, healing and damage from a supply object to soldiers and vehicles in reach,
 * driven by a chain of timed events. initialize or restoreFromObjectCache queues the first event,
 * handleEvent runs a tick and queues the next, and destroy removes what is pending. A tick settles
 * the team, stops on a wreck or on empty storage, then passes each collected target to serve.
 * Ammunition and healing draw on their own pool or on a shared one, so what one target takes
 * reduces what is left for those after it.
 */
#include "Game/Objects/Game/SupplyObject.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Game/Objects/Game/SupplyTargets.h"

#include "Game/Common/ISupplyDropManager.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerControlObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace game {

namespace {

// This id goes to castToClass on the template, the next one to queryInterface on the object; they
// are not interchangeable.
constexpr int kSupplyObjectProjectileClass = 38201;
constexpr int kSupplyObjectProjectileInterface = 38081;
// The material of a supply object's damage, and the two materials that
// scale its healing.
constexpr int kSupplyObjectDamageMaterial = 12;
constexpr int kSupplyObjectHealMaterialA = 73;
constexpr int kSupplyObjectHealMaterialB = 24;
constexpr float kSupplyObjectRegrowth = 0.05f;

// The object's projectile face when its template is a projectile's.
IProjectile* supplyObjectProjectileOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    if (!t || !t->castToClass(kSupplyObjectProjectileClass))
        return nullptr;
    return static_cast<IProjectile*>(object->queryInterface(kSupplyObjectProjectileInterface));
}

// Without rules the answer is false, so server work stays off until they exist.
bool supplyObjectOnServer()
{
    ISupplyRules* rules = getSupplyRules();
    return rules && rules->isServer();
}

// The pool pays when it holds more than the amount, else the shared pool
// pays all of it (and may fall below 0).
void supplyObjectDraw(float& pool, float& shared, float amount)
{
    // Subtracting NaN or infinity would spoil the pool for good.
    if (!std::isfinite(amount))
        return;
    // The amount is never split. With 5 in the pool, drawing 2 leaves 3; with 1 in the pool, it
    // keeps that 1 and the shared pool loses 2.
    if (pool > amount)
        pool -= amount;
    else
        shared -= amount;
}

// Empty when neither pool holds more than one tick's amount; an unlimited
// service is never empty.
bool supplyObjectPoolEmpty(float size, float speed, float pool, float shared)
{
    if (size == SupplyObjectTemplate::kUnlimited)
        return false;
    // A speed of 5 gives 1 per tick, so pools of exactly 1 already count as empty. The strict
    // comparison matches the one in supplyObjectDraw.
    const float a = speed * SupplyObject::kTick;
    return !(pool > a) && !(shared > a);
}

void supplyObjectGrow(float& pool, float amount)
{
    // A sum that overflows or is NaN is dropped and the pool keeps its old value.
    const float grown = pool + amount;
    if (std::isfinite(grown))
        pool = grown;
}

} // namespace

SupplyObject::SupplyObject(SupplyObjectTemplate* t) : Bundle(t), m_supplyTemplate(t), m_team(t->getTeam())
{
    m_healStorage = t->getHealStorageSize();
    m_ammoStorage = t->getAmmoStorageSize();
    m_sharedStorage = t->getSharedStorageSize();
    if (supplyObjectOnServer())
        updateFlags(world::OFHasUpdate, 0);
}

SupplyObject::~SupplyObject() = default;

void SupplyObject::scheduleTick(float delay)
{
    if (world::g_objectManager)
        world::g_objectManager->addTimedCallback(this, kTickEvent, delay);
}

void SupplyObject::initialize()
{
    // The first tick comes after a full second; handleEvent spaces the later ones by kTick.
    Bundle::initialize();
    scheduleTick(1.0f);
}

void SupplyObject::restoreFromObjectCache()
{
    // Pools and team are reset before a tick is queued, so the first tick does not work with
    // values left from the earlier use.
    resetStorage();
    Bundle::restoreFromObjectCache();
    scheduleTick(1.0f);
}

void SupplyObject::destroy(bool calledDirectly)
{
    // Pending ticks are removed before the base class tears the object down, so none is left aimed
    // at it.
    if (world::g_objectManager)
        world::g_objectManager->removeTimedCallbacks(this);
    Bundle::destroy(calledDirectly);
}

bool SupplyObject::onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
                         const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
                         const world::CollisionHit* otherHit)
{
    world::SimpleObjectTemplate* t = getSimpleTemplate();
    // Every such contact is reported to the drop manager, not just the first, and the base class
    // handles the hit in either case.
    if (supplyObjectOnServer() && t && t->hasPhysicsFlag(world::PFHasMobilePhysics)) {
        m_hasLanded = true;
        if (g_supplyDropManager)
            g_supplyDropManager->onSupplyObjectContact(this, other);
    }
    return Bundle::onHit(other, velocity, normal, offset, material, otherMaterial, hit, otherHit);
}

void SupplyObject::handleEvent(int event, int, int)
{
    if (event != kTickEvent)
        return;
    tick(kTick);
    // The tick may have destroyed this object through the rules, so the chain goes on only while
    // it still stands. A tick that stopped early, as on a wreck, still queues the next one.
    if (!isObjectDestroyed())
        scheduleTick(kTick);
}

std::string SupplyObject::getDebugText()
{
    char text[128];
    // Heal, ammunition and shared pool in that order, such as 100.0/50.0/0.0 team:1; text beyond
    // 127 characters is cut.
    std::snprintf(text, sizeof text, "%.1f/%.1f/%.1f team:%d", m_healStorage, m_ammoStorage, m_sharedStorage,
                  m_team);
    return text;
}

void SupplyObject::resetStorage()
{
    m_hasLanded = false;
    // Read again because tick may have replaced it with a control point's team.
    m_team = m_supplyTemplate->getTeam();
    m_healStorage = m_supplyTemplate->getHealStorageSize();
    m_ammoStorage = m_supplyTemplate->getAmmoStorageSize();
    m_sharedStorage = m_supplyTemplate->getSharedStorageSize();
    updateFlags(world::OFHasUpdate, 0);
}

void SupplyObject::setStorages(float heal, float ammo, float shared)
{
    // All three are stored or none, so one bad number cannot leave a mixed state.
    if (std::isfinite(heal) && std::isfinite(ammo) && std::isfinite(shared)) {
        m_healStorage = heal;
        m_ammoStorage = ammo;
        m_sharedStorage = shared;
    }
}

bool SupplyObject::getWorkOnVehicles() const
{
    return m_supplyTemplate->getWorkOnVehicles();
}

bool SupplyObject::getWorkOnSoldiers() const
{
    return m_supplyTemplate->getWorkOnSoldiers();
}

bool SupplyObject::canHeal() const
{
    // A speed of 0 or less means the service does not exist; tick then leaves it out of the
    // decision on empty storage.
    return m_supplyTemplate->getHealSpeed() > 0.0f;
}

bool SupplyObject::canRefillAmmo() const
{
    return m_supplyTemplate->getRefillAmmoSpeed() > 0.0f;
}

bool SupplyObject::isHealStorageEmpty() const
{
    return supplyObjectPoolEmpty(m_supplyTemplate->getHealStorageSize(), m_supplyTemplate->getHealSpeed(),
                                 m_healStorage, m_sharedStorage);
}

bool SupplyObject::isAmmoStorageEmpty() const
{
    return supplyObjectPoolEmpty(m_supplyTemplate->getAmmoStorageSize(), m_supplyTemplate->getRefillAmmoSpeed(),
                                 m_ammoStorage, m_sharedStorage);
}

void SupplyObject::takeFromHealStorage(float amount)
{
    supplyObjectDraw(m_healStorage, m_sharedStorage, amount);
}

void SupplyObject::takeFromAmmoStorage(float amount)
{
    supplyObjectDraw(m_ammoStorage, m_sharedStorage, amount);
}

int SupplyObject::getClosestControlPointTeam()
{
    ISupplyRules* rules = getSupplyRules();
    return rules ? rules->getClosestControlPointTeam(getAbsolutePosition()) : 0;
}

void* SupplyObject::queryInterface(int interfaceId)
{
    if (interfaceId == kIdSupplyObjectState)
        return static_cast<ISupplyObjectState*>(this);
    return Bundle::queryInterface(interfaceId);
}

void SupplyObject::setHitFlag(bool value)
{
    // The server sets this flag from real contacts in onHit, so a value from here is ignored
    // there.
    if (supplyObjectOnServer())
        return;
    // Only the change from not landed to landed is reported, with no other object known. A
    // repeated true does nothing new, while false lets the next true report again.
    if (value && !m_hasLanded) {
        m_hasLanded = true;
        if (g_supplyDropManager)
            g_supplyDropManager->onSupplyObjectContact(this, nullptr);
        return;
    }
    m_hasLanded = value;
}

void SupplyObject::detonateStuckProjectiles()
{
    world::IObject* root = world::getRoot(this);
    std::vector<IProjectile*> projectiles;
    // Collected first and detonated afterwards, so the walk along the siblings does not depend on
    // children that a detonation may unlink. Only projectiles stuck to the root count, not all
    // that hang here.
    for (world::IObject* child = getFirstChild(); child; child = child->getNextSibling())
        if (IProjectile* projectile = supplyObjectProjectileOf(child); projectile && projectile->getStuckToObject() == root)
            projectiles.push_back(projectile);
    for (IProjectile* projectile : projectiles)
        projectile->detonate(false);
}

world::IPlayer* SupplyObject::findProvider()
{
    // Looks at the direct parent only. A null result does not stop the service; it just goes on
    // without a player to credit.
    IProjectile* projectile = supplyObjectProjectileOf(getParent());
    return projectile ? projectile->getOwningPlayer() : nullptr;
}

// dt scales only the regrowth at the end. The services and the empty test use kTick, so a call
// with a dt of 1 still hands out one 0.2 s portion.
void SupplyObject::tick(float dt)
{
    ISupplyRules* rules = getSupplyRules();
    if (!rules || !rules->isServer() || isObjectDestroyed())
        return;
    SupplyObjectTemplate* t = m_supplyTemplate;
    // Done before the targets are collected, since both collectors are given this team.
    if (t->getTeamFromClosestCP())
        m_team = getClosestControlPointTeam();
    // Returning here also skips the empty test and the regrowth, so the pools stand still while
    // the wreck lasts.
    if (world::IArmorComponent* armor = supplyArmorOf(this); armor && armor->isWreck()) {
        detonateStuckProjectiles();
        return;
    }
    // An object that neither heals nor refills, for instance one that only damages, is not removed
    // for being empty.
    if (t->getDestroyWhenEmptyStorage() && (canHeal() || canRefillAmmo())) {
        // A missing service counts as empty. An object that only heals therefore goes as soon as
        // its healing can no longer be paid, whatever its ammunition pool holds.
        const bool healEmpty = !canHeal() || isHealStorageEmpty();
        const bool ammoEmpty = !canRefillAmmo() || isAmmoStorageEmpty();
        if (healEmpty && ammoEmpty) {
            // With a parent, the parent is what gets destroyed, not this object alone.
            rules->destroyObject(getParent() ? getParent() : this);
            return;
        }
    }
    std::vector<world::IObject*> targets;
    if (t->getWorkOnSoldiers()) {
        collectSuppliedSoldiers(this, m_team, targets);
        for (world::IObject* soldier : targets)
            serve(soldier);
    }
    if (t->getWorkOnVehicles()) {
        collectSuppliedVehicles(m_team, targets);
        for (world::IObject* vehicle : targets) {
            world::IObjectTemplate* vt = vehicle->getTemplate();
            auto* category = static_cast<world::IPlayerControlObjectTemplate*>(
                vt->queryInterface(world::kIdPlayerControlObjectTemplate));
            // Vehicles whose template offers no category are passed over, as are those of a
            // category the template does not allow.
            if (category && t->allowsVehicleCategory(category->getVehicleCategory()))
                serve(vehicle);
        }
    }
    if (t->getRestoreSpeed() > 0.0f) {
        // With a size of 100, a restore speed of 1 and a dt of 0.2, the pool gains 1 per tick, or
        // 5 per second. This follows the serving, so the gain is first usable in the next tick.
        // The shared pool does not regrow.
        supplyObjectGrow(m_healStorage, t->getRestoreSpeed() * t->getHealStorageSize() * dt * kSupplyObjectRegrowth);
        supplyObjectGrow(m_ammoStorage, t->getAmmoStorageSize() * t->getRestoreSpeed() * dt * kSupplyObjectRegrowth);
    }
}

void SupplyObject::serve(world::IObject* target)
{
    if (!target || target->isObjectDestroyed())
        return;
    const math::Vec3 offset = target->getAbsolutePosition() - getAbsolutePosition();
    // Measured between centres with the target's size added: a bounding radius of 3 and a supply
    // radius of 5 reach a target up to and including 8 away.
    if (offset.length() > target->getBoundingRadius() + m_supplyTemplate->getRadius())
        return;
    world::IPlayer* provider = findProvider();
    // Ammunition comes first, so when both services fall back on the shared pool, healing gets
    // what ammunition has left.
    serveAmmunition(target, provider);
    serveHealth(target, provider);
}

void SupplyObject::serveAmmunition(world::IObject* target, world::IPlayer* provider)
{
    // This is the portion for each firearm, not for the target: a speed of 5 offers 1 to every
    // weapon in every tick.
    const float offer = m_supplyTemplate->getRefillAmmoSpeed() * kTick;
    if (!(offer > 0.0f))
        return;
    const bool unlimited = m_supplyTemplate->getAmmoStorageSize() == SupplyObjectTemplate::kUnlimited;
    std::vector<SupplySeat> seats;
    supplySeatsOf(target, seats);
    for (const SupplySeat& seat : seats) {
        // A seat that is part of something larger is passed over while a soldier occupies it; one
        // without a parent is served even then.
        if (seat.object->getParent() && seat.control->getOccupyingSoldier())
            continue;
        for (int list = 0; list < 2; ++list) {
            const std::vector<world::IObject*> weapons = seat.control->getWeapons(list);
            for (world::IObject* weapon : weapons) {
                IFireArm* fireArm = asFireArm(weapon);
                if (!fireArm)
                    continue;
                // Leaves the whole target, not just this weapon: the offer is the same for all of
                // them and the pools only shrink here. With an offer of 1 and 0.5 in each pool,
                // nothing more is given, as portions are not cut to fit.
                if (!unlimited && !(offer < m_ammoStorage) && !(offer < m_sharedStorage))
                    return;
                // The call returns what the weapon did not accept. If 0.4 of an offer of 1 comes
                // back, 0.6 is drawn from storage and credited.
                const float taken = offer - supplyOfferAmmunition(*fireArm, offer);
                takeFromAmmoStorage(taken);
                creditProvider(provider, seat.object, seat.control, taken);
            }
        }
    }
}

void SupplyObject::creditProvider(world::IPlayer* provider, world::IObject* position, world::IPlayerControlObject* seat,
                                  float taken)
{
    if (!provider || !(taken > 0.0f))
        return;
    world::IPlayer* occupant = seat->getOccupingPlayer();
    // Nobody earns points by supplying their own seat or one held by the other team; an empty seat
    // does earn them.
    if (occupant == provider || (occupant && occupant->getTeam() != provider->getTeam()))
        return;
    // Added before the limit is tested, so the ammunition just taken counts towards the reward.
    provider->addScorePoints(world::SPReplenish, taken);
    ISupplyRules* rules = getSupplyRules();
    if (rules && provider->takeScorePoints(world::SPReplenish, rules->getAmmoScoreLimit()))
        rules->rewardAmmunitionProvider(provider, position);
}

void SupplyObject::serveHealth(world::IObject* target, world::IPlayer* provider)
{
    ISupplyRules* rules = getSupplyRules();
    // These conditions cover damage as well as healing: a target without armour, or one whose root
    // is a titan, gets neither.
    if (!rules || !supplyArmorOf(target) || rules->isTitan(world::getRoot(target)))
        return;
    const float damage = m_supplyTemplate->getDamageSpeed() * kTick;
    // Damage draws on no pool, so it goes on when the healing storage is empty.
    if (damage > 0.0f) {
        const math::Vec3 position = getAbsolutePosition();
        math::Vec3 direction = target->getAbsolutePosition() - position;
        const float length = direction.length();
        // At the very same position there is no direction, and the zero vector avoids a division
        // by zero.
        direction = length > 0.0f ? direction * (1.0f / length) : math::Vec3(0.0f, 0.0f, 0.0f);
        rules->damageObject(target, damage, position, direction, kSupplyObjectDamageMaterial);
    }
    if (canHeal() && !isHealStorageEmpty()) {
        const float heal = m_supplyTemplate->getHealSpeed() * kTick;
        // Storage is charged only when the repair reports success, and then for the full portion:
        // a heal speed of 10 costs 2 per target and tick.
        if (rules->repairObject(target, heal, provider, kSupplyObjectHealMaterialA, kSupplyObjectHealMaterialB))
            takeFromHealStorage(heal);
    }
}

SupplyObject* asSupplyObject(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    // Compares the exact class id before the downcast, so a template reporting another id gives
    // null even if it derives from this one.
    return t && t->getClassId() == kClassIdSupplyObjectTemplate ? static_cast<SupplyObject*>(object) : nullptr;
}

} // namespace game
