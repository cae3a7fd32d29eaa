#pragma once
// The object spawners' stand-ins for the server around them: a server's game
// logic that records the damage it is asked to deal, and a game server that
// makes and removes world objects as the real one does and records the
// players it takes out of vehicles. Free of the test framework, so the
// benchmarks use them too.

#include "Core/ClassManager.h"
#include "Core/Math/Matrix.h"
#include "Game/GameLogic/GameLogic.h"
#include "Game/GameLogic/IDamageModel.h"
#include "Game/Common/IGameServer.h"
#include "Scene/Object/IObjectManager.h"
#include "Scene/Object/IPlayerControlObject.h"
#include "Scene/Object/ObjectFlags.h"
#include "../../GameServer/NeutralGameServer.h"

#include <utility>
#include <vector>

namespace spawntest {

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

// Publishes a game server as the "Game" singleton the spawners look up, as
// the program does; the pointer slot must outlive the registration.
inline void publishGameServer(core::ClassManager* classes, game::IGameServer* server, core::IRefCounted*& slot)
{
    slot = static_cast<core::IRefCounted*>(server);
    core::SingletonInfo info;
    info.name = "Game";
    info.pptr = reinterpret_cast<void**>(&slot);
    info.interfaceId = game::kIdGameServer;
    info.flags = core::SRFExternal;
    classes->registerSingleton(info);
}

} // namespace spawntest
