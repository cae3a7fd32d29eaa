/*
 * Makes rotors from their template and writes the template back as console lines. createObject
 * refuses when admitTree fails and prepares the materials before the RotorObject exists;
 * saveConsoleLines puts the base's lines first, then the rotor's own.
 */
#include "Game/Objects/Vehicle/RotorTemplate.h"

#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "Game/Objects/Vehicle/RotorObject.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

world::IObjectTemplate* RotorTemplate::castToClass(int classId)
{
    if (classId == kClassIdRotorTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* RotorTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return static_cast<world::Bundle*>(new RotorObject(this));
}

bool RotorTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    partValueLine(text, "changeLodAt", m_changeLodAt);
    // Writes the whole band, as setTolerance halves it again on reading: 0.05 is kept as 0.025 and
    // saved as 0.05.
    partValueLine(text, "tolerance", getTolerance());
    partValueLine(text, "rotationSpeedMod", m_rotationSpeedMod);
    partValueLine(text, "rotationSpeedModBlur", m_rotationSpeedModBlur);
    partIntLine(text, "rotationAxle", m_rotationAxle);
    // A name with blanks is quoted so it reads back whole.
    bool blank = false;
    // Without the unsigned cast, a byte such as 0xE9 would be negative where char is signed and
    // count as a blank.
    for (char c : m_engineName)
        blank |= static_cast<unsigned char>(c) <= ' ';
    text += "ObjectTemplate.engineName " + (blank ? '"' + m_engineName + '"' : m_engineName) + "\n";
    return world::writeConsoleText(stream, text);
}

RotorTemplate* activeRotorTemplate()
{
    return static_cast<RotorTemplate*>(world::getActiveTemplate(kClassIdRotorTemplate));
}

} // namespace game
