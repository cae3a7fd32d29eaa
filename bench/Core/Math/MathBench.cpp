// Hot routines of the math library: matrix products and inverses, the
// box-against-frustum test and the slab and separating-axis tests.

#include "Core/Math/Bounds.h"
#include "Core/Math/Matrix.h"
#include "Core/Math/Random.h"

#include <benchmark/benchmark.h>

#include <vector>

using namespace math;

namespace {

// Times matrix, frustum, ray and overlap routines on inputs prepared before the timed loop. Apart
// from the rotation benchmark, which changes an angle as it goes, the loops walk a ring of kCount
// random inputs drawn from fixed seeds. The index wraps with a mask, as in (1023 + 1) & 1023 = 0,
// so kCount must stay a power of two. Results or hit counts go to DoNotOptimize, which keeps the
// compiler from dropping the work.
constexpr int kCount = 1024;

// Builds a rotation and a translation with no scale, which BM_InverseOrthonormal relies on. The
// middle angle stays within 89 degrees either way, and each coordinate within spread of the
// origin.
Mat4 randomPlacement(RandomGenerator& g, float spread)
{
    Mat4 m;
    m.setRotationDegrees(g.uniform(-180, 180), g.uniform(-89, 89), g.uniform(-180, 180));
    m.setTranslation(Vec3(g.uniform(-spread, spread), g.uniform(-spread, spread), g.uniform(-spread, spread)));
    return m;
}

std::vector<Mat4> placements(float spread)
{
    // The generator is local and its seed fixed, so callers passing the same spread work on the
    // same matrices.
    RandomGenerator g(1234);
    std::vector<Mat4> out;
    for (int i = 0; i < kCount; ++i)
        out.push_back(randomPlacement(g, spread));
    return out;
}

void BM_Multiply(benchmark::State& state)
{
    const std::vector<Mat4> m = placements(100);
    Mat4 out;
    int i = 0;
    for (auto _ : state) {
        // Multiplies neighbours in the ring; the mask pairs the last matrix, 1023, with matrix 0.
        out.multiply(m[i], m[(i + 1) & (kCount - 1)]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_Multiply);

void BM_MultiplyAffine(benchmark::State& state)
{
    const std::vector<Mat4> m = placements(100);
    Mat4 out;
    int i = 0;
    for (auto _ : state) {
        out.multiplyAffine(m[i], m[(i + 1) & (kCount - 1)]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_MultiplyAffine);

void BM_InverseOrthonormal(benchmark::State& state)
{
    const std::vector<Mat4> m = placements(100);
    Mat4 out;
    int i = 0;
    for (auto _ : state) {
        out.setInverseOrthonormal(m[i]);
        benchmark::DoNotOptimize(out);
        i = (i + 1) & (kCount - 1);
    }
}
BENCHMARK(BM_InverseOrthonormal);

void BM_SetRotationDegrees(benchmark::State& state)
{
    Mat4 out;
    float yaw = 0;
    for (auto _ : state) {
        out.setRotationDegrees(yaw, 20.0f, -35.0f);
        benchmark::DoNotOptimize(out);
        // A new angle each time keeps the call from being computed once and reused.
        yaw += 0.5f;
    }
}
BENCHMARK(BM_SetRotationDegrees);

// A placed box's corners carried to the world and tested against a view.
void BM_BoxFrustum(benchmark::State& state)
{
    const std::vector<Mat4> m = placements(150);
    Frustum view;
    Mat4 eye;
    eye.setRotationDegrees(30, -10, 0);
    view.setPerspective(1.3f, 1.6f, 0.5f, 200.0f, eye);
    const AABB box(Vec3(-2, -1, -3), Vec3(2, 1, 3));
    int i = 0, visible = 0;
    for (auto _ : state) {
        // The corners are fetched afresh each time because transform changes them in place. The
        // measured time therefore covers fetching, transforming and testing.
        BoxCorners corners;
        box.getCorners(corners);
        corners.transform(m[i]);
        visible += view.intersectsCorners(corners);
        i = (i + 1) & (kCount - 1);
    }
    benchmark::DoNotOptimize(visible);
}
BENCHMARK(BM_BoxFrustum);

void BM_SphereFrustum(benchmark::State& state)
{
    const std::vector<Mat4> m = placements(150);
    Frustum view;
    view.setPerspective(1.3f, 1.6f, 0.5f, 200.0f, Mat4::identity());
    int i = 0, visible = 0;
    for (auto _ : state) {
        bool fully;
        visible += view.classifySphere(m[i].getTranslation(), 3.0f, fully);
        i = (i + 1) & (kCount - 1);
    }
    benchmark::DoNotOptimize(visible);
}
BENCHMARK(BM_SphereFrustum);

void BM_RayBox(benchmark::State& state)
{
    RandomGenerator g(99);
    std::vector<Vec3> origins, directions;
    for (int i = 0; i < kCount; ++i) {
        origins.emplace_back(g.uniform(-20, 20), g.uniform(-20, 20), g.uniform(-20, 20));
        // Directions are not normalised: components reach 40, against origins within 20 and a box
        // reaching 3 from the centre.
        directions.emplace_back(g.uniform(-40, 40), g.uniform(-40, 40), g.uniform(-40, 40));
    }
    const Vec3 lo(-3, -3, -3), hi(3, 3, 3);
    int i = 0, hits = 0;
    for (auto _ : state) {
        float enter, exit;
        hits += rayIntersectsBox(origins[i], directions[i], lo, hi, enter, exit);
        i = (i + 1) & (kCount - 1);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RayBox);

void BM_OrientedBoxes(benchmark::State& state)
{
    // A spread of 4 keeps the boxes close enough for some to meet. Their half diagonal is about
    // 1.73, so centres more than about 3.46 apart cannot overlap.
    const std::vector<Mat4> m = placements(4);
    AABB box(Vec3(-1, -1, -1), Vec3(1, 1, 1));
    // Done once before the loop, which uses this same box for both sides and varies only the
    // placements.
    box.updateDerived();
    int i = 0, hits = 0;
    for (auto _ : state) {
        hits += orientedBoxesOverlap(box, m[i], box, m[(i + 1) & (kCount - 1)]);
        i = (i + 1) & (kCount - 1);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_OrientedBoxes);

void BM_TriangleBox(benchmark::State& state)
{
    RandomGenerator g(7);
    std::vector<Vec3> v;
    for (int i = 0; i < 3 * kCount; ++i)
        v.emplace_back(g.uniform(-4, 4), g.uniform(-4, 4), g.uniform(-4, 4));
    const Vec3 centre(0, 0, 0), half(1, 1, 1);
    int i = 0, hits = 0;
    for (auto _ : state) {
        // Triangle i owns vertices 3i to 3i + 2, so the last one, 1023, reads 3069 to 3071 of the
        // 3072.
        hits += triangleOverlapsBox(centre, half, v[3 * i], v[3 * i + 1], v[3 * i + 2]);
        i = (i + 1) & (kCount - 1);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_TriangleBox);

} // namespace
