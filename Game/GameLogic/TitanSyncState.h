#pragma once
// The titan sync record: the 36 bytes that travel as the payload of a
// channel-9 engine event (type 0 an order, type 2 a state sync), written and
// read field by field, little-endian: team (1 byte, 3 bytes padding), order
// tick, order target x and z, state tick, state velocity x and z, state
// position x and z.

#include <cstddef>
#include <cstdint>

namespace game {

struct TitanSyncState {
    static constexpr std::size_t kBytes = 36;

    std::uint8_t team = 0;
    std::uint32_t orderTick = 0;
    float orderX = 0.0f;
    float orderZ = 0.0f;
    std::uint32_t stateTick = 0;
    float velocityX = 0.0f;
    float velocityZ = 0.0f;
    float positionX = 0.0f;
    float positionZ = 0.0f;

    // The padding is written as 0.
    void write(std::uint8_t (&out)[kBytes]) const;
    // False (and nothing read) for a payload other than 36 bytes.
    bool read(const void* data, std::size_t length);
    // Every float is finite and within kMaxMagnitude: a titan's world is a
    // few kilometres wide.
    bool isPlausible() const;
    static constexpr float kMaxMagnitude = 1.0e6f;
};

} // namespace game
