// The aim solver: its integrators against an independent model
// (aim_model.py made the fixtures), the elevation search converging over a
// table of weapons and distances (each solution is checked by flying the
// shell), and the edge cases of the search, the high arc, the intercept
// and the apex.

#include "AI/AIBotActionPlan/AimSolver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

using ai::AimSolver;
using math::Vec3;

namespace {

constexpr float kGravity = -14.73f;
constexpr float kDegree = 0.017453292f;

std::vector<std::vector<double>> loadRows(const std::string& name, std::size_t columns)
{
    std::vector<std::vector<double>> rows;
    std::ifstream in(std::string(QV_TEST_FIXTURES) + "/ai/" + name);
    EXPECT_TRUE(in.is_open()) << name;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        fields.imbue(std::locale::classic());
        std::vector<double> row;
        double v;
        while (fields >> v)
            row.push_back(v);
        EXPECT_EQ(row.size(), columns) << line;
        if (row.size() == columns)
            rows.push_back(row);
    }
    EXPECT_FALSE(rows.empty());
    return rows;
}

void expectClose(double actual, double expected, const std::string& what)
{
    EXPECT_NEAR(actual, expected, 2e-3 * (1.0 + std::fabs(expected))) << what;
}

TEST(AimSolver, TimeOfFlightMatchesTheModel)
{
    // Includes the 199 / 201 m/s pair on each side of the quadratic switch,
    // distances of 0 and below, and speeds that die out (1000 s).
    AimSolver solver;
    for (const auto& row : loadRows("aim_time_of_flight.txt", 4)) {
        solver.setDrag(float(row[2]));
        std::ostringstream what;
        what << "D " << row[0] << " v " << row[1] << " k " << row[2];
        expectClose(solver.timeOfFlight(float(row[0]), float(row[1])), row[3], what.str());
    }
}

TEST(AimSolver, TrajectoryMatchesTheModel)
{
    AimSolver solver;
    for (const auto& row : loadRows("aim_trajectory.txt", 9)) {
        solver.setDrag(float(row[4]));
        solver.setGravity(float(row[5]));
        Vec3 out(9.0f, 9.0f, 9.0f);
        solver.integrateTrajectory(Vec3(float(row[0]), float(row[1]), float(row[2])), float(row[3]), out);
        std::ostringstream what;
        what << "v " << row[0] << "," << row[1] << "," << row[2] << " T " << row[3] << " k " << row[4] << " g "
             << row[5];
        expectClose(out.x, row[6], what.str() + " x");
        expectClose(out.y, row[7], what.str() + " y");
        expectClose(out.z, row[8], what.str() + " z");
    }
}

TEST(AimSolver, QuadraticDragIsDecidedOnceFromTheLaunchSpeed)
{
    // Launched at 201 m/s the shell stays under quadratic drag after it has
    // slowed below 200: it is slower at every later time than one launched
    // at 199 m/s under linear drag would suggest from its own speed.
    AimSolver solver;
    solver.setDrag(0.001f);
    Vec3 fast;
    Vec3 slow;
    solver.integrateTrajectory(Vec3(201.0f, 0.0f, 0.0f), 10.0f, fast);
    solver.integrateTrajectory(Vec3(199.0f, 0.0f, 0.0f), 10.0f, slow);
    // Linear: 199·(1 − e^{−0.01}) / 0.001 ≈ 1980 m; quadratic from 201 m/s:
    // ln(1 + 0.001·201·10) / 0.001 ≈ 1102 m.
    EXPECT_GT(slow.x, 1900.0f);
    EXPECT_NEAR(fast.x, 1102.0f, 15.0f);
    EXPECT_LT(solver.timeOfFlight(600.0f, 199.0f), solver.timeOfFlight(600.0f, 201.0f));
}

// Flies the shell along the solution and answers how far it passes from
// the predicted meeting point at the impact time.
float missAtImpact(const AimSolver& solver, const Vec3& direction, const Vec3& target, double impact, double now)
{
    Vec3 shell;
    if (!solver.trajectoryPoint(shell, direction, float(impact - now)))
        return 1e9f;
    return (shell - target).length();
}

