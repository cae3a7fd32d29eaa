// The effect bundles' property commands and those of the effect properties
// block, and the readers of the bundles' save lines that no property command
// reads. Each acts on the active template while it is of its type; the block's
// commands act on the block of the active effect, wheel effect or air draft
// effect bundle.

#include "Scene/Effects/EffectBundle.h"
#include "Scene/Effects/EffectTemplateCommands.h"
#include "Scene/Effects/EffectsModule.h"
#include "Scene/Effects/SimpleEffectBundles.h"
#include "Scene/Object/ObjectUtils.h"

namespace world {

namespace effectbundlecommands {

// These numbers are passed as the third argument of b.object and group the commands registered
// after that call.
constexpr int kCategoryDefault = 0;
constexpr int kCategoryEffectBundleSettings = 25;
constexpr int kCategoryAlphaIntensity = 26;
constexpr int kCategoryEmitFrequency = 27;
constexpr int kCategoryEmitSpeed = 28;
constexpr int kCategoryStartAge = 29;
constexpr int kCategorySoundIntensity = 30;
constexpr int kCategoryAgeScale = 31;
constexpr int kCategoryLodSettings = 32;

// The four lookups here pair a class id with the matching cast. The cast is unchecked, so a wrong
// pairing would compile and then read another type's memory.
EffectBundle* activeEffectBundle()
{
    return static_cast<EffectBundle*>(getActiveTemplate(kClassIdEffectBundle));
}

WheelEffectBundle* activeWheelEffectBundle()
{
    return static_cast<WheelEffectBundle*>(getActiveTemplate(kClassIdWheelEffectBundle));
}

AirDraftEffectBundle* activeAirDraftEffectBundle()
{
    return static_cast<AirDraftEffectBundle*>(getActiveTemplate(kClassIdAirDraftEffectBundle));
}

GroundEffectBundle* activeGroundEffectBundle()
{
    return static_cast<GroundEffectBundle*>(getActiveTemplate(kClassIdGroundEffectBundle));
}

// True when the active template has an effect properties block, whichever bundle type owns it.
// This is why the block's commands need no predicate per type.
bool effectPropertiesActive()
{
    return getActiveEffectProperties() != nullptr;
}

// Registration takes plain functions without captured state, so the modifier index is a template
// argument and each index gets its own get and set. Both look the block up again on each call,
// because the active template can change between commands.
template <int Modifier>
struct Range {
    static math::Vec2 get()
    {
        EffectProperties* p = getActiveEffectProperties();
        return p ? p->getRange(Modifier) : math::Vec2();
    }
    // The x and y parts are stored as given; no order or limits are imposed on the range here.
    static void set(math::Vec2 value)
    {
        if (EffectProperties* p = getActiveEffectProperties())
            p->setRange(Modifier, value.x, value.y);
    }
};

// The flag beside a modifier's range. Setting it leaves the range and the source pairs untouched.
template <int Modifier>
struct Used {
    static bool get()
    {
        EffectProperties* p = getActiveEffectProperties();
        // Without an active block this is false, so an absent block and an unused modifier look
        // the same to the reader.
        return p && p->getUsed(Modifier);
    }
    static void set(bool value)
    {
        if (EffectProperties* p = getActiveEffectProperties())
            p->setUsed(Modifier, value);
    }
};

// One pair for each modifier and source. The order of x and y carries meaning: getRampFactor rises
// from 0 to 1 when x is below y and falls from 1 to 0 when x is above y. A set must therefore not
// sort them.
template <int Modifier, int Source>
struct From {
    static math::Vec2 get()
    {
        EffectProperties* p = getActiveEffectProperties();
        return p ? p->getFrom(Modifier, Source) : math::Vec2();
    }
    static void set(math::Vec2 value)
    {
        if (EffectProperties* p = getActiveEffectProperties())
            p->setFrom(Modifier, Source, value.x, value.y);
    }
};

// This value belongs to the wheel effect bundle and not to EffectBundle, so it has its own lookup
// and its own predicate at registration.
bool getEmitDirectionZFromSpeedDof()
{
    WheelEffectBundle* w = activeWheelEffectBundle();
    return w ? w->getEmitDirectionZFromSpeedDof() : false;
}

void setEmitDirectionZFromSpeedDof(bool value)
{
    if (WheelEffectBundle* w = activeWheelEffectBundle())
        w->setEmitDirectionZFromSpeedDof(value);
}

// Appends without looking for duplicates: calling it with 3, 7 and 3 leaves three entries. The
// save writes one line for each, so the list survives a save and reload in the same order.
void addWorkOnMaterial(int material)
{
    if (EffectBundle* e = activeEffectBundle())
        e->m_workOnMaterials.push_back(material);
}

// Answers 0 without an active effect bundle, which differs from the 0.05 a fresh bundle holds.
float getEmitFrequencyScaleFactorLowerBound()
{
    EffectBundle* e = activeEffectBundle();
    return e ? e->getEmitFrequencyScaleFactorLowerBound() : 0.0f;
}

void setEmitFrequencyScaleFactorLowerBound(float value)
{
    if (EffectBundle* e = activeEffectBundle())
        e->setEmitFrequencyScaleFactorLowerBound(value);
}

// The macros expect a builder named b in scope and keep the get and set of one command on the same
// index. They are undefined again after the last function that may use them, so the short names do
// not leak further.
#define QV_RANGE(M, name) b.property(name, &Range<M>::get, &Range<M>::set).activeWhen(&effectPropertiesActive)
#define QV_USED(M, name) b.property(name, &Used<M>::get, &Used<M>::set).activeWhen(&effectPropertiesActive)
#define QV_FROM(M, S, name)                                                                                         \
    b.property(name, &From<M, S>::get, &From<M, S>::set).activeWhen(&effectPropertiesActive)

// No b.object call is made here, so the builder must already be on the right object and category
// when this runs.
void addPhysicsCommands(const io::ConsoleCommandBuilder& b)
{
    using A = AirDraftEffectBundle;
    // The accessor is given as a function and not as a pointer to a bundle, so the fields are
    // reached through whatever air draft bundle is active when the command runs.
    auto a = b.on(&activeAirDraftEffectBundle);
    a.field("startDistance", &A::m_startDistance);
    a.field("maxDistance", &A::m_maxDistance);
    a.field("engineInfluence", &A::m_engineInfluence);
    a.field("engineName", &A::m_engineName);
    b.on(&activeGroundEffectBundle).field("maxTriggerDistance", &GroundEffectBundle::m_maxTriggerDistance);
}

// Mixes fields bound straight to public members with commands that need a function: a material is
// appended to a list, and the wheel value lives in another class.
void addSettingsCommands(const io::ConsoleCommandBuilder& b)
{
    using E = EffectBundle;
    // The result is not used, so the call works by its effect on the builder. It must come before
    // the commands meant for this category.
    b.object("ObjectTemplate", 2, kCategoryEffectBundleSettings);
    auto e = b.on(&activeEffectBundle);
    e.field("timeToLive", &E::m_timeToLive);
    e.field("randomAgeFactor", &E::m_randomAgeFactor);
    // A method and not a field, because each call adds one entry and there is no single value to
    // read back.
    b.method("addWorkOnMaterial", &addWorkOnMaterial).activeWhen([] { return activeEffectBundle() != nullptr; });
    e.field("startOnEffects", &E::m_startOnEffects);
    e.field("stopOnEffects", &E::m_stopOnEffects);
    e.field("startAtCreation", &E::m_startAtCreation);
    e.field("speedFromPhysics", &E::m_speedFromPhysics);
    // Registered among the effect bundle settings but active only for a wheel effect bundle.
    b.property("emitDirectionZFromSpeedDof", &getEmitDirectionZFromSpeedDof, &setEmitDirectionZFromSpeedDof)
        .activeWhen([] { return activeWheelEffectBundle() != nullptr; });
    e.field("cameraShake", &E::m_cameraShake);
    e.field("cameraShakeRadius", &E::m_cameraShakeRadius);
    e.field("cameraShakeForce", &E::m_cameraShakeForce);
}

// Registers the block's commands one modifier at a time, each group under its own category. The
// sources offered differ by modifier: alpha intensity has no acceleration command, and start age,
// sound intensity and age scale take speed alone. A new source for a modifier needs its own line
// here to be settable from the console.
void addPropertiesCommands(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, kCategoryAlphaIntensity);
    QV_RANGE(EMAlphaIntensity, "alphaIntensityRange");
    QV_USED(EMAlphaIntensity, "alphaIntensityUsed");
    QV_FROM(EMAlphaIntensity, ESSpeed, "alphaIntensityFromSpeed");
    QV_FROM(EMAlphaIntensity, ESSpeedInDof, "alphaIntensityFromSpeedInDof");
    QV_FROM(EMAlphaIntensity, ESRotationalSpeed, "alphaIntensityFromRotationalSpeed");
    QV_FROM(EMAlphaIntensity, ESAltitude, "alphaIntensityFromAltitude");
    QV_FROM(EMAlphaIntensity, ESEngine, "alphaIntensityFromEngine");

