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

} // namespace game
