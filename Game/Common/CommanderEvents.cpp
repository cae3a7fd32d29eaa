/*
 * Carries the commander's orders and related game events over the network and acts on them. Each
 * event writes its type id and then its fields, and reads those fields back in the same order and
 * widths. On arrival, executeFrom checks the sender and the values before it touches the game,
 * then hands the order to a manager, posts a notice or relays a copy to the clients; execute
 * handles the events that carry results to a client. Where a manager is absent, an order that
 * passed its checks usually still counts as executed and simply has no effect.
 */
#include "Game/Common/CommanderEvents.h"

#include "Game/Common/AIEvents.h"
#include "Core/SimulationClock.h"
#include "Game/Common/RoundEventSupport.h"
#include "Game/Common/ISupplyDropManager.h"
#include "Game/Common/ISquadManager.h"
#include "Game/Common/IStrikeControllers.h"
#include "Game/Common/ITitanManager.h"
#include "Game/Common/IGameServer.h"
#include "IO/Network/BitStream.h"
#include "Scene/Object/IObject.h"
#include "Scene/Object/IObjectTemplate.h"
#include "Scene/Object/IPlayer.h"
#include "Scene/Object/IPlayerManager.h"
#include "Scene/Object/ObjectFlags.h"

#include <bit>
#include <cmath>
#include <vector>

