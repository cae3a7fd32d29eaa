#pragma once

// Bit-level serialisation buffer of the network layer, with the quantisers
// that pack integers, floats, positions, directions and rotations into it.
//
// Wire format: stream bit p is bit (p mod 8) of byte p / 8, bit 0 being the
// least significant bit of the byte. A field of n bits stores bit i of its
// value at stream bit position + i, so a byte-aligned field is stored as the
// little-endian bytes of the value. Both ends must round identically, so the
// quantisers below are part of the format and must not be "improved".

#include <cstdint>

#include "Core/Math/Vector.h"

namespace net {

// Smallest b >= 0 with 2^b - 1 >= v: the width of a field that holds 0..v
// (0 -> 0, 1 -> 1, 2 and 3 -> 2, 255 -> 8, 256 -> 9).
int bitsForValue(uint32_t v);

// What a receiver reads for v written with writeUnitFloat(v, n): the value
// clamped to [0, 1], scaled to n bits, truncated and scaled back.
float quantizeUnitFloat(float v, int n);

// The unit vector a receiver rebuilds from writeDirection(v, n).
math::Vec3 quantizeDirection(const math::Vec3& v, int n);

class BitStream {
public:
    // Modes: reading mode is 1, any other value is writing mode.
    static constexpr int kModeWrite = 0;
    static constexpr int kModeRead = 1;

    // Error kinds.
    static constexpr int kErrorNone = 0;
    static constexpr int kErrorWrite = 1; // write past the capacity or the write limit
    static constexpr int kErrorRead = 2;  // read past the data length
    static constexpr int kErrorRange = 4; // direction angle out of range
    static constexpr int kErrorArgument = 8; // a precision that is not positive and finite

    // A position in bits together with the mode it belongs to.
    struct Mark {
        uint32_t position = 0;
        int mode = kModeWrite;
    };

    // Wraps a caller's buffer (not owned). A null buffer with capacity 0 gives
    // a stream that is pointed at data later (init, setReadBuffer).
    BitStream(void* buffer, uint32_t capacityBytes);
    // Allocates and owns a zeroed buffer of that many bytes.
    explicit BitStream(uint32_t capacityBytes);
    ~BitStream();

    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;

    // Clears positions, length, error, mode, the return mark, the saved state
    // and the context; keeps buffer, capacity, write limit and ownership.
    void reset();
    // Points at another buffer (not owned from then on), clears the write
    // limit, then resets.
    void init(void* buffer, uint32_t capacityBytes);
    // As init, then the whole buffer is the data to read.
    void setReadBuffer(const void* buffer, uint32_t bytes);
    // Copies n bytes into the stream's buffer from position 0 after a reset
    // (write limit cleared too) and makes them the data. False, with nothing
    // changed, when there is no buffer or n exceeds the capacity.
    bool setData(const void* bytes, uint32_t n);
    // Sets the data length when it fits the capacity; otherwise nothing.
    void setLength(uint32_t bits);

    // A reference record that writers attach for the code serialising
    // through the stream (a position); the stream only stores it.
    void setContext(const math::Vec3& context);
    void clearContext();
    bool hasContext() const { return m_hasContext; }
    const math::Vec3& getContext() const { return m_context; }

    // ---- raw access

    // Writes n bits of the source, taken as its bytes in memory order.
    // Refused (false, no new error) when n is 0 or the error flag is set;
    // fails with kErrorWrite when the field passes the capacity or a non-zero
    // write limit. Only the n bits of the field change.
    bool writeBits(const void* source, uint32_t n);
    // Reads n bits into the destination, least significant first; a partial
    // last byte gets its upper bits cleared, bytes past ceil(n/8) are not
    // touched. False without error for a null destination or n = 0; fails
    // with kErrorRead (position unchanged) when fewer than n bits remain.
    bool readBits(void* destination, uint32_t n);
    // Advances the read position (reading mode) or the write position
    // (writing mode, raising the length) under the rules of a read or write.
    bool skipBits(uint32_t n);

    // The read position in reading mode, the write position otherwise.
    uint32_t getPosition() const;
    Mark getMark() const { return Mark{getPosition(), m_mode}; }
    // Moves the current position (chosen by the present mode) to the mark
    // and takes its mode; false and no change when it lies past the length.
    bool seekToMark(const Mark& mark);
    // Remembers the current position for returnToSavedPosition, then seeks.
    bool restorePosition(const Mark& mark);
    // Goes back to where restorePosition left, when a return is pending.
    bool returnToSavedPosition();
    // Rollback point for a block that may not fit.
    void saveState();
    void rollback();
    void clearSavedState() { m_hasSavedState = false; }
    bool hasSavedState() const { return m_hasSavedState; }

    // ---- state

    uint8_t* getData() { return m_buffer; }
    const uint8_t* getData() const { return m_buffer; }
    uint32_t getCapacity() const { return m_capacity; }
    uint32_t getLength() const { return m_length; }
    uint32_t getReadPosition() const { return m_readPosition; }
    uint32_t getWritePosition() const { return m_writePosition; }
    uint32_t getWriteLimit() const { return m_writeLimit; }
    void setWriteLimit(uint32_t bits) { m_writeLimit = bits; }
    // Bits a write may still add: to the write limit when one is set, else
    // to the end of the buffer.
    uint32_t getBitsFree() const;
    int getMode() const { return m_mode; }
    void setMode(int mode) { m_mode = mode; }
    bool isReading() const { return m_mode == kModeRead; }

