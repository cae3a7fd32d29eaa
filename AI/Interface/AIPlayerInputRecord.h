#pragma once
// A bot player's input record as the AI library writes it: one value per
// player input action (ids 0 to 63) and two mask words. Bit k of the first
// word marks action k (0 to 31), bit k - 32 of the second word action k (32
// to 63); a set bit means the AI drives that action and may write its value.
// The game reads the record every frame as it reads a client's input.

#include <cstdint>

namespace ai {

constexpr int kPlayerInputCount = 64;

struct PlayerInputRecord {
    float values[kPlayerInputCount] = {};
    std::uint32_t masks[2] = {};

    bool isMarked(int id) const
    {
        return id >= 0 && id < kPlayerInputCount && (masks[id >> 5] >> (id & 31) & 1u) != 0;
    }
    void mark(int id)
    {
        if (id >= 0 && id < kPlayerInputCount)
            masks[id >> 5] |= 1u << (id & 31);
    }
};

} // namespace ai
