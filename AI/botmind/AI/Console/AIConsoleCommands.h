#pragma once
// The AI library's console commands: every AI console object and its
// commands join one library-wide list, which the library's module hands to
// the program's console registry while the library is loaded.

namespace io {
class ConsoleMethodList;
}

namespace ai {

// The library's list; built by buildAIConsoleCommands.
io::ConsoleMethodList& aiConsoleCommands();
// Builds the list when it is empty: the groups in their fixed order, each
// group's commands in order.
void buildAIConsoleCommands();

} // namespace ai
