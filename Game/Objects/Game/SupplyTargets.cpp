/*
 * Gathers the soldiers, vehicles and seats a supplier may serve, and offers ammunition to
 * firearms. The collecting functions clear the caller's list first, so a list can be reused and is
 * empty when a manager or the rules are missing. They filter by life, parentage and team but not
 * by distance, which is left to the caller. Each firearm's answer passes through supplyReturned
 * before it is used.
 */
#include "Game/Objects/Game/SupplyTargets.h"

#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Game/Objects/Game/SupplyRules.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectHierarchy.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

constexpr int kSupplyTargetsSoldierTemplateClass = 38035;

// What was handed back, as a share of what was given: 0..given, or all of
// it for an answer that makes no sense.
float supplyReturned(float returned, float given)
{
    // With 5 given, an answer of 2 stays 2, while 7, -1 or NaN becomes 5, meaning nothing was
    // taken. The finite test is needed because NaN would fail both comparisons and slip through.
    if (!std::isfinite(returned) || returned < 0.0f || returned > given)
        return given;
    return returned;
}

} // namespace

world::IArmorComponent* supplyArmorOf(world::IObject* object)
{
    return world::findArmorComponent(object);
}

world::IObject* supplySeatsOf(world::IObject* object, std::vector<SupplySeat>& seats)
{
    seats.clear();
    world::IPlayerControlObject* control = nullptr;
    world::IObject* owner = world::findPlayerControlAncestor(object, &control);
    if (!control)
        return nullptr;
    const world::IPlayerControlObject::PositionMap& positions = control->getPositions();
    // Without positions the owner is its own single seat.
    if (positions.empty()) {
        seats.push_back({owner, control});
        return owner;
    }
    for (const auto& entry : positions) {
        world::IObject* position = entry.second;
        auto* seat = position ? static_cast<world::IPlayerControlObject*>(
                                    position->queryInterface(world::kIdPlayerControlObject))
                              : nullptr;
        // Null positions and those without a player-control face are skipped, so the list can end
        // up empty although an owner is returned.
        if (seat)
            seats.push_back({position, seat});
    }
    return owner;
}

void collectSuppliedSoldiers(world::IObject* supplier, int team, std::vector<world::IObject*>& out)
{
    out.clear();
    if (!world::g_playerManager)
        return;
    world::IObject* root = world::getRoot(supplier);
    for (world::IPlayer* player : world::g_playerManager->getPlayers()) {
        if (!player || !player->isAlive())
            continue;
        world::IObject* controlled = player->getDefaultVehicle();
        // A soldier with a parent is served only when he hangs in the same tree as the supplier;
        // one without a parent passes whatever his root is.
        if (!controlled || (controlled->getParent() && world::getRoot(controlled) != root))
            continue;
        if (team == 0 || team == player->getTeam())
            out.push_back(controlled);
    }
}

void collectSuppliedVehicles(int team, std::vector<world::IObject*>& out)
{
    out.clear();
    ISupplyRules* rules = getSupplyRules();
    if (!rules)
        return;
    for (const auto& entry : rules->getPlayerControlObjects()) {
        world::IObject* vehicle = entry.second;
        // Objects with a parent are parts of a larger tree, so a vehicle is listed once through
        // its root and not again for each controllable part.
        if (!vehicle || vehicle->getParent())
            continue;
        auto* control =
            static_cast<world::IPlayerControlObject*>(vehicle->queryInterface(world::kIdPlayerControlObject));
        world::IObjectTemplate* t = vehicle->getTemplate();
        // Soldiers are player-controllable too and would otherwise be listed here as vehicles;
        // collectSuppliedSoldiers handles them.
        if (!control || !t || t->castToClass(kSupplyTargetsSoldierTemplateClass))
            continue;
        if (team == 0 || team == control->getTeam())
            out.push_back(vehicle);
    }
}

float supplyAddAmmunition(IFireArm& fireArm, float units)
{
    return supplyReturned(fireArm.getAmmoValue33(units, 0.0f, 0.0f, 0.0f), units);
}

float supplyOfferAmmunition(IFireArm& fireArm, float amount)
{
    return supplyReturned(fireArm.getAmmoValue34(amount, 1.0f), amount);
}

float supplyOfferToWeapons(const std::vector<world::IObject*>& weapons, float amount, bool carryOut)
{
    float left = amount;
    // Every firearm is offered the full amount, not what the one before it left over. With 10
    // offered and answers of 6 and 4 the result is 4. Objects that are no firearms are passed
    // over.
    for (world::IObject* weapon : weapons)
        if (IFireArm* fireArm = asFireArm(weapon))
            left = std::min(left, supplyReturned(fireArm->getAmmoValue34(amount, carryOut ? 1.0f : 0.0f), amount));
    return left;
}

int supplyAmmunitionType(world::IObject* weapon)
{
    // Each step tolerates a null from the step before, so a missing weapon, template or component
    // ends in type 0. The component is found by family and then checked by class before the static
    // cast.
    world::IObjectTemplate* t = weapon ? weapon->getTemplate() : nullptr;
    world::ITemplateComponent* component = t ? t->getComponent(AmmoComp::kFamilyId) : nullptr;
    world::ITemplateComponent* ammo = component ? component->castToClass(AmmoComp::kClassId) : nullptr;
    return ammo ? static_cast<AmmoComp*>(ammo)->getAmmoType() : 0;
}

} // namespace game
