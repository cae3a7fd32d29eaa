// The vehicle fire behaviour's full decision pass as a bot in a gun
// vehicle runs it: 20 remembered targets (manned ground vehicles and
// aircraft 40 to 600 m around it, some driving, some out of sight for a
// while; perceived records, as the bot's side knows enemies) and 4
// weapons (a cannon, a machine gun, an anti-air launcher and
// one without ammunition), scored by BBFire3d::evaluateUrgency, beside a
// bare loop that computes the same 80 target-and-weapon scores from
// positions, velocities, strengths and crews laid out in arrays, in the
// same run.

#include "AI/AIBotBehaviourPattern/BBFire3d.h"
#include "AI/Main/InformationComponent.h"
#include "AI/Main/PredefinedCurves.h"
#include "AI/Main/SensingAgent.h"
#include "AI/Main/TargetRecord.h"
#include "PatternFixtures.h"
#include "SensingFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <vector>

namespace {

using math::Vec3;

constexpr int kTargets = 20;
constexpr int kWeapons = 4;

struct Range : ai::test::PatternFixture {
    Range()
    {
        ai::PredefinedCurves::buildFirst();
        agent = std::make_unique<ai::SensingAgent>(*bot, sensing);
        bot->setSensingAgent(agent.get());
        // The bot's gun vehicle at the origin heading +z.
        gun.object.mobile = &gun.mobile;
        gun.object.physical = &gun.physical;
        gun.object.controlInfo = &gun.control;
        gun.object.unit = &gun.unit;
        gun.object.armament = &armament;
        gun.mobile.topSpeed = 20.0f;
        gun.physical.radius = 2.5f;
        gun.physical.strengthType = 1;
        gun.unit.equipment = 3;
        gun.seat.carrier = &gun.object;
        gun.object.parts.push_back(&gun.seat);
        const float ranges[kWeapons] = {500.0f, 250.0f, 700.0f, 400.0f};
        const int ammunition[kWeapons] = {20, 300, 6, 0};
        for (int w = 0; w < kWeapons; ++w) {
            ai::test::ScriptedWeapon& weapon = weapons[w];
            weapon.maxRange = ranges[w];
            weapon.ammoCount = ammunition[w];
            for (int t = 0; t < 8; ++t)
                weapon.strengths[t] = 0.1f + 0.1f * static_cast<float>((w + t) % 5);
            armament.weapons[static_cast<std::size_t>(w)] = &weapon;
        }
        gun.handle = record(gun.object, bit(ai::ITGround), 1,
                            {ai::PITUnit, ai::PITMobile, ai::PITPhysical, ai::PITControlInfo, ai::PITArmament});
        own(gun.handle);
        // The targets, and the same numbers in arrays for the bare loop.
        for (int i = 0; i < kTargets; ++i) {
            const float a = static_cast<float>(i) * 0.77f;
            const float r = 40.0f + static_cast<float>(i) * 28.0f;
            const bool air = i % 5 == 4;
            const Vec3 where(r * std::sin(a), air ? 120.0f : 0.0f, r * std::cos(a));
            const Vec3 moving = i % 3 == 0 ? Vec3(6.0f * std::cos(a), 0.0f, -6.0f * std::sin(a)) : Vec3();
            ai::test::PlacedObject& t = perceived(air ? bit(ai::ITAir) : bit(ai::ITGround), where, moving,
                                                  air ? 4.0f : 2.5f);
            t.unit.occupied = true;
            t.mobile.topSpeed = air ? 70.0f : 15.0f;
            t.physical.strengthType = air ? 4 : i % 3;
            for (int k = 0; k < 8; ++k)
                t.unit.battle[k] = 1.0f + 0.5f * static_cast<float>((i + k) % 4);
            ai::TargetRecord* seen = agent->insertTarget(t.handle, where, 0, true, true, 2);
            seen->flags = ai::TFVisible | ai::TFHadSide;
            const bool lost = i % 4 == 3;
            if (lost) {
                seen->flags |= ai::TFOutOfSight;
                seen->lostTime = world.timer.gameTime - 10.0 - static_cast<double>(i);
            }
            bare.push_back({where, moving, t.physical.strengthType, t.unit.battle[1], air,
                            lost ? seen->lostTime : 0.0});
        }
        // The bot's side sees the targets as it would in the game: through
        // perceived records whose parts keep what was last seen.
        for (ai::test::PlacedObject& t : enemies)
            if (ai::ObjectInformation* seen = at(t.handle))
                seen->update(world.timer.gameTime + 1.0);
        fire = build(*ai::makeFire3dBuilder(), "BBPFire3d", 3);
    }
    // An enemy vehicle (side 2) with a seat, as the bot's side (1) perceives
    // it.
    ai::test::PlacedObject& perceived(std::uint32_t types, const Vec3& where, const Vec3& velocity, float radius)
    {
        enemies.emplace_back();
        ai::test::PlacedObject& o = enemies.back();
        o.object.mobile = &o.mobile;
        o.object.physical = &o.physical;
        o.object.controlInfo = &o.control;
        o.object.unit = &o.unit;
        o.unit.equipment = 3;
        o.mobile.velocity = velocity;
        o.physical.radius = radius;
        o.object.place(where.x, where.y, where.z);
        o.object.objectId = static_cast<std::uint32_t>(700 + enemies.size());
        o.object.team = 2;
        o.seat.carrier = &o.object;
        o.object.parts.push_back(&o.seat);
        o.handle = factory->createPerceivedObjectInformation(-1, &o.object, types, world.timer.gameTime, 2.0f, 20.0f,
                                                             0.5f, 1);
        o.object.handles[1] = o.handle;
        for (int part : {ai::PITUnit, ai::PITMobile, ai::PITPhysical, ai::PITControlInfo})
            factory->createComponent(o.handle, part, false);
        return o;
    }
    ~Range()
    {
        fire.reset();
        bot->setSensingAgent(nullptr);
    }

