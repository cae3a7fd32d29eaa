#pragma once
// The statistics protocol's bytes: messages of "\key\value" pairs, each
// scrambled with a cyclic XOR key and followed by the plain marker
// "\final\" on the wire; the entries of the disk cache (checksum, masked
// length, message scrambled with the cache key); and the game id text.
// Pure functions, so everything read from the network or the disk can be
// checked on its own.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gamespy {

inline constexpr char kStatsFinal[] = "\\final\\";
inline constexpr std::size_t kStatsFinalLength = 7;

// XORs byte i with key[i % key length]; an empty key leaves the bytes.
void statsScramble(std::string& bytes, const std::string& key);
// Scrambled with the traffic key and followed by "\final\".
std::string statsFrame(const std::string& message, const std::string& trafficKey);

// Takes every complete message out of the front of the buffer (each ended
// by "\final\"), unscrambled; the bytes after the last marker stay.
std::vector<std::string> statsTakeMessages(std::string& buffer, const std::string& trafficKey);

// The value of a key in a message: from after the backslash that follows
// "\key" to the next backslash or the end. False when the key is not there.
bool statsValue(const std::string& message, const std::string& key, std::string& value);
// The first key of a message ("" when it does not begin with a backslash).
std::string statsFirstKey(const std::string& message);
// A decimal value of a key: an optional '-' and digits within 32 bits.
bool statsIntValue(const std::string& message, const std::string& key, std::int32_t& value);

// The checksum of a plain message: a multiplicative hash over its bytes.
std::uint32_t statsChecksum(const std::string& message);
// One disk cache entry of a plain message.
std::string statsCacheEntry(const std::string& message, const std::string& cacheKey);
// The plain messages of a cache file's bytes, in order. A short entry ends
// the reading; an entry whose checksum does not match is skipped by its
// length. skipped (when given) counts those.
std::vector<std::string> statsReadCache(const std::string& bytes, const std::string& cacheKey,
                                        std::size_t* skipped = nullptr);

// The 8-character game id text of a 32-bit value.
std::string statsGameIdText(std::uint32_t value);

// The constants of the formats above.
inline constexpr std::uint32_t kStatsChecksumMultiplier = 0x9E3779B1u;
inline constexpr std::uint32_t kStatsLengthMask = 0x5A3C96E1u;
inline constexpr std::uint32_t kStatsGameIdMask = 0x3F1B27C5u;

} // namespace gamespy
