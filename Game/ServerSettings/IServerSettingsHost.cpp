/*
 * Holds the host pointer, null until a game server sets it.
 */
#include "Game/ServerSettings/IServerSettingsHost.h"

namespace game {

IServerSettingsHost* g_serverSettingsHost = nullptr;

} // namespace game
