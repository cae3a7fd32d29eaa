// The game server's answers to the world and to the network transport.

#include "Game/GameServer/GameServerSeams.h"

#include "Core/ClassManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameServer/GameServer.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace game {

bool GameServerWorldGame::isServer()
{
    // Answers false while no game logic exists.
    return g_gameLogic && g_gameLogic->isServer();
}

bool GameServerWorldGame::isLevelLoaded()
{
    // The game logic's answer wins whenever it exists. Only without it does the server's own level
    // state decide, and there 2 alone counts as loaded, the same value deliveryStep wants before
    // it makes a connection ready.
    if (GameLogic* logic = getGameLogic())
        return logic->isLevelLoaded();
    return m_server.getLevelState() == 2;
}

std::string GameServerWorldGame::getGameModeName()
{
    return m_server.getGameModeName();
}

void GameServerWorldGame::onPlayerControlEnabled(world::IObject*)
{
    // Only the AI takes note of enabled vehicles; this server runs without.
}

world::IObject* GameServerWorldGame::getDriverObject(world::IObject* object)
{
    // Starts as null because the search hands its result back only through this pointer.
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getOccupyingSoldier() : nullptr;
}

void GameServerWorldGame::releaseOccupant(world::IObject* playerControlObject, world::IObject*)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(playerControlObject, &control);
    // A null player covers both cases, no control object found and nobody in the position, so
    // either one makes the call do nothing.
    if (world::IPlayer* player = control ? control->getOccupingPlayer() : nullptr)
        control->unseatPlayer(player);
}

bool GameServerWorldGame::soldierHasKit(world::IObject* soldier)
{
    IGhostingServices* services = getGhostingServices();
    return services && soldier && services->getKit(soldier) != nullptr;
}

std::uint16_t GameServerWorldGame::getNetworkId(void* networkable)
{
    // The cast from void* adjusts nothing, so callers must pass a pointer that was a
    // NetworkableBase*. Null gives id 0.
    return networkable ? static_cast<NetworkableBase*>(networkable)->id : 0;
}

void GameServerWorldGame::resetNetworkableState(void* networkable)
{
    // A dynamic_cast cannot start from void*, hence the static step first. Null, or an object that
    // is no full Networkable, is passed over silently.
    if (auto* full = dynamic_cast<Networkable*>(static_cast<NetworkableBase*>(networkable)))
        full->resetState();
}

bool GameServerWorldGame::createNetworkable(world::IObject* object, int networkableClassId)
{
    return createObjectNetworkable(object, networkableClassId);
}

bool GameServerWorldGame::destroyObject(world::IObject* object)
{
    return m_server.destroyObject(object);
}

void GameServerWorldGame::sendRemoteVehicleWarning(int playerIndex, bool on)
{
    auto* event = new UAVWarningEvent(on);
    m_server.sendEventToPlayerAnyState(event, playerIndex);
    // Released only after the send call has used it; the event must not be touched afterwards.
    event->release();
}


} // namespace game