    // Each b.object call closes the group before it, so a line moved across one changes category.
    b.object("ObjectTemplate", 2, kCategoryEmitFrequency);
    QV_RANGE(EMEmitScaleFactor, "emitScaleFactorRange");
    QV_USED(EMEmitScaleFactor, "emitScaleFactorUsed");
    QV_FROM(EMEmitScaleFactor, ESSpeed, "emitScaleFactorFromSpeed");
    QV_FROM(EMEmitScaleFactor, ESSpeedInDof, "emitScaleFactorFromSpeedInDof");
    QV_FROM(EMEmitScaleFactor, ESAltitude, "emitScaleFactorFromAltitude");

    // The only modifier for which a command exists for all six named sources.
    b.object("ObjectTemplate", 2, kCategoryEmitSpeed);
    QV_RANGE(EMEmitSpeedScale, "emitSpeedScaleRange");
    QV_USED(EMEmitSpeedScale, "emitSpeedScaleUsed");
    QV_FROM(EMEmitSpeedScale, ESSpeed, "emitSpeedScaleFromSpeed");
    QV_FROM(EMEmitSpeedScale, ESSpeedInDof, "emitSpeedScaleFromSpeedInDof");
    QV_FROM(EMEmitSpeedScale, ESRotationalSpeed, "emitSpeedScaleFromRotationalSpeed");
    QV_FROM(EMEmitSpeedScale, ESAcceleration, "emitSpeedScaleFromAcceleration");
    QV_FROM(EMEmitSpeedScale, ESAltitude, "emitSpeedScaleFromAltitude");
    QV_FROM(EMEmitSpeedScale, ESEngine, "emitSpeedScaleFromEngine");

