// The server's unlock rules: every unlock table that reaches a player is
// clamped to the server's lowest and highest unlock level, and on a ranked
// server players earn field-unlock points during a round and spend them on
// raising an unlock for the rest of the round.

#include "Game/GameLogic/ServerGameLogic.h"

#include "Core/DebugMessage.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/IGameServer.h"
#include "Game/ServerSettings/IGameSettings.h"
#include "Scene/Object/IPlayerManager.h"

#include <algorithm>

namespace game {

namespace {

// Kits that field unlocks reach, and the unlock types (the four words of an
// unlock entry).
constexpr int kUnlockFieldKits = 4;
constexpr int kUnlockTypes = 4;

const IGameSettings& unlockSettings()
{
    return gameSettings();
}

void unlockSendToPlayer(NetworkEvent* event, int playerIndex)
{
    if (IGameServerServices* services = getGameServerServices())
        services->sendEventToConnectedPlayer(event, playerIndex);
    event->release();
}

void unlockApplyToAllPlayers(ServerGameLogic& logic)
{
    world::IPlayerManager* players = world::g_playerManager;
    if (!players)
        return;
    const std::vector<world::IPlayer*> list = players->getPlayers();
    for (world::IPlayer* player : list)
        logic.applyUnlockLimits(player, player->getUnlockTables(), true);
}

} // namespace

void ServerGameLogic::setMinUnlockLevel(int level)
{
    if (unlockSettings().getRanked())
        return;
    m_minUnlockLevel = std::min(level, 1);
    unlockApplyToAllPlayers(*this);
}

void ServerGameLogic::setMaxUnlockLevel(int level)
{
    if (unlockSettings().getRanked())
        return;
    m_maxUnlockLevel = level;
    unlockApplyToAllPlayers(*this);
}

bool ServerGameLogic::applyUnlockLimits(world::IPlayer* player, world::PlayerUnlockTables tables, bool send)
{
    if (!player)
        return false;
    if (!unlockSettings().getRanked()) {
        // A shift past the word's width would be undefined: levels beyond
        // 24 already cover every level bit.
        const int lowest = std::min(m_minUnlockLevel, 24);
        const int highest = std::min(m_maxUnlockLevel, 24);
        const std::int32_t raise = lowest >= 0 ? ((0xFF << lowest) ^ 0xFF) : 0;
        const std::int32_t keep = highest >= 0 ? ((0xFF << highest) ^ 0xFF) : 0xFF;
        for (auto& list : tables.lists)
            for (auto& entry : list)
                for (std::int32_t& word : entry)
                    word = (word | raise) & keep;
    }
    player->setUnlockTables(tables);
    if (send)
        unlockSendToPlayer(new UnlockEvent(1, player->getIndex(), player->getUnlockTables()), player->getIndex());
    return true;
}

void ServerGameLogic::giveFieldUnlock(world::IPlayer* player)
{
    if (!player || !unlockSettings().getRanked())
        return;
    const int kit = player->getKitIndex();
    const int team = player->getTeam();
    for (int type = 0; type < kUnlockTypes; ++type)
        if (player->getUnlockLevel(kit, team, type) == 255)
            return;
    const int points = player->getUnlockCounter() + 1;
    player->setUnlockCounter(points);
    unlockSendToPlayer(new FieldUnlockEvent(0, player->getIndex(), points, 0, 0), player->getIndex());
}

void ServerGameLogic::resetFieldUnlocks(world::IPlayer* player)
{
    if (!player)
        return;
    player->setUnlockCounter(0);
    unlockSendToPlayer(new FieldUnlockEvent(0, player->getIndex(), 0, 0, 0), player->getIndex());
}

void ServerGameLogic::useFieldUnlock(world::IPlayer* player, int kit, int type)
{
    if (!player)
        return;
    // The kit and the type come from a client: only the player's own
    // tables' kits and words are reached.
    if (kit < 0 || kit >= kUnlockFieldKits || type < 0 || type >= kUnlockTypes) {
        QV_LOG << "useFieldUnlock: player " << player->getIndex() << " named kit " << kit << " type " << type
               << "; refused (kits 0 to " << kUnlockFieldKits - 1 << ", types 0 to " << kUnlockTypes - 1 << ")";
        return;
    }
    int points = player->getUnlockCounter();
    if (points <= 0)
        return;
    if (player->getFieldUnlockLevel(kit, player->getTeam(), type) >= unlockSettings().getFieldUnlockLimit())
        return;
    --points;
    player->setUnlockCounter(points);
    const int first = player->getUnlockLevel(kit, 1, type) + 1;
    const int second = player->getUnlockLevel(kit, 2, type) + 1;
    const bool everyKit = type == 2 || type == 3;
    for (int k = 0; k < kUnlockFieldKits; ++k) {
        if (!everyKit && k != kit)
            continue;
        player->setUnlockLevel(k, 1, type, first);
        player->setFieldUnlockLevel(k, 1, type, first);
        player->setUnlockLevel(k, 2, type, second);
        player->setFieldUnlockLevel(k, 2, type, second);
    }
    const int index = player->getIndex();
    world::IPlayerManager* players = world::g_playerManager;
    if (players && players->getLocalPlayer() == player) {
        auto* local = new FieldUnlockEvent(1, index, points, kit, type);
        local->execute();
        local->release();
    }
    unlockSendToPlayer(new UnlockEvent(2, index, player->getUnlockTables()), index);
    unlockSendToPlayer(new FieldUnlockEvent(1, index, points, kit, type), index);
}

} // namespace game