TEST(AimSolver, ElevationSearchConvergesOverFrames)
{
    // Each frame prepares the same snapshot and solves once, as an aiming
    // statement does; the solution is checked by flying the shell to the
    // impact time. Out of reach (the 50 m/s gun reaches about 170 m without
    // drag; 300 m/s under quadratic drag 0.01 loses 900 m/s² at launch)
    // every frame fails or keeps its direction, never claims a hit.
    struct Case {
        float speed;
        float drag;
        float distance;
        bool reachable;
    };
    const Case cases[] = {
        {50.0f, 0.0f, 50.0f, true},     {50.0f, 0.0f, 150.0f, true},    {50.0f, 0.0f, 400.0f, false},
        {50.0f, 0.0f, 2000.0f, false},  {50.0f, 0.01f, 50.0f, true},    {50.0f, 0.01f, 150.0f, true},
        {50.0f, 0.01f, 1000.0f, false}, {300.0f, 0.0f, 50.0f, true},    {300.0f, 0.0f, 400.0f, true},
        {300.0f, 0.0f, 1000.0f, true},  {300.0f, 0.0f, 2000.0f, true},  {300.0f, 0.01f, 50.0f, true},
        {300.0f, 0.01f, 150.0f, true},  {300.0f, 0.01f, 1000.0f, false}, {300.0f, 0.01f, 2000.0f, false},
    };
    for (float effort : {0.5f, 0.75f})
        for (const Case& c : cases) {
            AimSolver solver;
            solver.setDrag(c.drag);
            solver.setGravity(kGravity);
            solver.setMuzzleSpeed(c.speed);
            const Vec3 offset(c.distance * 0.6f, 5.0f, c.distance * 0.8f);
            const double now = 50.0;
            const Vec3 none(0.0f, 0.0f, 0.0f);
            const float tolerance = std::max(1.0f, 0.02f * c.distance);
            float miss = 1e9f;
            int frame = 0;
            for (; frame < 12 && miss >= tolerance; ++frame) {
                solver.prepare(offset, Vec3(), Vec3(), nullptr, now);
                Vec3 direction = none;
                Vec3 target;
                double impact = 0.0;
                if (!solver.solveElevation(now, effort, false, direction, target, &impact) ||
                    direction.lengthSquared() == 0.0f)
                    continue; // no answer, or the previous direction kept
                EXPECT_NEAR(direction.length(), 1.0f, 1e-4f);
                miss = missAtImpact(solver, direction, target, impact, now);
            }
            std::ostringstream what;
            what << "v " << c.speed << " k " << c.drag << " d " << c.distance << " effort " << effort;
            if (c.reachable) {
                EXPECT_LT(miss, tolerance) << what.str() << " after " << frame << " frames";
            } else {
                EXPECT_GE(miss, tolerance) << what.str();
            }
        }
}

TEST(AimSolver, ElevationSearchFailsForImpossibleSnapshots)
{
    struct Case {
        const char* name;
        Vec3 offset;
        Vec3 targetVelocity;
        float speed;
    };
    const Case cases[] = {
        {"straight above", Vec3(0.0f, 100.0f, 0.0f), Vec3(), 300.0f},
        {"straight below", Vec3(0.0f, -50.0f, 0.0f), Vec3(), 300.0f},
        {"running away faster than the shell", Vec3(100.0f, 0.0f, 0.0f), Vec3(301.0f, 0.0f, 0.0f), 300.0f},
        {"closing speed just below 1", Vec3(100.0f, 0.0f, 0.0f), Vec3(299.5f, 0.0f, 0.0f), 300.0f},
        {"negative muzzle speed", Vec3(100.0f, 0.0f, 0.0f), Vec3(), -50.0f},
        {"flight over 100 s", Vec3(30000.0f, 0.0f, 0.0f), Vec3(), 290.0f},
    };
    for (const Case& c : cases) {
        AimSolver solver;
        solver.setGravity(kGravity);
        solver.setMuzzleSpeed(c.speed);
        solver.prepare(c.offset, c.targetVelocity, Vec3(), nullptr, 0.0);
        Vec3 direction(7.0f, 7.0f, 7.0f);
        Vec3 target;
        double impact = -1.0;
        EXPECT_FALSE(solver.solveElevation(0.0, 0.5f, false, direction, target, &impact)) << c.name;
        EXPECT_EQ(direction.x, 7.0f) << c.name;
        EXPECT_EQ(impact, -1.0) << c.name;
    }
}

