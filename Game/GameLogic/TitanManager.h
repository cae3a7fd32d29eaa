#pragma once
// The titan manager: the one place that knows both teams' titans. It keeps
// a physics sync per team, drives their movement once per simulation step
// in the titan game mode ("gpm_ti"), sends their orders and every 30 ticks
// their states to the clients on event channel 9, and on a client takes
// those events; it keeps the obstacles titans steer around and carries
// objects dropped on a titan along with it.

#include "Core/EventManager.h"
#include "Game/Common/ITitanManager.h"
#include "Game/GameLogic/TitanPhysicsSync.h"
#include "Scene/Object/ObjectHandle.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

class ITitanWorld;
struct TitanSyncState;

constexpr int kTitanSyncChannel = 9;
constexpr int kTitanSyncOrder = 0;
constexpr int kTitanSyncState = 2;

class TitanManager final : public core::IEventHandler, public ITitanManager {
public:
    static constexpr int kSyncInterval = 30;
    static constexpr unsigned kHistoryTicks = 1000;
    static constexpr float kObstacleMargin = 50.0f;

    TitanManager();
    ~TitanManager();
    TitanManager(const TitanManager&) = delete;
    TitanManager& operator=(const TitanManager&) = delete;

    // The program's manager, made on first use.
    static TitanManager& getInstance();

    // Level load and round reset: registers for channel 9 once, makes both
    // teams' syncs anew.
    void init();
    // Level unload.
    void destroySyncs();
    void refreshTitans();
    // The sync of team 1 or 2, or null.
    ITitanPhysicsSync* getTitan(int team) override;
    TitanPhysicsSync* getSync(int team);
    // The object is the root of a titan's first part.
    bool isTitan(world::IObject* object) override;
    bool isTitanPart(world::IObject* object) override;
    // The per-step simulation at the current tick.
    void update(unsigned tick);
    // Channel 9 on a client: orders (type 0) and state syncs (type 2).
    void handleEvent(int category, int eventId, core::Event* event, void* data) override;
    // The same with the payload of the event.
    void handleSync(int type, const void* payload, int length);
    // Unregisters from channel 9 and drops obstacles and syncs.
    void shutdown();

    void attachObject(world::IObject* object, world::IObject* hitObject);
    void detachObject(world::IObject* object);
    const std::vector<world::ObjectHandlePtr>& getObstacles();
    void findObstaclesNear(world::IObject* object, float margin, std::vector<TitanXZ>& positions,
                           std::vector<float>& radii);
    float getObjectRadius(world::IObject* object);

    // The world the titans live in (g_titanWorld unless set).
    ITitanWorld* getWorld() const;
    void setWorld(ITitanWorld* world) { m_world = world; }
    // Who this manager works for: -1 asks the game logic, 0 a client, 1 the
    // server.
    void setRole(int role) { m_role = role; }
    bool isServerRole() const;
    // The game mode the titans run in (the game server's unless set).
    void setGameMode(const std::string& mode) { m_gameMode = mode; }
    // Where the records go (the ready clients unless set).
    using SyncSender = void (*)(int type, const std::uint8_t (&record)[36], void* context);
    void setSender(SyncSender sender, void* context)
    {
        m_sender = sender;
        m_senderContext = context;
    }
    void sendSync(int type, const TitanSyncState& record);

    bool isRegistered() const { return m_registered; }
    int getIgnoredEvents() const { return m_ignoredEvents; }

private:
    bool titanExists(TitanPhysicsSync* sync) const;
    void rebuildObstacles();
    std::string currentGameMode() const;

    bool m_titansDirty = true;
    bool m_obstaclesDirty = true;
    bool m_registered = false;
    std::unique_ptr<TitanPhysicsSync> m_syncs[2];
    std::vector<world::ObjectHandlePtr> m_obstacles;
    unsigned m_lastSyncSendTick = 0;
    ITitanWorld* m_world = nullptr;
    int m_role = -1;
    std::string m_gameMode;
    SyncSender m_sender = nullptr;
    void* m_senderContext = nullptr;
    int m_ignoredEvents = 0;
};

} // namespace game
