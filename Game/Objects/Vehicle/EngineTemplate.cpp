/*
 * Keeps the tuned settings an engine part is built from and turns them into running engines. The
 * setters limit or reject values as they arrive, and createObject then picks a speed model from
 * the type flags and hands the new engine a pointer to this template. Gear ratios and torque are
 * held as curves over control points up to 100, which getGearRatio and getTorqueAt sample with a
 * fraction from 0 to 1. saveConsoleLines goes the other way and writes the settings as console
 * commands, leaving out many that still have their default.
 */
#include "Game/Objects/Vehicle/EngineTemplate.h"

#include "Core/ClassManager.h"
#include "Core/Vars.h"
#include "Game/Objects/Vehicle/EngineTypes.h"
#include "Game/Objects/Vehicle/NewEngine.h"
#include "Game/Objects/Vehicle/OldEngine.h"
#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Input/InputNames.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Sound/EngineAudioComponent.h"

#include <cmath>

namespace game {

namespace {

// The default gear ratios at the control points 20, 40, 60, 80 and 100.
const float kDefaultGearRatios[5] = {3.5f, 2.2f, 1.5f, 1.1f, 0.94f};

} // namespace

// The call is made for its side effect, so the returned reference is dropped: the engine variables
// must exist before the audio ones are registered, which keeps the start-up order fixed.
void registerEngineTweakVariables()
{
    engineTweaks();
    sound::registerEngineAudioTweaks();
}

EngineTemplate::EngineTemplate() : m_torqueCurve(1.0f), m_gearRatioCurve(1.0f)
{
    // Indices are hundredths of the speed fraction getTorqueAt samples with: a fraction of 0.3
    // meets the point 30 and gives 0.9. Torque peaks at 60 and falls back to 0.7 at full speed.
    static const struct {
        int index;
        float value;
    } kTorquePoints[] = {{0, 0.7f}, {10, 0.8f}, {30, 0.9f}, {60, 1.0f}, {85, 0.85f}, {100, 0.7f}};
    for (const auto& point : kTorquePoints)
        m_torqueCurve.setKey(point.index, point.value);
    setGearRatios(kDefaultGearRatios[0], kDefaultGearRatios[1], kDefaultGearRatios[2], kDefaultGearRatios[3],
                  kDefaultGearRatios[4]);
    setHasMobilePhysics(true);
}

void* EngineTemplate::createInstance(int interfaceId, core::IRefCounted* outer)
{
    // Creation as part of an outer object is refused with null, before anything is allocated.
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<world::RotationalBundleTemplate*>(new EngineTemplate()), interfaceId);
}

void* EngineTemplate::queryInterface(int interfaceId)
{
    // The caller receives a bare void pointer, so the cast to the interface has to happen here,
    // where the compiler can still adjust the address.
    if (interfaceId == kIdEngineTemplate)
        return static_cast<IEngineTemplate*>(this);
    return RotationalBundleTemplate::queryInterface(interfaceId);
}

int EngineTemplate::getClassId()
{
    return kClassIdEngineTemplate;
}

void EngineTemplate::postCreate()
{
    RotationalBundleTemplate::postCreate();
    // The engine's sounds, after the rotational bundle's. Their 3D,
    // distance, loop and stop settings belong to the sound template kind;
    // while none is registered no child is made.
    for (const char* name : sound::kEngineSoundNames)
        createSubTemplate(name);
}

world::IObjectTemplate* EngineTemplate::castToClass(int classId)
{
    if (classId == kClassIdEngineTemplate)
        return this;
    return RotationalBundleTemplate::castToClass(classId);
}

world::IObject* EngineTemplate::createObject()
{
    // A refused tree ends in null before materials are prepared or an engine is allocated, so
    // callers must expect null.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    // The kind is chosen now: a later engine type change leaves it.
    if (m_engineType & kEngineFlagNewModel)
        return static_cast<world::RotationalBundle*>(new NewEngine(this));
    return static_cast<world::RotationalBundle*>(new OldEngine(this));
}

void EngineTemplate::setEngineType(int type)
{
    // An out-of-range type is ignored and the previous one stays, unlike the setters below, which
    // pull a value to the nearest limit.
    if (type >= 0 && type <= kEngineTypeMax)
        m_engineType = type;
}

void EngineTemplate::setNumberOfGears(int count)
{
    // Zero and negative counts become 1 and a count of 7 becomes 5. The lower limit matters
    // because getGearRatio divides by this number.
    m_numberOfGears = count < 2 ? 1 : count > 5 ? 5 : count;
}

void EngineTemplate::setTorque(float value)
{
    // Only the lower end is limited; there is no upper bound.
    m_torque = value < 0.1f ? 0.1f : value;
}

void EngineTemplate::setGearChangeTime(float value)
{
    m_gearChangeTime = value < 0.1f ? 0.1f : value > 100.0f ? 100.0f : value;
}

