/*
 * Creates landing gear objects from the template's settings and writes those settings back as
 * console lines. It also holds the process-wide switch that LandingGearObject::update reads on
 * each run past its sleep check.
 */
#include "Game/Objects/Vehicle/LandingGearTemplate.h"

#include "Game/Objects/Vehicle/LandingGearObject.h"
#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

world::IObjectTemplate* LandingGearTemplate::castToClass(int classId)
{
    if (classId == kClassIdLandingGearTemplate)
        return this;
    return RotationalBundleTemplate::castToClass(classId);
}

world::IObject* LandingGearTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return static_cast<world::RotationalBundle*>(new LandingGearObject(this));
}

bool LandingGearTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!RotationalBundleTemplate::saveConsoleLines(stream))
        return false;
    // The last arguments repeat the member initialisers in the header; change both together, or a
    // saved template may load with different values.
    std::string text;
    partValueLineUnless(text, "setGearDownHeight", m_gearDownHeight, 30.0f);
    partValueLineUnless(text, "setGearUpHeight", m_gearUpHeight, 20.0f);
    partValueLineUnless(text, "setGearDownSpeed", m_gearDownSpeed, 60.0f);
    partValueLineUnless(text, "setGearUpSpeed", m_gearUpSpeed, 70.0f);
    partValueLineUnless(text, "setGearUpDelay", m_gearUpDelay, 0.0f);
    partValueLineUnless(text, "setGearDownDelay", m_gearDownDelay, 0.0f);
    partFlagLine(text, "invertGear", m_invertGear);
    return world::writeConsoleText(stream, text);
}

LandingGearTemplate* activeLandingGearTemplate()
{
    return static_cast<LandingGearTemplate*>(world::getActiveTemplate(kClassIdLandingGearTemplate));
}

bool& landingGearDebugForceUp()
{
    // Returned by reference, so a caller switches it by assignment; it starts out false.
    static bool forceUp = false;
    return forceUp;
}

} // namespace game
