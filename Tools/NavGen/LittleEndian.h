/*
 * Builds and takes apart integers byte by byte with shifts, so the result does not depend on the
 * byte order of the host. Signed and floating-point fields go through the unsigned ones and keep
 * their bit pattern. Each read checks the remaining bytes first and, on failure, returns false
 * with position and target untouched.
 */
#pragma once
// Little-endian fields over memory for the generator's files: a reader that
// never reads past its end and a writer that appends to a byte string.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace navgen {

// Borrows the bytes: they must stay alive and unchanged while the reader is in use.
class LittleEndianReader {
public:
    LittleEndianReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::size_t remaining() const { return m_size - m_pos; }
    bool skip(std::size_t n)
    {
        // Compared with what remains rather than adding n to the position, which could wrap for a
        // huge n.
        if (n > remaining())
            return false;
        m_pos += n;
        return true;
    }
    bool u8(std::uint8_t& v)
    {
        if (remaining() < 1)
            return false;
        v = m_data[m_pos++];
        return true;
    }
    bool u32(std::uint32_t& v)
    {
        if (remaining() < 4)
            return false;
        v = 0;
        // The lowest byte comes first: 01 02 00 00 gives 1 + 2 * 256 = 513.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 4;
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
        // Copies the bits; a cast would convert the number instead.
        std::memcpy(&v, &u, 4);
        return true;
    }
    bool f64(double& v)
    {
        if (remaining() < 8)
            return false;
        std::uint64_t u = 0;
        for (int i = 0; i < 8; ++i)
            u |= static_cast<std::uint64_t>(m_data[m_pos + i]) << (8 * i);
        m_pos += 8;
        std::memcpy(&v, &u, 8);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

class LittleEndianWriter {
public:
    void u8(std::uint8_t v) { m_data.push_back(static_cast<char>(v)); }
    void u32(std::uint32_t v)
    {
        char b[4];
        for (int i = 0; i < 4; ++i)
            b[i] = static_cast<char>(v >> (8 * i));
        m_data.append(b, 4);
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
        char b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<char>(u >> (8 * i));
        m_data.append(b, 8);
    }
    std::size_t size() const { return m_data.size(); }
    const std::string& data() const { return m_data; }
    // Moves the bytes out; call clear() before writing again, as a moved-from string has no
    // specified content.
    std::string take() { return std::move(m_data); }
    void clear() { m_data.clear(); }

private:
    std::string m_data;
};

} // namespace navgen
