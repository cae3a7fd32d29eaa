#pragma once
// The readers the AI library's fuzz targets take their choices and values
// from: bytes from the front of the input (0 past its end) and values that
// are mostly within a scale, now and then any finite bits or 0 (ValueReader),
// or mostly small ids and whole steps, now and then any 32-bit value
// (IdReader); and the check that stops a run, naming the target and the
// line that failed.

#include "Core/Math/Vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fuzz {

class ValueReader {
public:
    ValueReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    bool more() const { return m_position < m_size; }
    // A kind byte and four value bytes: kinds 0 to 7 take the bits as a
    // float (0 when it is not finite), 8 to 23 give 0, the others a share
    // of the scale.
    float value(float scale) { return decode(scale, false, 0.0f); }
    // As value, with kinds 24 to 31 giving the special value.
    float valueOr(float scale, float special) { return decode(scale, true, special); }
    // Two bytes as a number from -1000 on.
    int integer() { return static_cast<int>(std::uint32_t(byte()) << 8 | byte()) - 1000; }
    math::Vec3 vector(float scale) { return math::Vec3(value(scale), value(scale), value(scale)); }
    math::Vec3 flat(float scale) { return math::Vec3(value(scale), 0.0f, value(scale)); }

private:
    float decode(float scale, bool hasSpecial, float special)
    {
        const std::uint8_t kind = byte();
        std::uint32_t bits = 0;
        for (int i = 0; i < 4; ++i)
            bits = bits << 8 | byte();
        if (kind < 8) {
            float raw;
            std::memcpy(&raw, &bits, sizeof raw);
            return std::isfinite(raw) ? raw : 0.0f;
        }
        if (kind < 24)
            return 0.0f;
        if (hasSpecial && kind < 32)
            return special;
        return (float(std::int32_t(bits)) / 2147483648.0f) * scale;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

class IdReader {
public:
    // Small ids run from firstId over idCount values; small numbers are
    // steps of the given size around 0.
    IdReader(const std::uint8_t* data, std::size_t size, int idCount, int firstId, float step)
        : m_data(data), m_size(size), m_idCount(idCount), m_firstId(firstId), m_step(step)
    {
    }

    bool more() const { return m_position < m_size; }
    std::uint8_t byte() { return m_position < m_size ? m_data[m_position++] : 0; }
    // A kind byte: below 230 a small id, else four more bytes (lowest
    // first) as any int.
    int id()
    {
        const std::uint8_t kind = byte();
        if (kind < 230)
            return static_cast<int>(kind % m_idCount) + m_firstId;
        return static_cast<int>(bits());
    }
    // A kind byte: below 220 a step around 0, else four more bytes (lowest
    // first) as any float, not finite ones included.
    float number()
    {
        const std::uint8_t kind = byte();
        if (kind < 220)
            return (static_cast<float>(kind) - 110.0f) * m_step;
        const std::uint32_t raw = bits();
        float value;
        std::memcpy(&value, &raw, sizeof value);
        return value;
    }
    math::Vec3 point() { return math::Vec3(number(), number(), number()); }

private:
    std::uint32_t bits()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        return value;
    }

    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    int m_idCount;
    int m_firstId;
    float m_step;
};

// Stops the run when the condition fails, naming the target and the line
// of the check.
inline void requireAt(bool condition, const char* target, int line)
{
    if (!condition) {
        std::fprintf(stderr, "%s: check at line %d failed\n", target, line);
        std::abort();
    }
}

} // namespace fuzz
