#pragma once
// The profiler: measures where the profiled thread (the one that began the
// current frame) spends its time. Code wraps work in named timers; timers
// nest, and one statistics node is kept per timer per call path, so a timer
// called from two places is measured twice. Frames are bracketed by
// beginFrame and endFrame. The statistics are written as a text report and
// an XML report (see ProfilerReport.h).
//
// Times are tick-counter ticks (the monotonic clock, so tests can drive it by
// hand); processor times of the process and of threads are 100-ns units.

#include "Core/IRefCounted.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace core {

constexpr int kIdProfiler = 880301;
constexpr int kClassIdProfiler = 42453;

class ProfilerReportWriter;
struct ProfilerRow;

// The list that ECCoreCECollectSystemInfo carries (the event's data points to
// one): every handler may append (name, value) pairs for the report.
using SystemInfoList = std::vector<std::pair<std::string, std::string>>;

constexpr int kProfilerMaxTimers = 512;

// Statistics of one timer under one parent, created on the timer's first
// start under that parent and kept for the profiler's lifetime.
struct ProfilerNode {
    static constexpr std::uint64_t kMinimumAtReset = 4294967295u;

    ProfilerNode(int timer, float guard) : timerId(timer), guardTime(guard) {}
    ~ProfilerNode();
    ProfilerNode(const ProfilerNode&) = delete;
    ProfilerNode& operator=(const ProfilerNode&) = delete;

    std::uint64_t startTick = 0;
    std::uint64_t totalTicks = 0;
    std::uint64_t minTicks = kMinimumAtReset;
    std::uint64_t maxTicks = 0;
    std::uint64_t maximaSum = 0;
    std::uint32_t maximaCount = 0;
    std::uint32_t callCount = 0;
    int timerId;
    float guardTime; // ms per frame
    std::uint32_t pageFaultsAtStart = 0;
    std::uint32_t pageFaults = 0;
    // Allocator counters at the start.
    std::int32_t liveBytesAtStart = 0;
    std::int64_t accumulatedBytesAtStart = 0;
    std::int32_t liveCountAtStart = 0;
    std::int32_t accumulatedCountAtStart = 0;
    // Accumulated differences (32-bit, wrapping).
    std::int32_t liveBytesIncrease = 0;
    std::int32_t bytesAllocated = 0;
    std::int32_t liveCountIncrease = 0;
    std::int32_t allocationCalls = 0;
    // Indexed by timer id; null where that timer never ran under this node.
    ProfilerNode* children[kProfilerMaxTimers] = {};
};

// Processor-time statistics over the profiled frames (100-ns units).
struct ProfilerCpuStats {
    std::uint64_t kernelAtStart = 0;
    std::uint64_t userAtStart = 0;
    std::uint64_t kernelSum = 0;
    std::uint64_t userSum = 0;
    std::uint64_t kernelMin = 0;
    std::uint64_t kernelMax = 0;
    std::uint64_t userMin = 0;
    std::uint64_t userMax = 0;
};

struct ProfilerThread {
    std::uint32_t threadId = 0;
    std::string name;
    ProfilerCpuStats times;
};

class Profiler : public RefCounted<IRefCounted> {
public:
    static constexpr int kMaxTimers = kProfilerMaxTimers;
    // A timer id that names no timer yet: callers keep an int set to this and
    // let the profiler fill it on first use.
    static constexpr int kNoTimer = 1024;
    static constexpr int kScopeDepth = 32;
    static constexpr std::uint32_t kNoThread = 0xFFFFFFFFu;

    explicit Profiler(bool enabled = false);

    // The profiler itself for 1 and kIdProfiler; adds no reference.
    void* queryInterface(int interfaceId) override;

    // Makes the calling thread the profiled one and, when enabled, opens the
    // frame.
    virtual void beginFrame();
    virtual void endFrame();
    // Opens a timer under the innermost open one. id must be a registered
    // timer id, or kNoTimer together with a name (id is then filled in).
    virtual void startTimer(int& id, const char* name, float guardTime);
    // Closes the innermost open timer, whatever id says (kNoTimer and ids of
    // no registered timer are ignored).
    virtual void stopTimer(int id);
    virtual void registerTimer(const char* name, int& id);
    // true: statistics restart and measuring starts with the next frame;
    // false: stops at once.
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled();
    // Kept for callers that signal it; does nothing.
    virtual void noOperation(int value);
    virtual bool getTrackPageFaults();
    virtual void setTrackPageFaults(bool track);
    // Writes the text report into fileName and the XML report into fileName
    // + ".ddv" through the file manager; then restarts the statistics. False
    // (statistics kept) when either write fails.
    virtual bool writeReport(const std::string& fileName);

