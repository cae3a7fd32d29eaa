// The property commands of the engine template, in their registration order,
// each active while the active template casts to the engine template; then
// the readers of the saved lines that no property command reads.

#include "Game/Objects/Vehicle/EngineTemplate.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Game/Objects/Vehicle/VehiclePartTemplateModule.h"

#include "IO/Console/ConsoleBinding.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Input/InputConsoleTypes.h"

namespace game {
// The C++ type of console values of type "heatBarType".
enum class HeatBarType : int {};
} // namespace game

// Ties the enum to the console type of that name, which registerHeatBarConsoleType registers with
// the size of an int. The enum's underlying type is int too, so both sides agree on the storage.
QV_CONSOLE_TYPE_NAME(game::HeatBarType, "heatBarType")

namespace game {

namespace {

using ET = EngineTemplate;

// Condition for the commands bound to free functions. The ones made through b.on() need no such
// check, since they get their object, or null, from the accessor.
bool engineTemplateIsActive()
{
    return activeEngineTemplate() != nullptr;
}

// Gives the nested settings block as an object of its own, so that pointers to NewCar2 members can
// be bound like those of the template. The address lies inside the active template and is good
// only as long as that template lives.
EngineTemplate::NewCar2* activeEngineNewCar2()
{
    EngineTemplate* t = activeEngineTemplate();
    return t ? &t->m_newCar2 : nullptr;
}

// Same scheme as activeEngineNewCar2, for the sound settings held by value in the template.
EngineAudioSettings* activeEngineSound()
{
    EngineTemplate* t = activeEngineTemplate();
    return t ? &t->m_sound : nullptr;
}

// Five arguments do not fit a get and set pair, so this goes in as a method. Without an active
// engine template the call does nothing.
void engineSetGearRatios(float g1, float g2, float g3, float g4, float g5)
{
    if (EngineTemplate* t = activeEngineTemplate())
        t->setGearRatios(g1, g2, g3, g4, g5);
}

// The setter stores the number unchecked. Text parsed by parseHeatBarType can only give 4, 5 or 6.
void engineSetHeatBarType(HeatBarType type)
{
    if (EngineTemplate* t = activeEngineTemplate())
        t->setHeatBarType(static_cast<int>(type));
}

// Without an active engine template the answer is kNoPlayerInput, the same value a fresh template
// holds.
io::PlayerInputMap engineGetRemoteInput()
{
    EngineTemplate* t = activeEngineTemplate();
    return static_cast<io::PlayerInputMap>(t ? t->m_remoteEngineInput : world::kNoPlayerInput);
}

void engineSetRemoteInput(io::PlayerInputMap action)
{
    if (EngineTemplate* t = activeEngineTemplate()) {
        const int value = static_cast<int>(action);
        // Clamps into 0..kNoPlayerInput: -3 is stored as 0, and a number above kNoPlayerInput is
        // stored as kNoPlayerInput.
        t->m_remoteEngineInput = value < 0 ? 0 : value > world::kNoPlayerInput ? world::kNoPlayerInput : value;
    }
}

// getHeatBarType: declared with an int result, it answers no value.
class EngineHeatBarQuery final : public io::ConsoleMethod {
public:
    EngineHeatBarQuery() : ConsoleMethod("objectTemplate", "getHeatBarType")
    {
        // This command is built by hand, so it repeats the 2 and the category that
        // addEnginePartCommands gives the builder for the others.
        m_accessMask = 2;
        m_category = kVehiclePartCommandCategory;
        m_returnType = "int";
    }

protected:
    bool isActiveImpl() const override { return engineTemplateIsActive(); }
};

} // namespace

// Keep the order of the calls, as it is the registration order. A field entry is bound straight to
// the member, while a property entry goes through the template's setter, so a setting that needs a
// range check or other work on change must be a property.
void addEnginePartCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kVehiclePartCommandCategory);
    // The accessor is handed over, not its result, so no engine template has to be active while
    // the commands are being registered.
    auto t = b.on(&activeEngineTemplate);
    // The value is a plain integer of flag bits. Type 194, for example, is 0x80 + 0x40 + 0x02: new
    // friction, new model and ground.
    t.property("engineType", &ET::getEngineType, &ET::setEngineType);
    t.property("torque", &ET::getTorque, &ET::setTorque);
    t.field("differential", &ET::m_differential);
    t.property("numberOfGears", &ET::getNumberOfGears, &ET::setNumberOfGears);
    t.field("gearUp", &ET::m_gearUp);
    t.field("gearDown", &ET::m_gearDown);
    t.property("gearChangeTime", &ET::getGearChangeTime, &ET::setGearChangeTime);
    b.method("setGearRatios", &engineSetGearRatios).activeWhen(&engineTemplateIsActive);
    t.field("noPropellerEffectAtSpeed", &ET::m_noPropellerEffectAtSpeed);
    t.field("heatIncrement", &ET::m_heatIncrement);
    t.field("coolingFactor", &ET::m_coolingFactor);
    t.field("inverseHeatBar", &ET::m_inverseHeatBar);
    b.method("setHeatBarType", &engineSetHeatBarType).activeWhen(&engineTemplateIsActive);
    // Added to the list directly instead of through the builder, and at this place to keep its
    // turn right after setHeatBarType. Nothing here keeps or frees the pointer.
    list.add(new EngineHeatBarQuery());
    t.property("pureRotational", &ET::getPureRotational, &ET::setPureRotational);
    t.property("horizontalSpeedMagnifier", &ET::getHorizontalSpeedMagnifier, &ET::setHorizontalSpeedMagnifier);
    t.property("defaultAngleOfAttack", &ET::getDefaultAngleOfAttack, &ET::setDefaultAngleOfAttack);
    t.property("maxAngleOfAttack", &ET::getMaxAngleOfAttack, &ET::setMaxAngleOfAttack);
    t.field("attackSpeed", &ET::m_attackSpeed);
    t.field("horizontalDampAngle", &ET::m_horizontalDampAngle);
    t.field("horizontalDampAngleFactor", &ET::m_horizontalDampAngleFactor);
    t.field("spinWhenNoEngineInAir", &ET::m_spinWhenNoEngineInAir);
    t.field("dampHorizontalVel", &ET::m_dampHorizontalVel);
    t.field("dampHorizontalVelFactor", &ET::m_dampHorizontalVelFactor);
    t.field("decreaseAngleToZero", &ET::m_decreaseAngleToZero);
    t.field("decreaseAngleToZeroVerticalVel", &ET::m_decreaseAngleToZeroVerticalVel);
    t.field("airFlowAffect", &ET::m_airFlowAffect);
    t.field("noEffectAtPerpSpeed", &ET::m_noEffectAtPerpSpeed);
    t.field("canReverse", &ET::m_canReverse);
    t.field("trackTurnAcceleration", &ET::m_trackTurnAcceleration);
    t.field("trackTurnSpeed", &ET::m_trackTurnSpeed);
    // The part before the dot is only text in the command's name. What selects the settings block
    // is the accessor given to b.on().
    auto s = b.on(&activeEngineSound);
    s.field("audio.newStyleAudio", &EngineAudioSettings::newStyleAudio);
    s.field("audio.transformationRelativeRoot", &EngineAudioSettings::transformationRelativeRoot);
    using NC = EngineTemplate::NewCar2;
    // From here the member pointers are relative to the NewCar2 block, so a new setting of that
    // struct is bound through c and not through t.
    auto c = b.on(&activeEngineNewCar2);
    c.field("newCar2.minRpm", &NC::minRpm);
    c.field("newCar2.maxRpm", &NC::maxRpm);
    c.field("newCar2.useClutchedTorque", &NC::useClutchedTorque);
    c.field("newCar2.wheelInertia", &NC::wheelInertia);
    c.field("newCar2.engineFeedbackMod", &NC::engineFeedbackMod);
    c.field("newCar2.brakeTorque", &NC::brakeTorque);
    c.field("newCar2.engineBrakeTorque", &NC::engineBrakeTorque);
    c.field("newCar2.frictionTorque", &NC::frictionTorque);
    c.field("newCar2.frictionMod", &NC::frictionMod);
    c.field("newCar2.slopeTorqueMod", &NC::slopeTorqueMod);
    c.field("newCar2.wheelLongFrictionMod", &NC::wheelLongFrictionMod);
    c.field("newCar2.wheelLongDriveFrictionMod", &NC::wheelLongDriveFrictionMod);
    c.field("newCar2.wheelLongPeakAt", &NC::wheelLongPeakAt);
    c.field("newCar2.wheelLongMinDynamicFriction", &NC::wheelLongMinDynamicFriction);
    c.field("newCar2.wheelLongScale", &NC::wheelLongScale);
    c.field("newCar2.wheelLatFrictionMod", &NC::wheelLatFrictionMod);
    c.field("newCar2.wheelLatDriveFrictionMod", &NC::wheelLatDriveFrictionMod);
    c.field("newCar2.wheelLatPeakAt", &NC::wheelLatPeakAt);
    c.field("newCar2.wheelLatMinDynamicFriction", &NC::wheelLatMinDynamicFriction);
    c.field("newCar2.wheelLatScale", &NC::wheelLatScale);
    // Back to the template's own accessor: this tyre setting is a member of EngineTemplate and not
    // of NewCar2.
    t.field("friLatBrakeMod", &ET::m_friLatBrakeMod);
    t.field("noPowerWhenUpsideDown", &ET::m_noPowerWhenUpsideDown);
}

