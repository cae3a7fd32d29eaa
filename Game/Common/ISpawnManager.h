#pragma once
// The spawn manager as the game rules reach it: spawn groups by id, each
// with its team, squad and the kinds of player it takes, and the free spawn
// points of a group. The spawn module publishes its manager in
// g_spawnManager; while none is published no group exists and spawning at a
// group is refused.

#include "Core/Math/Vector.h"

#include <string>

namespace world {
class IObject;
}

namespace game {

class ServerConnection;

// The interface a spawn point object answers with its spawn point part.
constexpr int kIdSpawnPoint = 50300;
// The position a spawn point answers when it has none for a player kind.
constexpr float kMissingSpawnPosition = -4000.0f;

class ISpawnPoint {
public:
    // The point's position for an AI or a human player; (-4000, -4000,
    // -4000) when it has none.
    virtual math::Vec3 getPosition(bool ai) = 0;
    // Degrees.
    virtual math::Vec3 getRotation() = 0;
    // The player enters the nearest enterable object on spawning: for every
    // player, or for AI players only.
    virtual bool getEnterOnSpawn() = 0;
    virtual bool getEnterOnSpawnAiOnly() = 0;
    // A human player's soldier takes the point's pose.
    virtual bool getSetsPose() = 0;
    // The vehicle made at the point for the spawning player ("": none).
    virtual std::string getVehicleTemplate() = 0;
    // The point's root object, which is handed the spawn position.
    virtual world::IObject* getRootObject() = 0;

    // What the spawn manager and its groups ask of a point. A point that
    // keeps none of it answers these neutral values.
    // The group id the point belongs to, and the group the manager puts it
    // in.
    virtual int getGroup() { return 0; }
    virtual void setGroup(int /*groupId*/) {}
    // The control point id its template names (-1: none).
    virtual int getControlPointId() { return -1; }
    // Whether it takes a player of the kind and team now.
    virtual bool canSpawn(bool /*ai*/, int /*team*/) { return true; }
    // A disabled point takes nobody (the points a soldier carries are
    // enabled only while it lies).
    virtual void setEnabled(bool /*enabled*/) {}
    // The point is carried by a squad leader who sits in a vehicle: the
    // players spawning at it are put into a vehicle near it, his.
    virtual void setObjectEnterOnSpawn(bool /*on*/) {}
    virtual bool getOnlyForAI() { return false; }
    // The position of the point's own object.
    virtual math::Vec3 getObjectPosition() { return math::Vec3(); }
    // A thrown squad beacon: the players spawning at the point come down in
    // a pod, or in a vehicle of the name ("": none); while the point is
    // linked to a carrier object that still exists it stands where that
    // object is (null unlinks).
    virtual void setSpawnInPod(bool /*inPod*/) {}
    virtual void setSpawnVehicle(const std::string& /*templateName*/) {}
    virtual void linkToCarrier(world::IObject* /*carrier*/) {}
    virtual bool isLinkedToCarrier() { return false; }

protected:
    ~ISpawnPoint() = default;
};

class ISpawnGroup {
public:
    virtual int getId() = 0;
    virtual int getTeam() = 0;
    // -1 or 0 for none, else the squad the group belongs to.
    virtual int getSquadId() = 0;
    virtual bool acceptsPlayerKind(bool ai) = 0;
    // A free point for the player kind, or null.
    virtual ISpawnPoint* getFreeSpawnPoint(bool ai) = 0;
    // Whether a point is free for the player kind (draws no point).
    virtual bool hasFreeSpawnPoint(bool ai) { return getFreeSpawnPoint(ai) != nullptr; }

protected:
    ~ISpawnGroup() = default;
};

// A squad's spawn point as the squad beacon asks for it: the point of the
// squad's group (null while the group has none) and whether it is active,
// that is linked to a placed beacon.
struct SquadSpawnPointEntry {
    ISpawnPoint* point = nullptr;
    world::IObject* object = nullptr;
    bool active = false;
};

class ISpawnManager {
public:
    // The group of an id, or null.
    virtual ISpawnGroup* findSpawnGroup(int id) = 0;

    // The squads' spawn groups. A manager without them makes none (-1) and
    // ignores the rest.
    // A new group for a squad of a team with its set flag; -1 for none.
    virtual int createSquadSpawnGroup(int /*team*/, int /*squadId*/) { return -1; }
    // Gives a group its squad and team again (after a level load).
    virtual void restoreSquadSpawnGroup(int /*groupId*/, int /*squadId*/, int /*team*/) {}
    // Adds a spawn point object to a group.
    virtual void addSpawnPointToGroup(int /*groupId*/, world::IObject* /*point*/) {}
    // The group of a vehicle that carries spawn points: a free group made on
    // the server (-1 when none is free, or on a client), switched on or off,
    // given the vehicle's team, and given back.
    virtual int allocateFreeGroup() { return -1; }
    virtual void setGroupEnabled(int /*groupId*/, bool /*enabled*/) {}
    virtual void setGroupTeam(int /*groupId*/, int /*team*/) {}
    virtual void releaseGroup(int /*groupId*/) {}
    // A client's copy of the server's group (the create event's fields), and
    // its removal.
    virtual void createGroupFromServer(int /*groupId*/, int /*team*/, const bool (&/*flags*/)[3], int /*x*/,
                                       int /*z*/, int /*networkId*/)
    {
    }
    virtual void removeGroupFromServer(int /*groupId*/) {}
    // The spawn point of a team's squad (squads 1 and up); false when the
    // squad has no group.
    virtual bool findSquadSpawnPoint(int /*team*/, int /*squadId*/, SquadSpawnPointEntry& /*entry*/) { return false; }
    // Level unload: every group goes.
    virtual void clear() {}
    // A client that finished loading gets every group, in id order.
    virtual bool sendGroupsTo(ServerConnection* /*connection*/) { return false; }

protected:
    ~ISpawnManager() = default;
};

// The program's spawn manager; null while none is published.
extern ISpawnManager* g_spawnManager;

} // namespace game
