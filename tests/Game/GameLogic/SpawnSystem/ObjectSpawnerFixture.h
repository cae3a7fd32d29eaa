#pragma once
// The object spawner tests' world: the spawn objects fixture with a server's
// game logic that keeps the spawner list, a game server that makes and
// removes world objects and records the players it takes out of vehicles,
// an object grid, and spawners made from their template at a point.

#include "SpawnObjectsFixture.h"

#include "Core/Math/Matrix.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawner.h"
#include "Game/GameLogic/SpawnSystem/ObjectSpawnerTemplate.h"
#include "Game/GameServer/IGameServer.h"
#include "Physics/CollisionManager.h"
#include "Physics/HeightmapCluster.h"
#include "Scene/Object/IArmorComponent.h"
#include "Scene/Object/ObjectFlags.h"
#include "../../GameServer/NeutralGameServer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace spawntest {

using game::ObjectSpawner;

// A server's game logic that keeps the spawner list.
class SpawnerLogic final : public game::GameLogic {
public:
    bool isServer() override { return true; }
    int getGameStatus() override { return status; }
    void runNextLevel() override {}
    void setNextLevel(int) override {}
    void setMaxUnlockLevel(int) override {}
    int getMaxUnlockLevel() override { return 0; }
    void setMinUnlockLevel(int) override {}
    int getMinUnlockLevel() override { return 0; }
    void useFieldUnlock(world::IPlayer*, int, int) override {}
    // Damage is recorded, not dealt.
    bool damageObject(const game::DamageCall& call) override
    {
        damage.emplace_back(call.object, call.damage);
        return true;
    }
    int status = 1;
    std::vector<std::pair<world::IObject*, float>> damage;
};

// Makes and removes world objects as the game server does, and records the
// players it takes out of vehicles.
class SpawnerGameServer final : public gametest::NeutralGameServer {
public:
    world::IObject* createObject(const game::ObjectCreationRecord& record) override
    {
        math::Mat4 at = math::Mat4::identity();
        at.setTranslation(record.position);
        world::IObject* made = world::g_objectManager->createObject(record.objectTemplate, 0, &at);
        if (!made)
            return nullptr;
        made->updateFlags(world::OFIsActive | world::OFIsInGrid, 0);
        world::g_objectManager->processCullerUpdates();
        if (auto* control = static_cast<world::IPlayerControlObject*>(made->queryInterface(world::kIdPlayerControlObject)))
            control->setTeam(record.team);
        created.push_back(record);
        return made;
    }
    bool destroyObject(world::IObject* object) override
    {
        if (!object)
            return false;
        ++destroyed;
        // The engine empties the destroy queue at the end of the frame.
        world::g_objectManager->deleteObject(object);
        world::g_objectManager->processDestroyedObjects();
        return true;
    }
    bool exitVehicle(world::IPlayer* player, bool, bool) override
    {
        exited.push_back(player);
        return true;
    }
    std::vector<game::ObjectCreationRecord> created;
    std::vector<world::IPlayer*> exited;
    int destroyed = 0;
};

class ObjectSpawnerFixture : public SpawnObjectsFixture {
protected:
    void SetUp() override
    {
        SpawnObjectsFixture::SetUp();
        game::g_gameLogic = m_logic;
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = reinterpret_cast<void**>(&m_gamePointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        classes->registerSingleton(info);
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
