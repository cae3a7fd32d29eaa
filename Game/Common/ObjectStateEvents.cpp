/*
 * Packs small network events about changed world objects into a bit stream and applies them on
 * arrival. write puts the type id first and then the fields at fixed bit widths; read takes the
 * same fields in the same order but starts behind the type id, so a change to one must be mirrored
 * in the other. execute looks objects up by their 16-bit id and passes the change to a manager, a
 * handler or the object itself, doing nothing when that is absent. The firing and beacon events
 * also have executeFrom, which works through the server's lookups; the beacon's version checks the
 * sender's rights before it changes a squad.
 */
#include "Game/Common/ObjectStateEvents.h"

#include "Game/Common/GameEventSupport.h"
#include "Game/Common/IAmbientEffectAreas.h"
#include "Game/Common/IGameClient.h"
#include "Game/Common/ISiloList.h"
#include "Game/Common/IStuckProjectileRegistry.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/ISpawnManager.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IGameServer.h"
#include "Game/Common/IProjectile.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectUtils.h"

#include <algorithm>
#include <cmath>

namespace game {

// Null means that nobody is listening. AutoControllerFireEvent::execute tests it before the call,
// so it may be unset between events.
RemoteFireStateHandler g_remoteFireStateHandler = nullptr;

IStuckProjectileRegistry* g_stuckProjectileRegistry = nullptr;
ISiloList* g_siloList = nullptr;

namespace {

// What a received stick transformation may hold: rotation rows of about
// unit length and positions inside any world.
constexpr float kStuckMinRowLength = 0.01f;
constexpr float kStuckMaxRowLength = 100.0f;
constexpr float kStuckMaxCoordinate = 1.0e7f;

// Id 0 stands for no object and is answered without a lookup, and a missing network manager gives
// null too, so callers have a single null case to handle. The cast keeps the low 16 bits: 65541
// would look up object 5.
world::IObject* objectStateFind(int networkId)
{
    NetworkManager* network = g_networkManager;
    return network && networkId != 0 ? network->findObject(static_cast<std::uint16_t>(networkId)) : nullptr;
}

// Accepts null, so the result of objectStateFind can be passed straight in.
world::IPlayerControlObject* objectStateControlOf(world::IObject* object)
{
    return object ? static_cast<world::IPlayerControlObject*>(object->queryInterface(world::kIdPlayerControlObject))
                  : nullptr;
}

} // namespace

// ----------------------------------------------------- StickyProjectileEvent

StickyProjectileEvent::StickyProjectileEvent(int projectile, int carrier, int treeIndex, int attachPoint, int owner,
                                             const math::Mat4& transformation)
    : projectileId(projectile & 0xFFFF), carrierId(carrier & 0xFFFF), indexInTree(treeIndex & 0xFF),
      attachmentPoint(attachPoint & 0xFF), ownerIndex(owner & 0xFF), transform(transformation)
{
}

bool StickyProjectileEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(projectileId), 16);
    writeField(stream, static_cast<std::uint32_t>(carrierId), 16);
    // read tests the same carrier id to learn whether these 16 bits follow. If the two conditions
    // differed, the owner and the transformation would be read 16 bits out of place.
    if (carrierId != 0) {
        writeField(stream, static_cast<std::uint32_t>(indexInTree), 8);
        writeField(stream, static_cast<std::uint32_t>(attachmentPoint), 8);
    }
    writeField(stream, static_cast<std::uint32_t>(ownerIndex), 8);
    // Third row, first, second, then the position.
    for (int row : {2, 0, 1, 3})
        writeRawVector(stream, transform.getRow(row));
    return finish(stream);
}

