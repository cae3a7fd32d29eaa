/*
 * Makes parachute templates for the class factory and turns each into a Parachute. Identity
 * questions are answered here for the parachute id first and by the player-controlled object
 * template otherwise.
 */
#include "Game/Objects/Game/ParachuteTemplate.h"

#include "Core/ClassManager.h"
#include "Game/Objects/Game/Parachute.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectTemplate.h"

namespace game {

ParachuteTemplate::ParachuteTemplate()
{
    updateFlags(world::TFCreateVisibleInEditor, 0);
}

void* ParachuteTemplate::createInstance(int interfaceId, core::IRefCounted* outer)
{
    // Being made as part of an outer object is not supported, so such a call gets null before
    // anything is allocated.
    if (outer)
        return nullptr;
    return core::queryNewObject(static_cast<world::BundleTemplate*>(new ParachuteTemplate()), interfaceId);
}

void* ParachuteTemplate::queryInterface(int interfaceId)
{
    if (interfaceId == kClassIdParachuteTemplate)
        return static_cast<IParachuteTemplate*>(this);
    return PlayerControlObjectTemplate::queryInterface(interfaceId);
}

int ParachuteTemplate::getClassId()
{
    return kClassIdParachuteTemplate;
}

world::IObjectTemplate* ParachuteTemplate::castToClass(int classId)
{
    if (classId == kClassIdParachuteTemplate)
        return this;
    return PlayerControlObjectTemplate::castToClass(classId);
}

world::IObject* ParachuteTemplate::createObject()
{
    // The tree is admitted before materials are prepared; a refusal gives the caller null.
    if (!admitTree())
        return nullptr;
    prepareMaterials();
    return new Parachute(this);
}

bool ParachuteTemplate::saveConsoleLines(std::ostream& stream)
{
    if (!PlayerControlObjectTemplate::saveConsoleLines(stream))
        return false;
    // Only a set flag is written, so a missing line means the default, false.
    return !m_isPod || world::writeConsoleText(stream, "ObjectTemplate.isPod 1\n");
}

} // namespace game
