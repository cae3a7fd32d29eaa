// The AI timer on the test clock, and the bots' movement trackers.

#include "AI/AIInterface/AICollisionForwarder.h"
#include "AI/AIInterface/AIInterfaceCache.h"
#include "AI/AIInterface/AITimer.h"
#include "AITestWorld.h"
#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Platform/Clock.h"
#include "RecordingLibraryInterfaces.h"
#include "Scene/Object/Object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using ai::AIInterfaceCache;
using math::Vec3;

TEST(AITimer, ClocksFollowTheTestClockAndResetClearsThePause)
{
    ai::test::AITestWorld world;
    platform::ManualClock clock(1'000'000);
    core::System* system = new core::System();
    // The global system is swapped for the test's own and restored at the end, along with the
    // tick, so later tests do not inherit either.
    core::System* savedSystem = core::g_system;
    core::g_system = system;
    system->init();
    // Game time follows the tick count: 90 ticks of 1/30 second are 3 seconds. Advancing the
    // manual clock below moves only elapsed and real time.
    core::setTick(90);
    {
        // The timer lives in an inner block so that it is destroyed before the system is released.
        ai::AITimer timer;
        EXPECT_DOUBLE_EQ(timer.getGameTime(), 3.0);
        EXPECT_DOUBLE_EQ(timer.getTickLength(), 1.0 / 30);
        EXPECT_DOUBLE_EQ(timer.getElapsedTime(), 0.0);
        const double realStart = timer.getRealTime();
        clock.advanceSeconds(2.5);
        EXPECT_NEAR(timer.getElapsedTime(), 2.5, 1e-9);
        EXPECT_NEAR(timer.getRealTime() - realStart, 2.5, 1e-9);

        // A value other than 0 and 1 must count as paused too.
        EXPECT_TRUE(timer.setPaused(2));
        EXPECT_TRUE(timer.isPaused());
        timer.reset();
        EXPECT_FALSE(timer.isPaused());
        EXPECT_DOUBLE_EQ(timer.getElapsedTime(), 0.0);
        EXPECT_FALSE(timer.setPaused(false));
    }
    core::setTick(0);
    core::g_system = savedSystem;
    system->release();
}

// An object that stands wherever the test puts it.
class PlacedObject final : public world::Object {
public:
    PlacedObject() : world::Object(nullptr) {}
    Vec3 getPosition() override { return at; }
    Vec3 at;
};

struct TrackerTest : ::testing::Test {
    ai::test::AITestWorld world;
    PlacedObject* object = nullptr;
    void SetUp() override
    {
        // The interface cache is shared by all tests, so it is cleared before use as well as
        // after; otherwise settings fetched by an earlier test could decide the tracker count.
        AIInterfaceCache::clear();
        object = new PlacedObject();
    }
    void TearDown() override
    {
        object->release();
        AIInterfaceCache::clear();
    }
    void moveTo(const Vec3& p) { object->at = p; }
};

