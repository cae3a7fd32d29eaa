// Finds the settings in force for IGameSettings' readers: whatever
// g_serverSettings points at, so a test that points it at its own settings
// reaches every reader at once.
#include "Game/ServerSettings/IGameSettings.h"

#include "Game/ServerSettings/ServerSettings.h"

namespace game {

const IGameSettings* findGameSettings()
{
    return g_serverSettings;
}

const IGameSettings& gameSettings()
{
    return g_serverSettings ? *g_serverSettings : serverSettings();
}

} // namespace game
