/*
 * Lets a titan manager run in a test without a scene or physics. A test creates objects through
 * add, which keeps them and files them by team and radius, and may fill armor and obstacles
 * directly. The manager's queries are answered from those tables, while the velocities and
 * wake-ups it issues are recorded for the test to read.
 */
#pragma once
// Stand-ins for the titans' world: titan bodies (root objects) per team,
// their armor, collision radii and boxes, the obstacle candidates, and the
// velocities and wake-ups the titans hand to physics.

#include "Game/GameLogic/ITitanWorld.h"

#include "../../Scene/Object/WorldTestObjects.h"

#include <map>
#include <vector>

namespace titantest {

class StandInTitanWorld final : public game::ITitanWorld {
public:
    StandInTitanWorld() = default;
    ~StandInTitanWorld()
    {
        // The objects were built on templ, so they go first.
        for (world::IObject* o : owned)
            o->release();
        templ->release();
    }
    // A copy would release the same objects and template a second time.
    StandInTitanWorld(const StandInTitanWorld&) = delete;
    StandInTitanWorld& operator=(const StandInTitanWorld&) = delete;

    // A root object at (x, y, z); a titan part of the team when team is 1
    // or 2.
    worldtest::CountingObject* add(float x, float y, float z, int team = 0, float radius = 0.0f)
    {
        auto* o = new worldtest::CountingObject(templ);
        o->setAbsolutePosition(math::Vec3{x, y, z});
        owned.push_back(o);
        radii[o] = radius;
        if (team == 1 || team == 2)
            titans[team].push_back(o);
        return o;
    }

    // out is replaced as a whole by the team's list, but keeps what the caller passed when the
    // team has no list.
    void collectTitanObjects(int team, std::vector<world::IObject*>& out) override
    {
        const auto it = titans.find(team);
        if (it != titans.end())
            out = it->second;
    }
    // add files no armor: until a test sets an entry, this answers false and leaves percent
    // untouched.
    bool getArmorPercent(world::IObject* body, float& percent) override
    {
        const auto it = armor.find(body);
        if (it == armor.end())
            return false;
        percent = it->second;
        return true;
    }
    math::Vec3 getBoxCenterOffset(world::IObject*) override { return {}; }
    bool getCollisionBoxY(world::IObject*, float& lower, float& upper) override
    {
        lower = -10.0f;
        upper = 10.0f;
        return true;
    }
    float getCollisionRadius(world::IObject* object) override
    {
        // An object that did not come through add has radius 0.
        const auto it = radii.find(object);
        return it == radii.end() ? 0.0f : it->second;
    }
    float getObjectRadius(world::IObject* object) override { return getCollisionRadius(object); }
    void setLinearVelocity(world::IObject* body, const math::Vec3& v) override { velocities[body] = v; }
    void wakeObjectsNear(world::IObject*, const math::Vec3&, float) override { ++wakes; }
    void collectObstacleCandidates(std::vector<world::IObject*>& out) override { out = obstacles; }

    worldtest::TestTemplate* templ = new worldtest::TestTemplate("titan part");
    std::vector<world::IObject*> owned;
    std::map<int, std::vector<world::IObject*>> titans;
    std::map<world::IObject*, float> armor;
    std::map<world::IObject*, float> radii;
    std::map<world::IObject*, math::Vec3> velocities;
    std::vector<world::IObject*> obstacles;
    int wakes = 0;
};

} // namespace titantest
