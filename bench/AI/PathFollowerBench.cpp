// Straight walks across a navigation mesh: walkLine over 10,000 random
// segments beside Detour's dtNavMeshQuery::raycast over the same polygons
// (a 100 x 100 grid of 4 m squares with holes, built in code), and the
// per-frame upkeep of 64 path followers as a share of the 5 ms AI budget.

#include "PathFollowerFixtures.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <random>

namespace {

// Times a straight-line walk over one grid of squares in two libraries, then the frame upkeep of a
// crowd of path followers. The first two benchmarks share one scene, built on first use: the cell
// layout decides which squares exist, the segments start on existing squares, and both meshes are
// made from those same cells. Each benchmark has its start polygons looked up before the timed
// loop, so only the walks are measured. The third builds a smaller field of its own and splits
// each frame with its own clock, because the benchmark's timer covers the whole frame.
constexpr int kCells = 100;
constexpr float kSide = 4.0f;

// Which cells are holes: about 8 %, never the first row.
std::vector<std::vector<int>> layout()
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::vector<int>> cells(kCells, std::vector<int>(kCells));
    // Row 0 draws no random number, as the test on r comes first. A square that is kept gets the
    // number of its 8 x 8 block, with 13 blocks to a row because c / 8 runs from 0 to 12: r = 17,
    // c = 30 gives 2 * 13 + 3 = 29.
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            cells[r][c] = (r > 0 && unit(random) < 0.08) ? -1 : (r / 8) * 13 + c / 8;
    return cells;
}

struct Segments {
    std::vector<math::Vec3> from, to;
};

// A start that falls in a hole is thrown away and drawn again. The end is not tested, so a walk
// may run into a hole or off the grid.
Segments segments(const std::vector<std::vector<int>>& cells)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> at(0.0f, kCells * kSide);
    std::uniform_real_distribution<float> reach(5.0f, 60.0f);
    std::uniform_real_distribution<float> turn(0.0f, 6.2831853f);
    Segments s;
    while (s.from.size() < 10000) {
        const float x = at(random), z = at(random);
        const int c = static_cast<int>(x / kSide), r = static_cast<int>(z / kSide);
        // Rounding in a float distribution can yield the upper bound itself: x = 400 gives c =
        // 100, one past the last column, so the range test has to come before the lookup.
        if (c >= kCells || r >= kCells || cells[r][c] < 0)
            continue;
        const float a = turn(random), d = reach(random);
        s.from.emplace_back(x, 0.0f, z);
        s.to.emplace_back(x + std::sin(a) * d, 0.0f, z + std::cos(a) * d);
    }
    return s;
}

struct DetourMesh {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;
    std::vector<dtPolyRef> startRefs;
    // The query keeps a pointer to the mesh, so it is freed first. Both calls accept null, which
    // an early return from buildDetour can leave behind.
    ~DetourMesh()
    {
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
    }
};

