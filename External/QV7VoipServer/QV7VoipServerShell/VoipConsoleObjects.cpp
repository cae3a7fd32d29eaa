/*
 * Offers two read-only counts of the running voice server as console commands. The constructor
 * builds both commands, init finds or makes the console and registers them, and shutdown reverses
 * what init did. A command reaches the server through g_shell at the moment it runs, so it holds
 * no pointer that could go stale.
 */
#include "External/QV7VoipServer/QV7VoipServerShell/VoipConsoleObjects.h"

#include "External/QV7VoipServer/QV7VoipServerShell/VoipServerShell.h"
#include "IO/Console/ConsoleMethod.h"
#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/IConsole.h"

#include <string>

namespace voipshell {

namespace {

// A command without arguments that answers an unsigned count read from the
// shell.
class ShellCountCommand final : public io::ConsoleMethod {
public:
    using Reader = unsigned (*)(VoipServerShell& shell);

    // The object name, mask and category come from the console's current object, so
    // setCurrentObject must run before a command is built.
    ShellCountCommand(const char* name, Reader reader)
        : ConsoleMethod(io::currentConsoleObject().lowerName, name), m_reader(reader)
    {
        const io::ConsoleCurrentObject& current = io::currentConsoleObject();
        m_kind = io::CMKMethod;
        m_accessMask = current.accessMask;
        m_category = static_cast<unsigned char>(current.category);
        m_returnType = "unsigned int";
        m_minArguments = 0;
        m_maxArguments = 0;
        m_isDynamic = true;
    }

protected:
    bool isActiveImpl() const override { return g_shell != nullptr; }

    const void* execute() override
    {
        // Cleared first, so a refused call leaves no earlier count for resultToString to show.
        m_hasResult = false;
        // The console refuses arguments already; a direct call with some
        // does nothing.
        if (m_argumentCount != 0 || !g_shell)
            return nullptr;
        m_value = m_reader(*g_shell);
        m_hasResult = true;
        // The pointer leads into the command itself: the next execute overwrites the value.
        return &m_value;
    }

    void resultToString(std::string& out) const override
    {
        if (m_hasResult)
            out = std::to_string(m_value);
        else
            out.clear();
    }

private:
    Reader m_reader;
    unsigned m_value = 0;
};

unsigned numInstances(VoipServerShell& shell)
{
    return shell.server().getNumInstances();
}

unsigned numPlayersOfSelected(VoipServerShell& shell)
{
    QV7VoipServer::CQV7VoipServerInstance* instance = shell.server().getInstance(shell.getSelectedInstance());
    return instance ? instance->getNumPlayers() : 0;
}

} // namespace

VoipConsoleObjects::VoipConsoleObjects() : m_commands(new io::ConsoleMethodList)
{
    io::ConsoleObjects::setCurrentObject("server", 2, 0);
    m_commands->add(new ShellCountCommand("getNumInstances", &numInstances));
    io::ConsoleObjects::setCurrentObject("instance", 2, 0);
    m_commands->add(new ShellCountCommand("getNumPlayers", &numPlayersOfSelected));
}

VoipConsoleObjects::~VoipConsoleObjects()
{
    shutdown();
    delete m_commands;
}

bool VoipConsoleObjects::init()
{
    if (!io::g_mainConsole) {
        io::createConsoleSingletons();
        // Only a console made here is marked as owned; one found already running is left alone by
        // shutdown.
        m_ownsConsole = io::g_mainConsole != nullptr;
    }
    if (!io::g_consoleObjects || !io::g_mainConsole)
        return false;
    if (!m_registered)
        m_registered = io::g_consoleObjects->registerMethods(*m_commands);
    return true;
}

void VoipConsoleObjects::shutdown()
{
    // The commands leave the registry before the console goes and before the destructor deletes
    // them. Clearing both flags makes a second call do nothing, which the destructor relies on.
    if (m_registered && io::g_consoleObjects)
        io::g_consoleObjects->unregisterMethods(*m_commands);
    m_registered = false;
    if (m_ownsConsole)
        io::destroyConsoleSingletons();
    m_ownsConsole = false;
}

} // namespace voipshell
