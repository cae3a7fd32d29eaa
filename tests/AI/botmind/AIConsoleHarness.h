#pragma once
// The program's console with its "Console" object and the AI library's
// commands registered as the library's module registers them, for tests
// that type script lines.

#include "AI/Console/AIConsoleCommands.h"
#include "IO/Console/ConsoleCommands.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"

#include <string>

namespace ai::test {

inline const char* const kUnknown = "Unknown object or method!";

// One at a time; it replaces the program's console while it lives.
class AIConsoleHarness {
public:
    AIConsoleHarness()
    {
        m_savedObjects = io::g_consoleObjects;
        m_savedConsole = io::g_mainConsole;
        io::g_consoleObjects = &objects;
        io::g_mainConsole = &console;
        io::addConsoleObjectCommands(programCommands);
        objects.registerMethods(programCommands);
        registerAIConsole(&objects);
    }
    ~AIConsoleHarness()
    {
        withdrawAIConsole(&objects);
        objects.unregisterMethods(programCommands);
        io::g_consoleObjects = m_savedObjects;
        io::g_mainConsole = m_savedConsole;
    }
    AIConsoleHarness(const AIConsoleHarness&) = delete;
    AIConsoleHarness& operator=(const AIConsoleHarness&) = delete;

    // A script line (access 2): its answer, or its error text.
    std::string line(const std::string& text, int mask = 2)
    {
        std::string result;
        console.handleCommand(text, result, mask);
        return result;
    }

    io::ConsoleObjects objects;
    io::ConsoleMethodList programCommands;
    io::OldConsole console{&objects};

private:
    io::ConsoleObjects* m_savedObjects;
    io::IConsole* m_savedConsole;
};

} // namespace ai::test