// Decodes into locals and copies them to the fields only once the checks have passed, so a refused
// event keeps its old contents. A projectile id of 0 is noted at once, but the rest of the message
// is still consumed before the refusal.
bool StickyProjectileEvent::read(net::BitStream& stream)
{
    const int projectile = static_cast<int>(stream.readUInt(16));
    const int carrier = static_cast<int>(stream.readUInt(16));
    int treeIndex = 0;
    int point = 0;
    if (carrier != 0) {
        treeIndex = static_cast<int>(stream.readUInt(8));
        point = static_cast<int>(stream.readUInt(8));
    }
    const int owner = static_cast<int>(stream.readUInt(8));
    math::Mat4 received;
    bool usable = projectile != 0;
    for (int row : {2, 0, 1, 3}) {
        math::Vec3 v;
        // The read stands left of the && so that it runs even after an earlier row failed. The
        // other way round, one bad row would leave the later ones in the stream.
        usable = readRawVector(stream, v) && usable;
        // The sender's rows are of unit length. One of no length would leave
        // the projectile without an orientation (and an inverse); huge
        // scales or coordinates would overflow once combined with a parent.
        const float extent = row == 3 ? std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}) : v.length();
        // Written as a negated "in range" so that a row length of NaN, which fails both
        // comparisons, is refused as well. A row (0, 0, 2) has length 2 and passes, (0, 0, 0)
        // falls below 0.01, and a position (0, 2e7, 0) exceeds 1e7.
        if (row == 3 ? !(extent <= kStuckMaxCoordinate) : !(extent >= kStuckMinRowLength && extent <= kStuckMaxRowLength))
            usable = false;
        received.setRow(row, v);
    }
    // finish is called first, so it also runs for a transformation already found unusable.
    if (!finish(stream) || !usable)
        return false;
    // The fourth column is (0, 0, 0, 1).
    received.m[3] = received.m[7] = received.m[11] = 0.0f;
    received.m[15] = 1.0f;
    projectileId = projectile;
    carrierId = carrier;
    indexInTree = treeIndex;
    attachmentPoint = point;
    ownerIndex = owner;
    transform = received;
    return true;
}

bool StickyProjectileEvent::execute()
{
    world::IObject* object = objectStateFind(projectileId);
    auto* projectile = object ? static_cast<IProjectile*>(object->queryInterface(kIdProjectile)) : nullptr;
    // An id unknown here, or an object that is no projectile, ends the event with true: there is
    // nothing to do, which does not count as a failure.
    if (!projectile)
        return true;
    if (carrierId == 0) {
        projectile->stickInPlace(transform);
        return true;
    }
    // An unknown carrier passes through findStuckPart as null, and then both the walk up the
    // parents and the sticking are skipped.
    world::IObject* part = findStuckPart(objectStateFind(carrierId), indexInTree);
    // Never a parent inside the projectile's own tree.
    for (world::IObject* up = part; up; up = up->getParent())
        if (up == object)
            return true;
    // Reached only if the walk did not meet the projectile. A part below the projectile itself
    // would make the chain of parents circular.
    if (part)
        projectile->stickToObject(part, transform);
    return true;
}

// The counterpart of findStuckPart. Counting starts at 1 so that 0 is free to mean the carrier
// itself; 0 is also the answer for a null argument or a part that is not found, and findStuckPart
// then yields the carrier.
int stuckPartIndex(world::IObject* carrier, world::IObject* part)
{
    int counter = 1;
    if (carrier && part && part != carrier &&
        world::ObjectUtils::getTemplateClassIndex(carrier, part, kClassIdRotationalBundleTemplate, counter))
        return counter;
    return 0;
}

// Must start at the same 1 and count the same template class as stuckPartIndex, or an index would
// name a different part on the two sides. An index of 0 or less gives the carrier back, and a null
// carrier gives null.
world::IObject* findStuckPart(world::IObject* carrier, int index)
{
    if (!carrier || index <= 0)
        return carrier;
    int counter = 1;
    return world::ObjectUtils::findByTemplateClassIndex(carrier, index, kClassIdRotationalBundleTemplate, counter);
}

// ---------------------------------------------------- AmbientEffectAreaEvent

bool AmbientEffectAreaEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(areaId), 16);
    writeField(stream, static_cast<std::uint32_t>(kind), 8);
    writeField(stream, static_cast<std::uint32_t>(objectId), 16);
    writeRawVector(stream, position);
    return finish(stream);
}

// Unlike the sticky event, this one fills its fields while decoding, so after a false return they
// may already be overwritten and the event should be dropped.
bool AmbientEffectAreaEvent::read(net::BitStream& stream)
{
    areaId = static_cast<int>(stream.readUInt(16));
    kind = static_cast<int>(stream.readUInt(8));
    objectId = static_cast<int>(stream.readUInt(16));
    readRawVector(stream, position);
    return finish(stream);
}

bool AmbientEffectAreaEvent::execute()
{
    // Without a game client the areas are not even asked for. With one, the effect is requested
    // even if the object id is 0 or unknown; the object passed on is then null.
    IAmbientEffectAreas* areas = g_gameClient ? getAmbientEffectAreas() : nullptr;
    if (areas)
        areas->playReceivedEffect(areaId, kind, objectStateFind(objectId), position);
    return true;
}

// -------------------------------------------------------- ChangePcoTeamEvent

bool ChangePcoTeamEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(objectId), 16);
    // Two bits hold the values 0 to 3; a higher team number would need a wider field here and in
    // read.
    writeField(stream, static_cast<std::uint32_t>(team), 2);
    return finish(stream);
}

