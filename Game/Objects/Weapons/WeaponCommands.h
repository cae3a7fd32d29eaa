#pragma once
// The property commands of firearm and projectile templates and their
// components, added to the game template module's command list in their
// registration order (firearm template and its component families under the
// firearm category, then the projectile template and its component families
// under the projectile category).

namespace io {
class ConsoleMethodList;
}

namespace game {

// The console categories of the two command groups.
constexpr int kFireArmCommandCategory = 16;
constexpr int kProjectileCommandCategory = 20;

// The whole weapon list, in order.
void addWeaponTemplateCommands(io::ConsoleMethodList& list);

void addFireArmTemplateCommands(io::ConsoleMethodList& list);
void addFireComponentCommands(io::ConsoleMethodList& list);
void addAmmoComponentCommands(io::ConsoleMethodList& list);
void addProjectileTemplateCommands(io::ConsoleMethodList& list);
void addProjectileComponentCommands(io::ConsoleMethodList& list);
// Readers of the projectile components' save lines that no property command
// reads, registered after the whole property list.
void addProjectileComponentReaders(io::ConsoleMethodList& list);
// The same for the firearm components, registered after those.
void addFireArmComponentReaders(io::ConsoleMethodList& list);

// The tweak variables the weapon code reads, in their creation order.
void registerWeaponTweakVariables();

} // namespace game
