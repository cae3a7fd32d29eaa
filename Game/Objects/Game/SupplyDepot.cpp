/*
 * Hands out ammunition and vehicle repairs from limited or unlimited stocks to targets within a
 * radius. The constructor copies the starting stocks from the template and, on the server,
 * switches updates on. Each update checks the elapsed game time and, once the interval has passed,
 * supplyUpdate refills the stocks, works out the units due and passes them to soldiers and
 * vehicles. The stock, count and timer lists run parallel to the type lists of the template, so
 * one index serves them all. The supply rules know the depot from initialize until destroy.
 */
#include "Game/Objects/Game/SupplyDepot.h"
#include "Game/Objects/Game/SupplyDepotTemplate.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Game/Objects/Game/SupplyTargets.h"

#include "Core/Math/Random.h"
#include "Core/SimulationClock.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObjectTemplateManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cstdint>
#include <cmath>

namespace game {

namespace {

// One sequence shared by all depots, so the order in which they draw decides their phases. It
// starts from seed 1 until seedSupplyDepotDraws is called.
math::CLibraryRandom& supplyDepotGenerator()
{
    static math::CLibraryRandom generator(1);
    return generator;
}

// A draw of 45 gives 45 % 30 = 15 and so a phase of 0.5; the steps are thirtieths of a second,
// which keeps depots from all updating together.
float supplyDepotPhase()
{
    return static_cast<float>(nextSupplyDepotDraw() % 30) / 30.0f;
}

// Without supply rules the depot counts as not on the server and supplies nothing.
bool supplyDepotOnServer()
{
    ISupplyRules* rules = getSupplyRules();
    return rules && rules->isServer();
}

// stock + amount, capped; a stock that would stop being finite is kept.
void supplyDepotRefill(float& stock, float amount, float cap)
{
    const float grown = std::min(stock + amount, cap);
    if (std::isfinite(grown))
        stock = grown;
}

} // namespace

int nextSupplyDepotDraw()
{
    return supplyDepotGenerator().next();
}

void seedSupplyDepotDraws(int seed)
{
    supplyDepotGenerator().seed(static_cast<std::uint32_t>(seed));
}

SupplyDepot::SupplyDepot(SupplyDepotTemplate* t) : SimpleObject(t), m_depotTemplate(t), m_team(t->getTeam())
{
    for (const SupplyDepotAmmoType& type : t->getAmmoTypes())
        m_ammoStock.push_back(type.stock);
    m_ammoCount.assign(m_ammoStock.size(), 0);
    m_ammoTimer.assign(m_ammoStock.size(), 0.0f);
    m_healStock = t->getHealStock();
    for (const SupplyDepotVehicleType& type : t->getVehicleTypes()) {
        m_vehicleStock.push_back(type.stock);
        world::IObjectTemplate* vehicle =
            world::g_objectTemplateManager ? world::g_objectTemplateManager->findTemplate(type.name) : nullptr;
        // Vehicle names are resolved once, here, so a template created later is not found by this
        // depot. The -1 keeps the list parallel and is never matched, as repairVehicle refuses
        // negative ids.
        m_vehicleTemplateIds.push_back(vehicle ? vehicle->getTemplateId() : -1);
    }
    m_heals = t->getHealRate() != 0.0f;
    m_hasVehicleTypes = !m_vehicleStock.empty();
    if (supplyDepotOnServer()) {
        m_lastUpdate = supplyDepotPhase();
        updateFlags(world::OFHasUpdate, world::OFIsVisible);
    }
}

SupplyDepot::~SupplyDepot() = default;

void SupplyDepot::initialize()
{
    SimpleObject::initialize();
    // The world shows a new object; a depot on the server stays unseen.
    if (supplyDepotOnServer())
        updateFlags(0, world::OFIsVisible);
    if (ISupplyRules* rules = getSupplyRules())
        rules->addSupplyDepot(this);
}

void SupplyDepot::destroy(bool calledDirectly)
{
    // Taken off the rules before the base class tears the object down, so they do not keep a
    // pointer to a dead depot.
    if (ISupplyRules* rules = getSupplyRules())
        rules->removeSupplyDepot(this);
    SimpleObject::destroy(calledDirectly);
}

// Reads the template lists by the index of this depot's own lists, so those must not have become
// shorter since construction.
void SupplyDepot::restock()
{
    const SupplyDepotTemplate& t = *m_depotTemplate;
    for (std::size_t i = 0; i < m_ammoStock.size(); ++i) {
        m_ammoStock[i] = t.getAmmoTypes()[i].stock;
        m_ammoTimer[i] = 0.0f;
        m_ammoCount[i] = 0;
    }
    m_healStock = t.getHealStock();
    for (std::size_t i = 0; i < m_vehicleStock.size(); ++i)
        m_vehicleStock[i] = t.getVehicleTypes()[i].stock;
    m_heals = t.getHealRate() != 0.0f;
    m_hasVehicleTypes = !m_vehicleStock.empty();
}

void SupplyDepot::resetSupplies()
{
    restock();
    m_lastUpdate = supplyDepotPhase();
}

void SupplyDepot::update(float dt, int flags)
{
    SimpleObject::update(dt, flags);
    const float now = static_cast<float>(core::getGameTime());
    // With an interval of 1, a last update at 10 and the time now 11.5, the full 1.5 seconds are
    // passed on, so refills do not depend on the frame rate.
    if (now - m_lastUpdate > m_depotTemplate->getUpdateInterval()) {
        supplyUpdate(now - m_lastUpdate);
        m_lastUpdate = now;
    }
}

void SupplyDepot::supplyUpdate(float dt)
{
    if (!supplyDepotOnServer() || !std::isfinite(dt))
        return;
    // A wrecked depot neither refills nor supplies; one without armour cannot be a wreck.
    if (world::IArmorComponent* armor = supplyArmorOf(this); armor && armor->isWreck())
        return;
    SupplyDepotTemplate& t = *m_depotTemplate;
    m_ammoDue = false;
    for (std::size_t i = 0; i < m_ammoStock.size(); ++i) {
        const SupplyDepotAmmoType& type = t.getAmmoTypes()[i];
        // Units are due only from this update's timer.
        m_ammoCount[i] = 0;
        // The unlimited stock is a marker value, so it must not be refilled or it would turn into
        // an ordinary number.
        if (m_ammoStock[i] != SupplyDepotTemplate::kUnlimited)
            supplyDepotRefill(m_ammoStock[i], dt * type.refill, type.maxStock);
        // An empty stock also stops the timer, so no units pile up while there is nothing to give.
        if (m_ammoStock[i] == 0.0f)
            continue;
        m_ammoTimer[i] -= dt;
        if (m_ammoTimer[i] < 0.0f) {
            // With timer 0.2, dt 1 and rate 2 the timer falls to -0.8, and 1.6 is cut to one unit.
            // An interval of 0.5 then lifts the timer to -0.3, and that rest counts in the next
            // update.
            const float due = std::trunc(-m_ammoTimer[i] * type.rate);
            // The upper bound keeps the conversion to int in range.
            m_ammoCount[i] = due < 1.0f ? 0 : static_cast<int>(std::min(due, 1.0e6f));
            if (m_ammoCount[i] >= 1) {
                m_ammoTimer[i] += static_cast<float>(m_ammoCount[i]) * type.interval;
                m_ammoDue = true;
            }
        }
    }
    // The gates of the carrier, the root of a mounted depot.
    bool ammunitionGate = true;
    // Both gates stay open for a depot that stands alone. For a mounted one they open only if its
    // root is a player control object with a nonzero counter, so a root of another kind shuts
    // both.
    bool repairGate = true;
    if (getParent()) {
        world::IObject* root = world::getRoot(this);
        auto* carrier = root ? static_cast<world::IPlayerControlObject*>(
                                   root->queryInterface(world::kIdPlayerControlObject))
                             : nullptr;
        ammunitionGate = carrier && carrier->getCounter(kAmmunitionGate) != 0;
        repairGate = carrier && carrier->getCounter(kRepairGate) != 0;
    }
    if (t.getWorkOnSoldiers()) {
        if (m_heals) {
            if (m_healStock != SupplyDepotTemplate::kUnlimited)
                supplyDepotRefill(m_healStock, dt * t.getHealRefill(), t.getHealStockMax());
            m_healPerUpdate = dt * t.getHealRate();
        }
        supplySoldiers(m_ammoDue && ammunitionGate);
    }
    if (t.getWorkOnVehicles()) {
        if (m_hasVehicleTypes)
            for (std::size_t i = 0; i < m_vehicleStock.size(); ++i)
                if (m_vehicleStock[i] != SupplyDepotTemplate::kUnlimited)
                    supplyDepotRefill(m_vehicleStock[i], dt * t.getVehicleTypes()[i].refill,
                                      t.getVehicleTypes()[i].maxStock);
        // Repairs do not wait for the ammunition timers: they are tried in each supply update
        // while the repair gate is open.
        supplyVehicles(m_ammoDue && ammunitionGate, m_hasVehicleTypes && repairGate);
    }
}

// Measured between the two object positions, not their outlines; a target exactly at the radius is
// still reached.
bool SupplyDepot::inReach(world::IObject* target)
{
    return (target->getAbsolutePosition() - getAbsolutePosition()).length() <= m_depotTemplate->getRadius();
}

void SupplyDepot::supplySoldiers(bool ammunition)
{
    if (!ammunition)
        return;
    std::vector<world::IObject*> soldiers;
    collectSuppliedSoldiers(this, m_team, soldiers);
    for (world::IObject* soldier : soldiers)
        if (inReach(soldier))
            giveAmmunition(soldier);
}

void SupplyDepot::supplyVehicles(bool ammunition, bool repair)
{
    if (!ammunition && !repair)
        return;
    std::vector<world::IObject*> vehicles;
    collectSuppliedVehicles(m_team, vehicles);
    for (world::IObject* vehicle : vehicles) {
        if (!inReach(vehicle))
            continue;
        if (ammunition)
            giveAmmunition(vehicle);
        if (repair)
            repairVehicle(vehicle);
    }
}

// The count due is not shared out: each matching weapon is offered the full count, while all of
// them draw on the same stock. Weapons served early can therefore leave less for later ones.
void SupplyDepot::giveAmmunition(world::IObject* target)
{
    std::vector<SupplySeat> seats;
    supplySeatsOf(target, seats);
    const std::vector<SupplyDepotAmmoType>& types = m_depotTemplate->getAmmoTypes();
    for (const SupplySeat& seat : seats) {
        for (int list = 0; list < 2; ++list) {
            const std::vector<world::IObject*> weapons = seat.control->getWeapons(list);
            for (world::IObject* weapon : weapons) {
                IFireArm* fireArm = asFireArm(weapon);
                if (!fireArm)
                    continue;
                const int ammunitionType = supplyAmmunitionType(weapon);
                for (std::size_t i = 0; i < types.size(); ++i) {
                    if (m_ammoCount[i] == 0 || types[i].id != ammunitionType)
                        continue;
                    const float count = static_cast<float>(m_ammoCount[i]);
                    float& stock = m_ammoStock[i];
                    if (stock == SupplyDepotTemplate::kUnlimited) {
                        supplyAddAmmunition(*fireArm, count);
                    } else if (count < stock) {
                        // The returned number is treated as units the weapon did not take. With
                        // stock 10, count 4 and 1 returned, 3 are paid for and 7 remain.
                        stock -= count - supplyAddAmmunition(*fireArm, count);
                    } else {
                        // The stock cannot cover more than the count, so only its whole units are
                        // offered: for stock 3 and count 5, three are offered and those returned
                        // become the stock.
                        const float units = std::trunc(stock);
                        if (units > 0.0f)
                            stock = supplyAddAmmunition(*fireArm, units);
                    }
                }
            }
        }
    }
}

void SupplyDepot::repairVehicle(world::IObject* vehicle)
{
    world::IObjectTemplate* vt = vehicle->getTemplate();
    const int templateId = vt ? vt->getTemplateId() : -1;
    const auto it = std::find(m_vehicleTemplateIds.begin(), m_vehicleTemplateIds.end(), templateId);
    // The negative id must be refused even when the search succeeds, because unresolved vehicle
    // names are also stored as -1.
    if (templateId < 0 || it == m_vehicleTemplateIds.end())
        return;
    const std::size_t i = static_cast<std::size_t>(it - m_vehicleTemplateIds.begin());
    world::IArmorComponent* armor = supplyArmorOf(vehicle);
    if (!armor)
        return;
    const float amount = m_depotTemplate->getVehicleTypes()[i].amount;
    float& stock = m_vehicleStock[i];
    if (stock == SupplyDepotTemplate::kUnlimited) {
        armor->repair(amount);
        return;
    }
    // Has to be read before the repair, which changes the hit points.
    const float missing = armor->getMaxHitPoints() - armor->getHitPoints();
    const float given = stock <= amount ? stock : amount;
    armor->repair(given);
    // Only the damage that was there is charged, in whole points: with stock 100, amount 20 and 5
    // points missing, the stock falls to 95.
    const float paid = std::round(std::min(given, missing));
    if (std::isfinite(paid))
        stock -= paid;
}

// Matches the exact class id before the cast; null, an object without a template and other classes
// all give null.
SupplyDepot* asSupplyDepot(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t && t->getClassId() == kClassIdSupplyDepotTemplate ? static_cast<SupplyDepot*>(object) : nullptr;
}

} // namespace game
