/*
 * Runs a scaled clock and a real-time clock from one platform tick counter. init sets the start
 * mark and the frequency and must come first; update and advanceTime then feed ticks to
 * addScaledTicks, which recomputes m_time. The counters are static, so all System objects would
 * share them.
 */
#include "Core/System.h"

#include "Platform/Clock.h"

#include <cmath>

namespace core {

System* g_system = nullptr;

namespace {
// Process-wide clock state, kept beside the object.
std::int64_t s_startCounter = 0;
std::int64_t s_lastCounter = 0;
std::int64_t s_frequency = 1;
std::int64_t s_scaledCounter = 0;
std::int64_t s_scaleRemainder = 0;
std::int64_t s_microRemainder = 0;
} // namespace

System::System() = default;
System::~System() = default;

int System::addRef() { return ++m_refCount; }
int System::getRefCount() { return m_refCount; }
int System::release()
{
    // The count is copied because the member is gone once the object has deleted itself.
    int count = --m_refCount;
    if (count == 0)
        delete this;
    return count;
}
void* System::queryInterface(int interfaceId)
{
    return interfaceId == kIdRefCounted ? static_cast<IRefCounted*>(this) : nullptr;
}

double System::getTime() { return m_time; }

double System::getRealTime()
{
    return static_cast<double>(platform::tickCounter() - s_startCounter) /
           static_cast<double>(s_frequency);
}

void System::sleep(int milliseconds) { platform::sleepMilliseconds(milliseconds); }

void System::sleepUntil(double realTime)
{
    const double ticks = realTime * static_cast<double>(s_frequency);
    // A deadline beyond the counter's range is no deadline: it is not slept to.
    if (!(ticks < 9.0e18 && ticks > -9.0e18))
        return;
    // Rounding up keeps the target from falling before the deadline. A NaN deadline fails the
    // range test above and returns without sleeping.
    platform::sleepUntilTicks(s_startCounter + static_cast<std::int64_t>(std::ceil(ticks)));
}

int System::getTimeScale() { return m_timeScale; }

float System::getTimeScaleFactor() { return static_cast<float>(m_timeScale) * 0.01f; }

void System::init()
{
    s_startCounter = platform::tickCounter();
    s_lastCounter = s_startCounter;
    s_frequency = platform::ticksPerSecond();
    m_time = 0.0;
    s_scaledCounter = 0;
    s_scaleRemainder = 0;
    s_microRemainder = 0;
    // The tick counter is the monotonic clock: its rate is known, nothing to
    // measure.
    if (m_cpuTicksPerSecond == 0)
        m_cpuTicksPerSecond = static_cast<std::uint64_t>(platform::ticksPerSecond());
}

void System::addScaledTicks(std::int64_t ticks)
{
    // The remainder carries hundredths of a tick: at 50 percent, 3 ticks give 150, so 1 is added
    // and 50 kept; the next 3 give 200 and add 2.
    std::int64_t scaled = ticks * m_timeScale + s_scaleRemainder;
    s_scaledCounter += scaled / 100;
    s_scaleRemainder = scaled % 100;
    m_time = static_cast<double>(s_scaledCounter) / static_cast<double>(s_frequency);
}

void System::update()
{
    std::int64_t counter = platform::tickCounter();
    std::int64_t delta = counter - s_lastCounter;
    s_lastCounter = counter;
    addScaledTicks(delta);
}

void System::advanceTime(int microseconds)
{
    std::int64_t total = static_cast<std::int64_t>(microseconds) * s_frequency + s_microRemainder;
    std::int64_t ticks = total / 1000000;
    s_microRemainder = total % 1000000;
    // Moving the mark by the same ticks keeps update from counting this span again.
    s_lastCounter += ticks;
    addScaledTicks(ticks);
}

void System::setTimeScale(int percent) { m_timeScale = percent; }

} // namespace core
