// The bots' share of a lock warning: human occupants get the warning from
// the game server, the bots in the locked vehicle hear of it through the AI
// event courier.

#include "Game/GameLogic/GameLogicTargetingRules.h"

#include "Game/GameLogic/IAIEventCourier.h"
#include "Game/GameServer/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

std::int32_t lockBotsWord(const LockWarningRecord& record, int word)
{
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = (value << 8) | record[static_cast<std::size_t>(word * 4 + b)];
    return static_cast<std::int32_t>(value);
}

int lockBotsTeamOf(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getTeam() : 0;
}

} // namespace

void tellBotsOfLockWarning(world::IObject* object, const LockWarningRecord& record)
{
    IAIEventCourier* courier = g_aiEventCourier;
    world::IObjectManager* objects = world::g_objectManager;
    const int targetId = lockBotsWord(record, 1);
    if (!courier || !objects || !object || targetId == -1)
        return;
    world::IObject* weapon = objects->getObjectById(static_cast<std::uint32_t>(lockBotsWord(record, 2)));
    if (!weapon || weapon->isObjectDestroyed())
        return;
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(world::getRoot(object), &control);
    if (!control)
        world::findPlayerControlAncestor(object, &control);
    if (!control)
        return;
    std::vector<world::IPlayer*> occupants{control->getOccupingPlayer()};
    for (world::IObject* position : control->getPositionObjects()) {
        world::IPlayerControlObject* seat = nullptr;
        world::findPlayerControlAncestor(position, &seat);
        if (seat)
            occupants.push_back(seat->getOccupingPlayer());
    }
    const int weaponTeam = lockBotsTeamOf(weapon);
    std::vector<world::IPlayer*> told;
    for (world::IPlayer* occupant : occupants) {
        if (!occupant || !occupant->isAiPlayer() || std::find(told.begin(), told.end(), occupant) != told.end())
            continue;
        told.push_back(occupant);
        if (weaponTeam != occupant->getTeam())
            courier->onLockWarning(occupant->getIndex(), weapon, targetId);
    }
}

void broadcastLockWarning(world::IObject* object, const LockWarningRecord& record)
{
    if (IGameServerServices* server = getGameServerServices())
        server->targetWarning(object, record);
    tellBotsOfLockWarning(object, record);
}

} // namespace game
