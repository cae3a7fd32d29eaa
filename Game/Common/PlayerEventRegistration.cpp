// Registers the game events of players, objects, vehicles and kits, of
// squads, the commander, radio and radar, squad management and object
// state, the remote engine event and the connection type with the
// program's event registry.

#include "Game/Common/ConnectionTypeEvent.h"
#include "Game/Common/NetworkEventRegistry.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RadioRadarEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/SquadManagementEvents.h"

namespace game {

namespace {

// Ties one event class to its numeric id and its text name. T has to offer a static kTypeId; the
// classes in PlayerEvents.h show the pattern, with CreatePlayerEvent at 5, DestroyPlayerEvent at 8
// and ChangePlayerNameEvent at 12.
template <class T>
void registerPlayerAndSquadEvent(NetworkEventRegistry& registry, const char* name)
{
    // One factory per event class, because each instantiation of the template has its own static.
    // It is built on the first call and lives until the program ends, so the address handed to the
    // registry does not dangle when this function returns.
    static const NetworkEventFactoryOf<T> factory;
    // The id is taken from the class, the same constant that getTypeId returns in PlayerEvents.h,
    // so the two cannot drift apart there. The name is a separate literal that has to be kept in
    // step by hand.
    registry.registerEvent(T::kTypeId, name, &factory);
}

} // namespace

// Fills the program's one registry in a single pass. The list is explicit: an event class that is
// only defined and included gets no entry from this function until it has its own line here.
// Calling it again would hand over the same factory addresses, because the statics are already
// built.
void registerPlayerAndSquadEvents()
{
    NetworkEventRegistry& r = NetworkEventRegistry::instance();
    registerPlayerAndSquadEvent<ConnectionTypeEvent>(r, "ConnectionTypeEvent");
    registerPlayerAndSquadEvent<CreatePlayerEvent>(r, "CreatePlayerEvent");
    registerPlayerAndSquadEvent<CreateObjectEvent>(r, "CreateObjectEvent");
    registerPlayerAndSquadEvent<DestroyObjectEvent>(r, "DestroyObjectEvent");
    registerPlayerAndSquadEvent<DestroyPlayerEvent>(r, "DestroyPlayerEvent");
    registerPlayerAndSquadEvent<EnterVehicleEvent>(r, "EnterVehicleEvent");
    registerPlayerAndSquadEvent<ExitVehicleEvent>(r, "ExitVehicleEvent");
    registerPlayerAndSquadEvent<PostRemoteEvent>(r, "PostRemoteEvent");
    registerPlayerAndSquadEvent<ChangePlayerNameEvent>(r, "ChangePlayerNameEvent");
    registerPlayerAndSquadEvent<HandleDropEvent>(r, "HandleDropEvent");
    registerPlayerAndSquadEvent<HandlePickupEvent>(r, "HandlePickupEvent");
    registerPlayerAndSquadEvent<JoinSquadEvent>(r, "JoinSquadEvent");
    registerPlayerAndSquadEvent<LeaveSquadEvent>(r, "LeaveSquadEvent");
    registerPlayerAndSquadEvent<CommanderEvent>(r, "CommanderEvent");
    registerPlayerAndSquadEvent<RadioMessageEvent>(r, "RadioMessageEvent");
    registerPlayerAndSquadEvent<SetSquadLeaderEvent>(r, "SetSquadLeaderEvent");
    registerPlayerAndSquadEvent<CreateKitEvent>(r, "CreateKitEvent");
    registerPlayerAndSquadEvent<UAVWarningEvent>(r, "UAVWarningEvent");
    registerPlayerAndSquadEvent<UpdateKitEvent>(r, "UpdateKitEvent");
    registerPlayerAndSquadEvent<SelectKitEvent>(r, "SelectKitEvent");
    registerPlayerAndSquadEvent<SquadRadarEvent>(r, "SquadRadarEvent");
    registerPlayerAndSquadEvent<ChangeSquadNameEvent>(r, "ChangeSquadNameEvent");
    registerPlayerAndSquadEvent<SetPrivateSquadEvent>(r, "SetPrivateSquadEvent");
    registerPlayerAndSquadEvent<IssueSquadOrderEvent>(r, "IssueSquadOrderEvent");
    registerPlayerAndSquadEvent<InviteEvent>(r, "InviteEvent");
    registerPlayerAndSquadEvent<SetAcceptOrderEvent>(r, "SetAcceptOrderEvent");
    registerPlayerAndSquadEvent<StickyProjectileEvent>(r, "StickyProjectileEvent");
    registerPlayerAndSquadEvent<AmbientEffectAreaEvent>(r, "AmbientEffectAreaEvent");
    registerPlayerAndSquadEvent<ChangePcoTeamEvent>(r, "ChangePcoTeamEvent");
    registerPlayerAndSquadEvent<CreateSpawnGroupEvent>(r, "CreateSpawnGroupEvent");
    registerPlayerAndSquadEvent<RemoveSpawnGroupEvent>(r, "RemoveSpawnGroupEvent");
    registerPlayerAndSquadEvent<AutoControllerFireEvent>(r, "AutoControllerFireEvent");
    registerPlayerAndSquadEvent<SetBeaconEvent>(r, "SetBeaconEvent");
    registerPlayerAndSquadEvent<ReloadUpdateEvent>(r, "ReloadUpdateEvent");
}

} // namespace game
