#pragma once
// The network events that tell clients of object changes the continuous
// object state does not carry: a projectile that stuck to an object, an
// ambient effect area that fired, a vehicle's new team, a weapon's reload
// state, an automatic controller's firing, spawn groups appearing and
// going, and a squad leader's beacon. Objects travel as their 16-bit
// network ids; an object the receiver does not know makes the event do
// nothing.

#include "Core/Math/Matrix.h"
#include "Core/Math/Vector.h"
#include "Game/Common/NetworkEvent.h"

namespace world {
class IObject;
}

namespace game {

class StickyProjectileEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 32;

    StickyProjectileEvent() = default;
    // The projectile's id, the carrier's (0: none; then index and point are
    // not sent), the struck object's place in the carrier's tree, its
    // attachment point, the owning player (255: none) and the
    // transformation (relative to the point, or absolute without carrier).
    StickyProjectileEvent(int projectile, int carrier, int treeIndex, int attachPoint, int owner,
                          const math::Mat4& transformation);

    int getTypeId() override { return kTypeId; }
    // On a client: the projectile's copy sticks to the named part of the
    // carrier at the relative transformation, or to the world at the
    // absolute one. Unknown objects, a part the index does not name and a
    // carrier inside the projectile itself make it do nothing.
    bool execute() override;
    // Refuses (keeping the fields as they were) projectile id 0 and a
    // transformation that is not finite, has a rotation row far from unit
    // length or a coordinate beyond ten million.
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int projectileId = 0;
    int carrierId = 0;
    int indexInTree = 0;
    int attachmentPoint = 0;
    int ownerIndex = 255;
    math::Mat4 transform;

private:
    ~StickyProjectileEvent() override = default;
};

class AmbientEffectAreaEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 34;

    AmbientEffectAreaEvent() = default;
    AmbientEffectAreaEvent(int area, int kindValue, int object, const math::Vec3& where)
        : areaId(area), kind(kindValue), objectId(object), position(where)
    {
    }

    int getTypeId() override { return kTypeId; }
    // On a client: the area of that index plays the effect; a server
    // ignores the event.
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int areaId = 0;
    int kind = 0;
    int objectId = 0;
    math::Vec3 position;

private:
    ~AmbientEffectAreaEvent() override = default;
};

class ChangePcoTeamEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 51;

    ChangePcoTeamEvent() = default;
    ChangePcoTeamEvent(int object, int teamValue) : objectId(object), team(teamValue) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int objectId = 0;
    int team = 0;

private:
    ~ChangePcoTeamEvent() override = default;
};

class CreateSpawnGroupEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 57;

    CreateSpawnGroupEvent() = default;

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int groupId = 0;
    int team = 0;
    bool flags[3] = {};
    int positionX = 0;
    int positionZ = 0;
    int networkId = 0;

private:
    ~CreateSpawnGroupEvent() override = default;
};

class RemoveSpawnGroupEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 58;

    RemoveSpawnGroupEvent() = default;
    RemoveSpawnGroupEvent(int group, int network) : groupId(group), networkId(network) {}

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int groupId = 0;
    int networkId = 0;

private:
    ~RemoveSpawnGroupEvent() override = default;
};

// Where a client hands a remotely controlled vehicle's announced fire state
// (primary, secondary, repeat); the client game logic sets it while it
// exists.
using RemoteFireStateHandler = void (*)(world::IObject* vehicle, bool primary, bool secondary, bool repeat);
extern RemoteFireStateHandler g_remoteFireStateHandler;

class AutoControllerFireEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 59;

    AutoControllerFireEvent() = default;
    // Stop: the object alone.
    explicit AutoControllerFireEvent(int object) : objectId(object), stop(true) {}
    AutoControllerFireEvent(int object, bool first, bool second, bool third, bool notifyValue)
        : objectId(object), fire{first, second, third}, notify(notifyValue)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int objectId = 0;
    bool stop = false;
    bool fire[3] = {};
    bool notify = false;

private:
    ~AutoControllerFireEvent() override = default;
};

class SetBeaconEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 60;

    SetBeaconEvent() = default;
    SetBeaconEvent(bool onValue, int player, int teamValue, int squad, const math::Vec3& where)
        : on(onValue), playerIndex(player), team(teamValue), squadId(squad), position(where)
    {
    }

    int getTypeId() override { return kTypeId; }
    bool execute() override;
    bool executeFrom(int playerId) override;
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    bool on = false;
    int playerIndex = 0;
    int team = 0;
    int squadId = 0;
    math::Vec3 position;

private:
    ~SetBeaconEvent() override = default;
};

class ReloadUpdateEvent final : public NetworkEvent {
public:
    static constexpr int kTypeId = 64;

    ReloadUpdateEvent() = default;
    ReloadUpdateEvent(int object, int reloadValue) : objectId(object), value(reloadValue) {}

    int getTypeId() override { return kTypeId; }
    bool read(net::BitStream& stream) override;
    bool write(net::BitStream& stream) override;

    int objectId = 0;
    int value = 0;

private:
    ~ReloadUpdateEvent() override = default;
};

} // namespace game
