#pragma once
// What supply depots and supply objects share when they serve a target: the
// seats whose weapons take ammunition (the positions of the target's first
// player-controllable ancestor, or that object itself when it has none), the
// armor that decides a wreck, and the firearm's ammunition entries (adding
// whole units, offering an amount, its ammunition type). Every amount a
// firearm hands back is checked: an answer that is not finite, negative or
// larger than what was given counts as nothing taken.

#include <vector>

namespace world {
class IArmorComponent;
class IObject;
class IPlayerControlObject;
} // namespace world

namespace game {

class IFireArm;

// One seat: its object and its player-control face.
struct SupplySeat {
    world::IObject* object = nullptr;
    world::IPlayerControlObject* control = nullptr;
};

// The first armor from the object up its parents; null for none.
world::IArmorComponent* supplyArmorOf(world::IObject* object);
// The first object from the object up that is player-controllable (null for
// none), and the seats of that object: its positions, or the object itself
// when it has none (a soldier).
world::IObject* supplySeatsOf(world::IObject* object, std::vector<SupplySeat>& seats);
// The soldiers a supplier of the team (0: every team) may serve: those of
// living players that stand free or share the supplier's root.
void collectSuppliedSoldiers(world::IObject* supplier, int team, std::vector<world::IObject*>& out);
// The vehicles it may serve: the rules' player-controllable objects without
// a parent that are no soldiers, of the team (0: every team).
void collectSuppliedVehicles(int team, std::vector<world::IObject*>& out);
// The units the firearm did not take of the whole units offered (0..units).
float supplyAddAmmunition(IFireArm& fireArm, float units);
// The part of the amount the firearm did not take (0..amount).
float supplyOfferAmmunition(IFireArm& fireArm, float amount);
// An ammunition offer to every firearm of a list (carried out only with
// carryOut): the smallest part of the amount that one of them would not take,
// the whole amount when none takes any.
float supplyOfferToWeapons(const std::vector<world::IObject*>& weapons, float amount, bool carryOut);
// The ammunition type of the weapon's ammunition component; 0 without one.
int supplyAmmunitionType(world::IObject* weapon);

} // namespace game
