/*
 * Gives weapon template components their reference counting, interface and class lookup, and
 * console saving. The constructor files the component's own class id, and derived constructors add
 * further ids through answersClass, which castToClass later searches. Saving runs from
 * saveConsoleLines into the overridable appendSaveLines, which fills a local WeaponSaveText, and
 * the finished text then goes to the stream in one call.
 */
#include "Game/Objects/Weapons/WeaponTemplateComponent.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cmath>
#include <limits>

namespace game {

int secondsToSteps(float seconds)
{
    const float steps = seconds * 30.0f;
    if (!std::isfinite(steps))
        return 0;
    // The largest int, 2147483647, has no exact float, so the test uses 2147483648, the first
    // float past the range. Converting an out-of-range float to int is undefined, hence both
    // limits are checked before the cast. A delay of 0.5 gives 15 steps.
    if (steps >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (steps <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(steps);
}

void WeaponSaveText::begin(const char* name)
{
    m_text += "ObjectTemplate.";
    m_text += name;
    m_text += ' ';
}

void WeaponSaveText::value(const char* name, float value)
{
    begin(name);
    io::appendConsoleFloat(m_text, value);
    m_text += '\n';
}

void WeaponSaveText::value(const char* name, int value)
{
    begin(name);
    io::appendConsoleInt(m_text, value);
    m_text += '\n';
}

void WeaponSaveText::value(const char* name, const std::string& value)
{
    raw(name, value);
}

void WeaponSaveText::value(const char* name, const math::Vec3& value)
{
    begin(name);
    const float values[3] = {value.x, value.y, value.z};
    io::appendConsoleFloats(m_text, values, 3);
    m_text += '\n';
}

void WeaponSaveText::raw(const char* name, const std::string& text)
{
    begin(name);
    m_text += text;
    m_text += '\n';
}

WeaponTemplateComponent::WeaponTemplateComponent(int familyId, int classId) : m_familyId(familyId), m_classId(classId)
{
    answersClass(classId);
}

WeaponTemplateComponent::~WeaponTemplateComponent() = default;

int WeaponTemplateComponent::addRef()
{
    return ++m_refCount;
}

int WeaponTemplateComponent::getRefCount()
{
    return m_refCount;
}

int WeaponTemplateComponent::release()
{
    // The count is copied first because the member is gone once the object deletes itself. A
    // component starts with a count of 1, held by whoever created it.
    const int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}

void* WeaponTemplateComponent::queryInterface(int interfaceId)
{
    if (interfaceId == core::kIdRefCounted || interfaceId == world::kIdTemplateComponent ||
        interfaceId == kIdWeaponTemplateComponent)
        return static_cast<world::ITemplateComponent*>(this);
    // The save face is a member object with an address of its own, so casting the component
    // pointer would not reach it.
    if (interfaceId == world::kIdConsoleSaveable)
        return static_cast<world::IConsoleSaveable*>(&m_consoleSaveable);
    return nullptr;
}

void WeaponTemplateComponent::answersClass(int classId)
{
    for (int k = 0; k < m_classIdCount; ++k)
        if (m_classIds[k] == classId)
            return;
    if (m_classIdCount < kMaxClassIds)
        m_classIds[m_classIdCount++] = classId;
}

world::ITemplateComponent* WeaponTemplateComponent::castToClass(int classId)
{
    for (int k = 0; k < m_classIdCount; ++k)
        if (m_classIds[k] == classId)
            return this;
    return nullptr;
}

bool WeaponTemplateComponent::saveConsoleLines(std::ostream& stream)
{
    WeaponSaveText text;
    appendSaveLines(text);
    return world::writeConsoleText(stream, text.text());
}

} // namespace game
