/*
 * Measures clock ticks, page faults and allocator traffic for nested timers, frame by frame.
 * beginFrame claims the calling thread and stamps the root node; startTimer descends to a child
 * node for the timer, made on first use, and stopTimer adds the elapsed amounts and climbs back;
 * endFrame closes the root and adds the CPU times of the process and registered threads. A timer
 * reached from two parents has two nodes, so the tree records call paths. The calls share one
 * scope stack, so starts and stops must pair up.
 */
#include "Core/Profiler.h"

#include "Core/ProfilerReport.h"
#include "Core/SimulationClock.h"
#include "Core/StringUtils.h"
#include "Core/System.h"
#include "Core/SystemInfo.h"
#include "Platform/Clock.h"
#include "Platform/CpuTime.h"
#include "Platform/Thread.h"
#include "memcore/memcore.h"

#include <algorithm>
#include <atomic>

namespace core {

Profiler* g_profilerSingleton = nullptr;
Profiler* g_profiler = nullptr;

namespace {

// The thread that began the current frame; timers started or stopped on any
// other thread are ignored. One for the process.
std::atomic<std::uint32_t> s_profiledThread{Profiler::kNoThread};

std::uint32_t callingThread()
{
    thread_local const std::uint32_t id = platform::currentThreadId();
    return id;
}

// Relaxed order is enough: only the id itself is compared, and no other data is published through
// it.
bool onProfiledThread() { return callingThread() == s_profiledThread.load(std::memory_order_relaxed); }

std::uint64_t now() { return readTimeStampCounter(); }

std::uint32_t pageFaultCount() { return static_cast<std::uint32_t>(SystemInfo::getInstance().getPageFaultCount()); }

// 32-bit accumulation that wraps instead of overflowing.
std::int32_t addWrapped(std::int32_t sum, std::uint32_t difference)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + difference);
}

std::uint32_t difference32(std::int64_t current, std::int64_t atStart)
{
    // The subtraction wraps, so a falling counter survives as a negative number: from 300 down to
    // 100 gives 2^32 - 200, which addWrapped turns into -200 on a sum of 0.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(current) - static_cast<std::uint64_t>(atStart));
}

// Only the tallies are cleared. Nodes, guard times and start values stay, so pointers in the scope
// stack remain valid and an open timer can still be closed afterwards.
void resetNode(ProfilerNode& node)
{
    node.pageFaults = 0;
    node.totalTicks = 0;
    node.callCount = 0;
    node.maxTicks = 0;
    node.maximaSum = 0;
    node.maximaCount = 0;
    node.liveBytesIncrease = 0;
    node.bytesAllocated = 0;
    node.liveCountIncrease = 0;
    node.allocationCalls = 0;
    node.minTicks = ProfilerNode::kMinimumAtReset;
    for (ProfilerNode* child : node.children) {
        if (child)
            resetNode(*child);
    }
}

// Adds the time since the frame's start values to the sums and extremes.
void accumulate(ProfilerCpuStats& stats, const platform::CpuTimes& times)
{
    // A counter that went backwards counts as 0 rather than as a huge unsigned value.
    const std::uint64_t kernel = times.kernel >= stats.kernelAtStart ? times.kernel - stats.kernelAtStart : 0;
    const std::uint64_t user = times.user >= stats.userAtStart ? times.user - stats.userAtStart : 0;
    stats.kernelSum += kernel;
    stats.userSum += user;
    stats.kernelMin = std::min(stats.kernelMin, kernel);
    stats.kernelMax = std::max(stats.kernelMax, kernel);
    stats.userMin = std::min(stats.userMin, user);
    stats.userMax = std::max(stats.userMax, user);
}

// Depth first: the node itself, then its children in slot order.
ProfilerNode* findFirstNode(ProfilerNode& node, int id)
{
    if (node.timerId == id)
        return &node;
    for (ProfilerNode* child : node.children) {
        if (child) {
            if (ProfilerNode* found = findFirstNode(*child, id))
                return found;
        }
    }
    return nullptr;
}

} // namespace

ProfilerNode::~ProfilerNode()
{
    for (ProfilerNode* child : children)
        delete child;
}

Profiler::Profiler(bool enabled)
    : m_enabled(enabled), m_enableRequested(enabled), m_root(new ProfilerNode(0, 0.0f)),
      m_xmlWriter(new ProfilerXmlWriter()), m_textWriter(new ProfilerTextWriter()), m_writer(m_textWriter.get())
{
    // Slots not yet named start enabled too, because findOrAddTimer sets only the name of a new
    // timer.
    for (TimerEntry& timer : m_timers)
        timer.flags = kTimerEnabled;
    m_timers[0].name = "GlobalTimer";
    for (int& id : m_scopeIds)
        id = kNoTimer;
    // Level 0 of the stack holds the root, which gives startTimer a parent at depth 0; stopTimer
    // refuses to pop it.
    m_scopeNodes[0] = m_root;
    resetCpuStats(m_process);
    if (g_system)
        g_system->init();
    m_ticksPerSecond = g_system && g_system->getCpuTicksPerSecond() != 0
                           ? g_system->getCpuTicksPerSecond()
                           : static_cast<std::uint64_t>(platform::ticksPerSecond());
}

