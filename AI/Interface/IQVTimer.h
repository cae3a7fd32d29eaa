#pragma once
// "IQVTimer": the AI's clocks (game time, step length, a stopwatch, the
// program's real time) and the AI pause flag. Times are seconds.

namespace ai {

class IQVTimer {
public:
    virtual ~IQVTimer() = default;
    virtual double getGameTime() = 0;
    virtual double getTickLength() = 0;
    // Seconds since construction or the last reset.
    virtual double getElapsedTime() = 0;
    virtual double getRealTime() = 0;
    virtual bool setPaused(bool paused) = 0;
    virtual bool isPaused() = 0;
    // Clears the pause and restarts the stopwatch.
    virtual void reset() = 0;
};

} // namespace ai
