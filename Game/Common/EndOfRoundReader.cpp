/*
 * Takes an end-of-round block apart and checks each declared size against the real length before
 * relying on it. The fixed fields and the player list are read through a bit stream, while the
 * compressed text is inflated straight from the block. Everything is gathered in a local result,
 * so the caller's data changes only on success.
 */
#include "Game/Common/EndOfRoundReader.h"

#include "IO/Network/BitStream.h"

#include <zlib.h>

#include <algorithm>

namespace game {

namespace {

// Puts the value together from its lowest byte up, the reverse of endOfRoundPut32.
std::uint32_t endOfRoundReadU32(net::BitStream& stream)
{
    std::uint8_t bytes[4] = {};
    stream.readBits(bytes, 32);
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// Inflates a whole zlib stream into at most `expected` bytes, in pieces, so
// a declared length never sizes a buffer by itself.
bool endOfRoundInflate(const std::uint8_t* source, std::uint32_t sourceLength, std::uint32_t expected,
                       std::string& text, std::string& error)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        error = "EOR decompression failed: zlib did not start";
        return false;
    }
    zs.next_in = const_cast<Bytef*>(source);
    zs.avail_in = sourceLength;
    constexpr std::uint32_t kPiece = 64 * 1024;
    int result = Z_OK;
    while (result == Z_OK) {
        // The text grows by at most 64 KB a round and is cut back to what inflate produced, so its
        // size is also the count of bytes done.
        const std::size_t done = text.size();
        // One byte beyond the declared length shows a text that is longer.
        const std::size_t room = std::min<std::size_t>(kPiece, std::size_t{expected} + 1 - done);
        // No room is left once the text is one byte too long. With 10 bytes expected, the first
        // round offers 11, and a text that fills them fails the size check below.
        if (room == 0)
            break;
        text.resize(done + room);
        zs.next_out = reinterpret_cast<Bytef*>(text.data() + done);
        zs.avail_out = static_cast<uInt>(room);
        result = inflate(&zs, Z_NO_FLUSH);
        text.resize(done + (room - zs.avail_out));
        if (result == Z_BUF_ERROR && zs.avail_in == 0)
            break;
    }
    const bool ended = result == Z_STREAM_END;
    // Input left over after the end of the zlib stream makes the block invalid as well.
    const bool whole = zs.avail_in == 0;
    inflateEnd(&zs);
    if (!ended || !whole || text.size() != expected) {
        // A stream that ended, but with the wrong size or leftover input, is reported as
        // Z_DATA_ERROR, because its own result would be Z_STREAM_END.
        error = "EOR decompression failed. Error code=" + std::to_string(ended ? Z_DATA_ERROR : result) +
                " Destsize=" + std::to_string(expected);
        return false;
    }
    return true;
}

} // namespace

bool readEndOfRoundBlock(const std::uint8_t* bytes, std::size_t length, EndOfRoundData& out, std::string& error)
{
    // The lower limit covers the two size fields and keeps length - 8 below from wrapping round.
    if (!bytes || length < 8 || length > EndOfRoundInfo::kMaxBlockSize) {
        error = "EOR block of " + std::to_string(length) + " bytes does not fit its layout";
        return false;
    }
    net::BitStream stream(nullptr, 0);
    stream.setReadBuffer(bytes, static_cast<std::uint32_t>(length));
    const std::uint32_t textLength = endOfRoundReadU32(stream);
    const std::uint32_t compressedSize = endOfRoundReadU32(stream);
    if (textLength > kEndOfRoundMaxTextBytes) {
        error = "EOR text of " + std::to_string(textLength) + " bytes is above the cap";
        return false;
    }
    // The compressed bytes, then at least the value and the count.
    if (compressedSize > EndOfRoundInfo::kMaxCompressedSize || compressedSize > length - 8 ||
        length - 8 - compressedSize < 5) {
        error = "EOR compressed size " + std::to_string(compressedSize) + " does not fit the block";
        return false;
    }
    // The text starts after the two sizes; the stream only skips over it to reach the value and
    // the players.
    const std::uint8_t* compressed = bytes + 8;
    stream.setMode(net::BitStream::kModeRead);
    stream.skipBits(compressedSize * 8);
    EndOfRoundData data;
    data.value = stream.readSignedInt(32);
    const std::uint32_t count = stream.readUInt(8);
    constexpr std::uint32_t kEntryBits = 8 + 6 * 16;
    // Two entries need 208 bits, so 208 to 215 remaining bits are accepted. Fewer would cut an
    // entry short, and more would leave at least a whole byte unexplained.
    const std::uint32_t left = static_cast<std::uint32_t>(length * 8) - stream.getReadPosition();
    // Whole entries, then less than a byte of padding.
    if (stream.hasError() || left < count * kEntryBits || left - count * kEntryBits >= 8) {
        error = "EOR player list of " + std::to_string(count) + " entries does not fit the block";
        return false;
    }
    data.players.resize(count);
    for (EndOfRoundInfo::PlayerEntry& entry : data.players) {
        entry.index = static_cast<int>(stream.readUInt(8));
        for (int& value : entry.values)
            value = stream.readSignedInt(16);
    }
    if (stream.hasError()) {
        error = "EOR player list does not read";
        return false;
    }
    // Inflating comes last, so a block with a bad layout is refused before that work is done.
    if (!endOfRoundInflate(compressed, compressedSize, textLength, data.text, error))
        return false;
    out = std::move(data);
    return true;
}

} // namespace game
