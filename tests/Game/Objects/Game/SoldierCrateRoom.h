#pragma once
// A room for the soldier's own body test: the world services that give
// objects their radii and boxes, an object grid, the built-in soldier
// collision mesh for a soldier's body with a soldier response, and crates
// (boxes 1 across made in memory, each with a mesh response) that a test
// puts where a body should not fit; a vehicle may carry a box hull of its own.

#include "CollisionWorld.h"
#include "SoldierWorld.h"

#include "Physics/CollisionMesh.h"
#include "Physics/ResponsePhysics.h"
#include "Physics/SoldierResponse.h"
#include "Scene/Object/ObjectFlags.h"
#include "Scene/Object/ObjectManager.h"

#include <memory>
#include <vector>

namespace soldierroom {

class CrateRoom {
public:
    // False when the soldier mesh or the crate mesh could not be made.
    bool open(world::ObjectManager* manager)
    {
        objects = manager;
        physics::registerWorldServices();
        objects->initGrid(math::Vec2(-100.0f, -100.0f), math::Vec2(100.0f, 100.0f), 0, math::Vec3());
        sw = std::make_unique<soldierworld::SoldierWorld>();
        crateMesh = physicsscene::makeBoxMesh("crate", math::Vec3(0.5f, 0.5f, 0.5f), 0, 3);
        return sw->meshLoaded && !crateMesh.empty();
    }
    // The crates go before the world objects; close after them.
    void removeCrates()
    {
        for (world::IObject* crate : crates)
            crate->destroy(true);
        crates.clear();
    }
    void close()
    {
        sw.reset();
        physics::unregisterWorldServices();
    }
    void giveBody(world::IObject* soldier)
    {
        auto* collision = new physics::CollisionMesh(sw->mesh.get(), nullptr);
        soldier->setExtension(world::kExtCollision, collision);
        collision->release();
        auto* response = new physics::SoldierResponse();
        response->attach(soldier);
        soldier->setExtension(world::kExtResponse, response);
        response->release();
    }
    // Gives an object already in the world a box hull of the given half
    // size around its own origin, with a mesh response, in the grid.
    bool giveHull(world::IObject* object, const math::Vec3& half)
    {
        hullMeshes.push_back(physicsscene::makeBoxMesh("hull", half, 0, 3));
        if (hullMeshes.back().empty())
            return false;
        auto* collision = new physics::CollisionMesh(hullMeshes.back().at(0).get(), nullptr);
        object->setExtension(world::kExtCollision, collision);
        collision->release();
        auto* response = new physics::ResponsePhysics();
        response->attach(object);
        object->setExtension(world::kExtResponse, response);
        response->release();
        object->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsRoot | world::OFIsDynamic, 0);
        objects->processCullerUpdates();
        return true;
    }
    // A crate standing at the position; a moving one or a fixed one.
    world::IObject* crate(const math::Vec3& at, bool moving)
    {
        auto* body = new physicsscene::SceneBody(nullptr, 0.87f);
        body->setAbsolutePosition(at);
        auto* collision = new physics::CollisionMesh(crateMesh.at(0).get(), nullptr);
        body->setExtension(world::kExtCollision, collision);
        collision->release();
        auto* response = new physics::ResponsePhysics();
        response->attach(body);
        body->setExtension(world::kExtResponse, response);
        response->release();
        body->updateFlags(world::OFIsInGrid | world::OFHasCollision | world::OFIsRoot |
                              (moving ? world::OFIsDynamic : 0u),
                          0);
        objects->processCullerUpdates();
        crates.push_back(body);
        return body;
    }

    world::ObjectManager* objects = nullptr;
    std::unique_ptr<soldierworld::SoldierWorld> sw;
    physics::CollisionGeometries crateMesh;
    std::vector<physics::CollisionGeometries> hullMeshes;
    std::vector<world::IObject*> crates;
};

} // namespace soldierroom
