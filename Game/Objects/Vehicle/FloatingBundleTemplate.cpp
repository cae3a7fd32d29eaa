/*
 * Creates floating hull objects and saves the hull settings as console lines after those of the
 * rotational bundle. The class id links the parts: castToClass answers it, and
 * activeFloatingBundleTemplate looks the active template up by it.
 */
#include "Game/Objects/Vehicle/FloatingBundleTemplate.h"

#include "Game/Objects/Vehicle/FloatingBundleObject.h"
#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

world::IObjectTemplate* FloatingBundleTemplate::castToClass(int classId)
{
    if (classId == kClassIdFloatingBundleTemplate)
        return this;
    return RotationalBundleTemplate::castToClass(classId);
}

world::IObject* FloatingBundleTemplate::createObject()
{
    // Asked before anything is built; a refusal gives the caller null instead of an object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    // The object also has the hull settings interface as a base, so the conversion goes by way of
    // RotationalBundle.
    return static_cast<world::RotationalBundle*>(new FloatingBundleObject(this));
}

bool FloatingBundleTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!RotationalBundleTemplate::saveConsoleLines(stream))
        return false;
    // The last number of each call equals the member's default in the header. Change the two
    // together.
    std::string text;
    partValueLineOutside(text, "setWaterHeight", m_waterHeight, 0.0f);
    partValueLineOutside(text, "setHullHeight", m_hullHeight, 1.0f);
    partValueLineOutside(text, "setFloatMaxLift", m_floatMaxLift, 10.0f);
    partValueLineOutside(text, "setFloatMinLift", m_floatMinLift, 10.0f);
    partValueLineOutside(text, "setDragModifier", m_dragModifier, 400.0f);
    partValueLineOutside(text, "setSinkingSpeedMod", m_sinkingSpeedMod, 1.0f);
    return world::writeConsoleText(stream, text);
}

FloatingBundleTemplate* activeFloatingBundleTemplate()
{
    return static_cast<FloatingBundleTemplate*>(world::getActiveTemplate(kClassIdFloatingBundleTemplate));
}

} // namespace game
