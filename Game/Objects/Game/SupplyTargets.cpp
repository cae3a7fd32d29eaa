#include "Game/Objects/Game/SupplyTargets.h"

#include "Game/Objects/Weapons/AmmoComponents.h"
#include "Game/Objects/Weapons/IFireArm.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectHierarchy.h"

#include <cmath>

namespace game {

namespace {

// What was handed back, as a share of what was given: 0..given, or all of
// it for an answer that makes no sense.
float supplyReturned(float returned, float given)
{
    if (!std::isfinite(returned) || returned < 0.0f || returned > given)
        return given;
    return returned;
}

} // namespace

world::IArmorComponent* supplyArmorOf(world::IObject* object)
{
    return static_cast<world::IArmorComponent*>(world::findArmor(object));
}

world::IObject* supplySeatsOf(world::IObject* object, std::vector<SupplySeat>& seats)
{
    seats.clear();
    world::IPlayerControlObject* control = nullptr;
    world::IObject* owner = world::findPlayerControlAncestor(object, &control);
    if (!control)
        return nullptr;
    const world::IPlayerControlObject::PositionMap& positions = control->getPositions();
    if (positions.empty()) {
        seats.push_back({owner, control});
        return owner;
    }
    for (const auto& entry : positions) {
        world::IObject* position = entry.second;
        auto* seat = position ? static_cast<world::IPlayerControlObject*>(
                                    position->queryInterface(world::kIdPlayerControlObject))
                              : nullptr;
        if (seat)
            seats.push_back({position, seat});
    }
    return owner;
}

float supplyAddAmmunition(IFireArm& fireArm, float units)
{
    return supplyReturned(fireArm.getAmmoValue33(units, 0.0f, 0.0f, 0.0f), units);
}

float supplyOfferAmmunition(IFireArm& fireArm, float amount)
{
    return supplyReturned(fireArm.getAmmoValue34(amount, 0.0f), amount);
}

int supplyAmmunitionType(world::IObject* weapon)
{
    world::IObjectTemplate* t = weapon ? weapon->getTemplate() : nullptr;
    world::ITemplateComponent* component = t ? t->getComponent(AmmoComp::kFamilyId) : nullptr;
    world::ITemplateComponent* ammo = component ? component->castToClass(AmmoComp::kClassId) : nullptr;
    return ammo ? static_cast<AmmoComp*>(ammo)->getAmmoType() : 0;
}

} // namespace game
