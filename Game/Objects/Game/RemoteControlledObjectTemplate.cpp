/*
 * Keeps the settings of remote-control markers, creates the marker objects and writes the settings
 * back as console lines. The turnable template builds on the plain one: its casts and its saving
 * go through the base class first or last, so it also answers as a plain remote-controlled
 * template. Both create an object after admitTree has agreed and the materials are prepared.
 */
#include "Game/Objects/Game/RemoteControlledObjectTemplate.h"
#include "Game/Objects/Game/RemoteControlledObject.h"
#include "Game/Objects/Game/SupplyObjectTemplate.h"
#include "Game/Objects/Game/TemplateEnumerations.h"

#include "Core/DebugMessage.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectTemplate.h"

#include <ostream>

namespace game {

namespace {

// One more than the highest type, so types 0 to 10 pass the check in setRemoteControlType.
constexpr int kRemoteControlTypeCount = 11;

// Appends one complete line, such as ObjectTemplate.turnVelocity followed by a space, the number
// and a line break.
void remoteControlledFloatLine(std::string& text, const char* name, float value)
{
    text += "ObjectTemplate.";
    text += name;
    text += ' ';
    io::appendConsoleFloat(text, value);
    text += '\n';
}

} // namespace

RemoteControlledObjectTemplate::RemoteControlledObjectTemplate() = default;
RemoteControlledObjectTemplate::~RemoteControlledObjectTemplate() = default;

void* RemoteControlledObjectTemplate::queryInterface(int interfaceId)
{
    // The cast matters because the interface is a second base class with its own address inside
    // the object; handing out plain this as void* would give callers the wrong pointer.
    if (interfaceId == kClassIdRemoteControlledTemplate)
        return static_cast<IRemoteControlledTemplate*>(this);
    return BundleTemplate::queryInterface(interfaceId);
}

int RemoteControlledObjectTemplate::getClassId()
{
    return kClassIdRemoteControlledTemplate;
}

world::IObjectTemplate* RemoteControlledObjectTemplate::castToClass(int classId)
{
    if (classId == kClassIdRemoteControlledTemplate)
        return this;
    return BundleTemplate::castToClass(classId);
}

world::IObject* RemoteControlledObjectTemplate::createObject()
{
    // A refused tree yields null before anything is allocated, so callers must be ready for no
    // object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new RemoteControlledObject(this);
}

void RemoteControlledObjectTemplate::setRemoteControlType(int type)
{
    // A refused type leaves the earlier one in place: after 3, a command with 11 logs an error and
    // the type is still 3.
    if (type < 0 || type >= kRemoteControlTypeCount) {
        QV_LOG << "Error: ObjectTemplate.rcType: " << m_name << ": " << type
               << " refused, the remote-control types are 0 to " << kRemoteControlTypeCount - 1;
        return;
    }
    m_rcType = type;
}

void RemoteControlledObjectTemplate::setMinTimeBetweenActivation(float value)
{
    // This and the UAV setters below share one storing function, which gets the property and
    // template names along with the value.
    storeFiniteTemplateValue(m_minTimeBetweenActivation, value, "minTimeBetweenActivation", m_name);
}

void RemoteControlledObjectTemplate::setUavVehicleSpeed(float value)
{
    storeFiniteTemplateValue(m_uavVehicleSpeed, value, "uavVehicleSpeed", m_name);
}

void RemoteControlledObjectTemplate::setUavVehicleRadius(float value)
{
    storeFiniteTemplateValue(m_uavVehicleRadius, value, "uavVehicleRadius", m_name);
}

void RemoteControlledObjectTemplate::setUavVehicleFlightHeight(float value)
{
    storeFiniteTemplateValue(m_uavVehicleFlightHeight, value, "uavVehicleFlightHeight", m_name);
}

void RemoteControlledObjectTemplate::setUavVehicleSampleResolution(float value)
{
    storeFiniteTemplateValue(m_uavVehicleSampleResolution, value, "uavVehicleSampleResolution", m_name);
}

bool RemoteControlledObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    std::string text;
    // Type 0 and time 0 are the defaults and are left out, so a line appears just for a changed
    // value. The type is written as its enumeration text, not as a number.
    if (m_rcType != 0)
        text += "ObjectTemplate.rcType " +
                templateEnumerationText(TemplateEnumeration::RemoteControlledObjectType, m_rcType) + "\n";
    if (m_minTimeBetweenActivation != 0.0f)
        remoteControlledFloatLine(text, "minTimeBetweenActivation", m_minTimeBetweenActivation);
    return world::writeConsoleText(stream, text);
}

TurnableRemoteControlledObjectTemplate::~TurnableRemoteControlledObjectTemplate() = default;

int TurnableRemoteControlledObjectTemplate::getClassId()
{
    return kClassIdTurnableRemoteControlledTemplate;
}

world::IObjectTemplate* TurnableRemoteControlledObjectTemplate::castToClass(int classId)
{
    // Other ids go on to the base class, so a turnable template can also be cast to the plain
    // remote-controlled one.
    if (classId == kClassIdTurnableRemoteControlledTemplate)
        return this;
    return RemoteControlledObjectTemplate::castToClass(classId);
}

world::IObject* TurnableRemoteControlledObjectTemplate::createObject()
{
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new TurnableRemoteControlledObject(this);
}

void TurnableRemoteControlledObjectTemplate::setTurnVelocity(float value)
{
    float stored = m_turnVelocity;
    storeFiniteTemplateValue(stored, value, "turnVelocity", m_name);
    m_turnVelocity = stored;
}

bool TurnableRemoteControlledObjectTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!RemoteControlledObjectTemplate::saveConsoleLines(stream))
        return false;
    // A speed of 0 is the default and needs no line; returning true reports success, since the
    // base class has already written its part.
    if (m_turnVelocity == 0.0f)
        return true;
    std::string text;
    remoteControlledFloatLine(text, "turnVelocity", m_turnVelocity);
    return world::writeConsoleText(stream, text);
}

} // namespace game
