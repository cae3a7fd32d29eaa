// The boost's energy, start threshold and events, and the input event
// counter, step by step.

#include "Game/Objects/Game/EventCounter.h"
#include "Game/Objects/Game/SprintState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using game::EventCounter;
using game::SprintState;

constexpr float kStep = 1.0f / 30.0f;

// One scripted step: request (none, start, continue-only), force stop,
// recovery block; then the expected event, energy and active flag.
struct SprintStep {
    int request; // 0 none, 1 may start, 2 only continue
    bool forceStop;
    float recoveryBlock;
    int event;
    float energy;
    bool active;
};

struct SprintCase {
    const char* name;
    float dissipation, recover, startLimit, startEnergy;
    std::vector<SprintStep> steps;
};

TEST(SprintStateTest, StepsFollowTheTable)
{
    // With dissipation 1 s, a step drains 1/30; with recovery 3 s a step
    // recovers 1/90.
    const float drain = kStep;
    const float gain = kStep / 3.0f;
    const SprintCase cases[] = {
        {"starts, keeps running while requested, stops without a request",
         1.0f, 3.0f, 0.2f, 1.0f,
         {{1, false, 0, 42, 1.0f, true},
          {1, false, 0, 73, 1.0f - drain, true},
          {0, false, 0, 43, 1.0f - 2 * drain, false},
          {0, false, 0, 73, 1.0f - 2 * drain + gain, false}}},
        {"dissipation time 0 never starts but still recovers",
         0.0f, 3.0f, 0.0f, 0.5f,
         {{1, false, 0, 73, 0.5f + gain, false}, {1, false, 0, 73, 0.5f + 2 * gain, false}}},
        {"recover time 0 refills in the first inactive step",
         1.0f, 0.0f, 0.2f, 0.1f,
         {{0, false, 0, 73, 1.0f, false}}},
        {"below the start limit the request is refused",
         1.0f, 3.0f, 0.5f, 0.3f,
         {{1, false, 0, 73, 0.3f + gain, false}}},
        {"empty energy cannot start when the limit is above 0",
         1.0f, 3.0f, 0.01f, 0.0f,
         {{1, false, 1.0f, 73, 0.0f, false}}},
        {"only-continue does not start an inactive boost",
         1.0f, 3.0f, 0.0f, 1.0f,
         {{2, false, 0, 73, 1.0f, false}}},
        {"only-continue keeps a running boost",
         1.0f, 3.0f, 0.0f, 1.0f,
         {{1, false, 0, 42, 1.0f, true}, {2, false, 0, 73, 1.0f - drain, true}}},
        {"a positive recovery block holds the energy",
         1.0f, 3.0f, 0.9f, 0.4f,
         {{0, false, 0.5f, 73, 0.4f, false}, {0, false, 0.0f, 73, 0.4f + gain, false}}},
        {"force stop ends a running boost and refuses a new one",
         1.0f, 3.0f, 0.0f, 1.0f,
         {{1, false, 0, 42, 1.0f, true}, {1, true, 0, 43, 1.0f - drain, false}, {1, true, 0, 73, 1.0f - drain + gain, false}}},
        {"the drain stops at 0 and stops the boost",
         0.05f, 3.0f, 0.0f, 0.5f,
         {{1, false, 0, 42, 0.5f + gain, true}, {1, false, 0, 43, 0.0f, false}}},
    };
    for (const SprintCase& c : cases) {
        SprintState s;
        s.configure(c.dissipation, c.recover, c.startLimit, 1.0f, 1.0f);
        s.setEnergy(c.startEnergy);
        int index = 0;
        for (const SprintStep& step : c.steps) {
            if (step.request)
                s.setRequested(step.request == 2);
            const int event = s.update(step.forceStop, step.recoveryBlock, kStep);
            EXPECT_EQ(event, step.event) << c.name << ", step " << index;
            EXPECT_NEAR(s.getEnergy(), step.energy, 1e-5f) << c.name << ", step " << index;
            EXPECT_EQ(s.isActive(), step.active) << c.name << ", step " << index;
            EXPECT_FALSE(s.isRequested()) << c.name << ": every update clears the request";
            ++index;
        }
    }
}

