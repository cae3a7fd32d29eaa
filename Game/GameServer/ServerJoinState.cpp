/*
 * Builds the network events that describe the current game to a joining client. The makers wrap
 * their arguments or read the global game logic and player manager, then return one event to the
 * caller; nothing is kept here. Null means there is nothing to describe, as for an object without
 * a template. The connection's players and the world's players are separate objects, matched by
 * player index.
 */
#include "Game/GameServer/ServerJoinState.h"

#include "Core/Math/Matrix.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/PlayerEvents.h"
#include "Game/Common/PostRemoteEvent.h"
#include "Game/Common/RoundEvents.h"
#include "Game/Common/SquadEvents.h"
#include "Game/Common/VoipEvents.h"
#include "Game/Common/IGameLogic.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/GameServer/PlayerManagerRoster.h"
#include "Game/GameLogic/ServerPlayer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ISoldier.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

namespace game {

namespace {

int joinStateTemplateId(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getTemplateId() : 0;
}

} // namespace

int joinStateTeamOf(world::IObject* object)
{
    // The object itself is tried first, so the nearest controlled object decides: a part without
    // that interface whose parent has it with team 2 gives 2, even if a grandparent says 1.
    for (world::IObject* at = object; at; at = at->getParent()) {
        auto* controlled = static_cast<world::IPlayerControlObject*>(at->queryInterface(world::kIdPlayerControlObject));
        if (controlled)
            return controlled->getTeam();
    }
    return 0;
}

bool ServerJoinState::isVoiceOn(IPlayer* player)
{
    IPlayerRoster* roster = currentPlayerRoster();
    // A missing player, roster or roster entry counts as voice off.
    IServerPlayer* own = player && roster ? roster->getPlayer(player->getIndex()) : nullptr;
    return own && own->getVoiceOn();
}

NetworkEvent* ServerJoinState::makeCreateKitEvent(world::IObject* kit, int networkId)
{
    if (!kit || !kit->getTemplate())
        return nullptr;
    return CreateKitEvent::forKit(kit, joinStateTemplateId(kit), networkId, kit->getPosition());
}

NetworkEvent* ServerJoinState::makeCreateObjectEvent(world::IObject* object, int networkId)
{
    if (!object || !object->getTemplate())
        return nullptr;
    // The event takes position and rotation as separate values, so the rotation is drawn from the
    // transformation first.
    math::Vec3 rotation;
    object->getTransformation().getRotation(rotation);
    return new CreateObjectEvent(joinStateTemplateId(object), networkId, joinStateTeamOf(object), object->getPosition(),
                                 rotation);
}

NetworkEvent* ServerJoinState::makeEnterVehicleEvent(int playerIndex, int networkId, bool makeDefault)
{
    return new EnterVehicleEvent(playerIndex, networkId, makeDefault);
}

NetworkEvent* ServerJoinState::makeHandlePickupEvent(int playerIndex, int kitId, int soldierId)
{
    return new HandlePickupEvent(playerIndex, kitId, soldierId);
}

NetworkEvent* ServerJoinState::makeVoipOnOffEvent(int playerIndex, bool on)
{
    return new VoipOnOffEvent(playerIndex, on);
}

NetworkEvent* ServerJoinState::makeCommanderEvent(int kind, int team, int playerIndex)
{
    return new CommanderEvent(kind, team, playerIndex);
}

NetworkEvent* ServerJoinState::makeRoundEvent()
{
    IGameLogic* logic = g_gameLogic;
    if (!logic || !logic->isServer())
        return nullptr;
    return new BeginRoundEvent(logic->getRoundPhase(), logic->getPhaseEndTick(), true, -1);
}

NetworkEvent* ServerJoinState::makePostRemoteEvent(int channel, int eventId, const void* data, int length)
{
    return new PostRemoteEvent(channel, eventId, false, data, length, 0.0f);
}

NetworkEvent* ServerJoinState::makeCreatePlayerEvent(IPlayer* player, bool remote)
{
    world::IPlayerManager* players = world::g_playerManager;
    // The event is built from the world's player, so the lookup by index must succeed before the
    // pointer is dereferenced below.
    world::IPlayer* known = player && players ? players->getPlayer(player->getIndex()) : nullptr;
    return known ? new CreatePlayerEvent(*known, remote) : nullptr;
}

NetworkEvent* ServerJoinState::makeUnlockEvent(IPlayer* player)
{
    // The unlock record the world's player keeps (the game logic set it
    // when the player's unlocks arrived).
    world::IPlayerManager* players = world::g_playerManager;
    world::IPlayer* own = player && players ? players->getPlayer(player->getIndex()) : nullptr;
    if (!own)
        return nullptr;
    // The game logic takes the player's record first: the server's unlock
    // limits apply to what the client is told.
    if (auto* logic = dynamic_cast<ServerGameLogic*>(g_gameLogic))
        logic->applyUnlockLimits(own, own->getUnlockTables(), false);
    // Must stay after applyUnlockLimits, which is given the same tables this event reads. When the
    // game logic is not a ServerGameLogic the limits are skipped and the event is still made from
    // the tables as they are.
    return new UnlockEvent(1, own->getIndex(), own->getUnlockTables());
}

} // namespace game
