#pragma once
// What the game rules read of a remote-controlled marker: its template's
// remote-control values, the structure it operates (its mount), that
// structure's firearm, and whether an armor counts as destroyed.

namespace world {
class IObject;
class IArmorComponent;
}

namespace game {

class IRemoteControlledTemplate;

// The marker's remote-controlled template values, or null when its template
// is of no remote-controlled kind.
IRemoteControlledTemplate* remoteControlTemplateOf(world::IObject* marker);
// The template's rcType; 0 (none) for other objects.
int remoteControlTypeOf(world::IObject* marker);
// The team of the object's root as a player-controllable object; 0 when the
// root is none.
int remoteRootTeamOf(world::IObject* object);
// The structure the marker operates: the mount it entered the world under,
// else its parent.
world::IObject* remoteControlledObjectOf(world::IObject* marker);
// The first firearm of that structure, or null.
world::IObject* remoteWeaponOf(world::IObject* marker);
// True for an armor in its destroyed state (damage state 2).
bool isArmorDestroyed(world::IArmorComponent* armor);

} // namespace game