namespace game {

// While this is null, supply drop orders are accepted without effect.
ISupplyDropManager* g_supplyDropManager = nullptr;

namespace {

bool commanderFinite(float v)
{
    return std::isfinite(v);
}

// One infinite or NaN component is enough to reject the whole vector.
bool commanderFinite(const math::Vec3& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The object of a network id, or null.
world::IObject* findCommanderObject(int networkId)
{
    IGameServer* game = findGameServer();
    // Id 0 stands for no object and is never looked up; without a game server the result is null
    // as well.
    return game && networkId != 0 ? game->findObject(networkId) : nullptr;
}

// An order only the commander may give: from a client the sender must
// exist, command and name his own team (team, when given, is checked and
// then set to it). The server's own orders (255) pass as they are.
bool commanderMayOrder(int playerId, NetworkEvent& event, int* team)
{
    // The server's own orders skip every test below, including the team comparison, so callers
    // that depend on a valid team must still check it.
    if (playerId == kServerSender)
        return true;
    world::IPlayer* player = findSenderPlayer(playerId, event);
    if (!player)
        return false;
    if (!player->isCommander()) {
        reportRefusedEvent(playerId, event, "the sender is not a commander");
        return false;
    }
    // This only compares. Once it passes, the event's team equals the player's, so callers can go
    // on using their own field. Events that carry no team pass null and skip the test.
    if (team && *team != player->getTeam()) {
        reportRefusedEvent(playerId, event, "the order names another team");
        return false;
    }
    return true;
}

// A 32-bit field that holds a byte.
std::uint32_t readByteIn32(net::BitStream& stream)
{
    // All 32 bits are consumed so that the next field starts at the right place, but only the low
    // byte counts: 0x0102 reads as 2.
    return stream.readUInt(32) & 0xFF;
}

// Three raw floats; whether they are finite is the executor's test.
math::Vec3 readVec3Raw(net::BitStream& stream)
{
    math::Vec3 v;
    readRawVector(stream, v);
    return v;
}

// Shifting fixes the byte order whatever the machine's own order is: 0x12345678 is stored as 78 56
// 34 12. The caller provides four writable bytes.
void putLittleEndian(std::uint8_t* out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

} // namespace

// ------------------------------------------------------------- SpottedEvent

SpottedEvent::SpottedEvent(int firstObjectId, int requestingObjectId, float firstValue, float secondValue, int team,
                           int thirdValue, int noticeId)
    : m_firstObjectId(firstObjectId & 0xFFFF), m_requestingObjectId(requestingObjectId & 0xFFFF),
      m_firstValue(firstValue), m_secondValue(secondValue), m_team(team & 0xFF), m_thirdValue(thirdValue),
      m_noticeId(noticeId)
{
}

// Any player may report a spotting, not just a commander, so the rank test of commanderMayOrder is
// not used here. The AI is told first, then each player on the team gets a notice.
bool SpottedEvent::executeFrom(int playerId)
{
    if (playerId != kServerSender) {
        world::IPlayer* player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        if (!commanderFinite(m_firstValue) || !commanderFinite(m_secondValue)) {
            reportRefusedEvent(playerId, *this, "a value that is not a finite number");
            return false;
        }
        // The team sent by a client is replaced by the sender's real team rather than compared
        // with it, so a client's report reaches his own side only. The server's own event keeps
        // the team it was built with.
        m_team = player->getTeam() & 0xFF;
    }
    // The AI side learns of the spotting while the AI library runs.
    if (world::IObject* named = findCommanderObject(m_firstObjectId)) {
        // The record lives on the stack and its address is what gets posted, so it is valid only
        // for the duration of the call.
        ai::AIObjectSpottedRecord record{aiObjectOf(named), static_cast<std::uint8_t>(m_team)};
        // An object without an AI extension has nothing to report to the AI, but the players are
        // still notified below.
        if (record.object)
            postAIEvent(ai::AIEObjectSpotted, &record);
    }
    IGameServerServices* services = getGameServerServices();
    // The AI may already have been told by now, so missing services end the work without turning
    // it into a failure.
    if (!services || !world::g_playerManager)
        return true;
    // The spotted record: six 32-bit fields, little-endian.
    std::uint8_t record[24];
    // The six fields sit at offsets 0, 4, 8, 12, 16 and 20, filling the 24 bytes exactly. The ids
    // and the team are widened from their narrower stream fields, and the two floats keep their
    // bit patterns, so 1.0 is stored as 00 00 80 3F.
    putLittleEndian(record, static_cast<std::uint32_t>(m_firstObjectId));
    putLittleEndian(record + 4, static_cast<std::uint32_t>(m_requestingObjectId));
    putLittleEndian(record + 8, std::bit_cast<std::uint32_t>(m_firstValue));
    putLittleEndian(record + 12, std::bit_cast<std::uint32_t>(m_secondValue));
    putLittleEndian(record + 16, static_cast<std::uint32_t>(m_team));
    putLittleEndian(record + 20, static_cast<std::uint32_t>(m_thirdValue));
    // The loop runs over its own copy of the list, so a change to the manager's list while notices
    // go out cannot disturb it.
    const std::vector<world::IPlayer*> players = world::g_playerManager->getPlayers();
    for (world::IPlayer* p : players)
        if (p && p->getTeam() == m_team)
            sendRemoteNotice(*services, p->getIndex(), 2, m_noticeId, record, sizeof record, false);
    return true;
}

bool SpottedEvent::write(net::BitStream& stream)
{
    // The type id goes out first, yet read does not take it: it must already be consumed when read
    // starts. The same holds for the other events here.
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_firstObjectId), 16);
    writeField(stream, static_cast<std::uint32_t>(m_requestingObjectId), 16);
    writeRawFloat(stream, m_firstValue);
    writeRawFloat(stream, m_secondValue);
    writeField(stream, static_cast<std::uint32_t>(m_team), 8);
    writeField(stream, static_cast<std::uint32_t>(m_thirdValue), 32);
    writeField(stream, static_cast<std::uint32_t>(m_noticeId), 32);
    return finish(stream);
}

bool SpottedEvent::read(net::BitStream& stream)
{
    m_firstObjectId = static_cast<int>(stream.readUInt(16));
    m_requestingObjectId = static_cast<int>(stream.readUInt(16));
    m_firstValue = readRawFloat(stream);
    m_secondValue = readRawFloat(stream);
    m_team = static_cast<int>(stream.readUInt(8));
    // Sent as unsigned bits and cast back, so a negative value survives the trip: -1 travels as
    // 0xFFFFFFFF and returns as -1.
    m_thirdValue = static_cast<int>(stream.readUInt(32));
    m_noticeId = static_cast<int>(stream.readUInt(32));
    return finish(stream);
}

// ----------------------------------------------------------- ArtilleryEvent

ArtilleryEvent::ArtilleryEvent(int mode, int team, float x, float z, int strikeKind, int gunObjectId,
                               std::uint32_t shotValue)
    : m_mode(mode & 3), m_team(team & 0xFF), m_x(x), m_z(z), m_strikeKind(strikeKind),
      m_gunObjectId(gunObjectId & 0xFFFF), m_shotValue(shotValue)
{
}

bool ArtilleryEvent::execute()
{
    // Mode 2 tells a client about a shot and mode 1 is an order to the server, so each mode is
    // accepted by one of the two execute methods and refused by the other. Modes 0 and 3 fit the
    // two bits but are refused by both.
    if (m_mode != 2)
        return false;
    // The gun's first controlled weapon fires the client's copy of the
    // server's shell where the client has weapons (none on this program).
    return true;
}

bool ArtilleryEvent::executeFrom(int playerId)
{
    if (m_mode != 1)
        return false;
    // Rank and team are tested before the target, so a sender who may not give orders is refused
    // for that reason whatever position he sent.
    if (!commanderMayOrder(playerId, *this, &m_team))
        return false;
    if (!commanderFinite(m_x) || !commanderFinite(m_z)) {
        // A bad target is refused from the server too, but reported only when a client sent it.
        if (playerId != kServerSender)
            reportRefusedEvent(playerId, *this, "a target that is not a finite position");
        return false;
    }
    if (!g_strikeControllers)
        return true;
    // The strike kind only chooses between two lists: kSecondListKind selects the second and any
    // other value the first, so an unknown kind from the stream still maps to a list.
    IStrikeController* artillery = g_strikeControllers->getStrikeController(m_team, m_strikeKind == kSecondListKind);
    if (!artillery)
        return true;
    // The controller is asked before it fires. A refused target is reported to the player through
    // the controller, and the event still counts as executed because the order itself was valid.
    if (artillery->acceptsTarget(m_x, m_z))
        artillery->fire(m_x, m_z, playerId);
    else
        artillery->reportRefusal(playerId);
    return true;
}

bool ArtilleryEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_mode), 2);
    writeField(stream, static_cast<std::uint32_t>(m_team), 32);
    writeRawFloat(stream, m_x);
    writeRawFloat(stream, m_z);
    // The mode was written first because it decides what follows the position: a strike kind for
    // an order, a gun id and shot value for a shot, and nothing more for modes 0 and 3.
    if (m_mode == 1) {
        writeField(stream, static_cast<std::uint32_t>(m_strikeKind), 32);
    } else if (m_mode == 2) {
        writeField(stream, static_cast<std::uint32_t>(m_gunObjectId), 16);
        writeField(stream, m_shotValue, 32);
    }
    return finish(stream);
}

