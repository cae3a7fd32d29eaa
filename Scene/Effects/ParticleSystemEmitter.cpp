/*
 * Holds no property values itself: the accessors generated by the QV_PS macros pass them to
 * m_definition, which postCreate obtains through makeDefinition. Until that succeeds, setters drop
 * their value and getters answer zero or an empty text. Saving reads through the same getters, so
 * it needs no null check of its own.
 */
#include "Scene/Effects/ParticleSystemEmitter.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"

namespace world {

using namespace psforward;

ParticleSystemEmitter::ParticleSystemEmitter() = default;
ParticleSystemEmitter::~ParticleSystemEmitter() = default;

int ParticleSystemEmitter::getClassId()
{
    return kClassIdParticleSystemEmitter;
}

IObjectTemplate* ParticleSystemEmitter::castToClass(int classId)
{
    return classId == kClassIdParticleSystemEmitter || classId == kClassIdObjectTemplate ? this : nullptr;
}

void ParticleSystemEmitter::postCreate()
{
    // Leaving here keeps the unguarded refresh below from running without a definition.
    if (!makeDefinition(PSKEmitter))
        return;
    setEmitterType("Standard");
    m_definition->refresh();
}

// A new template name reaches the definition without a refresh, unlike the four properties below.
QV_PS_TEXT(ParticleSystemEmitter, ParticleSystemTemplate, kNoRefresh)
QV_PS_OBJECT(ParticleSystemEmitter, math::Vec3, RandomRotation, kRefresh)
QV_PS_OBJECT(ParticleSystemEmitter, math::Vec3, RandomRotationSpeed, kRefresh)
QV_PS_OBJECT(ParticleSystemEmitter, math::Vec3, RotationSpeed, kRefresh)
QV_PS_VALUE(ParticleSystemEmitter, float, SpeedFromParticle, kRefresh)

bool ParticleSystemEmitter::saveConsoleLines(std::ostream& stream)
{
    if (!ParticleSystemBase::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    vec3Line(text, "randomRotation", getRandomRotation());
    vec3Line(text, "randomRotationSpeed", getRandomRotationSpeed());
    vec3Line(text, "rotationSpeed", getRotationSpeed());
    floatLine(text, "speedFromParticle", getSpeedFromParticle());
    textLine(text, "particleSystemTemplate", getParticleSystemTemplate());
    return writeConsoleText(stream, text);
}

} // namespace world
