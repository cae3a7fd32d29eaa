#pragma once
// Moved to the server settings library, which the game server and the
// launcher both link; this name stays for the code that includes it.

#include "Game/ServerSettings/MapList.h"
