/*
 * Builds walker legs and equips them with their physics node and collision response, and writes
 * the template's settings as console lines. createObject constructs the MechLegsObject, whose
 * constructor calls back into createPhysicsNode and then createResponsePhysics. The response reads
 * the legs through the IMechLegsPart interface it is given there.
 */
#include "Game/Objects/Vehicle/MechLegsTemplate.h"

#include "Game/Objects/Vehicle/MechLegsObject.h"
#include "Game/Objects/Vehicle/PartPhysicsNodes.h"
#include "Game/Objects/Vehicle/PartSaveLines.h"
#include "Physics/MechLegsPhysicsNode.h"
#include "Physics/MechLegsResponse.h"
#include "Physics/ResponseManager.h"
#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectTemplate.h"
#include "Scene/Object/ObjectUtils.h"

namespace game {

namespace {

// A value equal to the default adds nothing; a test count of 7 adds "ObjectTemplate.testCount 7"
// and a line break.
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
    // A refused tree yields null, so callers must be ready for no object.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return static_cast<world::Bundle*>(new MechLegsObject(this));
}

// Both run once the legs object is whole (its constructor calls them); the
// calls of the base object's constructor find no legs yet and do nothing.
void MechLegsTemplate::createPhysicsNode(world::IObject* object)
{
    if (dynamic_cast<MechLegsObject*>(object))
        attachPartPhysicsNode(object, new physics::MechLegsPhysicsNode(), *this, true);
}

void MechLegsTemplate::createResponsePhysics(world::IObject* object)
{
    auto* legs = dynamic_cast<MechLegsObject*>(object);
    if (!legs)
        return;
    physics::IMechLegsPart* part = legs;
    auto* response = new physics::MechLegsResponse(part);
    response->attach(object);
    // Only the low byte of the grip is passed on: 256 would arrive as 0.
    response->setGrip(static_cast<std::uint8_t>(m_grip & 0xFF));
    response->addCollisionMask(m_collisionGroups);
    object->setExtension(world::kExtResponse, static_cast<physics::IResponsePhysics*>(response));
    // Gives up the reference held since creation, and only after the object has received the
    // response as its extension; earlier, the response could be destroyed while still in use here.
    response->release();
    // Comes after the extension is set, since the manager is given the object and not the
    // response. Without a manager the legs keep their response unregistered.
    if (physics::g_responsePhysicsManager)
        physics::g_responsePhysicsManager->addResponse(object);
}

bool MechLegsTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!BundleTemplate::saveConsoleLines(stream))
        return false;
    // The defaults given here match the member initialisers in the header and must change along
    // with them, or a saved template can come back with other values.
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
    // The cast is not checked at run time; it relies on the lookup by class id to return a
    // template of this class.
    return static_cast<MechLegsTemplate*>(world::getActiveTemplate(kClassIdMechLegsTemplate));
}

} // namespace game
