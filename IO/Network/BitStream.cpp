/*
 * Packs values into a byte buffer as fields of 1 to 32 bits and unpacks them again, keeping
 * separate read and write positions and a shared data length. Typed writers reduce a value to an
 * integer field and pass it through canWrite to putValue; typed readers go through canRead to
 * getValue and reverse the reduction. Nothing in the stream describes its fields, so a reader must
 * make the matching calls in the writer's order, with equal widths, ranges, precisions and
 * reference positions. Failures set an error flag that blocks further writes, so a run of calls
 * can be checked once at its end. The free quantize functions run the same encode and decode steps
 * without a stream, giving a sender the value its receiver will see.
 */
#include "IO/Network/BitStream.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace net {

namespace {

constexpr float kPi = 3.1415927f;
// Compared with the raw delta length, in position units and before any scaling by the precision.
constexpr float kUnchangedLength = 1.1920929e-7f;

// Size-class widths in bits per component, indexed by class (class 0 is the
// raw absolute position and has no width).
constexpr int kWidthsA[] = {0, 20, 16, 12};
// Widths include the sign bit. A class 3 delta here costs 2 + 3 * 8 = 26 bits, against 2 + 3 * 32
// = 98 for the absolute class 0.
constexpr int kWidthsB[] = {0, 12, 10, 8};
constexpr int kWidths3[] = {0, 24, 20, 16, 12, 10, 8};
constexpr uint32_t kClassUnchanged = 7;

constexpr uint32_t lowMask(uint32_t n)
{
    // Shifting a 32-bit value by 32 is undefined, so the full mask is a case of its own.
    return n >= 32 ? 0xFFFFFFFFu : (1u << n) - 1u;
}

// 2^n - 1 as the unit-float scale (n = 32 gives 4294967295).
double unitScale(int n)
{
    return static_cast<double>(lowMask(static_cast<uint32_t>(n)));
}

// A byte count in bits; bit positions are 32-bit, so larger buffers are
// addressed up to the last whole bit position.
uint32_t bitsOf(uint32_t bytes)
{
    const uint64_t bits = static_cast<uint64_t>(bytes) * 8;
    // Saturates instead of wrapping: 0x20000000 bytes are 2^32 bits, which would otherwise become
    // 0.
    return bits > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bits);
}

bool validFloatWidth(int n)
{
    return n >= 1 && n <= 32;
}

// Sender side of the unit-float quantiser. The product is taken in extended
// precision so that the truncation is exact for every width; NaN counts as 0.
uint32_t encodeUnit(float v, int n)
{
    // Written as a negation so that NaN, for which every comparison is false, takes this branch
    // too.
    if (!(v > 0.0f))
        v = 0.0f;
    else if (v > 1.0f)
        v = 1.0f;
    // A 24-bit float significand times a 32-bit scale can need 56 bits, more than the 53 of a
    // double. For v = 0.5 and n = 8 the product is 127.5, sent as 127 and decoded as 127 / 255,
    // about 0.498.
    const long double product = static_cast<long double>(v) * static_cast<long double>(unitScale(n));
    return static_cast<uint32_t>(product);
}

// Receiver side: q / (2^n - 1) in double precision.
float decodeUnit(uint32_t q, int n)
{
    return static_cast<float>(static_cast<double>(q) / unitScale(n));
}

// Values this close to 0 read as exactly 0 (a signed 0 does not survive the
// truncation otherwise).
float snapSigned(float d, int n)
{
    // The threshold is two steps of the unit scale. For n = 8, v = 0 is sent as 127 and decodes to
    // 254 / 255 - 1, about -0.0039; the threshold of about 0.0078 turns that into 0. Codes 127 and
    // 128 both snap, while 126 and 129 (about 0.0118 in magnitude) survive.
    const float threshold = static_cast<float>(2.0 / unitScale(n));
    return std::fabs(d) <= threshold ? 0.0f : d;
}

float decodeSigned(uint32_t q, int n)
{
    return snapSigned(2.0f * decodeUnit(q, n) - 1.0f, n);
}

// What writeSignedUnitFloat followed by readSignedUnitFloat yields.
float quantizeSigned(float v, int n)
{
    // At 32 bits the raw float travels, so there is no clamp or truncation to reproduce, just the
    // reader's zero snap.
    if (n == 32)
        return snapSigned(v, n);
    return decodeSigned(encodeUnit((v + 1.0f) * 0.5f, n), n);
}

