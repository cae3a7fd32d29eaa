/*
 * Supplies the reference counting, id answers, first-use preparation and console saving that the
 * template components share. Derived classes plug in through prepare, makeRuntime and
 * appendSaveLines. For a save, the derived class fills a ComponentSaveLines buffer, which then
 * goes to the stream as a whole.
 */
#include "Game/Objects/GameLogicComp/GameLogicTemplateComponent.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"

namespace game {

namespace {

void componentSaveBegin(std::string& text, const char* name)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
}

} // namespace

void ComponentSaveLines::value(const char* name, float value)
{
    componentSaveBegin(m_text, name);
    io::appendConsoleFloat(m_text, value);
    m_text += '\n';
}

void ComponentSaveLines::value(const char* name, int value)
{
    componentSaveBegin(m_text, name);
    io::appendConsoleInt(m_text, value);
    m_text += '\n';
}

void ComponentSaveLines::value(const char* name, const std::string& value)
{
    componentSaveBegin(m_text, name);
    m_text += value;
    m_text += '\n';
}

GameLogicTemplateComponent::GameLogicTemplateComponent(int familyId, int classId)
    : m_familyId(familyId), m_classId(classId)
{
}

GameLogicTemplateComponent::~GameLogicTemplateComponent() = default;

int GameLogicTemplateComponent::addRef()
{
    return ++m_refCount;
}

int GameLogicTemplateComponent::getRefCount()
{
    return m_refCount;
}

int GameLogicTemplateComponent::release()
{
    // The count starts at one for the creator, whose release balances construction. It is copied
    // first because the member is gone after the delete.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* GameLogicTemplateComponent::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == world::kIdTemplateComponent || interfaceId == m_familyId)
        return static_cast<world::ITemplateComponent*>(this);
    // The save face is a member rather than a base, so its pointer must not be cast to the
    // component.
    if (interfaceId == world::kIdConsoleSaveable)
        return static_cast<world::IConsoleSaveable*>(&m_consoleSaveable);
    return nullptr;
}

core::IRefCounted* GameLogicTemplateComponent::createRuntimeComponent()
{
    if (m_preparePending) {
        prepare();
        // Cleared only after prepare has returned; later runtimes of this template skip the step.
        m_preparePending = false;
    }
    return makeRuntime();
}

world::ITemplateComponent* GameLogicTemplateComponent::castToClass(int classId)
{
    // Null for a foreign class tells the caller that the component is of another type.
    return classId == m_classId ? this : nullptr;
}

bool GameLogicTemplateComponent::saveConsoleLines(std::ostream& stream)
{
    ComponentSaveLines lines;
    appendSaveLines(lines);
    return world::writeConsoleText(stream, lines.text());
}

} // namespace game
