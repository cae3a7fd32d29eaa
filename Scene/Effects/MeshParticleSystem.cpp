/*
 * Forwards blend mode, draw order, geometry and rotation settings to a definition that postCreate
 * requests, so this class adds no fields for them. Blend mode and draw order are names to the
 * caller and indexes in the definition, with name tables translating both ways. Saving reads the
 * values back through the getters.
 */
#include "Scene/Effects/MeshParticleSystem.h"

#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/ParticleSystemForwarding.h"
#include "Scene/Effects/ParticleSystemNames.h"

namespace world {

using namespace psforward;

MeshParticleSystem::MeshParticleSystem() = default;
MeshParticleSystem::~MeshParticleSystem() = default;

int MeshParticleSystem::getClassId()
{
    return kClassIdMeshParticleSystem;
}

IObjectTemplate* MeshParticleSystem::castToClass(int classId)
{
    // The || binds tighter than the ?:, so either id yields this and any other id gives null.
    return classId == kClassIdMeshParticleSystem || classId == kClassIdObjectTemplate ? this : nullptr;
}

void MeshParticleSystem::postCreate()
{
    // setBlendMode tests for a null definition, but the last line calls refresh without a test, so
    // this return has to stay ahead of it.
    if (!makeDefinition(PSKMesh))
        return;
    setEmitterType("Standard");
    setBlendMode("AlphaBlend");
    m_definition->refresh();
}

IObject* MeshParticleSystem::createObject()
{
    if (getFlags() & TFTemplateHasBeenUsed)
        return nullptr;
    updateFlags(TFTemplateHasBeenUsed, 0);
    // The template pre-cache runs only for a template not yet used: with the
    // mark set first, it cannot come back here.
    preCache();
    return nullptr;
}

void MeshParticleSystem::setBlendMode(const std::string& name)
{
    if (!m_definition)
        return;
    // The definition receives only an index, so an unknown name is not kept: "Foo" becomes index
    // 0, and a later save writes the name that belongs to 0.
    m_definition->setBlendMode(kBlendModeNames.findOrFirst(name));
    m_definition->refresh();
}

std::string MeshParticleSystem::getBlendModeName()
{
    return kBlendModeNames.name(getBlendMode());
}

int MeshParticleSystem::getBlendMode()
{
    // With no definition the index is 0, so the name getter and the save still look up a name from
    // the table.
    return m_definition ? m_definition->getBlendMode() : 0;
}

void MeshParticleSystem::setDrawOrder(const std::string& name)
{
    if (!m_definition)
        return;
    m_definition->setDrawOrder(kDrawOrderNames.findOrFirst(name));
    m_definition->refresh();
}

std::string MeshParticleSystem::getDrawOrderName()
{
    return kDrawOrderNames.name(getDrawOrder());
}

int MeshParticleSystem::getDrawOrder()
{
    return m_definition ? m_definition->getDrawOrder() : 0;
}

// Each line supplies the accessors that the header declares for one property, so type and name
// must match there. Geometry is the only one passed kNoRefresh.
QV_PS_TEXT(MeshParticleSystem, Geometry, kNoRefresh)
QV_PS_OBJECT(MeshParticleSystem, math::Vec3, RandomRotation, kRefresh)
QV_PS_OBJECT(MeshParticleSystem, math::Vec3, RandomRotationSpeed, kRefresh)
QV_PS_OBJECT(MeshParticleSystem, math::Vec3, RotationSpeed, kRefresh)
QV_PS_VALUE(MeshParticleSystem, bool, WriteZ, kRefresh)
QV_PS_VALUE(MeshParticleSystem, float, DirectionalScale, kRefresh)

bool MeshParticleSystem::saveConsoleLines(std::ostream& stream)
{
    if (!RenderedParticleSystemBase::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    // The lines gather in a string and go to the stream in one call, whose result becomes the
    // result of the save.
    std::string text;
    vec3Line(text, "randomRotation", getRandomRotation());
    vec3Line(text, "randomRotationSpeed", getRandomRotationSpeed());
    vec3Line(text, "rotationSpeed", getRotationSpeed());
    floatLine(text, "directionalScale", getDirectionalScale());
    textLine(text, "blendMode", getBlendModeName());
    textLine(text, "drawOrder", getDrawOrderName());
    boolLine(text, "writeZ", getWriteZ());
    textLine(text, "geometry", getGeometry());
    return writeConsoleText(stream, text);
}

} // namespace world
