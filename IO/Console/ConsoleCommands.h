#pragma once
// The commands of the console object "Console": questions about commands
// (argument and result types, range, step, category, ...), the active
// commands of an object, and two properties of the console running the line.

namespace io {

class ConsoleMethodList;

// Declares the fourteen commands of "Console" (access mask 2, category 0) in
// their order, appended to list (the IO module's command list).
void addConsoleObjectCommands(ConsoleMethodList& list);

// The name getCategory prints for a category number ("Undefined" for one
// without a name).
const char* consoleCategoryName(int category);

} // namespace io
