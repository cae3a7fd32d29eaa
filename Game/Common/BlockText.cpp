/*
 * Writes and reads length-prefixed text in a bit stream, and the reader checks the length against
 * both the caller's limit and the remaining data before it allocates.
 */
#include "Game/Common/BlockText.h"

#include "IO/Network/BitStream.h"

namespace game {

void writeBlockText(net::BitStream& stream, const std::string& text)
{
    const std::uint16_t length = static_cast<std::uint16_t>(text.size());
    stream.writeBits(&length, 16);
    if (length > 0)
        stream.writeBits(text.data(), 8u * length);
}

bool readBlockText(net::BitStream& stream, std::string& text, std::uint32_t maxLength)
{
    std::uint16_t length = 0;
    if (!stream.readBits(&length, 16) || length > maxLength)
        return false;
    // The position is compared first so that the subtraction cannot drop below zero.
    if (stream.getReadPosition() > stream.getLength() || 8u * length > stream.getLength() - stream.getReadPosition())
        return false;
    std::string read(length, '\0');
    if (length > 0 && !stream.readBits(read.data(), 8u * length))
        return false;
    // Assigned only after every read succeeded, which keeps the caller's text intact on failure.
    text = std::move(read);
    return true;
}

} // namespace game
