/*
 * Packs a player's control state into a bit stream and unpacks it again. Writer and reader walk
 * the same fields in the same order, and since nothing in the stream names a field, a change to
 * one side needs the matching change in the other. Optional values follow a presence bit. Weapon
 * figures use widths derived from the weapon's own limits, which are not sent, so both ends must
 * hold the same limits. The small helpers do the scaling, offsets and error checks for both
 * directions.
 */
#include "Game/GameLogic/PlayerControlState.h"

#include "IO/Network/BitStream.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace game {

namespace {

void controlPut(net::BitStream& s, std::uint32_t value, std::uint32_t n)
{
    if (n > 0)
        s.writeBits(&value, n);
}

// Scales 0..1 to a byte by truncation, so 0.5 gives 127, not 128. NaN is caught first because
// clamp would let it through to an undefined integer cast.
std::uint32_t controlByte(float unit)
{
    if (!(unit == unit))
        return 0;
    return static_cast<std::uint32_t>(std::clamp(unit, 0.0f, 1.0f) * 255.0f);
}

// The width of a field of 0..bound + 1 (rounds -1..size, magazines -1..max).
std::uint32_t controlWidth(int bound)
{
    // Computed in 64 bits, since a bound near the top of int would overflow when 2 is added.
    // Bounds below -1 count as -1, which gives 1.
    const std::int64_t top = static_cast<std::int64_t>(std::max(bound, -1)) + 2;
    if (top > std::numeric_limits<std::uint32_t>::max())
        return 32;
    return static_cast<std::uint32_t>(net::bitsForValue(static_cast<std::uint32_t>(top)));
}

// A figure and its bound as the field carries them: value + 1 within
// 0..bound + 1 (a firearm's figure beyond its own bound is kept at it).
std::uint32_t controlOffset(int value, int bound)
{
    // With a bound of 30, -1 becomes 0, 30 becomes 31 and 45 is also kept at 31.
    const std::int64_t top = static_cast<std::int64_t>(std::max(bound, -1)) + 1;
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(static_cast<std::int64_t>(value) + 1, 0, top));
}

// A width of 0 yields 0 without touching the stream. The result tells whether the stream is still
// free of errors, so callers can stop at the first failed field.
bool controlGet(net::BitStream& s, std::uint32_t n, std::uint32_t& out)
{
    out = n > 0 ? s.readUInt(n) : 0u;
    return !s.hasError();
}

} // namespace

int playerControlHealthByte(float health, float maxHealth)
{
    if (!(maxHealth > 0.0f) || !(health == health))
        return 0;
    // Rounding up first keeps a sliver of health visible: 0.2 of 100 counts as 1 and gives 2,
    // while 50 of 100 gives 127.
    const float h = std::ceil(std::max(health, 0.0f)) / maxHealth * 255.0f;
    return static_cast<int>(std::clamp(h, 0.0f, 255.0f));
}

bool writePlayerControlState(net::BitStream& s, const PlayerControlState& c)
{
    s.writeBool(c.respawnPulse);
    s.writeBool(c.eventB);
    s.writeBool(c.eventA1);
    s.writeBool(c.eventA2);
    s.writeBool(c.eventC);
    controlPut(s, c.statusBits, 8);
    // Maps -2 pi..2 pi onto 0..1 before scaling: an angle of 0 becomes 0.5 and is sent as 127, pi
    // becomes 0.75 and is sent as 191.
    if (s.writeBool(c.hasDirection))
        controlPut(s, controlByte((c.directionAngle * (1.0f / (2.0f * std::numbers::pi_v<float>)) + 1.0f) * 0.5f), 8);
    // Ranges beyond 25 are sent as 25. A range of 12.5 goes out as 127 and comes back as about
    // 12.45.
    if (s.writeBool(c.hasRange))
        controlPut(s, controlByte(std::min(c.range, 25.0f) * 0.04f), 8);
    for (const PlayerControlFigures& f : c.figures) {
        if (!s.writeBool(f.present))
            continue;
        controlPut(s, static_cast<std::uint32_t>(std::clamp(f.zoomLevel, 0, 3)), 2);
        // Masked rather than clamped like its neighbours: these are bits, and clamping 4 would
        // turn it into 3.
        controlPut(s, static_cast<std::uint32_t>(f.fireModeBits) & 3u, 2);
        controlPut(s, static_cast<std::uint32_t>(std::clamp(f.fireValue, 0, 3)), 2);
        controlPut(s, controlOffset(f.rounds, f.magazineSize), controlWidth(f.magazineSize));
        controlPut(s, controlOffset(f.magazines, f.maxMagazines), controlWidth(f.maxMagazines));
        // No flag for heat is sent, so a reader that disagrees on usesHeat would misread
        // everything after this point.
        if (f.usesHeat)
            controlPut(s, controlByte(std::clamp(f.heat, 0.0f, 6.0f) * (1.0f / 6.0f)), 8);
    }
    if (s.writeBool(c.hasZoomCharge))
        controlPut(s, controlByte(c.zoomCharge), 8);
    controlPut(s, c.spawnTick, 32);
    s.writeBool(c.manDown);
    // Both branches write nine bits, so the layout stays the same without health. The reader
    // cannot tell absent health from zero.
    if (c.hasHealth) {
        const int h = playerControlHealthByte(c.health, c.maxHealth);
        s.writeBool(h < 0);
        controlPut(s, static_cast<std::uint32_t>(std::abs(h)), 8);
    } else {
        s.writeBool(false);
        controlPut(s, 0, 8);
    }
    s.writeBool(c.insideCP);
    s.writeBool(c.sprinting);
    s.writeBool(c.wasSprinting);
    s.writeBool(c.commander);
    return !s.hasError();
}

