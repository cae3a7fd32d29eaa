// A bot's sensing scan among 200 objects on the real information grid,
// with a ray stand-in of fixed cost, beside a bare loop that casts the same
// rays to every object in range and in the view cone. The scan's extra
// work (the candidate filter, the sort, the records) should cost little
// next to the rays.

#include "AI/Main/InformationGrid.h"
#include "AI/Main/ObjectHandleTable.h"
#include "AI/Main/ObjectInformation.h"
#include "AI/Main/SensingAgent.h"
#include "BotFixtures.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

// Measures a full sensing scan against a plain loop over the same objects, both paying for rays
// through one shared function that also counts them. A single scene lives for the whole run: its
// world answers the agent's questions about viewer, targets, cone and rays from fixed data, so
// repeated scans meet the same situation. The plain loop first runs one scan, because it takes its
// cone and sight range from the agent. Each benchmark zeroes the ray counter just before its timed
// loop, so the two ray figures can be set side by side.
constexpr int kObjects = 200;
constexpr float kLevel = 200.0f;
// About a microsecond, the order of a real ray test against objects and
// terrain.
constexpr int kRayWork = 160;

// An object that never moves or changes; only the position differs from one instance to the next.
class Placed final : public ai::ObjectInformation {
public:
    explicit Placed(math::Vec3 p) : ai::ObjectInformation(nullptr, 0u, 0.0f, 0.0f), m_position(p) {}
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
    int getSide() const override { return 2; }
    float getCollisionRadius() const override { return 1.0f; }

private:
    math::Vec3 m_position;
};

// A ray of fixed cost: clear for a quarter of the objects at their first
// ray, blocked otherwise.
std::size_t g_rays = 0;

bool castRay(const math::Vec3& from, const math::Vec3& to, int handle, int ray)
{
    ++g_rays;
    float x = from.x - to.x + static_cast<float>(ray);
    // Each step needs the x of the step before, so the steps cannot run side by side, and
    // DoNotOptimize below keeps the compiler from dropping a loop whose result is not used.
    for (int i = 0; i < kRayWork; ++i)
        x = x * 0.999f + std::sqrt(std::fabs(x) + 1.0f);
    benchmark::DoNotOptimize(x);
    // Handle 8 is clear at ray 0 and costs one ray; handle 9 is blocked at every ray, so a caller
    // that tries them all pays for each.
    return ray == 0 && (handle & 3) == 0;
}

class GridWorld final : public ai::SensingWorld {
public:
    GridWorld()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(0.0f, kLevel);
        for (int i = 0; i < kObjects; ++i) {
            records.push_back(std::make_unique<Placed>(math::Vec3(place(random), 0.0f, place(random))));
            // The grid is built over this table and is given only handles, so the record is
            // entered in the table first.
            const int handle = static_cast<int>(table->allocate(records.back().get()));
            grid.addObject(handle);
            handles.push_back(handle);
            if (slots.size() <= slotOf(handle))
                slots.resize(slotOf(handle) + 1);
            // The reference is taken after the resize, which may move the elements.
            ai::SensingTarget& t = slots[slotOf(handle)];
            t.side = 2;
            t.position = records.back()->getPosition();
            t.size = 1.0f;
            t.infantry = true;
            t.hasVisibility = true;
            // From the viewer in the middle the farthest corner is about 141 away, so this range
            // excludes no object; the viewer's own distance of 100 is the tighter limit.
            t.visibleRange = 300.0f;
        }
        viewer.vehicleHandle = 0;
        viewer.side = 1;
        viewer.position = math::Vec3(kLevel / 2, 0.0f, kLevel / 2);
        viewer.eye = viewer.position;
        viewer.infantry = true;
        viewer.viewDistance = 100.0f;
    }
    double getGameTime() override { return 100.0; }
    double getRealTime() override { return 0.0; }
    bool getViewer(const ai::Bot&, ai::SensingViewer& out) override
    {
        out = viewer;
        return true;
    }
    // The low 16 bits of a handle are its slot: 0x30005 gives slot 5.
    static std::size_t slotOf(int handle) { return static_cast<std::size_t>(handle) & 0xffffu; }
    const ai::SensingTarget* find(int handle) const
    {
        const std::size_t slot = slotOf(handle);
        // Side 0 marks a slot that was never filled, as the constructor gives each of its objects
        // side 2. The sign is tested as well, since -1 would turn into slot 0xffff.
        return handle >= 0 && slot < slots.size() && slots[slot].side != 0 ? &slots[slot] : nullptr;
    }
    bool getTarget(int handle, int, ai::SensingTarget& out) override
    {
        const ai::SensingTarget* t = find(handle);
        if (!t)
            return false;
        out = *t;
        return true;
    }
    void findInCone(const ai::SensingCone& cone, const ai::TargetFilter& filter, std::vector<int>& out) override
    {
        found.clear();
        float minX, minZ, maxX, maxZ;
        cone.bounds(minX, minZ, maxX, maxZ);
        // The rectangle around the cone is a coarse first pass; the loop below then tests each
        // handle against the cone itself and the filter. Matches are appended to out, which is not
        // cleared here.
        grid.queryRectangle(found, minX, minZ, maxX, maxZ, nullptr);
        for (int handle : found) {
            const ai::SensingTarget* t = find(handle);
            if (t && cone.contains(t->position) && ai::acceptTarget(filter, *t))
                out.push_back(handle);
        }
    }
    bool isRayClear(const math::Vec3& from, const math::Vec3& to, const std::vector<int>& ignore, float,
                    bool& direct) override
    {
        direct = true;
        // The front of ignore is taken as the target's handle, so the list must not be empty. The
        // ray number is the one left by the last samplePoint call, so that call has to come just
        // before this one for the same target.
        return castRay(from, to, ignore.front(), ray);
    }
    math::Vec3 samplePoint(int handle, int, int r) override
    {
        // Remembered for isRayClear, which is not told the ray number. The point is the same for
        // each ray; only the number changes the outcome.
        ray = r;
        return slots[slotOf(handle)].position;
    }
    bool noteNoticed(int, int, double, float) override { return false; }
    void setAttacked(int, int, bool) override {}
    float random() override { return 0.0f; }
    float getPlayerSensingRange() override { return 1000.0f; }

    // Has to stay above grid, whose initialiser reads table.get().
    std::unique_ptr<ai::ObjectHandleTable> table = std::make_unique<ai::ObjectHandleTable>();
    std::vector<std::unique_ptr<Placed>> records;
    ai::InformationGrid grid{1, 16, 0.0f, 0.0f, kLevel, kLevel, table.get()};
    // Indexed by the handle's slot.
    std::vector<ai::SensingTarget> slots;
    std::vector<int> handles;
    std::vector<int> found;
    ai::SensingViewer viewer;
    int ray = 0;
};

