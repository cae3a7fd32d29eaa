/*
 * Packs game messages into small event objects, one class per message, that cross the network as
 * bits. A sender fills the fields through the constructor and write puts them into a stream; on
 * the other side read takes them from a stream into a default-built object. Connection::readPacket
 * then runs the event once, through executeFrom with the connection's id if that connection
 * executes by sender, otherwise through execute. A class that overrides just one of the two has
 * its own behaviour on that path alone. Fields have getters but no setters, and the private
 * destructors leave release() as the way to end an event.
 */
#pragma once
// The commander's tools (artillery, UAV, supply drops, the overhead camera,
// tool use and tool state), spotting requests, titan orders and the launch
// data of missiles and silos between the clients and the game server.
// Objects are named by their network id. An order only the commander may
// give is refused unless the sending player commands his own team.

#include "Game/Common/NetworkEvent.h"

#include "Core/Math/Vector.h"

#include <cstdint>

namespace game {

// Overrides executeFrom but not execute, so its own handling needs the sender's id, which only a
// connection set to execute by sender passes in.
class SpottedEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 29;

    SpottedEvent() = default;
    // Defined outside the class, so any narrowing of these values happens there, unlike the
    // constructors below that mask in their initialiser lists.
    SpottedEvent(int firstObjectId, int requestingObjectId, float firstValue, float secondValue, int team,
                 int thirdValue, int noticeId);

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getFirstObjectId() const { return m_firstObjectId; }
    int getRequestingObjectId() const { return m_requestingObjectId; }
    float getFirstValue() const { return m_firstValue; }
    float getSecondValue() const { return m_secondValue; }
    int getTeam() const { return m_team; }
    int getThirdValue() const { return m_thirdValue; }
    int getNoticeId() const { return m_noticeId; }

private:
    // Private, so an event cannot be a local variable or be deleted from outside; it must be
    // created with new and given up through the base class.
    ~SpottedEvent() override = default;

    int m_firstObjectId = 0;
    int m_requestingObjectId = 0;
    float m_firstValue = 0.0f;
    float m_secondValue = 0.0f;
    int m_team = 0;
    int m_thirdValue = 0;
    int m_noticeId = 0;
};

// Works in both directions: executeFrom handles the copy that arrives with a sender's id, execute
// the copy that arrives without one. The mode says which of the remaining fields carry meaning.
class ArtilleryEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 30;
    // The strike kind that takes the team's controller of the second list.
    static constexpr int kSecondListKind = 4;

    ArtilleryEvent() = default;
    // Mode 1: a strike order of a kind; mode 2: the server's shot of a gun.
    ArtilleryEvent(int mode, int team, float x, float z, int strikeKind, int gunObjectId, std::uint32_t shotValue);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getMode() const { return m_mode; }
    int getTeam() const { return m_team; }
    float getX() const { return m_x; }
    float getZ() const { return m_z; }
    int getStrikeKind() const { return m_strikeKind; }
    int getGunObjectId() const { return m_gunObjectId; }
    std::uint32_t getShotValue() const { return m_shotValue; }

private:
    ~ArtilleryEvent() override = default;

    // Zero is neither of the two modes, so a default-built event stands for no order until read
    // has filled it.
    int m_mode = 0;
    int m_team = 0;
    float m_x = 0.0f;
    float m_z = 0.0f;
    int m_strikeKind = 0;
    int m_gunObjectId = 0;
    std::uint32_t m_shotValue = 0;
};

// Like ArtilleryEvent it overrides both execute and executeFrom, so one class serves a connection
// that runs events by sender and one that does not. A change to the fields must suit both paths,
// and read and write together.
class TitanEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 33;
    // Titans move toward an order from the step this far ahead.
    static constexpr unsigned kOrderLeadTicks = 60;

    TitanEvent() = default;
    // Mode 1: a move order to (x, z); mode 2: names a titan object.
    TitanEvent(int mode, int team, float x, float z, int titanObjectId);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getMode() const { return m_mode; }
    int getTeam() const { return m_team; }
    float getX() const { return m_x; }
    float getZ() const { return m_z; }
    int getTitanObjectId() const { return m_titanObjectId; }

private:
    ~TitanEvent() override = default;

    // Starts outside the two defined modes; x and z belong to mode 1, the object id to mode 2.
    int m_mode = 0;
    int m_team = 0;
    float m_x = 0.0f;
    float m_z = 0.0f;
    int m_titanObjectId = 0;
};

class CommanderCamEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 36;

    CommanderCamEvent() = default;
    // Explicit, so a plain vector is not silently turned into an event. The position is copied in
    // as given, with no range check at this point.
    explicit CommanderCamEvent(const math::Vec3& position) : m_position(position) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    const math::Vec3& getPosition() const { return m_position; }

private:
    ~CommanderCamEvent() override = default;

    math::Vec3 m_position;
};

class SupplyDropEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 37;

    SupplyDropEvent() = default;
    // The mask keeps the low eight bits of the team: 1 stays 1, 257 becomes 1 and -1 becomes 255.
    // The coordinates are stored unchanged.
    SupplyDropEvent(int team, float x, float z) : m_team(team & 0xFF), m_x(x), m_z(z) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getTeam() const { return m_team; }
    float getX() const { return m_x; }
    float getZ() const { return m_z; }

private:
    ~SupplyDropEvent() override = default;

    int m_team = 0;
    float m_x = 0.0f;
    float m_z = 0.0f;
};

