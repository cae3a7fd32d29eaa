// Spatial queries over the object manager's cullers for 10,000, 100,000 and
// 200,000 objects, each beside a brute-force scan of the same scene's objects
// and beside a flat array scan of positions and radii (what a user would
// write without a culler); objects placed while a level loads, in spatial
// and in random order; and the cost of moving 1,000 objects per step through
// the culler pass.

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"
#include "Scene/Object/ICuller.h"
#include "Scene/Object/ICullerObject.h"
#include "Scene/Object/Object.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include "../../../tests/Scene/Object/WorldTestObjects.h"
#include "../../../tests/Scene/Object/BallObject.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

using math::Vec3;
using world::IObject;
using world::ObjectList;

using worldtest::Ball;

// Compares three ways to find objects near random places in a square level: the manager's two
// cullers, a loop over the objects themselves, and a loop over copied positions and radii. Levels
// are built once per size and shared by the query and moving benchmarks; a query of one of four
// kinds is drawn afresh in each pass, inside the timed loop, for all three ways alike. The moving
// benchmark shifts the balls of those shared levels, while the placement benchmarks build and
// destroy a scene in each pass. Both rely on processCullerUpdates to bring the cullers up to date.
constexpr float kHalfSize = 2000.0f;

// A level of the given number of objects: half placed while loading (bin
// tree), half dynamic (quad tree).
struct Level {
    // The world's game and the global manager are set before the first ball is made. The balls go
    // in while levelLoaded is false; the pass after the flag turns true ends the load, so the
    // level is settled before any query.
    explicit Level(int count) : random(4242)
    {
        world::setWorldGame(&game);
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        manager->initGrid(math::Vec2(-kHalfSize, -kHalfSize), math::Vec2(kHalfSize, kHalfSize), 0, Vec3());
        game.levelLoaded = false;
        for (int i = 0; i < count; ++i) {
            auto* b = new Ball(random.uniform(0.5f, 10));
            b->setAbsolutePosition(Vec3(random.uniform(-kHalfSize, kHalfSize), random.uniform(1, 100),
                                        random.uniform(-kHalfSize, kHalfSize)));
            // Odd indices get the dynamic flag, so of 10,000 balls 5,000 go to each culler.
            b->updateFlags(world::OFIsInGrid | world::OFHasCollision | (i % 2 ? world::OFIsDynamic : 0u), 0);
            balls.push_back(b);
        }
        manager->processCullerUpdates();
        game.levelLoaded = true;
        manager->processCullerUpdates();
        // Copied in the order of balls, so index i means one object in the three lists. The copies
        // are taken once and don't follow balls that are moved later.
        for (Ball* b : balls) {
            positions.push_back(b->getAbsolutePosition());
            radii.push_back(b->radius);
        }
    }
    ~Level()
    {
        // Balls are destroyed while the manager still exists, and the globals are cleared after it
        // is released.
        for (Ball* b : balls)
            b->destroy(true);
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }
    Vec3 point() { return Vec3(random.uniform(-kHalfSize, kHalfSize), random.uniform(1, 100), random.uniform(-kHalfSize, kHalfSize)); }

    worldtest::TestGame game;
    world::ObjectManager* manager;
    std::vector<Ball*> balls;
    std::vector<Vec3> positions;
    std::vector<float> radii;
    math::RandomGenerator random;
};

Level& levelOf(int count)
{
    // A missing count gets an empty slot first, which is then filled; the level lives until exit.
    // Callers fetch it ahead of their loops, so the building is not timed.
    static std::map<int, std::unique_ptr<Level>> levels;
    auto& slot = levels[count];
    if (!slot)
        slot = std::make_unique<Level>(count);
    return *slot;
}

enum Kind { Sphere, Box, Line, Frustum };

math::Frustum makeFrustum(Level& level)
{
    math::Frustum f;
    const math::Mat4 view = math::Mat4::makeBasis(
        level.point(), Vec3(level.random.uniform(-1, 1), -0.3f, level.random.uniform(-1, 1)), Vec3(0, 1, 0));
    f.setPerspective(1.2f, 1.3f, 1.0f, 300.0f, view);
    return f;
}

