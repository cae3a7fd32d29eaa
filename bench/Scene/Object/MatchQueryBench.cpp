// The world queries of one simulation step of a crowded match, over the
// object manager's cullers: 64 soldiers in two lines 30 m apart on a level
// 2 km square, the bullets and grenades they keep in the air, dropped kits,
// a few vehicles, and the level's static props (some beside the lines).
// Each soldier asks, per step, what a soldier's physics and the game ask:
// its contact search sphere, its resolution and crush spheres, a proximity
// sphere of 15 m and its ground ray. The soldiers walk between steps, so
// the culler pass runs too. Beside it, the same questions over two flat
// arrays of positions and radii (what a user would write without a culler).

#include "Core/Math/Random.h"
#include "Scene/Object/ObjectFilters.h"
#include "Scene/Object/ObjectManager.h"
#include "Scene/Object/WorldServices.h"

#include "../../../tests/Scene/Object/BallObject.h"
#include "../../../tests/Scene/Object/WorldTestObjects.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

using math::Vec3;
using world::IObject;
using world::ObjectList;
using worldtest::Ball;

constexpr float kHalfLevel = 1024.0f;
constexpr int kSoldiers = 64;

struct Match {
    Match() : random(7300)
    {
        world::setWorldGame(&game);
        manager = new world::ObjectManager();
        world::g_objectManager = manager;
        manager->initGrid(math::Vec2(-kHalfLevel, -kHalfLevel), math::Vec2(kHalfLevel, kHalfLevel), 0, Vec3());
        game.levelLoaded = false;
        // Static props: walls and crates along the lines, rocks and houses
        // over the level.
        for (int i = 0; i < 40; ++i)
            add(Vec3(random.uniform(-40, 40), 1, random.uniform(-25, 25)), random.uniform(1, 4), false);
        for (int i = 0; i < 400; ++i)
            add(Vec3(random.uniform(-kHalfLevel, kHalfLevel), random.uniform(1, 30),
                     random.uniform(-kHalfLevel, kHalfLevel)),
                random.uniform(2, 15), false);
        manager->processCullerUpdates();
        game.levelLoaded = true;
        // Soldiers in two lines facing each other, 1 m apart.
        for (int i = 0; i < kSoldiers; ++i)
            soldiers.push_back(add(Vec3(static_cast<float>(i % 32) - 16.0f, 1.0f, i < 32 ? -15.0f : 15.0f), 1.0f, true));
        // Bullets and grenades between the lines, kits on the ground,
        // vehicles near by.
        for (int i = 0; i < 120; ++i)
            flying.push_back(add(Vec3(random.uniform(-20, 20), random.uniform(0.5f, 3), random.uniform(-15, 15)),
                                 0.15f, true));
        for (int i = 0; i < 30; ++i)
            add(Vec3(random.uniform(-20, 20), 0.3f, random.uniform(-18, 18)), 0.5f, true);
        for (int i = 0; i < 6; ++i)
            add(Vec3(random.uniform(-60, 60), 2, random.uniform(-40, 40)), 6.0f, true);
        manager->processCullerUpdates();
        for (Ball* b : all) {
            positions.push_back(b->getAbsolutePosition());
            radii.push_back(b->radius);
            flags.push_back(b->getFlags());
        }
    }
    ~Match()
    {
        for (Ball* b : all)
            b->destroy(true);
        manager->shutdown();
        manager->release();
        world::g_objectManager = nullptr;
        world::setWorldGame(nullptr);
    }
    Ball* add(const Vec3& p, float r, bool dynamic)
    {
        auto* b = new Ball(r);
        b->setAbsolutePosition(p);
        b->updateFlags(world::OFIsInGrid | world::OFHasCollision | (dynamic ? world::OFIsDynamic : 0u), 0);
        all.push_back(b);
        return b;
    }
    // Soldiers walk forward and back, bullets fly on and start again.
    void move(int step)
    {
        const float walk = (step / 60) % 2 ? -0.1f : 0.1f;
        for (std::size_t i = 0; i < soldiers.size(); ++i) {
            Vec3 p = soldiers[i]->getAbsolutePosition();
            p.z += i < 32 ? walk : -walk;
            p.x += random.uniform(-0.05f, 0.05f);
            soldiers[i]->setAbsolutePosition(p);
        }
        for (Ball* b : flying) {
            Vec3 p = b->getAbsolutePosition();
            p.z += 8.0f;
            if (p.z > 20.0f)
                p.z -= 40.0f;
            b->setAbsolutePosition(p);
        }
    }