bool ChangePcoTeamEvent::read(net::BitStream& stream)
{
    objectId = static_cast<int>(stream.readUInt(16));
    team = static_cast<int>(stream.readUInt(2));
    return finish(stream);
}

bool ChangePcoTeamEvent::execute()
{
    if (world::IPlayerControlObject* control = objectStateControlOf(objectStateFind(objectId)))
        control->setTeam(team);
    return true;
}

// ----------------------------------------------- Create/RemoveSpawnGroupEvent

namespace {

// A client with a spawn manager: only there do the group events apply.
ISpawnManager* objectStateClientSpawnManager()
{
    return g_gameClient ? g_spawnManager : nullptr;
}

} // namespace

bool CreateSpawnGroupEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(groupId), 8);
    // Four bits, 0 to 15, where ChangePcoTeamEvent uses two; the widths are separate and each must
    // match its own read.
    writeField(stream, static_cast<std::uint32_t>(team), 4);
    for (bool flag : flags)
        stream.writeBool(flag);
    // Both coordinates travel as whole numbers from 0 to 255 and reach the spawn manager unscaled,
    // so turning them into world positions is not done here.
    writeField(stream, static_cast<std::uint32_t>(positionX), 8);
    writeField(stream, static_cast<std::uint32_t>(positionZ), 8);
    writeField(stream, static_cast<std::uint32_t>(networkId), 16);
    return finish(stream);
}

bool CreateSpawnGroupEvent::read(net::BitStream& stream)
{
    groupId = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(4));
    for (bool& flag : flags)
        flag = stream.readBool();
    positionX = static_cast<int>(stream.readUInt(8));
    positionZ = static_cast<int>(stream.readUInt(8));
    networkId = static_cast<int>(stream.readUInt(16));
    return finish(stream);
}

bool CreateSpawnGroupEvent::execute()
{
    if (ISpawnManager* spawns = objectStateClientSpawnManager())
        spawns->createGroupFromServer(groupId, team, flags, positionX, positionZ, networkId);
    return true;
}

bool RemoveSpawnGroupEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(groupId), 8);
    writeField(stream, static_cast<std::uint32_t>(networkId), 16);
    return finish(stream);
}

bool RemoveSpawnGroupEvent::read(net::BitStream& stream)
{
    groupId = static_cast<int>(stream.readUInt(8));
    networkId = static_cast<int>(stream.readUInt(16));
    return finish(stream);
}

bool RemoveSpawnGroupEvent::execute()
{
    // The group id alone selects what is removed; the network id is carried in the message but not
    // passed on.
    if (ISpawnManager* spawns = objectStateClientSpawnManager())
        spawns->removeGroupFromServer(groupId);
    return true;
}

// --------------------------------------------------- AutoControllerFireEvent

bool AutoControllerFireEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(objectId), 16);
    stream.writeBool(stop);
    // A stop message ends after this flag, otherwise four more bits follow. The flag has to come
    // first, since read relies on it to know which form it has.
    if (!stop) {
        for (bool f : fire)
            stream.writeBool(f);
        stream.writeBool(notify);
    }
    return finish(stream);
}

bool AutoControllerFireEvent::read(net::BitStream& stream)
{
    objectId = static_cast<int>(stream.readUInt(16));
    stop = stream.readBool();
    // A stop message carries none of these four, so without the reset an event object used twice
    // would keep the flags of its earlier message.
    fire[0] = fire[1] = fire[2] = notify = false;
    if (!stop) {
        for (bool& f : fire)
            f = stream.readBool();
        notify = stream.readBool();
    }
    return finish(stream);
}

namespace {

// Notice 66 (firing) or 67 (stopped firing) for the local player of the
// object's team.
void autoControllerNotify(AutoControllerFireEvent& event, world::IObject* object)
{
    // A stop message posts nothing. Notice 67 comes from a message with stop false, notify true
    // and the three fire flags clear.
    if (event.stop || !event.notify)
        return;
    world::IPlayerControlObject* control = objectStateControlOf(object);
    world::IPlayer* local = findLocalPlayer();
    if (!control || !local)
        return;
    // One flag is enough: {false, true, false} counts as firing and gives 66. The team comparison
    // below applies to that case alone.
    const bool firing = event.fire[0] || event.fire[1] || event.fire[2];
    if (firing && local->getTeam() != control->getTeam())
        return;
    int id = event.objectId;
    postLocalNotice(2, firing ? 66 : 67, &id);
}

} // namespace

bool AutoControllerFireEvent::execute()
{
    world::IObject* object = objectStateFind(objectId);
    // Drops unknown objects and those without a player control interface, so the handler is not
    // called with null.
    if (!objectStateControlOf(object))
        return true;
    // The weapons keep firing as the vehicle's owner fires them.
    if (g_remoteFireStateHandler)
        g_remoteFireStateHandler(object, !stop && fire[0], !stop && fire[1], !stop && fire[2]);
    autoControllerNotify(*this, object);
    return true;
}

