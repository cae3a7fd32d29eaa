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

protected:
    ~ISpawnGroup() = default;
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
    // A client's copy of the server's group (the create event's fields), and
    // its removal.
    virtual void createGroupFromServer(int /*groupId*/, int /*team*/, const bool (&/*flags*/)[3], int /*x*/,
                                       int /*z*/, int /*networkId*/)
    {
    }
    virtual void removeGroupFromServer(int /*groupId*/) {}

protected:
    ~ISpawnManager() = default;
};

// The program's spawn manager; null while none is published.
extern ISpawnManager* g_spawnManager;

} // namespace game
