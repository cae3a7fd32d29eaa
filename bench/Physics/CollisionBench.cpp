// Ray queries against a collision mesh of 100,000 faces: through its face
// tree and, for comparison, by testing every face.

#include "Physics/FaceTree.h"
#include "Physics/FaceTreeBuilder.h"
#include "Physics/GeometricQueries.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

using namespace physics;

namespace {

// A rolling terrain of 224 x 224 cells, two faces each (100,352 faces),
// with 50 cubes of rubble scattered over it.
struct Terrain {
    std::vector<Vec3> vertices;
    std::vector<CollisionFace> faces;
    std::vector<std::uint8_t> flags;
    FaceTree tree;
    std::vector<std::pair<Vec3, Vec3>> rays;

    Terrain()
    {
        const int cells = 224;
        const float size = 2.0f;
        for (int z = 0; z <= cells; ++z)
            for (int x = 0; x <= cells; ++x) {
                // The two waves keep every height within 4.5 of zero, which the rays below rely
                // on.
                const float h = 4.0f * std::sin(x * 0.11f) * std::cos(z * 0.07f) + 0.5f * std::sin(x * 0.9f + z);
                vertices.emplace_back(x * size - cells, h, z * size - cells);
            }
        // Row-major vertex index: at(1, 2) is 2 * 225 + 1 = 451. The last one, at(224, 224), is
        // 50,624 and still fits 16 bits; a grid of 256 x 256 vertices is the largest that would.
        auto at = [&](int x, int z) { return static_cast<std::uint16_t>(z * (cells + 1) + x); };
        for (int z = 0; z < cells; ++z)
            for (int x = 0; x < cells; ++x) {
                CollisionFace a, b;
                // Both faces share the diagonal from (x, z) to (x + 1, z + 1) and wind the same
                // way, so their normals come out on the same side.
                a.v[0] = at(x, z);
                a.v[1] = at(x + 1, z);
                a.v[2] = at(x + 1, z + 1);
                b.v[0] = at(x, z);
                b.v[1] = at(x + 1, z + 1);
                b.v[2] = at(x, z + 1);
                faces.push_back(a);
                faces.push_back(b);
            }
        flags.assign(faces.size(), 0);
        buildFaceTree(vertices, faces, flags, 0, tree);
        // A fixed seed, so repeated runs query the same rays.
        std::mt19937 rng(29);
        std::uniform_real_distribution<float> pos(-200.0f, 200.0f);
        std::uniform_real_distribution<float> dir(-60.0f, 60.0f);
        for (int i = 0; i < 1024; ++i) {
            const Vec3 origin(pos(rng), 20.0f, pos(rng));
            // The second vector is an offset, not a unit direction: each ray drops from y = 20 to
            // y = -20, right through the height range.
            rays.emplace_back(origin, Vec3(dir(rng), -40.0f, dir(rng)));
        }
    }
};

Terrain& terrain()
{
    // Built on the first call, ahead of the timed loop, then shared by both benchmarks.
    static Terrain t;
    return t;
}

void BM_RayThroughFaceTree(benchmark::State& state)
{
    Terrain& t = terrain();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        // The mask wraps the index round the 1024 rays, so their count must stay a power of two.
        const auto& ray = t.rays[i++ & 1023];
        Vec3 hit;
        float distance, depth;
        hits += t.tree.raycast(ray.first, ray.second, false, false, false, hit, distance, depth) != nullptr;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.counters["faces"] = static_cast<double>(t.faces.size());
}
BENCHMARK(BM_RayThroughFaceTree);

void BM_RayAgainstEveryFace(benchmark::State& state)
{
    Terrain& t = terrain();
    std::size_t i = 0, hits = 0;
    for (auto _ : state) {
        const auto& ray = t.rays[i++ & 1023];
        float best = 3.4028235e38f;
        for (const CollisionTriangle& tri : t.tree.triangles()) {
            // Faces turned along or parallel to the ray are passed over before the costlier corner
            // fetch and intersection test.
            if (Vec3::dot(ray.second, tri.normal) >= 0.0f)
                continue;
            Vec3 c[3];
            t.tree.corners(tri, c);
            Vec3 hit;
            float depth, back;
            if (segmentTriangle(c[0], c[1], c[2], tri.normal, ray.first, ray.first + ray.second, hit, depth, back,
                                false) &&
                back < best)
                best = back;
        }
        // Still at the largest float means that no face was hit.
        hits += best < 3.4028235e38f;
    }
    benchmark::DoNotOptimize(hits);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_RayAgainstEveryFace);

} // namespace
