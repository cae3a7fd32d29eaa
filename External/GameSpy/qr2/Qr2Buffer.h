#pragma once
// The writers of the query-and-reporting answers: one outgoing datagram of
// at most 1400 data bytes, and a list of key ids. Every writer clips at the
// datagram's end and keeps what it wrote NUL-ended.

#include <cstddef>
#include <cstdint>

namespace qr2 {

constexpr std::size_t kBufferCapacity = 1400;
constexpr int kMaxKeyIds = 254;

struct Buffer {
    std::uint8_t data[kBufferCapacity];
    std::uint32_t length = 0;

    std::size_t freeBytes() const { return kBufferCapacity - length; }
};

struct KeyBuffer {
    std::uint8_t keys[kMaxKeyIds];
    int count = 0;
};

// Appends the text and its NUL. When it does not fit, as much as fits is
// written and the last byte written is a NUL. False only when no byte was
// free.
bool bufferAddString(Buffer& buffer, const char* text);
// Appends the decimal text ("%d") of the value in the same way.
bool bufferAddInt(Buffer& buffer, std::int32_t value);
// Appends raw bytes when all of them fit; false (nothing written) otherwise.
bool bufferAddBytes(Buffer& buffer, const void* bytes, std::size_t count);
bool bufferAddByte(Buffer& buffer, std::uint8_t byte);

// Appends a key id in 1 to 254; refuses (false) any other id and a 255th
// entry.
bool keyBufferAdd(KeyBuffer& keys, int keyId);

} // namespace qr2
