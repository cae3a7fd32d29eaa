/*
 * Exposes two settings, a size and a static flag, that are stored in a definition held by a
 * manager. postCreate fetches the definition once, by the template's name, and the accessors
 * forward to it from then on. A setter called earlier, or when no manager answered, stores
 * nothing. Saving reads both values back through the getters, unless a dropped value was noted.
 */
#include "Scene/Effects/EnvMap.h"

#include "Core/ClassManager.h"
#include "Scene/Effects/EffectSaveText.h"
#include "Scene/Effects/EnvMapDefinition.h"
#include "Scene/Object/SaveRefusal.h"

namespace world {

EnvMap::EnvMap() = default;
EnvMap::~EnvMap() = default;

int EnvMap::addRef()
{
    return ++m_ownRefCount;
}

int EnvMap::getRefCount()
{
    return m_ownRefCount;
}

int EnvMap::release()
{
    // The count is copied first because the member can't be read once delete this has run. It
    // starts at 1, so a release without any addRef deletes the object.
    const int count = --m_ownRefCount;
    if (count == 0)
        delete this;
    return count;
}

void* EnvMap::queryInterface(int interfaceId)
{
    return ObjectTemplate::queryInterface(interfaceId);
}

int EnvMap::getClassId()
{
    return kClassIdEnvMap;
}

IObjectTemplate* EnvMap::castToClass(int classId)
{
    if (classId == kClassIdEnvMap || classId == kClassIdSimpleObjectTemplate || classId == kClassIdObjectTemplate)
        return this;
    return nullptr;
}

void EnvMap::postCreate()
{
    updateFlags(TFSaveInSeparateFile, 0);
    auto* manager = core::g_classManager
                        ? static_cast<IEnvMapManager*>(core::g_classManager->getSingleton("EnvMapManager"))
                        : nullptr;
    if (manager)
        m_definition = manager->createDefinition(getName());
}

bool EnvMap::write(io::IStream&)
{
    return false;
}

bool EnvMap::read(io::IStream&)
{
    return false;
}

IObject* EnvMap::createObject()
{
    return nullptr;
}

void EnvMap::setIsStatic(bool value)
{
    if (m_definition)
        m_definition->setIsStatic(value);
}

bool EnvMap::getIsStatic()
{
    return m_definition ? m_definition->getIsStatic() : true;
}

void EnvMap::setSize(float value)
{
    if (m_definition)
        m_definition->setSize(value);
}

float EnvMap::getSize()
{
    return m_definition ? m_definition->getSize() : 0.0f;
}

void EnvMap::noteDroppedValue(const char* property)
{
    // Later calls change nothing, so the refusal names the first property that was dropped.
    if (m_droppedValue.empty())
        m_droppedValue = property;
}

bool EnvMap::saveConsoleLines(std::ostream& stream)
{
    // Tested before the base class writes, so a refused save adds nothing to the stream.
    if (!m_droppedValue.empty()) {
        noteSaveRefusal(m_name, m_droppedValue);
        return false;
    }
    if (!ObjectTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    effectsave::boolLine(text, "isStatic", getIsStatic());
    effectsave::floatLine(text, "size", getSize());
    return writeConsoleText(stream, text);
}

} // namespace world
