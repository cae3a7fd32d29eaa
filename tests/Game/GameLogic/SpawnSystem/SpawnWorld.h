/*
 * Lets spawn manager tests run without a level or real objects. Constructing a SpawnWorld
 * publishes its server, logic, network manager and spawn manager through the globals and the class
 * manager, and destroying it takes them down again. A test gets a TestPoint from point(), sets its
 * fields, hands it to the manager itself, and then reads the events the manager sent from the
 * server. Only one SpawnWorld may exist at a time, because its destructor sets several of those
 * globals to null.
 */
#pragma once
// The spawn tests' world: a server's game logic, a game server that records
// what it sends, a network manager, settings and a spawn manager; spawn
// points that answer what a test sets.

#include "../../GameServer/NeutralGameServer.h"
#include "../NeutralGameLogic.h"

#include "Core/ClassManager.h"
#include "Core/SettingsRepository.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/Common/NetworkManager.h"
#include "Game/Common/ObjectStateEvents.h"
#include "Game/GameLogic/SpawnSystem/SpawnManager.h"

#include <memory>
#include <vector>

namespace spawntest {

class SpawnServer final : public gametest::NeutralGameServer {
public:
    void sendEventToReadyClients(game::NetworkEvent* event) override
    {
        // The extra reference keeps the event alive after the sender releases its own, so a test
        // can read it later. The destructor gives it back.
        event->addRef();
        sent.push_back(event);
    }
    ~SpawnServer() override
    {
        for (game::NetworkEvent* e : sent)
            e->release();
    }
    // The events of a type, in order.
    template <class E>
    std::vector<E*> of()
    {
        // The type id is compared before the cast, which makes the static_cast valid. The returned
        // pointers are borrowed and last only as long as the server.
        std::vector<E*> out;
        for (game::NetworkEvent* e : sent)
            if (e->getTypeId() == E::kTypeId)
                out.push_back(static_cast<E*>(e));
        return out;
    }
    std::vector<game::NetworkEvent*> sent;
};

class ServerLogic final : public gametest::NeutralGameLogic {
public:
    bool isServer() override { return server; }
    bool server = true;
};

// A spawn point whose answers the test sets.
class TestPoint final : public game::ISpawnPoint {
public:
    math::Vec3 getPosition(bool) override { return position; }
    math::Vec3 getRotation() override { return {}; }
    bool getEnterOnSpawn() override { return false; }
    bool getEnterOnSpawnAiOnly() override { return false; }
    bool getSetsPose() override { return false; }
    std::string getVehicleTemplate() override { return {}; }
    world::IObject* getRootObject() override { return nullptr; }
    int getGroup() override { return group; }
    void setGroup(int id) override { group = id; }
    int getControlPointId() override { return controlPointId; }
    // The two answers are independent of each other and of onlyForAi, and the second argument is
    // ignored.
    bool canSpawn(bool ai, int) override { return ai ? takesAi : takesHuman; }
    bool getOnlyForAI() override { return onlyForAi; }
    math::Vec3 getObjectPosition() override { return position; }

    int group = 0;
    int controlPointId = -1;
    bool takesAi = true;
    bool takesHuman = true;
    bool onlyForAi = false;
    math::Vec3 position;
};

class SpawnWorld {
public:
    SpawnWorld()
    {
        m_classes = new core::ClassManager();
        core::g_classManager = m_classes;
        // The pointer is converted to IRefCounted before its address is passed on as a void**,
        // because no base class adjustment can happen after that. The registration keeps the
        // address of this member, so the member must last until the singleton is unregistered.
        m_gamePointer = static_cast<core::IRefCounted*>(static_cast<game::IGameServer*>(&server));
        core::SingletonInfo info;
        info.name = "Game";
        info.pptr = reinterpret_cast<void**>(&m_gamePointer);
        info.interfaceId = game::kIdGameServer;
        info.flags = core::SRFExternal;
        m_classes->registerSingleton(info);
        m_savedLogic = game::g_gameLogic;
        game::g_gameLogic = &logic;
        game::g_networkManager = &network;
        // An existing repository is reused, and the destructor leaves it in place, so settings can
        // carry over from one world to the next.
        if (!core::g_settingsRepository)
            core::createSettingsRepository();
        manager = new game::SpawnManager();
        game::g_spawnManager = manager;
    }
    ~SpawnWorld()
    {
        // The manager goes first, while the logic, network and class manager are still published.
        // The points are members and are destroyed only after this body, so they outlive this
        // release.
        manager->release();
        game::g_spawnManager = nullptr;
        game::g_networkManager = nullptr;
        game::g_gameLogic = m_savedLogic;
        m_classes->unregisterSingleton("Game");
        m_classes->release();
        core::g_classManager = nullptr;
    }
    SpawnWorld(const SpawnWorld&) = delete;
    SpawnWorld& operator=(const SpawnWorld&) = delete;

    TestPoint& point(int group)
    {
        // Each point is allocated on its own, so references handed out earlier stay valid when the
        // vector grows. The point is not added to the manager here.
        points.push_back(std::make_unique<TestPoint>());
        points.back()->group = group;
        return *points.back();
    }

    SpawnServer server;
    ServerLogic logic;
    game::NetworkManager network;
    game::SpawnManager* manager = nullptr;
    std::vector<std::unique_ptr<TestPoint>> points;

private:
    core::ClassManager* m_classes = nullptr;
    core::IRefCounted* m_gamePointer = nullptr;
    game::IGameLogic* m_savedLogic = nullptr;
};

} // namespace spawntest
