/*
 * Makes and checks query challenges without storing any of them. makeQueryChallenge joins the
 * current tick with a digest of sender and tick; checkQueryChallenge reads the tick back out of
 * the value, tests its age and computes the same digest again. Both must therefore use the same
 * secret, the same message layout and the same masks.
 */
#include "External/GameSpy/qr2/Qr2QueryChallenge.h"

#include "Platform/SecureRandom.h"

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

// b must lie in 1 to 63: a count of 0 would shift right by the full 64 bits, which C++ leaves
// undefined.
std::uint64_t challengeRotate(std::uint64_t x, int b)
{
    return (x << b) | (x >> (64 - b));
}

std::uint64_t challengeLittleEndian64(const std::uint8_t* p)
{
    std::uint64_t v = 0;
    // Going from the last byte to the first leaves p[0] in the lowest 8 bits, whatever the byte
    // order of the machine.
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void challengeRound(std::uint64_t& v0, std::uint64_t& v1, std::uint64_t& v2, std::uint64_t& v3)
{
    v0 += v1;
    v1 = challengeRotate(v1, 13);
    v1 ^= v0;
    v0 = challengeRotate(v0, 32);
    v2 += v3;
    v3 = challengeRotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = challengeRotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = challengeRotate(v1, 17);
    v1 ^= v2;
    v2 = challengeRotate(v2, 32);
}

// SipHash-2-4 of one 8-byte message under the secret's first 16 bytes: a
// keyed digest that a sender who sees many challenges cannot forge.
std::uint64_t challengeSipHash(const std::uint8_t key[16], const std::uint8_t message[8])
{
    const std::uint64_t k0 = challengeLittleEndian64(key);
    const std::uint64_t k1 = challengeLittleEndian64(key + 8);
    std::uint64_t v0 = 0x736f6d6570736575ULL ^ k0;
    std::uint64_t v1 = 0x646f72616e646f6dULL ^ k1;
    std::uint64_t v2 = 0x6c7967656e657261ULL ^ k0;
    std::uint64_t v3 = 0x7465646279746573ULL ^ k1;
    const std::uint64_t m = challengeLittleEndian64(message);
    v3 ^= m;
    challengeRound(v0, v1, v2, v3);
    challengeRound(v0, v1, v2, v3);
    v0 ^= m;
    // The message is exactly one 64-bit word, so the closing word holds nothing but the length 8
    // in its top byte.
    const std::uint64_t last = std::uint64_t(8) << 56; // the length, no bytes left
    v3 ^= last;
    challengeRound(v0, v1, v2, v3);
    challengeRound(v0, v1, v2, v3);
    v0 ^= last;
    v2 ^= 0xff;
    for (int i = 0; i < 4; ++i)
        challengeRound(v0, v1, v2, v3);
    return v0 ^ v1 ^ v2 ^ v3;
}

std::uint32_t challengeDigest(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                              std::uint32_t tick)
{
    // The port and the tick are split by shifts, so the digest doesn't depend on the machine's
    // byte order. Two bytes are enough for the tick, which callers have already cut to 10 bits.
    const std::uint8_t message[8] = {sender.ip[0],
                                     sender.ip[1],
                                     sender.ip[2],
                                     sender.ip[3],
                                     static_cast<std::uint8_t>(sender.port >> 8),
                                     static_cast<std::uint8_t>(sender.port),
                                     static_cast<std::uint8_t>(tick >> 8),
                                     static_cast<std::uint8_t>(tick)};
    return static_cast<std::uint32_t>(challengeSipHash(secret.bytes, message) >> 32);
}

} // namespace

QueryChallengeSecret makeQueryChallengeSecret()
{
    QueryChallengeSecret secret;
    // Each draw fills 4 bytes, so the secret's length has to stay a multiple of 4; 16 bytes take
    // four draws.
    for (std::size_t i = 0; i < sizeof secret.bytes; i += 4) {
        const std::uint32_t value = platform::secureRandom32();
        std::memcpy(secret.bytes + i, &value, 4);
    }
    return secret;
}

std::uint32_t makeQueryChallenge(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                                 std::uint32_t nowMs)
{
    // At 10000 ms the clock is at tick 1250, of which the low 10 bits keep 226. The digest takes
    // this cut tick, because it is all that checkQueryChallenge can recover from the value.
    const std::uint32_t tick = (nowMs >> kChallengeTickShift) & kChallengeTimeMask;
    return (challengeDigest(secret, sender, tick) & ~kChallengeTimeMask) | tick;
}

bool checkQueryChallenge(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                         std::uint32_t value, std::uint32_t nowMs, std::uint32_t lifetimeMs)
{
    const std::uint32_t tick = value & kChallengeTimeMask;
    // The mask makes the subtraction right across a wrap of the tick: a value with tick 1020
    // checked at tick 1030 has age 10, or 80 ms. A tick slightly ahead of the clock comes out as a
    // large age, 1023 for one tick ahead, and fails a 4000 ms lifetime.
    const std::uint32_t age = ((nowMs >> kChallengeTickShift) - tick) & kChallengeTimeMask;
    if (age * kChallengeTickMs > lifetimeMs)
        return false;
    return (challengeDigest(secret, sender, tick) & ~kChallengeTimeMask) == (value & ~kChallengeTimeMask);
}

} // namespace qr2
