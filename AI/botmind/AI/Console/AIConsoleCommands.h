#pragma once
// The AI library's console commands: every AI console object and its
// commands join one library-wide list, which the library's module hands to
// the program's console registry while its module is initialised. Every AI
// command has access mask 2 (scripts and the operator's files run it; a
// line typed at the server console is refused) and category 0, and is
// usable only while the objects it works on exist.

namespace io {
class ConsoleMethodList;
class ConsoleObjects;
} // namespace io

namespace ai {

// The library's list; built by buildAIConsoleCommands.
io::ConsoleMethodList& aiConsoleCommands();
// Builds the list when it is empty: the groups in their fixed order, each
// group's commands in order.
void buildAIConsoleCommands();

// The library's registration: registers the AI's console value types,
// builds the list, hands it to the console registry given and routes argument
// warnings through the program's console (naming the script's file and
// line). Withdrawal undoes all of it.
void registerAIConsole(io::ConsoleObjects* registry);
void withdrawAIConsole(io::ConsoleObjects* registry);

} // namespace ai
