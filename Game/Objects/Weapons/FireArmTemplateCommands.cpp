// The property commands of the firearm template (active while the active
// template is a firearm template), the weapon command list in its
// registration order, and the weapon tweak variables.

#include "Game/Objects/Weapons/WeaponCommands.h"

#include "Core/Vars.h"
#include "Game/Objects/Weapons/GenericFireArmTemplate.h"
#include "Game/Objects/Weapons/WeaponHandlingCommands.h"
#include "IO/Console/ConsoleBinding.h"

namespace game {

namespace {

// Gives an empty string when no firearm template is active, so the caller gets no separate sign
// that the template is missing.
std::string fireArmCommandsGetProjectileTemplate()
{
    GenericFireArmTemplate* t = activeFireArmTemplate();
    return t ? t->getProjectileTemplateName() : std::string();
}

void fireArmCommandsSetProjectileTemplate(std::string name)
{
    // The template is looked up on each call, and a write with no active firearm template is
    // dropped without a message.
    if (GenericFireArmTemplate* t = activeFireArmTemplate())
        t->setProjectileTemplateName(name);
}

std::string fireArmCommandsGetBlockInput()
{
    GenericFireArmTemplate* t = activeFireArmTemplate();
    // Both branches produce a std::string by value, so the text handed to the console does not
    // depend on the template staying alive.
    return t ? t->getBlockInputOnRotBundle() : std::string();
}

void fireArmCommandsSetBlockInput(std::string name)
{
    // The same null rule as for the projectile name: without an active template nothing is stored.
    if (GenericFireArmTemplate* t = activeFireArmTemplate())
        t->setBlockInputOnRotBundle(name);
}

// Takes the weapon name and the distance in one call, which is why it is bound as a method below
// and has no getter.
void fireArmCommandsSetTitanChange(std::string name, float distance)
{
    if (GenericFireArmTemplate* t = activeFireArmTemplate())
        t->setIfTitanChangeToWeapon(name, distance);
}

// The condition given to activeWhen for the commands bound through free functions. It uses the
// same lookup as those functions, so a command and its condition agree about which template is
// meant.
bool fireArmCommandsActive()
{
    return activeFireArmTemplate() != nullptr;
}

} // namespace

// Two ways of binding are mixed here. Commands on gun call template members directly, while those
// on b go through the free functions above and need activeWhen to get the same condition.
void addFireArmTemplateCommands(io::ConsoleMethodList& list)
{
    using F = GenericFireArmTemplate;
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kFireArmCommandCategory);
    // The accessor itself is passed, not its result, so the member commands are not tied to
    // whatever template is active during registration.
    auto gun = b.on(&activeFireArmTemplate);
    b.property("projectileTemplate", &fireArmCommandsGetProjectileTemplate, &fireArmCommandsSetProjectileTemplate)
        .activeWhen(&fireArmCommandsActive);
    gun.property("keepProjectiles", &F::getKeepProjectiles, &F::setKeepProjectiles);
    gun.property("velocity", &F::getVelocity, &F::setVelocity);
    gun.property("itemIndex", &F::getItemIndex, &F::setItemIndex);
    gun.property("altItemIndex", &F::getAltItemIndex, &F::setAltItemIndex);
    gun.property("pickupEnabled", &F::getPickupEnabled, &F::setPickupEnabled);
    gun.property("heatAddWhenFire", &F::getHeatAddWhenFire, &F::setHeatAddWhenFire);
    gun.property("coolDownPerSec", &F::getCoolDownPerSec, &F::setCoolDownPerSec);
    gun.property("overheatPenalty", &F::getOverheatPenalty, &F::setOverheatPenalty);
    gun.property("inheritHeatFromPrimary", &F::getInheritHeatFromPrimary, &F::setInheritHeatFromPrimary);
    gun.property("delayToUse", &F::getDelayToUse, &F::setDelayToUse);
    gun.property("isSelectable", &F::getIsSelectable, &F::setIsSelectable);
    gun.property("allowEmoteAnimation", &F::getAllowEmoteAnimation, &F::setAllowEmoteAnimation);
    b.property("blockInputOnRotBundle", &fireArmCommandsGetBlockInput, &fireArmCommandsSetBlockInput)
        .activeWhen(&fireArmCommandsActive);
    gun.property("minimumSquadSizeForSelection", &F::getMinimumSquadSizeForSelection,
                 &F::setMinimumSquadSizeForSelection);
    gun.property("allowZoomOnHeat", &F::getAllowZoomOnHeat, &F::setAllowZoomOnHeat);
    b.method("setIfTitanChangeToWeapon", &fireArmCommandsSetTitanChange).activeWhen(&fireArmCommandsActive);
    gun.method("setCheckObstruction", &F::setCheckObstruction);
}

// The same list goes through every call, so the order of the calls is the registration order. A
// new group should go in at the place its commands are meant to take, since it shifts the ones
// after it.
void addWeaponTemplateCommands(io::ConsoleMethodList& list)
{
    addFireArmTemplateCommands(list);
    addFireComponentCommands(list);
    addAmmoComponentCommands(list);
    addWeaponHandlingCommands(list);
    addProjectileTemplateCommands(list);
    addProjectileComponentCommands(list);
    addProjectileComponentReaders(list);
    addFireArmComponentReaders(list);
}

// The returned values are discarded; the calls matter for the names and defaults they hand to
// core::Vars. The choice of getInt or getFloat fixes the type each name is asked for, so code
// reading a name elsewhere should use the same one.
void registerWeaponTweakVariables()
{
    core::Vars::getInt("wp-delay-ticks", 15);
    core::Vars::getInt("wp-delay-reloadfactor", 1);
    core::Vars::getInt("wp-delay-pingfactor", 2);
    core::Vars::getInt("replenish-ignoreteam", 0);
    core::Vars::getFloat("pulse-meter-scan-step", 1.0f);
    core::Vars::getInt("stabilizer-debug", 0);
    core::Vars::getFloat("stick-default-distance", 0.05f);
    core::Vars::getFloat("weapon-detonationTriggerFreq", 0.25f);
    core::Vars::getFloat("detonation-collface-offset", 0.07f);
    core::Vars::getFloat("detonation-collface-offset-speedmod", 0.05f);
    core::Vars::getFloat("detonation-collface-offset-speedmod-max", 500.0f);
    core::Vars::getInt("weapon-detonationDebug", 0);
    core::Vars::getInt("local-prediction", 0);
    core::Vars::getInt("local-prediction-confirmtime", 30);
}

} // namespace game