Profiler::~Profiler()
{
    m_threads.clear();
    delete m_root;
}

void* Profiler::queryInterface(int interfaceId)
{
    if (interfaceId == kIdRefCounted || interfaceId == kIdProfiler)
        return this;
    return nullptr;
}

void Profiler::beginFrame()
{
    s_profiledThread.store(callingThread(), std::memory_order_relaxed);
    // A request to enable takes effect here, at a frame boundary, and clears the old sums so that
    // results from before the pause are not mixed in.
    if (m_enableRequested != m_enabled && m_enableRequested)
        reset();
    m_enabled = m_enableRequested;
    if (!m_enabled)
        return;
    m_scopeIds[m_depth] = 0;
    // Page faults are read before the clock, as in startTimer, so the cost of that query stays out
    // of the measured time.
    if (m_trackPageFaults)
        m_root->pageFaultsAtStart = pageFaultCount();
    m_root->startTick = now();
    ++m_root->callCount;
    readAllocatorCounters(*m_root);

    platform::CpuTimes times;
    if (platform::readProcessCpuTimes(times)) {
        m_process.kernelAtStart = times.kernel;
        m_process.userAtStart = times.user;
    }
    for (auto& [handle, thread] : m_threads) {
        if (platform::readThreadCpuTimes(handle, times)) {
            thread.times.kernelAtStart = times.kernel;
            thread.times.userAtStart = times.user;
        }
    }

    // The cost of one counter read, measured once for the report.
    if (m_overheadTicks == 0) {
        const std::uint64_t first = now();
        m_overheadTicks = now() - first;
    }
}

// Expects the timers started in the frame to have been stopped, since the scope depth is not reset
// here and would carry into the next frame.
void Profiler::endFrame()
{
    if (!m_enabled)
        return;
    // Released before the closing work, so starts and stops between frames are ignored.
    s_profiledThread.store(kNoThread, std::memory_order_relaxed);
    m_scopeIds[m_depth] = kNoTimer;
    closeNode(*m_root, now());
    m_root->startTick = 0;

    ++m_frameCount;
    const unsigned tick = getTick();
    // Unsigned subtraction survives a wrapped tick: from 4294967290 to 10 gives 16.
    m_tickCount += tick - m_lastTick;
    m_lastTick = tick;

    platform::CpuTimes times;
    for (auto& [handle, thread] : m_threads) {
        if (platform::readThreadCpuTimes(handle, times))
            accumulate(thread.times, times);
    }
    if (platform::readProcessCpuTimes(times))
        accumulate(m_process, times);
}

// id is the caller's cached number: it begins as kNoTimer, is filled by the first start on the
// profiled thread, and spares the name search from then on. guardTime matters only when this call
// creates the node.
void Profiler::startTimer(int& id, const char* name, float guardTime)
{
    if (!onProfiledThread())
        return;
    if (id == kNoTimer && name)
        id = findOrAddTimer(name);
    // Only registered timers have a slot (a full timer table leaves the id
    // unset).
    if (id < 0 || id >= m_timerCount)
        return;

    ProfilerNode*& slot = m_scopeNodes[m_depth]->children[id];
    if (!slot)
        slot = new ProfilerNode(id, guardTime);
    ProfilerNode& node = *slot;

    if (m_disabledDepth == 0 && m_overflowDepth == 0 && m_depth + 1 < kScopeDepth) {
        if (m_trackPageFaults)
            node.pageFaultsAtStart = pageFaultCount();
        node.startTick = now();
        ++node.callCount;
        ++m_depth;
        m_scopeNodes[m_depth] = &node;
        m_scopeIds[m_depth] = id;
        // The disabled timer is itself pushed and timed, with the disabled depth at 1. Starting
        // two more timers nested inside it raises the depth to 3, their stops bring it back to 1,
        // and the next stop closes the disabled timer itself.
        if (!(m_timers[id].flags & kTimerEnabled))
            m_disabledDepth = 1;
    } else if (m_disabledDepth > 0) {
        // Inside a disabled timer: neither pushed nor timed.
        ++m_disabledDepth;
    } else {
        // The scope stack is full: neither pushed nor timed; the matching
        // stop is absorbed the same way.
        ++m_overflowDepth;
    }
    // Read last so that memory taken for a new node above is not charged to this timer; the
    // enclosing timers still count it.
    readAllocatorCounters(node);
}

