/*
 * Makes AI players for game players and keeps them in a table by player index, which the
 * destructor empties by deleting what it still holds. Creation by name or index looks the player
 * up in the player manager and ends in createAIPlayer; a detached AI player enters the table
 * through registerAIPlayer. followPlayerManager brings the table in line with the player manager,
 * first deleting stale entries and then filling the gaps.
 */
#include "AI/AIInterface/QVKnowledge/AIPlayerFactory.h"

#include "AI/AIInterface/QVKnowledge/AIPlayer.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

namespace ai {

AIPlayerFactory::AIPlayerFactory()
{
    lendTable(m_table);
}

AIPlayerFactory::~AIPlayerFactory()
{
    for (IAIPlayer*& entry : m_table) {
        IAIPlayer* player = entry;
        // Listed once only (registerAIPlayer keeps it so).
        entry = nullptr;
        delete player;
    }
}

IAIPlayer* AIPlayerFactory::createAIPlayer(world::IPlayer* player)
{
    // The index is checked before anything is allocated, so a refused player leaves no object
    // behind.
    if (!player || !validIndex(player->getIndex()))
        return nullptr;
    auto* created = new AIPlayer(player);
    m_table[player->getIndex()] = created;
    // (The entry's earlier AI player stays alive; its owner destroys it.)
    return created;
}

IAIPlayer* AIPlayerFactory::createAIPlayerByName(const std::string& name)
{
    world::IPlayer* player = world::g_playerManager ? world::g_playerManager->findPlayer(name) : nullptr;
    return player ? createAIPlayer(player) : nullptr;
}

IAIPlayer* AIPlayerFactory::createAIPlayerByIndex(int index)
{
    if (!validIndex(index) || !world::g_playerManager)
        return nullptr;
    world::IPlayer* player = world::g_playerManager->getPlayer(index);
    return player ? createAIPlayer(player) : nullptr;
}

// The result is in no table slot, so the destructor does not delete it unless registerAIPlayer
// files it first.
IAIPlayer* AIPlayerFactory::createDetachedAIPlayer()
{
    return new AIPlayer();
}

// Works for detached AI players too, since the table is searched by pointer and not by index.
// Returns 1 after a deletion and 0 for null.
int AIPlayerFactory::destroyAIPlayer(IAIPlayer* player)
{
    if (!player)
        return 0;
    // Only entries that name this AI player are cleared: an entry that a
    // later AI player of the same index took stays.
    for (IAIPlayer*& entry : m_table)
        if (entry == player)
            entry = nullptr;
    delete player;
    return 1;
}

int AIPlayerFactory::getPlayerIndexByName(const std::string& name)
{
    world::IPlayer* player = world::g_playerManager ? world::g_playerManager->findPlayer(name) : nullptr;
    return player ? player->getIndex() : -1;
}

void AIPlayerFactory::registerAIPlayer(IAIPlayer* player)
{
    const int index = player ? player->getIndex() : -1;
    // An invalid index returns before the unregistering below, so an AI player already listed
    // keeps its old entry.
    if (!validIndex(index))
        return;
    // One entry per AI player: an entry it held under another index goes.
    unregisterAIPlayer(player);
    m_table[index] = player;
}

void AIPlayerFactory::unregisterAIPlayer(IAIPlayer* player)
{
    if (!player)
        return;
    for (IAIPlayer*& entry : m_table)
        if (entry == player)
            entry = nullptr;
}

int AIPlayerFactory::countAIPlayersOfTeam(int team)
{
    int count = 0;
    for (IAIPlayer* entry : m_table)
        if (entry && entry->getTeam() == team)
            ++count;
    return count;
}

void AIPlayerFactory::followPlayerManager()
{
    for (IAIPlayer*& entry : m_table) {
        if (entry && !entry->getPlayer()) {
            IAIPlayer* stale = entry;
            // The slot is cleared before the deletion, so the table does not hold a dangling
            // pointer while the destructor runs.
            entry = nullptr;
            delete stale;
        }
    }
    if (!world::g_playerManager)
        return;
    for (world::IPlayer* player : world::g_playerManager->getPlayers()) {
        const int index = player ? player->getIndex() : -1;
        // The last test matters because AIPlayer::getPlayer answers only while the manager holds
        // the player at its index. Without it, the next pass would delete the new AI player as
        // stale.
        if (validIndex(index) && !m_table[index] && world::g_playerManager->getPlayer(index) == player)
            createAIPlayer(player);
    }
}

IAIPlayer* AIPlayerFactory::getLocalAIPlayer()
{
    world::IPlayer* local = world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
    return local ? getAIPlayer(local->getIndex()) : nullptr;
}

} // namespace ai
