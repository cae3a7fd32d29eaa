/*
 * Checks a profiler that builds a tree of timed scopes, together with the platform readers it
 * takes processor times from. The ProfilerTest fixture enables a fresh profiler under a
 * hand-driven clock, so elapsed ticks can be compared exactly. Tests open and close timers between
 * beginFrame and endFrame, let the first start fill in the timer ids, then walk the node tree by
 * those ids. ParkedThread supplies a second live thread for the thread checks. FakeTaskStat writes
 * stat files into a temporary directory, while the last two tests run against the real process and
 * the real clock.
 */
#include "Core/Profiler.h"
#include "Core/SimulationClock.h"
#include "Core/Thread.h"
#include "Platform/Clock.h"
#include "Platform/CpuTime.h"
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kTicksPerMs = 1'000'000; // the tick counter counts nanoseconds
constexpr int kNoTimer = core::Profiler::kNoTimer;

// A thread that waits until it is released; optionally runs a job first.
class ParkedThread : public core::Thread {
public:
    // Without a job the std::function stays empty, which run() has to check for.
    explicit ParkedThread(std::function<void()> job = nullptr) : m_job(std::move(job)) {}
    // Releasing here lets the thread end even when a failed ASSERT leaves a test early. After an
    // explicit release() it signals and joins a second time, so both calls have to tolerate being
    // repeated.
    ~ParkedThread() override { release(); }

    // The job runs to its end before m_started is set, so whatever it wrote can be read once
    // startAndWait() returns. Setting the event first would let the test read results that are
    // still being produced.
    void run() override
    {
        // Calling an empty std::function would throw std::bad_function_call.
        if (m_job)
            m_job();
        m_started.set();
        m_release.wait(0);
    }
    // Returns with the thread still alive and parked, so the id it hands back names an existing
    // thread until release().
    std::uint32_t startAndWait()
    {
        start("parked", 2);
        m_started.wait(0);
        return getThreadId();
    }
    void release()
    {
        // The event must be set before the join. In the other order join() would wait for a thread
        // that is itself waiting for the event.
        m_release.set();
        join();
    }

private:
    std::function<void()> m_job;
    platform::ManualEvent m_started;
    platform::ManualEvent m_release;
};

// An enabled profiler on a hand-driven clock.
class ProfilerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The simulation tick is global state shared with other tests, so its value is kept here
        // and put back in TearDown.
        m_savedTick = core::getTick();
        core::setTick(0);
        m_profiler = new core::Profiler();
        // Enabling also restarts the statistics, which several tests rely on by calling it again
        // on an enabled profiler.
        m_profiler->setEnabled(true);
    }
    void TearDown() override
    {
        // Drops the one reference the fixture got from new. m_clock is still alive at this point,
        // because members are destroyed after TearDown.
        m_profiler->release();
        core::setTick(m_savedTick);
    }

    // Fractions of a millisecond are kept: 1.5 becomes 1,500,000 ticks. The cast cuts off anything
    // below one tick.
    void spend(double ms) { m_clock.advanceTicks(static_cast<std::int64_t>(ms * kTicksPerMs)); }
    // Takes the id by reference because the first start with a name writes the registered id into
    // it. Later calls with that variable reuse the id.
    void timed(int& id, const char* name, double ms)
    {
        m_profiler->startTimer(id, name, 0.0f);
        spend(ms);
        m_profiler->stopTimer(id);
    }
    // Children are indexed by timer id, so id must be a registered one and not kNoTimer. The
    // result can be null, hence the ASSERT_NE checks before it is used.
    const core::ProfilerNode* child(const core::ProfilerNode& parent, int id) const { return parent.children[id]; }
    const core::ProfilerNode& root() const { return m_profiler->getRoot(); }

    // The profiler is never handed this clock, it takes effect by existing. The starting value is
    // not zero and does not fit in 32 bits, so a total that used an absolute or cut-off reading
    // would not match the expected differences.
    platform::ManualClock m_clock{5'000'000'000};
    core::Profiler* m_profiler = nullptr;
    unsigned m_savedTick = 0;
};