    b.object("ObjectTemplate", 2, kCategoryStartAge);
    QV_RANGE(EMStartAge, "startAgeRange");
    QV_USED(EMStartAge, "startAgeUsed");
    QV_FROM(EMStartAge, ESSpeed, "startAgeFromSpeed");

    b.object("ObjectTemplate", 2, kCategorySoundIntensity);
    QV_RANGE(EMSoundIntensity, "soundIntensityRange");
    QV_USED(EMSoundIntensity, "soundIntensityUsed");
    QV_FROM(EMSoundIntensity, ESSpeed, "soundIntensityFromSpeed");

    // The enum name and the command names both say AgeScaleFactor here, while the category
    // constant is shorter.
    b.object("ObjectTemplate", 2, kCategoryAgeScale);
    QV_RANGE(EMAgeScaleFactor, "AgeScaleFactorRange");
    QV_USED(EMAgeScaleFactor, "AgeScaleFactorUsed");
    QV_FROM(EMAgeScaleFactor, ESSpeed, "AgeScaleFactorFromSpeed");
}

// These fields bind to the members directly, so values arrive unchecked, including the -1 that
// stands for the default of both distances.
void addLodCommands(const io::ConsoleCommandBuilder& b)
{
    using E = EffectBundle;
    b.object("ObjectTemplate", 2, kCategoryLodSettings);
    auto e = b.on(&activeEffectBundle);
    e.field("minDistanceUnderWaterSurface", &E::m_minDistanceUnderWaterSurface);
    e.field("maxDistanceUnderWaterSurface", &E::m_maxDistanceUnderWaterSurface);
    e.field("lodDistance", &E::m_lodDistance);
}

#undef QV_RANGE
#undef QV_USED
#undef QV_FROM

// Switches back to the default category first, since addLodCommands leaves the builder on the LOD
// one.
void addReaders(const io::ConsoleCommandBuilder& b)
{
    b.object("ObjectTemplate", 2, kCategoryDefault);
    // Goes through the accessor pair, though the member is public, so a change in the setter also
    // applies to values read from a saved file.
    b.property("emitFrequencyScaleFactorLowerBound", &getEmitFrequencyScaleFactorLowerBound,
               &setEmitFrequencyScaleFactorLowerBound)
        .activeWhen([] { return activeEffectBundle() != nullptr; });
    // The save writes this line only for values of 0 or more, so a bundle read back without it
    // keeps the default of -1.
    b.on(&activeEffectBundle)
        .field("startLodPercentageOfLodDistance", &EffectBundle::m_startLodPercentageOfLodDistance);
    b.on(&activeAirDraftEffectBundle)
        .field("alignEffectTransformation", &AirDraftEffectBundle::m_alignEffectTransformation);
}

} // namespace effectbundlecommands

// Separate from addEffectBundleCommands so that the caller can place these commands at another
// point of the registration.
void addEffectBundlePhysicsCommands(const io::ConsoleCommandBuilder& builder)
{
    effectbundlecommands::addPhysicsCommands(builder);
}

// The order is part of the result: settings, then the properties block, then LOD, with categories
// rising from 25 to 32.
void addEffectBundleCommands(const io::ConsoleCommandBuilder& builder)
{
    effectbundlecommands::addSettingsCommands(builder);
    effectbundlecommands::addPropertiesCommands(builder);
    effectbundlecommands::addLodCommands(builder);
}

void addEffectBundleSaveLineReaders(const io::ConsoleCommandBuilder& builder)
{
    effectbundlecommands::addReaders(builder);
}

} // namespace world
