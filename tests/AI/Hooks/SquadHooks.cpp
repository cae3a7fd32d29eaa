// The squads' hooks over the library's squad manager.

#include "SquadHooks.h"

#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Main/LibrarySquadWorld.h"

namespace ai::test {

bool startSquads()
{
    ai::createLibrarySquads();
    return ai::BotSquadManager::instance() != nullptr;
}

int squadJoin(int playerId, int side)
{
    ai::BotSquadManager* squads = ai::BotSquadManager::instance();
    if (!squads || !squads->addToSquad(playerId, side))
        return -1;
    const ai::BotSquadMember* member = squads->findMember(playerId, side);
    return member ? member->getSquad()->getGameSquad() : -1;
}

int squadOf(int playerId, int side, int* size, int* leaderId)
{
    ai::BotSquadManager* squads = ai::BotSquadManager::instance();
    const ai::BotSquadMember* member = squads ? squads->findMember(playerId, side) : nullptr;
    if (!member)
        return -1;
    const ai::BotSquad* squad = member->getSquad();
    if (size)
        *size = squad->getMemberCount();
    if (leaderId)
        *leaderId = squad->getLeader() ? squad->getLeader()->getPlayerId() : -1;
    return squad->getGameSquad();
}

} // namespace ai::test
