/*
 * Serialises the object, kit and vehicle events and applies them at the receiver. Each write puts
 * the type id first and then the fields; the matching read starts after the type id and must take
 * the same widths in the same order. Events for a client pass their fields to g_gameClient in
 * execute, while the two kit requests run in executeFrom, which also gets the sender's id. An
 * event whose vector arrives unusable is still read to its end, but m_dropped makes execute refuse
 * it.
 */
#include "Game/Common/ObjectEvents.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/IGameLogic.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/ISoldier.h"

#include <cmath>

namespace game {

namespace {

// A vector equal to zero within the float epsilon travels as one 0 bit.
bool objectEventIsZero(const math::Vec3& v)
{
    // Components this small arrive as the default vector's values, so 1e-8 is not preserved. A NaN
    // fails the comparison and therefore counts as present.
    constexpr float kEpsilon = 1.1920929e-7f;
    return std::fabs(v.x) <= kEpsilon && std::fabs(v.y) <= kEpsilon && std::fabs(v.z) <= kEpsilon;
}

// The leading flag tells objectEventReadOptional whether a vector follows, so the two functions
// must change together.
void objectEventWriteOptional(net::BitStream& stream, const math::Vec3& v)
{
    const bool present = !objectEventIsZero(v);
    stream.writeBool(present);
    if (present)
        writeRawVector(stream, v);
}

// False when the vector is present and not finite.
bool objectEventReadOptional(net::BitStream& stream, math::Vec3& v)
{
    // Cleared first, so an absent vector yields the default instead of a value from an earlier
    // read. The short circuit below then takes no bits beyond the flag.
    v = math::Vec3();
    return !stream.readBool() || readRawVector(stream, v);
}

// Does nothing when no game server is found.
void objectEventForceUpdate(int connectionId, int networkId)
{
    if (IGameServerServices* server = findEventGameServer())
        server->forceObjectUpdate(connectionId, networkId);
}

} // namespace

// count keeps its default of 1, which selects the single-object form in write and execute.
CreateObjectEvent::CreateObjectEvent(int templateIdValue, int networkIdValue, int teamValue,
                                     const math::Vec3& positionValue, const math::Vec3& rotationValue)
    : templateId(templateIdValue), networkId(networkIdValue), team(teamValue), position(positionValue),
      rotation(rotationValue)
{
}

// The vectors keep their defaults and are not sent unless count is 1, in which case the event
// travels in the single-object form.
CreateObjectEvent::CreateObjectEvent(int templateIdValue, int networkIdValue, int countValue, int teamValue)
    : templateId(templateIdValue), networkId(networkIdValue), team(teamValue), count(countValue)
{
}

bool CreateObjectEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(templateId), 32);
    writeField(stream, static_cast<std::uint32_t>(networkId), 16);
    // Two bits limit the team to 0 to 3 at the receiver.
    writeField(stream, static_cast<std::uint32_t>(team), 2);
    // The flag chooses between two layouts: an 8-bit count, or two optional vectors. An object
    // with neither position nor rotation thus costs three bits here: the batch flag and two absent
    // flags.
    const bool batch = count != 1;
    stream.writeBool(batch);
    if (batch) {
        writeField(stream, static_cast<std::uint32_t>(count), 8);
    } else {
        objectEventWriteOptional(stream, position);
        objectEventWriteOptional(stream, rotation);
    }
    return finish(stream);
}

bool CreateObjectEvent::read(net::BitStream& stream)
{
    templateId = static_cast<int>(stream.readUInt(32));
    networkId = static_cast<int>(stream.readUInt(16));
    team = static_cast<int>(stream.readUInt(2));
    position = rotation = math::Vec3();
    if (stream.readBool()) {
        count = static_cast<int>(stream.readUInt(8));
        m_dropped = false;
    } else {
        count = 1;
        // Both results are stored before they are combined. Joining the calls with && would skip
        // the rotation's bits after a bad position and leave the stream out of step for what
        // follows.
        const bool positionOk = objectEventReadOptional(stream, position);
        const bool rotationOk = objectEventReadOptional(stream, rotation);
        m_dropped = !positionOk || !rotationOk;
    }
    // A bad vector does not change this result; it is remembered in m_dropped and acted on in
    // execute.
    return finish(stream);
}

