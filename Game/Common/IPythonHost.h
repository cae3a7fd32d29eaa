#pragma once
// The script host as the game server and the game rules reach it: the
// script events of the game-mode and administration scripts and the player
// conversion function. The host publishes itself in g_pythonHost when its
// interpreter runs; while the pointer is null every dispatch is skipped, as
// when the host is off.

#include <vector>

namespace game {

// Script event numbers raised by the game rules.
enum ScriptGameEvent {
    GEReset = 0,
    GEPlayerKilled = 1,
    GEPlayerRevived = 2,
    GEPlayerDeath = 3,
    GETicketLimitReached = 30,
    GETimeLimitReached = 31,
};

class IPythonHost {
public:
    // True once the interpreter runs and the script modules are loaded.
    virtual bool isEnabled() = 0;
    // Calls every handler of the event with the integer arguments.
    virtual void dispatchEvent(int gameEvent, const std::vector<int>& intArguments) = 0;
    // Tells the scripts to forget their object for the player index.
    virtual void callPlayerConvFunc(int playerIndex) = 0;

protected:
    ~IPythonHost() = default;
};

extern IPythonHost* g_pythonHost;

// Dispatches when a host is published and enabled; nothing otherwise.
void dispatchScriptEvent(int gameEvent, const std::vector<int>& intArguments);

} // namespace game