// The same squares as a Detour tile: one vertex per grid corner, one quad
// per cell, neighbours across shared edges.
std::unique_ptr<DetourMesh> buildDetour(const std::vector<std::vector<int>>& cells, const Segments& s)
{
    const int side = kCells + 1;
    const float cs = 0.25f, ch = 0.25f;
    std::vector<unsigned short> verts;
    for (int r = 0; r < side; ++r)
        for (int c = 0; c < side; ++c) {
            // Detour stores vertices as whole steps of cs from bmin: a 4 m side is 16 steps, so
            // column 100 is stored as 1600. In the same way height 0 means bmin[1], which puts the
            // surface at y = -1.
            verts.push_back(static_cast<unsigned short>(c * kSide / cs));
            verts.push_back(0);
            verts.push_back(static_cast<unsigned short>(r * kSide / cs));
        }
    const int nvp = 4;
    std::vector<unsigned short> polys;
    std::vector<unsigned char> areas;
    std::vector<unsigned short> flags;
    std::vector<std::vector<int>> index(kCells, std::vector<int>(kCells, -1));
    int count = 0;
    // All polygon numbers are given out before any edge is written, since the neighbours at r + 1
    // and c + 1 come later in the scan. The second pass visits the squares in the same order, so
    // polygon k fills polys from 8 * k on: four corners, then four neighbours.
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c)
            if (cells[r][c] >= 0)
                index[r][c] = count++;
    const unsigned short none = 0xffff;
    for (int r = 0; r < kCells; ++r)
        for (int c = 0; c < kCells; ++c) {
            if (index[r][c] < 0)
                continue;
            // Corners (c, r), (c, r+1), (c+1, r+1), (c+1, r): the winding
            // Detour's edge tests expect.
            const unsigned short v[4] = {static_cast<unsigned short>(r * side + c),
                                         static_cast<unsigned short>((r + 1) * side + c),
                                         static_cast<unsigned short>((r + 1) * side + c + 1),
                                         static_cast<unsigned short>(r * side + c + 1)};
            // The bounds are tested before index is read. A hole and the outside of the grid both
            // give none, so a ray stops at either.
            auto at = [&](int rr, int cc) -> unsigned short {
                if (rr < 0 || cc < 0 || rr >= kCells || cc >= kCells || index[rr][cc] < 0)
                    return none;
                return static_cast<unsigned short>(index[rr][cc]);
            };
            for (unsigned short x : v)
                polys.push_back(x);
            // Edge i runs from corner i to i + 1.
            polys.push_back(at(r, c - 1));
            polys.push_back(at(r + 1, c));
            polys.push_back(at(r, c + 1));
            polys.push_back(at(r - 1, c));
            areas.push_back(0);
            // A default dtQueryFilter passes a polygon only if its flags share a bit with the
            // include mask; with flags 0 no polygon would be found or crossed.
            flags.push_back(1);
        }
    // Neighbours are polygon indices, 0xffff on the border.
    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = verts.data();
    params.vertCount = static_cast<int>(verts.size() / 3);
    params.polys = polys.data();
    params.polyAreas = areas.data();
    params.polyFlags = flags.data();
    params.polyCount = count;
    params.nvp = nvp;
    params.walkableHeight = 2.0f;
    params.walkableRadius = 0.5f;
    params.walkableClimb = 0.5f;
    params.bmin[0] = 0.0f;
    params.bmin[1] = -1.0f;
    params.bmin[2] = 0.0f;
    params.bmax[0] = kCells * kSide;
    params.bmax[1] = 1.0f;
    params.bmax[2] = kCells * kSide;
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return nullptr;
    auto out = std::make_unique<DetourMesh>();
    out->mesh = dtAllocNavMesh();
    // DT_TILE_FREE_DATA hands data over to the mesh, which frees it with the tile, so the
    // destructor of DetourMesh has no buffer to release.
    if (dtStatusFailed(out->mesh->init(data, size, DT_TILE_FREE_DATA)))
        return nullptr;
    out->query = dtAllocNavMeshQuery();
    if (dtStatusFailed(out->query->init(out->mesh, 2048)))
        return nullptr;
    dtQueryFilter filter;
    // Half sizes of the search box. The 4 m in height reaches the surface, which lies 1 m below
    // the starts.
    const float extents[3] = {0.5f, 4.0f, 0.5f};
    for (std::size_t i = 0; i < s.from.size(); ++i) {
        const float p[3] = {s.from[i].x, 0.0f, s.from[i].z};
        dtPolyRef ref = 0;
        float nearest[3];
        out->query->findNearestPoly(p, extents, &filter, &ref, nearest);
        out->startRefs.push_back(ref);
    }
    return out;
}

// The mesh alone on map 0 (no cluster costs: the walks do not use them).
struct Walks {
    Walks() : cells(layout()), lines(segments(cells)), manager(&services)
    {
        manager.createMap("Infantry");
        manager.getActiveMap()->getQuadTreeManager().addIsland(
            ai::test::makeTree(0, ai::test::squares(cells, kSide), 8, 1, 1), nullptr);
    }
    // Declaration order is construction order: lines is drawn from cells, and manager is given the
    // address of services, so each has to follow what it uses.
    std::vector<std::vector<int>> cells;
    Segments lines;
    ai::test::TestServices services;
    ai::PathFindingManager manager;
};

Walks& walks()
{
    static Walks w;
    return w;
}

void BM_WalkLine(benchmark::State& state)
{
    Walks& w = walks();
    ai::PathFindingManager& m = w.manager;
    // Start polygons found beforehand, as Detour's are.
    std::vector<int> starts;
    for (const auto& p : w.lines.from) {
        int polygon = -1, island = -1;
        m.findPolygon(p, 0, polygon, island, ai::test::kInfantry);
        starts.push_back(polygon);
    }
    int reached = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < w.lines.from.size(); ++i) {
            int polygon = starts[i], island = 0, last = -1, material = 0;
            math::Vec3 end;
            reached += m.walkLine(polygon, island, 0, w.lines.from[i], w.lines.to[i], end, last,
                                  ai::test::kInfantry, -1, 0.0f, -1, material, false);
        }
    }
    state.counters["reached"] = static_cast<double>(reached) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.lines.from.size()));
}
BENCHMARK(BM_WalkLine)->Unit(benchmark::kMillisecond);

