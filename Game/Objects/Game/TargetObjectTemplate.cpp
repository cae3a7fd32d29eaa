/*
 * Holds the settings that decide when a target switches off and creates the target objects. The
 * setters for type, time to live and delay refuse bad input with a log line and keep the old
 * value. setTimeToLive also derives the step count that TargetObject::update compares with the
 * clock, so the seconds and the steps must be changed together.
 */
#include "Game/Objects/Game/TargetObjectTemplate.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/TargetObject.h"
#include "Game/Objects/Game/TemplateEnumerations.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"

#include <cmath>
#include <ostream>

namespace game {

namespace {

constexpr int kTargetTypeCount = 6;
// Seconds far beyond any round keep the step count in range.
constexpr float kTargetLongestTimeToLive = 1.0e7f;

} // namespace

TargetObjectTemplate::TargetObjectTemplate()
{
    m_flags |= getDefaultFlags();
}

TargetObjectTemplate::~TargetObjectTemplate() = default;

void* TargetObjectTemplate::queryInterface(int interfaceId)
{
    // The class id doubles as the interface id here, whereas castToClass answers the same number
    // with the template itself.
    if (interfaceId == kClassIdTargetObjectTemplate)
        return static_cast<ITargetObjectTemplate*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int TargetObjectTemplate::getClassId()
{
    return kClassIdTargetObjectTemplate;
}

world::IObjectTemplate* TargetObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdTargetObjectTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* TargetObjectTemplate::createObject()
{
    // Null is returned for a refused tree, before any material is prepared.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new TargetObject(this);
}

void TargetObjectTemplate::setTargetType(int type)
{
    // The type is checked before it is stored, so m_targetType is not set outside 0 to 5 here.
    if (type < 0 || type >= kTargetTypeCount) {
        QV_LOG << "Error: ObjectTemplate.targetType: " << m_name << ": " << type
               << " refused, the target types are 0 to " << kTargetTypeCount - 1;
        return;
    }
    m_targetType = type;
}

void TargetObjectTemplate::setTimeToLive(float seconds)
{
    // The limit keeps the conversion below in range: 1.0e7 seconds are 3.0e8 steps, which fit an
    // int. Negative values pass, because -1 stands for no expiry.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kTargetLongestTimeToLive) {
        QV_LOG << "Error: ObjectTemplate.timeToLive: " << m_name << ": " << seconds
               << " refused, a time to live is a finite number of seconds up to " << kTargetLongestTimeToLive;
        return;
    }
    m_timeToLive = seconds;
    // Thirty steps a second, cut to whole steps, plus one: 2.5 seconds give 1 + 75 = 76, and 0.05
    // seconds give 1 + 1 = 2. For -1 the result is -29, which update never reaches because it
    // returns first.
    m_timeToLiveSteps = 1 - static_cast<int>(std::trunc(seconds * -30.0f));
}

void TargetObjectTemplate::setDisableWhenEmptyVehicleDelay(float seconds)
{
    storeFiniteTemplateValue(m_disableWhenEmptyVehicleDelay, seconds, "disableWhenEmptyVehicleDelay", m_name);
}

bool TargetObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    // Time to live and target type are written even at their defaults, unlike the options below.
    std::string text = "ObjectTemplate.timeToLive ";
    io::appendConsoleFloat(text, m_timeToLive);
    text += "\nObjectTemplate.targetType " + templateEnumerationText(TemplateEnumeration::TargetType, m_targetType) +
            "\n";
    if (m_disableWhenEmptyVehicle) {
        text += "ObjectTemplate.disableWhenEmptyVehicle 1\n";
        // The delay is saved only together with the option it belongs to, and only when it is not
        // zero.
        if (m_disableWhenEmptyVehicleDelay != 0.0f) {
            text += "ObjectTemplate.disableWhenEmptyVehicleDelay ";
            io::appendConsoleFloat(text, m_disableWhenEmptyVehicleDelay);
            text += '\n';
        }
    }
    if (m_disableWhenWreck)
        text += "ObjectTemplate.disableWhenWreck 1\n";
    return world::writeConsoleText(stream, text);
}

} // namespace game
