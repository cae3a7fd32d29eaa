/*
 * Implements what the particle-system templates share: reference counting, ownership of one
 * run-time definition, access to its values, and the text save. makeDefinition obtains the
 * definition from the manager; a later makeDefinition or the destructor gives it back. Between
 * those points the setters and getters work on m_definition and must cope with it being null. The
 * emitter type is kept in the template as well and pushed into the definition when set. A value
 * that a command could not store is recorded through noteDroppedValue, and saveConsoleLines tests
 * that record before it writes.
 */
#include "Scene/Effects/ParticleSystemBase.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"
#include "Scene/Effects/ParticleSystemNames.h"
#include "Scene/Object/SaveRefusal.h"

namespace world {

using namespace psforward;

ParticleSystemBase::ParticleSystemBase() = default;

// The definition goes back to the manager that made it and is not deleted here. The manager is
// looked up at this moment, because a template may be destroyed when there is none; then the
// pointer is left alone.
ParticleSystemBase::~ParticleSystemBase()
{
    if (m_definition)
        if (IParticleSystemManager* manager = findParticleSystemManager())
            manager->releaseDefinition(m_definition);
}

int ParticleSystemBase::addRef()
{
    // The count starts at 1, so the creator already holds a reference and calls this only for
    // further holders. It is a plain int: use from several threads needs outside locking.
    return ++m_refCount;
}

int ParticleSystemBase::getRefCount()
{
    return m_refCount;
}

int ParticleSystemBase::release()
{
    // The result is taken into a local because delete this ends the life of m_refCount, and the
    // return below still needs the number. Example: a new template has 1, addRef makes 2, one
    // release answers 1, the next answers 0 and destroys it.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

bool ParticleSystemBase::write(io::IStream&)
{
    return false;
}

bool ParticleSystemBase::read(io::IStream&)
{
    return false;
}

// Null is the regular answer here, not a failure, so a caller has to test for it.
IObject* ParticleSystemBase::createObject()
{
    updateFlags(TFTemplateHasBeenUsed, 0);
    return nullptr;
}

// False has two meanings: without a manager the held definition stays as it was, while a failed
// creation leaves m_definition null. Nothing is copied from the old definition to the new one, the
// kept emitter type included.
bool ParticleSystemBase::makeDefinition(int kind)
{
    IParticleSystemManager* manager = findParticleSystemManager();
    if (!manager)
        return false;
    if (m_definition) {
        IParticleSystemDefinition* old = m_definition;
        // Cleared before the hand-back, so code reached from releaseDefinition that asks
        // getDefinition sees null and not the pointer being returned.
        m_definition = nullptr;
        manager->releaseDefinition(old);
    }
    m_definition = manager->createDefinition(kind, getName());
    return m_definition != nullptr;
}

void ParticleSystemBase::noteDroppedValue(const char* property)
{
    // An empty string stands for "nothing dropped", so property must be a non-empty name. Later
    // drops do not replace the first, and nothing in this class clears it: the refusal lasts as
    // long as the template.
    if (m_droppedValue.empty())
        m_droppedValue = property;
}

// --- the emitter type and the priorities -----------------------------------------------

void ParticleSystemBase::setEmitterType(const std::string& text)
{
    // A negative index means the text is not in the list. Index and text change together or not at
    // all, so the two getters stay in step.
    const int index = kEmitterTypeNames.find(text);
    if (index >= 0) {
        m_emitterType = index;
        m_emitterTypeText = text;
    }
    if (m_definition)
        m_definition->setEmitterType(m_emitterType);
}

const std::string& ParticleSystemBase::getEmitterTypeText()
{
    return m_emitterTypeText;
}

int ParticleSystemBase::getEmitterType()
{
    return m_emitterType;
}

// Defines one setter and getter pair on kPriorityNames. An unknown name gives a negative index and
// never reaches the definition. Without a definition the getter uses index 0, so it answers the
// first name whatever was set before.
#define QV_PS_PRIORITY(Name)                                                                                  \
    void ParticleSystemBase::set##Name(const std::string& name)                                               \
    {                                                                                                         \
        const int index = kPriorityNames.find(name);                                                          \
        if (index >= 0 && m_definition)                                                                       \
            m_definition->set##Name(index);                                                                   \
    }                                                                                                         \
    std::string ParticleSystemBase::get##Name()                                                               \
    {                                                                                                         \
        return kPriorityNames.name(m_definition ? m_definition->get##Name() : 0);                             \
    }

// The header declares these pairs by hand, so a further priority needs its declarations there, a
// line here, and accessors of the same name on the definition.
QV_PS_PRIORITY(EmitPrio)
QV_PS_PRIORITY(LodDistance)
QV_PS_PRIORITY(QualityLevel)

#undef QV_PS_PRIORITY

// --- the definition's values --------------------------------------------------------

QV_PS_VALUE(ParticleSystemBase, bool, IsLocalSystem, kRefresh)
QV_PS_VALUE(ParticleSystemBase, bool, NoRotationFromParent, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, RadialDirection, kNoRefresh)
QV_PS_VALUE(ParticleSystemBase, float, RandomRadialDirection, kNoRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::RandomDistribution, EmitRangeX, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::RandomDistribution, EmitRangeY, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::RandomDistribution, EmitRangeZ, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, EmitFrequency, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, EmitTime, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, EmitDelay, kRefresh)
QV_PS_VALUE(ParticleSystemBase, bool, IsLooping, kNoRefresh)
QV_PS_VALUE(ParticleSystemBase, float, PreWarmTime, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, RandomSpeed, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, EmitSpeed, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec4, EmitSpeedGraph, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec3, EmitDirection, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec3, RandomDirectionAngle, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec3, EmitRadius, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, TimeToLive, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, RandomTimeToLive, kRefresh)
QV_PS_VALUE(ParticleSystemBase, bool, AlignRotationToSpeed, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec4, RotationGraph, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, Gravity, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec4, GravityGraph, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, AirResistance, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec4, AirResistanceGraph, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, WindAffectionFactor, kRefresh)
QV_PS_VALUE(ParticleSystemBase, bool, CollisionEnable, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, CollisionSpeedAlongNormal, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, CollisionSpeedAlongPlane, kRefresh)
QV_PS_VALUE(ParticleSystemBase, bool, ForceToWaterSurface, kRefresh)
QV_PS_VALUE(ParticleSystemBase, float, WaterSurfaceOffset, kRefresh)
QV_PS_OBJECT(ParticleSystemBase, math::Vec4, TransparencyGraph, kRefresh)

// --- save ------------------------------------------------------------------------------

bool ParticleSystemBase::saveConsoleLines(std::ostream& stream)
{
    // Tested before the first write, so a refused save leaves the stream as it was.
    if (!m_droppedValue.empty()) {
        noteSaveRefusal(m_name, m_droppedValue);
        return false;
    }
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    // The lines are gathered in memory and handed to the stream in one call at the end, after the
    // lines of ObjectTemplate.
    std::string text;
    boolLine(text, "showInFirstPerson", m_showInFirstPerson);
    boolLine(text, "showInThirdPerson", m_showInThirdPerson);
    boolLine(text, "showInZoomedMode", m_showInZoomedMode);
    textLine(text, "emitPrio", getEmitPrio());
    textLine(text, "lodDistance", getLodDistance());
    textLine(text, "qualityLevel", getQualityLevel());
    // Written from the index, not from m_emitterTypeText: a type given in another letter case is
    // saved in the list's spelling.
    textLine(text, "emitterType", kEmitterTypeNames.name(m_emitterType));
    boolLine(text, "isLocalSystem", getIsLocalSystem());
    boolLine(text, "noRotationFromParent", getNoRotationFromParent());
    vec3Line(text, "emitRadius", getEmitRadius());
    distributionLine(text, "emitRangeX", getEmitRangeX());
    distributionLine(text, "emitRangeY", getEmitRangeY());
    distributionLine(text, "emitRangeZ", getEmitRangeZ());
    floatLine(text, "randomRadialDirection", getRandomRadialDirection());
    floatLine(text, "radialDirection", getRadialDirection());
    floatLine(text, "emitFrequency", getEmitFrequency());
    floatLine(text, "preWarmTime", getPreWarmTime());
    floatLine(text, "emitTime", getEmitTime());
    floatLine(text, "emitDelay", getEmitDelay());
    boolLine(text, "isLooping", getIsLooping());
    floatLine(text, "emitSpeed", getEmitSpeed());
    vec3Line(text, "emitDirection", getEmitDirection());
    floatLine(text, "timeToLive", getTimeToLive());
    floatLine(text, "randomTimeToLive", getRandomTimeToLive());
    floatLine(text, "windAffectionFactor", getWindAffectionFactor());
    boolLine(text, "forceToWaterSurface", getForceToWaterSurface());
    floatLine(text, "waterSurfaceOffset", getWaterSurfaceOffset());
    vec4Line(text, "rotationGraph", getRotationGraph());
    boolLine(text, "alignRotationToSpeed", getAlignRotationToSpeed());
    vec4Line(text, "transparencyGraph", getTransparencyGraph());
    floatLine(text, "gravity", getGravity());
    vec4Line(text, "gravityGraph", getGravityGraph());
    vec4Line(text, "airResistanceGraph", getAirResistanceGraph());
    vec4Line(text, "emitSpeedGraph", getEmitSpeedGraph());
    floatLine(text, "randomSpeed", getRandomSpeed());
    vec3Line(text, "randomDirectionAngle", getRandomDirectionAngle());
    floatLine(text, "airResistance", getAirResistance());
    boolLine(text, "collisionEnable", getCollisionEnable());
    floatLine(text, "collisionSpeedAlongNormal", getCollisionSpeedAlongNormal());
    floatLine(text, "collisionSpeedAlongPlane", getCollisionSpeedAlongPlane());
    // The lines of ObjectTemplate have gone out by now, so a false answer from here can leave a
    // partial text in the stream.
    return writeConsoleText(stream, text);
}

} // namespace world
