// The server's per-step rule of the combat areas: a living player who stays
// outside them longer than his object allows has his soldier hurt, harder
// the longer he stays; in the titan mode a player inside the enemy titan
// while its armored core holds is killed outright.

#include "Game/GameLogic/ServerGameLogic.h"

#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Game/GameLogic/CombatAreaManager.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"

#include <cmath>
#include <cstdint>

namespace game {

namespace {

// Damage enough to end any soldier.
constexpr float kCombatAreasTitanDamage = 10000000000.0f;

void combatAreasHurtSoldier(ServerGameLogic& logic, world::IPlayer* player, float damage)
{
    world::IObject* soldier = player->getDefaultVehicle();
    if (!soldier)
        return;
    DamageCall call;
    call.object = soldier;
    call.damage = damage;
    logic.damageObject(call);
}

bool combatAreasTitanMode()
{
    IGameServer* server = findGameServer();
    return server && core::equalsNoCase(server->getGameModeName(), "gpm_ti");
}

} // namespace

void ServerGameLogic::updateCombatAreas(float dt)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return;
    CombatAreaManager* areas = getCombatAreaManager() ? getCombatAreaManager() : g_combatAreaManager;
    const std::vector<world::IPlayer*> list = players->getPlayers();
    for (world::IPlayer* player : list) {
        if (!player->isAlive()) {
            player->setOutsideCombatAreaTime(0.0f);
            continue;
        }
        if (!areas)
            continue;
        if (areas->isInCombatArea(player)) {
            player->setOutsideCombatAreaTime(0.0f);
            continue;
        }
        const float outside = player->getOutsideCombatAreaTime() + dt;
        player->setOutsideCombatAreaTime(outside);
        world::IObject* controlled = player->getVehicle();
        const float allowed = areas->getTimeAllowedOutside(controlled);
        if (!(outside > allowed) || !(allowed > 0.0f))
            continue;
        // The damage grows with the square of the allowances overrun.
        const float n = std::floor(outside / allowed);
        combatAreasHurtSoldier(*this, player, areas->getDamage(controlled) * n * n * dt);
    }

    if (!g_titanManager || !combatAreasTitanMode())
        return;
    const std::uint32_t slot = static_cast<std::uint32_t>(core::getTick()) & 63u;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i != slot)
            continue;
        world::IPlayer* player = list[i];
        const int team = player->getTeam();
        world::IObject* controlled = player->getVehicle();
        if (!player->isAlive() || (team != 1 && team != 2) || !controlled)
            continue;
        const int enemy = 3 - team;
        if (!g_titanManager->getTitanObject(enemy) || !g_titanManager->isArmoredCoreIntact(enemy))
            continue;
        if (g_titanManager->isInsideTitan(controlled, enemy))
            combatAreasHurtSoldier(*this, player, kCombatAreasTitanDamage);
    }
}

} // namespace game
