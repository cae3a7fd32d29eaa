/*
 * Makes antenna objects and saves the antenna settings as console lines after those of the simple
 * object template. The sway settings stay in the template, and its objects read them at each step,
 * so a change reaches antennas that already exist.
 */
#include "Game/Objects/Game/AntennaObjectTemplate.h"
#include "Game/Objects/Game/AntennaObject.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

#include <ostream>

namespace game {

namespace {

// Appends one whole line: the name "damping" gives ObjectTemplate.antenna.damping, a space, the
// value and a newline.
void antennaTemplateFloatLine(std::string& text, const char* name, float value)
{
    text += "ObjectTemplate.antenna.";
    text += name;
    text += ' ';
    io::appendConsoleFloat(text, value);
    text += '\n';
}

} // namespace

AntennaObjectTemplate::AntennaObjectTemplate() = default;
AntennaObjectTemplate::~AntennaObjectTemplate() = default;

int AntennaObjectTemplate::getClassId()
{
    return kClassIdAntennaObjectTemplate;
}

world::IObjectTemplate* AntennaObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdAntennaObjectTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

world::IObject* AntennaObjectTemplate::createObject()
{
    prepareMaterials();
    return new AntennaObject(this);
}

bool AntennaObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    // An antenna without a skeleton never sways, so its settings are left out and the base's lines
    // alone count as a complete save.
    if (!m_skeleton.get())
        return true;
    std::string text = "ObjectTemplate.antenna.skeleton " + m_skeleton.getName() + "\n";
    text += "ObjectTemplate.antenna.maxSwayAngle ";
    // Copied into an array for the call, the limit about x first and the one about z second.
    const float angles[2] = {m_sway.maxSwayAngle.x, m_sway.maxSwayAngle.y};
    io::appendConsoleFloats(text, angles, 2);
    text += '\n';
    antennaTemplateFloatLine(text, "stiffness", m_sway.stiffness);
    antennaTemplateFloatLine(text, "damping", m_sway.damping);
    antennaTemplateFloatLine(text, "accelerationFactor", m_sway.accelerationFactor);
    return world::writeConsoleText(stream, text);
}

AntennaObjectTemplate* activeAntennaObjectTemplate()
{
    // The class id asked for is what makes the cast valid.
    return static_cast<AntennaObjectTemplate*>(world::getActiveTemplate(kClassIdAntennaObjectTemplate));
}

} // namespace game