bool ArtilleryEvent::read(net::BitStream& stream)
{
    m_mode = static_cast<int>(stream.readUInt(2));
    // The team takes 32 bits on the stream but is cut to a byte, as the constructor does, so both
    // ends hold a value from 0 to 255.
    m_team = static_cast<int>(readByteIn32(stream));
    m_x = readRawFloat(stream);
    m_z = readRawFloat(stream);
    if (m_mode == 1) {
        m_strikeKind = static_cast<int>(stream.readUInt(32));
    } else if (m_mode == 2) {
        m_gunObjectId = static_cast<int>(stream.readUInt(16));
        m_shotValue = stream.readUInt(32);
    }
    return finish(stream);
}

// --------------------------------------------------------------- TitanEvent

TitanEvent::TitanEvent(int mode, int team, float x, float z, int titanObjectId)
    : m_mode(mode & 3), m_team(team & 0xFF), m_x(x), m_z(z), m_titanObjectId(titanObjectId & 0xFFFF)
{
}

bool TitanEvent::execute()
{
    // Looks the titan object up; nothing else.
    return m_mode == 2;
}

bool TitanEvent::executeFrom(int playerId)
{
    // Only the order form is carried out here; mode 2 belongs to execute.
    if (m_mode != 1)
        return false;
    if (!commanderMayOrder(playerId, *this, &m_team))
        return false;
    if (!commanderFinite(m_x) || !commanderFinite(m_z)) {
        if (playerId != kServerSender)
            reportRefusedEvent(playerId, *this, "a target that is not a finite position");
        return false;
    }
    // A client's team already matched his own, but the server's orders were not tested, so the
    // range is checked here before a titan is looked up.
    if ((m_team != 1 && m_team != 2) || !g_titanManager)
        return true;
    ITitanPhysicsSync* titan = g_titanManager->getTitan(m_team);
    if (!titan)
        return true;
    // The target is stamped with a tick kOrderLeadTicks ahead of the current one instead of the
    // current tick itself.
    titan->setMoveTarget(core::getTick() + kOrderLeadTicks, m_x, m_z);
    // Zeroed up front, so any byte that fillState leaves alone goes out as 0 and not as stray
    // stack contents.
    std::uint8_t record[36] = {};
    IGameServerServices* services = getGameServerServices();
    // The state is taken after the new target is set. If services are missing or fillState returns
    // false, the titan keeps its new target and just no notice goes out.
    if (services && titan->fillState(record))
        sendRemoteNoticeToReadyClients(*services, 9, 0, record, sizeof record);
    return true;
}