void BM_DetourRaycast(benchmark::State& state)
{
    Walks& w = walks();
    // The library may call this function several times while it settles on an iteration count; the
    // static keeps the mesh between those calls.
    static std::unique_ptr<DetourMesh> detour = buildDetour(w.cells, w.lines);
    if (!detour) {
        state.SkipWithError("Detour mesh not built");
        return;
    }
    dtQueryFilter filter;
    // A 60 m walk crosses at most 23 grid lines and so touches at most 24 squares, far below this
    // limit.
    dtPolyRef path[1024];
    int reached = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < w.lines.from.size(); ++i) {
            const float a[3] = {w.lines.from[i].x, 0.0f, w.lines.from[i].z};
            const float b[3] = {w.lines.to[i].x, 0.0f, w.lines.to[i].z};
            float t = 0.0f, normal[3];
            int count = 0;
            detour->query->raycast(detour->startRefs[i], a, b, &filter, &t, normal, path, &count, 1024);
            // Detour sets t to the largest float for a ray that meets no wall, else to the
            // fraction of the walk done at the hit: t = 0.4 on a 50 m walk is a wall at 20 m and
            // counts 0.
            reached += t >= 1e30f || t > 1.0f ? 1 : 0;
        }
    }
    state.counters["reached"] = static_cast<double>(reached) / static_cast<double>(state.iterations());
    state.counters["starts"] = static_cast<double>(
        std::count_if(detour->startRefs.begin(), detour->startRefs.end(), [](dtPolyRef r) { return r != 0; }));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(w.lines.from.size()));
}
BENCHMARK(BM_DetourRaycast)->Unit(benchmark::kMillisecond);

// 64 followers on one manager over the open field, each frame as the bot
// manager's passes run it: every follower's request step, one scheduler
// run for the searches, every follower's second step, then monitoring, a
// steering query and the bodies walking. The upkeep is the frame's time
// without the scheduler run (the searches have their own share); it is
// printed as a share of the AI's 5 ms budget.
void BM_FollowerUpkeep64(benchmark::State& state)
{
    std::vector<std::vector<int>> cells(25, std::vector<int>(25));
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 25; ++c)
            cells[r][c] = (r / 3) * 9 + c / 3;
    ai::test::FollowerWorld world(ai::test::squares(cells, 4.0f));
    std::vector<std::unique_ptr<ai::test::FollowerDriver>> bots;
    std::mt19937 random(3);
    // The field is 25 * 4 = 100 m wide, so starts and goals keep 2 m from its border.
    std::uniform_real_distribution<float> at(2.0f, 98.0f);
    for (int i = 0; i < 64; ++i) {
        bots.push_back(std::make_unique<ai::test::FollowerDriver>(world.manager, world.clock));
        bots.back()->body.position = math::Vec3(at(random), 0, at(random));
    }
    using Clock = std::chrono::steady_clock;
    double searches = 0.0;
    const Clock::time_point started = Clock::now();
    for (auto _ : state) {
        bool busy = false, unavailable = false;
        for (auto& b : bots)
            b->follower.step(busy, unavailable);
        const Clock::time_point before = Clock::now();
        // The argument works out at 0.00135, that is 1.35 ms of the 5 ms.
        world.manager.update(0.3 * 0.005 * 0.9);
        searches += std::chrono::duration<double>(Clock::now() - before).count();
        for (auto& b : bots) {
            b->follower.step(busy, unavailable);
            b->follower.monitor();
            math::Vec3 point;
            bool arrived = false, noPath = false;
            const bool steered = b->follower.getSteeringPoint(point, arrived, noPath);
            if (steered && !noPath && !arrived)
                b->body.moveToward(point, 0.4f);
            // No destination is set before the loop, so the first ones are handed out here too.
            // Later a follower that has arrived or gone idle gets a new goal at once, which keeps
            // the load up for the whole run.
            if (!b->follower.isActive() || arrived)
                b->follower.setDestinationPoint(math::Vec3(at(random), 0, at(random)), 1.0f, 1.0f);
        }
        // World time moves by a fixed 1/30 s a frame, however long the frame really took.
        world.clock += 1.0 / 30.0;
    }
    const double frames = static_cast<double>(state.iterations());
    const double total = std::chrono::duration<double>(Clock::now() - started).count();
    // With 200 frames, 0.12 s in total and 0.05 s in searches, this is 0.07 / 200 = 350 us a
    // frame, or 7 % of the budget.
    const double upkeep = (total - searches) / frames;
    state.counters["upkeep_us"] = upkeep * 1e6;
    state.counters["share_of_5ms_pct"] = upkeep / 0.005 * 100.0;
    state.counters["searches_us"] = searches / frames * 1e6;
}
BENCHMARK(BM_FollowerUpkeep64)->Unit(benchmark::kMicrosecond);

} // namespace
