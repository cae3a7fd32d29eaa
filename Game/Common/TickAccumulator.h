#pragma once

namespace game {

// Turns elapsed time into whole simulation steps of a fixed rate, at most
// maxSteps per call. A backlog larger than maxSteps is dropped: the
// accumulator then restarts from the given time.
class TickAccumulator {
public:
    TickAccumulator(int maxSteps, int rate);

    // Steps due at time `now` (seconds).
    int advance(double now);

    float getPeriod() const { return m_period; }
    int getMaxSteps() const { return m_maxSteps; }
    double getLastStep() const { return m_lastStep; }
    double getPreviousStep() const { return m_previousStep; }
    double getNextStep() const { return m_nextStep; }
    void reset(double now);

private:
    float m_period;
    int m_maxSteps;
    double m_lastStep = 0.0;
    double m_previousStep = 0.0;
    double m_nextStep = 0.0;
};

} // namespace game