void Profiler::stopTimer(int id)
{
    // A stop with an unregistered id must be dropped, as its start pushed nothing and the stop
    // would close some other timer.
    if (!onProfiledThread() || id < 0 || id >= m_timerCount || m_depth == 0)
        return;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_disabledDepth >= 2) {
        --m_disabledDepth;
        return;
    }
    // A disabled timer itself is measured; only the timers inside it are not.
    m_disabledDepth = 0;
    // The innermost open timer is closed, whatever id says.
    ProfilerNode& node = *m_scopeNodes[m_depth];
    m_scopeIds[m_depth] = kNoTimer;
    closeNode(node, now());
    --m_depth;
}

// The caller reads the clock before calling, so the bookkeeping below is not part of this node's
// time. Page faults and allocator counters are added as differences from the values taken at the
// start.
void Profiler::closeNode(ProfilerNode& node, std::uint64_t stopTick)
{
    if (m_trackPageFaults)
        node.pageFaults += pageFaultCount() - node.pageFaultsAtStart;
    const std::uint64_t elapsed = stopTick >= node.startTick ? stopTick - node.startTick : 0;
    node.totalTicks += elapsed;
    node.minTicks = std::min(node.minTicks, elapsed);
    node.maxTicks = std::max(node.maxTicks, elapsed);
    // Maxima are not folded: the maximum kept is the longest single call
    // since the last reset, so the reports show true maxima (maxima count 0).

    namespace mem = vosk::zum::memory;
    node.liveBytesIncrease =
        addWrapped(node.liveBytesIncrease, difference32(mem::get_total_bytes_allocated(), node.liveBytesAtStart));
    node.bytesAllocated =
        addWrapped(node.bytesAllocated, difference32(mem::get_accumulated_bytes_allocated(), node.accumulatedBytesAtStart));
    node.liveCountIncrease = addWrapped(node.liveCountIncrease,
                                        difference32(mem::get_total_allocation_call_count(), node.liveCountAtStart));
    node.allocationCalls = addWrapped(
        node.allocationCalls, difference32(mem::get_accumulated_allocation_call_count(), node.accumulatedCountAtStart));
}

void Profiler::readAllocatorCounters(ProfilerNode& node)
{
    namespace mem = vosk::zum::memory;
    node.liveBytesAtStart = mem::get_total_bytes_allocated();
    node.accumulatedBytesAtStart = mem::get_accumulated_bytes_allocated();
    node.liveCountAtStart = mem::get_total_allocation_call_count();
    node.accumulatedCountAtStart = mem::get_accumulated_allocation_call_count();
}

void Profiler::registerTimer(const char* name, int& id)
{
    if (name && id == kNoTimer && onProfiledThread())
        id = findOrAddTimer(name);
}

// Switching on waits for the next beginFrame. Switching off clears m_enabled at once, even inside
// a frame, and drops the open timers without adding their time.
void Profiler::setEnabled(bool enabled)
{
    m_enableRequested = enabled;
    if (enabled) {
        reset();
        return;
    }
    m_depth = 0;
    for (int& id : m_scopeIds)
        id = kNoTimer;
    m_enabled = false;
    // Nothing is open any more, so no start may stay counted as nested in a
    // disabled timer or beyond the stack.
    m_disabledDepth = 0;
    m_overflowDepth = 0;
}

bool Profiler::isEnabled() { return m_enabled; }

void Profiler::noOperation(int) {}

bool Profiler::getTrackPageFaults() { return m_trackPageFaults; }

void Profiler::setTrackPageFaults(bool track) { m_trackPageFaults = track; }

// Names match without regard to case, so AI and ai share one timer. Only the pointer is stored, so
// the text must outlive the profiler, as a string literal does. When the table is full the
// caller's id stays kNoTimer and startTimer returns early.
int Profiler::findOrAddTimer(const char* name)
{
    if (!name)
        return kNoTimer;
    for (int id = 0; id < m_timerCount; ++id) {
        if (compareNoCase(m_timers[id].name, name) == 0)
            return id;
    }
    if (m_timerCount >= kMaxTimers)
        return kNoTimer;
    m_timers[m_timerCount].name = name;
    return m_timerCount++;
}

int Profiler::changeTimerFlag(int id, std::uint8_t flag, bool set)
{
    if (id >= 0 && id < m_timerCount) {
        if (set)
            m_timers[id].flags |= flag;
        else
            m_timers[id].flags &= static_cast<std::uint8_t>(~flag);
    }
    return id;
}

