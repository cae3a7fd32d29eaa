// What a server connection tells a joining client beyond the ghosts: the
// other players when it is admitted, and the initial state of the game once
// it has loaded the level, ending with the event that tells it the game's
// state is complete.

#include "Game/Common/ServerConnection.h"

#include "Game/Common/CommanderEvents.h"
#include "Game/Common/ISiloList.h"
#include "Game/Common/IStuckProjectileRegistry.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/Common/ISpawnManager.h"

#include "Core/DebugMessage.h"
#include "Game/Common/EventStreamManager.h"
#include "Game/Common/GhostingServices.h"
#include "Game/Common/IPlayer.h"
#include "Game/Common/JoinState.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/Networkable.h"
#include "IO/Network/NetworkableInfo.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/ObjectFlags.h"

#include <string>
#include <vector>

namespace game {

namespace {

constexpr const char* kJoinSource = "Game/Common/ServerConnection";
// A vehicle whose template has one of these two class ids is left out of the enter-vehicle events
// in sendInitialState.
constexpr int kJoinClassIdFreeCamera = 38027;
constexpr int kJoinClassIdLadderContainer = 40006;

// Gives 0 for a null object or one without a template, so callers can compare the result with a
// class id without testing first.
int joinClassIdOf(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getClassId() : 0;
}

std::string joinTemplateName(world::IObject* object)
{
    world::IObjectTemplate* t = object ? object->getTemplate() : nullptr;
    return t ? t->getName() : std::string();
}

// Unlike the helpers around it, this one needs a non-null object; each caller tests the pointer
// before it asks.
bool joinInObjectCache(world::IObject* object)
{
    return (object->getFlags() & world::OFIsLocatedInObjectCache) != 0;
}

// An object that is null or has no networkable yields 0, and that 0 goes into the event as the id.
int joinNetworkId(world::IObject* object)
{
    NetworkableBase* n = object ? networkableOf(object) : nullptr;
    return n ? n->id : 0;
}

// The consistency checks of the server's own objects report and go on.
void joinReport(const char* expression, const std::string& text)
{
    // The line number logged is that of this statement for every report, so the expression and the
    // text are what tell the reports apart.
    core::DebugMessage(core::DLLog, kJoinSource, __LINE__, expression).stream() << text;
}

} // namespace

// Takes over the caller's reference: the event is queued and then released, so the pointer must
// not be used after the call. A null event is ignored, which lets callers pass a factory's result
// straight in.
void ServerConnection::queueJoinEvent(NetworkEvent* event)
{
    if (!event)
        return;
    m_eventStream->queueEvent(event);
    event->release();
}

void ServerConnection::sendPlayers()
{
    IJoinState* join = getJoinState();
    if (!join)
        return;
    std::vector<IPlayer*> players;
    if (IGhostingServices* services = getGhostingServices())
        services->getPlayers(players);
    // The player whose index equals this connection's id gets no create event: for connection 5
    // with players 2, 5 and 7, creates go out for 2 and 7.
    for (IPlayer* player : players) {
        if (player && player->getIndex() != getConnectionId())
            queueJoinEvent(join->makeCreatePlayerEvent(player, true));
    }
    if (IPlayer* own = getPlayer())
        queueJoinEvent(join->makeUnlockEvent(own));
}

// The order matters: objects are queued before the events that name them by network id, and the
// completion event must stay last. A null join state drops the object, player, round and
// completion events, but stuck projectiles, silos, spawn groups and ghost scoping still run.
void ServerConnection::sendInitialState()
{
    IJoinState* join = getJoinState();

    // Dynamic objects: the roots of registered trees that the level does not
    // bring along.
    if (join && g_networkManager) {
        for (const auto& [id, entry] : g_networkManager->getEntries()) {
            NetworkableBase* first = entry ? entry->first() : nullptr;
            world::IObject* object = first ? first->owner : nullptr;
            if (!entry->isRoot || !object || id < NetworkManager::kFirstFreeId)
                continue;
            // The cache flag can be read here because the object is known to be non-null by now.
            // The template test means the class id read below is a real one and not the 0 that
            // joinClassIdOf gives for a missing template.
            if ((first->info && first->info->getForceNetworkableId()) || joinInObjectCache(object) ||
                !object->getTemplate())
                continue;
            // Kits have an event of their own; both kinds carry the network id under which the
            // server has the object registered.
            if (joinClassIdOf(object) == kClassIdKitTemplate)
                queueJoinEvent(join->makeCreateKitEvent(object, id));
            else
                queueJoinEvent(join->makeCreateObjectEvent(object, id));
        }
    }

    // Players: who sits in which soldier and vehicle with which kit, voice
    // and commander flags.
    if (join) {
        IGhostingServices* services = getGhostingServices();
        std::vector<IPlayer*> players;
        if (services)
            services->getPlayers(players);
        for (IPlayer* player : players) {
            if (!player)
                continue;
            const int index = player->getIndex();
            // This is the player's default vehicle, which need not be a soldier; the class id test
            // below decides whether a kit is looked up.
            world::IObject* soldier = player->getDefaultVehicle();
            if (soldier) {
                queueJoinEvent(join->makeEnterVehicleEvent(index, joinNetworkId(soldier), true));
                if (joinClassIdOf(soldier) == world::kClassIdSoldierTemplate) {
                    // A cached soldier, kit or vehicle is only logged; its event is queued all the
                    // same.
                    if (joinInObjectCache(soldier))
                        joinReport("!(defaultVehicle->getFlags() & OFIsLocatedInObjectCache)",
                                   "Illegal state, playerId:" + std::to_string(index) + " default vehicle " +
                                       joinTemplateName(soldier) + " is located in object cache");
                    if (world::IObject* kit = services ? services->getKit(soldier) : nullptr) {
                        if (joinInObjectCache(kit))
                            joinReport("!(kit->getFlags() & OFIsLocatedInObjectCache)",
                                       "Illegal state, playerId:" + std::to_string(index) + " kit " +
                                           joinTemplateName(kit) + " is located in object cache");
                        queueJoinEvent(join->makeHandlePickupEvent(index, joinNetworkId(kit), joinNetworkId(soldier)));
                    }
                }
            }
            world::IObject* vehicle = player->getVehicle();
            const int vehicleClass = joinClassIdOf(vehicle);
            // When vehicle and default vehicle are the same object, the event above already covers
            // it. With soldier 300, kit 301 and vehicle 410, the queue gets enter 300 with true,
            // pickup of 301 by 300, then enter 410 with false.
            if (vehicle && vehicle != soldier && vehicleClass != kJoinClassIdFreeCamera &&
                vehicleClass != kJoinClassIdLadderContainer) {
                if (!soldier)
                    joinReport("player->getDefaultVehicle()", "Illegal state, playerId:" + std::to_string(index) +
                                                                  " have no default vehicle but have vehicle:" +
                                                                  joinTemplateName(vehicle));
                if (joinInObjectCache(vehicle))
                    joinReport("!(vehicle->getFlags() & OFIsLocatedInObjectCache)",
                               "Illegal state, playerId:" + std::to_string(index) + " vehicle " +
                                   joinTemplateName(vehicle) + " is located in object cache");
                queueJoinEvent(join->makeEnterVehicleEvent(index, joinNetworkId(vehicle), false));
            }
            queueJoinEvent(join->makeVoipOnOffEvent(index, join->isVoiceOn(player)));
            // 3 is CommanderEvent's SetCommander kind, which takes the team first and the player
            // index second.
            if (player->isCommander())
                queueJoinEvent(join->makeCommanderEvent(3, player->getTeam(), index));
        }
    }

    // Projectiles stuck to something.
    if (IStuckProjectileRegistry* stuck = g_stuckProjectileRegistry) {
        // Needs no join state, since the events are built here. They follow the dynamic objects,
        // so a carrier created above is ahead of them in the stream.
        std::vector<StuckProjectileRecord> records;
        stuck->collectStuckProjectiles(records);
        for (const StuckProjectileRecord& r : records)
            queueJoinEvent(new StickyProjectileEvent(r.projectileId, r.carrierId, r.indexInTree, r.attachmentPoint,
                                                     r.ownerIndex, r.transform));
    }

    // The round.
    if (join)
        queueJoinEvent(join->makeRoundEvent());

    // The silos: reload value, team and state.
    if (ISiloList* silos = g_siloList) {
        std::vector<SiloRecord> records;
        silos->collectSilos(records);
        // Each silo gives three events, all addressed by the same root network id.
        for (const SiloRecord& r : records) {
            queueJoinEvent(new ReloadUpdateEvent(r.rootNetworkId, r.reloadValue));
            queueJoinEvent(new ChangePcoTeamEvent(r.rootNetworkId, r.team));
            queueJoinEvent(new SiloSyncEvent(r.rootNetworkId, r.position));
        }
    }

    // The spawn groups, in id order.
    if (ISpawnManager* spawns = g_spawnManager)
        spawns->sendGroupsTo(this);

    // Whatever no one scoped becomes a permanent ghost.
    scopeUnscopedEntries();

    // The game's state is complete: the client posts "database complete".
    if (join)
        queueJoinEvent(join->makePostRemoteEvent(kDatabaseCompleteChannel, kDatabaseCompleteEvent, nullptr, 0));
}

} // namespace game
