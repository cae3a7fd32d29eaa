#pragma once
// Console traffic of the launcher's pages: a command text formatted with
// printf rules, ended by a line feed and run in the launcher's console
// without history, echo or error printing; the console's output is the
// answer. One shared buffer of kQueryBufferSize characters: not
// re-entrant, user-interface thread only.

#include <string>

namespace io {
class IConsole;
}

namespace launcher {

constexpr int kQueryBufferSize = 4096;

// The console queries run in (null: the launcher's console).
void setQueryConsole(io::IConsole* console);

// A text longer than kQueryBufferSize - 1 characters is not run: the
// formatting overflow line runs instead and its answer is returned.
std::string runConsoleQuery(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Runs a text as it is (each command ended by a line feed), the answer not
// read: the hooks' follow-up commands.
void runConsoleText(const std::string& text);

} // namespace launcher
