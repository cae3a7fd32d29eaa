// A bot following its way over 600 frames, from bytes: the first bytes
// choose a mesh (open field, walled field, random grids with holes and
// material costs) and the body's kind; the rest, a few bytes a frame, set
// destinations (on and off the mesh, far and near, not finite), move the
// body by itself, drop obstacles on polygons, lay and lift mines on them,
// report objects in the body's way (which it goes round), and call the
// follower's queries. Every steering point must be finite and
// either on the mesh or the destination; the follower must never hold a
// search slot once it is inactive, nor any once it is gone.
//
// Building a mesh and costing its portals takes most of an input's time,
// so the worlds are kept between inputs (a few dozen at most) and each
// input starts on its mesh's world with the polygons' own materials, an
// idle manager and the clock at 0, with a new body and follower.

#include "PathFollowerFixtures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>

namespace {

void fail(int line)
{
    std::fprintf(stderr, "path_follower: check at line %d failed\n", line);
    std::abort();
}

#define check(condition) ((condition) ? (void)0 : fail(__LINE__))

class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    int next() { return m_at < m_size ? m_data[m_at++] : 0; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

std::vector<ai::test::MeshPolygon> meshOf(int choice, int seed)
{
    std::mt19937 random(static_cast<unsigned>(seed));
    std::vector<std::vector<int>> cells(5, std::vector<int>(20));
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 20; ++c)
            cells[r][c] = (choice % 3 == 1 && c == 8 && r < 4) ? -1 : (r / 2) * 10 + c / 2;
    switch (choice % 3) {
    case 2: {
        auto grid = ai::test::randomGrid(random, 16, 8, 0.2);
        for (auto& p : grid)
            for (auto& corner : p.corners)
                corner = corner * 8.0f;
        return grid;
    }
    default:
        return ai::test::squares(cells, 10.0f);
    }
}

// A world kept between inputs with the materials its mesh was built with.
struct KeptWorld {
    explicit KeptWorld(const std::vector<ai::test::MeshPolygon>& mesh) : world(mesh)
    {
        ai::NavQuadTree* tree = world.manager.getNavQuadTree(0, 0);
        for (int p = 0; tree && p < tree->getPolygonCount(); ++p)
            materials.push_back(static_cast<std::uint8_t>(tree->getMaterial(p)));
    }
    // The state every input starts from.
    void restore()
    {
        ai::NavQuadTree* tree = world.manager.getNavQuadTree(0, 0);
        for (std::size_t p = 0; p < materials.size(); ++p)
            tree->setMaterial(static_cast<int>(p), materials[p]);
        world.manager.reset();
        world.clock = 0.0;
    }