// Two calls under the same parent share one node and add up, while the same timer started inside
// Render gets a node of its own there.
TEST_F(ProfilerTest, KeepsOneNodePerTimerPerCallPath)
{
    int physics = kNoTimer;
    int render = kNoTimer;
    // A second id variable plays the part of another call site that has not yet looked up its
    // timer.
    int physicsElsewhere = kNoTimer;
    m_profiler->beginFrame();
    timed(physics, "physics", 2.0);
    timed(physics, "physics", 4.0);
    m_profiler->startTimer(render, "Render", 0.0f);
    spend(1.0);
    timed(physicsElsewhere, "Physics", 1.5); // another call site, other spelling
    m_profiler->stopTimer(render);
    m_profiler->endFrame();

    ASSERT_NE(physics, kNoTimer);
    EXPECT_EQ(physicsElsewhere, physics) << "names are matched ignoring case";
    EXPECT_EQ(m_profiler->findOrAddTimer("PHYSICS"), physics);

    const core::ProfilerNode* direct = child(root(), physics);
    ASSERT_NE(direct, nullptr);
    EXPECT_EQ(direct->callCount, 2u);
    EXPECT_EQ(direct->totalTicks, 6 * kTicksPerMs);
    EXPECT_EQ(direct->minTicks, 2 * kTicksPerMs);
    EXPECT_EQ(direct->maxTicks, 4 * kTicksPerMs);

    const core::ProfilerNode* renderNode = child(root(), render);
    ASSERT_NE(renderNode, nullptr);
    const core::ProfilerNode* nested = child(*renderNode, physics);
    ASSERT_NE(nested, nullptr);
    EXPECT_NE(nested, direct);
    EXPECT_EQ(nested->callCount, 1u);
    // Written as 1500 / 1000 to stay in integers: 1,500,000 ticks, where a factor of 1.5 would
    // turn the comparison into floating point.
    EXPECT_EQ(nested->totalTicks, 1500 * kTicksPerMs / 1000);
    // A node's time includes what ran inside it: 1.0 ms of its own plus 1.5 ms nested.
    EXPECT_EQ(renderNode->totalTicks, 2500 * kTicksPerMs / 1000);

    EXPECT_EQ(root().callCount, 1u);
    // The root covers the whole frame: 2 + 4 + 1 + 1.5 = 8.5 ms.
    EXPECT_EQ(root().totalTicks, 8500 * kTicksPerMs / 1000);
    EXPECT_EQ(m_profiler->getFrameCount(), 1u);
    EXPECT_EQ(m_profiler->getDepth(), 0);
}

