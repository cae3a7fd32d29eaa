// The abilities of a player's kit that work from inside a vehicle: a medic
// heals, an engineer repairs and a support soldier hands out ammunition to
// what is near the vehicle he sits in, through the game logic's support
// operations. The worn kit's template gives the radius, the strength and the
// material; the vehicle decides whether its occupant's kit works from it and
// scales the strength.

#include "Game/GameLogic/Player.h"

#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Objects/Game/KitTemplate.h"
#include "Game/Objects/Game/SoldierTemplate.h"
#include "Game/Objects/GameLogicComp/AbilityTemplate.h"
#include "Game/Common/IProjectile.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Object/WorldServices.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace game {

namespace {

world::IPlayerControlObject* kitAbilityControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

bool kitAbilityIsVehicle(world::IObject* object)
{
    return world::templateClassOf(object) == world::kClassIdPlayerControlTemplate;
}

// The template of the kit the soldier wears: the kit hangs below the
// soldier while it is worn.
KitTemplate* kitAbilityWornKit(world::IObject* soldier)
{
    for (world::IObject* c = soldier->getFirstChild(); c; c = c->getNextSibling()) {
        world::IObjectTemplate* t = c->getTemplate();
        if (world::IObjectTemplate* kit = t ? t->castToClass(kClassIdKit) : nullptr)
            return static_cast<KitTemplate*>(kit);
    }
    return nullptr;
}

AbilityTemplate* kitAbilityComponentOf(KitTemplate& kit)
{
    world::ITemplateComponent* component = kit.getComponent(kFamilyIdAbility);
    world::ITemplateComponent* ability = component ? component->castToClass(kClassIdAbilityTemplate) : nullptr;
    return static_cast<AbilityTemplate*>(ability);
}

} // namespace

void Player::updateKitAbilities()
{
    world::IObject* vehicle = getVehicle();
    world::IObject* soldier = getDefaultVehicle();
    if (!vehicle || !soldier || world::templateClassOf(soldier) != kClassIdSoldierTemplate)
        return;
    // On foot the vehicle is the soldier itself, which is no vehicle here:
    // told before the kit and its components are looked up.
    if (!kitAbilityIsVehicle(vehicle))
        return;
    KitTemplate* kit = kitAbilityWornKit(soldier);
    const AbilityTemplate* ability = kit ? kitAbilityComponentOf(*kit) : nullptr;
    world::IPlayerControlObject* control = kitAbilityControlOf(vehicle);
    if (!ability || !control || !control->getAutoUseAbility())
        return;
    const bool healing = ability->getHasHealingAbility();
    const bool repairing = ability->getHasRepairingAbility();
    const bool ammunition = ability->getHasAmmoAbility();
    if (!healing && !repairing && !ammunition)
        return;
    GameLogic* logic = getGameLogic();
    world::IObjectManager* objects = world::g_objectManager;
    if (!logic || !objects)
        return;
    // Content values: a radius or strength that is no usable number does
    // nothing rather than reaching the spatial query or the armor.
    const float radius = kit->getAbilityInVehicleRadius();
    const float strength = kit->getAbilityInVehicleStrength();
    const int material = kit->getAbilityInVehicleMaterial();
    if (!std::isfinite(radius) || radius < 0.0f || !std::isfinite(strength))
        return;

    world::ObjectList found;
    objects->querySphere(vehicle->getAbsolutePosition(), radius, found, nullptr, false);
    world::IObject* ownRoot = world::getRoot(vehicle);
    // The soldiers of other players sitting in the vehicles found: from any
    // of them with the unlocked range, else only from one's own vehicle.
    const bool wideRange = m_unlockList.ability.range > 0.0f;
    const std::size_t gathered = found.size();
    for (std::size_t i = 0; i < gathered; ++i) {
        world::IObject* object = found[i];
        world::IPlayerControlObject* seat = kitAbilityIsVehicle(object) ? kitAbilityControlOf(object) : nullptr;
        world::IPlayer* occupant = seat ? seat->getOccupingPlayer() : nullptr;
        if (!occupant || occupant == static_cast<world::IPlayer*>(this))
            continue;
        if (!wideRange && world::getRoot(object) != ownRoot)
            continue;
        if (world::IObject* theirs = occupant->getDefaultVehicle())
            found.push_back(theirs);
    }

    const bool throughRepair = healing || repairing;
    GameLogic::SupportCall call;
    call.player = this;
    call.materialA = material;
    std::vector<world::IObject*> accepted;
    for (world::IObject* object : found) {
        if (!object || asProjectile(object) || std::find(accepted.begin(), accepted.end(), object) != accepted.end())
            continue;
        world::IPlayerControlObject* objectControl = kitAbilityControlOf(object);
        bool taken = false;
        if (healing || ammunition) {
            if (kitAbilityIsVehicle(object)) {
                const int team = objectControl ? objectControl->getTeam() : 0;
                taken = ammunition && world::getRoot(object) != ownRoot && (team == m_team || team == 0);
            } else if (world::isSoldier(object)) {
                world::IPlayer* wearer = objectControl ? objectControl->getOccupingPlayer() : nullptr;
                taken = wearer && wearer->getTeam() == m_team;
            }
        } else {
            const int team = objectControl ? objectControl->getTeam() : m_team;
            taken = world::getRoot(object) == object && (team == m_team || team == 0);
        }
        world::IArmorComponent* armor = taken ? findOwnArmor(object) : nullptr;
        if (!armor)
            continue;
        // Asked first: only the objects the game logic would treat share
        // the amount.
        call.object = object;
        call.amount = strength;
        call.materialB = armor->getDefaultMaterial();
        call.query = true;
        if (throughRepair ? logic->repairObject(call, nullptr) : logic->giveAmmo(call, nullptr))
            accepted.push_back(object);
    }
    if (accepted.empty())
        return;

    const float amount = control->getAbilityInVehicleStrengthModifier() * strength;
    call.query = false;
    call.amount = throughRepair ? amount / static_cast<float>(accepted.size()) : amount;
    for (world::IObject* object : accepted) {
        world::IArmorComponent* armor = findOwnArmor(object);
        call.object = object;
        call.materialB = armor ? armor->getDefaultMaterial() : -1;
        if (throughRepair)
            logic->repairObject(call, nullptr);
        else
            logic->giveAmmo(call, nullptr);
    }
}

} // namespace game
