#pragma once
// What the game rules' notices to clients are made of: an object's network
// id (-1 without a network identity) and 32-bit words written one by one,
// little-endian.

#include <cstdint>

namespace world {
class IObject;
}

namespace game {

int objectNetworkId(world::IObject* object);
// Writes the words at out (4 bytes each).
void writeNoticeWords(std::uint8_t* out, const std::uint32_t* words, int count);

} // namespace game
