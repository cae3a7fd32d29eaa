/*
 * Packs the titan record into its fixed byte layout and unpacks it again, one field at a time.
 * Shifting each byte explicitly makes the result independent of the machine's byte order and
 * struct padding. read checks just the size and takes any float bits; judging the values is left
 * to isPlausible.
 */
#include "Game/GameLogic/TitanSyncState.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace game {

namespace {

// The lowest byte goes first: 0x12345678 is stored as 78 56 34 12.
void titanPut32(std::uint8_t* at, std::uint32_t v)
{
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
    at[2] = static_cast<std::uint8_t>(v >> 16);
    at[3] = static_cast<std::uint8_t>(v >> 24);
}

void titanPutFloat(std::uint8_t* at, float v)
{
    std::uint32_t bits = 0;
    // memcpy moves the bits unchanged and avoids the undefined behaviour of reading a float
    // through an integer pointer.
    std::memcpy(&bits, &v, sizeof bits);
    titanPut32(at, bits);
}

std::uint32_t titanGet32(const std::uint8_t* at)
{
    // Each byte is widened before the shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
           (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

float titanGetFloat(const std::uint8_t* at)
{
    const std::uint32_t bits = titanGet32(at);
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

} // namespace

void TitanSyncState::write(std::uint8_t (&out)[kBytes]) const
{
    std::memset(out, 0, kBytes);
    out[0] = team;
    titanPut32(out + 4, orderTick);
    titanPutFloat(out + 8, orderX);
    titanPutFloat(out + 12, orderZ);
    titanPut32(out + 16, stateTick);
    titanPutFloat(out + 20, velocityX);
    titanPutFloat(out + 24, velocityZ);
    titanPutFloat(out + 28, positionX);
    titanPutFloat(out + 32, positionZ);
}

bool TitanSyncState::read(const void* data, std::size_t length)
{
    if (!data || length != kBytes)
        return false;
    const auto* in = static_cast<const std::uint8_t*>(data);
    team = in[0];
    orderTick = titanGet32(in + 4);
    orderX = titanGetFloat(in + 8);
    orderZ = titanGetFloat(in + 12);
    stateTick = titanGet32(in + 16);
    velocityX = titanGetFloat(in + 20);
    velocityZ = titanGetFloat(in + 24);
    positionX = titanGetFloat(in + 28);
    positionZ = titanGetFloat(in + 32);
    return true;
}

bool TitanSyncState::isPlausible() const
{
    // NaN needs the isfinite test, since it would pass the magnitude comparison.
    for (float v : {orderX, orderZ, velocityX, velocityZ, positionX, positionZ})
        if (!std::isfinite(v) || std::fabs(v) > kMaxMagnitude)
            return false;
    return true;
}

} // namespace game