bool TitanEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_mode), 2);
    writeField(stream, static_cast<std::uint32_t>(m_team), 32);
    // Unlike the artillery event, the position belongs to mode 1 alone; mode 2 carries only the
    // object id. The read below must branch in the same way or the fields would shift.
    if (m_mode == 1) {
        writeRawFloat(stream, m_x);
        writeRawFloat(stream, m_z);
    } else if (m_mode == 2) {
        writeField(stream, static_cast<std::uint32_t>(m_titanObjectId), 16);
    }
    return finish(stream);
}

bool TitanEvent::read(net::BitStream& stream)
{
    m_mode = static_cast<int>(stream.readUInt(2));
    m_team = static_cast<int>(readByteIn32(stream));
    if (m_mode == 1) {
        m_x = readRawFloat(stream);
        m_z = readRawFloat(stream);
    } else if (m_mode == 2) {
        m_titanObjectId = static_cast<int>(stream.readUInt(16));
    }
    return finish(stream);
}

// -------------------------------------------------------- CommanderCamEvent

bool CommanderCamEvent::executeFrom(int playerId)
{
    if (!getGameServerServices())
        return false;
    world::IPlayer* player = nullptr;
    // Both 255 and -1 stand for the player on this machine, who is looked up locally; other ids
    // must resolve to a sender.
    if (playerId == kServerSender || playerId == -1) {
        player = findLocalPlayer();
    } else {
        player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        if (!commanderFinite(m_position)) {
            reportRefusedEvent(playerId, *this, "a position that is not finite");
            return false;
        }
    }
    // A sender who is not a commander is ignored here without a report, and the event still counts
    // as executed. This is milder than commanderMayOrder, which refuses and reports.
    if (!player || !player->isCommander() || !g_squadManager)
        return true;
    world::IObject* camera = g_squadManager->getOverheadCamera(player->getTeam());
    world::IObjectTemplate* t = camera ? camera->getTemplate() : nullptr;
    // The camera moves only if its template really is an overhead camera template, so another kind
    // of object returned for the team is left where it is.
    if (t && t->castToClass(world::kClassIdOverheadCameraTemplate))
        camera->setAbsolutePosition(m_position);
    return true;
}

bool CommanderCamEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeRawVector(stream, m_position);
    return finish(stream);
}

bool CommanderCamEvent::read(net::BitStream& stream)
{
    // The vector is read as raw floats and may hold NaN, which is why executeFrom tests a client's
    // position before using it.
    m_position = readVec3Raw(stream);
    return finish(stream);
}

// ---------------------------------------------------------- SupplyDropEvent

bool SupplyDropEvent::executeFrom(int playerId)
{
    // For a client the team is his own once this passes, so the drop requested below cannot be for
    // the other side.
    if (!commanderMayOrder(playerId, *this, &m_team))
        return false;
    if (!commanderFinite(m_x) || !commanderFinite(m_z)) {
        if (playerId != kServerSender)
            reportRefusedEvent(playerId, *this, "a drop point that is not finite");
        return false;
    }
    // Only the ground coordinates x and z are passed on; the event carries no height.
    if (g_supplyDropManager)
        g_supplyDropManager->requestSupplyDrop(m_team, m_x, m_z);
    return true;
}

bool SupplyDropEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_team), 32);
    // Written without any range check, since the receiving executeFrom is where the values are
    // tested.
    writeRawFloat(stream, m_x);
    writeRawFloat(stream, m_z);
    return finish(stream);
}

bool SupplyDropEvent::read(net::BitStream& stream)
{
    m_team = static_cast<int>(readByteIn32(stream));
    m_x = readRawFloat(stream);
    m_z = readRawFloat(stream);
    return finish(stream);
}

// --------------------------------------------------------- MissileInitEvent

bool MissileInitEvent::execute()
{
    // The missile's projectile and the launching firearm take the launch
    // data where the client has weapons (none on this program).
    return true;
}

