// Mine clearing as an engineer bot runs it: 50 enemy mines the game lists
// and the mine manager holds, laid over a 200 x 50 m field of navigation
// mesh (a minefield over its western half), and the full pass of the
// mine-clearing behaviour from two places: beside a mine (the nearest one
// is taken at the first ask) and at the field's eastern end with no mine
// within 35 m (every mine is asked for, found too far and excluded, 51
// asks). Beside each, in the same run, a
// bare loop doing the same work on arrays: the nearest mine not excluded,
// its standing point, the mesh test and the distance test.
//
// Explosive charges as a soldier bot with a charge runs them on a level of
// 20 control-point areas of 10 x 10 m held by its side (a row along the
// field): the full pass of the charge behaviour from inside one area (the
// side's strategic AI names it: urgency 100) and from between two rows of
// areas where no control point reaches (urgency 0), beside a bare loop
// doing the same work: the charge among the Armament's weapons, the most
// attractive area by its half diagonal over the squared distance, its flag,
// status and the control point's radius.

#include "AI/AIBotBehaviourPattern/BBC4.h"
#include "AI/AIBotBehaviourPattern/BBDefuseMines.h"
#include "AI/Main/AIMain.h"
#include "AI/Main/ArmamentInformation.h"
#include "AI/AIPathFinding/NavMesh/PathFindingManager.h"
#include "SAIFixtures.h"
#include "SpecialFixtures.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using math::Vec3;

constexpr int kMines = 50;

struct MineField : ai::test::SpecialWorld {
    MineField()
    {
        soldierAt(Vec3(100.0f, 0.0f, 25.0f));
        me().items[4] = true;
        defuse = build(*ai::makeDefuseMinesBuilder(), "BBPDefuseMines", 7);
        // A minefield of two rows along the long sides of the field's
        // western half, 4 m apart.
        for (int i = 0; i < kMines; ++i) {
            const float x = 2.0f + 4.0f * static_cast<float>(i % 25);
            const float z = i < 25 ? 1.5f : 48.5f;
            const int id = 500 + i;
            if (!layMine(id, x, z))
                continue;
            int area = -1, polygon = -1;
            const Vec3 point = mines.getMineLocation(id, area, polygon);
            const Vec3 axis(0.0f, 0.0f, i < 25 ? -1.0f : 1.0f);
            world.game.explosives.push_back({id, point, axis, true});
            points.push_back(point);
            axes.push_back(axis);
            ids.push_back(id);
        }
    }

    // The bare loop's pass: the same asks on arrays; the urgency.
    float barePass(const Vec3& position, std::vector<int>& excluded) const
    {
        excluded.clear();
        ai::IPathFinding* paths = ai::pathFinding();
        for (int ask = 0; ask < ai::BBDefuseMines::kMaxAsks; ++ask) {
            int best = -1;
            float bestDistance = 0.0f;
            for (std::size_t i = 0; i < points.size(); ++i) {
                if (std::find(excluded.begin(), excluded.end(), ids[i]) != excluded.end())
                    continue;
                const float d = math::distanceSquared(points[i], position);
                if (best < 0 || d < bestDistance) {
                    best = static_cast<int>(i);
                    bestDistance = d;
                }
            }
            if (best < 0)
                return 0.0f;
            const Vec3 standing = std::fabs(axes[best].y) > 0.5f ? points[best] : points[best] - 0.8f * axes[best];
            float height = 0.0f;
            if (paths->isValidPosition(0, 3, standing, false, height) &&
                math::distanceSquared(standing, position) < 1225.0f)
                return 42.0f;
            excluded.push_back(ids[best]);
        }
        return 0.0f;
    }

    std::unique_ptr<ai::Behaviour> defuse;
    std::vector<Vec3> points;
    std::vector<Vec3> axes;
    std::vector<int> ids;
};

MineField& mineField()
{
    static MineField* f = new MineField();
    return *f;
}

const Vec3 kBesideAMine(26.0f, 0.0f, 6.0f);
// At the field's eastern end, 90 m and more from the nearest mine.
const Vec3 kFarEast(190.0f, 0.0f, 25.0f);