    // Timer table. The profiler keeps the caller's name pointer, which must
    // stay valid.
    int findOrAddTimer(const char* name);
    int enableTimer(int id);
    int disableTimer(int id);
    int setTimerVTune(int id);
    int clearTimerVTune(int id);
    // The first timer whose name begins with prefix (ignoring case) is
    // changed; returns its id, or kNoTimer when none matches.
    int enableTimerByName(const std::string& prefix);
    int disableTimerByName(const std::string& prefix);
    int setTimerVTuneByName(const std::string& prefix);
    int clearTimerVTuneByName(const std::string& prefix);
    void enableAllTimers();
    void disableAllTimers();
    std::string listTimers();
    float getGuardTime(int id);
    void setGuardTime(int id, float guardTime);

    // Threads whose processor time the frames record. The handle is the
    // thread's kernel id, through which its times are read; nothing happens
    // when they cannot be read.
    void registerThread(std::uint32_t threadHandle, std::uint32_t threadId, const std::string& name);
    void unregisterThread(std::uint32_t threadHandle);
    // Busy-waits milliseconds times for one millisecond's worth of ticks (on
    // a hand-driven test clock it waits until the clock is advanced).
    void spinWait(int milliseconds);

    // Restarts the statistics.
    void reset();

    // Reports (ProfilerReport.cpp).
    std::string buildReport(float threshold, int depth, bool xml);
    std::string getTimerReport();
    bool writeReportToLogFolder(float threshold, int depth);
    bool writeGuardFile();

    // Read access for reports and diagnostics.
    const ProfilerNode& getRoot() const { return *m_root; }
    int getTimerCount() const { return m_timerCount; }
    const char* getTimerName(int id) const;
    bool isTimerEnabled(int id) const;
    int getDepth() const { return m_depth; }
    std::uint32_t getFrameCount() const { return m_frameCount; }
    std::uint32_t getTickCount() const { return m_tickCount; }
    std::uint64_t getTicksPerSecond() const { return m_ticksPerSecond; }
    const ProfilerCpuStats& getProcessTimes() const { return m_process; }
    const std::map<std::uint32_t, ProfilerThread>& getThreads() const { return m_threads; }

protected:
    ~Profiler() override;

private:
    struct TimerEntry {
        const char* name = nullptr;
        std::uint8_t flags = 0;
    };
    static constexpr std::uint8_t kTimerEnabled = 1;
    static constexpr std::uint8_t kTimerVTune = 2;

    int changeTimerFlag(int id, std::uint8_t flag, bool set);
    int changeTimerFlagByName(const std::string& prefix, std::uint8_t flag, bool set);
    void closeNode(ProfilerNode& node, std::uint64_t now);
    void readAllocatorCounters(ProfilerNode& node);
    void resetCpuStats(ProfilerCpuStats& stats);
    bool writeReportFiles(const std::string& fileName, float threshold, int depth);

    // Report helpers (ProfilerReport.cpp).
    double ms(std::uint64_t ticks) const;
    double maxTimeOf(const ProfilerNode& node) const;
    void fillRow(ProfilerRow& row, const ProfilerNode& node, double frames) const;
    void writeSummarySection(double& frames);
    void writeFrameSection(float threshold, int depth, double frames);
    void writeTimerRows(double frames);
    void writeThreadSection(double frames);
    std::uint64_t dumpChildren(const ProfilerNode& node, float threshold, int depth, double frames);

    bool m_enabled;
    bool m_enableRequested;
    TimerEntry m_timers[kMaxTimers];
    int m_timerCount = 1;
    ProfilerNode* m_root;
    ProfilerNode* m_scopeNodes[kScopeDepth] = {};
    int m_scopeIds[kScopeDepth];
    int m_depth = 0;
    int m_disabledDepth = 0;
    // Starts beyond the scope stack's capacity: neither pushed nor timed.
    int m_overflowDepth = 0;
    std::uint32_t m_frameCount = 0;
    std::uint32_t m_tickCount = 0;
    std::uint32_t m_lastTick = 0;
    std::uint64_t m_overheadTicks = 0;
    std::uint64_t m_overheadRepetitions = 10;
    std::uint64_t m_scopeOverheadTicks = 0;
    std::uint64_t m_ticksPerSecond;
    bool m_trackPageFaults = false;
    ProfilerCpuStats m_process;
    std::map<std::uint32_t, ProfilerThread> m_threads;
    std::unique_ptr<ProfilerReportWriter> m_xmlWriter;
    std::unique_ptr<ProfilerReportWriter> m_textWriter;
    ProfilerReportWriter* m_writer;
};

// The "Profiler" singleton's variable, filled by the class manager.
extern Profiler* g_profilerSingleton;
// The program-wide profiler pointer through which the application and the
// demo code reach the profiler; the core module's init copies the singleton
// into it.
extern Profiler* g_profiler;

} // namespace core
