#pragma once
// The gtest fixture over the collision world: a game that says it is the
// server, the world with its managers, and the log reports collected.

#include "CollisionWorld.h"
#include "MeshFixtures.h"
#include "PhysicsTestSupport.h"

#include <memory>

namespace physicstest {

class CollisionScene : public ::testing::Test {
protected:
    void SetUp() override
    {
        world::setWorldGame(&game);
        scene = std::make_unique<physicsscene::CollisionWorld>();
        core::flushRepeatedDebugMessages();
        core::setDebugCallback(core::DLLog, &collectReport, &reports);
    }
    void TearDown() override
    {
        core::flushRepeatedDebugMessages();
        core::setDebugCallback(core::DLLog, nullptr, nullptr);
        scene.reset();
        world::setWorldGame(nullptr);
    }

    world::IObject* meshObject(const std::string& mesh, const math::Vec3& p, float mass)
    {
        return scene->meshObject(mesh, p, mass);
    }
    static physics::PhysicsNode* nodeOf(world::IObject* o) { return physicsscene::CollisionWorld::nodeOf(o); }
    static physics::ResponsePhysics* responseOf(world::IObject* o)
    {
        return physicsscene::CollisionWorld::responseOf(o);
    }

    worldtest::TestGame game;
    std::unique_ptr<physicsscene::CollisionWorld> scene;
    std::vector<std::string> reports;
};

} // namespace physicstest