TEST(AimSolver, ADroppedBombBiasesTheHeightAndCountsAsConverged)
{
    // Muzzle speed 0: one simulation with the shooter's velocity as the
    // launch velocity; the start angle is atan2(height + 20, x).
    AimSolver solver;
    solver.setGravity(kGravity);
    solver.setMuzzleSpeed(0.0f);
    solver.prepare(Vec3(400.0f, -300.0f, 0.0f), Vec3(), Vec3(100.0f, 0.0f, 0.0f), nullptr, 0.0);
    Vec3 direction;
    Vec3 target;
    double impact = 0.0;
    ASSERT_TRUE(solver.solveElevation(0.0, 0.5f, false, direction, target, &impact));
    EXPECT_NEAR(solver.getCachedElevation(), std::atan2(-280.0f, 400.0f), 1e-5f);
    EXPECT_NEAR(impact, 4.0, 1e-4); // x / N = 400 / 100
    EXPECT_NEAR(solver.getHalfFlightTime(), 2.0, 1e-4);
    EXPECT_NEAR(solver.getElevationStep(), kDegree, 1e-7f); // bracketed: the step stays
}

TEST(AimSolver, AnUnbracketedSearchWidensItsStepThenKeepsTheLastDirection)
{
    // A target higher than the shell can climb (300 m/s reaches about
    // 3055 m): every simulation lands too low, the search never turns.
    AimSolver solver;
    solver.setGravity(kGravity);
    solver.setMuzzleSpeed(300.0f);
    const Vec3 kept(3.0f, 4.0f, 5.0f);
    Vec3 direction = kept;
    Vec3 target;
    double impact = -7.0;
    // Many frames: the search climbs, re-seeds at the line of sight when the
    // flight grows past 60 s, and never brackets, so no frame writes.
    for (int frame = 0; frame < 100; ++frame) {
        solver.prepare(Vec3(1000.0f, 4000.0f, 0.0f), Vec3(), Vec3(), nullptr, 0.0);
        // The step was at its widest (1 degree at first, then 0.017): the
        // call answers true and leaves direction and impact time alone.
        ASSERT_TRUE(solver.solveElevation(0.0, 0.5f, false, direction, target, &impact)) << frame;
        EXPECT_EQ(direction.x, kept.x) << frame;
        EXPECT_EQ(impact, -7.0) << frame;
        EXPECT_NEAR(solver.getElevationStep(), 0.017f, 1e-7f) << frame; // min(2 × step, 0.017)
        EXPECT_LT(solver.getCachedElevation(), 1.5708f) << frame;
    }
}

TEST(AimSolver, IndirectFireRestartsHighAndSearchesDownwards)
{
    AimSolver solver;
    solver.setGravity(kGravity);
    solver.setMuzzleSpeed(100.0f);
    const Vec3 offset(300.0f, 0.0f, 0.0f);
    solver.prepare(offset, Vec3(), Vec3(), nullptr, 0.0);
    const Vec3 kept(0.0f, 1.0f, 0.0f);
    Vec3 direction = kept;
    Vec3 target;
    // An effort that allows no simulation only places the angle. First call
    // (no cached angle): halfway between the line of sight (0) and 86.4
    // degrees, the step turned negative and doubled; the old step was at
    // its widest, so the direction is kept.
    ASSERT_TRUE(solver.solveElevation(0.0, -0.25f, true, direction, target));
    EXPECT_NEAR(solver.getCachedElevation(), AimSolver::kIndirectUpperAngle / 2, 1e-6f);
    EXPECT_NEAR(solver.getElevationStep(), -2.0f * kDegree, 1e-6f);
    EXPECT_EQ(direction.y, kept.y);
    // The cached angle is below 45 degrees: the search restarts at 67.5,
    // halfway up to 86.4.
    solver.prepare(offset, Vec3(), Vec3(), nullptr, 0.0);
    ASSERT_TRUE(solver.solveElevation(0.0, -0.25f, true, direction, target));
    EXPECT_NEAR(solver.getCachedElevation(), (AimSolver::kIndirectStartAngle + AimSolver::kIndirectUpperAngle) / 2,
                1e-6f);
    EXPECT_NEAR(solver.getElevationStep(), -4.0f * kDegree, 1e-6f);

    // Over frames the answers stay on the high arc: 300 m at 100 m/s is
    // reached at 76.9 degrees (sin 2a = 300 · 14.73 / 100²). Each call
    // starts again halfway up to 86.4 degrees, so the answers swing a
    // little around it.
    const float highArc = (3.14159265f - std::asin(300.0f * 14.73f / 10000.0f)) / 2.0f;
    int answers = 0;
    for (int frame = 0; frame < 30; ++frame) {
        solver.prepare(offset, Vec3(), Vec3(), nullptr, 0.0);
        direction = Vec3();
        if (!solver.solveElevation(0.0, 0.5f, true, direction, target) || direction.lengthSquared() == 0.0f)
            continue;
        ++answers;
        if (frame >= 10) { // once the step has settled
            EXPECT_NEAR(std::asin(direction.y), highArc, 3.0f * kDegree) << "frame " << frame;
        }
    }
    EXPECT_GT(answers, 10);
}

