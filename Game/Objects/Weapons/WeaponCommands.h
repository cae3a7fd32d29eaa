#pragma once
// The property commands of firearm templates and their components, added to
// the game template module's command list in their registration order
// (firearm template, then the component families).

namespace io {
class ConsoleMethodList;
}

namespace game {

// The whole weapon list, in order.
void addWeaponTemplateCommands(io::ConsoleMethodList& list);

void addFireArmTemplateCommands(io::ConsoleMethodList& list);
void addFireComponentCommands(io::ConsoleMethodList& list);
void addAmmoComponentCommands(io::ConsoleMethodList& list);

// The firearm's tweak variables ("wp-delay-*").
void registerWeaponTweakVariables();

} // namespace game
