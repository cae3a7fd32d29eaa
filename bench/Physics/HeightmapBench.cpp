// Height queries and ray tests on a 1025 x 1025 16-bit heightmap (scale 2,
// a 2 km square of rolling hills), as the physics and projectiles ask them.

#include "Physics/HeightmapEditable.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace physics;

namespace {

// Times point lookups and segment tests against one shared height map built from sine hills plus
// seeded noise. A single object builds the map and 4096 prepared queries of each kind on first
// use, and the benchmarks then cycle through those lists, so neither terrain building nor random
// draws fall inside the timed loops. The list length has to stay a power of two, because the loops
// wrap their index with a mask of 4095.
constexpr int kSide = 1025;

struct Terrain {
    HeightmapEditable* hm = new HeightmapEditable();
    std::vector<Vec3> points;
    std::vector<std::pair<Vec3, Vec3>> shortRays;
    std::vector<std::pair<Vec3, Vec3>> longRays;

    Terrain()
    {
        hm->setSize(kSide, kSide);
        hm->setBitResolution(16);
        hm->setScale(Vec3(2.0f, 0.005f, 2.0f));
        std::vector<std::uint8_t> bytes;
        std::mt19937 rng(1);
        std::uniform_int_distribution<int> jitter(-400, 400);
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x) {
                // With these amplitudes the sum stays between 9600 and 50400, so the clamp below
                // does not bite; it guards the conversion to 16 bits if the constants change.
                const double h = 30000 + 15000 * std::sin(x / 40.0) * std::cos(z / 55.0) +
                                 5000 * std::sin((x + z) / 13.0) + jitter(rng);
                const auto v = static_cast<std::uint16_t>(std::clamp(h, 0.0, 65280.0));
                // Low byte first: 30000 is 0x7530 and goes in as 0x30, 0x75.
                bytes.push_back(static_cast<std::uint8_t>(v));
                bytes.push_back(static_cast<std::uint8_t>(v >> 8));
            }
        // The pointer carries no length, so size and bit depth are set beforehand; the buffer
        // holds 1025 x 1025 x 2 = 2,101,250 bytes.
        hm->setSamples(bytes.data());
        hm->createMaterials(3);
        std::uniform_real_distribution<float> xz(-1020.0f, 1020.0f);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int i = 0; i < 4096; ++i) {
            points.emplace_back(xz(rng), 0.0f, xz(rng));
            // A projectile step: a few metres, from above the ground.
            const Vec3 s(xz(rng), 150.0f + 200.0f * unit(rng), xz(rng));
            shortRays.emplace_back(s, s + Vec3(20 * unit(rng) - 10, -300.0f * unit(rng) - 5, 20 * unit(rng) - 10));
            // A line of sight across the map.
            longRays.emplace_back(Vec3(xz(rng), 400.0f, xz(rng)), Vec3(xz(rng), 50.0f * unit(rng), xz(rng)));
        }
    }
    ~Terrain() { hm->release(); }
};

// Built at the first call and kept until exit; the benchmarks call it ahead of their loops, so the
// construction is not timed.
Terrain& terrain()
{
    static Terrain t;
    return t;
}

void BM_Height(benchmark::State& state)
{
    Terrain& t = terrain();
    std::size_t i = 0;
    for (auto _ : state) {
        const Vec3& p = t.points[i++ & 4095];
        benchmark::DoNotOptimize(t.hm->getHeight(p.x, p.z));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Height);

void BM_HeightAndNormal(benchmark::State& state)
{
    Terrain& t = terrain();
    std::size_t i = 0;
    Vec3 n;
    std::uint8_t m;
    for (auto _ : state) {
        const Vec3& p = t.points[i++ & 4095];
        benchmark::DoNotOptimize(t.hm->getHeightAndNormal(p.x, p.z, n, m));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HeightAndNormal);

void rays(benchmark::State& state, const std::vector<std::pair<Vec3, Vec3>>& list)
{
    Terrain& t = terrain();
    std::size_t i = 0;
    Vec3 hit, normal;
    float depth;
    std::uint8_t m;
    for (auto _ : state) {
        const auto& r = list[i++ & 4095];
        benchmark::DoNotOptimize(t.hm->rayTest(r.first, r.second, hit, depth, normal, m, true));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RayTestShort(benchmark::State& state)
{
    rays(state, terrain().shortRays);
}
BENCHMARK(BM_RayTestShort);

void BM_RayTestAcrossTheMap(benchmark::State& state)
{
    rays(state, terrain().longRays);
}
BENCHMARK(BM_RayTestAcrossTheMap);

} // namespace
