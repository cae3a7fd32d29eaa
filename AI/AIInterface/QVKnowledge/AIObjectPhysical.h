#pragma once
// The Physical component of an AI object: the object's collision box and the
// points that cover its ground footprint, its hit points and wreck state,
// the Physical plug-in's values, and its physics, which the AI switches on
// and off for the object's own side. A destroyable object that the level
// marks as used by the AI is registered as a path-finding obstacle while the
// component lives.

#include "AI/Interface/IAIPhysical.h"

namespace physics {
class IPhysicsNode;
}
namespace world {
class IObject;
}

namespace ai {

class IAIObject;
class PhysicalPlugIn;

class AIObjectPhysical final : public IAIPhysical {
public:
    AIObjectPhysical(IAIObject* aiObject, PhysicalPlugIn* plugIn);
    // Removes the obstacle (an id below 0 is ignored by the library).
    ~AIObjectPhysical() override;

    int getKind() override { return Physical; }
    void createRecord(int handle, bool own) override;
    void refresh() override;
    void update() override {}
    float getHitPoints() override;
    float getPhysicalValue1() override;
    float getPhysicalValue2() override;
    float getPhysicalValue3() override;
    float getPhysicalScale() override { return 1.0f; }
    float getPhysicalValue4() override;
    // Without a level-1 collision mesh: one report (level 8) and an empty
    // box at the origin.
    const math::AABB& getCollisionBox() override;
    math::BoxCorners createWorldBoxCorners() override;
    math::BoxCorners createBoxCorners(const math::Mat4& matrix) override;
    float getCollisionLodRadius() override;
    void getBoxCentre(math::Vec3& out) override;
    float getBoxRadius() override;
    float fillFootprintPoints(std::vector<math::Vec2>& points) override;
    int getStrengthType() override;
    bool getContact(math::Vec3& out) override;
    bool lacksGroundContact() override;
    bool isPhysicsValuePositive() override;
    int getReserved() override { return 0; }
    float getManDownTimeLeft() override;
    float getWreckStayTime() override;
    bool isWreck() override;
    bool isUsedByAi() override;
    int getObstacleId() override { return m_obstacleId; }
    bool activatePhysics(int team) override;
    bool deactivatePhysics(int team) override;
    bool isPhysicsActive() override;

    float getCachedValue1() const { return m_cachedValue1; }
    // The Physical plug-in's values from the object (the refresh's fill,
    // which waits while the game loads a level); once per plug-in.
    void fillPlugIn();
    // The footprint points of a box (see fillFootprintPoints).
    static float footprintOf(const math::AABB& box, std::vector<math::Vec2>& points);

private:
    world::IObject* object() const;
    // The AI library runs with path finding and the game is not loading.
    static bool obstaclesServed();
    bool switchPhysics(int team, bool active);

    IAIObject* m_aiObject;
    PhysicalPlugIn* m_plugIn;
    float m_cachedValue1 = 0.0f;
    physics::IPhysicsNode* m_physicsNode = nullptr;
    int m_obstacleId = -1;
    math::AABB m_box;
};

} // namespace ai
