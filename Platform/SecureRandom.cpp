/*
 * Fills buffers from the kernel's random source through getrandom, repeating the call until every
 * byte is there.
 */
#include "Platform/SecureRandom.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

namespace platform {

bool secureRandomBytes(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::getrandom(out + done, size - done, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            // Clears the bytes already drawn too, so a failure never leaves a partly random
            // buffer.
            std::memset(buffer, 0, size);
            return false;
        }
        // getrandom may deliver fewer bytes than asked for.
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::uint32_t secureRandom32()
{
    std::uint32_t value = 0;
    secureRandomBytes(&value, sizeof value);
    return value;
}

} // namespace platform
