// Readers of the firearm component save lines that no property command
// reads (console object ObjectTemplate, access mask 2, firearm category),
// registered after the whole weapon property list, so a saved firearm
// template loads back unchanged and without an error line. Each acts on the
// active template's component of its class like a property command.

#include "Game/Objects/Weapons/FireComponents.h"
#include "Game/Objects/Weapons/TargetComponents.h"
#include "Game/Objects/Weapons/WeaponAnimationComponents.h"
#include "Game/Objects/Weapons/WeaponCommands.h"
#include "Game/Objects/Weapons/WeaponSoundComponents.h"
#include "Game/Objects/Weapons/ZoomComponents.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Input/InputConsoleTypes.h"

namespace game {

namespace {

// The after-firing properties below are bound to free functions, not to a component accessor, so
// they need this separate test of whether the active template has the component.
template <class C>
bool fireArmReadersActive()
{
    return activeWeaponComponent<C>() != nullptr;
}

// The two after-firing visibility delays of the single-fire component.
template <int Action>
float fireArmReadersGetAfterFiring()
{
    // Looked up on each call, as the active template can change between commands. Without the
    // component the answer is -1.
    SingleFireComp* c = activeWeaponComponent<SingleFireComp>();
    return c ? c->getVisibilityDelay(Action, WVEAfterFiring) : -1.0f;
}

// The action is a template argument, so each instance is a plain function of one value that can be
// bound as a setter. Without the component the value is dropped.
template <int Action>
void fireArmReadersSetAfterFiring(float seconds)
{
    if (SingleFireComp* c = activeWeaponComponent<SingleFireComp>())
        c->setVisibilityDelay(Action, WVEAfterFiring, seconds);
}

} // namespace

// Adds the readers to the given list through one builder. The property names must equal those in
// the save lines letter for letter, or a saved line would find no reader.
void addFireArmComponentReaders(io::ConsoleMethodList& list)
{
    // Done before any binding, because the input fields further down are bound by their member
    // types.
    io::registerInputConsoleTypes();
    io::ConsoleCommandBuilder b(list);
    // Sets the object, access mask and category for the properties that follow, so it has to
    // precede them.
    b.object("ObjectTemplate", 2, kFireArmCommandCategory);

    // Getter and setter must carry the same action, or reading the property would show a different
    // delay from the one just set.
    b.property("fire.dropWeaponAfterFiringDelay", &fireArmReadersGetAfterFiring<WVADrop>,
               &fireArmReadersSetAfterFiring<WVADrop>)
        .activeWhen(&fireArmReadersActive<SingleFireComp>);
    b.property("fire.hideWeaponAfterFiringDelay", &fireArmReadersGetAfterFiring<WVAHide>,
               &fireArmReadersSetAfterFiring<WVAHide>)
        .activeWhen(&fireArmReadersActive<SingleFireComp>);

    using T = ThrownFireComp;
    // The saved name ends in Slow, but the value goes through the plain accessors for the time to
    // reach maximum strength.
    b.on(&activeWeaponComponent<T>)
        .property("fire.timeToReachMaxStrengthSlow", &T::getTimeToReachMaxStrength, &T::setTimeToReachMaxStrength);
    using E = ExplosivesFireComp;
    // The binding is kept in a variable so that both properties share one component lookup
    // function.
    auto explosives = b.on(&activeWeaponComponent<E>);
    explosives.property("fire.toggleWeaponTime", &E::getToggleWeaponTime, &E::setToggleWeaponTime);
    explosives.property("fire.triggerChargesTime", &E::getTriggerChargesTime, &E::setTriggerChargesTime);

    // These are bound straight to data members, so loading a line stores the value without passing
    // through a setter.
    auto target = b.on(&activeWeaponComponent<TargetComp>);
    target.field("target.targetInput", &TargetComp::m_targetInput);
    target.field("target.sendVehicleLockWarning", &TargetComp::m_sendVehicleLockWarning);
    b.on(&activeWeaponComponent<LPTargetComp>).field("target.updateInterval", &LPTargetComp::m_updateInterval);
    // Bound to its own component class and not to the general one above, since these members are
    // named through that class.
    auto simple = b.on(&activeWeaponComponent<SimpleTargetComp>);
    simple.field("target.useDynamicVelocity", &SimpleTargetComp::m_useDynamicVelocity);
    simple.field("target.minVelocity", &SimpleTargetComp::m_minVelocity);
    simple.field("target.maxVelocity", &SimpleTargetComp::m_maxVelocity);
    simple.field("target.velocityModifier", &SimpleTargetComp::m_velocityModifier);
    b.on(&activeWeaponComponent<ParentTargetComp>).field("target.useParentTarget", &ParentTargetComp::m_useParentTarget);

    auto zoom = b.on(&activeWeaponComponent<ZoomComp>);
    zoom.field("zoom.cameraInput", &ZoomComp::m_cameraInput);
    zoom.field("zoom.onlyZoomWhenProne", &ZoomComp::m_onlyZoomWhenProne);

    // The last two bindings need one property each, so their accessor is used directly and not
    // kept.
    b.on(&activeWeaponComponent<DefaultSoundComp>).field("sound.maxSoundsPerBurst", &DefaultSoundComp::m_maxSoundsPerBurst);
    b.on(&activeWeaponComponent<AnimationComp>).field("animation.animateOnZoom", &AnimationComp::m_animateOnZoom);
}

} // namespace game
