#pragma once
// The object spawner as other code reaches it (interface 50386): its team
// and start team, whether it is active, the control point it belongs to and
// the offset at which it places what it spawns. Objects whose template is of
// class 38049 answer it.

#include "Core/Math/Vector.h"

namespace world {
class IObject;
}

namespace game {

constexpr int kClassIdObjectSpawnerTemplate = 38049;
constexpr int kIdObjectSpawner = 50386;

class IObjectSpawner {
public:
    virtual void setTeam(int team) = 0;
    virtual int getTeam() = 0;
    virtual void setIsActive(bool active) = 0;
    virtual bool getIsActive() = 0;
    // Stores only a value that differs from the held one.
    virtual void setControlPointId(int id) = 0;
    virtual int getControlPointId() = 0;
    // Sets the team and the start team.
    virtual void setStartTeam(int team) = 0;
    virtual int getStartTeam() = 0;
    virtual void setSpawnOffset(const math::Vec3& offset) = 0;
    virtual math::Vec3 getSpawnOffset() = 0;
    virtual void dropToGround(world::IObject* object) = 0;
    // Round restart: back to the spawner's start state.
    virtual void reset() = 0;

protected:
    ~IObjectSpawner() = default;
};

// The object manager's active object when its template is an object spawner
// template and it answers the spawner interface; else null.
IObjectSpawner* activeObjectSpawner();

} // namespace game
