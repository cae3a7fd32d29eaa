#pragma once
// The online services' common digest: MD5 of some bytes written as 32
// lower-case hexadecimal characters, as the statistics login and the voice
// server's challenge answer send it.

#include <cstddef>
#include <string>

namespace gamespy {

// Empty when the digest cannot be made.
std::string md5Hex(const void* bytes, std::size_t length);

} // namespace gamespy