// Only the first match in order of registration changes. With Render, AIThink and AIPath
// registered in that order, the prefix ai changes AIThink alone.
int Profiler::changeTimerFlagByName(const std::string& prefix, std::uint8_t flag, bool set)
{
    for (int id = 0; id < m_timerCount; ++id) {
        if (compareNoCaseN(m_timers[id].name, prefix.c_str(), prefix.size()) == 0)
            return changeTimerFlag(id, flag, set);
    }
    return kNoTimer;
}

int Profiler::enableTimer(int id) { return changeTimerFlag(id, kTimerEnabled, true); }
int Profiler::disableTimer(int id) { return changeTimerFlag(id, kTimerEnabled, false); }
int Profiler::setTimerVTune(int id) { return changeTimerFlag(id, kTimerVTune, true); }
int Profiler::clearTimerVTune(int id) { return changeTimerFlag(id, kTimerVTune, false); }

int Profiler::enableTimerByName(const std::string& prefix) { return changeTimerFlagByName(prefix, kTimerEnabled, true); }
int Profiler::disableTimerByName(const std::string& prefix)
{
    return changeTimerFlagByName(prefix, kTimerEnabled, false);
}
int Profiler::setTimerVTuneByName(const std::string& prefix) { return changeTimerFlagByName(prefix, kTimerVTune, true); }
int Profiler::clearTimerVTuneByName(const std::string& prefix)
{
    return changeTimerFlagByName(prefix, kTimerVTune, false);
}

void Profiler::enableAllTimers()
{
    for (TimerEntry& timer : m_timers)
        timer.flags |= kTimerEnabled;
}

void Profiler::disableAllTimers()
{
    // Covers unnamed slots too, so a timer registered later starts out disabled.
    for (TimerEntry& timer : m_timers)
        timer.flags &= static_cast<std::uint8_t>(~kTimerEnabled);
}

const char* Profiler::getTimerName(int id) const
{
    return id >= 0 && id < m_timerCount ? m_timers[id].name : nullptr;
}

bool Profiler::isTimerEnabled(int id) const
{
    return id >= 0 && id < kMaxTimers && (m_timers[id].flags & kTimerEnabled);
}

// A timer that has not run yet has no node and reads as 0. When it has several nodes, the first
// one found depth first answers, and setGuardTime changes that same node only.
float Profiler::getGuardTime(int id)
{
    if (id < 0 || id >= m_timerCount)
        return 0.0f;
    const ProfilerNode* node = findFirstNode(*m_root, id);
    return node ? node->guardTime : 0.0f;
}

void Profiler::setGuardTime(int id, float guardTime)
{
    if (id < 0 || id >= m_timerCount)
        return;
    if (ProfilerNode* node = findFirstNode(*m_root, id))
        node->guardTime = guardTime;
}

void Profiler::registerThread(std::uint32_t threadHandle, std::uint32_t threadId, const std::string& name)
{
    platform::CpuTimes times;
    if (!platform::readThreadCpuTimes(threadHandle, times))
        return;
    ProfilerThread thread;
    thread.threadId = threadId;
    thread.name = name;
    // Starting from the current times leaves out what the thread used before registration, even
    // when it registers in mid-frame.
    thread.times.kernelAtStart = times.kernel;
    thread.times.userAtStart = times.user;
    thread.times.kernelMin = 10'000'000'000ull;
    thread.times.userMin = 10'000'000'000ull;
    m_threads[threadHandle] = thread;
}

void Profiler::unregisterThread(std::uint32_t threadHandle) { m_threads.erase(threadHandle); }

void Profiler::spinWait(int milliseconds)
{
    const std::uint64_t ticksPerMillisecond = m_ticksPerSecond / 1000;
    for (int i = 0; i < milliseconds; ++i) {
        const std::uint64_t start = now();
        while (now() - start < ticksPerMillisecond) {
        }
    }
}

void Profiler::resetCpuStats(ProfilerCpuStats& stats)
{
    stats.kernelSum = 0;
    stats.userSum = 0;
    stats.kernelMax = 0;
    stats.userMax = 0;
    // The minima start high so that the first accumulate replaces them. The start values are left
    // alone, so after a reset within a frame the CPU times still count from that frame's
    // beginning.
    stats.kernelMin = 1'000'000'000'000'000'000ull;
    stats.userMin = 10'000'000'000'000'000'000ull;
}

void Profiler::reset()
{
    resetNode(*m_root);
    m_frameCount = 0;
    m_tickCount = 0;
    // Restarts the tick difference, so the next endFrame does not add time from before the reset.
    m_lastTick = getTick();
    resetCpuStats(m_process);
    platform::CpuTimes times;
    for (auto it = m_threads.begin(); it != m_threads.end();) {
        // A thread whose times can no longer be read has ended.
        if (!platform::readThreadCpuTimes(it->first, times)) {
            it = m_threads.erase(it);
            continue;
        }
        resetCpuStats(it->second.times);
        ++it;
    }
}

} // namespace core
