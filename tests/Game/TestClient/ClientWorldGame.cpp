/*
 * Installs itself as the process's world game on construction and answers from the client's game
 * logic and from the objects' own networkables, so it must not outlive that logic.
 */
#include "ClientWorldGame.h"

#include "Game/Common/Networkable.h"
#include "Game/GameLogic/GameLogic.h"
#include "Scene/Object/IPlayerControlObject.h"

namespace testclient {

ClientWorldGame::ClientWorldGame(game::GameLogic& logic) : m_logic(logic), m_previous(world::getWorldGame())
{
    world::setWorldGame(this);
}

ClientWorldGame::~ClientWorldGame()
{
    // Puts the previous one back only while this one is still installed, so a world game set later
    // is not overwritten.
    if (world::getWorldGame() == this)
        world::setWorldGame(m_previous);
}

bool ClientWorldGame::isLevelLoaded()
{
    return m_logic.isLevelLoaded();
}

world::IObject* ClientWorldGame::getDriverObject(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getOccupyingSoldier() : nullptr;
}

std::uint16_t ClientWorldGame::getNetworkId(void* networkable)
{
    return networkable ? static_cast<game::NetworkableBase*>(networkable)->id : 0;
}

void ClientWorldGame::resetNetworkableState(void* networkable)
{
    // The pointer must be a NetworkableBase; null, or one that is no full Networkable, is ignored.
    if (auto* full = dynamic_cast<game::Networkable*>(static_cast<game::NetworkableBase*>(networkable)))
        full->resetState();
}

bool ClientWorldGame::createNetworkable(world::IObject* object, int networkableClassId)
{
    return game::createObjectNetworkable(object, networkableClassId);
}

} // namespace testclient