bool readPlayerControlState(net::BitStream& s, PlayerControlState& c)
{
    auto stop = [&s]() {
        s.clearError();
        return false;
    };
    std::uint32_t a = 0;
    // The order of this list is the order of the bits in the stream, not that of the struct.
    bool* const flags[] = {&c.respawnPulse, &c.eventB, &c.eventA1, &c.eventA2, &c.eventC};
    for (bool* f : flags) {
        if (!controlGet(s, 1, a))
            return stop();
        *f = a != 0;
    }
    if (!controlGet(s, 8, a))
        return stop();
    c.statusBits = static_cast<std::uint8_t>(a);
    if (!controlGet(s, 1, a))
        return stop();
    c.hasDirection = a != 0;
    if (c.hasDirection) {
        if (!controlGet(s, 8, a))
            return stop();
        float unit = static_cast<float>(a) / 255.0f * 2.0f - 1.0f;
        // Zero has no exact byte: 127 and 128 decode to -1/255 and +1/255. Both are snapped to 0,
        // while 126 and 129 lie at 3/255 and stay as they are.
        if (std::fabs(unit) <= 2.0f / 255.0f)
            unit = 0.0f;
        c.directionAngle = unit * 2.0f * std::numbers::pi_v<float>;
    }
    if (!controlGet(s, 1, a))
        return stop();
    c.hasRange = a != 0;
    if (c.hasRange) {
        if (!controlGet(s, 8, a))
            return stop();
        c.range = static_cast<float>(a) / 255.0f * 25.0f;
    }
    for (PlayerControlFigures& f : c.figures) {
        if (!controlGet(s, 1, a))
            return stop();
        f.present = a != 0;
        if (!f.present)
            continue;
        std::uint32_t zoom = 0, modes = 0, fire = 0, rounds = 0, mags = 0, heat = 0;
        // Read into locals first, so a failure here leaves the figures as they were, although
        // present has already been updated.
        if (!controlGet(s, 2, zoom) || !controlGet(s, 2, modes) || !controlGet(s, 2, fire) ||
            !controlGet(s, controlWidth(f.magazineSize), rounds) || !controlGet(s, controlWidth(f.maxMagazines), mags))
            return stop();
        if (f.usesHeat && !controlGet(s, 8, heat))
            return stop();
        f.zoomLevel = static_cast<int>(zoom);
        f.fireModeBits = static_cast<int>(modes);
        f.fireValue = static_cast<int>(fire);
        // Undoes the writer's + 1. Widening to a signed type first lets a stored 0 become -1
        // instead of wrapping around.
        f.rounds = static_cast<int>(static_cast<std::int64_t>(rounds) - 1);
        f.magazines = static_cast<int>(static_cast<std::int64_t>(mags) - 1);
        f.heat = f.usesHeat ? static_cast<float>(heat) / 255.0f * 6.0f : 0.0f;
    }
    if (!controlGet(s, 1, a))
        return stop();
    c.hasZoomCharge = a != 0;
    if (c.hasZoomCharge) {
        if (!controlGet(s, 8, a))
            return stop();
        c.zoomCharge = static_cast<float>(a) / 255.0f;
    }
    std::uint32_t tick = 0, manDown = 0, sign = 0, magnitude = 0;
    if (!controlGet(s, 32, tick) || !controlGet(s, 1, manDown))
        return stop();
    c.spawnTick = tick;
    c.manDown = manDown != 0;
    if (!controlGet(s, 1, sign) || !controlGet(s, 8, magnitude))
        return stop();
    // Only healthByte is filled; health, maxHealth and hasHealth keep what the caller had in them.
    c.healthByte = sign ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
    bool* const tail[] = {&c.insideCP, &c.sprinting, &c.wasSprinting, &c.commander};
    for (bool* f : tail) {
        if (!controlGet(s, 1, a))
            return stop();
        *f = a != 0;
    }
    return true;
}

} // namespace game
