/*
 * Creates wheels from their template and saves the template as console lines, leaving out
 * fixations, strength and damping that still have their default values. postCreate prepares the
 * "Rotation" sound sub-template that each SpringObject asks for in its constructor.
 */
#include "Game/Objects/Vehicle/SpringTemplate.h"

#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "Game/Objects/Vehicle/SpringObject.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"
#include "Scene/Sound/RotationSoundComponent.h"

namespace game {

void SpringTemplate::postCreate()
{
    BundleTemplate::postCreate();
    sound::prepareRotationSoundTemplate(createSubTemplate("Rotation"));
}

world::IObjectTemplate* SpringTemplate::castToClass(int classId)
{
    if (classId == kClassIdSpringTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* SpringTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    // SpringObject has several bases; the cast makes the returned pointer the one reached through
    // Bundle.
    return static_cast<world::Bundle*>(new SpringObject(this));
}

bool SpringTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    const math::Vec3& p = m_positionalFixation;
    if (p.x != 0.0f || p.y != 0.0f || p.z != 0.0f)
        partVec3Line(text, "setPositionalFixation", p);
    // The default axis is 0/1/0, not zero, so 0/1/0 writes no line while 0/0/0 does.
    const math::Vec3& a = m_axisFixation;
    if (a.x != 0.0f || a.y != 1.0f || a.z != 0.0f)
        partVec3Line(text, "setAxisFixation", a);
    // The 1.0 and 0.5 have to equal the initial values in the header; if they differed, a skipped
    // line would read back as another value.
    partValueLineUnless(text, "setStrength", m_strength, 1.0f);
    partValueLineUnless(text, "setDamping", m_damping, 0.5f);
    partFlagLine(text, "rotateUV", m_rotateUV);
    partFlagLine(text, "fixAxisSpring", m_fixAxisSpring);
    return world::writeConsoleText(stream, text);
}

SpringTemplate* activeSpringTemplate()
{
    return static_cast<SpringTemplate*>(world::getActiveTemplate(kClassIdSpringTemplate));
}

} // namespace game
