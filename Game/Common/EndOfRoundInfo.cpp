/*
 * Packs the round's text and scores into one byte block, rebuilt only after a setter has marked
 * the data dirty. The layout is text size, compressed size, compressed text, value, player count
 * and player entries, and readEndOfRoundBlock depends on this order. The finished bytes reach
 * m_block only when all of it fitted.
 */
#include "Game/Common/EndOfRoundInfo.h"

#include "IO/Network/BitStream.h"

#include <zlib.h>

#include <algorithm>

namespace game {

namespace {

// Writes the lowest byte first, whatever the machine's byte order: 0x0102 goes out as 02 01 00 00.
void endOfRoundPut32(net::BitStream& stream, std::uint32_t value)
{
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
    stream.writeBits(bytes, 32);
}

} // namespace

bool EndOfRoundInfo::build(std::string& error)
{
    // A failed build is remembered too: it is not tried again until a setter changes the data.
    if (!m_dirty) {
        if (!m_built)
            error = "the end-of-round data could not be built";
        return m_built;
    }
    m_dirty = false;
    m_built = false;
    m_block.clear();
    // The text, compressed at zlib's default level.
    uLongf compressedSize = compressBound(static_cast<uLong>(m_text.size()));
    std::vector<std::uint8_t> compressed(compressedSize);
    const int result = compress2(compressed.data(), &compressedSize,
                                 reinterpret_cast<const Bytef*>(m_text.data()), static_cast<uLong>(m_text.size()),
                                 Z_DEFAULT_COMPRESSION);
    if (result != Z_OK) {
        error = "EOR compression failed. Error code=" + std::to_string(result) +
                " Srcsize=" + std::to_string(m_text.size());
        return false;
    }
    if (compressedSize > kMaxCompressedSize) {
        error = "EOR block too large. Size = " + std::to_string(compressedSize) +
                ", Max size = " + std::to_string(kMaxCompressedSize);
        return false;
    }
    std::vector<std::uint8_t> buffer(kMaxBlockSize);
    net::BitStream stream(buffer.data(), kMaxBlockSize);
    endOfRoundPut32(stream, static_cast<std::uint32_t>(m_text.size()));
    endOfRoundPut32(stream, static_cast<std::uint32_t>(compressedSize));
    for (uLongf i = 0; i < compressedSize; ++i)
        stream.writeBits(&compressed[i], 8);
    stream.writeSignedInt(m_value, 32);
    const std::size_t count = std::min<std::size_t>(m_players.size(), 255);
    const std::uint8_t countByte = static_cast<std::uint8_t>(count);
    stream.writeBits(&countByte, 8);
    for (std::size_t i = 0; i < count; ++i) {
        const PlayerEntry& entry = m_players[i];
        const std::uint8_t index = static_cast<std::uint8_t>(entry.index);
        stream.writeBits(&index, 8);
        // A score of 40000 is sent as 32767, so it cannot wrap in 16 bits.
        for (int value : entry.values)
            stream.writeSignedInt(std::clamp(value, -32767, 32767), 16);
    }
    // An entry takes 13 bytes. With 32768 compressed bytes and 13 bytes of other fields, 1089
    // bytes are left, enough for 83 entries; more players than that fail here.
    if (stream.hasError()) {
        error = "EOR block too large for its buffer";
        return false;
    }
    // The position counts bits, so it is rounded up to whole bytes.
    m_block.assign(buffer.begin(), buffer.begin() + (stream.getWritePosition() + 7) / 8);
    m_built = true;
    return true;
}

} // namespace game
