#pragma once
// The answer to the listing master's challenge: the challenge text run
// through a keyed byte-stream cipher and written in the Base64 alphabet
// without padding characters.

#include <cstddef>
#include <cstdint>
#include <string>

namespace qr2 {

// Enciphers the bytes in place with the key (an empty key leaves the
// permutation unkeyed).
void challengeCipher(std::uint8_t* data, std::size_t length, const std::string& key);
// Base64 of the bytes; the last group of 3 is filled with zero bytes, and
// every group gives 4 characters ('=' is never written).
std::string encodeBase64NoPadding(const std::uint8_t* data, std::size_t length);
// Both: what the master expects back for a challenge text.
std::string challengeAnswer(const std::uint8_t* challenge, std::size_t length, const std::string& key);

} // namespace qr2
