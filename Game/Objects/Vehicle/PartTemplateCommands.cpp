// The property commands of the spring, floating bundle, landing gear, rotor
// and wing templates, in their registration order, each active while the
// active template casts to its kind; then the readers of the saved lines no
// property command reads.

#include "Game/Objects/Vehicle/FloatingBundleTemplate.h"
#include "Game/Objects/Vehicle/LandingGearTemplate.h"
#include "Game/Objects/Vehicle/PartTemplateCommands.h"
#include "Game/Objects/Vehicle/RotorTemplate.h"
#include "Game/Objects/Vehicle/SpringTemplate.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"
#include "Game/Objects/Vehicle/WingTemplate.h"

#include "Game/Objects/Base/TemplateProperties.h"
#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"

namespace game {

namespace {

// Guards debugForceGearUp, which is bound to free functions and so has no template lookup of its
// own to depend on.
bool partLandingGearIsActive()
{
    return activeLandingGearTemplate() != nullptr;
}

bool partWingIsActive()
{
    return activeWingTemplate() != nullptr;
}

bool partGetDebugForceGearUp()
{
    // The switch is reached without a template, so it is one value for whichever landing gear
    // template is active. The setter writes through the reference the same function returns.
    return landingGearDebugForceUp();
}

void partSetDebugForceGearUp(bool value)
{
    landingGearDebugForceUp() = value;
}

world::ConsoleMathVec3 partGetPositionOffset()
{
    WingTemplate* t = activeWingTemplate();
    // Copies the offset into the console's own vector type, component by component. Without an
    // active wing template the caller gets a default vector instead of a null access.
    return t ? world::ConsoleMathVec3{t->m_positionOffset.x, t->m_positionOffset.y, t->m_positionOffset.z}
             : world::ConsoleMathVec3{};
}

void partSetPositionOffset(world::ConsoleMathVec3 value)
{
    // Without an active wing template the value is dropped.
    if (WingTemplate* t = activeWingTemplate())
        t->m_positionOffset = math::Vec3(value.x, value.y, value.z);
}

std::string partListTemplates()
{
    WingTemplate* t = activeWingTemplate();
    // The text comes from the active wing template; with none active it is empty.
    return t ? t->listTemplates() : std::string();
}

} // namespace

void addPartTemplateCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kVehiclePartCommandCategory);

    // The builder receives the lookup function and not a template, so these fields are tied to
    // whichever spring template is active. The same pattern serves the other kinds below.
    auto spring = b.on(&activeSpringTemplate);
    spring.field("strength", &SpringTemplate::m_strength);
    spring.field("damping", &SpringTemplate::m_damping);
    spring.field("rotateUV", &SpringTemplate::m_rotateUV);
    spring.field("fixAxisSpring", &SpringTemplate::m_fixAxisSpring);

    auto hull = b.on(&activeFloatingBundleTemplate);
    hull.field("waterHeight", &FloatingBundleTemplate::m_waterHeight);
    hull.field("hullHeight", &FloatingBundleTemplate::m_hullHeight);
    hull.field("floatMaxLift", &FloatingBundleTemplate::m_floatMaxLift);
    hull.field("floatMinLift", &FloatingBundleTemplate::m_floatMinLift);
    hull.field("dragModifier", &FloatingBundleTemplate::m_dragModifier);

    auto gear = b.on(&activeLandingGearTemplate);
    gear.field("gearDownHeight", &LandingGearTemplate::m_gearDownHeight);
    gear.field("gearUpHeight", &LandingGearTemplate::m_gearUpHeight);
    gear.field("gearDownSpeed", &LandingGearTemplate::m_gearDownSpeed);
    gear.field("gearUpSpeed", &LandingGearTemplate::m_gearUpSpeed);
    gear.field("gearDownDelay", &LandingGearTemplate::m_gearDownDelay);
    gear.field("gearUpDelay", &LandingGearTemplate::m_gearUpDelay);
    gear.field("invertGear", &LandingGearTemplate::m_invertGear);
    // Registered on the builder itself, since the value is no member of the template; the activity
    // test therefore has to be given by hand.
    b.property("debugForceGearUp", &partGetDebugForceGearUp, &partSetDebugForceGearUp)
        .activeWhen(&partLandingGearIsActive);

    auto rotor = b.on(&activeRotorTemplate);
    rotor.field("changeLodAt", &RotorTemplate::m_changeLodAt);
    // RotorObject::spin uses half of the tolerance on either side of changeLodAt, so the two
    // settings belong together.
    rotor.property("tolerance", &RotorTemplate::getTolerance, &RotorTemplate::setTolerance);
    rotor.field("engineName", &RotorTemplate::m_engineName);
    // The first factor applies to the sharp look and the second to the blurred one.
    rotor.field("rotationSpeedMod", &RotorTemplate::m_rotationSpeedMod);
    rotor.field("rotationSpeedModBlur", &RotorTemplate::m_rotationSpeedModBlur);
    // The axle picks one of the rotor's three angles as an array index, so it has to stay within 0
    // to 2.
    rotor.property("rotationAxle", &RotorTemplate::getRotationAxle, &RotorTemplate::setRotationAxle);

    auto wing = b.on(&activeWingTemplate);
    // Stands before the wing's fields to keep its place in the registration order; moving it would
    // change that order.
    b.method("listTemplates", &partListTemplates).activeWhen(&partWingIsActive);
    wing.field("pitchOffset", &WingTemplate::m_pitchOffset);
    // Goes through the two free functions above because the console's vector type differs from the
    // template's.
    b.property("positionOffset", &partGetPositionOffset, &partSetPositionOffset).activeWhen(&partWingIsActive);
    wing.field("wingLift", &WingTemplate::m_wingLift);
    wing.field("flapLift", &WingTemplate::m_flapLift);
    wing.field("liftRegulated", &WingTemplate::m_liftRegulated);
    wing.property("regulateToLift", &WingTemplate::getRegulateToLift, &WingTemplate::setRegulateToLift);
    wing.field("wingToRegulatorRatio", &WingTemplate::m_wingToRegulatorRatio);
    wing.field("startDelay", &WingTemplate::m_startDelay);
}

void addPartTemplateReaders(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kVehiclePartCommandCategory);
    // These fields are missing from addPartTemplateCommands, so a saved line naming one of them
    // depends on this second list.
    b.on(&activeFloatingBundleTemplate).field("sinkingSpeedMod", &FloatingBundleTemplate::m_sinkingSpeedMod);
    auto spring = b.on(&activeSpringTemplate);
    spring.field("positionalFixation", &SpringTemplate::m_positionalFixation);
    spring.field("axisFixation", &SpringTemplate::m_axisFixation);
}

} // namespace game