// The five points lie 20 apart, so with five gears each gear falls on its own point.
// saveConsoleLines reads the same points back, so the spacing must match there.
void EngineTemplate::setGearRatios(float g1, float g2, float g3, float g4, float g5)
{
    m_gearRatioCurve.setKey(20, g1);
    m_gearRatioCurve.setKey(40, g2);
    m_gearRatioCurve.setKey(60, g3);
    m_gearRatioCurve.setKey(80, g4);
    m_gearRatioCurve.setKey(100, g5);
}

// The gear's share of the gear count is the position on the curve. With five gears, gear 2 gives
// 0.4 and so the point 40, by default 2.2. With four, gear 1 gives 0.25, between the points 20 and
// 40; a single gear gives 1.0, the point 100. A gear below 1 samples position 0 rather than
// counting as gear 1, and one above the count reads as the last.
float EngineTemplate::getGearRatio(int gear) const
{
    if (gear < 1)
        gear = 0;
    else if (gear > m_numberOfGears)
        gear = m_numberOfGears;
    return m_gearRatioCurve.sample(static_cast<float>(gear) / static_cast<float>(m_numberOfGears));
}

float EngineTemplate::getTorqueAt(float speedFraction) const
{
    // The sign is dropped, so reverse has the same torque as forward: -0.6 samples 0.6. Anything
    // beyond full speed reads the end of the curve.
    const float x = std::fabs(speedFraction);
    return m_torqueCurve.sample(x < 1.0f ? x : 1.0f);
}

