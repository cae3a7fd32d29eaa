#pragma once
// What the application needs of the script host, without the interpreter's
// header: the host as the game reaches it, its per-frame step and the console
// object pythonHost (access mask 2): reinitialize restarts every script for
// the current map; sendCommand hands a name and up to eight texts to the
// scripts' ConsoleSendCommand handlers.

namespace io {
class ConsoleMethodList;
}

namespace game {

class IPythonHost;

IPythonHost& pythonHostInstance();
void pythonHostUpdate();
void addPythonHostCommands(io::ConsoleMethodList& list);

} // namespace game
