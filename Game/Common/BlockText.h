#pragma once
// Texts inside the bit-packed data blocks (server information, level
// information, player information): a 16-bit length followed by that many
// 8-bit characters, no terminator.

#include <cstdint>
#include <string>

namespace net {
class BitStream;
}

namespace game {

// Writes the text as it is (callers cut it to their field's size first).
void writeBlockText(net::BitStream& stream, const std::string& text);
// A text of at most maxLength bytes; false, with text unchanged, when the
// length is larger or runs past the end of the data.
bool readBlockText(net::BitStream& stream, std::string& text, std::uint32_t maxLength);

} // namespace game