void CreateObjectEvent::onDelivered(int& connectionId)
{
    objectEventForceUpdate(connectionId, networkId);
}

bool CreateObjectEvent::execute()
{
    IGameClient* client = g_gameClient;
    if (!client || m_dropped)
        return false;
    if (count == 1)
        return client->createObject(templateId, networkId, position, rotation, team);
    bool ok = true;
    // The call stands before ok in the expression, so one failed object does not stop the rest
    // from being created. Ids wrap at 16 bits: networkId 65534 with count 3 gives 65534, 65535 and
    // 0.
    for (int i = 0; i < count; ++i)
        ok = client->createObject(templateId, (networkId + i) & 0xffff, math::Vec3(), math::Vec3(), team) && ok;
    return ok;
}

bool DestroyObjectEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(networkId), 16);
    stream.writeBool(keep);
    return finish(stream);
}

bool DestroyObjectEvent::read(net::BitStream& stream)
{
    networkId = static_cast<int>(stream.readUInt(16));
    keep = stream.readBool();
    return finish(stream);
}

// False without a client; otherwise the client's own result.
bool DestroyObjectEvent::execute()
{
    IGameClient* client = g_gameClient;
    return client && client->removeObject(networkId, keep);
}

CreateKitEvent::CreateKitEvent(int templateIdValue, int networkIdValue, int unlockIndexValue, const int slotMasks[4],
                               const math::Vec3& positionValue)
    : templateId(templateIdValue), networkId(networkIdValue), position(positionValue), unlockIndex(unlockIndexValue)
{
    // A null array means no mask in all four slots.
    for (int i = 0; i < 4; ++i)
        masks[i] = slotMasks ? slotMasks[i] : -1;
}

CreateKitEvent* CreateKitEvent::forKit(world::IObject* kit, int templateIdValue, int networkIdValue,
                                       const math::Vec3& positionValue)
{
    // These defaults stand when the object is not an item, so the event can still be built. The
    // result is heap-allocated and its destructor is private, so a caller cannot delete it through
    // this type.
    int unlock = -1;
    int slotMasks[4] = {-1, -1, -1, -1};
    if (world::IItem* item = world::asItem(kit))
        item->getKitUnlocks(unlock, slotMasks);
    return new CreateKitEvent(templateIdValue, networkIdValue, unlock, slotMasks, positionValue);
}

bool CreateKitEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(templateId), 32);
    writeField(stream, static_cast<std::uint32_t>(networkId), 16);
    writeRawVector(stream, position);
    writeField(stream, static_cast<std::uint32_t>(unlockIndex), 4);
    // The shift by one lets -1 (none) travel as 0. Eight bits then hold masks from -1 to 254, and
    // read subtracts the one again.
    for (int mask : masks)
        writeField(stream, static_cast<std::uint32_t>(mask + 1), 8);
    return finish(stream);
}

bool CreateKitEvent::read(net::BitStream& stream)
{
    templateId = static_cast<int>(stream.readUInt(32));
    networkId = static_cast<int>(stream.readUInt(16));
    // Reading goes on after a bad position so that the remaining fields are still consumed.
    m_dropped = !readRawVector(stream, position);
    unlockIndex = static_cast<int>(stream.readUInt(4));
    for (int& mask : masks)
        mask = static_cast<int>(stream.readUInt(8)) - 1;
    return finish(stream);
}

void CreateKitEvent::onDelivered(int& connectionId)
{
    objectEventForceUpdate(connectionId, networkId);
}