bool EngineTemplate::saveConsoleLines(std::ostream& stream)
{
    // The base settings go out first, and if that fails none of the engine lines are written.
    if (!RotationalBundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    text += "ObjectTemplate.setEngineType ";
    printEngineType(text, m_engineType);
    // A type without a constant name is written as its number, so it reads
    // back; 0 (none) keeps the empty line.
    if (m_engineType != 0 && text.back() == ' ')
        io::appendConsoleInt(text, m_engineType);
    text += '\n';
    partValueLine(text, "setTorque", m_torque);
    partValueLine(text, "setDifferential", m_differential);
    if (m_numberOfGears != 1)
        partIntLine(text, "setNumberOfGears", m_numberOfGears);
    partValueLineUnless(text, "setGearUp", m_gearUp, 0.7f);
    partValueLineUnless(text, "setGearDown", m_gearDown, 0.3f);
    partValueLineUnless(text, "setGearChangeTime", m_gearChangeTime, 1.0f);
    // Ratios are compared as printed text, so a difference too small to show in print counts as
    // the default. One changed ratio writes all five, because the command takes them together.
    std::string ratios, defaultRatios;
    for (int i = 0; i < 5; ++i) {
        io::appendConsoleFloat(ratios, m_gearRatioCurve.getValue(20 * (i + 1)));
        ratios += ' ';
        io::appendConsoleFloat(defaultRatios, kDefaultGearRatios[i]);
        defaultRatios += ' ';
    }
    if (ratios != defaultRatios)
        text += "ObjectTemplate.setGearRatios " + ratios + '\n';
    partValueLineUnless(text, "noPropellerEffectAtSpeed", m_noPropellerEffectAtSpeed, 100.0f);
    if (m_propRotAxis != 2)
        partIntLine(text, "propRotAxis", m_propRotAxis);
    partValueLineUnless(text, "horizontalSpeedMagnifier", m_horizontalSpeedMagnifier, 1.0f);
    partValueLineUnless(text, "horizontalDampAngle", m_horizontalDampAngle, -1.0f);
    partValueLineUnless(text, "horizontalDampAngleFactor", m_horizontalDampAngleFactor, 1.0f);
    partValueLineUnless(text, "defaultAngleOfAttack", m_defaultAngleOfAttack, 0.0f);
    partValueLineUnless(text, "maxAngleOfAttack", m_maxAngleOfAttack, 20.0f);
    partValueLineUnless(text, "attackSpeed", m_attackSpeed, 0.0f);
    partFlagLine(text, "accumulate", m_accumulate);
    partFlagLine(text, "decreaseAngleToZero", m_decreaseAngleToZero);
    partValueLineUnless(text, "decreaseAngleToZeroVerticalVel", m_decreaseAngleToZeroVerticalVel, 0.0f);
    if (m_remoteEngineInput != world::kNoPlayerInput) {
        text += "ObjectTemplate.remoteEngineInput ";
        io::appendPlayerInputAction(text, m_remoteEngineInput);
        text += '\n';
    }
    partFlagLine(text, "pureRotational", m_pureRotational);
    partFlagLine(text, "constantRpm", m_constantRpm);
    // The heat settings are saved as a group: when the increment prints as -1, the cooling factor
    // and heat bar lines are left out too, whatever their values.
    std::string heat;
    io::appendConsoleFloat(heat, m_heatIncrement);
    if (heat != "-1") {
        partValueLine(text, "HeatIncrement", m_heatIncrement);
        partValueLineUnless(text, "CoolingFactor", m_coolingFactor, 0.0f);
        // Red is the default and gets no line; a type that is neither red nor green is written as
        // B.
        if (m_heatBarType != kHeatBarRed)
            text += m_heatBarType == kHeatBarGreen ? "ObjectTemplate.setHeatBarType G\n"
                                                   : "ObjectTemplate.setHeatBarType B\n";
        if (m_inverseHeatBar)
            text += "ObjectTemplate.InverseHeatBar 1\n";
    }
    partValueLineUnless(text, "spinWhenNoEngineInAir", m_spinWhenNoEngineInAir, 0.0f);
    partValueLineUnless(text, "dampHorizontalVel", m_dampHorizontalVel, 0.0f);
    partValueLineUnless(text, "dampHorizontalVelFactor", m_dampHorizontalVelFactor, 0.0f);
    partValueLineUnless(text, "airFlowAffect", m_airFlowAffect, 0.0f);
    partValueLineUnless(text, "noEffectAtPerpSpeed", m_noEffectAtPerpSpeed, 10000.0f);
    if (!m_canReverse)
        text += "ObjectTemplate.canReverse 0\n";
    partValueLineOutside(text, "trackTurnLowAmplitude", m_trackTurnLowAmplitude, 2.0f);
    partValueLineOutside(text, "trackTurnLowOffset", m_trackTurnLowOffset, -1.5f);
    partValueLineOutside(text, "trackTurnHighAmplitude", m_trackTurnHighAmplitude, 1.3f);
    partValueLineOutside(text, "trackTurnHighOffset", m_trackTurnHighOffset, 0.45f);
    partValueLineOutside(text, "trackTurnAcceleration", m_trackTurnAcceleration, 120.0f);
    partValueLineOutside(text, "trackTurnSpeed", m_trackTurnSpeed, 1.5f);
    // All three flags must be set for the newCar2 block to be saved; a ground engine with only the
    // new model flag skips it. Inside the block values are written without comparing them to
    // defaults.
    const int newCar2Flags = kEngineFlagGround | kEngineFlagNewModel | kEngineFlagNewFriction;
    if ((m_engineType & newCar2Flags) == newCar2Flags) {
        const NewCar2& c = m_newCar2;
        partValueLine(text, "newCar2.minRpm", c.minRpm);
        partValueLine(text, "newCar2.maxRpm", c.maxRpm);
        text += c.useClutchedTorque ? "ObjectTemplate.newCar2.useClutchedTorque 1\n"
                                    : "ObjectTemplate.newCar2.useClutchedTorque 0\n";
        partValueLine(text, "newCar2.wheelInertia", c.wheelInertia);
        partValueLine(text, "newCar2.engineFeedbackMod", c.engineFeedbackMod);
        partValueLine(text, "newCar2.brakeTorque", c.brakeTorque);
        partValueLine(text, "newCar2.engineBrakeTorque", c.engineBrakeTorque);
        partValueLine(text, "newCar2.frictionTorque", c.frictionTorque);
        partValueLine(text, "newCar2.frictionMod", c.frictionMod);
        partValueLine(text, "newCar2.slopeTorqueMod", c.slopeTorqueMod);
        partValueLine(text, "newCar2.wheelLongFrictionMod", c.wheelLongFrictionMod);
        partValueLine(text, "newCar2.wheelLongDriveFrictionMod", c.wheelLongDriveFrictionMod);
        partValueLine(text, "newCar2.wheelLongPeakAt", c.wheelLongPeakAt);
        partValueLine(text, "newCar2.wheelLongMinDynamicFriction", c.wheelLongMinDynamicFriction);
        partValueLine(text, "newCar2.wheelLongScale", c.wheelLongScale);
        partValueLine(text, "newCar2.wheelLatFrictionMod", c.wheelLatFrictionMod);
        partValueLine(text, "newCar2.wheelLatDriveFrictionMod", c.wheelLatDriveFrictionMod);
        partValueLine(text, "newCar2.wheelLatPeakAt", c.wheelLatPeakAt);
        partValueLine(text, "newCar2.wheelLatMinDynamicFriction", c.wheelLatMinDynamicFriction);
        partValueLine(text, "newCar2.wheelLatScale", c.wheelLatScale);
    }
    partValueLineOutside(text, "friLatBrakeMod", m_friLatBrakeMod, 1.0f);
    partFlagLine(text, "noPowerWhenUpsideDown", m_noPowerWhenUpsideDown);
    sound::writeEngineAudioSettings(text, m_sound);
    // The engine lines have been gathered in one string and reach the stream in this single call,
    // whose result becomes the result of the save.
    return world::writeConsoleText(stream, text);
}

EngineTemplate* activeEngineTemplate()
{
    // The static cast checks nothing itself; it relies on the lookup by class id to yield an
    // engine template. A null result stays null.
    return static_cast<EngineTemplate*>(world::getActiveTemplate(kClassIdEngineTemplate));
}

} // namespace game