// A disabled timer still takes a place on the scope stack and is timed. Starts inside it are only
// counted, so that the matching stops can be absorbed before one of them closes the disabled timer
// itself.
TEST_F(ProfilerTest, DisabledTimerIsMeasuredButNothingInsideIt)
{
    int outer = m_profiler->findOrAddTimer("Outer");
    int inner = m_profiler->findOrAddTimer("Inner");
    int deeper = m_profiler->findOrAddTimer("Deeper");
    m_profiler->disableTimer(outer);

    m_profiler->beginFrame();
    // The name may be null here because the id is already registered.
    m_profiler->startTimer(outer, nullptr, 0.0f);
    m_profiler->startTimer(inner, nullptr, 0.0f);
    EXPECT_EQ(m_profiler->getDepth(), 1) << "a start inside a disabled timer is not pushed";
    m_profiler->startTimer(deeper, nullptr, 0.0f);
    spend(1.0);
    // Two starts were absorbed, so these two stops change nothing but that count. The third stop,
    // at outer, is the one that pops the stack.
    m_profiler->stopTimer(deeper);
    m_profiler->stopTimer(inner);
    EXPECT_EQ(m_profiler->getDepth(), 1);
    spend(2.0);
    m_profiler->stopTimer(outer);
    EXPECT_EQ(m_profiler->getDepth(), 0);
    m_profiler->endFrame();

    const core::ProfilerNode* outerNode = child(root(), outer);
    ASSERT_NE(outerNode, nullptr);
    EXPECT_EQ(outerNode->callCount, 1u);
    // 1 ms spent within the absorbed starts plus 2 ms after them.
    EXPECT_EQ(outerNode->totalTicks, 3 * kTicksPerMs);
    // The starts made inside it left nodes that never ran.
    for (int id : {inner, deeper}) {
        const core::ProfilerNode* node = child(*outerNode, id);
        ASSERT_NE(node, nullptr) << id;
        EXPECT_EQ(node->callCount, 0u) << id;
        EXPECT_EQ(node->totalTicks, 0u) << id;
    }

    // The next frame measures normally again.
    int after = kNoTimer;
    m_profiler->beginFrame();
    timed(after, "After", 1.0);
    m_profiler->endFrame();
    ASSERT_NE(child(root(), after), nullptr);
    EXPECT_EQ(child(root(), after)->callCount, 1u);
}

// The id passed to stopTimer does not choose what is closed, the top of the stack does. Starts and
// stops therefore have to be balanced by the caller.
TEST_F(ProfilerTest, StopClosesTheInnermostTimerWhateverItsId)
{
    int a = kNoTimer;
    int b = kNoTimer;
    m_profiler->beginFrame();
    m_profiler->startTimer(a, "A", 0.0f);
    spend(1.0);
    m_profiler->startTimer(b, "B", 0.0f);
    spend(2.0);
    m_profiler->stopTimer(a); // closes B
    EXPECT_EQ(m_profiler->getDepth(), 1);
    spend(3.0);
    m_profiler->stopTimer(b); // closes A
    m_profiler->endFrame();

    EXPECT_EQ(child(*child(root(), a), b)->totalTicks, 2 * kTicksPerMs);
    // A stays open through all three steps: 1 + 2 + 3 = 6 ms. B ran for the middle 2 ms only,
    // although the stop that closed it carried A's id.
    EXPECT_EQ(child(root(), a)->totalTicks, 6 * kTicksPerMs);
}

TEST_F(ProfilerTest, IgnoresCallsOutsideTheProfiledFrameAndThread)
{
    int a = kNoTimer;
    int b = kNoTimer;
    m_profiler->beginFrame();
    m_profiler->startTimer(a, "A", 0.0f);

    // Another thread can neither open nor close timers.
    core::Profiler* profiler = m_profiler;
    // b is captured by reference so that a registration made by the worker would show up in the
    // test. The local pointer saves capturing the fixture.
    ParkedThread other([profiler, &b, a] {
        profiler->startTimer(b, "B", 0.0f);
        profiler->stopTimer(a);
    });
    // Returns after the job has finished, so b can be read below without further locking.
    other.startAndWait();
    other.release();
    EXPECT_EQ(b, kNoTimer) << "the other thread's start did not even register its name";
    EXPECT_EQ(m_profiler->getDepth(), 1);

    // A stop without an id and a stop with nothing open are ignored.
    m_profiler->stopTimer(kNoTimer);
    EXPECT_EQ(m_profiler->getDepth(), 1);
    m_profiler->stopTimer(a);
    m_profiler->stopTimer(a);
    EXPECT_EQ(m_profiler->getDepth(), 0);
    m_profiler->endFrame();

    // After the frame's end no thread is profiled.
    m_profiler->startTimer(a, nullptr, 0.0f);
    EXPECT_EQ(m_profiler->getDepth(), 0);
    // Still the one call from inside the frame, the start after endFrame left no trace.
    EXPECT_EQ(child(root(), a)->callCount, 1u);
    int late = kNoTimer;
    // registerTimer obeys the same frame rule as startTimer and leaves the id alone.
    // findOrAddTimer differs: other tests use it to register names before a frame begins.
    m_profiler->registerTimer("Late", late);
    EXPECT_EQ(late, kNoTimer);
}

