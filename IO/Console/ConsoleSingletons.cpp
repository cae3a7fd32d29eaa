// The console objects of the process and the start-up functions modules use
// to define their console constants.

#include "IO/Console/ConsoleNames.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/ConsoleTypes.h"
#include "IO/Console/OldConsole.h"
#include "IO/Console/ReflectionRegistry.h"

namespace io {

IConsole* g_mainConsole = nullptr;
IConsole* g_activeMethodConsole = nullptr;

void printToMainConsole(const std::string& text)
{
    if (g_mainConsole)
        g_mainConsole->print(text);
}

void createConsoleSingletons()
{
    // The registry comes before the console, whose constructor takes the registry pointer. Each
    // null test keeps an object that already exists, so a second call creates nothing and only
    // points g_activeMethodConsole back at the main console.
    if (!g_consoleObjects)
        g_consoleObjects = new ConsoleObjects;
    if (!g_reflectionRegistry)
        g_reflectionRegistry = new ReflectionRegistry;
    if (!g_mainConsole)
        g_mainConsole = new OldConsole(g_consoleObjects);
    g_activeMethodConsole = g_mainConsole;
}

void destroyConsoleSingletons()
{
    // The console goes before the registry it was built with. Clearing the pointers lets
    // printToMainConsole and defineConsoleConstant see that there is no console.
    delete g_mainConsole;
    g_mainConsole = nullptr;
    g_activeMethodConsole = nullptr;
    delete g_reflectionRegistry;
    g_reflectionRegistry = nullptr;
    delete g_consoleObjects;
    g_consoleObjects = nullptr;
}

// The console is picked once and kept, so the destructor restores the mask on that same one even
// if g_mainConsole changes meanwhile; it must outlive the scope. With no console at all, both ends
// do nothing.
ConsoleAccessScope::ConsoleAccessScope(int mask, IConsole* console) : m_console(console ? console : g_mainConsole)
{
    if (m_console) {
        m_saved = m_console->getAccessMask();
        m_console->setAccessMask(mask);
    }
}

ConsoleAccessScope::~ConsoleAccessScope()
{
    if (m_console)
        m_console->setAccessMask(m_saved);
}

bool defineConsoleConstant(const std::string& name, const std::string& value)
{
    if (!startsWithNoCase(name, "c_") || !g_mainConsole)
        return false;
    return g_mainConsole->defineConstant(name, value);
}

bool registerConsoleConstant(const std::string& name, int value)
{
    std::string text;
    appendConsoleInt(text, value);
    return defineConsoleConstant(name, text);
}

bool defineConsoleIntConstant(const std::string& name, unsigned int value)
{
    // Formatted as unsigned, so 4294967295 keeps that text instead of becoming -1.
    std::string text;
    appendConsoleU32(text, value);
    return defineConsoleConstant(name, text);
}

bool defineConsoleFloatConstant(const std::string& name, float value)
{
    std::string text;
    appendConsoleFloat(text, value);
    return defineConsoleConstant(name, text);
}

} // namespace io
