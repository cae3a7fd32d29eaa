#pragma once
// A weapon event near a bot as the bot's sensing agent weighs it: one
// strength per target type, decaying with the time since the event. A
// strong event counts ten times.

#include <vector>

namespace ai {

struct ThreatEvent {
    bool strong = false;
    // One strength per target type, copied from the weapon.
    std::vector<float> values;
    // Further values the event courier gives.
    float extra[6] = {};
    // Game time of the event.
    double time = 0.0;
    float decay = 0.0f;

    // The strength of type i at game time t; 0 for a type the event lacks.
    float valueAt(std::size_t type, double t) const
    {
        if (type >= values.size())
            return 0.0f;
        return static_cast<float>(values[type] / ((t - time) * decay + 1.0));
    }
};

} // namespace ai
