#pragma once
// The control frames the input manager produces once per simulation step:
// one value per input action, with a bit per action saying which slots a
// control map filled this step.

#include <cstdint>

namespace io {

struct PlayerInputFrame {
    // Slot i holds player-input action i; buttons read 1 pressed, 0 released.
    float values[64] = {};
    // Bit i: slot i was filled by a map this step.
    std::uint64_t validMask = 0;
    // Bit i: slot i came from a physical axis (mouse, stick).
    std::uint64_t analogMask = 0;
    // 0 when PIPitch or PIRoll has an axis mapping whose value did not come
    // from a physical axis, else 1.
    std::uint8_t lookAxesAnalog = 0;
};

struct GameInputFrame {
    // Slot i holds game-input action i.
    float values[75] = {};
    // As above; actions 64 to 74 have no bit.
    std::uint64_t validMask = 0;
    std::uint64_t analogMask = 0;
    std::uint8_t reserved = 0;
};

} // namespace io
