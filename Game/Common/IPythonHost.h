#pragma once
// The script host as the game events reach it: a client's script command
// goes to the game-mode scripts' ClientCommand handlers. The script host
// publishes itself in g_pythonHost while it is enabled; while none is
// published nothing is dispatched.

#include <cstdint>

namespace world {
class IPlayer;
}

namespace game {

class IPythonHost {
public:
    // Dispatches the script event ClientCommand with the command id, the
    // player's script object and the four values in order.
    virtual void dispatchClientCommand(int commandId, world::IPlayer* player, const std::int32_t (&values)[4]) = 0;

protected:
    ~IPythonHost() = default;
};

// The program's script host; null while it is disabled or absent.
extern IPythonHost* g_pythonHost;

} // namespace game
