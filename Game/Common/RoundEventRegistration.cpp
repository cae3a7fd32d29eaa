// Registers the rank, unlock, kick and round events, the kill, medal,
// unlock, vote, round-end and spectator events, the commander, titan and
// missile events, the voice chat events and the request, content check and
// script command events under their type ids, and hands the game server the
// makers of its round event and of the ban list's kick and ban notices.

#include "Game/Common/CommanderEvents.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/PlayerReportEvents.h"
#include "Game/Common/RequestEvents.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/VoipEvents.h"
#include "Game/Common/IGameServer.h"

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
    registerRoundFamilyEvent<SpottedEvent>(registry, "SpottedEvent");
    registerRoundFamilyEvent<ArtilleryEvent>(registry, "ArtilleryEvent");
    registerRoundFamilyEvent<TitanEvent>(registry, "TitanEvent");
    registerRoundFamilyEvent<VoipOnOffEvent>(registry, "VoipOnOffEvent");
    registerRoundFamilyEvent<CommanderCamEvent>(registry, "CommanderCamEvent");
    registerRoundFamilyEvent<SupplyDropEvent>(registry, "SupplyDropEvent");
    registerRoundFamilyEvent<VoipPlayerMuteEvent>(registry, "VoipPlayerMuteEvent");
    registerRoundFamilyEvent<VoteEvent>(registry, "VoteEvent");
    registerRoundFamilyEvent<ToggleFreeCameraEvent>(registry, "ToggleFreeCameraEvent");
    registerRoundFamilyEvent<MedalEvent>(registry, "MedalEvent");
    registerRoundFamilyEvent<UnlockEvent>(registry, "UnlockEvent");
    registerRoundFamilyEvent<MissileInitEvent>(registry, "MissileInitEvent");
    registerRoundFamilyEvent<FieldUnlockEvent>(registry, "FieldUnlockEvent");
    registerRoundFamilyEvent<UAVEvent>(registry, "UAVEvent");
    registerRoundFamilyEvent<ContentCheckEvent>(registry, "ContentCheckEvent");
    registerRoundFamilyEvent<TargetDirectionEvent>(registry, "TargetDirectionEvent");
    registerRoundFamilyEvent<EndOfRoundEvent>(registry, "EndOfRoundEvent");
    registerRoundFamilyEvent<PythonCommandEvent>(registry, "PythonCommandEvent");
    registerRoundFamilyEvent<RequestEvent>(registry, "RequestEvent");
    registerRoundFamilyEvent<SiloSyncEvent>(registry, "SiloSyncEvent");
    registerRoundFamilyEvent<VoipSessionEvent>(registry, "VoipSessionEvent");
    registerRoundFamilyEvent<KickBanEvent>(registry, "KickBanEvent");
    registerRoundFamilyEvent<BeginRoundEvent>(registry, "BeginRoundEvent");
    registerRoundFamilyEvent<RefreshUnlocksEvent>(registry, "RefreshUnlocksEvent");
    registerRoundFamilyEvent<CommanderToolEvent>(registry, "CommanderToolEvent");
    registerRoundFamilyEvent<MissileSiloFireEvent>(registry, "MissileSiloFireEvent");
    registerRoundFamilyEvent<CommanderToolsUpdateEvent>(registry, "CommanderToolsUpdateEvent");
    registerRoundFamilyEvent<JoinAsSpectatorEvent>(registry, "JoinAsSpectatorEvent");
    g_makeBeginRoundEvent = &makeBeginRoundEvent;
    g_makeKickBanEvent = &makeKickBanEvent;
}

} // namespace game
