/*
 * Builds and saves entry points, whose placed objects answer whether they may be used by asking
 * the controllable object that initialize looked up above them in the tree.
 */
#include "Game/Objects/Base/EntryPoint.h"

#include "IO/Console/ConsoleTypes.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"

namespace world {

EntryPointTemplate::EntryPointTemplate() = default;

int EntryPointTemplate::getClassId()
{
    return kClassIdEntryPointTemplate;
}

IObjectTemplate* EntryPointTemplate::castToClass(int classId)
{
    if (classId == kClassIdEntryPointTemplate)
        return this;
    return SimpleObjectTemplate::castToClass(classId);
}

IObject* EntryPointTemplate::createObject()
{
    prepareMaterials();
    return new EntryPoint(this);
}

bool EntryPointTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!SimpleObjectTemplate::saveConsoleLines(stream))
        return false;
    // Written unconditionally, so the default radius of 3 is stated too.
    std::string text = "ObjectTemplate.setEntryRadius ";
    io::appendConsoleFloat(text, m_entryRadius);
    text += '\n';
    return writeConsoleText(stream, text);
}

EntryPoint::EntryPoint(EntryPointTemplate* t) : SimpleObject(t) {}

void* EntryPoint::queryInterface(int interfaceId)
{
    if (interfaceId == kIdEntryPoint)
        return static_cast<IEntryPoint*>(this);
    return SimpleObject::queryInterface(interfaceId);
}

void EntryPoint::initialize()
{
    SimpleObject::initialize();
    // Cleared first, because without a parent no search runs. The search starts at the parent, not
    // at the entry point itself.
    m_owner = nullptr;
    if (IObject* parent = getParent())
        findPlayerControlAncestor(parent, &m_owner);
}

void EntryPoint::update(float, int) {}

// A point without an owner counts as usable; with one, the answer follows the owner's occupancy at
// the time of the call.
bool EntryPoint::isUsable()
{
    return !(m_owner && m_owner->isOccupied(false));
}

} // namespace world