TEST(AimSolver, LeadsAMovingTarget)
{
    AimSolver solver;
    solver.setGravity(kGravity);
    solver.setMuzzleSpeed(250.0f);
    const Vec3 offset(0.0f, 0.0f, 150.0f);
    const Vec3 velocity(8.0f, 0.0f, 0.0f);
    Vec3 direction;
    Vec3 target;
    double impact = 0.0;
    for (int frame = 0; frame < 20; ++frame) {
        solver.prepare(offset, velocity, Vec3(), nullptr, 10.0);
        ASSERT_TRUE(solver.solveElevation(10.0, 0.5f, false, direction, target, &impact));
    }
    EXPECT_GT(direction.x, 0.0f); // aimed ahead along the target's path
    Vec3 shell;
    ASSERT_TRUE(solver.trajectoryPoint(shell, direction, float(impact - 10.0)));
    const Vec3 where = offset + Vec3(velocity.x * float(impact - 10.0), 0.0f, 0.0f);
    EXPECT_LT((shell - where).length(), 1.5f);
}

TEST(AimSolver, HighArcPrefersTheSteeperSolutionAndRefusesOutOfRange)
{
    AimSolver solver;
    solver.setGravity(-10.0f);
    solver.setMuzzleSpeed(30.0f);
    solver.prepare(Vec3(30.0f, 0.0f, 40.0f), Vec3(), Vec3(), nullptr, 0.0);
    Vec3 direction;
    Vec3 target;
    ASSERT_TRUE(solver.solveHighArc(direction, target));
    // Range 50 m at 30 m/s, g 10: sin 2a = 5/9, the high arc a = 73.1°.
    const float high = (3.14159265f - std::asin(50.0f * 10.0f / 900.0f)) / 2.0f;
    EXPECT_NEAR(std::atan2(direction.y, std::sqrt(direction.x * direction.x + direction.z * direction.z)), high,
                1e-4f);
    EXPECT_NEAR(direction.x / direction.z, 0.75f, 1e-5f);

    solver.prepare(Vec3(100.0f, 0.0f, 0.0f), Vec3(), Vec3(), nullptr, 0.0); // beyond 90 m
    EXPECT_FALSE(solver.solveHighArc(direction, target));
    solver.prepare(Vec3(0.0f, 10.0f, 0.0f), Vec3(), Vec3(), nullptr, 0.0); // straight up
    EXPECT_FALSE(solver.solveHighArc(direction, target));
    solver.prepare(Vec3(30.0f, 0.0f, 40.0f), Vec3(), Vec3(), nullptr, 0.0);
    solver.setGravity(0.0f);
    EXPECT_FALSE(solver.solveHighArc(direction, target));
    solver.setGravity(-10.0f);
    solver.setMuzzleSpeed(0.0f);
    EXPECT_FALSE(solver.solveHighArc(direction, target));
}

