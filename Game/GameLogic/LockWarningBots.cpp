// The bots' share of a lock warning: human occupants get the warning from
// the game server; for the bots in the locked vehicle its AI object's Unit
// counts the lock, once per warning with a bot of another team inside.

#include "Game/GameLogic/GameLogicTargetingRules.h"

#include "AI/Interface/IAIObject.h"
#include "AI/Interface/IAIUnit.h"
#include "Game/Common/AIEvents.h"
#include "Game/Common/AISystem.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <vector>

namespace game {

namespace {

// Record words are four bytes, lowest byte first, whatever the machine's own order. Word 1 covers
// bytes 4 to 7; bytes 01 02 00 00 give 0x0201, or 513. Building in an unsigned value keeps the
// shifts well defined, and FF FF FF FF comes out as -1.
std::int32_t lockBotsWord(const LockWarningRecord& record, int word)
{
    std::uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
        value = (value << 8) | record[static_cast<std::size_t>(word * 4 + b)];
    return static_cast<std::int32_t>(value);
}

// Gives 0 when no player control is found at or above the object, so such a weapon counts as
// another team for bots of any nonzero team.
int lockBotsTeamOf(world::IObject* object)
{
    world::IPlayerControlObject* control = nullptr;
    world::findPlayerControlAncestor(object, &control);
    return control ? control->getTeam() : 0;
}

} // namespace

void tellBotsOfLockWarning(world::IObject* object, const LockWarningRecord& record)
{
    world::IObjectManager* objects = world::g_objectManager;
    const int targetId = lockBotsWord(record, 1);
    if (!isAIRunning() || !objects || !object || targetId == -1)
        return;
    // The weapon may be gone by the time the warning is handled, so a missing or destroyed one
    // ends the work before its team is read.
    world::IObject* weapon = objects->getObjectById(static_cast<std::uint32_t>(lockBotsWord(record, 2)));
    if (!weapon || weapon->isObjectDestroyed())
        return;
    world::IPlayerControlObject* control = nullptr;
    // The search starts from the root so that a lock on a part reaches the whole vehicle; the
    // object itself is tried only if that finds no control.
    world::IObject* vehicleObject = world::findPlayerControlAncestor(world::getRoot(object), &control);
    if (!control)
        vehicleObject = world::findPlayerControlAncestor(object, &control);
    if (!control)
        return;
    // Entries may be null for empty seats, which the loop below checks. The result is a flag and
    // not a sum, so a player collected twice does no harm.
    std::vector<world::IPlayer*> occupants{control->getOccupingPlayer()};
    for (world::IObject* position : control->getPositionObjects()) {
        world::IPlayerControlObject* seat = nullptr;
        world::findPlayerControlAncestor(position, &seat);
        if (seat)
            occupants.push_back(seat->getOccupingPlayer());
    }
    const int weaponTeam = lockBotsTeamOf(weapon);
    bool hostile = false;
    for (world::IPlayer* occupant : occupants)
        hostile = hostile || (occupant && occupant->isAiPlayer() && weaponTeam != occupant->getTeam());
    ai::IAIObject* vehicle = aiObjectOf(vehicleObject);
    ai::IAIUnit* unit = vehicle ? vehicle->getUnit() : nullptr;
    if (hostile && unit)
        unit->setLockCount(unit->getLockCount() + 1);
}

// The two halves are independent: without a game server the bots are still told.
void broadcastLockWarning(world::IObject* object, const LockWarningRecord& record)
{
    if (IGameServerServices* server = getGameServerServices())
        server->targetWarning(object, record);
    tellBotsOfLockWarning(object, record);
}

} // namespace game
