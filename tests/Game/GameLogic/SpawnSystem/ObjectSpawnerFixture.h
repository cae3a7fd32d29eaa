#pragma once
// The object spawner tests' world: the spawn objects fixture with the
// spawner stand-ins' server game logic and game server (SpawnerServer.h),
// an object grid, and spawners made from their template at a point.

#include "SpawnObjectsFixture.h"
#include "SpawnerServer.h"

#include "Core/Math/Matrix.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Physics/CollisionManager.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace spawntest {

using game::ObjectSpawner;

class ObjectSpawnerFixture : public SpawnObjectsFixture {
protected:
    void SetUp() override
    {
        SpawnObjectsFixture::SetUp();
        game::g_gameLogic = m_logic;
        publishGameServer(classes, &server, m_gamePointer);
        objects->initGrid(math::Vec2(-500, -500), math::Vec2(500, 500), 0, math::Vec3());
        run("ObjectTemplate.create PlayerControlObject jeep\n"
            "ObjectTemplate.create Soldier sol\n");
    }
    void TearDown() override
    {
        for (ObjectSpawner* s : m_spawners)
            s->release();
        classes->unregisterSingleton("Game");
        SpawnObjectsFixture::TearDown();
        m_logic->release();
    }
    SpawnerLogic& serverLogic() { return *m_logic; }

    // A spawner of the named template at (x, 1, z).
    ObjectSpawner* spawner(const std::string& name, float x = 0.0f, float z = 0.0f)
    {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(x, 1.0f, z));
        world::IObject* o = objects->createObject(templates->findTemplate(name), 0, &at);
        auto* s = o ? static_cast<ObjectSpawner*>(static_cast<game::IObjectSpawner*>(o->queryInterface(game::kIdObjectSpawner)))
                    : nullptr;
        if (s) {
            s->addRef();
            m_spawners.push_back(s);
        }
        return s;
    }
    world::IObject* byId(int id)
    {
        world::IObject* o = id == -1 ? nullptr : objects->getObjectById(static_cast<std::uint32_t>(id));
        return o && !o->isObjectDestroyed() ? o : nullptr;
    }
    void moveTo(world::IObject* o, float x, float z)
    {
        o->setAbsolutePosition(math::Vec3(x, 1.0f, z));
        objects->processCullerUpdates();
    }
    // An object of the named template standing at (x, 1, z), in the grid.
    world::IObject* placed(const std::string& name, float x, float z)
    {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(math::Vec3(x, 1.0f, z));
        world::IObject* o = objects->createObject(templates->findTemplate(name), 0, &at);
        if (o) {
            o->updateFlags(world::OFIsActive | world::OFIsInGrid, 0);
            objects->processCullerUpdates();
        }
        return o;
    }
    // Steps of dt until the spawner made n objects in all or the time ran out.
    float stepUntilCreated(ObjectSpawner* s, std::size_t n, float dt, float limit)
    {
        float t = 0.0f;
        while (server.created.size() < n && t < limit) {
            s->update(dt, 0);
            t += dt;
        }
        return t;
    }

    SpawnerGameServer server;

private:
    SpawnerLogic* m_logic = new SpawnerLogic();
    core::IRefCounted* m_gamePointer = nullptr;
    std::vector<ObjectSpawner*> m_spawners;
};

} // namespace spawntest
