#include "AI/AIInterface/GameEffector.h"

#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAISettings.h"
#include "Core/SettingsRepository.h"
#include "Game/GameLogic/Player.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "Game/Objects/Game/AutoControllerLink.h"
#include "Game/Objects/Game/PlayerControlObject.h"
#include "Game/GameServer/PlayerManager.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"


namespace ai {

namespace {

world::IPlayer* playerOf(IAIPlayer* player)
{
    return player ? player->getPlayer() : nullptr;
}

world::IObject* objectOf(IAIObject* object)
{
    return object ? object->getObject() : nullptr;
}

game::ServerGameLogic* serverLogic()
{
    return dynamic_cast<game::ServerGameLogic*>(game::g_gameLogic);
}

void seat(IAIPlayer* player, IAIObject* object, bool quiet)
{
    world::IPlayer* p = playerOf(player);
    world::IObject* o = objectOf(object);
    game::IGameServer* server = game::findGameServer();
    if (p && o && server)
        server->setPlayerControlObject(p, o, false, quiet);
}

} // namespace

void GameEffector::putIntoObject(IAIPlayer* player, IAIObject* object)
{
    // A bot that plays a soldier enters as a player does: its soldier goes
    // into the seat's tree on every client too, so the clients must hear of
    // it, or they read the object's state with a tree the server no longer
    // has. Only an auto-controller, which no client knows and which brings
    // no soldier, takes the seat quietly (as it leaves it quietly).
    world::IPlayer* p = playerOf(player);
    seat(player, object, !p || p->isAutoController());
}

void GameEffector::setControlObject(IAIPlayer* player, IAIObject* object)
{
    seat(player, object, false);
}

void GameEffector::resetInputMap(IAIPlayer*)
{
    // Input maps are switched for the local player only, and a server has
    // none.
}

void GameEffector::removePlayer(IAIPlayer* player)
{
    if (game::IGameServerServices* services = game::getGameServerServices())
        services->destroyPlayer(playerOf(player));
}

void GameEffector::removePlayerByIndex(int index)
{
    game::IGameServerServices* services = game::getGameServerServices();
    world::IPlayerManager* players = world::g_playerManager;
    if (services && players)
        services->destroyPlayer(players->getPlayer(index));
}

void GameEffector::createBot(int& index, int& team, std::string& name)
{
    if (name.empty())
        if (auto* settings = AIInterfaceCache::get<IAISettings>(AIInterfaceCache::IAISettings))
            name = settings->getNextBotName();
    game::PlayerManager* players = game::getPlayerManager();
    team = players ? players->teamBalance() : 0;
    game::IGameServerServices* services = game::getGameServerServices();
    index = services ? services->createPlayer(name, true) : -1;
}

void GameEffector::createPlayer(int& index, const std::string& name)
{
    game::IGameServerServices* services = game::getGameServerServices();
    index = services ? services->createPlayer(name, true) : -1;
}

void GameEffector::createPlayerSlot(int& index)
{
    game::IGameServerServices* services = game::getGameServerServices();
    index = services ? services->createAutoControllerPlayer() : -1;
}

void GameEffector::killPlayer(IAIPlayer* player)
{
    world::IPlayer* p = playerOf(player);
    if (game::ServerGameLogic* logic = serverLogic(); logic && p)
        logic->killPlayer(p, true, false);
}

void GameEffector::spawnAt(IAIPlayer* player, const math::Vec3& position, const math::Vec3& rotation)
{
    if (!core::g_settingsRepository || !core::g_settingsRepository->getBool("GSIsServer", false))
        return;
    // No soldier is placed at a position that is not finite.
    if (!math::isFiniteVector(position) || !math::isFiniteVector(rotation))
        return;
    world::IPlayer* p = playerOf(player);
    if (game::ServerGameLogic* logic = serverLogic(); logic && p) {
        const game::ServerGameLogic::SpawnPosition at{position, rotation};
        logic->spawnPlayer(p, &at);
    }
}

void GameEffector::spawnPlayer(IAIPlayer* player, IAIObject*, int, float)
{
    // The game logic spawns the player at its spawn group with its kit;
    // soldier, team and delay were the AI player's own values.
    world::IPlayer* p = playerOf(player);
    if (game::ServerGameLogic* logic = serverLogic(); logic && p)
        logic->spawnPlayer(p);
}

void GameEffector::playMaterialEffect(const math::Vec3&, int, int)
{
    // The game logic shows material effects on a client only.
}

void GameEffector::respawn(IAIPlayer* player)
{
    if (!player)
        return;
    // The soldier without the missing-soldier report: a bot waiting for its
    // first spawn has none yet.
    spawnPlayer(player, player->getDefaultAIObject(), player->getTeam(), kRespawnDelay);
}

void GameEffector::setBotSkill(float skill)
{
    if (game::g_serverSettings)
        game::g_serverSettings->setBotSkill(skill);
}

void GameEffector::releaseFromObject(IAIPlayer* player)
{
    world::IPlayer* p = playerOf(player);
    game::IGameServer* server = game::findGameServer();
    if (p && server)
        server->exitVehicle(p, true, true);
}

void GameEffector::reportAmount(IAIObject*, int, int, float)
{
    // The game keeps no pending amounts for the AI.
}

void GameEffector::attachToController(IAIPlayer* player, IAIControllerObject* controller)
{
    auto* link = dynamic_cast<game::AutoControllerLink*>(controller);
    world::IPlayer* p = playerOf(player);
    game::IGameServer* server = game::findGameServer();
    if (!link || !link->object() || !p || !server)
        return;
    server->setPlayerControlObject(p, link->object(), false, true);
    // Seated in its controller, the player takes part in the step's player
    // passes: its bot's input drives the object.
    if (auto* seated = dynamic_cast<game::Player*>(p))
        seated->setAutoControllerActive(p->getVehicle() != nullptr);
}

void GameEffector::detachFromController(IAIPlayer* player, IAIControllerObject* controller)
{
    auto* link = dynamic_cast<game::AutoControllerLink*>(controller);
    world::IPlayer* p = playerOf(player);
    game::IGameServer* server = game::findGameServer();
    if (!link || !link->object() || !p || !server)
        return;
    if (link->object()->getOccupingPlayer() == p)
        server->exitVehicle(p, false, false);
    if (auto* left = dynamic_cast<game::Player*>(p))
        left->setAutoControllerActive(false);
}

} // namespace ai
