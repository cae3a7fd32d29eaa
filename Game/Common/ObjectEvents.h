#pragma once
// The network events that keep a client's networked objects in step with
// the game server: objects and kits created or removed, players entering and
// leaving vehicles, kits picked up and dropped; and the kit requests a
// client sends to the server for its own player.

#include "Core/Math/Vector.h"
#include "Game/Common/NetworkEvent.h"

namespace world {
class IObject;
}

namespace game {

class CreateObjectEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 6;

    CreateObjectEvent() = default;
    // One object.
    CreateObjectEvent(int templateId, int networkId, int team, const math::Vec3& position,
                      const math::Vec3& rotation);
    // count objects with consecutive network ids, at the origin.
    CreateObjectEvent(int templateId, int networkId, int count, int team);

    int getTypeId() override { return kTypeId; }
    // The client now knows the object: the server sends its state.
    void onDelivered(int& connectionId) override;
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int templateId = 0;
    int networkId = 0;
    int team = 0;
    int count = 1;
    math::Vec3 position;
    math::Vec3 rotation;

private:
    ~CreateObjectEvent() override = default;
    bool m_dropped = false;
};

class DestroyObjectEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 7;

    DestroyObjectEvent() = default;
    DestroyObjectEvent(int id, bool keepFlag) : networkId(id), keep(keepFlag) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int networkId = 0;
    bool keep = true;

private:
    ~DestroyObjectEvent() override = default;
};

class CreateKitEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 31;

    CreateKitEvent() = default;
    CreateKitEvent(int templateId, int networkId, int unlockIndex, const int masks[4], const math::Vec3& position);
    // The event that builds the kit object on a client with the same
    // unlocks ("none" from an object that is not a kit).
    static CreateKitEvent* forKit(world::IObject* kit, int templateId, int networkId, const math::Vec3& position);

    int getTypeId() override { return kTypeId; }
    void onDelivered(int& connectionId) override;
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int templateId = 0;
    int networkId = 0;
    math::Vec3 position;
    // -1 (none) travels as 15.
    int unlockIndex = -1;
    int masks[4] = {-1, -1, -1, -1};

private:
    ~CreateKitEvent() override = default;
    bool m_dropped = false;
};

class EnterVehicleEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 9;

    EnterVehicleEvent() = default;
    EnterVehicleEvent(int player, int vehicle, bool flag) : playerIndex(player), vehicleId(vehicle), enter(flag) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int playerIndex = 0;
    int vehicleId = 0;
    bool enter = false;

private:
    ~EnterVehicleEvent() override = default;
};

class ExitVehicleEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 10;

    ExitVehicleEvent() = default;
    ExitVehicleEvent(int player, bool deadFlag) : playerIndex(player), dead(deadFlag) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int playerIndex = 0;
    bool dead = false;

private:
    ~ExitVehicleEvent() override = default;
};

class HandlePickupEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 14;

    HandlePickupEvent() = default;
    // Takes the player's per-slot values and dogtag count when the player
    // exists, else leaves them 0.
    HandlePickupEvent(int player, int objectId, int soldierId);

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int playerIndex = 0;
    int objectId = 0;
    int soldierId = 0;
    int kitSlotValues[4] = {};
    int teamSlotValues[4] = {};
    int totalDogtagCount = 0;

private:
    ~HandlePickupEvent() override = default;
};

class HandleDropEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 13;

    HandleDropEvent() = default;
    HandleDropEvent(int player, int object, int soldier, const math::Vec3& where)
        : playerIndex(player), objectId(object), soldierId(soldier), position(where)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int playerIndex = 0;
    int objectId = 0;
    int soldierId = 0;
    math::Vec3 position;

private:
    ~HandleDropEvent() override = default;
    bool m_dropped = false;
};

// A client asks for a fresh kit of its own player.
class UpdateKitEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 62;

    UpdateKitEvent() = default;
    explicit UpdateKitEvent(int kit) : kitIndex(kit) {}

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    // -1 to 14, sent as value + 1.
    int kitIndex = -1;

private:
    ~UpdateKitEvent() override = default;
};

// A client's kit selection for its own player.
class SelectKitEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 63;

    SelectKitEvent() = default;
    SelectKitEvent(int kitIndex, const int slotMasks[4], bool variantFlag);

    int getTypeId() override { return kTypeId; }
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int kit = 0;
    int masks[4] = {-1, -1, -1, -1};
    bool variant = false;

private:
    ~SelectKitEvent() override = default;
};

} // namespace game