// Overrides execute only, so the launch data takes effect on a connection that does not execute by
// sender; no sender's id reaches this class's own code.
class MissileInitEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 43;

    MissileInitEvent() = default;
    // Each number is cut to a fixed width: 16 bits for the missile, 8 for the player, 4 for the
    // weapon. A weapon index must therefore be 0 to 15, since 16 would be stored as 0. Widening a
    // mask also calls for a look at read and write, which must agree on the layout.
    MissileInitEvent(int missileId, int playerIndex, int weaponIndex, bool fromDefaultVehicle)
        : m_missileId(missileId & 0xFFFF), m_playerIndex(playerIndex & 0xFF), m_weaponIndex(weaponIndex & 0xF),
          m_fromDefaultVehicle(fromDefaultVehicle)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getMissileId() const { return m_missileId; }
    int getPlayerIndex() const { return m_playerIndex; }
    int getWeaponIndex() const { return m_weaponIndex; }
    bool isFromDefaultVehicle() const { return m_fromDefaultVehicle; }

private:
    ~MissileInitEvent() override = default;

    int m_missileId = 0;
    int m_playerIndex = 0;
    int m_weaponIndex = 0;
    bool m_fromDefaultVehicle = false;
};

// What a UAV or scan order posts on the game-logic channel: the position,
// the ordering player's team and the ordering player.
struct CommanderOrderNotice {
    float x = 0.0f;
    float z = 0.0f;
    int team = 0;
    int player = 0;
};

class UAVEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 45;
    // Separate from the network type: getTypeId returns 45 for a UAV order and a scan order alike,
    // and m_scan is what tells the two apart.
    static constexpr int kUavEventId = 17;
    static constexpr int kScanEventId = 18;

    UAVEvent() = default;
    // The team is kept to 0 to 255 by the mask, while the position is taken over as it is.
    UAVEvent(float x, float z, int team, bool scan) : m_x(x), m_z(z), m_team(team & 0xFF), m_scan(scan) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    float getX() const { return m_x; }
    float getZ() const { return m_z; }
    int getTeam() const { return m_team; }
    bool isScan() const { return m_scan; }

private:
    ~UAVEvent() override = default;

    float m_x = 0.0f;
    float m_z = 0.0f;
    int m_team = 0;
    bool m_scan = false;
};

// Carries a ray, origin and direction, for one item of one vehicle. Its own handling is in
// executeFrom, where the sender's id is at hand.
class TargetDirectionEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 47;
    // Only the vehicle's first three controlled items take a direction.
    static constexpr int kDirectedItems = 3;

    TargetDirectionEvent() = default;
    // The index mask bounds the value to 0 to 255, which is wider than the directed items 0 to 2;
    // that tighter limit is not applied here. Neither vector is normalised at this point.
    TargetDirectionEvent(int vehicleId, int itemIndex, const math::Vec3& origin, const math::Vec3& direction)
        : m_vehicleId(vehicleId & 0xFFFF), m_itemIndex(itemIndex & 0xFF), m_origin(origin), m_direction(direction)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getVehicleId() const { return m_vehicleId; }
    int getItemIndex() const { return m_itemIndex; }
    const math::Vec3& getOrigin() const { return m_origin; }
    const math::Vec3& getDirection() const { return m_direction; }

private:
    ~TargetDirectionEvent() override = default;

    int m_vehicleId = 0;
    int m_itemIndex = 0;
    math::Vec3 m_origin;
    math::Vec3 m_direction;
};

class SiloSyncEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 52;

    SiloSyncEvent() = default;
    // Keeps 16 bits of the silo's id and 8 of the state, so a state of 256 would arrive as 0.
    SiloSyncEvent(int siloId, int state) : m_siloId(siloId & 0xFFFF), m_state(state & 0xFF) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getSiloId() const { return m_siloId; }
    int getState() const { return m_state; }

private:
    ~SiloSyncEvent() override = default;

    int m_siloId = 0;
    int m_state = 0;
};

class CommanderToolEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 67;

    CommanderToolEvent() = default;
    // Tool and value are both reduced to one byte; a negative value turns into a positive one,
    // such as -1 into 255. Anything larger than a byte needs CommanderToolsUpdateEvent, whose
    // values are 32 bits wide.
    CommanderToolEvent(int tool, int value) : m_tool(tool & 0xFF), m_value(value & 0xFF) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getTool() const { return m_tool; }
    int getValue() const { return m_value; }

private:
    ~CommanderToolEvent() override = default;

    int m_tool = 0;
    int m_value = 0;
};

// Ties a missile to the silo it leaves by two ids. It has its own execute but no executeFrom, as
// with the other missile and silo events above.
class MissileSiloFireEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 68;

    MissileSiloFireEvent() = default;
    // Both ids are cut to 16 bits, the same width MissileInitEvent and SiloSyncEvent use, so ids
    // from the three events can be compared directly.
    MissileSiloFireEvent(int missileId, int siloId) : m_missileId(missileId & 0xFFFF), m_siloId(siloId & 0xFFFF) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getMissileId() const { return m_missileId; }
    int getSiloId() const { return m_siloId; }

private:
    ~MissileSiloFireEvent() override = default;

    int m_missileId = 0;
    int m_siloId = 0;
};

class CommanderToolsUpdateEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 69;
    static constexpr int kValues = 5;

    CommanderToolsUpdateEvent() = default;
    // The array is taken by reference with its length in the type, so passing an array of any
    // other length than five does not compile.
    CommanderToolsUpdateEvent(int tool, const std::int32_t (&values)[kValues]);

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int getTool() const { return m_tool; }
    // i must lie in 0 to kValues - 1; the index goes straight into the array.
    std::int32_t getValue(int i) const { return m_values[i]; }

private:
    ~CommanderToolsUpdateEvent() override = default;

    int m_tool = 0;
    std::int32_t m_values[kValues] = {};
};

} // namespace game
