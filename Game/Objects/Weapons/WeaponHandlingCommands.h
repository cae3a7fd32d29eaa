#pragma once
// The property commands of the deviation, gun sway, zoom, recoil,
// animation, target and sound components of firearm templates, added to the
// game template module's command list as one block in their registration
// order (after the fire and ammo components' commands).

namespace io {
class ConsoleMethodList;
}

namespace game {

void addWeaponHandlingCommands(io::ConsoleMethodList& list);

} // namespace game
