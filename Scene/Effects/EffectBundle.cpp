/*
 * Builds the effect bundle template, prepares its start sound and writes its values out as console
 * lines. Construction sets the precache flag, and postCreate later sets up the child sound once
 * the base class has done its part. Saving runs the base class first, then gathers the effect
 * properties section and the bundle's own values in one string and writes that in a single step.
 * Most values equal to their defaults are left out, so the member defaults in the header and the
 * constants compared here must stay the same.
 */
#include "Scene/Effects/EffectBundle.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Sound/ISoundManager.h"
#include "Scene/Sound/SoundTemplate.h"

namespace world {

EffectBundle::EffectBundle()
{
    updateFlags(TFPreCacheObject, 0);
}

EffectBundle::~EffectBundle() = default;

int EffectBundle::getClassId()
{
    return kClassIdEffectBundle;
}

// The base step runs first, since the child is created on this bundle. A missing child, a child
// without the sound interface and a sound without data all end at the same early return, leaving
// the bundle usable without a configured start sound.
void EffectBundle::postCreate()
{
    BundleTemplate::postCreate();
    IObjectTemplate* start = createSubTemplate("Start");
    auto* sound = start ? static_cast<sound::ISoundTemplate*>(start->queryInterface(sound::kIdSoundTemplate)) : nullptr;
    sound::ISoundData* data = sound ? sound->getSoundData() : nullptr;
    if (!data)
        return;
    data->setIs3dSound(true);
    data->setLoopCount(1);
}

// Only the bundle's own id is answered here; other ids go up to the base class, which keeps its
// answers valid for this type.
IObjectTemplate* EffectBundle::castToClass(int classId)
{
    if (classId == kClassIdEffectBundle)
        return this;
    return BundleTemplate::castToClass(classId);
}

// Callers must expect null: this template is data only and never yields an object.
IObject* EffectBundle::createObject()
{
    return nullptr;
}

// Stops at once if the base class fails, before any of the bundle's own text is written.
bool EffectBundle::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    appendSaveSection(text);
    // A value written only when it is not its default is compared in its
    // text form, so what is written reads back to a value that is written
    // again.
    if (differsInText(m_minDistanceUnderWaterSurface, -1.0f))
        floatLine(text, "minDistanceUnderwaterSurface", m_minDistanceUnderWaterSurface);
    if (differsInText(m_maxDistanceUnderWaterSurface, -1.0f))
        floatLine(text, "maxDistanceUnderwaterSurface", m_maxDistanceUnderWaterSurface);
    // One line per entry, in stored order and with duplicates kept, because the reading command
    // appends one material at a time.
    for (int material : m_workOnMaterials)
        intLine(text, "addWorkOnMaterial", material);
    intLine(text, "setStartOnEffects", m_startOnEffects);
    intLine(text, "setStopOnEffects", m_stopOnEffects);
    distributionLine(text, "timeToLive", m_timeToLive);
    distributionLine(text, "randomAgeFactor", m_randomAgeFactor);
    boolLine(text, "startAtCreation", m_startAtCreation);
    boolLine(text, "speedFromPhysics", m_speedFromPhysics);
    if (differsInText(m_emitFrequencyScaleFactorLowerBound, 0.05f))
        floatLine(text, "emitFrequencyScaleFactorLowerBound", m_emitFrequencyScaleFactorLowerBound);
    // Tested by sign and not against the default: -1 means not set and is skipped, while 0 is a
    // real value and is written.
    if (m_startLodPercentageOfLodDistance >= 0.0f)
        floatLine(text, "startLodPercentageOfLodDistance", m_startLodPercentageOfLodDistance);
    if (differsInText(m_lodDistance, 501.0f))
        floatLine(text, "lodDistance", m_lodDistance);
    // False is the default, so only true needs a line.
    if (m_cameraShake)
        boolLine(text, "cameraShake", true);
    if (differsInText(m_cameraShakeRadius, 0.0f))
        floatLine(text, "cameraShakeRadius", m_cameraShakeRadius);
    if (differsInText(m_cameraShakeForce, 0.0f))
        floatLine(text, "cameraShakeForce", m_cameraShakeForce);
    return writeConsoleText(stream, text);
}

} // namespace world