    ai::test::FollowerWorld world;
    std::vector<std::uint8_t> materials;
};

KeptWorld& worldOf(int choice, int seed)
{
    static std::map<int, std::unique_ptr<KeptWorld>> kept;
    // Only the random grids depend on the seed.
    const int key = choice % 3 == 2 ? 2 * 256 + seed : choice % 3;
    auto found = kept.find(key);
    if (found == kept.end()) {
        if (kept.size() >= 48)
            kept.erase(kept.begin());
        found = kept.emplace(key, std::make_unique<KeptWorld>(meshOf(choice, seed))).first;
    }
    found->second->restore();
    return *found->second;
}

float coordinate(Bytes& in, float range)
{
    return static_cast<float>(in.next()) / 255.0f * range;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    const int choice = in.next();
    const int seed = in.next();
    KeptWorld& kept = worldOf(choice, seed);
    ai::test::FollowerWorld& w = kept.world;
    check(w.manager.isIdle());
    auto driver = std::make_unique<ai::test::FollowerDriver>(w.manager, w.clock);
    ai::test::FollowerDriver& f = *driver;
    f.body.vehicle = (in.next() & 1) != 0;
    f.body.radius = static_cast<float>(in.next() % 8) * 0.5f;
    f.body.position = math::Vec3(5.0f, 0.0f, 5.0f);
    ai::NavQuadTree* tree = w.manager.getNavQuadTree(0, 0);
    check(tree != nullptr);
    const int polygons = tree->getPolygonCount();
    math::Vec3 destination;
    bool haveDestination = false;
    for (int frame = 0; frame < 600; ++frame) {
        const int op = in.next();
        switch (op % 16) {
        case 0: // a destination somewhere (maybe off the mesh)
            destination = math::Vec3(coordinate(in, 260.0f) - 30.0f, 0.0f, coordinate(in, 80.0f) - 15.0f);
            haveDestination = f.follower.setDestinationPoint(destination, 1.0f + (op >> 4), 2.0f);
            break;
        case 1: { // not finite
            const float bad = (op & 16) ? std::nanf("") : INFINITY;
            check(!f.follower.setDestinationPoint(math::Vec3(bad, 0, 5), 2.0f, 2.0f));
            math::Vec3 point;
            bool arrived = false, noPath = false;
            check(!f.follower.getSteeringPoint(point, arrived, noPath));
            haveDestination = false;
            break;
        }
        case 2: // the body is pushed somewhere
            f.body.position = math::Vec3(coordinate(in, 200.0f), 0.0f, coordinate(in, 50.0f));
            break;
        case 3: { // an obstacle closes or opens a polygon
            const int p = (in.next() << 8 | in.next()) % polygons;
            w.manager.setPolygonMaterial(0, 0, p, (op & 16) ? 0 : 1);
            break;
        }
        case 4: { // a mine marks a polygon
            const int p = (in.next() << 8 | in.next()) % polygons;
            w.manager.setPolygonMaterial(0, 0, p, (op & 16) ? 7 : 5);
            break;
        }
        case 5:
            f.follower.reset();
            break;
        case 6:
            f.follower.clearPath();
            break;
        case 7: {
            float angle = 0.0f;
            f.follower.getCurvature(angle, static_cast<float>(op >> 4));
            check(std::isfinite(angle));
            ai::PathWaypoint out;
            const math::Vec3 ahead = f.follower.getLookAheadPoint(f.body.position, coordinate(in, 50.0f), out).point;
            check(std::isfinite(ahead.x) && std::isfinite(ahead.z));
            break;
        }
        case 8:
            f.body.input = 0.0f; // the bot stops pressing
            break;
        case 9: { // the ground steering reports an object in the way
            const float radius = (op & 16) ? (op & 32 ? INFINITY : std::nanf("")) : coordinate(in, 30.0f);
            f.body.nearby = {{9, math::Vec3(coordinate(in, 200.0f), 0.0f, coordinate(in, 50.0f)),
                              (op & 64) ? radius : coordinate(in, 12.0f), false}};
            f.body.reportedBlocker = (op & 128) ? 9 : 4;
            break;
        }
        case 10:
            f.body.reportedBlocker = -1;
            break;
        case 11: { // the next point toward a goal, the plan unchanged
            const math::Vec3 goal(coordinate(in, 260.0f) - 30.0f, 0.0f, coordinate(in, 80.0f) - 15.0f);
            const int state = f.follower.getRequestState();
            const std::size_t waypoints = f.follower.getWaypoints().size();
            math::Vec3 next;
            if (f.follower.findWayToward(goal, op >> 7, next))
                check(std::isfinite(next.x) && std::isfinite(next.y) && std::isfinite(next.z));
            check(state == f.follower.getRequestState() && waypoints == f.follower.getWaypoints().size());
            break;
        }
        default:
            break;
        }
        f.frame(static_cast<float>(op % 5));
        check(f.nonFinitePoints == 0);
        if (f.pointGiven && haveDestination && f.follower.isActive()) {
            const math::Vec3 p = f.lastPoint;
            const bool isDestination = (p - destination).length() < 0.001f;
            // A portal point lies on the edge between two polygons: it or a
            // point within 1 cm of it is on the mesh.
            bool onMesh = false;
            float height = 0.0f;
            for (float dx : {0.0f, -0.01f, 0.01f})
                for (float dz : {0.0f, -0.01f, 0.01f})
                    onMesh =
                        onMesh || w.manager.isValidPosition(0, f.body.kind, p + math::Vec3(dx, 0, dz), true, height);
            check(isDestination || onMesh);
        }
        if (!f.follower.isActive())
            check(w.manager.isIdle() || f.follower.getRequestState() == 1);
        w.clock += 0.05 * (op >> 6);
    }
    // Gone, the follower holds nothing.
    driver.reset();
    check(w.manager.isIdle());
    return 0;
}