void runCullers(benchmark::State& state, Kind kind)
{
    Level& level = levelOf(static_cast<int>(state.range(0)));
    ObjectList list, other;
    world::CullerLinePairList pairs;
    // Sphere and box queries go through the manager; line and frustum ones are put to both cullers
    // in turn, adding to the same lists.
    world::ICuller* cullers[2] = {level.manager->getStaticCuller(), level.manager->getDynamicCuller()};
    for (auto _ : state) {
        list.clear();
        other.clear();
        pairs.clear();
        const Vec3 c = level.point();
        switch (kind) {
        case Sphere:
            level.manager->querySphere(c, 50.0f, list, nullptr, false);
            break;
        case Box:
            level.manager->queryBox(Vec3(c.x - 50, 0, c.z - 50), Vec3(c.x + 50, 0, c.z + 50), list, nullptr);
            break;
        case Line:
            for (world::ICuller* culler : cullers)
                culler->queryLine(c, Vec3(300, -20, 150), pairs);
            break;
        case Frustum: {
            const math::Frustum f = makeFrustum(level);
            for (world::ICuller* culler : cullers)
                culler->queryFrustum(f, list, other, nullptr);
            break;
        }
        }
        benchmark::DoNotOptimize(list.data());
        benchmark::DoNotOptimize(pairs.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// One query of the scans: a point c, a frustum for the frustum kind; the
// same tests the cullers answer, object by object.
struct ScanQuery {
    Kind kind;
    Vec3 c;
    math::Frustum f;
    Vec3 delta{300, -20, 150};
    // Members are initialised in declaration order, so delta has to stay above this one: 90,000 +
    // 400 + 22,500 = 112,900.
    float len2 = delta.lengthSquared();

    // Draws the point even for a frustum, as runCullers does, so both take the same number of
    // random values per query.
    ScanQuery(Level& level, Kind k) : kind(k), c(level.point())
    {
        if (kind == Frustum)
            f = makeFrustum(level);
    }

    bool hits(const Vec3& p, float r) const
    {
        switch (kind) {
        case Sphere:
            // Compares squares to avoid the root: a ball of radius 10 counts when its centre is
            // nearer than 60, and one at exactly 60 does not.
            return Vec3::vectorTo(c, p).lengthSquared() < (r + 50) * (r + 50);
        case Box: {
            // How far the centre lies outside the square on each axis, 0 when within 50. Offsets
            // of 56 and 58 give 6 and 8, and 36 + 64 = 100 still hits a ball of radius 10.
            const float dx = std::max(std::fabs(p.x - c.x) - 50.0f, 0.0f);
            const float dz = std::max(std::fabs(p.z - c.z) - 50.0f, 0.0f);
            return dx * dx + dz * dz <= r * r;
        }
        case Line: {
            // Projects the centre on the line and clamps to the segment, so t is 0 at or before c
            // and 1 at or past the end; q is then the nearest point.
            const float t = std::clamp(Vec3::dot(Vec3::vectorTo(c, p), delta) / len2, 0.0f, 1.0f);
            const Vec3 q(c.x + delta.x * t, c.y + delta.y * t, c.z + delta.z * t);
            return Vec3::vectorTo(q, p).lengthSquared() < r * r;
        }
        case Frustum:
            return f.containsSphere(p, r);
        }
        return false;
    }
};

// Over the scene's objects, each asked for its position.
void runBruteForce(benchmark::State& state, Kind kind)
{
    Level& level = levelOf(static_cast<int>(state.range(0)));
    ObjectList list;
    for (auto _ : state) {
        list.clear();
        const ScanQuery query(level, kind);
        for (Ball* b : level.balls)
            if (query.hits(b->getAbsoluteTransformation().getTranslation(), b->radius))
                list.push_back(b);
        benchmark::DoNotOptimize(list.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// Over two flat arrays, positions and radii: what a user would write.
void runFlatScan(benchmark::State& state, Kind kind)
{
    Level& level = levelOf(static_cast<int>(state.range(0)));
    std::vector<std::size_t> hits;
    const std::size_t n = level.positions.size();
    for (auto _ : state) {
        hits.clear();
        const ScanQuery query(level, kind);
        for (std::size_t i = 0; i < n; ++i)
            if (query.hits(level.positions[i], level.radii[i]))
                hits.push_back(i);
        benchmark::DoNotOptimize(hits.data());
    }
    state.SetItemsProcessed(state.iterations());
}

// The argument is both pasted into the function names and passed as the Kind, so it has to be one
// of the enumerators. One use defines three benchmarks at three sizes each, nine runs.
#define QV_QUERY_BENCH(kind)                                                                                  \
    void BM_Culler##kind(benchmark::State& state) { runCullers(state, kind); }                                 \
    void BM_BruteForce##kind(benchmark::State& state) { runBruteForce(state, kind); }                          \
    void BM_FlatScan##kind(benchmark::State& state) { runFlatScan(state, kind); }                              \
    BENCHMARK(BM_Culler##kind)->Arg(10000)->Arg(100000)->Arg(200000);                                           \
    BENCHMARK(BM_BruteForce##kind)->Arg(10000)->Arg(100000)->Arg(200000);                                       \
    BENCHMARK(BM_FlatScan##kind)->Arg(10000)->Arg(100000)->Arg(200000);

QV_QUERY_BENCH(Sphere)
QV_QUERY_BENCH(Box)
QV_QUERY_BENCH(Line)
QV_QUERY_BENCH(Frustum)

// 1,000 objects move each step (half in each culler kind), then the culler
// pass refreshes their entries.
void BM_MoveThousandPerStep(benchmark::State& state)
{
    Level& level = levelOf(static_cast<int>(state.range(0)));
    std::size_t next = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            // The index runs on through the passes and wraps, so in a level of 10,000 each ball
            // moves every tenth pass. Neighbouring indices alternate between static and dynamic,
            // which gives the even split.
            Ball* b = level.balls[next];
            next = (next + 1) % level.balls.size();
            Vec3 p = b->getAbsolutePosition();
            p.x = std::clamp(p.x + level.random.uniform(-3, 3), -kHalfSize, kHalfSize);
            p.z = std::clamp(p.z + level.random.uniform(-3, 3), -kHalfSize, kHalfSize);
            b->setAbsolutePosition(p);
        }
        level.manager->processCullerUpdates();
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_MoveThousandPerStep)->Arg(10000)->Arg(100000)->Arg(200000);

// Objects placed while a level loads (the static bin tree), then the
// rebalancing pass when the load ends: in spatial order (a level lists its
// objects row by row) and in random order. The objects are made and freed
// outside the timing.
void runPlacement(benchmark::State& state, bool spatialOrder)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        worldtest::TestGame game;
        world::setWorldGame(&game);
        auto* manager = new world::ObjectManager();
        world::g_objectManager = manager;
        manager->initGrid(math::Vec2(-kHalfSize, -kHalfSize), math::Vec2(kHalfSize, kHalfSize), 0, Vec3());
        game.levelLoaded = false;
        // The same seed in every pass, so the random layout repeats and passes do equal work.
        math::RandomGenerator random(99);
        // One more than the whole root, so the grid has room for the last ball: 10,000 gives 101 a
        // side and a step of about 39.6, and positions stay below kHalfSize.
        const int side = static_cast<int>(std::sqrt(static_cast<double>(count))) + 1;
        const float step = 2.0f * kHalfSize / static_cast<float>(side);
        std::vector<Ball*> balls;
        balls.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            auto* b = new Ball(1.0f);
            const Vec3 p = spatialOrder ? Vec3(-kHalfSize + step * static_cast<float>(i % side), 1.0f,
                                               -kHalfSize + step * static_cast<float>(i / side))
                                        : Vec3(random.uniform(-kHalfSize, kHalfSize), 1.0f,
                                               random.uniform(-kHalfSize, kHalfSize));
            b->setAbsolutePosition(p);
            b->updateFlags(world::OFIsInGrid | world::OFHasCollision, 0);
            balls.push_back(b);
        }
        state.ResumeTiming();
        // The flag has to change between the two calls: the first enters the balls as part of the
        // load, the second runs with the load ended.
        manager->processCullerUpdates();
        game.levelLoaded = true;
        manager->processCullerUpdates();
        state.PauseTiming();
        for (Ball* b : balls)
            b->destroy(true);
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
        // game is local to the pass, so the global pointer to it is cleared before it goes out of
        // scope.
        world::setWorldGame(nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void BM_PlaceInSpatialOrder(benchmark::State& state) { runPlacement(state, true); }
void BM_PlaceInRandomOrder(benchmark::State& state) { runPlacement(state, false); }
BENCHMARK(BM_PlaceInSpatialOrder)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlaceInRandomOrder)->Arg(10000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace
