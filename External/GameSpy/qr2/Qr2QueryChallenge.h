#pragma once
// Query challenges: the number a browser asks for (packet type 9) and sends
// back in front of its query, proving that it receives what is sent to the
// address it claims. The number is made from the sender's address and port,
// the time and the reporter's random secret, so that no table of pending
// challenges can be filled by a flood of requests: any sender's challenge
// holds for 4 s, however many others asked meanwhile, and a challenge
// counts only from the address and port it was made for.

#include "Platform/Socket.h"

#include <cstdint>

namespace qr2 {

constexpr std::size_t kQueryChallengeSecretLength = 16;

struct QueryChallengeSecret {
    std::uint8_t bytes[kQueryChallengeSecretLength] = {};
};

// A new random secret from the system's random source.
QueryChallengeSecret makeQueryChallengeSecret();
// The challenge for the sender now.
std::uint32_t makeQueryChallenge(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                                 std::uint32_t nowMs);
// Whether the value is a challenge made for the sender at most
// lifetimeMs ago (to the challenge clock's 8 ms).
bool checkQueryChallenge(const QueryChallengeSecret& secret, const platform::SocketAddress& sender,
                         std::uint32_t value, std::uint32_t nowMs, std::uint32_t lifetimeMs);

} // namespace qr2