bool MissileInitEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_missileId), 16);
    writeField(stream, static_cast<std::uint32_t>(m_playerIndex), 8);
    // Four bits leave room for weapon indices 0 to 15, and the player index before it has room for
    // 0 to 255.
    writeField(stream, static_cast<std::uint32_t>(m_weaponIndex), 4);
    stream.writeBool(m_fromDefaultVehicle);
    return finish(stream);
}

bool MissileInitEvent::read(net::BitStream& stream)
{
    m_missileId = static_cast<int>(stream.readUInt(16));
    m_playerIndex = static_cast<int>(stream.readUInt(8));
    m_weaponIndex = static_cast<int>(stream.readUInt(4));
    m_fromDefaultVehicle = stream.readBool();
    return finish(stream);
}

// ----------------------------------------------------------------- UAVEvent

bool UAVEvent::executeFrom(int playerId)
{
    if (!commanderMayOrder(playerId, *this, &m_team))
        return false;
    if (!commanderFinite(m_x) || !commanderFinite(m_z)) {
        if (playerId != kServerSender)
            reportRefusedEvent(playerId, *this, "a position that is not finite");
        return false;
    }
    // The notice passes a pointer to this local, so a receiver that needs the order later must
    // copy it before returning. The player id is 255 when the server gave the order.
    CommanderOrderNotice order{m_x, m_z, m_team, playerId};
    // A scan and a UAV order share the same checks and record; the flag only picks the event id.
    postLocalNotice(0, m_scan ? kScanEventId : kUavEventId, &order);
    return true;
}

bool UAVEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeRawFloat(stream, m_x);
    writeRawFloat(stream, m_z);
    // The team takes 8 bits here, against 32 in the artillery, titan and supply drop events, and
    // it follows the position instead of preceding it.
    writeField(stream, static_cast<std::uint32_t>(m_team), 8);
    stream.writeBool(m_scan);
    return finish(stream);
}

bool UAVEvent::read(net::BitStream& stream)
{
    m_x = readRawFloat(stream);
    m_z = readRawFloat(stream);
    m_team = static_cast<int>(stream.readUInt(8));
    m_scan = stream.readBool();
    return finish(stream);
}

// ----------------------------------------------------- TargetDirectionEvent

bool TargetDirectionEvent::executeFrom(int playerId)
{
    // Null for id 0 or an unknown id. An unknown vehicle is not refused: the seat test below is
    // skipped and the event ends as executed.
    world::IObject* vehicle = findCommanderObject(m_vehicleId);
    if (playerId != kServerSender) {
        world::IPlayer* player = findSenderPlayer(playerId, *this);
        if (!player)
            return false;
        if (!commanderFinite(m_origin) || !commanderFinite(m_direction)) {
            reportRefusedEvent(playerId, *this, "an origin or direction that is not finite");
            return false;
        }
        // Only the vehicle the sender sits in: his controlled object or one
        // of its parents.
        bool sitsIn = false;
        // The walk starts at the object the sender controls and climbs through its parents. A
        // gunner whose seat object hangs under a tank may therefore name either the seat or the
        // tank, but not a sibling seat.
        for (world::IObject* o = player->getVehicle(); o && vehicle; o = o->getParent())
            sitsIn = sitsIn || o == vehicle;
        if (vehicle && !sitsIn) {
            reportRefusedEvent(playerId, *this, "a vehicle the sender does not sit in");
            return false;
        }
    }
    if (!vehicle || m_itemIndex >= kDirectedItems)
        return true;
    // The vehicle's firearm of that item takes the origin and direction
    // where the vehicle has weapons.
    return true;
}

bool TargetDirectionEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_vehicleId), 16);
    writeField(stream, static_cast<std::uint32_t>(m_itemIndex), 8);
    writeRawVector(stream, m_origin);
    writeRawVector(stream, m_direction);
    return finish(stream);
}

bool TargetDirectionEvent::read(net::BitStream& stream)
{
    m_vehicleId = static_cast<int>(stream.readUInt(16));
    // Any value from 0 to 255 can arrive, so executeFrom compares the index with kDirectedItems.
    m_itemIndex = static_cast<int>(stream.readUInt(8));
    m_origin = readVec3Raw(stream);
    m_direction = readVec3Raw(stream);
    return finish(stream);
}