TEST(SprintStateTest, FactorsScaleDrainAndRecoveryAndEnergyStaysInRange)
{
    SprintState s;
    s.configure(2.0f, 4.0f, 0.0f, 3.0f, 0.5f);
    s.setFullCharge(1.0f);
    s.setRequested(false);
    s.update(false, 0.0f, 0.1f); // starts
    s.setRequested(false);
    s.update(false, 0.0f, 0.1f);
    EXPECT_NEAR(s.getEnergy(), 1.0f - 1.0f / 2.0f * 0.1f * 3.0f, 1e-6f);
    s.update(false, 0.0f, 0.1f); // stops
    const float before = s.getEnergy();
    s.update(false, 0.0f, 0.1f);
    EXPECT_NEAR(s.getEnergy(), before + 0.1f / 4.0f * 0.5f, 1e-6f);

    // Hostile factors, steps and charges never take the energy out of 0..1.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float odd[] = {nan, inf, -inf, -5.0f, 1e9f};
    for (float v : odd) {
        SprintState t;
        t.configure(1.0f, 1.0f, 0.0f, v, v);
        t.setFullCharge(v);
        for (int i = 0; i < 6; ++i) {
            if (i % 3 != 2)
                t.setRequested(false);
            t.update(false, 0.0f, i == 4 ? v : kStep);
            EXPECT_TRUE(t.getEnergy() >= 0.0f && t.getEnergy() <= 1.0f) << "value " << v << " step " << i;
        }
    }
}

TEST(SprintStateTest, ResetStopsButKeepsEnergy)
{
    SprintState s;
    s.configure(1.0f, 3.0f, 0.0f, 1.0f, 1.0f);
    s.setEnergy(0.6f);
    s.setRequested(false);
    // The starting step still recovers: it began inactive.
    EXPECT_EQ(s.update(false, 0.0f, kStep), 42);
    const float energy = s.getEnergy();
    EXPECT_NEAR(energy, 0.6f + kStep / 3.0f, 1e-6f);
    s.setRequested(false);
    s.reset();
    EXPECT_FALSE(s.isActive());
    EXPECT_FALSE(s.isRequested());
    EXPECT_FLOAT_EQ(s.getEnergy(), energy);
}

TEST(EventCounterTest, FilterAndCountDownFollowTheTable)
{
    // Each row: the call ('f' filter with the event, 'c' count down), the
    // answer and the count after it.
    struct Row {
        char call;
        int event;
        int answer;
        int count;
    };
    const Row rows[] = {
        {'f', 5, 5, 0},   // other events pass and leave the count
        {'f', 6, 7, 2},   // first occurrence: pressed
        {'f', 6, 8, 2},   // a repeat before two count-downs: held
        {'c', 0, 73, 1},  // first count-down
        {'f', 6, 8, 2},   // still held: the count was 1
        {'c', 0, 73, 1},
        {'c', 0, 9, 0},   // second count-down: released
        {'c', 0, 73, -1}, // on 0: nothing, and the count goes below 0
        {'f', 6, 7, 2},   // below 1 reads as a first occurrence again
        {'f', 9, 9, 2},
    };
    EventCounter counter;
    int index = 0;
    for (const Row& row : rows) {
        const int answer = row.call == 'f' ? counter.filter(row.event) : counter.countDown();
        EXPECT_EQ(answer, row.answer) << "row " << index;
        EXPECT_EQ(counter.getCount(), row.count) << "row " << index;
        ++index;
    }
    counter.reset();
    EXPECT_EQ(counter.getCount(), 0);
    EXPECT_EQ(counter.filter(6), 7);
}

} // namespace
