/*
 * Passes the settings of a trail system on to the definition that postCreate makes, and writes
 * them out as console text. The accessors come from one macro line per value, and saveConsoleLines
 * reads through their getters, after the base class has written its part. Unlike the sprite
 * system's, the trail's own lines are written without conditions.
 */
#include "Scene/Effects/TrailSystem.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"

namespace world {

using namespace psforward;

TrailSystem::TrailSystem() = default;
TrailSystem::~TrailSystem() = default;

int TrailSystem::getClassId()
{
    return kClassIdTrailSystem;
}

IObjectTemplate* TrailSystem::castToClass(int classId)
{
    return classId == kClassIdTrailSystem || classId == kClassIdObjectTemplate ? this : nullptr;
}

void TrailSystem::postCreate()
{
    // No definition means no defaults to set, and the refresh at the end relies on the pointer
    // being there.
    if (!makeDefinition(PSKTrail))
        return;
    setEmitterType("Standard");
    // Gives the emitter an extent in x and y but none in z.
    setEmitRadius(math::Vec3(1.0f, 1.0f, 0.0f));
    m_definition->refresh();
}

// A value added here also needs its two declarations in the header, and a line below if it is to
// be saved.
QV_PS_TEXT(TrailSystem, TextureName, kRefresh)
QV_PS_VALUE(TrailSystem, int, ParticleShaderType, kRefresh)
QV_PS_VALUE(TrailSystem, bool, AnimationEnable, kRefresh)
QV_PS_VALUE(TrailSystem, float, AnimationSpeed, kRefresh)
QV_PS_VALUE(TrailSystem, int, AnimationFrameWidth, kRefresh)
QV_PS_VALUE(TrailSystem, int, AnimationFrameHeight, kRefresh)
QV_PS_VALUE(TrailSystem, float, AnimationFrameWidthRelative, kRefresh)
QV_PS_VALUE(TrailSystem, float, AnimationFrameHeightRelative, kRefresh)
QV_PS_VALUE(TrailSystem, int, AnimationFrameCount, kRefresh)
QV_PS_VALUE(TrailSystem, int, AnimationFrameCountX, kRefresh)
QV_PS_VALUE(TrailSystem, float, FadeInFactor, kRefresh)
QV_PS_VALUE(TrailSystem, float, FadeOutFactor, kRefresh)
QV_PS_VALUE(TrailSystem, float, TextureTileFactor, kRefresh)
QV_PS_VALUE(TrailSystem, float, TextureOffsetVelocity, kRefresh)
QV_PS_VALUE(TrailSystem, int, NumPlanes, kRefresh)
QV_PS_VALUE(TrailSystem, float, MinTrailVelocity, kRefresh)

bool TrailSystem::saveConsoleLines(std::ostream& stream)
{
    if (!RenderedParticleSystemBase::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    // Gathered in one string, so a single write and its result cover the trail's lines.
    std::string text;
    textLine(text, "textureName", getTextureName());
    intLine(text, "particleShaderType", getParticleShaderType());
    boolLine(text, "animationEnable", getAnimationEnable());
    floatLine(text, "animationSpeed", getAnimationSpeed());
    // Saved under names with the prefix "set", the same as in the sprite system's text.
    floatLine(text, "setAnimationFrameWidthRelative", getAnimationFrameWidthRelative());
    floatLine(text, "setAnimationFrameHeightRelative", getAnimationFrameHeightRelative());
    intLine(text, "animationFrameCount", getAnimationFrameCount());
    intLine(text, "animationFrameCountX", getAnimationFrameCountX());
    floatLine(text, "fadeInFactor", getFadeInFactor());
    floatLine(text, "fadeOutFactor", getFadeOutFactor());
    floatLine(text, "textureTileFactor", getTextureTileFactor());
    floatLine(text, "textureOffsetVelocity", getTextureOffsetVelocity());
    intLine(text, "numPlanes", getNumPlanes());
    floatLine(text, "minTrailVelocity", getMinTrailVelocity());
    return writeConsoleText(stream, text);
}

} // namespace world