TEST_F(TrackerTest, ATrackerIsDoneOnceTheObjectMovedAsFarAsTheTargetHorizontally)
{
    // The order matters: the settings must exist before fetchAll, and the forwarder takes its
    // number of records from what was fetched.
    ai::test::RecordingAISettings settings(&world.classes(), 4);
    AIInterfaceCache::fetchAll();
    ai::AICollisionForwarder trackers;
    ASSERT_EQ(trackers.getTrackerCount(), 4);

    struct Step {
        Vec3 position;
        bool done;
    };
    struct Case {
        const char* what;
        Vec3 target;
        std::vector<Step> steps;
    };
    // Done means the horizontal distance from the start has reached that of the target. In the
    // last case the target is 5 away: (0, 30, 4) is only 4 away despite its height, while (3, 0,
    // 4.5) is about 5.4 away.
    const Case cases[] = {
        {"target at the start: done at the first update", {0, 0, 0}, {{{0, 0, 0}, true}}},
        {"height does not count", {0, 50, 0}, {{{0, 80, 0}, true}}},
        {"short of the target, then past it", {3, 0, 4}, {{{0, 30, 4}, false}, {{3, 0, 4.5f}, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The object is put at the start before tracking begins, since the distance is measured
        // from there.
        moveTo({0, 0, 0});
        // Every case reuses record 2, so a start must wipe the old state: the second case leaves a
        // peak of 80 and the third expects 30.
        trackers.startTracking(2, object, c.target);
        // Even a target at the start is not done yet; only an update decides it.
        EXPECT_FALSE(trackers.isTrackingDone(2));
        float peak = 0.0f;
        Vec3 last{0, 0, 0};
        for (const Step& step : c.steps) {
            moveTo(step.position);
            trackers.updateTrackers();
            // The finishing step counts towards the peak as well: the second case is done at its
            // only update and still expects 80.
            peak = std::max(peak, step.position.y);
            EXPECT_EQ(trackers.isTrackingDone(2), step.done);
            // The last position is the one from the latest update that was not done, or the start
            // when the first update finishes.
            if (!step.done)
                last = step.position;
        }
        const Vec3 end = c.steps.back().position;
        Vec3 gotLast, gotEnd;
        trackers.getTrackingResult(2, gotLast, gotEnd);
        EXPECT_EQ(gotLast.z, last.z);
        EXPECT_EQ(gotEnd.x, end.x);
        EXPECT_EQ(gotEnd.z, end.z);
        EXPECT_EQ(trackers.getPeakHeight(2), peak);
        EXPECT_EQ(trackers.getTarget(2)->y, c.target.y);
        // A done tracker no longer follows its object.
        moveTo({100, 0, 100});
        trackers.updateTrackers();
        EXPECT_EQ(trackers.getEndPosition(2)->x, end.x);
    }
    trackers.clearTracker(2);
    EXPECT_FALSE(trackers.isTrackingDone(2));
}

TEST_F(TrackerTest, IndexesOutsideTheTableAndTrackersWithoutSettingsAreIgnored)
{
    {
        // No settings: no records at all.
        ai::AICollisionForwarder none;
        // Without settings the count is -1, and the calls below must still be harmless. The
        // getters return a pointer that can be read even when there is no record.
        EXPECT_EQ(none.getTrackerCount(), -1);
        none.startTracking(0, object, {0, 0, 0});
        none.updateTrackers();
        EXPECT_FALSE(none.isTrackingDone(0));
        EXPECT_EQ(none.getPeakHeight(0), 0.0f);
        EXPECT_EQ(none.getTarget(0)->x, 0.0f);
    }
    ai::test::RecordingAISettings settings(&world.classes(), 2);
    AIInterfaceCache::fetchAll();
    ai::AICollisionForwarder trackers;
    // With 2 records, 2 is the first index past the end; the others are below the table and far
    // above it.
    for (int index : {-1, 2, 1 << 30}) {
        SCOPED_TRACE(index);
        trackers.startTracking(index, object, {5, 5, 5});
        trackers.updateTrackers();
        EXPECT_FALSE(trackers.isTrackingDone(index));
        EXPECT_EQ(trackers.getLastPosition(index)->x, 0.0f);
        // Distinct starting values show that an ignored index leaves the caller's outputs
        // untouched.
        Vec3 a{1, 1, 1}, b{2, 2, 2};
        trackers.getTrackingResult(index, a, b);
        EXPECT_EQ(a.x, 1.0f);
        EXPECT_EQ(b.x, 2.0f);
    }
    // A reset makes every record fresh.
    trackers.startTracking(1, object, {0, 0, 0});
    trackers.updateTrackers();
    // Asserted first, because the check after the reset would prove nothing if the record had
    // never been done.
    ASSERT_TRUE(trackers.isTrackingDone(1));
    trackers.resetTrackers();
    EXPECT_FALSE(trackers.isTrackingDone(1));
}

} // namespace
