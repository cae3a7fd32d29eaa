#pragma once
// Reads an end-of-round block (data block 8) back as a receiver does: the
// text, inflated, the end-of-round delay and each player's six score
// values. Every length in the block is checked against the bytes that
// remain, and the inflated text is capped before anything is allocated.

#include "Game/Common/EndOfRoundInfo.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace game {

struct EndOfRoundData {
    std::string text;
    int value = 0;
    std::vector<EndOfRoundInfo::PlayerEntry> players;
};

// The largest inflated text a receiver accepts.
constexpr std::uint32_t kEndOfRoundMaxTextBytes = 8u << 20;

// False, with the reason and `out` untouched, for a block that is cut short,
// carries more than it announces, declares more than 32768 compressed bytes
// or a text above the cap, or whose text does not inflate to exactly the
// length it declares.
bool readEndOfRoundBlock(const std::uint8_t* bytes, std::size_t length, EndOfRoundData& out, std::string& error);

} // namespace game