// The two angles of a direction: around z from x, and down from z.
void directionAngles(const math::Vec3& v, float& a, float& b)
{
    a = std::atan2(v.y, v.x);
    // Rounding can leave z of a unit vector slightly beyond 1, where acos would give NaN; hence
    // the clamp. The result lies in 0 to pi, while a covers -pi to pi.
    b = std::acos(math::clampFloat(v.z, -1.0f, 1.0f));
}

math::Vec3 directionFromAngles(float a, float b)
{
    const float sb = std::sin(b);
    return math::Vec3(sb * std::cos(a), sb * std::sin(a), std::cos(b));
}

// Rotations are sent normalised when a vector component exceeds 1.
math::Quat rotationToSend(const math::Quat& q)
{
    math::Quat out = q;
    // The components x, y and z are tested, not w. A rotation that passes is sent as it is, and
    // below 32 bits the unit-float encoder clamps what still lies outside [-1, 1].
    if (std::fabs(q.x) > 1.0f || std::fabs(q.y) > 1.0f || std::fabs(q.z) > 1.0f)
        out.normalize();
    return out;
}

// A position delta's precision: a length unit, so positive and finite.
bool validPrecision(float s)
{
    // NaN fails the first comparison; the second rejects infinity, whose reciprocal would turn
    // deltas into 0.
    return s > 0.0f && std::isfinite(s);
}

// trunc(x) for the delta integers; the size classes keep |x| below 2^23.
int32_t truncToInt(float x)
{
    return static_cast<int32_t>(x);
}

} // namespace

int bitsForValue(uint32_t v)
{
    return static_cast<int>(std::bit_width(v));
}

float quantizeUnitFloat(float v, int n)
{
    if (!validFloatWidth(n))
        return 0.0f;
    return decodeUnit(encodeUnit(v, n), n);
}

math::Vec3 quantizeDirection(const math::Vec3& v, int n)
{
    if (!validFloatWidth(n))
        return math::Vec3();
    float a = 0.0f;
    float b = 0.0f;
    directionAngles(v, a, b);
    // Dividing by pi maps the angles into the signed unit range. These steps must stay in line
    // with writeDirection and readDirection, or sender and receiver end up with different vectors.
    const float qa = quantizeSigned(a / kPi, n) * kPi;
    const float qb = quantizeSigned(b / kPi, n) * kPi;
    return directionFromAngles(qa, qb);
}

// ------------------------------------------------------------ construction

BitStream::BitStream(void* buffer, uint32_t capacityBytes)
    : m_buffer(static_cast<uint8_t*>(buffer)), m_capacity(buffer ? capacityBytes : 0)
{
}

// The trailing () zeroes the allocation. A capacity of 0 allocates nothing and leaves the stream
// without ownership.
BitStream::BitStream(uint32_t capacityBytes)
    : m_buffer(capacityBytes ? new uint8_t[capacityBytes]() : nullptr), m_capacity(capacityBytes),
      m_owned(capacityBytes != 0)
{
}

BitStream::~BitStream()
{
    if (m_owned)
        delete[] m_buffer;
}

void BitStream::reset()
{
    // The buffer's bytes are left as they are; with the length at 0 they no longer count as data.
    m_readPosition = 0;
    m_writePosition = 0;
    m_length = 0;
    m_error = false;
    m_errorKind = kErrorNone;
    m_returnMark = Mark();
    m_returnPending = false;
    m_mode = kModeWrite;
    m_hasSavedState = false;
    m_savedMark = Mark();
    m_savedLength = 0;
    clearContext();
}

void BitStream::init(void* buffer, uint32_t capacityBytes)
{
    // A stream that owned its buffer gives it up when pointed elsewhere; the
    // caller's buffer is never freed.
    if (m_owned && buffer != m_buffer) {
        // Must happen before m_buffer is overwritten. If the stream's own pointer is passed in,
        // this block is skipped and ownership stays, so the destructor still frees the buffer.
        delete[] m_buffer;
        m_owned = false;
    }
    m_buffer = static_cast<uint8_t*>(buffer);
    // A null buffer forces the capacity to 0, which makes the bounds check in canWrite refuse
    // writes before the pointer is used.
    m_capacity = buffer ? capacityBytes : 0;
    m_writeLimit = 0;
    reset();
}

void BitStream::setReadBuffer(const void* buffer, uint32_t bytes)
{
    // Reading never writes through the pointer; writes are the caller's
    // choice, as with any wrapped buffer.
    init(const_cast<void*>(buffer), bytes);
    // Has to follow init, whose reset clears the length. The mode is still writing here: reads
    // work regardless, but getPosition, skipBits and marks follow the read position only after
    // setMode(kModeRead).
    m_length = bitsOf(m_capacity);
}

bool BitStream::setData(const void* bytes, uint32_t n)
{
    // Checked before the reset so that a refusal leaves the stream untouched. A null source is
    // accepted when n is 0, which gives empty data.
    if (!m_buffer || n > m_capacity || (n && !bytes))
        return false;
    reset();
    m_writeLimit = 0;
    // memmove allows the source to overlap the stream's own buffer.
    if (n)
        std::memmove(m_buffer, bytes, n);
    // The write position stays at 0, so a following write overlays the start of this data instead
    // of appending to it.
    m_length = bitsOf(n);
    return true;
}

void BitStream::setLength(uint32_t bits)
{
    // The positions do not move. After shrinking the length below the read position, the next read
    // fails in canRead.
    if (static_cast<uint64_t>(bits) <= static_cast<uint64_t>(m_capacity) * 8)
        m_length = bits;
}

void BitStream::setContext(const math::Vec3& context)
{
    m_context = context;
    m_hasContext = true;
}

void BitStream::clearContext()
{
    m_context = math::Vec3();
    m_hasContext = false;
}

uint32_t BitStream::getBitsFree() const
{
    const uint64_t capacityBits = static_cast<uint64_t>(m_capacity) * 8;
    const uint64_t end = m_writeLimit ? m_writeLimit : capacityBits;
    // A write position at or past the end yields 0 instead of wrapping around to a huge count.
    return end > m_writePosition ? static_cast<uint32_t>(end - m_writePosition) : 0u;
}

void BitStream::setError(int kind)
{
    // One kind is kept at a time; a later error replaces the earlier one.
    m_error = true;
    m_errorKind = kind;
}

void BitStream::clearError()
{
    m_error = false;
    m_errorKind = kErrorNone;
}

// ------------------------------------------------------------ raw access

bool BitStream::canWrite(uint32_t n)
{
    // The error flag is sticky for writes: after any error, a read error included, they are
    // refused until clearError, reset or rollback. The recorded kind stays that of the failure,
    // not of the refused writes.
    if (n == 0 || m_error)
        return false;
    // The sum is taken in 64 bits so that a large n cannot wrap past the capacity test.
    const uint64_t end = static_cast<uint64_t>(m_writePosition) + n;
    if (end > static_cast<uint64_t>(m_capacity) * 8 || (m_writeLimit != 0 && end > m_writeLimit)) {
        setError(kErrorWrite);
        return false;
    }
    return true;
}

bool BitStream::canRead(uint32_t n)
{
    // The error flag is not consulted, so a shorter read may still succeed after a failed one:
    // with 5 bits left, 8 bits fail and 4 then pass. Callers should test hasError before using a
    // group of values.
    if (static_cast<uint64_t>(m_readPosition) + n > m_length) {
        setError(kErrorRead);
        return false;
    }
    return true;
}

// Stores the low n (1..32) bits of value at a bit position known to fit.
// The field touches at most five bytes; bits outside it keep their values.
void BitStream::putValue(uint32_t position, uint32_t value, uint32_t n)
{
    // Example: value 22 in 5 bits at position 6 gives shift 6, mask 0x7C0 and bits 0x580 over two
    // bytes. The first byte takes 0x80 under mask 0xC0, the second 0x05 under mask 0x07.
    const uint32_t shift = position & 7u;
    uint8_t* out = m_buffer + (position >> 3);
    const uint64_t mask = static_cast<uint64_t>(lowMask(n)) << shift;
    // The mask also drops bits of value above n, which would otherwise spill into the neighbouring
    // field.
    const uint64_t bits = (static_cast<uint64_t>(value) << shift) & mask;
    // Counting just the bytes touched keeps a field at the very end of the buffer from reaching
    // beyond it.
    const uint32_t bytes = (shift + n + 7u) >> 3;
    for (uint32_t i = 0; i < bytes; ++i) {
        const uint8_t m = static_cast<uint8_t>(mask >> (8 * i));
        out[i] = static_cast<uint8_t>((out[i] & ~m) | static_cast<uint8_t>(bits >> (8 * i)));
    }
}

// Reads n (1..32) bits at a bit position known to lie inside the data.
uint32_t BitStream::getValue(uint32_t position, uint32_t n) const
{
    const uint32_t shift = position & 7u;
    const uint8_t* in = m_buffer + (position >> 3);
    const uint32_t bytes = (shift + n + 7u) >> 3;
    // Shift plus width can reach 39 bits, so the bytes are gathered in 64 bits before shifting
    // down.
    uint64_t bits = 0;
    for (uint32_t i = 0; i < bytes; ++i)
        bits |= static_cast<uint64_t>(in[i]) << (8 * i);
    return static_cast<uint32_t>(bits >> shift) & lowMask(n);
}

bool BitStream::writeValue(uint32_t value, uint32_t n)
{
    if (n > 32 || !canWrite(n))
        return false;
    putValue(m_writePosition, value, n);
    m_writePosition += n;
    // The length is a high-water mark: going back to patch an earlier field does not cut off the
    // data behind it.
    if (m_writePosition > m_length)
        m_length = m_writePosition;
    return true;
}

bool BitStream::writeBits(const void* source, uint32_t n)
{
    // The whole field is checked up front, so a refused write leaves no partial data.
    if (!source || !canWrite(n))
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    uint32_t position = m_writePosition;
    // Works in chunks of up to 32 bits, assembled byte by byte so that host byte order plays no
    // part. For n = 40 the chunks are 32 and 8 bits, and five source bytes are read.
    for (uint32_t done = 0; done < n; done += 32, in += 4) {
        const uint32_t chunk = n - done < 32 ? n - done : 32;
        const uint32_t bytes = (chunk + 7u) >> 3;
        uint32_t value = 0;
        for (uint32_t i = 0; i < bytes; ++i)
            value |= static_cast<uint32_t>(in[i]) << (8 * i);
        putValue(position, value, chunk);
        position += chunk;
    }
    m_writePosition = position;
    if (m_writePosition > m_length)
        m_length = m_writePosition;
    return true;
}

bool BitStream::readBits(void* destination, uint32_t n)
{
    if (!destination || n == 0)
        return false;
    if (!canRead(n))
        return false;
    uint8_t* out = static_cast<uint8_t*>(destination);
    uint32_t position = m_readPosition;
    for (uint32_t done = 0; done < n; done += 32, out += 4) {
        const uint32_t chunk = n - done < 32 ? n - done : 32;
        const uint32_t value = getValue(position, chunk);
        const uint32_t bytes = (chunk + 7u) >> 3;
        for (uint32_t i = 0; i < bytes; ++i)
            out[i] = static_cast<uint8_t>(value >> (8 * i));
        position += chunk;
    }
    m_readPosition = position;
    return true;
}

bool BitStream::skipBits(uint32_t n)
{
    if (n == 0)
        return false;
    if (m_mode == kModeRead) {
        if (!canRead(n))
            return false;
        m_readPosition += n;
        return true;
    }
    if (!canWrite(n))
        return false;
    // The skipped bits keep whatever the buffer held, yet count as data once the length is raised.
    // This suits reserving a field to be filled in later.
    m_writePosition += n;
    if (m_writePosition > m_length)
        m_length = m_writePosition;
    return true;
}

uint32_t BitStream::getPosition() const
{
    return m_mode == kModeRead ? m_readPosition : m_writePosition;
}

void BitStream::setCurrentPosition(uint32_t position)
{
    // No bounds check here; seekToMark and returnToSavedPosition compare with the length first.
    if (m_mode == kModeRead)
        m_readPosition = position;
    else
        m_writePosition = position;
}

bool BitStream::seekToMark(const Mark& mark)
{
    if (mark.position > m_length)
        return false;
    // Order matters: the position moved is that of the present mode, and the mark's mode takes
    // effect afterwards.
    setCurrentPosition(mark.position);
    m_mode = mark.mode;
    return true;
}

bool BitStream::restorePosition(const Mark& mark)
{
    // Taken before the seek, which changes both position and mode. There is a single return mark,
    // so a second call replaces the first. The return stays pending even if the seek is refused.
    m_returnMark = getMark();
    m_returnPending = true;
    return seekToMark(mark);
}

bool BitStream::returnToSavedPosition()
{
    if (!m_returnPending)
        return false;
    // Cleared before the length test, so a return is used up even when it fails.
    m_returnPending = false;
    if (m_returnMark.position > m_length)
        return false;
    setCurrentPosition(m_returnMark.position);
    m_mode = m_returnMark.mode;
    return true;
}

void BitStream::saveState()
{
    m_hasSavedState = true;
    m_savedMark = getMark();
    m_savedLength = m_length;
}

void BitStream::rollback()
{
    // Seeks while the longer length is still in force, then shortens it. Call this after
    // saveState, as the saved-state flag is not tested. Bytes written in between stay in the
    // buffer.
    seekToMark(m_savedMark);
    m_length = m_savedLength;
    m_hasSavedState = false;
    // A block that did not fit has set the error flag, and canWrite would refuse everything that
    // follows. Errors from before saveState are dropped as well.
    clearError();
}

// ------------------------------------------------------------ typed helpers

bool BitStream::writeBool(bool b)
{
    // The write's result is not returned, so a failure shows only in hasError.
    writeValue(b ? 1u : 0u, 1);
    return b;
}

bool BitStream::readBool()
{
    return readUInt(1) != 0;
}

uint32_t BitStream::readUInt(uint32_t n)
{
    // A refused read returns 0, which looks like a genuine 0; a short read can be told apart by
    // hasError, a bad width sets no error.
    if (n == 0 || n > 32 || !canRead(n))
        return 0;
    const uint32_t value = getValue(m_readPosition, n);
    m_readPosition += n;
    return value;
}

bool BitStream::writeSignedInt(int32_t v, uint32_t n)
{
    if (n == 0 || n > 32)
        return false;
    // The magnitude in unsigned arithmetic, so the most negative value is
    // defined (its 31 magnitude bits are 0).
    const uint32_t magnitude = v < 0 ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    if (!writeValue(v < 0 ? 1u : 0u, 1))
        return false;
    // The magnitude is masked, not clamped, so v must fit n - 1 bits. In 4 bits, -5 goes out as
    // sign 1 and magnitude 5, while 9 would be cut to 1. Sign and magnitude are two writes; if the
    // second fails, the sign bit remains written.
    return n == 1 || writeValue(magnitude & lowMask(n - 1), n - 1);
}

int32_t BitStream::readSignedInt(uint32_t n)
{
    if (n == 0 || n > 32)
        return 0;
    const bool negative = readUInt(1) != 0;
    const int32_t magnitude = static_cast<int32_t>(readUInt(n - 1)); // at most 2^31 - 1
    return negative ? -magnitude : magnitude;
}

BitStream& BitStream::writeInt32(int32_t v)
{
    // The result is dropped to allow chaining; the sticky error flag lets the caller check once
    // after the last call.
    writeSignedInt(v, 32);
    return *this;
}

namespace {

// The ranged-integer width; a range of 2^32 or more values takes 32 bits,
// an empty range none.
uint32_t rangedWidth(int32_t min, int32_t max)
{
    // The full int32 range spans 2^32 values, which needs 64-bit arithmetic. The width comes from
    // the count of values, not the largest offset: -10 to 10 has 21 values and takes 5 bits, 0 to
    // 3 has 4 and takes 3. Writer and reader both depend on this rule.
    const int64_t span = static_cast<int64_t>(max) - min + 1;
    if (span <= 0)
        return 0;
    if (span > 0xFFFFFFFFll)
        return 32;
    return static_cast<uint32_t>(bitsForValue(static_cast<uint32_t>(span)));
}

} // namespace

bool BitStream::writeRangedInt(int32_t value, int32_t min, int32_t max)
{
    // Like the float quantisers, a value outside the field's range goes out
    // as the nearest end of it.
    if (value > max)
        value = max;
    if (value < min)
        value = min;
    // In the range -10 to 10, the value 7 is sent as offset 17.
    const uint32_t offset = static_cast<uint32_t>(static_cast<int64_t>(value) - min);
    return writeValue(offset, rangedWidth(min, max));
}

int32_t BitStream::readRangedInt(int32_t min, int32_t max)
{
    const uint32_t offset = readUInt(rangedWidth(min, max));
    // With that 5-bit field, an offset of 31 would read as 21, above the maximum of 10, so callers
    // that index with the result must check it themselves.
    return static_cast<int32_t>(static_cast<int64_t>(min) + offset);
}