    struct Target {
        Vec3 position, velocity;
        int type;
        float crew;
        bool air;
        double lostTime;
    };
    ai::test::ScriptedSensingWorld sensing;
    std::unique_ptr<ai::SensingAgent> agent;
    ai::test::PlacedObject gun;
    ai::test::ScriptedArmament armament;
    ai::test::ScriptedWeapon weapons[kWeapons];
    std::unique_ptr<ai::Behaviour> fire;
    std::vector<Target> bare;
    std::deque<ai::test::PlacedObject> enemies;
};

Range& range()
{
    static Range* r = new Range();
    return *r;
}

void BM_VehicleFireEvaluate20x4(benchmark::State& state)
{
    Range& r = range();
    float urgency = 0.0f;
    for (auto _ : state) {
        urgency += r.fire->evaluateUrgency(*r.bot, true, 1.0f);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["urgency"] = urgency / static_cast<float>(state.iterations());
    // How many of the targets the pass scores above 0 (the rest stop early).
    auto& fire = static_cast<ai::BBFire3d&>(*r.fire);
    ai::BBFire3d::ScoreContext context;
    int scored = 0;
    if (ai::BBFire3d::makeContext(*r.bot, context))
        for (const ai::test::PlacedObject& t : r.enemies) {
            int weapon = -1;
            scored += fire.scoreTarget(t.handle, *r.at(t.handle), 0.0, *r.bot, context, weapon) > 0.0f ? 1 : 0;
        }
    state.counters["scored_targets"] = scored;
}
BENCHMARK(BM_VehicleFireEvaluate20x4);

// The 80 scores (each target against each weapon with ammunition) from the
// arrays: heading, range, motion, sight, crew and strength.
void BM_BareScores20x4(benchmark::State& state)
{
    Range& r = range();
    const double now = r.world.timer.gameTime;
    float ranges[kWeapons], strengths[kWeapons][8];
    bool loaded[kWeapons];
    for (int w = 0; w < kWeapons; ++w) {
        ranges[w] = r.weapons[w].maxRange;
        loaded[w] = r.weapons[w].ammoCount != 0;
        std::copy(std::begin(r.weapons[w].strengths), std::end(r.weapons[w].strengths), strengths[w]);
    }
    const Vec3 forward(0.0f, 0.0f, 1.0f);
    for (auto _ : state) {
        float best = 0.0f;
        for (const Range::Target& t : r.bare) {
            Vec3 d = t.position;
            const float length = d.length();
            const float distance = std::max(0.5f, length);
            d = d / length;
            const float speed = t.velocity.length();
            const float sight =
                t.lostTime > 0.0 ? static_cast<float>(1.0 / ((now - t.lostTime) * 0.05 + 1.0)) : 1.0f;
            const float heading = std::max(0.5f, Vec3::dot(d, forward) + 1.0f);
            const float total = (t.crew + 1.0f) * 1.0f;
            for (int w = 0; w < kWeapons; ++w) {
                const float strength = loaded[w] ? strengths[w][t.type] : 0.0f;
                const float motion = distance <= ranges[w] ? 1.0f / (0.5f * speed + 1.0f) : 0.25f;
                const float reach = t.air ? std::max(0.0f, 1.0f - distance / (1.5f * ranges[w]))
                                          : 1.0f - std::min(1.0f, distance / (3.0f * ranges[w]));
                const float score = heading * reach * 0.5f * total * motion * sight * strength;
                best = std::max(best, score);
            }
        }
        benchmark::DoNotOptimize(best);
    }
}
BENCHMARK(BM_BareScores20x4);

} // namespace