// Three starts are left open when the profiler is switched off, one of them absorbed by the
// disabled B. Both the stack and the count of absorbed starts must be cleared, or the first timers
// after re-enabling would be swallowed.
TEST_F(ProfilerTest, DisablingMidFrameEmptiesTheScopeStack)
{
    int a = m_profiler->findOrAddTimer("A");
    int b = m_profiler->findOrAddTimer("B");
    m_profiler->disableTimer(b);
    m_profiler->beginFrame();
    m_profiler->startTimer(a, nullptr, 0.0f);
    m_profiler->startTimer(b, nullptr, 0.0f);
    m_profiler->startTimer(a, nullptr, 0.0f); // nested in the disabled B
    m_profiler->setEnabled(false);
    EXPECT_FALSE(m_profiler->isEnabled());
    EXPECT_EQ(m_profiler->getDepth(), 0);
    m_profiler->endFrame();
    EXPECT_EQ(m_profiler->getFrameCount(), 0u) << "endFrame does nothing while disabled";

    // Switched on again, timers are measured: nothing of the abandoned
    // disabled nesting is left over.
    m_profiler->setEnabled(true);
    m_profiler->beginFrame();
    timed(a, nullptr, 2.0);
    m_profiler->endFrame();
    // Only the call from the second frame counts, the A opened before the switch-off was never
    // stopped.
    EXPECT_EQ(child(root(), a)->callCount, 1u);
    EXPECT_EQ(child(root(), a)->totalTicks, 2 * kTicksPerMs);
    EXPECT_EQ(m_profiler->getFrameCount(), 1u);
}

// The tree itself survives a reset: the nodes are looked up again afterwards and must still be
// there, with their figures back at the starting values.
TEST_F(ProfilerTest, ResetRestartsEveryNode)
{
    int a = kNoTimer;
    int b = kNoTimer;
    m_profiler->beginFrame();
    m_profiler->startTimer(a, "A", 0.0f);
    timed(b, "B", 1.0);
    m_profiler->stopTimer(a);
    m_profiler->endFrame();

    m_profiler->setEnabled(true); // restarts the statistics
    EXPECT_EQ(m_profiler->getFrameCount(), 0u);
    for (const core::ProfilerNode* node : {&root(), child(root(), a), child(*child(root(), a), b)}) {
        ASSERT_NE(node, nullptr);
        // The largest 32-bit value, so that the first shorter duration replaces it as the minimum.
        EXPECT_EQ(node->minTicks, 4294967295u);
        EXPECT_EQ(node->callCount, 0u);
        EXPECT_EQ(node->totalTicks, 0u);
        EXPECT_EQ(node->maxTicks, 0u);
    }
    const core::ProfilerCpuStats& process = m_profiler->getProcessTimes();
    // The processor time minima start high for the same reason. The user value is above the signed
    // 64-bit range and needs the unsigned type.
    EXPECT_EQ(process.kernelMin, 1'000'000'000'000'000'000ull);
    EXPECT_EQ(process.userMin, 10'000'000'000'000'000'000ull);
    EXPECT_EQ(process.userSum, 0u);
}

// queryInterface returns the object without raising its reference count, so a caller must not
// release what it gets back. Unknown ids, including 0, give null.
TEST_F(ProfilerTest, AnswersItsInterfacesWithoutAddingReferences)
{
    struct Case {
        int id;
        bool answered;
    };
    for (const Case c : {Case{1, true}, Case{880301, true}, Case{880300, false}, Case{0, false}, Case{40010, false}}) {
        EXPECT_EQ(m_profiler->queryInterface(c.id), c.answered ? m_profiler : nullptr) << c.id;
        EXPECT_EQ(m_profiler->getRefCount(), 1) << c.id;
    }
}