bool BitStream::writeFloat(float v)
{
    return writeValue(std::bit_cast<uint32_t>(v), 32);
}

float BitStream::readFloat()
{
    return std::bit_cast<float>(readUInt(32));
}

math::Vec3 BitStream::readVec3()
{
    math::Vec3 v;
    // Separate statements fix the order x, y, z; as constructor arguments the reads would have no
    // guaranteed order.
    v.x = readFloat();
    v.y = readFloat();
    v.z = readFloat();
    return v;
}

bool BitStream::writeUnitFloat(float v, int n)
{
    if (!validFloatWidth(n))
        return false;
    return writeValue(encodeUnit(v, n), static_cast<uint32_t>(n));
}

float BitStream::readUnitFloat(int n)
{
    if (!validFloatWidth(n))
        return 0.0f;
    return decodeUnit(readUInt(static_cast<uint32_t>(n)), n);
}

bool BitStream::writeSignedUnitFloat(float v, int n)
{
    if (n == 32)
        return writeFloat(v);
    // Example: 0.25 in 8 bits becomes 0.625, is sent as 159 and reads back as 318 / 255 - 1, about
    // 0.247.
    return writeUnitFloat((v + 1.0f) * 0.5f, n);
}

float BitStream::readSignedUnitFloat(int n)
{
    if (!validFloatWidth(n))
        return 0.0f;
    // A failed read supplies 0, so for widths 2 to 31 the result is then -1, not 0.
    const float d = n == 32 ? readFloat() : 2.0f * readUnitFloat(n) - 1.0f;
    return snapSigned(d, n);
}

// ------------------------------------------------------------ position deltas

bool BitStream::writeDeltaClasses(const math::Vec3& p, const math::Vec3& r, float s,
                                  const int* widths, int classCount, uint32_t classBits)
{
    if (!validPrecision(s)) {
        setError(kErrorArgument);
        return false;
    }
    const math::Vec3 d = p - r;
    const float e = 1.0f / s;
    const float length = d.length();

    if (classBits == 3 && length < kUnchangedLength)
        return writeValue(kClassUnchanged, classBits);

    // The narrowest class first. NaN or infinite lengths take none.
    const float scaled = length * e;
    int chosen = 0;
    for (int c = classCount - 1; c >= 1; --c) {
        if (scaled < std::ldexp(1.0f, widths[c] - 1)) {
            chosen = c;
            break;
        }
    }
    // The class goes first because the reader needs it to know the width of what follows.
    if (!writeValue(static_cast<uint32_t>(chosen), classBits))
        return false;
    if (chosen == 0)
        return writeFloat(p.x) && writeFloat(p.y) && writeFloat(p.z);
    const uint32_t width = static_cast<uint32_t>(widths[chosen]);
    // Truncation is towards zero, so a component loses less than about one unit of s: 0.7 at s =
    // 0.25 is sent as 2 and restored as 0.5.
    return writeSignedInt(truncToInt(d.x * e), width) && writeSignedInt(truncToInt(d.y * e), width)
        && writeSignedInt(truncToInt(d.z * e), width);
}

math::Vec3 BitStream::readDeltaClasses(const math::Vec3& r, float s, const int* widths,
                                       uint32_t classBits)
{
    if (!validPrecision(s)) {
        setError(kErrorArgument);
        return r;
    }
    // Every value of the class field is a class: 2 bits give 0 to 3, 3 bits
    // 0 to 7 with 7 meaning "unchanged".
    const uint32_t cls = readUInt(classBits);
    if (classBits == 3 && cls == kClassUnchanged)
        return r;
    if (cls == 0)
        return readVec3();
    const uint32_t width = static_cast<uint32_t>(widths[cls]);
    // r must be the reference the writer used, since only the offset from it is in the stream.
    const int32_t kx = readSignedInt(width);
    const int32_t ky = readSignedInt(width);
    const int32_t kz = readSignedInt(width);
    return math::Vec3(r.x + static_cast<float>(kx) * s, r.y + static_cast<float>(ky) * s,
                      r.z + static_cast<float>(kz) * s);
}

bool BitStream::writePositionDeltaA(const math::Vec3& p, const math::Vec3& r, float s)
{
    return writeDeltaClasses(p, r, s, kWidthsA, 4, 2);
}