// Finds the object through the game server instead of the network manager and leaves the fire
// state handler alone; what remains is the notice for a local player. A missing server or object
// ends up as null, which autoControllerNotify ignores.
bool AutoControllerFireEvent::executeFrom(int)
{
    IGameServer* game = findGameServer();
    world::IObject* object = game && objectId != 0 ? game->findObject(objectId) : nullptr;
    autoControllerNotify(*this, object);
    return true;
}

// ------------------------------------------------------------ SetBeaconEvent

bool SetBeaconEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    stream.writeBool(on);
    // The order in the stream is player, squad, team, while the constructor and setSquadBeacon
    // take player, team, squad. They are plain integers of equal width, so the compiler would not
    // notice a swap.
    writeField(stream, static_cast<std::uint32_t>(playerIndex), 8);
    writeField(stream, static_cast<std::uint32_t>(squadId), 8);
    writeField(stream, static_cast<std::uint32_t>(team), 8);
    if (on)
        writeRawVector(stream, position);
    return finish(stream);
}

bool SetBeaconEvent::read(net::BitStream& stream)
{
    on = stream.readBool();
    playerIndex = static_cast<int>(stream.readUInt(8));
    squadId = static_cast<int>(stream.readUInt(8));
    team = static_cast<int>(stream.readUInt(8));
    // An "off" message has no position. Setting zero keeps a stale value, perhaps not finite, from
    // failing the checks in execute and executeFrom.
    position = math::Vec3();
    if (on)
        readRawVector(stream, position);
    return finish(stream);
}

bool SetBeaconEvent::execute()
{
    ISquadManager* squads = g_squadManager;
    // Takes the player, team and squad as received. The last argument tells the two paths apart:
    // true here, false in executeFrom.
    if (squads && math::isFiniteVector(position))
        squads->setSquadBeacon(on, playerIndex, team, squadId, position, true);
    return true;
}

// False refuses the message, true means it was handled or there was nothing to do. The checks come
// before the first change to the squad, so a refusal leaves its beacon and spawn point as they
// were.
bool SetBeaconEvent::executeFrom(int playerId)
{
    ISquadManager* squads = findEventSquadManager();
    if (!squads)
        return true;
    if (!math::isFiniteVector(position)) {
        if (playerId != kServerSender)
            logRefusedEvent(playerId, "a squad beacon at a position that is not finite");
        return false;
    }
    int player = playerIndex, ownTeam = team, squad = squadId;
    // For the server's own events the values in the message stand. For a player, the index and
    // team are replaced by the sender's own, whatever the message claims.
    if (playerId != kServerSender) {
        world::IPlayer* p = findSenderPlayerOrRefuse(playerId, "a squad beacon");
        if (!p)
            return false;
        // Only for the sender, as the leader of his own squad.
        player = playerId;
        ownTeam = p->getTeam();
        // If player 7 is in squad 3 of team 1, the message must name squad 3 and getSquadLeader(1,
        // 3) must return 7. Ids of 0 or less are turned away first, so two matching zeros do not
        // pass as membership.
        if (squadId <= 0 || p->getSquadId() != squadId || squads->getSquadLeader(ownTeam, squadId) != playerId) {
            logRefusedEvent(playerId, "a squad beacon from a player who does not lead the squad");
            return false;
        }
        squad = squadId;
    }
    world::IPlayer* named = findEventPlayer(player);
    // Not a refusal: the event ends with true and the beacon stays unchanged.
    if (!named || !named->getDefaultVehicle())
        return true;
    // Handing the beacon items between the soldier and the squad's beacon
    // belongs to the beacon objects; the spawn point is the squad's.
    if (on)
        squads->createLeaderSpawnPoint(player);
    // Runs for both on and off, and when switching on it follows the creation of the spawn point.
    squads->setSquadBeacon(on, player, ownTeam, squad, position, false);
    return true;
}

// --------------------------------------------------------- ReloadUpdateEvent

bool ReloadUpdateEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(objectId), 16);
    // All 32 bits are sent, so a negative value survives the unsigned cast: -1 travels as
    // 0xFFFFFFFF and is read back as -1.
    writeField(stream, static_cast<std::uint32_t>(value), 32);
    return finish(stream);
}

bool ReloadUpdateEvent::read(net::BitStream& stream)
{
    objectId = static_cast<int>(stream.readUInt(16));
    value = static_cast<int>(stream.readUInt(32));
    return finish(stream);
}

} // namespace game