    bool hasError() const { return m_error; }
    int getErrorKind() const { return m_errorKind; }
    void setError(int kind);
    void clearError();

    // ---- typed helpers (n is the field width in bits)

    // One bit, 1 for true; returns b so it can stand in a condition.
    bool writeBool(bool b);
    bool readBool();
    // n bits (0 to 32) into a zeroed 32-bit value.
    uint32_t readUInt(uint32_t n);
    // Sign bit (1 when negative), then the magnitude in n - 1 bits.
    bool writeSignedInt(int32_t v, uint32_t n);
    int32_t readSignedInt(uint32_t n);
    // Sign bit, then the magnitude in 31 bits.
    BitStream& writeInt32(int32_t v);
    // value - min in bitsForValue(max - min + 1) bits. A value outside
    // [min, max] is clamped to it. The reader adds min to what it reads and
    // does not check the result against max.
    bool writeRangedInt(int32_t value, int32_t min, int32_t max);
    int32_t readRangedInt(int32_t min, int32_t max);
    // Three raw 32-bit floats x, y, z.
    math::Vec3 readVec3();

    // v clamped to [0, 1], times 2^n - 1, truncated, in n bits (1 to 32).
    bool writeUnitFloat(float v, int n);
    float readUnitFloat(int n);
    // n = 32: the raw float; otherwise writeUnitFloat((v + 1) * 0.5, n).
    bool writeSignedUnitFloat(float v, int n);
    // n = 32: the raw float; otherwise 2 * readUnitFloat(n) - 1. Either way
    // a magnitude of at most 2 / (2^n - 1) reads as exactly 0.
    float readSignedUnitFloat(int n);

    // Position p relative to a reference r with precision s (a length unit).
    // A and B: 2-bit size class; the 3-bit form adds class 7 for "unchanged".
    // Class 0 carries the absolute position as three raw floats. A precision
    // that is not positive and finite is refused with kErrorArgument: the
    // writer writes nothing, the reader reads nothing and returns r.
    bool writePositionDeltaA(const math::Vec3& p, const math::Vec3& r, float s);
    math::Vec3 readPositionDeltaA(const math::Vec3& r, float s);
    bool writePositionDeltaB(const math::Vec3& p, const math::Vec3& r, float s);
    math::Vec3 readPositionDeltaB(const math::Vec3& r, float s);
    bool writePositionDelta(const math::Vec3& p, const math::Vec3& r, float s);
    math::Vec3 readPositionDelta(const math::Vec3& r, float s);

    // A position relative to the context when the stream has one
    // (writePositionDeltaA), else size class 0 and three raw floats. The
    // reader is readPositionDeltaA relative to the context (zero without
    // one) with the same precision.
    bool writePosition(const math::Vec3& p, float precision);
    math::Vec3 readPosition(float precision);

    // A unit vector as two angles, each a signed unit float of n bits.
    // Angles beyond pi write nothing and set kErrorRange.
    bool writeDirection(const math::Vec3& v, int n);
    math::Vec3 readDirection(int n);

    // Quaternion as w, x, y, z signed unit floats; the reader normalises.
    bool writeRotation(const math::Quat& q, int n);
    math::Quat readRotation(int n);
    // Sign bit of w, then x, y, z; the reader rebuilds w.
    bool writeRotationSmallest(const math::Quat& q, int n);
    math::Quat readRotationSmallest(int n);

private:
    // The write and read rules for a field of n bits at the current
    // position; set the error on failure.
    bool canWrite(uint32_t n);
    bool canRead(uint32_t n);
    // Fields of at most 32 bits, passed as a value (host independent).
    void putValue(uint32_t position, uint32_t value, uint32_t n);
    uint32_t getValue(uint32_t position, uint32_t n) const;
    bool writeValue(uint32_t value, uint32_t n);
    bool writeFloat(float v);
    float readFloat();
    void setCurrentPosition(uint32_t position);

    bool writeDeltaClasses(const math::Vec3& p, const math::Vec3& r, float s,
                           const int* widths, int classCount, uint32_t classBits);
    math::Vec3 readDeltaClasses(const math::Vec3& r, float s, const int* widths, uint32_t classBits);

    uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;   // bytes
    uint32_t m_writeLimit = 0; // bits; 0 = only the capacity bounds writes
    bool m_owned = false;
    uint32_t m_readPosition = 0;
    uint32_t m_writePosition = 0;
    uint32_t m_length = 0; // bits
    bool m_error = false;
    int m_errorKind = kErrorNone;
    Mark m_returnMark;
    bool m_returnPending = false;
    int m_mode = kModeWrite;
    bool m_hasSavedState = false;
    Mark m_savedMark;
    uint32_t m_savedLength = 0;
    math::Vec3 m_context;
    bool m_hasContext = false;
};

} // namespace net
