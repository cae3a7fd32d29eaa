/*
 * Counts how many fixed periods have passed since the last step and moves the step times along.
 */
#include "Game/Common/TickAccumulator.h"

namespace game {

TickAccumulator::TickAccumulator(int maxSteps, int rate)
    : m_period(1.0f / static_cast<float>(rate)), m_maxSteps(maxSteps)
{
}

int TickAccumulator::advance(double now)
{
    const double period = m_period;
    double d = now - m_lastStep;
    if (d < period)
        return 0;
    int steps = 0;
    // Runs one past the limit to detect a backlog: with maxSteps 5 and ten periods due it stops at
    // 6, resets and returns 5.
    while (d >= period && steps <= m_maxSteps) {
        d -= period;
        ++steps;
    }
    m_previousStep = m_nextStep;
    m_lastStep += steps * period;
    m_nextStep = m_lastStep + period;
    if (steps <= m_maxSteps)
        return steps;
    reset(now);
    return m_maxSteps;
}

void TickAccumulator::reset(double now)
{
    m_lastStep = now;
    m_previousStep = now;
    m_nextStep = now;
}

} // namespace game
