/*
 * Gives typed and line-based access to a stream opened through g_fileManager. A FileHandle holds
 * one reference to its stream from open to close, and without a stream the raw read and write
 * return 0. The typed overloads build on those two: integers go through encodeLE and decodeLE, and
 * floating-point values are first copied to integers of the same size, so the byte order in the
 * file doesn't depend on the host. Reads of more than one byte collect them in a local buffer, so
 * a short one leaves the caller's value untouched.
 */
#include "IO/File/Stream.h"

#include "Core/Math/Vector.h"

#include <cstring>
#include <sstream>

namespace io {

namespace {

// Little-endian encoding of fixed-width values, whatever the host order.
template <class U>
void encodeLE(U value, unsigned char* out)
{
    // Byte i takes bits 8i to 8i+7: 0x1234 becomes 34 12.
    for (std::size_t i = 0; i < sizeof(U); ++i)
        out[i] = static_cast<unsigned char>(value >> (8 * i));
}

template <class U>
U decodeLE(const unsigned char* in)
{
    U value = 0;
    // The byte is widened to U before the shift, as a plain int could not be shifted by 56 bits
    // for a 64-bit value; 34 12 gives 0x1234.
    for (std::size_t i = 0; i < sizeof(U); ++i)
        value |= static_cast<U>(static_cast<U>(in[i]) << (8 * i));
    return value;
}

} // namespace

FileHandle::FileHandle(const std::string& path, FileOpenMode mode, FileAccess access)
{
    open(path, mode, access, 0);
}

FileHandle::~FileHandle()
{
    close();
}

bool FileHandle::open(const std::string& path, FileOpenMode mode, FileAccess access, std::uint32_t flags)
{
    // The earlier stream is let go first, so a handle can be reopened; if the new open fails, it
    // ends up empty.
    close();
    if (!g_fileManager)
        return false;
    m_stream = g_fileManager->open(path, mode, access, flags);
    return m_stream != nullptr;
}

bool FileHandle::close()
{
    if (!m_stream)
        return true;
    // Only the last holder closes the stream; with other references around it is flushed, so those
    // can go on using it.
    const bool ok = m_stream->getRefCount() == 1 ? m_stream->close() : m_stream->flush();
    m_stream->release();
    m_stream = nullptr;
    return ok;
}

std::uint32_t FileHandle::read(void* buffer, std::uint32_t n)
{
    return m_stream ? m_stream->read(buffer, n) : 0;
}

std::uint32_t FileHandle::write(const void* data, std::uint32_t n)
{
    return m_stream ? m_stream->write(data, n) : 0;
}

bool FileHandle::seek(int origin, std::int32_t offset)
{
    return m_stream && m_stream->seek(origin, offset);
}

std::uint32_t FileHandle::getPosition()
{
    return m_stream ? m_stream->getPosition() : 0;
}

std::uint32_t FileHandle::getAvailableBytes()
{
    return m_stream ? m_stream->getAvailableBytes() : 0;
}

std::uint32_t FileHandle::getSize()
{
    return m_stream ? m_stream->getSize() : 0;
}

// --- typed reads -------------------------------------------------------------

bool FileHandle::read(std::uint8_t& value)
{
    return read(&value, 1) == 1;
}

bool FileHandle::read(bool& value)
{
    std::uint8_t byte = 0;
    if (!read(byte))
        return false;
    // Any byte other than 0 counts as true; write stores 1.
    value = byte != 0;
    return true;
}

bool FileHandle::read(std::uint16_t& value)
{
    unsigned char bytes[2];
    if (read(bytes, 2) != 2)
        return false;
    value = decodeLE<std::uint16_t>(bytes);
    return true;
}

bool FileHandle::read(std::uint32_t& value)
{
    unsigned char bytes[4];
    if (read(bytes, 4) != 4)
        return false;
    value = decodeLE<std::uint32_t>(bytes);
    return true;
}

bool FileHandle::read(std::int32_t& value)
{
    std::uint32_t bits = 0;
    if (!read(bits))
        return false;
    value = static_cast<std::int32_t>(bits);
    return true;
}

bool FileHandle::read(float& value)
{
    std::uint32_t bits = 0;
    if (!read(bits))
        return false;
    // Copying the bits avoids the aliasing violation of a pointer cast; 00 00 80 3F gives 1.0.
    std::memcpy(&value, &bits, 4);
    return true;
}

bool FileHandle::read(std::uint64_t& value)
{
    unsigned char bytes[8];
    if (read(bytes, 8) != 8)
        return false;
    value = decodeLE<std::uint64_t>(bytes);
    return true;
}

bool FileHandle::read(double& value)
{
    std::uint64_t bits = 0;
    if (!read(bits))
        return false;
    std::memcpy(&value, &bits, 8);
    return true;
}

bool FileHandle::read(math::Vec3& value)
{
    unsigned char bytes[12];
    if (read(bytes, 12) != 12)
        return false;
    float f[3];
    for (int i = 0; i < 3; ++i) {
        const std::uint32_t bits = decodeLE<std::uint32_t>(bytes + 4 * i);
        std::memcpy(&f[i], &bits, 4);
    }
    value = math::Vec3(f[0], f[1], f[2]);
    return true;
}

bool FileHandle::read(math::Vec4& value)
{
    unsigned char bytes[16];
    if (read(bytes, 16) != 16)
        return false;
    float f[4];
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t bits = decodeLE<std::uint32_t>(bytes + 4 * i);
        std::memcpy(&f[i], &bits, 4);
    }
    value = math::Vec4(f[0], f[1], f[2], f[3]);
    return true;
}

