#include "External/GameSpy/qr2/Qr2QueryChallenge.h"

#include "Platform/SecureRandom.h"

#include <openssl/hmac.h>

#include <cstring>

namespace qr2 {

namespace {

// The low 10 bits carry the time in 8 ms ticks (8.2 s before they repeat,
// past the lifetime, and in step with the wrap of the millisecond clock);
// the upper 22 bits a keyed digest of the sender and that time.
constexpr std::uint32_t kChallengeTickShift = 3;
constexpr std::uint32_t kChallengeTickMs = 1u << kChallengeTickShift;
constexpr std::uint32_t kChallengeTimeBits = 10;
constexpr std::uint32_t kChallengeTimeMask = (1u << kChallengeTimeBits) - 1;

std::uint32_t challengeDigest(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                              std::uint32_t tick)
{
    const std::uint8_t message[8] = {sender.ip[0],
                                     sender.ip[1],
                                     sender.ip[2],
                                     sender.ip[3],
                                     static_cast<std::uint8_t>(sender.port >> 8),
                                     static_cast<std::uint8_t>(sender.port),
                                     static_cast<std::uint8_t>(tick >> 8),
                                     static_cast<std::uint8_t>(tick)};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!HMAC(EVP_sha256(), secret.bytes, sizeof secret.bytes, message, sizeof message, digest, &length) ||
        length < 4)
        return 0;
    return (std::uint32_t(digest[0]) << 24) | (std::uint32_t(digest[1]) << 16) | (std::uint32_t(digest[2]) << 8) |
           digest[3];
}

} // namespace

QueryChallengeSecret makeQueryChallengeSecret()
{
    QueryChallengeSecret secret;
    for (std::size_t i = 0; i < sizeof secret.bytes; i += 4) {
        const std::uint32_t value = platform::secureRandom32();
        std::memcpy(secret.bytes + i, &value, 4);
    }
    return secret;
}

std::uint32_t makeQueryChallenge(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                                 std::uint32_t nowMs)
{
    const std::uint32_t tick = (nowMs >> kChallengeTickShift) & kChallengeTimeMask;
    return (challengeDigest(secret, sender, tick) & ~kChallengeTimeMask) | tick;
}

bool checkQueryChallenge(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                         std::uint32_t value, std::uint32_t nowMs, std::uint32_t lifetimeMs)
{
    const std::uint32_t tick = value & kChallengeTimeMask;
    const std::uint32_t age = ((nowMs >> kChallengeTickShift) - tick) & kChallengeTimeMask;
    if (age * kChallengeTickMs > lifetimeMs)
        return false;
    return (challengeDigest(secret, sender, tick) & ~kChallengeTimeMask) == (value & ~kChallengeTimeMask);
}

} // namespace qr2