math::Vec3 BitStream::readPositionDeltaA(const math::Vec3& r, float s)
{
    return readDeltaClasses(r, s, kWidthsA, 2);
}

bool BitStream::writePosition(const math::Vec3& p, float precision)
{
    if (m_hasContext)
        return writePositionDeltaA(p, m_context, precision);
    // Class 0 of form A, written by hand, so readPosition needs no separate format for a stream
    // without context.
    return writeValue(0, 2) && writeFloat(p.x) && writeFloat(p.y) && writeFloat(p.z);
}

math::Vec3 BitStream::readPosition(float precision)
{
    return readPositionDeltaA(m_hasContext ? m_context : math::Vec3(), precision);
}

bool BitStream::writePositionDeltaB(const math::Vec3& p, const math::Vec3& r, float s)
{
    return writeDeltaClasses(p, r, s, kWidthsB, 4, 2);
}

math::Vec3 BitStream::readPositionDeltaB(const math::Vec3& r, float s)
{
    return readDeltaClasses(r, s, kWidthsB, 2);
}

bool BitStream::writePositionDelta(const math::Vec3& p, const math::Vec3& r, float s)
{
    return writeDeltaClasses(p, r, s, kWidths3, 7, 3);
}

math::Vec3 BitStream::readPositionDelta(const math::Vec3& r, float s)
{
    return readDeltaClasses(r, s, kWidths3, 3);
}

// ------------------------------------------------------------ directions, rotations

bool BitStream::writeDirection(const math::Vec3& v, int n)
{
    float a = 0.0f;
    float b = 0.0f;
    directionAngles(v, a, b);
    if (std::fabs(a) > kPi || std::fabs(b) > kPi) {
        setError(kErrorRange);
        return false;
    }
    return writeSignedUnitFloat(a / kPi, n) && writeSignedUnitFloat(b / kPi, n);
}

math::Vec3 BitStream::readDirection(int n)
{
    // The two reads stay in separate statements to keep the writer's order, a before b.
    const float a = readSignedUnitFloat(n) * kPi;
    const float b = readSignedUnitFloat(n) * kPi;
    return directionFromAngles(a, b);
}

bool BitStream::writeRotation(const math::Quat& q, int n)
{
    const math::Quat s = rotationToSend(q);
    // The order w, x, y, z is part of the format; the && chain stops at the first field that
    // fails.
    return writeSignedUnitFloat(s.w, n) && writeSignedUnitFloat(s.x, n) && writeSignedUnitFloat(s.y, n)
        && writeSignedUnitFloat(s.z, n);
}

math::Quat BitStream::readRotation(int n)
{
    // No zero snap here, unlike readSignedUnitFloat.
    auto component = [this, n]() {
        if (n == 32)
            return readFloat();
        return 2.0f * readUnitFloat(n) - 1.0f;
    };
    math::Quat q;
    q.w = component();
    q.x = component();
    q.y = component();
    q.z = component();
    // Restores unit length after quantisation has shifted the components independently.
    q.normalize();
    return q;
}

bool BitStream::writeRotationSmallest(const math::Quat& q, int n)
{
    const math::Quat s = rotationToSend(q);
    // Takes 1 + 3n bits instead of 4n. The magnitude of w is not sent, so the rotation must have
    // unit length for the reader to recover it.
    return writeValue(s.w < 0.0f ? 1u : 0u, 1) && writeSignedUnitFloat(s.x, n)
        && writeSignedUnitFloat(s.y, n) && writeSignedUnitFloat(s.z, n);
}

math::Quat BitStream::readRotationSmallest(int n)
{
    const bool negative = readUInt(1) != 0;
    math::Quat q;
    q.x = readSignedUnitFloat(n);
    q.y = readSignedUnitFloat(n);
    q.z = readSignedUnitFloat(n);
    const float sum = q.x * q.x + q.y * q.y + q.z * q.z;
    // Solves w from unit length: x = 0.6 with y = z = 0 gives 0.8. Quantised components can sum to
    // slightly more than 1, and the cap keeps the square root from yielding NaN.
    float w = std::sqrt(1.0f - (sum < 1.0f ? sum : 1.0f));
    // The test for w > 0 keeps a zero from becoming negative zero.
    if (negative && w > 0.0f)
        w = -w;
    q.w = w;
    return q;
}

} // namespace net
