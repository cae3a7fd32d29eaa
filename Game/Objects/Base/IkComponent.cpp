/*
 * Stores the two sets of limb targets, turns their rotations between degrees and matrices, and
 * writes them as console lines. The setters go through setAngles and the getters through anglesOf,
 * so saveConsoleLines writes angles read back from the matrices, not the numbers first given. The
 * object counts its own references and deletes itself at zero.
 */
#include "Game/Objects/Base/IkComponent.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"

namespace world {

namespace {

// Angles go in negated and in reverse order: 10/20/30 becomes setRotationDegrees(-30, -20, -10). A
// change here must be matched in anglesOf, which reads the same matrices for saving.
void setAngles(math::Mat4& m, const math::Vec3& degrees)
{
    m.setRotationDegrees(-degrees.z, -degrees.y, -degrees.x);
}

math::Vec3 anglesOf(const math::Mat4& m)
{
    math::Vec3 angles;
    m.getRotation(angles);
    return angles;
}

void appendLine(std::string& text, const char* name, const math::Vec3& v)
{
    // A zero vector writes no line at all, so the name must bring its own trailing space but no
    // line break.
    if (v == math::Vec3::zero())
        return;
    text += name;
    const float values[3] = {v.x, v.y, v.z};
    io::appendConsoleFloats(text, values, 3);
    text += '\n';
}

} // namespace

IkComponent::IkComponent() = default;
IkComponent::~IkComponent() = default;

int IkComponent::addRef()
{
    return ++m_refCount;
}

int IkComponent::getRefCount()
{
    return m_refCount;
}

int IkComponent::release()
{
    // The count is kept in a local because m_refCount is gone once the object is deleted.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* IkComponent::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == kIdTemplateComponent || interfaceId == kFamilyIdIk)
        return static_cast<ITemplateComponent*>(this);
    // Points into this component, so it is valid only as long as the component lives; no reference
    // is added.
    if (interfaceId == kIdConsoleSaveable)
        return static_cast<IConsoleSaveable*>(&m_consoleSaveable);
    return nullptr;
}

ITemplateComponent* IkComponent::castToClass(int classId)
{
    return classId == kClassIdIkComponent ? this : nullptr;
}

void IkComponent::setRotationLeft(const math::Vec3& degrees)
{
    setAngles(m_rotationLeft, degrees);
}

math::Vec3 IkComponent::getRotationLeft() const
{
    return anglesOf(m_rotationLeft);
}

void IkComponent::setRotationRight(const math::Vec3& degrees)
{
    setAngles(m_rotationRight, degrees);
}

math::Vec3 IkComponent::getRotationRight() const
{
    return anglesOf(m_rotationRight);
}

bool IkComponent::saveConsoleLines(std::ostream& stream)
{
    std::string text;
    appendLine(text, "ObjectTemplate.ik.positionLeft ", m_positionLeft);
    appendLine(text, "ObjectTemplate.ik.rotationLeft ", getRotationLeft());
    appendLine(text, "ObjectTemplate.ik.poleVectorLeft ", m_poleVectorLeft);
    appendLine(text, "ObjectTemplate.ik.positionRight ", m_positionRight);
    appendLine(text, "ObjectTemplate.ik.rotationRight ", getRotationRight());
    appendLine(text, "ObjectTemplate.ik.poleVectorRight ", m_poleVectorRight);
    return writeConsoleText(stream, text);
}

} // namespace world
