#pragma once
// EventCounter: turns a repeated "input down" object event (6) into a
// short-lived count of recent occurrences. The first occurrence reads as
// "pressed" (7), a repeat while the count still runs as "held" (8); the
// owner counts down once per step and hears "released" (9) when the count
// runs out. Soldiers, vehicles and firearms embed it.

#include <cstdint>

namespace game {

// The object event numbers the counter reads and answers.
enum EventCounterEvent : int {
    ECEInputDown = 6,
    ECEPressed = 7,
    ECEHeld = 8,
    ECEReleased = 9,
    ECENone = 73,
};

class EventCounter {
public:
    // Every event but 6 comes back unchanged and leaves the count alone;
    // 6 gives 7 when the count was below 1, else 8, and sets the count to 2.
    int filter(int event);
    // One step down (the count may go below zero); 9 when it went from 1 to
    // 0, else 73.
    int countDown();
    void reset() { m_count = 0; }
    std::int32_t getCount() const { return m_count; }

private:
    std::int32_t m_count = 0;
};

} // namespace game
