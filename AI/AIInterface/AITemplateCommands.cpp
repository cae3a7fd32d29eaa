/*
 * Adds the console commands that create, select and fill AI templates, plug-ins, weapon templates
 * and kit templates. Each of these families has two kinds of target: its manager, for create and
 * active, and the item active at the moment, for the settings. A setting names no item, so the
 * right one must be active before its values are set. addAITemplateCommands is the way in and runs
 * the four groups in turn on one builder, which carries the current command object from call to
 * call.
 */
#include "AI/AIInterface/AITemplateCommands.h"

#include "AI/AIInterface/AIEnumerations.h"
#include "AI/AIInterface/AITemplateManager.h"
#include "AI/AIInterface/AITemplatePlugInManager.h"
#include "AI/AIInterface/GameAIManager.h"
#include "AI/AIInterface/KitTemplate.h"
#include "AI/AIInterface/WeaponChangeCount.h"
#include "AI/AIInterface/WeaponTemplate.h"
#include "IO/Console/ConsoleBinding.h"

namespace ai {

namespace {

using PIM = io::PlayerInputMap;

// --- targets ------------------------------------------------------------------

AITemplate* activeAITemplate()
{
    // Null without a manager, otherwise whatever the manager holds as active. The weapon and kit
    // accessors below follow the same pattern.
    AITemplateManager* manager = AITemplateManager::get();
    return manager ? manager->getActiveTemplate() : nullptr;
}

// The change is noted before the lookup, so a mere read, or a call that finds no template, counts
// as well. The count may run ahead of the real changes but misses none made through this accessor.
WeaponTemplate* activeWeaponTemplate()
{
    // A console line may set any value of the template, its inputs too.
    WeaponChangeCount::note();
    WeaponTemplateManager* manager = WeaponTemplateManager::get();
    return manager ? manager->getActiveTemplate() : nullptr;
}

KitTemplate* activeKitTemplate()
{
    KitTemplateManager* manager = KitTemplateManager::get();
    return manager ? manager->getActiveTemplate() : nullptr;
}

// Here and in the four accessors below, the class and the kind are given separately and must
// belong together, since the result is used as that class.
MobilePlugIn* activeMobile() { return AITemplatePlugInManager::activeOfKind<MobilePlugIn>(AITemplatePlugIn::Mobile); }
PhysicalPlugIn* activePhysical()
{
    return AITemplatePlugInManager::activeOfKind<PhysicalPlugIn>(AITemplatePlugIn::Physical);
}
ArmamentPlugIn* activeArmament()
{
    return AITemplatePlugInManager::activeOfKind<ArmamentPlugIn>(AITemplatePlugIn::Armament);
}
UnitPlugIn* activeUnit() { return AITemplatePlugInManager::activeOfKind<UnitPlugIn>(AITemplatePlugIn::Unit); }
ControlInfoPlugIn* activeControlInfo()
{
    return AITemplatePlugInManager::activeOfKind<ControlInfoPlugIn>(AITemplatePlugIn::ControlInfo);
}

// --- bodies that convert between the console's value types and the fields ---------

void addType(InformationType type)
{
    // Lets the console take an InformationType where the template takes an int. One bit is added
    // and the others stay.
    activeAITemplate()->addType(type);
}

math::Vec3 toVec3(const ZumVec3& v)
{
    return math::Vec3(v.x, v.y, v.z);
}

std::string createKitTemplate(const std::string& name, game::KitType kitType)
{
    return KitTemplateManager::get()->createTemplate(name, kitType);
}

game::KitType kitType()
{
    // The template's own kit type is cast back to the enum that createKitTemplate takes, so the
    // console reads and writes the same type.
    return static_cast<game::KitType>(activeKitTemplate()->getKitType());
}

void addAITemplateRun(const io::ConsoleCommandBuilder& b)
{
    // Names the command object that the lines after it fill, so it has to come before them. The
    // other groups start the same way.
    b.object("AITemplate", 2, 0);
    auto manager = b.on(&AITemplateManager::get);
    manager.method("create", &AITemplateManager::createTemplate);
    manager.property("active", &AITemplateManager::getActiveTemplateName, &AITemplateManager::setActiveTemplate);
    // The accessor itself is passed, not its result, so the commands are not tied to the template
    // active while they are being added.
    auto t = b.on(&activeAITemplate);
    // Writing types replaces the whole set, while addType only adds to it. With types at 8, adding
    // type 0 gives 9; writing 1 instead would drop the 8.
    t.property("types", &AITemplate::getTypes, &AITemplate::setTypes);
    t.field("degeneration", &AITemplate::degeneration);
    t.field("allowedTimeDiff", &AITemplate::allowedTimeDiff);
    t.field("basicTemp", &AITemplate::basicTemp);
    t.field("commonKnowledge", &AITemplate::commonKnowledge);
    t.field("secondary", &AITemplate::secondary);
    t.method("addType", &addType);
    // Goes through the manager, unlike the settings above, which act on the template directly.
    manager.method("addPlugIn", &AITemplateManager::addPlugInToActive);
}

// A ControlInfo input property: reading answers the field, writing stores
// it and adds it to the group's mask.
template <PIM ControlInfoPlugIn::*Field, void (ControlInfoPlugIn::*Setter)(PIM)>
void controlProperty(const io::ConsoleBuilder<ControlInfoPlugIn>& c, const char* name)
{
    // Field and Setter are template arguments, so the lambdas need no capture, and each one looks
    // up the active plug-in when it runs. Binding the field directly would store the control but
    // leave the mask behind.
    c.property(
        name, []() { return activeControlInfo()->*Field; }, [](PIM v) { (activeControlInfo()->*Setter)(v); });
}

void addPlugInRun(const io::ConsoleCommandBuilder& b)
{
    b.object("AITemplatePlugIn", 2, 0);
    auto manager = b.on(&AITemplatePlugInManager::get);
    manager.method("create", &AITemplatePlugInManager::createPlugIn);
    manager.property("active", &AITemplatePlugInManager::getActivePlugInName, &AITemplatePlugInManager::setActivePlugIn);

    // Plain values are bound as fields; those that go through a function of the plug-in are bound
    // as methods. Moving one of the latter to a field would skip that function.
    auto m = b.on(&activeMobile);
    m.field("vehicleNumber", &MobilePlugIn::vehicleNumber);
    m.method("setPathfindingMap", &MobilePlugIn::setPathfindingMap);
    m.field("maxSpeed", &MobilePlugIn::maxSpeed);
    m.method("setSoundSphereRadius", &MobilePlugIn::setSoundSphereRadius);
    m.method("setHearingProbability", &MobilePlugIn::setHearingProbability);
    m.field("spaceNeededTweak", &MobilePlugIn::spaceNeededTweak);
    m.field("speedAtZeroSpace", &MobilePlugIn::speedAtZeroSpace);
    m.field("backingSpeed", &MobilePlugIn::backingSpeed);
    m.field("brakeDistance", &MobilePlugIn::brakeDistance);
    m.field("maxBrakePercentage", &MobilePlugIn::maxBrakePercentage);
    m.field("lookAheadTime", &MobilePlugIn::lookAheadTime);
    m.field("minSpeedForLookAhead", &MobilePlugIn::minSpeedForLookAhead);
    m.field("minAngleDiffForSlowDown", &MobilePlugIn::minAngleDiffForSlowDown);
    m.field("angleSlowDownScale", &MobilePlugIn::angleSlowDownScale);
    m.field("maxAngleDiffSlowDown", &MobilePlugIn::maxAngleDiffSlowDown);

    b.on(&activePhysical).method("setStrType", &PhysicalPlugIn::setStrType);
    b.on(&activeArmament).method("setIsAntiAircraft", &ArmamentPlugIn::setIsAntiAircraft);

    // The two properties read and write through a getter and a setter, while selectKey is bound
    // straight to its member.
    auto u = b.on(&activeUnit);
    u.property("cullDistance", &UnitPlugIn::getCullDistance, &UnitPlugIn::setCullDistance);
    u.property("equipmentTypeName", &UnitPlugIn::getEquipmentTypeName, &UnitPlugIn::setEquipmentTypeName);
    u.method("setBattleStrength", &UnitPlugIn::setBattleStrength);
    u.method("setStrategicStrength", &UnitPlugIn::setStrategicStrength);
    u.field("selectKey", &UnitPlugIn::selectKey);
    // The lambdas give plain bool members a set command with an argument, where a field binding
    // would make them properties.
    u.method("setUseNoPathfindingToGetToObject", [](bool v) { activeUnit()->useNoPathfindingToGetToObject = v; });
    u.method("setHasExposedSoldier", [](bool v) { activeUnit()->hasExposedSoldier = v; });

    using C = ControlInfoPlugIn;
    auto c = b.on(&activeControlInfo);
    // The three masks are read-only here because they are built up by the control setters used
    // below, not written whole.
    c.readOnlyProperty("driveControls", []() { return U64{activeControlInfo()->getDriveControls()}; });
    c.readOnlyProperty("aimControls", []() { return U64{activeControlInfo()->getAimControls()}; });
    c.readOnlyProperty("lookControls", []() { return U64{activeControlInfo()->getLookControls()}; });
    c.field("proportionalConstant", &C::proportionalConstant);
    c.field("derivativeConstant", &C::derivativeConstant);
    c.field("angleSpeedConstant", &C::angleSpeedConstant);
    c.field("yawScale", &C::yawScale);
    // The field and the setter of a line must belong to the same control. The compiler cannot tell
    // a mixed pair, since the fields share one type and the setters one signature; reading would
    // then answer a different control than the one written.
    controlProperty<&C::driveThrottleControl, &C::setDriveThrottleControl>(c, "driveThrottleControl");
    controlProperty<&C::driveTurnControl, &C::setDriveTurnControl>(c, "driveTurnControl");
    controlProperty<&C::aimVerticalControl, &C::setAimVerticalControl>(c, "aimVerticalControl");
    controlProperty<&C::aimHorizontalControl, &C::setAimHorizontalControl>(c, "aimHorizontalControl");
    controlProperty<&C::lookVerticalControl, &C::setLookVerticalControl>(c, "lookVerticalControl");
    controlProperty<&C::lookHorizontalControl, &C::setLookHorizontalControl>(c, "lookHorizontalControl");
    c.method("setCameraRelativeDofRotationOffsetDeg", &C::setCameraRelativeDofRotationOffsetDeg);
    // The setter takes the math vector, so the console's ZumVec3 is converted first. The maximum
    // below does the same.
    c.method("setCameraRelativeMinRotationDeg",
             [](ZumVec3 v) { activeControlInfo()->setCameraRelativeMinRotationDeg(toVec3(v)); });
    c.method("setCameraRelativeMaxRotationDeg",
             [](ZumVec3 v) { activeControlInfo()->setCameraRelativeMaxRotationDeg(toVec3(v)); });
    c.field("maxClimbAngle", &C::maxClimbAngle);
    c.field("maxRollAngle", &C::maxRollAngle);
    controlProperty<&C::driveRollControl, &C::setDriveRollControl>(c, "driveRollControl");
    controlProperty<&C::drivePitchControl, &C::setDrivePitchControl>(c, "drivePitchControl");
    controlProperty<&C::aimThrottleControl, &C::setAimThrottleControl>(c, "aimThrottleControl");
    controlProperty<&C::aimRollControl, &C::setAimRollControl>(c, "aimRollControl");
    c.field("isFloating", &C::isFloating);
}

void addWeaponRun(const io::ConsoleCommandBuilder& b)
{
    using W = WeaponTemplate;
    b.object("weaponTemplate", 2, 0);
    auto manager = b.on(&WeaponTemplateManager::get);
    manager.method("create", &WeaponTemplateManager::createTemplate);
    manager.property("active", &WeaponTemplateManager::getActiveTemplateName, &WeaponTemplateManager::setActiveTemplate);
    // Most of these lines write members with no setter in between, so activeWeaponTemplate is
    // where their changes get noted. A weapon setting bound to another target would go past that
    // count.
    auto w = b.on(&activeWeaponTemplate);
    w.field("deviation", &W::deviation);
    w.field("indirect", &W::indirect);
    w.field("minRange", &W::minRange);
    w.field("maxRange", &W::maxRange);
    w.field("weaponActivate", &W::weaponActivate);
    w.field("weaponFire", &W::weaponFire);
    w.field("isThrown", &W::isThrown);
    w.field("soundSphereRadius", &W::soundSphereRadius);
    w.method("setStrength", &W::setStrength);
    w.field("fireRate", &W::fireRate);
    w.field("firingPose", &W::firingPose);
    w.field("optimalRangePercentage", &W::optimalRangePercentage);
    w.field("explosionRadius", &W::explosionRadius);
    w.field("allowedDeviation", &W::allowedDeviation);
    w.field("firesThroughTransparent", &W::firesThroughTransparent);
    w.field("isEmpWeapon", &W::isEmpWeapon);
    w.field("explodesOnImpact", &W::explodesOnImpact);
    w.field("weaponType", &W::weaponType);
    w.field("shouldRearm", &W::shouldRearm);
    w.field("isAntiAirWeapon", &W::isAntiAirWeapon);
}

void addKitRun(const io::ConsoleCommandBuilder& b)
{
    b.object("kitTemplate", 2, 0);
    auto manager = b.on(&KitTemplateManager::get);
    // Bound to the free function above, which takes the kit type as an enum, rather than to the
    // manager's own method.
    manager.method("create", &createKitTemplate);
    manager.property("active", &KitTemplateManager::getActiveTemplateName, &KitTemplateManager::setActiveTemplate);
    auto k = b.on(&activeKitTemplate);
    k.method("getStrategicStrength", &KitTemplate::getStrategicStrength);
    k.method("setStrategicStrength", &KitTemplate::setStrategicStrength);
    // Any word other than a named strength type answers 0, without looking at the active kit.
    k.method("getBattleStrength", [](CombatStrengthArgument type) {
        return type.word == CombatStrengthWord::Named ? activeKitTemplate()->getBattleStrength(type.type) : 0.0f;
    });
    k.method("setBattleStrength", &KitTemplate::setBattleStrengthOfType);
    k.method("getType", &kitType);
}

} // namespace

void addAITemplateCommands(io::ConsoleMethodList& list)
{
    // Done before any command is added, since the commands below use types of the AI's own, such
    // as InformationType.
    registerAITemplateConsoleTypes();
    io::ConsoleCommandBuilder b(list);
    // The library's own command objects: no commands here.
    b.object("IAI", 2, 0);
    b.object("AI", 2, 0);
    // Each group sets its own command object first, so the groups do not depend on the one left
    // current by the group before.
    addAITemplateRun(b);
    addPlugInRun(b);
    addWeaponRun(b);
    addKitRun(b);
    b.object("aiComm", 2, 0);
    // Radio messages go to the game AI manager, not to a template, so no item has to be active for
    // them.
    b.on(&GameAIManager::get).method("addAIRadioMessage", &GameAIManager::addAIRadioMessage);
    b.object("aiCheats", 1, 0);
}

} // namespace ai
