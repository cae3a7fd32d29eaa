/*
 * Gives the AI its times: game time and tick length come from the core clock, real time from the
 * system object, and elapsed time is counted from a reference tick taken by the constructor and
 * again by reset.
 */
#include "AI/AIInterface/AITimer.h"

#include "Core/SimulationClock.h"
#include "Core/System.h"
#include "Platform/Clock.h"

namespace ai {

AITimer::AITimer()
{
    m_reference = platform::tickCounter();
    m_frequency = platform::ticksPerSecond();
}

double AITimer::getGameTime()
{
    return core::getGameTime();
}

double AITimer::getTickLength()
{
    return core::getTickLength();
}

double AITimer::getElapsedTime()
{
    if (m_frequency <= 0)
        return 0.0;
    // Subtracting as integers before converting keeps precision when the counter is large:
    // 3,000,000 ticks at 1,000,000 per second give 3.0.
    return static_cast<double>(platform::tickCounter() - m_reference) / static_cast<double>(m_frequency);
}

double AITimer::getRealTime()
{
    return core::g_system ? core::g_system->getRealTime() : 0.0;
}

bool AITimer::setPaused(bool paused)
{
    m_paused = paused;
    return m_paused;
}

void AITimer::reset()
{
    m_paused = false;
    m_reference = platform::tickCounter();
    m_frequency = platform::ticksPerSecond();
}

} // namespace ai
