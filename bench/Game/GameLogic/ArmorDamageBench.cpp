// The armor's share of a 33.3 ms simulation step: 1,000 armor updates (the
// periodic tests of critical condition, water and parents), and the blasts
// of one frame among 200 armored objects and 64 soldiers, each reaching
// every object within its radius, queued and handed to the real damage
// entry and damage rules the next frame (one blast, and 20 in one frame).
// The world queries that find the objects (sphere and line tests) are left
// out: the objects are handed over with their points.

#include "GameLogicTestSupport.h"
#include "RulesTestSupport.h"

#include "Core/SimulationClock.h"
#include "Game/Common/NetworkEvent.h"
#include "Game/GameLogic/ExplosionDamage.h"
#include "Game/GameLogic/ServerGameLogic.h"
#include "Game/Objects/GameLogicComp/ArmorGLComp.h"
#include "Game/Objects/GameLogicComp/ArmorTemplate.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using game::rulestest::RulesObject;
using game::rulestest::RulesTemplate;

// Armored objects of one template spread over a 100 x 100 field.
struct ArmorBenchField {
    explicit ArmorBenchField(int count, int soldiers)
    {
        armorTemplate = new game::ArmorTemplate();
        armorTemplate->setMaxHitPoints(1.0e9f);
        armorTemplate->setHitPoints(1.0e9f);
        armorTemplate->setCriticalDamage(1.0f);
        vehicleTemplate = new RulesTemplate(50370, 9);
        soldierTemplate = new RulesTemplate(38035, 7);
        for (int i = 0; i < count + soldiers; ++i) {
            const bool soldier = i >= count;
            // The component is taken as its extension base first and then cast down, so that the
            // compiler can adjust the address if that base does not sit at the start of the
            // object.
            auto* armor = static_cast<game::ArmorGLComp*>(
                static_cast<world::IObjectExtension*>(armorTemplate->createRuntimeComponent()));
            auto* o = new RulesObject(soldier ? RulesObject::Soldier : RulesObject::Vehicle, 1 + i % 2,
                                      soldier ? soldierTemplate : vehicleTemplate);
            o->setExtension(world::kExtArmor, static_cast<world::IArmorComponent*>(armor));
            // The order matters: the bench gives up its own reference only after the object has
            // the component as its extension, and attach still uses the pointer afterwards. The
            // entries in armors are plain pointers that are good only while the objects live.
            armor->release();
            armor->attach(o);
            objects.push_back(o);
            armors.push_back(armor);
            // Twenty columns 5 apart, then the next row: object 263 stands at x = 3 * 5 = 15 and z
            // = 13 * 5 = 65. The row number wraps after 20 rows, so from 400 objects on points
            // repeat, and object 400 shares the point of object 0.
            points.emplace_back(static_cast<float>(i % 20) * 5.0f, 0.0f, static_cast<float>(i / 20 % 20) * 5.0f);
        }
        core::advanceTicks(31);
    }
    ~ArmorBenchField()
    {
        // The objects go before the templates they were made from, and the pointers in armors must
        // not be used after this.
        game::rulestest::releaseObjects(objects);
        vehicleTemplate->release();
        soldierTemplate->release();
        armorTemplate->release();
    }
    game::ArmorTemplate* armorTemplate = nullptr;
    RulesTemplate* vehicleTemplate = nullptr;
    RulesTemplate* soldierTemplate = nullptr;
    std::vector<RulesObject*> objects;
    std::vector<game::ArmorGLComp*> armors;
    std::vector<math::Vec3> points;
};

void BM_ArmorUpdates1000(benchmark::State& state)
{
    game::test::GameLogicEnvironment g;
    game::ServerGameLogic& logic = g.createServerGameLogic();
    logic.setGameStatus(1, 0.0f);
    {
        // The inner block ends the field's life before the environment and its game logic are torn
        // down.
        ArmorBenchField field(1000, 0);
        for (auto _ : state) {
            core::advanceTicks(1);
            for (game::ArmorGLComp* armor : field.armors)
                armor->update(1.0f / 30.0f);
        }
        // The library multiplies this value by the iterations, divides by the elapsed time and
        // inverts the result, which leaves the time of one iteration as a percentage of the step.
        // An iteration of 1 ms gives 0.000333 / 0.001 = 0.333, inverted 3 percent.
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    }
    g.env.server.forgetSends();
}
BENCHMARK(BM_ArmorUpdates1000);

void armorBenchBlasts(benchmark::State& state, int blasts)
{
    game::test::GameLogicEnvironment g;
    game::ServerGameLogic& logic = g.createServerGameLogic();
    logic.setGameStatus(1, 0.0f);
    {
        // 200 vehicles and 64 soldiers make 264 objects in 14 rows, the last one holding only
        // four.
        ArmorBenchField field(200, 64);
        game::ExplosionDamage& explosions = logic.explosions();
        std::vector<game::ExplosionRecord> records(static_cast<std::size_t>(blasts));
        for (int b = 0; b < blasts; ++b) {
            game::ExplosionRecord& r = records[static_cast<std::size_t>(b)];
            // The centres form a grid five wide and 20 apart: blast 7 lies at x = 40, z = 20, and
            // twenty blasts fill four rows up to x = 80, z = 60.
            r.position = math::Vec3(static_cast<float>(b % 5) * 20.0f, 1.0f, static_cast<float>(b / 5) * 20.0f);
            r.radius = 15.0f;
            r.damage = 50.0f;
            r.attackerTeam = 2;
        }
        long long frames = 0;
        for (auto _ : state) {
            // Each blast is offered to each object with no distance test here, so twenty blasts
            // make 20 * 264 = 5280 calls per iteration.
            for (const game::ExplosionRecord& r : records)
                for (std::size_t i = 0; i < field.objects.size(); ++i)
                    explosions.applyExplosionToObject(field.objects[i], field.points[i], field.points[i], r.radius,
                                                      r, 1.0f);
            explosions.applyQueuedExplosionDamage();
            // The sends are dropped outside the timing so that they do not pile up over a long
            // run. Pausing has a cost of its own, so it is done once in 64 frames and not in each.
            if (++frames % 64 == 0) {
                state.PauseTiming();
                g.env.server.forgetSends();
                state.ResumeTiming();
            }
        }
        state.counters["share_of_step_pct"] = benchmark::Counter(
            0.0333333 / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
        state.counters["blasts_per_frame"] = blasts;
    }
    g.env.server.forgetSends();
}

void BM_OneBlastAmong264Armors(benchmark::State& state)
{
    armorBenchBlasts(state, 1);
}
BENCHMARK(BM_OneBlastAmong264Armors);

void BM_TwentyBlastsInOneFrame(benchmark::State& state)
{
    armorBenchBlasts(state, 20);
}
BENCHMARK(BM_TwentyBlastsInOneFrame);

} // namespace
