#pragma once
// The player information a client sends when it joins (data block 1): its
// name, its online profile id, its online authentication text and whether
// its voice is on. The client writes it; the game server reads it with the
// reader below before it admits the player.

#include <cstdint>
#include <string>

namespace game {

struct PlayerInfo {
    static constexpr int kBlockId = 1;
    static constexpr std::uint32_t kMaxNameLength = 64;
    static constexpr std::uint32_t kMaxAuthenticationLength = 92;
    // The longest record: two texts at their limits with their 16-bit
    // lengths, the profile id and the voice bit, rounded up to bytes.
    static constexpr std::uint32_t kMaxBytes = 165;

    std::string name;
    std::int32_t profileId = 0;
    std::string authentication;
    bool voiceOn = false;

    // The record's bytes. Texts are cut to their limits; a profile id of
    // INT32_MIN, which the signed field cannot carry, is written as 0.
    std::string write() const;
    // Reads a record of at most kMaxBytes bytes. False, with this record
    // unchanged, for a longer block, a text above its limit or a record cut
    // short.
    bool read(const std::uint8_t* data, std::uint32_t length);
};

} // namespace game