// ------------------------------------------------------------ SiloSyncEvent

bool SiloSyncEvent::execute()
{
    // State 0 is treated as no state to apply, and the event reports failure.
    if (m_state == 0)
        return false;
    // The silo's state, display and named-state components take the value
    // where the client has them (none on this program).
    return true;
}

bool SiloSyncEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_siloId), 16);
    // The state has 8 bits, so 1 to 255 are the values that execute accepts.
    writeField(stream, static_cast<std::uint32_t>(m_state), 8);
    return finish(stream);
}

bool SiloSyncEvent::read(net::BitStream& stream)
{
    m_siloId = static_cast<int>(stream.readUInt(16));
    m_state = static_cast<int>(stream.readUInt(8));
    return finish(stream);
}

// ------------------------------------------------------- CommanderToolEvent

bool CommanderToolEvent::executeFrom(int playerId)
{
    // The event carries no team, so null is passed and a commander of either side may send it.
    if (!commanderMayOrder(playerId, *this, nullptr))
        return false;
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    // A new event with the same contents is sent, and the received one stays with its owner. The
    // release gives up the creator's reference, so relay must not be used after it.
    auto* relay = new CommanderToolEvent(m_tool, m_value);
    services->sendEventToReadyClients(relay);
    relay->release();
    return true;
}

bool CommanderToolEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_tool), 32);
    writeField(stream, static_cast<std::uint32_t>(m_value), 32);
    return finish(stream);
}

bool CommanderToolEvent::read(net::BitStream& stream)
{
    // Both fields take 32 bits on the stream but keep only a byte when read, so a value of 300
    // arrives as 44.
    m_tool = static_cast<int>(readByteIn32(stream));
    m_value = static_cast<int>(readByteIn32(stream));
    return finish(stream);
}

// ----------------------------------------------------- MissileSiloFireEvent

bool MissileSiloFireEvent::execute()
{
    // The silo's generic firearms take the missile where the client has
    // weapons (none on this program).
    return true;
}

bool MissileSiloFireEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    // Both ids have the same width, so swapping them in write or read alone would go unnoticed by
    // the stream and exchange missile and silo.
    writeField(stream, static_cast<std::uint32_t>(m_missileId), 16);
    writeField(stream, static_cast<std::uint32_t>(m_siloId), 16);
    return finish(stream);
}

bool MissileSiloFireEvent::read(net::BitStream& stream)
{
    m_missileId = static_cast<int>(stream.readUInt(16));
    m_siloId = static_cast<int>(stream.readUInt(16));
    return finish(stream);
}

// ------------------------------------------------ CommanderToolsUpdateEvent

CommanderToolsUpdateEvent::CommanderToolsUpdateEvent(int tool, const std::int32_t (&values)[kValues])
    : m_tool(tool & 0xFF)
{
    // The parameter is a reference to an array of exactly kValues elements, so a shorter array
    // does not compile and the loop stays within bounds.
    for (int i = 0; i < kValues; ++i)
        m_values[i] = values[i];
}

bool CommanderToolsUpdateEvent::executeFrom(int playerId)
{
    if (!commanderMayOrder(playerId, *this, nullptr))
        return false;
    IGameServerServices* services = getGameServerServices();
    if (!services)
        return false;
    // The constructor copies the values into the new event, so the relay does not depend on this
    // one staying alive.
    auto* relay = new CommanderToolsUpdateEvent(m_tool, m_values);
    services->sendEventToReadyClients(relay);
    relay->release();
    return true;
}

bool CommanderToolsUpdateEvent::write(net::BitStream& stream)
{
    writeTypeId(stream);
    writeField(stream, static_cast<std::uint32_t>(m_tool), 32);
    // No count is sent, so sender and receiver must agree on kValues; a different number would
    // misplace whatever follows.
    for (std::int32_t v : m_values)
        writeField(stream, static_cast<std::uint32_t>(v), 32);
    return finish(stream);
}

bool CommanderToolsUpdateEvent::read(net::BitStream& stream)
{
    m_tool = static_cast<int>(readByteIn32(stream));
    // Unlike the tool, the values keep all 32 bits and their sign.
    for (std::int32_t& v : m_values)
        v = static_cast<std::int32_t>(stream.readUInt(32));
    return finish(stream);
}

} // namespace game