    worldtest::TestGame game;
    world::ObjectManager* manager;
    std::vector<Ball*> all, soldiers, flying;
    std::vector<Vec3> positions;
    std::vector<float> radii;
    std::vector<std::uint32_t> flags;
    math::RandomGenerator random;
};

Match& match()
{
    static std::unique_ptr<Match> m;
    if (!m)
        m = std::make_unique<Match>();
    return *m;
}

struct SphereAsk {
    float radius;
    std::uint32_t flags;
};

// What each soldier asks in one step: contact search, resolution, crush
// check, proximity.
constexpr SphereAsk kAsks[] = {
    {1.3f, world::OFIsRoot | world::OFHasCollision},
    {1.0f, world::OFIsRoot | world::OFHasCollision},
    {1.0f, world::OFIsRoot | world::OFHasCollision | world::OFIsDynamic},
    {15.0f, world::OFIsRoot},
};
const Vec3 kGroundRay(0.0f, -3.0f, 0.0f);

void BM_MatchStepQueries(benchmark::State& state)
{
    Match& m = match();
    ObjectList found;
    int step = 0;
    std::size_t answers = 0;
    for (auto _ : state) {
        m.move(step++);
        m.manager->processCullerUpdates();
        for (Ball* s : m.soldiers) {
            const Vec3 p = s->getAbsolutePosition();
            for (const SphereAsk& ask : kAsks) {
                world::ObjectFilter filter(ask.flags);
                m.manager->querySphere(p, ask.radius, found, &filter, false);
                answers += found.size();
            }
            world::ObjectFilter ground(world::OFHasCollision);
            m.manager->queryLine(p, kGroundRay, found, &ground, false, 0, false);
            answers += found.size();
        }
    }
    benchmark::DoNotOptimize(answers);
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_MatchStepQueries);

// The same questions over flat arrays of positions, radii and flags (moved
// as the objects move), each answer a scan of every object.
void BM_MatchStepFlatScan(benchmark::State& state)
{
    Match& m = match();
    std::vector<std::size_t> hits;
    int step = 0;
    std::size_t answers = 0;
    const std::size_t n = m.positions.size();
    for (auto _ : state) {
        m.move(step++);
        for (std::size_t i = 0; i < n; ++i)
            m.positions[i] = m.all[i]->getAbsolutePosition();
        for (Ball* s : m.soldiers) {
            const Vec3 p = s->getAbsolutePosition();
            for (const SphereAsk& ask : kAsks) {
                hits.clear();
                for (std::size_t i = 0; i < n; ++i) {
                    const float r = m.radii[i] + ask.radius;
                    if ((m.flags[i] & ask.flags) == ask.flags && Vec3::vectorTo(p, m.positions[i]).lengthSquared() < r * r)
                        hits.push_back(i);
                }
                answers += hits.size();
            }
            hits.clear();
            const Vec3 end(p.x + kGroundRay.x, p.y + kGroundRay.y, p.z + kGroundRay.z);
            for (std::size_t i = 0; i < n; ++i) {
                const Vec3& c = m.positions[i];
                const float t = std::clamp((c.y - p.y) / kGroundRay.y, 0.0f, 1.0f);
                const Vec3 q(p.x, p.y + kGroundRay.y * t, p.z);
                if ((m.flags[i] & world::OFHasCollision) && Vec3::vectorTo(q, c).lengthSquared() < m.radii[i] * m.radii[i])
                    hits.push_back(i);
            }
            benchmark::DoNotOptimize(end);
            answers += hits.size();
        }
    }
    benchmark::DoNotOptimize(answers);
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_MatchStepFlatScan);

} // namespace
