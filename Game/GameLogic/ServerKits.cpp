// The server's game logic hands kits over and makes objects for the rest of
// the game: a kit taken or dropped by a soldier (told to every ready
// client), the kit of a player's kit-table entry, and objects made through
// the game server.

#include "Game/GameLogic/ServerGameLogic.h"

#include "Core/StringUtils.h"
#include "Game/Common/IPythonHost.h"
#include "Game/Common/Networkable.h"
#include "Game/Common/ObjectEvents.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ISoldier.h"

namespace game {

using world::IObject;

namespace {

// Yields the low 16 bits of the object's network id, so an id of 0x12345 is sent as 0x2345. An
// object without a networkable gives 0.
int kitsNetworkId(IObject* object)
{
    NetworkableBase* n = networkableOf(object);
    return n ? (n->id & 0xFFFF) : 0;
}

// Takes over the caller's reference: the event is released even when there are no server services
// to send it, so callers pass a fresh event and must not touch it afterwards.
void kitsSendToReadyClients(NetworkEvent* event)
{
    if (IGameServerServices* services = getGameServerServices())
        services->sendEventToReadyClients(event);
    event->release();
}

} // namespace

const std::vector<IObject*>& GameLogic::createObjects(world::IObjectTemplate*, int)
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::vector<IObject*> none;
    return none;
}

void ServerGameLogic::giveKit(IObject* kit, world::IPlayer* player, IObject* soldier)
{
    world::ISoldier* holder = world::asSoldier(soldier);
    if (!kit || !player || !holder)
        return;
    // The soldier takes the kit before clients and scripts hear of it, so script handlers run
    // after the pickup.
    holder->takeKit(kit, player);
    kitsSendToReadyClients(new HandlePickupEvent(player->getIndex(), kitsNetworkId(kit), kitsNetworkId(soldier)));
    world::IItem* item = world::asItem(kit);
    // An item that is not a kit is still taken and announced to clients; only the script event is
    // held back.
    if (item && item->isKit())
        dispatchScriptEvent(GEPickupKit, {ScriptValue::player(player), ScriptValue::object(kit)});
}

void ServerGameLogic::dropKit(IObject* kit, world::IPlayer* player, IObject* soldier)
{
    world::ISoldier* holder = world::asSoldier(soldier);
    if (!kit || !player || !holder)
        return;
    holder->dropKit(kit, player);
    // The kit's id and position are read after the soldier has let go, so the kit object must
    // outlive the drop.
    kitsSendToReadyClients(new HandleDropEvent(player->getIndex(), kitsNetworkId(kit), kitsNetworkId(soldier),
                                               kit->getAbsolutePosition()));
}

bool ServerGameLogic::giveKitFromTable(world::IPlayer* player)
{
    if (!player)
        return false;
    IObject* soldier = player->getDefaultVehicle();
    world::IObjectTemplate* kitTemplate = getKitTemplate(player->getTeam(), player->getKitIndex());
    if (!soldier || !kitTemplate)
        return false;
    IObject* kit = createObject(kitTemplate, soldier->getAbsolutePosition(), math::Vec3());
    world::IItem* item = world::asItem(kit);
    if (!kit || !item || !item->isKit())
        return false;
    giveKit(kit, player, soldier);
    return true;
}

void ServerGameLogic::renewPlayerKit(world::IPlayer* player, int kitIndex)
{
    if (!player)
        return;
    // Only the kit the soldier wears for that kit index of his team is
    // renewed.
    IObject* soldier = player->getDefaultVehicle();
    IObject* worn = world::wornKitOf(soldier);
    world::IObjectTemplate* wornTemplate = worn ? worn->getTemplate() : nullptr;
    const int team = player->getTeam();
    const std::string kitName = getKitTemplateName(team, kitIndex);
    // Names are compared without regard to case. If the soldier wears the kit of index 3 and index
    // 2 is asked for, the names differ and nothing is created.
    if (!wornTemplate || kitName.empty() || !core::equalsNoCase(wornTemplate->getName(), kitName))
        return;
    IGameServer* server = findGameServer();
    world::IObjectTemplate* kitTemplate = getKitTemplate(team, kitIndex);
    if (!server || !kitTemplate)
        return;
    // Built here rather than through createObject because the record also needs the team, which
    // that method does not set. Position and rotation keep the record's defaults.
    ObjectCreationRecord record;
    record.objectTemplate = kitTemplate;
    record.readyClientsOnly = true;
    record.team = team;
    if (IObject* kit = server->createObject(record))
        giveKit(kit, player, soldier);
}

IObject* ServerGameLogic::createObject(world::IObjectTemplate* objectTemplate, const math::Vec3& position,
                                       const math::Vec3& rotation)
{
    IGameServer* server = findGameServer();
    if (!objectTemplate || !server)
        return nullptr;
    ObjectCreationRecord record;
    record.objectTemplate = objectTemplate;
    record.position = position;
    record.rotation = rotation;
    record.readyClientsOnly = true;
    return server->createObject(record);
}

const std::vector<IObject*>& ServerGameLogic::createObjects(world::IObjectTemplate* objectTemplate, int count)
{
    // Forgets the pointers of the previous call without deleting the objects. The returned
    // reference is to this shared member, so a caller must copy the list to keep it past the next
    // call.
    m_createdObjects.clear();
    for (int i = 0; i < count; ++i) {
        // Failed creations are skipped: a count of 3 with one failure returns two entries, and a
        // count of 0 or less returns none.
        if (IObject* object = createObject(objectTemplate, math::Vec3(), math::Vec3()))
            m_createdObjects.push_back(object);
    }
    return m_createdObjects;
}

} // namespace game
