/*
 * Checks starting, joining, destroying and prioritising core::Thread, together with the platform's
 * thread ids, the critical section and the signal event. Several tests steer a worker through two
 * events: it signals that it has begun, then waits until the test lets it go, so checks made in
 * between see a thread that is still running. Results cross between threads in atomics, or in
 * plain memory that is read only after join.
 */
#include "Core/CriticalSection.h"
#include "Core/DebugMessage.h"
#include "Core/SignalEvent.h"
#include "Core/Thread.h"
#include "Platform/Clock.h"
#include "Platform/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/wait.h>
#include <unistd.h>
#include <string>

namespace {

// Runs until told to stop; records what it saw of itself.
class WorkerThread : public core::Thread {
public:
    void run() override
    {
        // Stored before started is signalled, so a test that waited for started reads the worker's
        // own level and not the initial Normal.
        priority = platform::currentThreadPriority();
        started.set();
        // A wait of 0 has no time limit: the worker stays here until the test sets stop.
        stop.wait(0);
        ran = true;
    }

    core::SignalEvent started;
    core::SignalEvent stop;
    std::atomic<bool> ran{false};
    std::atomic<platform::ThreadPriority> priority{platform::ThreadPriority::Normal};
};

TEST(Thread, StartRunsTheBodyAndJoinWaitsForItsEnd)
{
    WorkerThread thread;
    ASSERT_TRUE(thread.start("worker", 2));
    EXPECT_TRUE(thread.isRunning());
    ASSERT_TRUE(thread.started.wait(0));
    EXPECT_NE(thread.getThreadId(), 0u);
    // Certain at this point, not a matter of timing: the worker cannot pass its wait before stop
    // is set below.
    EXPECT_FALSE(thread.ran);
    thread.stop.set();
    EXPECT_TRUE(thread.join());
    EXPECT_TRUE(thread.ran);
    EXPECT_FALSE(thread.isRunning());
    // A second join has nothing left to wait for.
    EXPECT_TRUE(thread.join());
}

// The id is there as soon as start returns, and it is the running thread's.
TEST(Thread, IdIsKnownWhenStartReturns)
{
    class IdThread : public core::Thread {
    public:
        void run() override { seen = platform::currentThreadId(); }
        std::atomic<std::uint32_t> seen{0};
    };
    // An id that came late would show only in some runs, so the start is repeated fifty times.
    for (int trial = 0; trial < 50; ++trial) {
        IdThread thread;
        ASSERT_TRUE(thread.start("id", 2));
        const std::uint32_t id = thread.getThreadId();
        ASSERT_NE(id, 0u) << "trial " << trial;
        // The body may not have run yet when start returns; seen can be compared only after the
        // join.
        ASSERT_TRUE(thread.join());
        EXPECT_EQ(thread.seen.load(), id);
        // The id outlasts the thread's end.
        EXPECT_EQ(thread.getThreadId(), id);
    }
}

TEST(ThreadId, AForkedChildAnswersItsOwnId)
{
    // Asked before the fork on purpose: an id remembered by the process would be copied into the
    // child, where it is no longer right.
    const std::uint32_t parent = platform::currentThreadId();
    ASSERT_EQ(parent, static_cast<std::uint32_t>(::getpid())) << "the main thread's id is the process id";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child reports through its exit status. _exit ends it here, without exit handlers and
    // without going on to run the remaining tests as a second copy of the program.
    if (child == 0)
        ::_exit(platform::currentThreadId() == static_cast<std::uint32_t>(::getpid()) ? 0 : 1);
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child answered its parent's id";
    EXPECT_EQ(platform::currentThreadId(), parent);
}

// What a thread destroyed while running still does lies outside the
// object; the destructor returns only once it is done, and says so.
std::atomic<bool> g_lateWorkDone{false};
std::atomic<bool> g_lateWorkBegun{false};

TEST(Thread, DestroyingARunningThreadWaitsForIt)
{
    class LateThread : public core::Thread {
    public:
        void run() override
        {
            g_lateWorkBegun = true;
            // Long enough that the work is still unfinished when the test reaches its delete.
            platform::sleepMilliseconds(50);
            g_lateWorkDone = true;
        }
    };
    std::string log;
    // The lambda captures nothing; it finds the string through the data pointer given as the last
    // argument.
    core::setDebugCallback(
        core::DLLog,
        [](int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
           const std::string&, void* data) { *static_cast<std::string*>(data) += text + "\n"; },
        &log);
    // Reset here because the flags are global and would still be true if the test were repeated in
    // one process.
    g_lateWorkDone = false;
    g_lateWorkBegun = false;
    auto* thread = new LateThread;
    ASSERT_TRUE(thread->start("late", 2));
    // The thread must be inside its work when it is destroyed: before that,
    // the object it would run is already gone.
    while (!g_lateWorkBegun)
        platform::sleepMilliseconds(1);
    // No join comes first, so the waiting has to happen inside the destructor.
    delete thread;
    EXPECT_TRUE(g_lateWorkDone);
    // Taken out before log goes out of scope, as the callback holds its address.
    core::setDebugCallback(core::DLLog, nullptr, nullptr);
    EXPECT_NE(log.find("was destroyed while running; waiting for it to end"), std::string::npos) << log;
}

TEST(Thread, JoinOfAThreadNeverStartedReturnsAtOnce)
{
    WorkerThread thread;
    EXPECT_TRUE(thread.join());
    EXPECT_FALSE(thread.isRunning());
}

TEST(Thread, AThreadCanBeStartedAgainAfterJoin)
{
    WorkerThread thread;
    for (int round = 0; round < 2; ++round) {
        // Cleared so that the second round cannot pass on the first round's result.
        thread.ran = false;
        ASSERT_TRUE(thread.start("worker", 2));
        // The event stays set, so in the second round the body gets through its wait without
        // delay.
        thread.stop.set();
        ASSERT_TRUE(thread.join());
        EXPECT_TRUE(thread.ran) << round;
    }
}

TEST(Thread, PrioritiesMapToTheSystemsLevels)
{
    if (platform::currentThreadPriority() != platform::ThreadPriority::Normal)
        GTEST_SKIP() << "the test runs at a lowered priority; threads inherit it";
    struct Case {
        int priority;
        platform::ThreadPriority expected;
    };
    // Raising a priority needs privileges, so only the levels at or below
    // normal are checked; any other number means normal.
    const Case cases[] = {
        {0, platform::ThreadPriority::Idle},
        {1, platform::ThreadPriority::BelowNormal},
        {2, platform::ThreadPriority::Normal},
        {7, platform::ThreadPriority::Normal},
        {-1, platform::ThreadPriority::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.priority);
        WorkerThread thread;
        ASSERT_TRUE(thread.start("worker", c.priority));
        // After this wait the worker has recorded its level.
        thread.started.wait(0);
        thread.stop.set();
        thread.join();
        EXPECT_EQ(thread.priority.load(), c.expected);
    }
    // The caller's own priority is untouched.
    EXPECT_EQ(platform::currentThreadPriority(), platform::ThreadPriority::Normal);
}

TEST(Thread, AHigherPriorityThanAllowedStillStarts)
{
    WorkerThread thread;
    // Level 4 lies above normal and may be denied by the system. The test asks only that the
    // thread starts and runs, not which level it got.
    EXPECT_TRUE(thread.start("worker", 4));
    thread.stop.set();
    EXPECT_TRUE(thread.join());
    EXPECT_TRUE(thread.ran);
}

// Increments a shared counter without atomics, under the section.
class CountingThread : public core::Thread {
public:
    // Section and counter are held by reference and shared by all the counting threads, so both
    // must outlive them.
    CountingThread(core::CriticalSection& section, long& counter) : m_section(section), m_counter(counter) {}
    void run() override
    {
        for (int i = 0; i < 100000; ++i) {
            m_section.enter();
            m_section.enter(); // recursive on one thread
            // Read and write are separate steps: if two threads both read 10, both would write 11
            // and one increment would be lost.
            long value = m_counter;
            m_counter = value + 1;
            // Each enter needs a leave of its own; after this first one the section is still held.
            m_section.leave();
            m_section.leave();
        }
    }

private:
    core::CriticalSection& m_section;
    long& m_counter;
};

TEST(CriticalSection, SerialisesThreadsAndLetsOneThreadEnterTwice)
{
    core::CriticalSection section;
    long counter = 0;
    CountingThread a(section, counter);
    CountingThread b(section, counter);
    CountingThread c(section, counter);
    ASSERT_TRUE(a.start("a", 2));
    ASSERT_TRUE(b.start("b", 2));
    ASSERT_TRUE(c.start("c", 2));
    // The counter is a plain long, so it is read only after all three threads have ended: 3 *
    // 100,000.
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 300000);
}

TEST(SignalEvent, WaitTimesOutUntilSetAndStaysSetAfterwards)
{
    core::SignalEvent event;
    EXPECT_FALSE(event.wait(1));
    // One set answers all three waits below, so a wait does not use the signal up.
    event.set();
    EXPECT_TRUE(event.wait(0));
    EXPECT_TRUE(event.wait(1));
    EXPECT_TRUE(event.wait(0));
}

} // namespace
