#pragma once
// Bounds password guessing per address: an address may fail a few times;
// from then on each further attempt waits until a delay has passed since
// its last failure, the delay doubling with each failure up to a limit. A
// success forgets the address. Times are milliseconds of a 32-bit clock
// that wraps (compared by unsigned difference).

#include <cstdint>
#include <map>
#include <string>

namespace net {

class PasswordGuessGuard {
public:
    static constexpr int kFreeFailures = 3;
    static constexpr std::uint32_t kFirstDelay = 1000;
    static constexpr std::uint32_t kLongestDelay = 300000;
    // Addresses remembered at most; past it those whose wait ended are
    // forgotten first, then the one that failed longest ago.
    static constexpr std::size_t kMaxAddresses = 4096;

    // Whether an attempt from the address has to wait; the milliseconds
    // left then.
    bool mustWait(const std::string& address, std::uint32_t now, std::uint32_t* left = nullptr) const;
    // A failed attempt; the address's failures in a row.
    int recordFailure(const std::string& address, std::uint32_t now);
    void recordSuccess(const std::string& address) { m_addresses.erase(address); }
    // The delay after that many failures in a row (0 while they are free).
    static std::uint32_t delayAfter(int failures);
    std::size_t size() const { return m_addresses.size(); }

private:
    struct Failures {
        int count = 0;
        std::uint32_t last = 0;
    };
    void makeRoom(std::uint32_t now);
    std::map<std::string, Failures> m_addresses;
};

} // namespace net
