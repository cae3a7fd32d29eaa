// The information grid's circle query beside a scan of every object: a
// 50 m circle over 2,000 records spread on a 2 km level.

#include "AI/Main/InformationGrid.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kObjects = 2000;
constexpr float kLevel = 2000.0f;
constexpr float kRadius = 50.0f;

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
            records.push_back(std::make_unique<Placed>(math::Vec3(place(random), 0.0f, place(random)), size(random)));
            handles.push_back(static_cast<int>(table->allocate(records.back().get())));
            grid.addObject(handles.back());
        }
        for (int i = 0; i < 256; ++i)
            centres.emplace_back(place(random), 0.0f, place(random));
    }
};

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
            const float reach = kRadius + record->getCollisionRadius();
            if (reach * reach > dx * dx + dz * dz)
                found.push_back(h);
        }
        benchmark::DoNotOptimize(found.data());
    }
}
BENCHMARK(BM_BruteForceCircle);

} // namespace