struct Scene {
    ai::test::BotWorldFixture fixture;
    ai::Bot& bot = fixture.makeBot();
    GridWorld world;
    // Takes references to bot and world and so is declared after them; the constructor body then
    // attaches it to the bot, once all members exist.
    ai::SensingAgent agent{bot, world};
    Scene() { bot.setSensingAgent(&agent); }
};

Scene& scene()
{
    // Never deleted, so the bot and the agent it points to last until the process ends.
    static Scene* instance = new Scene();
    return *instance;
}

void BM_SensingScan(benchmark::State& state)
{
    Scene& s = scene();
    std::size_t seen = 0;
    g_rays = 0;
    for (auto _ : state) {
        // Without this, a scan could build on what the previous one had recorded.
        s.agent.clear();
        s.bot.updateSensing(1.0);
        seen = s.agent.getVisibleCount();
    }
    state.counters["visible"] = static_cast<double>(seen);
    state.counters["rays"] = static_cast<double>(g_rays) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SensingScan);

// Every object in range and in the cone, its rays cast until one is clear.
void BM_SensingBareRayLoop(benchmark::State& state)
{
    Scene& s = scene();
    s.agent.clear();
    s.bot.updateSensing(1.0);
    const ai::SensingCone cone = s.agent.getCone();
    const float range = s.agent.getSightRange();
    const math::Vec3 eye = s.world.viewer.eye;
    std::size_t seen = 0;
    g_rays = 0;
    for (auto _ : state) {
        seen = 0;
        for (int handle : s.world.handles) {
            // Dereferenced without a test: handles lists only objects whose slot the constructor
            // has filled.
            const ai::SensingTarget& target = *s.world.find(handle);
            const float d2 = math::distanceSquared(target.position, s.world.viewer.position);
            // Squared distances are compared, so the square root is taken only for objects that
            // get rays.
            if (d2 > range * range || !cone.contains(target.position))
                continue;
            // The agent's own function sets the number of rays from size and distance. If it gives
            // 3, a clear object costs one ray and a blocked one three.
            const int rays = ai::SensingAgent::rayCount(target.size, std::sqrt(d2));
            for (int r = 0; r < rays; ++r) {
                if (castRay(eye, target.position, handle, r)) {
                    ++seen;
                    break;
                }
            }
        }
        benchmark::DoNotOptimize(seen);
    }
    state.counters["visible"] = static_cast<double>(seen);
    state.counters["rays"] = static_cast<double>(g_rays) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SensingBareRayLoop);

} // namespace
