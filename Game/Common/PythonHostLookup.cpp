/*
 * Passes game events to the script host, dropping them while none is set or enabled.
 */
#include "Game/Common/IPythonHost.h"

namespace game {

IPythonHost* g_pythonHost = nullptr;

void dispatchScriptEvent(int gameEvent, const ScriptArguments& arguments)
{
    if (g_pythonHost && g_pythonHost->isEnabled())
        g_pythonHost->dispatchEvent(gameEvent, arguments);
}

} // namespace game
