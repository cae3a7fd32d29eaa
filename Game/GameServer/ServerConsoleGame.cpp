/*
 * Passes console requests on: chat goes to the game server, the time scale to the engine's system
 * object, and demo recording gets the game server itself as its source.
 */
#include "Game/GameServer/ServerConsoleGame.h"

#include "Core/System.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/GameServer.h"

namespace game {

void ServerConsoleGame::sendRadioMessage(int, const std::string&)
{
    // The message would come from the local player: the dedicated server
    // has none.
}

int ServerConsoleGame::getTimeScale()
{
    return core::g_system ? core::g_system->getTimeScale() : 100;
}

void ServerConsoleGame::setTimeScale(int percent)
{
    if (core::g_system)
        core::g_system->setTimeScale(percent);
}

void ServerConsoleGame::sayAll(const std::string& text)
{
    m_server.sayAll(text);
}

void ServerConsoleGame::sayTeam(int team, const std::string& text)
{
    m_server.sayTeam(team, text);
}

bool ServerConsoleGame::hasServerGameLogic()
{
    // Game logic that is not the server's counts as none here, just like a missing one.
    IGameLogic* logic = g_gameLogic;
    return logic && logic->isServer();
}

IDemoRecordingSource& ServerConsoleGame::getRecordingSource()
{
    return m_server;
}

} // namespace game
