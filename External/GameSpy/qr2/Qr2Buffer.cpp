/*
 * Appends text, numbers and raw bytes to one fixed-size datagram, and ids to a key list. Text is
 * clipped at the end, while raw bytes go in whole or not at all. No writer lets the length pass
 * the capacity; freeBytes relies on that, as its unsigned subtraction would wrap.
 */
#include "External/GameSpy/qr2/Qr2Buffer.h"

#include <cstdio>
#include <cstring>

namespace qr2 {

bool bufferAddString(Buffer& buffer, const char* text)
{
    const std::size_t free = buffer.freeBytes();
    if (free == 0)
        return false;
    // A null text counts as empty and still adds its NUL.
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length + 1 <= free) {
        if (length)
            std::memcpy(buffer.data + buffer.length, text, length);
        buffer.data[buffer.length + length] = 0;
        buffer.length += static_cast<std::uint32_t>(length + 1);
        return true;
    }
    // Cut: the last byte that fits becomes the end of the text.
    std::memcpy(buffer.data + buffer.length, text, free - 1);
    // With 10 bytes free, a longer text leaves 9 characters and this NUL, and the buffer is full.
    buffer.data[kBufferCapacity - 1] = 0;
    buffer.length = static_cast<std::uint32_t>(kBufferCapacity);
    return true;
}

bool bufferAddInt(Buffer& buffer, std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    return bufferAddString(buffer, text);
}

bool bufferAddBytes(Buffer& buffer, const void* bytes, std::size_t count)
{
    if (count > buffer.freeBytes())
        return false;
    if (count)
        std::memcpy(buffer.data + buffer.length, bytes, count);
    buffer.length += static_cast<std::uint32_t>(count);
    return true;
}

bool bufferAddByte(Buffer& buffer, std::uint8_t byte)
{
    return bufferAddBytes(buffer, &byte, 1);
}

bool keyBufferAdd(KeyBuffer& keys, int keyId)
{
    // The upper bound keeps the id within one byte; an id already in the list is accepted again.
    if (keyId < 1 || keyId > 254 || keys.count >= kMaxKeyIds)
        return false;
    keys.keys[keys.count++] = static_cast<std::uint8_t>(keyId);
    return true;
}

} // namespace qr2
