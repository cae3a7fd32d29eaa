#pragma once
// Little-endian field readers and writers over memory, for the binary files
// the engine reads and writes (collision meshes, skeletons, navigation). The
// reader never reads past its end: every read reports whether its bytes were
// there, and a count can be checked against the bytes that remain before
// anything is allocated for it.

#include "Core/Math/Vector.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace core {

class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t remaining() const { return m_size - m_pos; }
    std::size_t position() const { return m_pos; }
    // The bytes not yet read.
    const std::uint8_t* current() const { return m_data + m_pos; }
    bool skip(std::size_t n)
    {
        if (n > remaining())
            return false;
        m_pos += n;
        return true;
    }
    bool bytes(void* out, std::size_t n)
    {
        if (n > remaining())
            return false;
        std::memcpy(out, m_data + m_pos, n);
        m_pos += n;
        return true;
    }
    bool u8(std::uint8_t& v) { return bytes(&v, 1); }
    bool u16(std::uint16_t& v)
    {
        std::uint8_t b[2];
        if (!bytes(b, 2))
            return false;
        v = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        std::uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
            (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
        return true;
    }
    bool i32(std::int32_t& v)
    {
        std::uint32_t u;
        if (!u32(u))
            return false;
        v = static_cast<std::int32_t>(u);
        return true;
    }
    bool f32(float& v)
    {
        std::uint32_t u;
        if (!u32(u))
            return false;
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f64(double& v)
    {
        std::uint8_t b[8];
        if (!bytes(b, 8))
            return false;
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= static_cast<std::uint64_t>(b[i]) << (8 * i);
        std::memcpy(&v, &u, 8);
        return true;
    }
    bool vec3(math::Vec3& v) { return f32(v.x) && f32(v.y) && f32(v.z); }
    static bool finite(float v) { return std::isfinite(v); }
    static bool finite(const math::Vec3& v) { return finite(v.x) && finite(v.y) && finite(v.z); }
    // A count of items of itemSize bytes each that must fit in what remains.
    bool count(std::uint32_t& n, std::size_t itemSize)
    {
        std::int32_t v;
        if (!i32(v) || v < 0)
            return false;
        n = static_cast<std::uint32_t>(v);
        return static_cast<std::uint64_t>(n) * itemSize <= remaining();
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class ByteWriter {
public:
    const std::string& data() const { return m_data; }
    void u8(std::uint8_t v) { m_data.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v)
    {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            u8(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void f32(float v)
    {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        u32(u);
    }
    void f64(double v)
    {
        std::uint64_t u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            u8(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    void vec3(const math::Vec3& v)
    {
        f32(v.x);
        f32(v.y);
        f32(v.z);
    }
    // n zero bytes (padding).
    void zeros(int n) { m_data.append(static_cast<std::size_t>(n > 0 ? n : 0), '\0'); }

private:
    std::string m_data;
};

} // namespace core
