#pragma once
// A bot's choice record: the behaviour chosen at its last decision and the
// game time of that decision, from which the chosen behaviour's urgency
// curve is read.

namespace ai {

class Behaviour;

struct UrgencyState {
    int currentBehaviour = -1;
    // Kept with the record; the decision does not read them.
    int valueA = -1;
    float valueB = 1.0f;
    int valueC = 1;
    double decisionTime = 0.0;

    // 1.0 for a behaviour other than the current one; for the current one
    // its urgency curve at the seconds since the decision (1.0 without a
    // curve).
    float currentFactor(const Behaviour& behaviour, double now) const;
    void reset()
    {
        currentBehaviour = -1;
        valueA = -1;
        valueB = 1.0f;
        valueC = 1;
    }
};

} // namespace ai
