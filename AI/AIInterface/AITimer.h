#pragma once
// The AI's clocks ("IQVTimer"): the simulation time and step, a stopwatch on
// the monotonic tick counter, the program's real time, and the AI pause
// flag. Made at the first AI init and kept across levels.

#include "AI/AIInterface/NamedInterface.h"
#include "AI/Interface/IQVTimer.h"

#include <cstdint>

namespace ai {

class AITimer final : public NamedInterface<IQVTimer, named::kTimer> {
public:
    AITimer();

    double getGameTime() override;
    double getTickLength() override;
    double getElapsedTime() override;
    double getRealTime() override;
    bool setPaused(bool paused) override;
    bool isPaused() override { return m_paused; }
    void reset() override;

private:
    bool m_paused = false;
    std::int64_t m_reference = 0;
    std::int64_t m_frequency = 1;
};

} // namespace ai
