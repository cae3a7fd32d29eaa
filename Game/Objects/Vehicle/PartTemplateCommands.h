#pragma once
// The property commands of the spring, floating bundle, landing gear, rotor
// and wing templates, and the readers of their saved lines that no property
// command reads.

namespace io {
class ConsoleMethodList;
}

namespace game {

void addPartTemplateCommands(io::ConsoleMethodList& list);
void addPartTemplateReaders(io::ConsoleMethodList& list);
// The mech legs and force object commands (after the wing's), and the
// reader of the force object's isCounterForce line.
void addForceAndLegsTemplateCommands(io::ConsoleMethodList& list);
void addForceAndLegsTemplateReaders(io::ConsoleMethodList& list);

} // namespace game