// Opens 40 nested timers on a stack that takes kScopeDepth - 1, which is 31. Levels 0 to 30 are
// pushed and the nine starts above them are absorbed, so the first nine stops must leave the depth
// at 31.
TEST_F(ProfilerTest, StartsBeyondTheScopeStackAreAbsorbed)
{
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("Level" + std::to_string(i));
    std::vector<int> ids(40, kNoTimer);

    m_profiler->beginFrame();
    for (int i = 0; i < 40; ++i) {
        m_profiler->startTimer(ids[i], names[i].c_str(), 0.0f);
        spend(1.0);
    }
    EXPECT_EQ(m_profiler->getDepth(), core::Profiler::kScopeDepth - 1);
    for (int i = 39; i >= 0; --i) {
        m_profiler->stopTimer(ids[i]);
        // For i from 39 down to 31 the expected depth stays 31. From i = 30 on, each stop pops one
        // level.
        EXPECT_EQ(m_profiler->getDepth(), std::min(i, core::Profiler::kScopeDepth - 1)) << i;
    }
    // One stop more than there were starts must not take the depth below zero.
    m_profiler->stopTimer(ids[0]);
    EXPECT_EQ(m_profiler->getDepth(), 0);
    m_profiler->endFrame();

    // The 31 pushed levels were measured, from their start to the stop that
    // closed them; the deeper ones never ran.
    const core::ProfilerNode* node = &root();
    for (int i = 0; i < core::Profiler::kScopeDepth - 1; ++i) {
        node = child(*node, ids[i]);
        ASSERT_NE(node, nullptr) << i;
        EXPECT_EQ(node->callCount, 1u) << i;
        // Level i starts after i ms and the clock stands still during the stops, so it lasts 40 -
        // i ms: 40 for level 0, 10 for level 30.
        EXPECT_EQ(node->totalTicks, static_cast<std::uint64_t>(40 - i) * kTicksPerMs) << i;
    }
    // The first level that found no room still got a node below level 30, but it was never timed.
    const core::ProfilerNode* beyond = child(*node, ids[core::Profiler::kScopeDepth - 1]);
    ASSERT_NE(beyond, nullptr);
    EXPECT_EQ(beyond->callCount, 0u);
}

// Id 0 belongs to the built-in GlobalTimer, so kMaxTimers - 1 names fill the table and ids are
// handed out in order from 1.
TEST_F(ProfilerTest, AFullTimerTableRefusesNewNames)
{
    std::vector<std::string> names;
    for (int i = 1; i < core::Profiler::kMaxTimers; ++i)
        names.push_back("Timer" + std::to_string(i));
    for (int i = 1; i < core::Profiler::kMaxTimers; ++i)
        EXPECT_EQ(m_profiler->findOrAddTimer(names[i - 1].c_str()), i);
    EXPECT_EQ(m_profiler->getTimerCount(), core::Profiler::kMaxTimers);
    EXPECT_EQ(m_profiler->findOrAddTimer("OneTooMany"), kNoTimer);
    // A full table still finds names it already holds, again ignoring case.
    EXPECT_EQ(m_profiler->findOrAddTimer("timer511"), 511);

    int id = kNoTimer;
    m_profiler->beginFrame();
    // The refused name leaves id at kNoTimer and pushes nothing. The stop below is then ignored as
    // well, so such a pair stays balanced and the frame is counted as usual.
    m_profiler->startTimer(id, "OneTooMany", 0.0f);
    EXPECT_EQ(id, kNoTimer);
    EXPECT_EQ(m_profiler->getDepth(), 0);
    m_profiler->stopTimer(id);
    m_profiler->endFrame();
    EXPECT_EQ(m_profiler->getFrameCount(), 1u);
}

