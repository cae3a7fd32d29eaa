// Registers the rank, unlock, kick and round events, the kill, medal,
// unlock, vote, round-end and spectator events, the commander, titan and
// missile events, the voice chat events and the request, content check and
// script command events under their type ids, and hands the game server the
// maker of its round event.

#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/GameServer/IGameServer.h"

namespace game {

namespace {

template <class T>
void registerRoundFamilyEvent(NetworkEventRegistry& registry, const char* name)
{
    static const NetworkEventFactoryOf<T> factory;
    registry.registerEvent(T::kTypeId, name, &factory);
}

} // namespace

void registerRoundAndRequestEvents()
{
    NetworkEventRegistry& registry = NetworkEventRegistry::instance();
    registerRoundFamilyEvent<KilledByEvent>(registry, "KilledByEvent");
    registerRoundFamilyEvent<RankEvent>(registry, "RankEvent");
    registerRoundFamilyEvent<VoteEvent>(registry, "VoteEvent");
    registerRoundFamilyEvent<MedalEvent>(registry, "MedalEvent");
    registerRoundFamilyEvent<UnlockEvent>(registry, "UnlockEvent");
    registerRoundFamilyEvent<FieldUnlockEvent>(registry, "FieldUnlockEvent");
    registerRoundFamilyEvent<EndOfRoundEvent>(registry, "EndOfRoundEvent");
    registerRoundFamilyEvent<KickBanEvent>(registry, "KickBanEvent");
    registerRoundFamilyEvent<BeginRoundEvent>(registry, "BeginRoundEvent");
    g_makeBeginRoundEvent = &makeBeginRoundEvent;
}

} // namespace game
