/*
 * Resolves a remote-control marker to its template settings, the object it controls and that
 * object's first collected firearm, with small helpers for team and armor state. The weapon lookup
 * builds on the controlled-object lookup, and the type on the template lookup.
 */
#include "Game/GameLogic/RemoteControlledParts.h"

#include "Game/Objects/Game/IRemoteControlledTemplate.h"
#include "Game/Objects/Game/RemoteControlledObject.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"

#include <vector>

namespace game {

IRemoteControlledTemplate* remoteControlTemplateOf(world::IObject* marker)
{
    world::IObjectTemplate* t = marker ? marker->getTemplate() : nullptr;
    return t ? static_cast<IRemoteControlledTemplate*>(t->queryInterface(kClassIdRemoteControlledTemplate)) : nullptr;
}

int remoteControlTypeOf(world::IObject* marker)
{
    IRemoteControlledTemplate* t = remoteControlTemplateOf(marker);
    // A type of 0 also stands for a marker without such a template.
    return t ? t->getRemoteControlType() : 0;
}

int remoteRootTeamOf(world::IObject* object)
{
    return object ? RemoteControlledObject::getRootTeam(object) : 0;
}

world::IObject* remoteControlledObjectOf(world::IObject* marker)
{
    if (!marker)
        return nullptr;
    // A mount takes precedence; the parent serves other markers and those without a mount.
    if (auto* remote = dynamic_cast<RemoteControlledObject*>(marker))
        if (world::IObject* mount = remote->getMount())
            return mount;
    return marker->getParent();
}

world::IObject* remoteWeaponOf(world::IObject* marker)
{
    std::vector<world::IObject*> weapons;
    collectFireArms(remoteControlledObjectOf(marker), weapons);
    return weapons.empty() ? nullptr : weapons.front();
}

bool isArmorDestroyed(world::IArmorComponent* armor)
{
    // Missing armor counts as not destroyed.
    return armor && armor->getDamageState() >= 2;
}

} // namespace game