bool CreateKitEvent::execute()
{
    IGameClient* client = g_gameClient;
    if (!client || m_dropped)
        return false;
    // The client gets a plain record of the fields, with the masks already shifted back to -1 for
    // none.
    KitCreation kit;
    kit.templateId = templateId;
    kit.networkId = networkId;
    kit.position = position;
    kit.unlockIndex = unlockIndex;
    for (int i = 0; i < 4; ++i)
        kit.masks[i] = masks[i];
    return client->createKit(kit);
}

bool EnterVehicleEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(vehicleId), 16);
    // One event serves both directions of the change; the flag is handed to the client unchanged.
    stream.writeBool(enter);
    return finish(stream);
}

bool EnterVehicleEvent::read(net::BitStream& stream)
{
    playerIndex = static_cast<int>(stream.readUInt(8));
    vehicleId = static_cast<int>(stream.readUInt(16));
    enter = stream.readBool();
    return finish(stream);
}

bool EnterVehicleEvent::execute()
{
    IGameClient* client = g_gameClient;
    return client && client->enterVehicle(playerIndex, vehicleId, enter);
}

bool ExitVehicleEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    stream.writeBool(dead);
    return finish(stream);
}

bool ExitVehicleEvent::read(net::BitStream& stream)
{
    playerIndex = static_cast<int>(stream.readUInt(8));
    dead = stream.readBool();
    return finish(stream);
}

bool ExitVehicleEvent::execute()
{
    IGameClient* client = g_gameClient;
    return client && client->exitVehicle(playerIndex, dead);
}

HandlePickupEvent::HandlePickupEvent(int player, int object, int soldier)
    : playerIndex(player), objectId(object), soldierId(soldier)
{
    // The values are taken when the event is built, so later changes to the player do not alter
    // what is sent. Without a player the arrays and the count stay 0, yet the event remains valid
    // to write.
    world::IPlayer* p = findEventPlayer(player);
    if (!p)
        return;
    const int team = p->getTeam();
    const int kit = p->getKitIndex();
    // Kit slot values depend on team, kit and slot; team slot values on team and slot only.
    for (int slot = 0; slot < 4; ++slot) {
        kitSlotValues[slot] = p->getKitSlotValue(team, kit, slot);
        teamSlotValues[slot] = p->getTeamSlotValue(team, slot);
    }
    totalDogtagCount = p->getTotalDogtagCount();
}

bool HandlePickupEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(objectId), 16);
    writeField(stream, static_cast<std::uint32_t>(soldierId), 16);
    // Slot values get 8 bits each, so the receiver sees 0 to 255. With the ids and the 32-bit
    // count, the fields after the type id take 8 + 16 + 16 + 32 + 32 + 32 = 136 bits.
    for (int v : kitSlotValues)
        writeField(stream, static_cast<std::uint32_t>(v), 8);
    for (int v : teamSlotValues)
        writeField(stream, static_cast<std::uint32_t>(v), 8);
    writeField(stream, static_cast<std::uint32_t>(totalDogtagCount), 32);
    return finish(stream);
}

bool HandlePickupEvent::read(net::BitStream& stream)
{
    playerIndex = static_cast<int>(stream.readUInt(8));
    objectId = static_cast<int>(stream.readUInt(16));
    soldierId = static_cast<int>(stream.readUInt(16));
    for (int& v : kitSlotValues)
        v = static_cast<int>(stream.readUInt(8));
    for (int& v : teamSlotValues)
        v = static_cast<int>(stream.readUInt(8));
    totalDogtagCount = static_cast<int>(stream.readUInt(32));
    return finish(stream);
}