void behaviourPass(benchmark::State& state, const Vec3& at)
{
    MineField& f = mineField();
    f.soldierAt(at);
    double urgency = 0.0;
    for (auto _ : state) {
        f.bot->setInteractionValue(-1);
        urgency += f.defuse->evaluateUrgency(*f.bot, true, 1.0f);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["asks"] = static_cast<double>(static_cast<ai::BBDefuseMines&>(*f.defuse).getLastAskCount());
    state.counters["urgency"] = urgency / static_cast<double>(state.iterations());
}

void barePass(benchmark::State& state, const Vec3& at)
{
    MineField& f = mineField();
    std::vector<int> excluded;
    double urgency = 0.0;
    for (auto _ : state) {
        urgency += f.barePass(at, excluded);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["urgency"] = urgency / static_cast<double>(state.iterations());
}

void BM_DefuseMinesBesideAMine50(benchmark::State& state)
{
    behaviourPass(state, kBesideAMine);
}
BENCHMARK(BM_DefuseMinesBesideAMine50);

void BM_BareNearestMineBesideAMine50(benchmark::State& state)
{
    barePass(state, kBesideAMine);
}
BENCHMARK(BM_BareNearestMineBesideAMine50);

void BM_DefuseMinesNoneInReach50(benchmark::State& state)
{
    behaviourPass(state, kFarEast);
}
BENCHMARK(BM_DefuseMinesNoneInReach50);

void BM_BareNearestMineNoneInReach50(benchmark::State& state)
{
    barePass(state, kFarEast);
}
BENCHMARK(BM_BareNearestMineNoneInReach50);

// ---- Explosive charges.

constexpr int kControlPointAreas = 20;

class ChargeMain final : public ai::AIMain {
public:
    ai::SAI* getSAI(int side) const override { return side == 1 ? sai : nullptr; }
    ai::SAI* sai = nullptr;
};

struct ChargeLevel {
    explicit ChargeLevel(MineField& field) : f(field)
    {
        main.sai = &sai;
        for (int i = 0; i < kControlPointAreas; ++i) {
            const float x = 5.0f + 10.0f * static_cast<float>(i);
            f.objects.createArea("cp" + std::to_string(i), math::Vec2(x - 5.0f, 20.0f), math::Vec2(x, 25.0f), 0.0f,
                                 1.0f, "");
            ai::AIStrategicObject* area = f.objects.findArea("cp" + std::to_string(i));
            area->setObjectTypeFlags(std::uint32_t{1} << ai::AIStrategicObject::ControlPoint);
            area->setControlPoint(30 + i, false);
            area->setStatus(1, ai::StatusMap::Owned);
            areas.push_back(area);
            saiWorld.points[30 + i] = {Vec3(x, 0.0f, 25.0f), 4.0f};
        }
        charge.weaponType = 5;
        charge.activateInput = game::PIWeaponSelect5;
        charge.fireInput = game::PIFire;
        charge.clips = {2};
        f.armament.weapons[4] = &charge;
        charges = f.build(*ai::makeC4Builder(), "BBPC4", 8);
    }

    // The bare loop's pass; the urgency.
    float barePass(const Vec3& position)
    {
        int weapon = -1;
        for (int i = 0; i < 8 && weapon < 0; ++i)
            if (f.armament.weapons[static_cast<std::size_t>(i)] &&
                f.armament.weapons[static_cast<std::size_t>(i)]->getWeaponType() == 5)
                weapon = i;
        if (weapon < 0 || charge.getTotalAmmo() <= 0)
            return 0.0f;
        const ai::AIStrategicObject* best = nullptr;
        float bestAttraction = -1.0f;
        for (const ai::AIStrategicObject* area : areas) {
            const math::Vec2 c = area->getPosition(1);
            const float dx = position.x - c.x, dz = position.z - c.y;
            const float d = std::sqrt(dx * dx + dz * dz);
            const float a = d <= 1.0f ? area->getHalfDiagonal(1) : area->getHalfDiagonal(1) / (d * d);
            if (a > bestAttraction) {
                bestAttraction = a;
                best = area;
            }
        }
        if (!best || !best->hasObjectTypeFlag(ai::AIStrategicObject::ControlPoint) ||
            best->getStatus(1) != ai::StatusMap::Owned)
            return 0.0f;
        const auto& point = saiWorld.points.at(best->getControlPointId());
        return math::distanceSquared(point.first, position) < point.second * point.second ? 100.0f : 0.0f;
    }

    MineField& f;
    ChargeMain main;
    ai::test::FakeSAIWorld saiWorld;
    ai::SAI sai{saiWorld, 1};
    ai::test::ScriptedWeapon charge;
    std::vector<ai::AIStrategicObject*> areas;
    std::unique_ptr<ai::Behaviour> charges;
};

ChargeLevel& chargeLevel()
{
    static ChargeLevel* level = new ChargeLevel(mineField());
    return *level;
}

// Inside the 5th area, 1 m from its control point; between the rows, 15 m
// from the nearest one.
const Vec3 kOnAControlPoint(46.0f, 0.0f, 25.0f);
const Vec3 kOffTheControlPoints(46.0f, 0.0f, 10.0f);

void chargePass(benchmark::State& state, const Vec3& at)
{
    ChargeLevel& level = chargeLevel();
    level.f.soldierAt(at);
    level.f.armament.weapons[4] = &level.charge;
    level.f.at(level.f.bot->getVehicleHandle())->getArmament()->requestWeaponRefresh();
    level.f.me().items[5] = true;
    double urgency = 0.0;
    for (auto _ : state) {
        urgency += level.charges->evaluateUrgency(*level.f.bot, true, 1.0f);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["urgency"] = urgency / static_cast<double>(state.iterations());
}

void bareChargePass(benchmark::State& state, const Vec3& at)
{
    ChargeLevel& level = chargeLevel();
    double urgency = 0.0;
    for (auto _ : state) {
        urgency += level.barePass(at);
        benchmark::DoNotOptimize(urgency);
    }
    state.counters["urgency"] = urgency / static_cast<double>(state.iterations());
}

void BM_ChargesOnAControlPoint20(benchmark::State& state)
{
    chargePass(state, kOnAControlPoint);
}
BENCHMARK(BM_ChargesOnAControlPoint20);

void BM_BareChargesOnAControlPoint20(benchmark::State& state)
{
    bareChargePass(state, kOnAControlPoint);
}
BENCHMARK(BM_BareChargesOnAControlPoint20);

void BM_ChargesOffTheControlPoints20(benchmark::State& state)
{
    chargePass(state, kOffTheControlPoints);
}
BENCHMARK(BM_ChargesOffTheControlPoints20);

void BM_BareChargesOffTheControlPoints20(benchmark::State& state)
{
    bareChargePass(state, kOffTheControlPoints);
}
BENCHMARK(BM_BareChargesOffTheControlPoints20);

} // namespace
