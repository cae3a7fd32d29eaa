#pragma once
// What the path follower's tests and fuzzing share: a body on map 0 that
// walks toward the points it is told, meshes of square cells of any size,
// and a manager with one map whose portal costs are computed, driven frame
// by frame as the bot manager drives a follower.

#include "PathFindingFixtures.h"

#include "AI/AIPathFinding/NavMesh/ClusterGraph.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "AI/AIPathFinding/NavMesh/PathFindingMap.h"
#include "AI/AIPathFinding/NavMesh/PathFollower.h"
#include "AI/AIPathFinding/NavMesh/PathFollowerAgent.h"

#include <algorithm>
#include <cmath>

namespace ai::test {

// A body on map 0 that walks `speed` metres per step toward the point it
// is told, its path record found on the mesh.
class Body final : public PathFollowerAgent {
public:
    Body(PathFindingManager& manager, double& clock) : m_manager(manager), m_clock(clock) {}
    bool hasObject() override { return true; }
    math::Vec3 getPosition() override { return position; }
    math::Vec3 getForward() override { return forward; }
    float getSpeed() override { return speed; }
    MobilePathRecord getPathRecord(int map) override
    {
        MobilePathRecord record;
        record.position = position;
        if (map == 0)
            m_manager.findPolygon(position, 0, record.idB, record.idA, kind);
        return record;
    }
    int getMap() override { return 0; }
    int getVehicleKind() override { return kind; }
    bool isVehicleMode() override { return vehicle; }
    float getRadius() override { return radius; }
    float getStrongestMovementInput() override { return input; }
    void setActionInput(float value) override { action = value; }
    int getBotIndex() override { return 7; }
    bool mayFail() override { return true; }
    double getGameTime() override { return m_clock; }
    // Objects near the body: (handle, position, radius, is a unit); all
    // pass the follower's filter.
    struct Nearby {
        int handle;
        math::Vec3 position;
        float radius;
        bool unit;
    };
    void queryBlockingObjects(std::vector<int>& handles, const math::Vec3& centre, float within, bool units) override
    {
        for (const Nearby& object : nearby)
            if (object.unit == units && (object.position - centre).length() <= within)
                handles.push_back(object.handle);
    }
    bool isEngagedWithEnemy() override { return engaged; }
    bool isObjectAt(int handle, const math::Vec3& point) override
    {
        for (const Nearby& object : nearby)
            if (object.handle == handle)
                return (object.position - point).length() <= object.radius;
        return false;
    }
    int getReportedBlocker() override { return reportedBlocker; }
    bool getObjectCircle(int handle, math::Vec3& centre, float& within) override
    {
        for (const Nearby& object : nearby)
            if (object.handle == handle) {
                centre = object.position;
                within = object.radius;
                return true;
            }
        return false;
    }

    void moveToward(const math::Vec3& target, float metres)
    {
        math::Vec3 d = target - position;
        d.y = 0.0f;
        const float length = d.length();
        if (length > 0.0f)
            position += d * (std::min(metres, length) / length);
        input = 1.0f;
    }

    math::Vec3 position;
    int kind = kInfantry;
    bool vehicle = false;
    float radius = 0.5f;
    float speed = 5.0f;
    float input = 0.0f;
    float action = 0.0f;
    math::Vec3 forward{0.0f, 0.0f, 1.0f};
    std::vector<Nearby> nearby;
    bool engaged = false;
    // What the ground steering reports as blocking the body (-1 none).
    int reportedBlocker = -1;

private:
    PathFindingManager& m_manager;
    double& m_clock;
};

// Squares of `side` metres over cells[row][column]; -1 leaves a hole.
inline std::vector<MeshPolygon> squares(const std::vector<std::vector<int>>& clusters, float side)
{
    std::vector<MeshPolygon> mesh;
    for (std::size_t r = 0; r < clusters.size(); ++r)
        for (std::size_t c = 0; c < clusters[r].size(); ++c) {
            if (clusters[r][c] < 0)
                continue;
            const float x = static_cast<float>(c) * side, z = static_cast<float>(r) * side;
            MeshPolygon p{{{x, 0, z}, {x, 0, z + side}, {x + side, 0, z + side}, {x + side, 0, z}}};
            p.cluster = clusters[r][c];
            mesh.push_back(p);
        }
    return mesh;
}

// A manager with one map over the mesh, its portal costs computed, and
// the clock its followers read.
struct FollowerWorld {
    explicit FollowerWorld(const std::vector<MeshPolygon>& mesh) : manager(&services)
    {
        manager.createSearchSlots();
        manager.createMap("Infantry");
        PathFindingMap& map = *manager.getActiveMap();
        map.addVehicleForClusterCost("Infantry");
        auto tree = makeTree(0, mesh, 8, 1, 1);
        auto graph = graphOfTree(*tree);
        NavQuadTree* t = tree.get();
        ClusterGraph* g = graph.get();
        map.getQuadTreeManager().addIsland(std::move(tree), std::move(graph));
        built = g->buildPortals(0, *t, manager) && g->computeCostTable(0, 0, manager);
        manager.buildCostClasses();
    }

    TestServices services;
    PathFindingManager manager;
    double clock = 0.0;
    bool built = false; // portals and their costs
};

// A body and its follower on a world's manager, driven frame by frame as
// the bot manager drives a follower.
struct FollowerDriver {
    FollowerDriver(PathFindingManager& paths, double& time)
        : body(paths, time), follower(&body, &paths), m_paths(paths), m_time(time)
    {
    }
    // One frame: follower step, searches, second step, monitor, steering;
    // the body walks toward the steering point. Answers arrival.
    bool frame(float metres = 2.0f)
    {
        bool busy = false, unavailable = false;
        follower.step(busy, unavailable);
        m_paths.update(0.05);
        follower.step(busy, unavailable);
        follower.monitor();
        math::Vec3 point;
        bool arrived = false, noPath = false;
        steered = follower.getSteeringPoint(point, arrived, noPath);
        pointGiven = steered && !noPath;
        if (pointGiven)
            lastPoint = point;
        if (steered && !noPath && !arrived) {
            if (!std::isfinite(point.x) || !std::isfinite(point.z))
                ++nonFinitePoints;
            body.moveToward(point, metres);
        }
        m_time += 0.1;
        maxClusters = std::max(maxClusters, static_cast<int>(follower.getSegmentClusters().size()));
        return arrived;
    }
    // Frames until arrival; -1 when not within the limit.
    int runToArrival(int limit)
    {
        for (int i = 0; i < limit; ++i) {
            if (frame())
                return i;
            if (follower.isFailed())
                return -1;
        }
        return -1;
    }

    Body body;
    PathFollower follower;
    bool steered = false;
    // The last frame's steering query gave a point (lastPoint).
    bool pointGiven = false;
    int maxClusters = 0;
    int nonFinitePoints = 0;
    math::Vec3 lastPoint;

private:
    PathFindingManager& m_paths;
    double& m_time;
};

struct FollowerFixture : FollowerWorld, FollowerDriver {
    explicit FollowerFixture(const std::vector<MeshPolygon>& mesh) : FollowerWorld(mesh), FollowerDriver(manager, clock)
    {
    }
};

} // namespace ai::test
