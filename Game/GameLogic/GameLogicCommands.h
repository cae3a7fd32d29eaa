#pragma once
// The game-logic module's console objects: qv7Engine, GameLogic, Player,
// LocalPlayer, CombatArea, CombatAreaManager and SquadManager, built once at
// start-up in their fixed order and registered with the console by the
// module's init.

#include <string>

namespace io {
class ConsoleMethodList;
}
namespace world {
class IPlayer;
}

namespace game {

class NetworkEvent;

// The module's command list.
io::ConsoleMethodList& gameLogicCommandList();
// Builds the command list and registers the value types it uses ("KitType",
// "Medal"); once per process.
void runGameLogicStartupRegistrations();

// The commander-tool values (strike height, UAV and scan times, the UAV's
// extra flight height) are kept by the game logic but belong to the
// commander tools: their commands are offered once the owning subsystem
// says it is there. The supply-drop values answer whenever a game logic
// exists.
void setCommanderToolValuesReady(bool ready);

// Places an object of the named template in front of the player; set by
// the owner of developer spawning. While none is set GameLogic.createObject
// spawns nothing.
using SpawnObjectInFront = void (*)(const std::string& templateName, world::IPlayer* player);
extern SpawnObjectInFront g_spawnObjectInFront;

} // namespace game