TEST(AimSolver, InterceptFindsTheClosestPassWithinTheFlight)
{
    AimSolver solver;
    solver.setGravity(0.0f);
    solver.setMuzzleSpeed(100.0f);
    // A target crossing the line of fire 200 m ahead: it reaches the line at
    // t = 2 s, the shell at 200 m also at t = 2 s.
    solver.prepare(Vec3(-20.0f, 0.0f, 200.0f), Vec3(10.0f, 0.0f, 0.0f), Vec3(), nullptr, 0.0);
    Vec3 point;
    double time = -1.0;
    ASSERT_TRUE(solver.solveIntercept(Vec3(0.0f, 0.0f, 1.0f), point, time));
    EXPECT_NEAR(time, 2.0, 0.05);
    EXPECT_NEAR(point.z, 200.0f, 5.0f);

    // A target behind the muzzle moving away: the closest pass is at t < 0.
    solver.prepare(Vec3(0.0f, 0.0f, -50.0f), Vec3(0.0f, 0.0f, -10.0f), Vec3(), nullptr, 0.0);
    time = -1.0;
    EXPECT_FALSE(solver.solveIntercept(Vec3(0.0f, 0.0f, 1.0f), point, time));
    EXPECT_EQ(time, -1.0);
    // Drag 1 divides by zero: no answer rather than a non-finite one.
    solver.setDrag(1.0f);
    solver.prepare(Vec3(-20.0f, 0.0f, 200.0f), Vec3(10.0f, 0.0f, 0.0f), Vec3(), nullptr, 0.0);
    EXPECT_FALSE(solver.solveIntercept(Vec3(0.0f, 0.0f, 1.0f), point, time));
}

TEST(AimSolver, ThrowApexAndItsRefusals)
{
    AimSolver solver;
    solver.setGravity(-10.0f);
    solver.setMuzzleSpeed(20.0f);
    const Vec3 up(0.6f, 0.8f, 0.0f);
    Vec3 apex;
    float time = 0.0f;
    ASSERT_TRUE(solver.throwApex(up, apex, time));
    EXPECT_FLOAT_EQ(time, 1.6f);                  // 16 / 10
    EXPECT_FLOAT_EQ(apex.y, 12.8f);                // 16 · 1.6 / 2
    EXPECT_FLOAT_EQ(apex.x, 1.6f * 20.0f * 0.6f);
    EXPECT_FALSE(solver.throwApex(Vec3(1.0f, 0.0f, 0.0f), apex, time));
    EXPECT_FALSE(solver.throwApex(Vec3(0.6f, -0.8f, 0.0f), apex, time));
    solver.setGravity(0.0f);
    EXPECT_FALSE(solver.throwApex(up, apex, time));
}

TEST(AimSolver, PrepareAndTheBoundsOfContentValues)
{
    AimSolver solver;
    EXPECT_EQ(solver.getCachedElevation(), 666.0f);
    EXPECT_FALSE(solver.isPrepared());
    math::Mat4 turned;
    turned.setRotationY(90.0f);
    solver.prepare(Vec3(0.0f, 3.0f, 4.0f), Vec3(), Vec3(), &turned, 12.5);
    EXPECT_TRUE(solver.isPrepared());
    EXPECT_NEAR(solver.getTargetDirection().z, 0.8f, 1e-6f);
    EXPECT_NEAR(std::fabs(solver.getForwardAxis().x), 1.0f, 1e-6f);
    Vec3 at;
    solver.predictTarget(14.5, at);
    EXPECT_FLOAT_EQ(at.z, 4.0f);

    solver.setDrag(0.0f);
    EXPECT_EQ(solver.getDragReciprocal(), 0.0f);
    solver.setDrag(0.25f);
    EXPECT_EQ(solver.getDragReciprocal(), 4.0f);

    // A tick that does not advance is refused; huge drag stops the shell.
    solver.setTickLength(0.0);
    solver.setTickLength(-1.0);
    solver.setTickLength(std::nan(""));
    solver.setTickLength(5.0);
    EXPECT_DOUBLE_EQ(solver.getTickLength(), 1.0 / 30.0);
    solver.setDrag(1e30f);
    EXPECT_EQ(solver.timeOfFlight(100.0f, 300.0f), 1000.0f);
    EXPECT_FALSE(solver.trajectoryPoint(at, Vec3(1.0f, 0.0f, 0.0f), 100.5f));
}

} // namespace
