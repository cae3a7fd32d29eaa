#pragma once
// One titan's deterministic horizontal movement: an order history (tick ->
// target) and a state history (tick -> velocity and position in x and z)
// that every machine computes with the same steering simulation, tick by
// tick. The server issues the orders; a receiver whose state at a synced
// tick differs takes the received state and simulates forward from it.

#include "Core/Math/Vector.h"
#include "Game/Common/ITitanManager.h"
#include "Scene/Object/ObjectHandle.h"

#include <cstdint>
#include <map>
#include <vector>

namespace world {
class IObject;
}

namespace game {

class TitanManager;
struct TitanSyncState;

struct TitanXZ {
    float x = 0.0f;
    float z = 0.0f;
    bool operator==(const TitanXZ&) const = default;
};

struct TitanState {
    TitanXZ velocity;
    TitanXZ position;
    bool operator==(const TitanState&) const = default;
};

class TitanPhysicsSync final : public ITitanPhysicsSync {
public:
    static constexpr float kSteering = 0.33f;
    static constexpr float kArriveDistance = 5.0f;
    static constexpr float kSlowDownGain = 5.0f;
    static constexpr float kDamping = 0.99f;
    static constexpr float kObstacleRange = 50.0f;
    static constexpr float kObstacleGain = 10.0f;
    static constexpr float kAreaRange = 1.25f;
    static constexpr float kAreaPush = 10.0f;
    static constexpr float kMovableArmor = 60.0f;
    static constexpr float kWakeSpeed = 0.0001f;
    static constexpr float kTolerance = 1.1920929e-07f;
    static constexpr unsigned kOrderDelayTicks = 60;

    TitanPhysicsSync(TitanManager& manager, int team);
    virtual ~TitanPhysicsSync();

    // ITitanPhysicsSync: issuing an order (a commander's move order).
    void setMoveTarget(unsigned tick, float x, float z) override;
    bool fillState(std::uint8_t (&record)[36]) override;

    void refreshObjects();
    world::IObject* getObject() const;
    world::IObject* getBody() const;
    math::Vec3 getPosition() const;
    int getTeam() const { return m_team; }
    bool isMovable() const { return m_movable; }

    void addOrder(unsigned tick, const TitanXZ& target);
    bool findOrder(unsigned tick, unsigned& outTick, TitanXZ& outTarget) const;
    bool hasOrders() const { return !m_orders.empty(); }
    void setState(unsigned tick, const TitanState& state, bool eraseLater);
    bool lastStateTick(unsigned& out) const;
    bool getState(unsigned tick, TitanState& out) const;
    void rewindTo(unsigned tick);
    bool applyStateAt(unsigned tick);
    void applyState(const TitanXZ& position, const TitanXZ& velocity);
    // The latest order and state into the record (what is missing stays).
    void fillState(TitanSyncState& record) const;
    void pruneAt(unsigned tick);
    void onStateSync(unsigned tick, const TitanState& state);
    void simulateTick(unsigned tick);

    void attach(world::IObject* object);
    void detach(world::IObject* object);
    void moveAttachments();

    std::size_t getStateCount() const { return m_states.size(); }
    std::size_t getReceivedCount() const { return m_received.size(); }
    const std::map<unsigned, TitanState>& getStates() const { return m_states; }

private:
    // Issues the order and stores the state the record carries; the record
    // goes to the clients when send is set.
    void issueOrder(unsigned tick, const TitanXZ& target, bool send);
    TitanXZ areaForce(const TitanXZ& p, float radius) const;

    TitanManager& m_manager;
    int m_team;
    bool m_movable = true;
    bool m_reportedNonFinite = false;
    std::vector<world::ObjectHandlePtr> m_objects;
    std::map<unsigned, TitanXZ> m_orders;
    std::map<unsigned, TitanState> m_states;
    std::map<unsigned, TitanState> m_received;
    struct Attachment {
        world::ObjectHandlePtr object;
        math::Vec3 offset;
    };
    std::vector<Attachment> m_attachments;
    // Kept between ticks.
    std::vector<TitanXZ> m_obstaclePositions;
    std::vector<float> m_obstacleRadii;
};

} // namespace game
