// The commanded squads' hooks over the game's effector and the library's
// squad manager.

#include "CommanderSquadHooks.h"

#include "AI/AIStrategicEntity/BotSquad.h"
#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/AIStrategicEntity/BotSquadMember.h"
#include "AI/AIStrategicEntity/SquadFormation.h"
#include "AI/AIStrategicEntity/SquadWorld.h"
#include "AI/Interface/IAIGameEffector.h"
#include "AI/Interface/IAIPlayer.h"
#include "AI/Interface/IAIPlayerFactory.h"
#include "AI/Main/AIInterfaceTable.h"

#include <cmath>
#include <string>

namespace ai::test {

namespace {

// These hooks put a bot player into the game on a side the test picks, and let the test watch that
// player inside the AI's squads. Creation goes through the game's effector and player factory,
// while the trace and the area mark go to the one squad manager instance. The trace starts from
// the member found for a player and side, then reads outward to its squad and the squad's
// formation. Nothing here adds a player to a squad, so a freshly made bot has no trace until the
// squad manager knows it.
void copy3(const math::Vec3& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

} // namespace

int createSideBotPlayer(int side, float x, float y, float z)
{
    const math::Vec3 at(x, y, z);
    // Checked before any game call, so a refused side or a NaN or infinite coordinate leaves no
    // player behind.
    if ((side != 1 && side != 2) || !std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return -3;
    auto* effector = AIInterfaceTable::get<IAIGameEffector>(AIInterfaceTable::IAIGameEffector);
    auto* factory = AIInterfaceTable::get<IAIPlayerFactory>(AIInterfaceTable::IAIPlayerFactory);
    if (!effector || !factory)
        return -2;
    int index = -1;
    int chosen = 0;
    std::string name;
    // The side the effector picks lands in chosen and is not used; setTeam below applies the
    // caller's side instead. The index stays -1 if the effector leaves it alone, which the next
    // test reads as failure.
    effector->createBot(index, chosen, name);
    if (index < 0)
        return -1;
    IAIPlayer* player = factory->getAIPlayer(index);
    // The factory may already hold a player for this index, so one is created only when the lookup
    // finds none.
    if (!player)
        player = factory->createAIPlayerByIndex(index);
    if (!player)
        return -1;
    // The team is set before the spawn, so the player already belongs to the requested side when
    // it enters the level.
    player->setTeam(side);
    effector->spawnAt(player, at, math::Vec3());
    return index;
}

bool squadMemberTrace(int playerId, int side, SquadMemberTrace* out)
{
    BotSquadManager* squads = BotSquadManager::instance();
    BotSquadMember* member = squads ? squads->findMember(playerId, side) : nullptr;
    SquadWorld* world = squadWorld();
    if (!member || !out)
        return false;
    // Filled locally and copied out at the end; a false return leaves the caller's struct as it
    // was.
    SquadMemberTrace trace;
    BotSquad* squad = member->getSquad();
    SquadFormation& formation = squad->getFormation();
    trace.squad = squad->getGameSquad();
    trace.memberIndex = squad->findMemberIndex(playerId);
    trace.leaderId = squad->getLeader() ? squad->getLeader()->getPlayerId() : -1;
    // The slot is looked up by the member's slot key, so it can differ from memberIndex.
    trace.slot = formation.slotOf(member->getSlotKey());
    trace.orderState = squad->getOrderState();
    copy3(squad->getOrderPosition(), trace.orderPosition);
    copy3(squad->getPosition(), trace.squadPosition);
    trace.heading[0] = formation.getHeading().x;
    trace.heading[1] = formation.getHeading().y;
    math::Vec3 slot;
    // Without a squad world or a held slot the formation is not asked, and slotValid stays false
    // with a zero slotPosition.
    if (world && trace.slot >= 0 && formation.slotPosition(*world, member->getSlotKey(), slot)) {
        trace.slotValid = true;
        copy3(slot, trace.slotPosition);
    }
    trace.hasPosition = member->hasPosition();
    copy3(member->getPosition(), trace.position);
    trace.inSlot = member->isInSlot();
    trace.orderGiven = member->isOrderGiven();
    trace.escaping = member->isEscaping();
    trace.moveSpeed = member->getMoveSpeed();
    copy3(member->getCommandedTarget(), trace.commandedTarget);
    trace.hasUnit = member->getView().hasUnit;
    trace.hasPathData = member->getView().hasPathData;
    trace.allInPlace = formation.isAllInPlace();
    // A slot of -1 must not reach getSlot as an index; such a member keeps the defaults, not
    // waiting and a wait end of 0.
    if (trace.slot >= 0) {
        trace.waiting = formation.getSlot(trace.slot).waiting;
        trace.waitUntil = formation.getSlot(trace.slot).waitUntil;
    }
    trace.now = squad->getNow();
    *out = trace;
    return true;
}

bool squadMarkArea(float x, float y, float z, int side)
{
    BotSquadManager* squads = BotSquadManager::instance();
    if (!squads)
        return false;
    squads->markArea(x, y, z, side);
    return true;
}

} // namespace ai::test
