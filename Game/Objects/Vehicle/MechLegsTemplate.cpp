#include "Game/Objects/Vehicle/MechLegsTemplate.h"

#include "Core/DebugMessage.h"
#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

void mechLegsUnsignedLine(std::string& text, const char* name, std::uint32_t value, std::uint32_t defaultValue)
{
    if (value == defaultValue)
        return;
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    io::appendConsoleU32(text, value);
    text += '\n';
}

} // namespace

world::IObjectTemplate* MechLegsTemplate::castToClass(int classId)
{
    if (classId == kClassIdMechLegsTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* MechLegsTemplate::createObject()
{
    // The walker's leg runtime is not part of this build: the template
    // loads and saves, and an object of it is refused with a line.
    QV_LOG << "Error: mech legs template " << getName() << ": its objects cannot be made yet";
    return nullptr;
}

bool MechLegsTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    partValueLineOutside(text, "length", m_length, 2.7f);
    partValueLineOutside(text, "spacing", m_spacing, 1.0f);
    partValueLineOutside(text, "stepHeight", m_stepHeight, 0.5f);
    partValueLineOutside(text, "footWidth", m_footWidth, 0.5f);
    partValueLineOutside(text, "footLength", m_footLength, 1.0f);
    mechLegsUnsignedLine(text, "testCount", m_testCount, 5);
    mechLegsUnsignedLine(text, "legEnableMask", m_legEnableMask, 255);
    partValueLineOutside(text, "radius", m_radius, 1.5f);
    return world::writeConsoleText(stream, text);
}

MechLegsTemplate* activeMechLegsTemplate()
{
    return static_cast<MechLegsTemplate*>(world::getActiveTemplate(kClassIdMechLegsTemplate));
}

} // namespace game
