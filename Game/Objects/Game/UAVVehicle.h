#pragma once
// UAVVehicleTemplate ("UAVVehicle", class 40018) and the UAV vehicle: the
// commander's drone, a simple world object that keeps its team and its turn
// rate (degrees a second about its up axis) while the game rules fly it in
// a circle. An armed projectile that touches it goes off without bouncing;
// when it is destroyed every player of its team is told (notice 89 of
// channel 2). The game rules' UAV manager watches whether it is gone
// (destroyed, put back into the object cache or killed by object event 24).

#include "Game/Objects/Base/SimpleObject.h"
#include "Game/Objects/Base/SimpleObjectTemplate.h"

namespace game {

constexpr int kClassIdUAVVehicleTemplate = 40018;
// The update group the drone takes in the object manager.
constexpr int kUavVehicleUpdateGroup = 29;
constexpr int kUavVehicleDestroyedNotice = 89;

class UAVVehicleTemplate : public world::SimpleObjectTemplate {
public:
    // Marks the template with flag 64.
    UAVVehicleTemplate();

    int getClassId() override;
    world::IObjectTemplate* castToClass(int classId) override;
    world::IObject* createObject() override;

protected:
    ~UAVVehicleTemplate() override;
};

class UAVVehicle : public world::SimpleObject {
public:
    explicit UAVVehicle(UAVVehicleTemplate* objectTemplate);

    void initialize() override;
    void destroy(bool calledDirectly) override;
    void disableCachedObject() override;
    void restoreFromObjectCache() override;
    void handleEvent(int event, int a, int b) override;
    bool onHit(world::IObject* other, const math::Vec3& velocity, const math::Vec3& normal,
               const math::Vec3& offset, int material, int otherMaterial, const world::CollisionHit* hit,
               const world::CollisionHit* otherHit) override;

    int getTeam() const { return m_team; }
    void setTeam(int team) { m_team = team; }
    float getTurn() const { return m_turn; }
    void setTurn(float turn) { m_turn = turn; }
    // Destroyed, parked in the object cache or killed.
    bool isGone() const { return m_gone; }

protected:
    ~UAVVehicle() override;

private:
    int m_team = 0;
    float m_turn = 0.0f;
    bool m_gone = false;
};

} // namespace game
