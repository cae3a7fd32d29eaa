#pragma once
// The titans' world on the server: the titan markers the game logic keeps
// (remote-controlled objects of the titan kind) and what the titan
// simulation reads and moves of the world objects (armor, collision boxes,
// physics). The server game logic owns one and publishes it while no other
// titan world is published.

#include "Game/GameLogic/ITitanWorld.h"

namespace game {

class RemoteControlRegistry;

// The remote-control type of a titan marker.
inline constexpr int kRemoteControlTitan = 7;

class TitanWorld final : public ITitanWorld {
public:
    explicit TitanWorld(RemoteControlRegistry& markers) : m_markers(markers) {}
    TitanWorld(const TitanWorld&) = delete;
    TitanWorld& operator=(const TitanWorld&) = delete;

    void collectTitanObjects(int team, std::vector<world::IObject*>& out) override;
    bool getArmorPercent(world::IObject* body, float& percent) override;
    math::Vec3 getBoxCenterOffset(world::IObject* body) override;
    bool getCollisionBoxY(world::IObject* object, float& lower, float& upper) override;
    float getCollisionRadius(world::IObject* object) override;
    float getObjectRadius(world::IObject* object) override;
    void setLinearVelocity(world::IObject* body, const math::Vec3& velocity) override;
    void wakeObjectsNear(world::IObject* body, const math::Vec3& centre, float radius) override;
    void collectObstacleCandidates(std::vector<world::IObject*>& out) override;

private:
    RemoteControlRegistry& m_markers;
};

} // namespace game
