/*
 * Forwards the values shared by the drawing particle systems to the definition and appends them to
 * the save after the base class's lines. The accessors come from the QV_PS macros, and saving goes
 * through those getters, so without a definition it sees zeros and false.
 */
#include "Scene/Effects/RenderedParticleSystemBase.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"

namespace world {

using namespace psforward;

RenderedParticleSystemBase::RenderedParticleSystemBase() = default;
RenderedParticleSystemBase::~RenderedParticleSystemBase() = default;

// Of these properties, only LightMapIntensityOffset is set without a refresh.
QV_PS_VALUE(RenderedParticleSystemBase, bool, IsStaticSystem, kRefresh)
QV_PS_OBJECT(RenderedParticleSystemBase, math::Vec3, Color1, kRefresh)
QV_PS_OBJECT(RenderedParticleSystemBase, math::Vec3, Color2, kRefresh)
QV_PS_OBJECT(RenderedParticleSystemBase, math::Vec4, ColorBlendGraph, kRefresh)
QV_PS_VALUE(RenderedParticleSystemBase, float, RandomIntensity, kRefresh)
QV_PS_VALUE(RenderedParticleSystemBase, float, LightMapIntensityOffset, kNoRefresh)
QV_PS_VALUE(RenderedParticleSystemBase, float, LightAffectionFactor, kRefresh)
QV_PS_VALUE(RenderedParticleSystemBase, float, AlphaCull, kRefresh)
QV_PS_VALUE(RenderedParticleSystemBase, float, ParticleMaxSize, kRefresh)
QV_PS_VALUE(RenderedParticleSystemBase, float, RandomSize, kRefresh)
QV_PS_OBJECT(RenderedParticleSystemBase, math::Vec4, SizeGraph, kRefresh)

bool RenderedParticleSystemBase::saveConsoleLines(std::ostream& stream)
{
    // The base writes first, so its lines precede these; if it fails, nothing is added.
    if (!ParticleSystemBase::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    floatLine(text, "randomSize", getRandomSize());
    floatLine(text, "particleMaxSize", getParticleMaxSize());
    vec4Line(text, "sizeGraph", getSizeGraph());
    floatLine(text, "randomIntensity", getRandomIntensity());
    floatLine(text, "lightMapIntensityOffset", getLightMapIntensityOffset());
    // Read once, so the value tested is the value written. A value of -1 gives no line, while 0,
    // also the answer without a definition, does.
    const float lightAffection = getLightAffectionFactor();
    if (lightAffection >= 0.0f)
        floatLine(text, "lightAffectionFactor", lightAffection);
    vec3Line(text, "color1", getColor1());
    vec3Line(text, "color2", getColor2());
    vec4Line(text, "colorBlendGraph", getColorBlendGraph());
    floatLine(text, "alphaCull", getAlphaCull());
    // False is left out of the save, so a missing line stands for false.
    if (getIsStaticSystem())
        boolLine(text, "isStaticSystem", true);
    return writeConsoleText(stream, text);
}

} // namespace world
