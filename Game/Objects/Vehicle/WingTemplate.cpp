/*
 * Builds wing objects from their template and writes the template back out as console lines.
 * Saving lets the base class write its lines first and stops if that fails; the wing's own lines
 * are then gathered in one string and written in a single call.
 */
#include "Game/Objects/Vehicle/WingTemplate.h"

#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "Game/Objects/Vehicle/WingObject.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

world::IObjectTemplate* WingTemplate::castToClass(int classId)
{
    if (classId == kClassIdWingTemplate)
        return this;
    return RotationalBundleTemplate::castToClass(classId);
}

world::IObject* WingTemplate::createObject()
{
    // A refused admission returns null before any material is prepared, so callers have to handle
    // a null object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return static_cast<world::RotationalBundle*>(new WingObject(this));
}

std::string WingTemplate::listTemplates() const
{
    std::string text;
    for (int i = 0; i < getTemplateCount(); ++i) {
        io::appendConsoleInt(text, i);
        text += ' ';
        text += getTemplateName(i);
        text += '\n';
    }
    return text;
}

bool WingTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!RotationalBundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    partValueLineUnless(text, "setPitchOffset", m_pitchOffset, 0.0f);
    partVec3Line(text, "setPositionOffset", m_positionOffset);
    partValueLineOutside(text, "setWingLift", m_wingLift, 1.0f);
    partValueLineOutside(text, "setFlapLift", m_flapLift, 0.1f);
    partFlagLine(text, "setLiftRegulated", m_liftRegulated);
    // The length taken here is how the code learns whether a setRegulateToLift line was written:
    // the text grows only if the helper appended one.
    const std::size_t before = text.size();
    partValueLineOutside(text, "setRegulateToLift", m_regulateToLift, 4.91f);
    // Reading the regulate-to-lift line turns the regulation on; a wing
    // whose regulation was turned off after it says so again.
    if (text.size() != before && !m_liftRegulated)
        text += "ObjectTemplate.setLiftRegulated 0\n";
    partValueLineOutside(text, "setWingToRegulatorRatio", m_wingToRegulatorRatio, 1.0f);
    partValueLineUnless(text, "startDelay", m_startDelay, 0.0f);
    return world::writeConsoleText(stream, text);
}

WingTemplate* activeWingTemplate()
{
    // The cast is unchecked and relies on the lookup by class id; a null result stays null.
    return static_cast<WingTemplate*>(world::getActiveTemplate(kClassIdWingTemplate));
}

} // namespace game
