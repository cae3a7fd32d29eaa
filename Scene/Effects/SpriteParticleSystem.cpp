/*
 * Passes the settings of a sprite particle system on to the definition that postCreate makes, and
 * writes them out as console text. The template keeps no copy of its own: the particle type and
 * draw order methods go to m_definition, and without one a set is dropped and a get answers index
 * 0. Names become indexes on the way in and names again on the way out. Saving reads through the
 * same getters that callers use.
 */
#include "Scene/Effects/SpriteParticleSystem.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"
#include "Scene/Effects/ParticleSystemNames.h"

namespace world {

using namespace psforward;

SpriteParticleSystem::SpriteParticleSystem() = default;
SpriteParticleSystem::~SpriteParticleSystem() = default;

int SpriteParticleSystem::getClassId()
{
    return kClassIdSpriteParticleSystem;
}

IObjectTemplate* SpriteParticleSystem::castToClass(int classId)
{
    // The two ids are compared here without asking the base class, so a further id must be added
    // to this line to be answered.
    return classId == kClassIdSpriteParticleSystem || classId == kClassIdObjectTemplate ? this : nullptr;
}

void SpriteParticleSystem::postCreate()
{
    // The steps below need the definition; the last one uses the pointer without a check of its
    // own.
    if (!makeDefinition(PSKSprite))
        return;
    // Goes through the name list, so if "Sorted" were renamed there, this would quietly pick index
    // 0.
    setParticleType("Sorted");
    setEmitterType("Standard");
    m_definition->refresh();
}

void SpriteParticleSystem::setParticleType(const std::string& name)
{
    if (!m_definition)
        return;
    m_definition->setParticleType(kParticleTypeNames.findOrFirst(name));
    m_definition->refresh();
}

std::string SpriteParticleSystem::getParticleTypeName()
{
    return kParticleTypeNames.name(getParticleType());
}

int SpriteParticleSystem::getParticleType()
{
    // An unknown name is stored as index 0 too, so a caller cannot tell a missing definition from
    // the first type.
    return m_definition ? m_definition->getParticleType() : 0;
}

void SpriteParticleSystem::setDrawOrder(const std::string& name)
{
    if (!m_definition)
        return;
    m_definition->setDrawOrder(kDrawOrderNames.findOrFirst(name));
    m_definition->refresh();
}

std::string SpriteParticleSystem::getDrawOrderName()
{
    return kDrawOrderNames.name(getDrawOrder());
}

int SpriteParticleSystem::getDrawOrder()
{
    return m_definition ? m_definition->getDrawOrder() : 0;
}

// Each line supplies the setter and getter the header declares for that name. A new value needs
// its line here, both declarations there and, if it is to be saved, a line in saveConsoleLines.
QV_PS_VALUE(SpriteParticleSystem, bool, NearCullingEnable, kNoRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, WindAgingFactor, kNoRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, WindSpeedAgeDistance, kNoRefresh)
QV_PS_TEXT(SpriteParticleSystem, TextureName, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, int, ParticleShaderType, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, bool, AnimationEnable, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, bool, AnimationPlayOnce, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, AnimationSpeed, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, int, AnimationFrameWidth, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, int, AnimationFrameHeight, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, AnimationFrameWidthRelative, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, AnimationFrameHeightRelative, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, bool, AnimationRandomizedStartFrame, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, int, AnimationFrameCount, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, int, AnimationFrameCountX, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, SelfShadowIntensity, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, RandomRotation, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, RandomRotationSpeed, kRefresh)
QV_PS_VALUE(SpriteParticleSystem, float, RotationSpeed, kRefresh)
QV_PS_OBJECT(SpriteParticleSystem, math::Vec2, PivotOffset, kRefresh)

bool SpriteParticleSystem::saveConsoleLines(std::ostream& stream)
{
    // The base's lines come first; if they fail, none of the sprite's own are written.
    if (!RenderedParticleSystemBase::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    std::string text;
    textLine(text, "particleType", getParticleTypeName());
    textLine(text, "drawOrder", getDrawOrderName());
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
    // These two names carry the prefix "set", unlike their neighbours. The absolute frame width
    // and height are not written at all.
    floatLine(text, "setAnimationFrameWidthRelative", getAnimationFrameWidthRelative());
    floatLine(text, "setAnimationFrameHeightRelative", getAnimationFrameHeightRelative());
    boolLine(text, "animationRandomizedStartFrame", getAnimationRandomizedStartFrame());
    intLine(text, "animationFrameCount", getAnimationFrameCount());
    intLine(text, "animationFrameCountX", getAnimationFrameCountX());
    if (getNearCullingEnable())
        boolLine(text, "nearCullingEnable", true);
    // The distance depends on the factor: with a factor of 0 and a distance of 5, neither line
    // appears.
    if (getWindAgingFactor() > 0.0f) {
        floatLine(text, "windAgingFactor", getWindAgingFactor());
        floatLine(text, "windSpeedAgeDistance", getWindSpeedAgeDistance());
    }
    return writeConsoleText(stream, text);
}

} // namespace world