// The calls that take a name match it as a prefix and return the id they changed, or kNoTimer.
// Calls by id return the id they were given.
TEST_F(ProfilerTest, TimerFlagsAndListing)
{
    const int step = m_profiler->findOrAddTimer("PhysicsStep");
    const int collide = m_profiler->findOrAddTimer("PhysicsCollide");
    const int render = m_profiler->findOrAddTimer("Render");

    EXPECT_EQ(m_profiler->disableTimerByName("physics"), step) << "the first match by prefix, ignoring case";
    EXPECT_FALSE(m_profiler->isTimerEnabled(step));
    EXPECT_TRUE(m_profiler->isTimerEnabled(collide));
    EXPECT_EQ(m_profiler->disableTimerByName("Nothing"), kNoTimer);
    EXPECT_EQ(m_profiler->setTimerVTuneByName("REN"), render);
    EXPECT_EQ(m_profiler->enableTimer(40), 40) << "an unknown id changes nothing";

    // Rows come in id order and the text is compared exactly, so a change to the column width or
    // wording has to be made here too.
    EXPECT_EQ(m_profiler->listTimers(), "0   GlobalTimer                    enable(true), VTune(false)\n"
                                        "1   PhysicsStep                    enable(false), VTune(false)\n"
                                        "2   PhysicsCollide                 enable(true), VTune(false)\n"
                                        "3   Render                         enable(true), VTune(true)\n");

    m_profiler->disableAllTimers();
    EXPECT_FALSE(m_profiler->isTimerEnabled(collide));
    EXPECT_FALSE(m_profiler->isTimerEnabled(300));
    m_profiler->enableAllTimers();
    EXPECT_TRUE(m_profiler->isTimerEnabled(step));
    EXPECT_EQ(m_profiler->clearTimerVTune(render), render);
    // One letter more than "physics" is enough to pass over PhysicsStep and reach PhysicsCollide.
    EXPECT_EQ(m_profiler->enableTimerByName("physicsc"), collide);
}

// Guard times belong to nodes, not to timers, so Inner has two: 5 below Outer and 7 below the
// root. Access by id uses the node met first going depth-first, which visits Outer's child before
// the root's own Inner. A breadth-first search would find 7.
TEST_F(ProfilerTest, GuardTimeOfTheFirstNodeDepthFirst)
{
    int outer = kNoTimer;
    int inner = kNoTimer;
    m_profiler->beginFrame();
    m_profiler->startTimer(outer, "Outer", 1.0f);
    m_profiler->startTimer(inner, "Inner", 5.0f); // first node of Inner in depth-first order
    m_profiler->stopTimer(inner);
    m_profiler->stopTimer(outer);
    m_profiler->startTimer(inner, "Inner", 7.0f);
    m_profiler->stopTimer(inner);
    m_profiler->endFrame();

    EXPECT_FLOAT_EQ(m_profiler->getGuardTime(inner), 5.0f);
    m_profiler->setGuardTime(inner, 9.0f);
    EXPECT_FLOAT_EQ(child(*child(root(), outer), inner)->guardTime, 9.0f);
    // The second node of the same timer keeps its value, setGuardTime changes just one node.
    EXPECT_FLOAT_EQ(child(root(), inner)->guardTime, 7.0f);
    EXPECT_FLOAT_EQ(m_profiler->getGuardTime(0), 0.0f) << "the root's own guard time";
    EXPECT_FLOAT_EQ(m_profiler->getGuardTime(200), 0.0f);
}

