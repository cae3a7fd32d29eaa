#pragma once
// The node of soldiers: a point node that never sleeps, turns only about the
// vertical axis (the soldier's own code turns the object; the node keeps the
// angular velocity for it and the responses), averages its contact
// accelerations, is damped by water and carried by a titan it stands on, and
// keeps 16 steps of transforms with the soldier's pose for latency
// compensation.

#include "Physics/PointPhysicsNode.h"
#include "Core/Math/Matrix.h"

#include <memory>

namespace physics {

class SoldierPhysicsNode : public PointPhysicsNode {
public:
    static constexpr float kMaxAngularSpeed = 1500.0f;
    static constexpr float kAccelerationLimit = 1000.0f;
    static constexpr float kContactAccelerationLimitSquared = 62500.0f;
    static constexpr float kSideDrag = 0.9f;
    static constexpr float kUpDrag = 0.25f;
    static constexpr float kForwardDrag = 0.25f;
    static constexpr float kAirDamping = 0.99f;
    static constexpr float kWaterDamping = 0.9f;
    static constexpr float kShallowWater = 0.05f;
    static constexpr float kWadingWater = 0.5f;
    static constexpr int kSoldierCollisionLod = 2;

    SoldierPhysicsNode();

    bool isSleeping() override;
    int getSleepCounter() override;
    void sleep() override;
    void setSleepCounter(int counter) override;
    void decrementSleepCounter() override;
    const math::Vec3& getVelocity() override;
    const math::Vec3& getAngularVelocity() override;
    void setAngularVelocity(const math::Vec3& velocity) override;
    void addAngularVelocity(const math::Vec3& velocity) override;
    const math::Vec3& getContactAcceleration() override;
    void setContactAcceleration(const math::Vec3& acceleration) override;
    void addContactForce(const math::Vec3& worldPoint, const math::Vec3& acceleration) override;
    math::Vec3 getVelocityAtPoint(const math::Vec3& worldPoint) override;
    const math::Mat4& getCollisionMatrix() override;
    void setCollisionMatrix(const math::Mat4& matrix) override;
    world::IObject* getGroundObject() override;
    void setGroundObject(world::IObject* object) override;
    void createHistory() override;
    bool hasHistory() override;
    void recordHistory() override;
    const math::Mat4& getHistoricMatrix(float age, int* pose) override;
    void reset(bool full) override;
    const math::Vec3& getLastAcceleration() override;
    void update(float dt) override;

    int getContactCount() const { return m_contactCount; }

protected:
    ~SoldierPhysicsNode() override;

private:
    struct HistoryEntry;

    void ride();
    void applySoldierDrag(float waterFactor);
    bool integrateSoldier(float dt);
    void clearHistory();

    math::Vec3 m_angularVelocity;
    math::Vec3 m_contactAcceleration;
    int m_contactCount = 0;
    math::Mat4 m_collisionMatrix;
    bool m_useObjectMatrix = true;
    std::unique_ptr<HistoryEntry[]> m_history;
    int m_historyIndex = 0;
    world::ObjectHandlePtr m_groundObject;
};

} // namespace physics
