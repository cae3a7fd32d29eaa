#pragma once
// The script host as the game server, the game rules and the game events
// reach it: the script events of the game-mode and administration scripts,
// the player conversion function, and a client's script commands for the
// game-mode scripts' ClientCommand handlers, and the game server's calls that
// start and stop the scripts. The program publishes its host in g_pythonHost
// at start-up; while the pointer is null, or the host is not enabled, every
// dispatch is skipped, as when the host is off. A host that lacks one of the
// operations answers with its neutral default.

#include "Game/Common/ScriptValue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace world {
class IObject;
class IPlayer;
} // namespace world

namespace game {

// Script event numbers raised by the game rules.
enum ScriptGameEvent {
    GEReset = 0,
    GEPlayerKilled = 1,
    GEPlayerRevived = 2,
    GEPlayerDeath = 3,
    GEPickupKit = 4,
    GEDropKit = 5,
    GEPlayerChangeWeapon = 6,
    GEVehicleDestroyed = 25,
    GEVehicleDamage = 26,
    GEVehicleRepair = 27,
    GEVehicleSpawn = 28,
    GETicketLimitReached = 30,
    GETimeLimitReached = 31,
    GEPlayerScore = 32,
    GEPlayerRepairPoint = 33,
    GEPlayerHealPoint = 34,
    GEPlayerGiveAmmoPoint = 35,
    GEPlayerTeamDamagePoint = 36,
};

class IPythonHost {
public:
    // True once the interpreter runs and the script modules are loaded.
    virtual bool isEnabled() { return false; }
    // Calls every handler of the event with the arguments.
    virtual void dispatchEvent(int, const ScriptArguments&) {}
    // Tells the scripts to forget their object for the player index.
    virtual void callPlayerConvFunc(int) {}
    // Dispatches the script event ClientCommand with the command id, the
    // player's script object and the four values in order.
    virtual void dispatchClientCommand(int, world::IPlayer*, const std::int32_t (&)[4]) {}

    // The game server's calls: the interpreter at init, the administration
    // module named by sv.adminScript, the game-mode module at each level load
    // and unload, and the scripts' shutdown.
    virtual bool initInterpreter() { return false; }
    virtual bool loadAdminModule(const std::string&) { return false; }
    virtual bool loadGameMode(const std::string&) { return false; }
    virtual void unloadGameMode() {}
    virtual bool shutdownScripts() { return true; }
    // The object a player controls after leaving a vehicle: the script
    // triggers take it in or let it go at once.
    virtual void dispatchTriggerEvents(world::IObject*) {}

protected:
    ~IPythonHost() = default;
};

extern IPythonHost* g_pythonHost;

// Dispatches when a host is published and enabled; nothing otherwise.
void dispatchScriptEvent(int gameEvent, const ScriptArguments& arguments);

} // namespace game
