/*
 * Forwards the console's and the game's calls to the single PythonHost instance, keeping no state
 * of its own.
 */
#include "Game/Python/PythonApi.h"

#include "Game/Python/PythonHostCommands.h"

#include "Game/Python/PythonHost.h"
#include "IO/Console/ConsoleBinding.h"

namespace game {

namespace {

bool pythonHostCommandReinitialize()
{
    return PythonHost::getInstance().reinitialize();
}

// The result is true whether or not a handler took the command. All eight texts are passed on, and
// dispatchConsoleCommand drops the empty ones at the end.
bool pythonHostCommandSend(const std::string& name, const std::string& a1, const std::string& a2,
                           const std::string& a3, const std::string& a4, const std::string& a5, const std::string& a6,
                           const std::string& a7, const std::string& a8)
{
    PythonHost::getInstance().dispatchConsoleCommand(name, {a1, a2, a3, a4, a5, a6, a7, a8});
    return true;
}

} // namespace

IPythonHost& pythonHostInstance()
{
    return PythonHost::getInstance();
}

void pythonHostUpdate()
{
    PythonHost::getInstance().update();
}

void addPythonHostCommands(io::ConsoleMethodList& list)
{
    io::ConsoleCommandBuilder b(list);
    b.object("pythonHost", 2);
    b.method("reinitialize", &pythonHostCommandReinitialize);
    // The eight defaults stand for a1 to a8, so only the name is required.
    b.method("sendCommand", &pythonHostCommandSend).optional({"", "", "", "", "", "", "", ""});
}

} // namespace game
