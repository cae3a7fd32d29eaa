// The squads' and strategic objects' small records: the running weighted
// average, accumulation, the unit weight table, commander orders, and the
// squad position tracker's 2 m and 0.2 s rule.

#include "AI/Main/SquadPositionTracker.h"
#include "AI/Main/StrategicSupportRecords.h"

#include <gtest/gtest.h>

namespace ai {
namespace {

// The expected averages fit (n * old + w * new) / (n + w), where n is the number of samples
// already taken and w the weight. Adding whole records instead sums both their values and their
// sample counts.
TEST(WeightedAverageArrayTest, SamplesAverageByWeightAndRecordsAdd)
{
    WeightedAverageArray average(3);
    const float a1[] = {2.0f, 4.0f, -6.0f};
    const int b1[] = {1, 2, 3};
    average.addSample(a1, b1);
    EXPECT_EQ(average.getSamples(), 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(average.getValuesA()[i], a1[i]);
        EXPECT_FLOAT_EQ(average.getValuesB()[i], static_cast<float>(b1[i]));
    }
    const float a2[] = {4.0f, 0.0f, 0.0f};
    const int b2[] = {3, 0, 0};
    // With weight 1 the second sample gives (2 + 4) / 2 = 3 and (1 + 3) / 2 = 2. A zero is a real
    // sample, not a gap, so -6 is halved to -3.
    average.addSample(a2, b2);
    EXPECT_FLOAT_EQ(average.getValuesA()[0], 3.0f);
    EXPECT_FLOAT_EQ(average.getValuesB()[0], 2.0f);
    EXPECT_FLOAT_EQ(average.getValuesA()[2], -3.0f);

    // A weight of 3: the first sample (n = 0) is taken whole, the second
    // counts three to one.
    WeightedAverageArray heavy(1, 3.0f);
    const float x[] = {8.0f};
    const int y[] = {0};
    heavy.addSample(x, y);
    EXPECT_FLOAT_EQ(heavy.getValuesA()[0], 8.0f);
    const float z[] = {0.0f};
    heavy.addSample(z, y);
    EXPECT_FLOAT_EQ(heavy.getValuesA()[0], 2.0f);

    WeightedAverageArray sum(3);
    sum.add(average);
    sum.add(average);
    EXPECT_EQ(sum.getSamples(), 4);
    EXPECT_FLOAT_EQ(sum.getValuesA()[0], 6.0f);
    // This record has one entry and the sum has three, so the addition is refused whole: the count
    // stays at 4 instead of growing by the two samples taken above.
    sum.add(heavy);
    EXPECT_EQ(sum.getSamples(), 4);
    sum.clear();
    EXPECT_EQ(sum.getSamples(), 0);
    EXPECT_EQ(sum.getValuesA()[0], 0.0f);
    sum.release();
    EXPECT_EQ(sum.getCount(), 0u);
}

TEST(WeightedAverageArrayTest, AccumulationAndTheUnitTable)
{
    float sums[2] = {1.0f, 1.0f};
    int counters[3] = {};
    const float values[] = {2.0f, 3.0f};
    // The third argument picks the one counter to raise, while both values are added to what the
    // sums already hold: 1 + 2 = 3 and 1 + 3 = 4.
    accumulate(2, values, 1, sums, counters);
    EXPECT_FLOAT_EQ(sums[0], 3.0f);
    EXPECT_FLOAT_EQ(sums[1], 4.0f);
    EXPECT_EQ(counters[1], 1);
    clearPair(2, sums, sums);
    EXPECT_EQ(sums[1], 0.0f);
    UnitWeightTable table;
    table.fill();
    EXPECT_EQ(table.first[0], 1.0f);
    EXPECT_EQ(table.first[40], 1.0f);
    EXPECT_EQ(table.second[447], 1.0f);

    struct Commander final : CommanderOrders {
        void orderA(int o, int s, int d, int z) override { a = {o, s, d, z}; }
        void orderB(int o, int s, int d, int z) override { b = {o, s, d, z}; }
        std::vector<int> a, b;
    } commander;
    // Both helpers pass the first number through, raise the next two by one and append a 0, so 9,
    // 0, 1 arrives as 9, 1, 2, 0.
    issueCommanderOrderA(commander, 9, 0, 1);
    issueCommanderOrderB(commander, 8, 3, 0);
    EXPECT_EQ(commander.a, (std::vector<int>{9, 1, 2, 0}));
    EXPECT_EQ(commander.b, (std::vector<int>{8, 4, 1, 0}));
}

TEST(SquadPositionTrackerTest, AMoveCountsBeyondTwoMetresOnceAFifthOfASecondHasPassed)
{
    const struct {
        float moveBy;
        double at;
        bool force;
        bool moved;
    } cases[] = {
        {2.0f, 10.0, false, false}, {2.01f, 10.0, false, true}, {2.01f, 10.2, false, true},
        {2.01f, 9.9, false, false}, {0.0f, 9.9, true, true},    {2.01f, 10.0, true, true},
    };
    for (const auto& c : cases) {
        SquadPositionTracker tracker;
        tracker.setActive(true);
        // A report at 9.8 sets the earliest next move to 10.0.
        tracker.setCurrentPosition(math::Vec3(1.0f, 0.0f, 1.0f));
        // Forcing this report fixes the reference position at x = 1 whatever the tracker started
        // with, so each case measures its distance from there.
        tracker.update(true, 9.8);
        ASSERT_TRUE(tracker.hasMoved());
        tracker.setCurrentPosition(math::Vec3(1.0f + c.moveBy, 0.0f, 1.0f));
        // The small offset keeps a case at 10.0 past the limit even if 9.8 + 0.2 rounds slightly
        // above it. Force skips both the distance and the time check, yet still sets a new next
        // move time.
        tracker.update(c.force, c.at + 0.0001);
        EXPECT_EQ(tracker.hasMoved(), c.moved) << c.moveBy << " m at " << c.at << (c.force ? " forced" : "");
        if (c.moved) {
            EXPECT_FLOAT_EQ(tracker.getLastReportedPosition().x, 1.0f + c.moveBy);
            EXPECT_DOUBLE_EQ(tracker.getNextMoveTime(), c.at + 0.0001 + 0.2);
        } else {
            EXPECT_FLOAT_EQ(tracker.getLastReportedPosition().x, 1.0f);
        }
    }
}

TEST(SquadPositionTrackerTest, AnUpdateThatDoesNotReportClearsMovedAndAnInactiveSquadKeepsIt)
{
    SquadPositionTracker tracker;
    tracker.setActive(true);
    tracker.setCurrentPosition(math::Vec3(5.0f, 0.0f, 0.0f));
    tracker.update(false, 1.0);
    EXPECT_TRUE(tracker.hasMoved());
    tracker.setActive(false);
    tracker.update(false, 5.0);
    EXPECT_TRUE(tracker.hasMoved());
    tracker.setActive(true);
    // The position has not changed since the report at 1.0, so the distance is 0 and the flag
    // falls although far more than 0.2 s have passed.
    tracker.update(false, 5.0);
    EXPECT_FALSE(tracker.hasMoved());
}

} // namespace
} // namespace ai