// None of these names occurs in addEnginePartCommands. A name moved from one function to the other
// must be removed from the first, or it is registered twice when both fill the same list.
void addEnginePartReaders(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("ObjectTemplate", 2, kVehiclePartCommandCategory);
    auto t = b.on(&activeEngineTemplate);
    t.property("propRotAxis", &ET::getPropRotAxis, &ET::setPropRotAxis);
    // A bool behind a float interface: any value but 0 is stored as true and read back as 1, so
    // 0.5 comes back as 1.
    t.property("accumulate", &ET::getAccumulate, &ET::setAccumulate);
    // Bound through free functions because the template holds a plain int while the console works
    // with PlayerInputMap. They find the template themselves, hence the explicit active condition.
    b.property("remoteEngineInput", &engineGetRemoteInput, &engineSetRemoteInput)
        .activeWhen(&engineTemplateIsActive);
    t.field("constantRpm", &ET::m_constantRpm);
    t.field("trackTurnLowAmplitude", &ET::m_trackTurnLowAmplitude);
    t.field("trackTurnLowOffset", &ET::m_trackTurnLowOffset);
    t.field("trackTurnHighAmplitude", &ET::m_trackTurnHighAmplitude);
    t.field("trackTurnHighOffset", &ET::m_trackTurnHighOffset);
}

} // namespace game
