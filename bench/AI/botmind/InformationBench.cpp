// The information grid's circle query beside a scan of every object (a
// 50 m circle over 2,000 records spread on a 2 km level), and the refresh of
// 2,000 perceived records beside a bare loop of their certainty lookups.

#include "AI/Main/InformationGrid.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/PerceivedObjectInformation.h"
#include "AI/Main/PredefinedCurves.h"
#include "ScriptedAIObject.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 2000;
constexpr float kLevel = 2000.0f;
constexpr float kRadius = 50.0f;

// A record that never changes: its position and radius are fixed and its certainty is 1 at any
// time, so the circle benchmarks measure finding records, not updating them.
class Placed final : public ai::ObjectInformation {
public:
    Placed(math::Vec3 p, float r) : ai::ObjectInformation(nullptr, 0u, 0.0f, 0.0f), m_position(p), m_radius(r) {}
    int getInformationKind() const override { return ai::OIKPerceived; }
    bool perceive(double, float) override { return false; }
    bool update(double) override { return false; }
    double getLastSeenTime() const override { return 0.0; }
    void beginLive() override {}
    void endLive() override {}
    void endAllLive() override {}
    bool isLive() const override { return false; }
    float getCertainty() const override { return 1.0f; }
    float getCertaintyAt(double) const override { return 1.0f; }
    math::Vec3 getPosition() const override { return m_position; }
    math::Mat4 getTransform() const override { return math::Mat4(); }
    math::Vec3 getForwardAxis() const override { return math::Vec3(0.0f, 0.0f, 1.0f); }
    int getSide() const override { return 0; }
    float getCollisionRadius() const override { return m_radius; }

private:
    math::Vec3 m_position;
    float m_radius;
};

// The table is declared before the grid because the grid's initializer takes its pointer. Members
// are destroyed in reverse order, so the grid and the records both go while the table still
// exists.
struct Level {
    std::unique_ptr<ai::ObjectHandleTable> table = std::make_unique<ai::ObjectHandleTable>();
    std::vector<std::unique_ptr<Placed>> records;
    std::vector<int> handles;
    ai::InformationGrid grid{1, 32, 0.0f, 0.0f, kLevel, kLevel, table.get()};
    std::vector<math::Vec3> centres;

    Level()
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> place(0.0f, kLevel);
        std::uniform_real_distribution<float> size(0.0f, 4.0f);
        for (int i = 0; i < kObjects; ++i) {
            // The seed is fixed, but the order in which the two place(random) arguments are
            // evaluated is left to the compiler, so x and z may swap between compilers. Both
            // circle benchmarks of one run still share one layout.
            records.push_back(std::make_unique<Placed>(math::Vec3(place(random), 0.0f, place(random)), size(random)));
            handles.push_back(static_cast<int>(table->allocate(records.back().get())));
            // The grid is given only the handle, so the record has to be in the table first.
            grid.addObject(handles.back());
        }
        for (int i = 0; i < 256; ++i)
            centres.emplace_back(place(random), 0.0f, place(random));
    }
};

// Built on the first call and kept until exit, so both circle benchmarks query the same records
// and the setup stays outside their timed loops.
Level& level()
{
    static Level instance;
    return instance;
}

void BM_GridQueryCircle(benchmark::State& state)
{
    Level& l = level();
    std::vector<int> found;
    std::size_t i = 0;
    for (auto _ : state) {
        // With 256 centres the mask is a wrap: query 255 uses the last centre and query 256 the
        // first again.
        const math::Vec3& c = l.centres[i++ & 255];
        found.clear();
        l.grid.queryCircle(found, c.x, c.z, kRadius, nullptr);
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_GridQueryCircle);

// Every record looked up by handle and tested, as a query without a grid
// would.
void BM_BruteForceCircle(benchmark::State& state)
{
    Level& l = level();
    std::vector<int> found;
    std::size_t i = 0;
    for (auto _ : state) {
        const math::Vec3& c = l.centres[i++ & 255];
        found.clear();
        for (int h : l.handles) {
            const auto* record = static_cast<const ai::ObjectInformation*>(l.table->get(static_cast<std::uint32_t>(h)));
            const math::Vec3 p = record->getPosition();
            const float dx = p.x - c.x;
            const float dz = p.z - c.z;
            // The circle grows by the record's own radius, and squares are compared to avoid a
            // root. With radius 3 the reach is 53 and its square 2809; a record at dx 45, dz 28
            // gives 2025 + 784 = 2809 and is left out, since exact touching does not count.
            const float reach = kRadius + record->getCollisionRadius();
            if (reach * reach > dx * dx + dz * dz)
                found.push_back(h);
        }
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_BruteForceCircle);

// 2,000 perceived records of 2,000 game objects, each refreshed once a
// step of 0.1 s (allowedTimeDiff 0.05 s), then asked for its certainty.
struct Sightings {
    // The records are built from raw pointers to these objects, so the objects are declared first
    // and destroyed last.
    std::vector<std::unique_ptr<ai::test::ScriptedAIObject>> objects;
    std::vector<std::unique_ptr<ai::PerceivedObjectInformation>> records;

    Sightings()
    {
        ai::PredefinedCurves::buildThird();
        for (int i = 0; i < kObjects; ++i) {
            objects.push_back(std::make_unique<ai::test::ScriptedAIObject>());
            objects.back()->place(static_cast<float>(i), 0.0f, 0.0f);
            records.push_back(
                std::make_unique<ai::PerceivedObjectInformation>(objects.back().get(), 0u, 0.0, 5.0f, 0.0f, 0.05f, 2));
        }
    }
};

void BM_PerceivedUpdate(benchmark::State& state)
{
    // Local rather than shared: now restarts at 0 each time the library calls this function, and
    // fresh records start at 0.0 with it.
    Sightings s;
    double now = 0.0;
    for (auto _ : state) {
        now += 0.1;
        float sum = 0.0f;
        for (auto& record : s.records) {
            record->update(now);
            sum += record->getCertaintyAt(now + 1.0);
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PerceivedUpdate);

void BM_CertaintyLookups(benchmark::State& state)
{
    // Built here as well, so this benchmark does not depend on BM_PerceivedUpdate having run
    // first, as when a filter selects only this one.
    ai::PredefinedCurves::buildThird();
    std::vector<double> seen(kObjects, 0.0);
    double now = 0.0;
    for (auto _ : state) {
        now += 0.1;
        float sum = 0.0f;
        for (double& time : seen) {
            time = now;
            // The time was just set to now, so the curve is sampled at 1.0 / 5.0 = 0.2 on each
            // lookup. The 5.0 matches the 5.0f that the records in Sightings are constructed with.
            sum += 1.0f - ai::PredefinedCurves::sampleThird(static_cast<float>((now + 1.0 - time) / 5.0));
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_CertaintyLookups);

} // namespace
