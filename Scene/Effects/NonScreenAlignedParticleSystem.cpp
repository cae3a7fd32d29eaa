/*
 * Presents the settings of a definition for textured, optionally animated particles as typed
 * accessors, and saves them as text. postCreate requests the definition and sets nothing on it;
 * the macros below supply the accessors, and the save uses the getters too. A saved property
 * therefore has a header declaration, a macro line and a save line, which have to be kept in step.
 */
#include "Scene/Effects/NonScreenAlignedParticleSystem.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"

namespace world {

using namespace psforward;

NonScreenAlignedParticleSystem::NonScreenAlignedParticleSystem() = default;
NonScreenAlignedParticleSystem::~NonScreenAlignedParticleSystem() = default;

int NonScreenAlignedParticleSystem::getClassId()
{
    return kClassIdNonScreenAlignedParticleSystem;
}

IObjectTemplate* NonScreenAlignedParticleSystem::castToClass(int classId)
{
    return classId == kClassIdNonScreenAlignedParticleSystem || classId == kClassIdObjectTemplate ? this : nullptr;
}

void NonScreenAlignedParticleSystem::postCreate()
{
    // The result can be ignored because nothing is set afterwards, so there is no step to skip
    // when no definition was made.
    makeDefinition(PSKNonScreenAligned);
}

// The macro follows the type in the header: TEXT for strings, VALUE for int, bool and float passed
// by value, OBJECT for vectors passed by const reference. A type that differs from the declaration
// would define a member the class does not have, which does not compile.
QV_PS_TEXT(NonScreenAlignedParticleSystem, TextureName, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, int, ParticleShaderType, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, bool, AnimationEnable, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, bool, AnimationPlayOnce, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, AnimationSpeed, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, int, AnimationFrameWidth, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, int, AnimationFrameHeight, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, AnimationFrameWidthRelative, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, AnimationFrameHeightRelative, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, bool, AnimationRandomizedStartFrame, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, int, AnimationFrameCount, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, int, AnimationFrameCountX, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, SelfShadowIntensity, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, RandomRotation, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, RandomRotationSpeed, kRefresh)
QV_PS_VALUE(NonScreenAlignedParticleSystem, float, RotationSpeed, kRefresh)
QV_PS_OBJECT(NonScreenAlignedParticleSystem, math::Vec2, PivotOffset, kRefresh)

bool NonScreenAlignedParticleSystem::saveConsoleLines(std::ostream& stream)
{
    // A failure in the base class ends the save before any line of this class is built.
    if (!RenderedParticleSystemBase::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    // No value is compared with a default here, so a setting nobody touched is written as well.
    // The three rotation keys are also used by the mesh system, but there they carry vectors and
    // here single floats.
    floatLine(text, "randomRotation", getRandomRotation());
    floatLine(text, "randomRotationSpeed", getRandomRotationSpeed());
    floatLine(text, "rotationSpeed", getRotationSpeed());
    vec2Line(text, "pivotOffset", getPivotOffset());
    floatLine(text, "selfShadowIntensity", getSelfShadowIntensity());
    intLine(text, "particleShaderType", getParticleShaderType());
    textLine(text, "textureName", getTextureName());
    boolLine(text, "animationEnable", getAnimationEnable());
    floatLine(text, "animationSpeed", getAnimationSpeed());
    boolLine(text, "animationPlayOnce", getAnimationPlayOnce());
    // Of the frame sizes only the relative pair is saved; the int width and height get no line.
    floatLine(text, "setAnimationFrameWidthRelative", getAnimationFrameWidthRelative());
    floatLine(text, "setAnimationFrameHeightRelative", getAnimationFrameHeightRelative());
    boolLine(text, "animationRandomizedStartFrame", getAnimationRandomizedStartFrame());
    intLine(text, "animationFrameCount", getAnimationFrameCount());
    intLine(text, "animationFrameCountX", getAnimationFrameCountX());
    return writeConsoleText(stream, text);
}

} // namespace world