// Clock time and simulation ticks advance separately. Frames of 10, 30 and 20 ms give a total of
// 60, with 2 + 0 + 3 = 5 ticks. A frame without a tick is valid.
TEST_F(ProfilerTest, FramesCountTimeAndSimulationTicks)
{
    const double frameMs[] = {10.0, 30.0, 20.0};
    const unsigned steps[] = {2, 0, 3};
    for (int i = 0; i < 3; ++i) {
        m_profiler->beginFrame();
        spend(frameMs[i]);
        core::advanceTicks(steps[i]);
        m_profiler->endFrame();
    }
    EXPECT_EQ(m_profiler->getFrameCount(), 3u);
    EXPECT_EQ(m_profiler->getTickCount(), 5u);
    EXPECT_EQ(root().callCount, 3u);
    EXPECT_EQ(root().totalTicks, 60 * kTicksPerMs);
    EXPECT_EQ(root().minTicks, 10 * kTicksPerMs);
    EXPECT_EQ(root().maxTicks, 30 * kTicksPerMs);
    EXPECT_EQ(root().startTick, 0u);

    // Ticks that passed while no frame was profiled are not counted.
    core::advanceTicks(100);
    m_profiler->setEnabled(true);
    m_profiler->beginFrame();
    core::advanceTicks(1);
    m_profiler->endFrame();
    // The tick went from 5 to 105 between the frames and to 106 inside the last one, and only that
    // last step is counted.
    EXPECT_EQ(m_profiler->getTickCount(), 1u);
}

