#pragma once
// The name-tag manager that the player manager tells about players: the
// named object "NametagManager", looked up once at start-up. The dedicated
// server registers none; the application then makes the inert manager
// (Game/GameLogic/NametagManager.h) and publishes it in g_nametagManager.

#include "Game/GameLogic/INametagManager.h"

namespace game {

// Looks the named object up and keeps it in g_nametagManager when it is a
// name-tag manager; returns the manager kept (null when none).
INametagManager* getNametagManager();

} // namespace game
