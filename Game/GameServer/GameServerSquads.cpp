// The game server's squad operations behind the console object
// SquadManager: the local player joins, leaves, applies for command and
// renames his squad (none of it happens on a dedicated server, which has
// no local player), the next commander applicant is taken, and the squads
// of a team and the members of a squad are listed.
#include "Core/EventManager.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameLogic/SquadManager/SquadManager.h"
#include "Game/GameServer/GameServer.h"
#include "Game/GameServer/PlayerManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <cstdio>

namespace game {

namespace {

// The engine event (channel 2) that tells this machine a rename was refused.
constexpr int kSquadRenameRefusedNotice = 15;
// The squad slots a listing covers.
constexpr int kListedSquadSlots = 8;

world::IPlayer* squadLocalPlayer()
{
    return world::g_playerManager ? world::g_playerManager->getLocalPlayer() : nullptr;
}

std::string squadListId(int id)
{
    char text[24];
    std::snprintf(text, sizeof text, "id:%d ", id);
    return text;
}

} // namespace

void GameServer::joinSquad(int squadId)
{
    world::IPlayer* player = squadLocalPlayer();
    if (player && g_squadManager)
        g_squadManager->joinSquad(player->getTeam(), squadId, player->getIndex());
}

void GameServer::leaveSquad(int squadId)
{
    world::IPlayer* player = squadLocalPlayer();
    if (player && g_squadManager)
        g_squadManager->leaveSquad(player->getTeam(), squadId, player->getIndex(), false);
}

void GameServer::makeMeCommander()
{
    world::IPlayer* player = squadLocalPlayer();
    if (player && g_squadManager)
        g_squadManager->applyForCommander(player->getIndex(), player->getTeam());
}

void GameServer::popNextCommanderApplicant(int team)
{
    if (g_squadManager)
        g_squadManager->popCommanderApplicant(team);
}

void GameServer::changeSquadName(const std::string& name)
{
    world::IPlayer* player = squadLocalPlayer();
    if (!player || !g_squadManager)
        return;
    if (!g_squadManager->changeSquadName(player->getTeam(), player->getSquadId(), player->getIndex(), name, false) &&
        core::g_eventManager)
        core::g_eventManager->sendEvent(2, kSquadRenameRefusedNotice, nullptr, 0.0f);
}

std::string GameServer::listSquadMembers(int team, int squadId)
{
    PlayerManager* players = getPlayerManager();
    if (!players)
        return std::string();
    std::string text;
    for (world::IPlayer* player : players->getPlayersInSquad(team, squadId))
        text += squadListId(player->getIndex()) + player->getName() + "\n";
    return text;
}

std::string GameServer::listSquads(int team)
{
    SquadManager* squads = findSquadManager();
    if (!squads)
        return std::string();
    std::string text;
    for (int slot = 0; slot < kListedSquadSlots; ++slot) {
        const Squad* squad = squads->getSquad(team, slot);
        if (!squad)
            continue;
        text += squadListId(squad->getSquadId()) + squad->getName() +
                (squad->isPrivate() ? " is private.\n" : " is public.\n");
    }
    return text;
}

} // namespace game
