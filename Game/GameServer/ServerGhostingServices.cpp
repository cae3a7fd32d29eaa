/*
 * Answers ghosting's questions about the game from global state: the player roster, the commander
 * assets and the squad manager. Nothing is stored between calls, so the lookups reflect what
 * exists at that moment, and a missing global yields an empty or negative answer. The remaining
 * questions get fixed answers that mean none.
 */
#include "Game/GameServer/ServerGhostingServices.h"

#include "Core/Math/Matrix.h"
#include "Game/GameLogic/CommanderAssets.h"
#include "Game/Common/ISquadManager.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/ISoldier.h"

namespace game {

void ServerGhostingServices::getPlayers(std::vector<IPlayer*>& players)
{
    players.clear();
    IPlayerRoster* roster = currentPlayerRoster();
    if (!roster)
        return;
    std::vector<IServerPlayer*> known;
    roster->getPlayers(known);
    // Empty roster entries and players without a network player are left out, so the result can be
    // shorter than the roster.
    for (IServerPlayer* player : known)
        if (IPlayer* networked = player ? player->getNetworkPlayer() : nullptr)
            players.push_back(networked);
}

bool ServerGhostingServices::hasReconnaissance()
{
    return g_commanderAssets != nullptr;
}

bool ServerGhostingServices::isTeamRevealed(int team)
{
    return g_commanderAssets && g_commanderAssets->isScanActive(team);
}

bool ServerGhostingServices::getReconnaissanceSource(int, math::Vec3&)
{
    return false;
}

float ServerGhostingServices::getReconnaissanceRadius()
{
    return 0.0f;
}

bool ServerGhostingServices::getCommanderView(int team, math::Mat4& transform)
{
    // Both a missing squad manager and a team without a camera end in false, and transform then
    // keeps the caller's value.
    world::IObject* camera = g_squadManager ? g_squadManager->getOverheadCamera(team) : nullptr;
    if (!camera)
        return false;
    transform = camera->getAbsoluteTransformation();
    return true;
}

void ServerGhostingServices::getCommanderAssets(int, std::vector<world::IObject*>&) {}

bool ServerGhostingServices::usesLargerRadius(world::IObject*)
{
    return false;
}

world::IObject* ServerGhostingServices::getEnclosingObject(world::IObject*)
{
    return nullptr;
}

world::IObject* ServerGhostingServices::getKit(world::IObject* soldier)
{
    return world::wornKitOf(soldier);
}

int ServerGhostingServices::getOwnerPlayerIndex(world::IObject*)
{
    return -1;
}

world::IObject* ServerGhostingServices::getReportedSoldier(world::IObject*)
{
    return nullptr;
}

} // namespace game
