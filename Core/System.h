#pragma once
// The program clock and sleep object.
//
// Three times: the scaled game clock (advanced once per main-loop frame by the
// real time multiplied by the time scale in percent, or by a fixed amount for
// demo playback), the real time since the clock was started, and the tick rate
// of the processor tick counter. All sums are kept in integer counter ticks, so
// nothing drifts over a long run.

#include "Core/IRefCounted.h"

#include <cstdint>

namespace core {

constexpr int kClassIdSystem = 42454;

class System : public IRefCounted {
public:
    System();

    int addRef() override;
    int getRefCount() override;
    int release() override;
    void* queryInterface(int interfaceId) override;

    // The scaled clock in seconds as of the last update or advanceTime.
    virtual double getTime();
    // Seconds since the last init, read from the counter on every call.
    virtual double getRealTime();
    virtual void sleep(int milliseconds);
    // Sleeps until the real time (seconds since the last init) reaches the
    // deadline; returns at once when it has passed.
    void sleepUntil(double realTime);
    virtual int getTimeScale();
    virtual float getTimeScaleFactor();

    // Restarts every clock from 0.
    void init();
    // Advances the scaled clock by the real time since the last update.
    void update();
    // Advances the scaled clock by a fixed number of microseconds; the next
    // update counts only real time beyond that amount.
    void advanceTime(int microseconds);
    void setTimeScale(int percent);

    std::uint64_t getCpuTicksPerSecond() const { return m_cpuTicksPerSecond; }
    bool useFpuExceptions() const { return m_useFpuExceptions; }
    void setUseFpuExceptions(bool on) { m_useFpuExceptions = on; }

protected:
    ~System() override;

private:
    void addScaledTicks(std::int64_t ticks);

    int m_refCount = 1;
    int m_timeScale = 100;
    double m_time = 0.0;
    std::uint64_t m_cpuTicksPerSecond = 0;
    bool m_useFpuExceptions = false;
};

// The program's one clock object, created by the program entry before
// anything else.
extern System* g_system;

} // namespace core
