/*
 * Keeps game time, last step and tick in file-level variables. setTick and advanceTicks recompute
 * the time from the tick, so rounding does not build up and steps added by advanceGameTime are
 * discarded.
 */
#include "Core/SimulationClock.h"

namespace core {

namespace {
constexpr double kTickLength = 1.0 / 30.0;
double s_gameTime = 0.0;
double s_lastTimeStep = 0.0;
unsigned s_tick = 0;
} // namespace

double getGameTime() { return s_gameTime; }
void setGameTime(double time) { s_gameTime = time; }

void advanceGameTime(double step)
{
    if (step < 0.0)
        return;
    s_lastTimeStep = step;
    s_gameTime += step;
}

double getLastTimeStep() { return s_lastTimeStep; }

unsigned getTick() { return s_tick; }
double getTickLength() { return kTickLength; }

void setTick(unsigned tick)
{
    s_tick = tick;
    s_gameTime = static_cast<double>(s_tick) * kTickLength;
}

void advanceTicks(unsigned count)
{
    // The last time step stays untouched here.
    s_tick += count;
    s_gameTime = static_cast<double>(s_tick) * kTickLength;
}

} // namespace core