// The thread table is keyed by the first argument of registerThread. A thread whose times cannot
// be read is not entered, and one that has ended drops out at the next reset.
TEST_F(ProfilerTest, RegisteredThreadsAreTimedUntilTheyEnd)
{
    const std::uint32_t self = platform::currentThreadId();
    m_profiler->registerThread(self, self, "Main");
    ParkedThread worker;
    // The worker has to be running before it is registered, and it stays parked so that its times
    // can be read at the end of the frame.
    const std::uint32_t workerId = worker.startAndWait();
    m_profiler->registerThread(workerId, workerId, "Worker");
    m_profiler->registerThread(0xFFFFFFF0u, 7, "NoSuchThread");
    ASSERT_EQ(m_profiler->getThreads().size(), 2u);
    // The starting minimum for threads is smaller than the one used for the process.
    EXPECT_EQ(m_profiler->getThreads().at(self).times.userMin, 10'000'000'000ull);

    m_profiler->beginFrame();
    m_profiler->endFrame();
    for (const auto& [handle, thread] : m_profiler->getThreads()) {
        EXPECT_LE(thread.times.userMin, thread.times.userMax) << thread.name;
        EXPECT_LE(thread.times.kernelMin, thread.times.kernelMax) << thread.name;
        // With a single sample the sum and the maximum are the same number.
        EXPECT_EQ(thread.times.userSum, thread.times.userMax) << "one frame";
    }
    EXPECT_LE(m_profiler->getProcessTimes().kernelMin, m_profiler->getProcessTimes().kernelMax);

    // A reset forgets the threads that have ended.
    worker.release();
    m_profiler->setEnabled(true);
    ASSERT_EQ(m_profiler->getThreads().size(), 1u);
    EXPECT_EQ(m_profiler->getThreads().begin()->second.name, "Main");
    // The thread that stays registered has its times reset along with the nodes.
    EXPECT_EQ(m_profiler->getThreads().begin()->second.times.kernelMin, 1'000'000'000'000'000'000ull);
    m_profiler->unregisterThread(self);
    EXPECT_TRUE(m_profiler->getThreads().empty());
}

// --- processor times from the platform layer --------------------------------

class FakeTaskStat : public ::testing::Test {
protected:
    // Lays out the directories a thread's stat file is read from, with one thread, 77. The process
    // id in the name keeps test runs going on at the same time apart, and remove_all clears what
    // an aborted run left behind.
    void SetUp() override
    {
        m_root = fs::temp_directory_path() / ("qv_profiler_proc_" + std::to_string(getpid()));
        fs::remove_all(m_root);
        fs::create_directories(m_root / "self/task/77");
    }
    void TearDown() override { fs::remove_all(m_root); }
    void writeStat(const std::string& text)
    {
        // Opening truncates the file, so each call replaces the previous text. The stream closes
        // on return, before the reader opens the file.
        std::ofstream out(m_root / "self/task/77/stat", std::ios::binary);
        out << text;
    }

    fs::path m_root;
};

TEST_F(FakeTaskStat, ThreadTimesComeFromTheTaskStat)
{
    // The kernel counts in clock ticks whose rate is asked for at run time. Results are in units
    // of 100 ns, 10,000,000 to the second: at 100 ticks per second, 250 ticks are 2.5 s or
    // 25,000,000 units.
    const long hz = ::sysconf(_SC_CLK_TCK);
    // utime 250 and stime 50 clock ticks; the name holds blanks and ')'.
    writeStat("77 (qv (main) ) R 1 2 3 0 -1 0 10 0 0 0 250 50 0 0 20 0 1 0 100 0 0\n");
    platform::CpuTimes times;
    ASSERT_TRUE(platform::readThreadCpuTimes(77, times, m_root.string()));
    EXPECT_EQ(times.user, 250ull * 10'000'000ull / static_cast<std::uint64_t>(hz));
    EXPECT_EQ(times.kernel, 50ull * 10'000'000ull / static_cast<std::uint64_t>(hz));

    struct Case {
        const char* stat;
        const char* why;
    };
    const Case refused[] = {
        {"77 (qv) Z 1 2 3 0 -1 0 10 0 0 0 250 50 0 0\n", "an exited thread"},
        {"77 (qv) R 1 2 3 0 -1 4194308 10 0 0 0 250 50 0 0\n", "a joined thread still showing its last state"},
        {"77 (qv) R 1 2 3 0 -1 0 10 0 0 0 x50 50 0 0\n", "a field that is no number"},
        {"77 (qv) R 1 2 3\n", "a short line"},
        {"77 qv R 1 2 3 0 -1 0 10 0 0 0 250 50 0 0\n", "no name in parentheses"},
    };
    for (const Case& c : refused) {
        writeStat(c.stat);
        // Filled with values that no row contains as times, to show that a refused read leaves
        // both fields alone. In the row with x50 the kernel field is valid, yet it must not be
        // stored either.
        platform::CpuTimes kept{1, 2};
        EXPECT_FALSE(platform::readThreadCpuTimes(77, kept, m_root.string())) << c.why;
        EXPECT_EQ(kept.user, 1u) << c.why;
        EXPECT_EQ(kept.kernel, 2u) << c.why;
    }
    platform::CpuTimes none;
    EXPECT_FALSE(platform::readThreadCpuTimes(78, none, m_root.string())) << "no such thread";
    EXPECT_FALSE(platform::readThreadCpuTimes(0, none, m_root.string()));
}

TEST(CpuTime, ReadsThisProcessAndItsThreads)
{
    platform::CpuTimes process;
    ASSERT_TRUE(platform::readProcessCpuTimes(process));
    EXPECT_GT(process.user + process.kernel, 0u) << "the test has run code";
    platform::CpuTimes self;
    // Without a root argument the real system directory is read. Just the result is checked, since
    // a thread's times may still be zero.
    EXPECT_TRUE(platform::readThreadCpuTimes(platform::currentThreadId(), self));
    EXPECT_FALSE(platform::readThreadCpuTimes(static_cast<std::uint32_t>(getppid()), self))
        << "the parent process's thread is not one of ours";
}

// Runs outside the fixture on purpose: under the hand-driven clock time would stand still and a
// busy wait could not end.
TEST(ProfilerSpinWait, WaitsAtLeastTheGivenMilliseconds)
{
    core::Profiler* profiler = new core::Profiler();
    const std::int64_t start = platform::tickCounter();
    profiler->spinWait(2);
    // Only a lower bound can be checked, the scheduler may stretch the wait.
    EXPECT_GE(platform::tickCounter() - start, 2 * static_cast<std::int64_t>(kTicksPerMs));
    profiler->spinWait(0);
    profiler->release();
}

} // namespace
