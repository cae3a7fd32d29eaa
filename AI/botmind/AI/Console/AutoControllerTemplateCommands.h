#pragma once
// The console object "AutoControllerTemplate": create makes a template and
// makes it active, active reads or selects the active one, and twenty
// properties read and write the settings of the active template. The first
// two are usable while the AI's template manager exists, the settings while
// a template is active as well.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// Appends the group's 22 commands, in their order, to the library's list.
void buildAutoControllerTemplateCommands(io::ConsoleMethodList& list);

} // namespace ai
