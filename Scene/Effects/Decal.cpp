/*
 * Implements a template that forwards its settings to a definition object obtained by name from
 * the decal manager. postCreate makes that link; until then, or when there is no manager, setters
 * discard their values and getters answer fixed defaults. Most setters also refresh the definition
 * so that the change takes effect there. Saving reads everything back through the getters and
 * writes it as console text, unless a dropped value was noted, in which case the save is refused.
 */
#include "Scene/Effects/Decal.h"

#include "Core/ClassManager.h"
#include "Scene/Effects/DecalDefinition.h"
#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Object/SaveRefusal.h"

namespace world {

Decal::Decal()
{
    updateFlags(TFPreCacheObject, 0);
}

Decal::~Decal() = default;

int Decal::addRef()
{
    return ++m_refCount;
}

int Decal::getRefCount()
{
    return m_refCount;
}

int Decal::release()
{
    // The count starts at 1, so the creator holds the first reference. It is kept in a local
    // because the member is gone after the delete. The counter is a plain int, so references must
    // not be taken and released on several threads at once.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* Decal::queryInterface(int interfaceId)
{
    return ObjectTemplate::queryInterface(interfaceId);
}

int Decal::getClassId()
{
    return kClassIdDecal;
}

IObjectTemplate* Decal::castToClass(int classId)
{
    // Both ids give this same object and any other gives null. The reference count is not raised.
    return classId == kClassIdDecal || classId == kClassIdObjectTemplate ? this : nullptr;
}

void Decal::postCreate()
{
    updateFlags(TFSaveInSeparateFile, 0);
    // Either the class manager or the singleton may be absent; both cases leave m_definition null,
    // which every accessor allows for.
    auto* manager = core::g_classManager ? static_cast<IDecalManager*>(core::g_classManager->getSingleton("DecalManager"))
                                         : nullptr;
    if (!manager)
        return;
    // The name is the only thing passed to the manager, so it has to be set before postCreate
    // runs.
    m_definition = manager->createDefinition(getName());
    if (m_definition)
        m_definition->refresh();
}

bool Decal::write(io::IStream&)
{
    return false;
}

bool Decal::read(io::IStream&)
{
    return false;
}

IObject* Decal::createObject()
{
    updateFlags(TFTemplateHasBeenUsed, 0);
    return nullptr;
}

// Only the first name is kept, as one is enough to refuse the save. Nothing in this class clears
// it, so every later save of this template is refused too. The property must not be null, since it
// is assigned to a std::string.
void Decal::noteDroppedValue(const char* property)
{
    if (m_droppedValue.empty())
        m_droppedValue = property;
}

// --- accessors -----------------------------------------------------------------------

#define QV_DECAL_VALUE(Type, Name, Default)                                                                   \
    void Decal::set##Name(Type value)                                                                         \
    {                                                                                                         \
        if (!m_definition)                                                                                    \
            return;                                                                                           \
        m_definition->set##Name(value);                                                                       \
        m_definition->refresh();                                                                              \
    }                                                                                                         \
    Type Decal::get##Name()                                                                                   \
    {                                                                                                         \
        return m_definition ? m_definition->get##Name() : (Default);                                          \
    }

// Each line makes a setter and getter pair that needs matching declarations in the class. The last
// argument is what the getter answers without a definition: isStatic is then true, while the
// others are zero or false.
QV_DECAL_VALUE(float, Size, 0.0f)
QV_DECAL_VALUE(float, RandomSize, 0.0f)
QV_DECAL_VALUE(bool, IsStatic, true)
QV_DECAL_VALUE(float, RandomRotation, 0.0f)
QV_DECAL_VALUE(float, Rotation, 0.0f)
QV_DECAL_VALUE(bool, AnimationEnable, false)
QV_DECAL_VALUE(bool, AnimationRandomizedStartFrame, false)
QV_DECAL_VALUE(float, AnimationSpeed, 0.0f)
QV_DECAL_VALUE(int, AnimationFrameWidth, 0)
QV_DECAL_VALUE(int, AnimationFrameHeight, 0)
QV_DECAL_VALUE(float, AnimationFrameWidthRelative, 0.0f)
QV_DECAL_VALUE(float, AnimationFrameHeightRelative, 0.0f)
QV_DECAL_VALUE(int, AnimationFrameCount, 0)
QV_DECAL_VALUE(int, AnimationFrameCountX, 0)

#undef QV_DECAL_VALUE

void Decal::setRandomColorIntensity(float value)
{
    if (m_definition)
        m_definition->setRandomColorIntensity(value);
}

float Decal::getRandomColorIntensity()
{
    return m_definition ? m_definition->getRandomColorIntensity() : 0.0f;
}

void Decal::setColor(const math::Vec3& value)
{
    if (!m_definition)
        return;
    m_definition->setColor(value);
    m_definition->refresh();
}

// The value is filled in either way, black without a definition, so a caller need not initialise
// it.
void Decal::getColor(math::Vec3& value)
{
    if (m_definition)
        m_definition->getColor(value);
    else
        value = math::Vec3(0.0f, 0.0f, 0.0f);
}

void Decal::setDecalTextureName(const std::string& value)
{
    // A name set before postCreate has found a definition is lost; it is not kept for later.
    if (!m_definition)
        return;
    m_definition->setDecalTextureName(value);
    m_definition->refresh();
}

std::string Decal::getDecalTextureName()
{
    return m_definition ? m_definition->getDecalTextureName() : std::string();
}

void Decal::setDecalNormalMapName(const std::string& value)
{
    if (!m_definition)
        return;
    m_definition->setDecalNormalMapName(value);
    m_definition->refresh();
}

std::string Decal::getDecalNormalMapName()
{
    return m_definition ? m_definition->getDecalNormalMapName() : std::string();
}

// --- save ------------------------------------------------------------------------------

bool Decal::saveConsoleLines(std::ostream& stream)
{
    // Checked before anything is written, so this refusal leaves the stream untouched.
    if (!m_droppedValue.empty()) {
        noteSaveRefusal(m_name, m_droppedValue);
        return false;
    }
    // The base class writes its lines first. If it fails, none of the decal's own lines follow.
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    using namespace effectsave;
    // The lines are gathered here and reach the stream in a single call at the end.
    std::string text;
    // The getters are used rather than the definition itself, so a template without one still
    // saves, with the defaults: isStatic true and size 0.
    boolLine(text, "isStatic", getIsStatic());
    floatLine(text, "randomSize", getRandomSize());
    floatLine(text, "size", getSize());
    math::Vec3 color;
    getColor(color);
    vec3Line(text, "color", color);
    textLine(text, "decalTextureName", getDecalTextureName());
    floatLine(text, "randomRotation", getRandomRotation());
    floatLine(text, "rotation", getRotation());
    floatLine(text, "randomColorIntensity", getRandomColorIntensity());
    const std::string normalMap = getDecalNormalMapName();
    // An empty name gets no line, unlike decalTextureName above, which is passed on even when
    // empty.
    if (!normalMap.empty())
        textLine(text, "decalNormalMapName", normalMap);
    boolLine(text, "animationEnable", getAnimationEnable());
    floatLine(text, "animationSpeed", getAnimationSpeed());
    // The set prefix belongs to these two names in the saved text, so they do not follow the
    // pattern of the lines around them.
    floatLine(text, "setAnimationFrameWidthRelative", getAnimationFrameWidthRelative());
    floatLine(text, "setAnimationFrameHeightRelative", getAnimationFrameHeightRelative());
    boolLine(text, "animationRandomizedStartFrame", getAnimationRandomizedStartFrame());
    intLine(text, "animationFrameCount", getAnimationFrameCount());
    intLine(text, "animationFrameCountX", getAnimationFrameCountX());
    return writeConsoleText(stream, text);
}

} // namespace world
