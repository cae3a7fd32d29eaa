/*
 * Lets the game server work with the manager's players through their server faces. PlayerManager
 * creates, finds and files the players, and serverFaceOf turns each result into the IServerPlayer
 * that callers see. Removal goes the other way, from a face back to its owner by index.
 */
#include "Game/GameServer/PlayerManagerRoster.h"

#include "Game/GameServer/PlayerManager.h"
#include "Scene/Object/IPlayer.h"

#include <memory>

namespace game {

IServerPlayer* serverFaceOf(world::IPlayer* player)
{
    return player ? static_cast<IServerPlayer*>(player->queryInterface(kIdServerPlayer)) : nullptr;
}

IServerPlayer* PlayerManagerRoster::createPlayer(const std::string& name, int index)
{
    if (index < 0)
        return nullptr;
    world::IPlayer* player = m_manager.createPlayerOfClass(kClassIdStandardPlayer, name, index);
    if (!player)
        return nullptr;
    IServerPlayer* face = serverFaceOf(player);
    // The caller gets null and so could never remove this player itself; it is unfiled and
    // released here.
    if (!face) {
        m_manager.removePlayer(player);
        player->release();
    }
    return face;
}

void PlayerManagerRoster::removePlayer(IServerPlayer* player)
{
    if (!player)
        return;
    // The index only gives a candidate. Comparing its face with the given pointer keeps a
    // different player under the same index from being removed.
    world::IPlayer* owner = m_manager.getPlayer(player->getIndex());
    // An auto-controller player is filed in the manager's second list only.
    if (!owner || serverFaceOf(owner) != player)
        owner = m_manager.getAutoControllerPlayer(player->getIndex());
    if (!owner || serverFaceOf(owner) != player)
        return;
    m_manager.removePlayer(owner);
    owner->release();
}

IServerPlayer* PlayerManagerRoster::getPlayer(int index)
{
    return serverFaceOf(m_manager.getPlayer(index));
}

IServerPlayer* PlayerManagerRoster::findPlayer(const std::string& name)
{
    return serverFaceOf(m_manager.getPlayerByName(name));
}

void PlayerManagerRoster::getPlayers(std::vector<IServerPlayer*>& out)
{
    out.clear();
    for (world::IPlayer* player : m_manager.getPlayers())
        if (IServerPlayer* face = serverFaceOf(player))
            out.push_back(face);
}

int PlayerManagerRoster::getPlayerCount()
{
    // Counts faces, so the result can be lower than the manager's own number of players.
    std::vector<IServerPlayer*> players;
    getPlayers(players);
    return static_cast<int>(players.size());
}

IPlayerRoster* currentPlayerRoster()
{
    if (IPlayerRoster* published = getPlayerRoster())
        return published;
    PlayerManager* manager = getPlayerManager();
    if (!manager)
        return nullptr;
    // One roster per manager; a new manager (a new program run in one
    // process) gets a new one.
    static PlayerManager* s_rosterManager = nullptr;
    static std::unique_ptr<PlayerManagerRoster> s_roster;
    // The roster holds a reference to its manager, so another manager needs a new roster. The
    // assignment deletes the old one, and pointers handed out earlier become invalid.
    if (s_rosterManager != manager) {
        s_roster = std::make_unique<PlayerManagerRoster>(*manager);
        s_rosterManager = manager;
    }
    return s_roster.get();
}

} // namespace game
