#pragma once
// Bytes from the system's random source, for values that guard something
// (keys and challenges a stranger must not guess). Never seeded, never
// shared with the program's reproducible generators.

#include <cstddef>
#include <cstdint>

namespace platform {

// Fills the buffer. False (buffer zeroed) only when the system source fails.
bool secureRandomBytes(void* buffer, std::size_t size);
// A uniformly drawn 32-bit value (0 when the source failed).
std::uint32_t secureRandom32();

} // namespace platform
