#pragma once
// What the titans need of the world: the titan parts of a team (game
// objects of the titan kind), their armor, collision boxes and physics, and
// the objects titans steer around. The server game logic publishes its
// implementation (TitanWorld.h) in g_titanWorld; while none is published the
// titans have no body: their simulation runs and syncs without moving
// anything.

#include "Core/Math/Vector.h"

#include <vector>

namespace world {
class IObject;
}

namespace game {

class ITitanWorld {
public:
    // The team's titan parts whose armor is not destroyed, in the game
    // logic's order.
    virtual void collectTitanObjects(int team, std::vector<world::IObject*>& out) = 0;
    // The armor's hit points in percent; false without armor.
    virtual bool getArmorPercent(world::IObject* body, float& percent) = 0;
    // The centre of the body's bounding box relative to its origin, turned
    // by the body's rotation.
    virtual math::Vec3 getBoxCenterOffset(world::IObject* body) = 0;
    // The lower and upper y of the object's level-1 collision box; false
    // without one.
    virtual bool getCollisionBoxY(world::IObject* object, float& lower, float& upper) = 0;
    // Half the x-z diagonal of the level-1 collision box; 0 without one.
    virtual float getCollisionRadius(world::IObject* object) = 0;
    // The object's bounding radius.
    virtual float getObjectRadius(world::IObject* object) = 0;
    virtual void setLinearVelocity(world::IObject* body, const math::Vec3& velocity) = 0;
    // Wakes the sleeping physics of the objects within the radius, the body
    // itself excepted.
    virtual void wakeObjectsNear(world::IObject* body, const math::Vec3& centre, float radius) = 0;
    // The world objects with collision, a level-1 collision mesh and a
    // static collision response.
    virtual void collectObstacleCandidates(std::vector<world::IObject*>& out) = 0;

protected:
    ~ITitanWorld() = default;
};

extern ITitanWorld* g_titanWorld;

} // namespace game
