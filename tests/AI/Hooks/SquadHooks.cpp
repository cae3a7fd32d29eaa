// The squads' hooks over the library's squad manager.

#include "SquadHooks.h"

#include "AI/AIStrategicEntity/BotSquadManager.h"
#include "AI/Interface/IQVCommander.h"
#include "AI/Main/AIInterfaceTable.h"
#include "AI/Main/LibrarySquadWorld.h"

namespace ai::test {

// Sets up the squad manager and then lets a test put players into squads, look them up and order a
// squad about. Joining and the lookups go from player id and side to the member record and on to
// its squad, while orders go in through the commander interface and show up again in the squad's
// order state. startSquads comes first unless a manager already exists, because the squad lookups
// answer -1 without one.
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
    // The join itself only reports success, so the member is looked up again to learn which squad
    // it landed in.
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
    // A squad without a leader writes -1, so the caller never keeps an old id.
    if (leaderId)
        *leaderId = squad->getLeader() ? squad->getLeader()->getPlayerId() : -1;
    return squad->getGameSquad();
}

bool commanderOrder(int side, int squad, float x, float y, float z)
{
    auto* commander = ai::AIInterfaceTable::get<ai::IQVCommander>(ai::AIInterfaceTable::IQVCommander);
    return commander && commander->orderSquadKind5(math::Vec3(x, y, z), squad, side, nullptr);
}

int squadOrderState(int playerId, int side, float* position)
{
    ai::BotSquadManager* squads = ai::BotSquadManager::instance();
    const ai::BotSquadMember* member = squads ? squads->findMember(playerId, side) : nullptr;
    if (!member)
        return -1;
    const ai::BotSquad* squad = member->getSquad();
    if (position) {
        position[0] = squad->getOrderPosition().x;
        position[1] = squad->getOrderPosition().y;
        position[2] = squad->getOrderPosition().z;
    }
    return squad->getOrderState();
}

} // namespace ai::test