// --- typed writes ------------------------------------------------------------

bool FileHandle::write(std::uint8_t value)
{
    return write(&value, 1) == 1;
}

bool FileHandle::write(bool value)
{
    // The cast picks the one-byte overload; the bool one would call itself.
    return write(static_cast<std::uint8_t>(value ? 1 : 0));
}

bool FileHandle::write(std::uint16_t value)
{
    unsigned char bytes[2];
    encodeLE(value, bytes);
    return write(bytes, 2) == 2;
}

bool FileHandle::write(std::uint32_t value)
{
    unsigned char bytes[4];
    encodeLE(value, bytes);
    return write(bytes, 4) == 4;
}

bool FileHandle::write(std::int32_t value)
{
    return write(static_cast<std::uint32_t>(value));
}

bool FileHandle::write(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return write(bits);
}

bool FileHandle::write(std::uint64_t value)
{
    unsigned char bytes[8];
    encodeLE(value, bytes);
    return write(bytes, 8) == 8;
}

bool FileHandle::write(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    return write(bits);
}

namespace {

// Writes 4 bytes per float, so out needs room for 4 * count: 12 for a Vec3, 16 for a Vec4.
void encodeFloats(const float* f, int count, unsigned char* out)
{
    for (int i = 0; i < count; ++i) {
        std::uint32_t bits;
        std::memcpy(&bits, &f[i], 4);
        encodeLE(bits, out + 4 * i);
    }
}

} // namespace

bool FileHandle::write(const math::Vec3& value)
{
    const float f[3] = {value.x, value.y, value.z};
    unsigned char bytes[12];
    encodeFloats(f, 3, bytes);
    return write(bytes, 12) == 12;
}

bool FileHandle::write(const math::Vec4& value)
{
    const float f[4] = {value.x, value.y, value.z, value.w};
    unsigned char bytes[16];
    encodeFloats(f, 4, bytes);
    return write(bytes, 16) == 16;
}

bool FileHandle::writeString(const std::string& text)
{
    // Only the characters are written, with neither length nor terminator, so a reader has to know
    // where the text ends. A text beyond the 32-bit count is refused before anything is written.
    if (text.size() > UINT32_MAX)
        return false;
    const auto n = static_cast<std::uint32_t>(text.size());
    return write(text.data(), n) == n;
}

bool FileHandle::writeWideString(const std::u16string& text)
{
    // Each unit takes two bytes, so half the 32-bit range is the limit for the byte count.
    if (text.size() > UINT32_MAX / 2)
        return false;
    std::string bytes;
    bytes.reserve(text.size() * 2);
    // Low byte first: 0x20AC is stored as AC 20.
    for (char16_t unit : text) {
        bytes.push_back(static_cast<char>(unit & 0xff));
        bytes.push_back(static_cast<char>(unit >> 8));
    }
    return writeString(bytes);
}

// Returns the number of bytes written, so 0 can mean an empty text, one too long or a failed
// write.
std::uint32_t FileHandle::writeText(const std::ostringstream& text)
{
    const std::string collected = text.str();
    if (collected.size() > UINT32_MAX)
        return 0;
    return write(collected.data(), static_cast<std::uint32_t>(collected.size()));
}

// --- lines -------------------------------------------------------------------

bool FileHandle::readLine(std::string& line, char delimiter)
{
    if (!m_stream)
        return false;
    std::string collected;
    char c;
    // The delimiter is consumed but not kept, and a last line without one is still returned.
    while (m_stream->read(&c, 1) == 1) {
        if (c == delimiter)
            break;
        collected.push_back(c);
    }
    // Lines may end in CR LF: the CR belongs to the line end.
    if (delimiter == '\n' && !collected.empty() && collected.back() == '\r')
        collected.pop_back();
    // An empty line gives false just as the end of the stream does, and line keeps its old
    // content.
    if (collected.empty())
        return false;
    line.swap(collected);
    return true;
}

bool FileHandle::readLineWide(std::u16string& line, char16_t delimiter)
{
    // The longest line kept; the rest of a longer one is read as the next.
    constexpr std::size_t kMaxUnits = 16383;
    std::u16string collected;
    if (m_stream) {
        unsigned char bytes[2];
        while (collected.size() < kMaxUnits && m_stream->read(bytes, 2) == 2) {
            // Units are stored low byte first, as writeWideString writes them.
            const auto unit = static_cast<char16_t>(bytes[0] | (bytes[1] << 8));
            if (unit == delimiter)
                break;
            collected.push_back(unit);
        }
    }
    if (delimiter == u'\n' && !collected.empty() && collected.back() == u'\r')
        collected.pop_back();
    // Unlike in readLine, line is overwritten even when nothing was read.
    line = collected;
    return !line.empty();
}

} // namespace io