// Copies the received values into a record for the client; this side does not look the player up
// again.
bool HandlePickupEvent::execute()
{
    IGameClient* client = g_gameClient;
    if (!client)
        return false;
    PickupRecord pickup;
    pickup.playerIndex = playerIndex;
    pickup.objectId = objectId;
    pickup.soldierId = soldierId;
    for (int i = 0; i < 4; ++i) {
        pickup.kitSlotValues[i] = kitSlotValues[i];
        pickup.teamSlotValues[i] = teamSlotValues[i];
    }
    pickup.totalDogtagCount = totalDogtagCount;
    return client->pickupKit(pickup);
}

bool HandleDropEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(objectId), 16);
    writeField(stream, static_cast<std::uint32_t>(soldierId), 16);
    // The position is sent unconditionally, with no presence flag as in CreateObjectEvent, so read
    // must not expect one.
    writeRawVector(stream, position);
    return finish(stream);
}

bool HandleDropEvent::read(net::BitStream& stream)
{
    playerIndex = static_cast<int>(stream.readUInt(8));
    objectId = static_cast<int>(stream.readUInt(16));
    soldierId = static_cast<int>(stream.readUInt(16));
    m_dropped = !readRawVector(stream, position);
    return finish(stream);
}

// Refuses a drop whose position could not be read, so the client is not given an unusable place
// for the kit.
bool HandleDropEvent::execute()
{
    IGameClient* client = g_gameClient;
    if (!client || m_dropped)
        return false;
    return client->dropKit(playerIndex, objectId, soldierId, position);
}

bool UpdateKitEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(kitIndex + 1), 4);
    return finish(stream);
}

bool UpdateKitEvent::read(net::BitStream& stream)
{
    kitIndex = static_cast<int>(stream.readUInt(4)) - 1;
    return finish(stream);
}

// The event carries no player: the kit is renewed for the sender's id, so a client cannot name
// somebody else.
bool UpdateKitEvent::executeFrom(int playerId)
{
    IGameServerServices* server = findEventGameServer();
    if (!server)
        return false;
    // The server's own events skip this check; any other sender needs a player, and a refusal is
    // logged. For example, a connection that has not yet got a player is turned away here.
    if (playerId != kServerSender && !findSenderPlayer(playerId)) {
        logRefusedEvent(playerId, "a kit request from a connection without a player");
        return false;
    }
    server->renewPlayerKit(kitIndex, playerId);
    return true;
}

SelectKitEvent::SelectKitEvent(int kitIndex, const int slotMasks[4], bool variantFlag) : kit(kitIndex), variant(variantFlag)
{
    // As in CreateKitEvent, a null array gives -1 in all four slots.
    for (int i = 0; i < 4; ++i)
        masks[i] = slotMasks ? slotMasks[i] : -1;
}

bool SelectKitEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // The kit index is sent unshifted, so it covers 0 to 15, unlike UpdateKitEvent, whose shift
    // makes room for -1. Only the masks are shifted here.
    writeField(stream, static_cast<std::uint32_t>(kit), 4);
    for (int mask : masks)
        writeField(stream, static_cast<std::uint32_t>(mask + 1), 8);
    stream.writeBool(variant);
    return finish(stream);
}

bool SelectKitEvent::read(net::BitStream& stream)
{
    kit = static_cast<int>(stream.readUInt(4));
    for (int& mask : masks)
        mask = static_cast<int>(stream.readUInt(8)) - 1;
    variant = stream.readBool();
    return finish(stream);
}

bool SelectKitEvent::executeFrom(int playerId)
{
    IGameLogic* logic = g_gameLogic;
    world::IPlayer* player = findEventPlayer(playerId);
    // Checked before logic and player, so a connection without a player is logged even when there
    // is no game logic to serve it.
    if (playerId != kServerSender && !findSenderPlayer(playerId)) {
        logRefusedEvent(playerId, "a kit selection from a connection without a player");
        return false;
    }
    if (!logic || !player)
        return false;
    // The variant flag is set first, so it is already in place on the player when the selection
    // runs.
    player->setKitVariantFlag(variant);
    logic->selectPlayerKit(playerId, kit, masks);
    return true;
}

} // namespace game
