#pragma once
// The answer bytes a query port may send. Query answers go to whatever
// address a datagram claims to come from, so without limits a stream of
// small spoofed queries would turn the port into an amplifier against a
// third party: each address gets a budget per second, and all answers
// together draw from one bucket of a set number of bytes per second, of
// which the answers to senders that never proved their address (query
// challenges, echoes, the short unchallenged answer) may take a quarter.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qr2 {

class SendBudget {
public:
    // Room for one full split answer (8 datagrams) and a few plain ones.
    static constexpr std::uint32_t kBytesPerSecond = 16 * 1400;
    static constexpr std::size_t kTrackedAddresses = 1024;
    // All answers together, per second, unless set otherwise.
    static constexpr std::uint32_t kDefaultTotalBytesPerSecond = 256 * 1024;

    // Whether length more bytes may go to the address now (then counted).
    // proven: the sender completed a query challenge.
    bool allow(const std::array<std::uint8_t, 4>& ip, std::uint32_t nowMs, std::uint32_t length, bool proven);
    // Whether the common bucket holds length bytes now (nothing counted):
    // asked before an answer is built, so that a spent bucket costs no work.
    bool hasRoom(std::uint32_t nowMs, std::uint32_t length, bool proven);
    // The common rate (bytes per second); 0 answers nobody.
    void setTotalBytesPerSecond(std::uint32_t bytesPerSecond);
    std::uint32_t getTotalBytesPerSecond() const { return m_total.rate; }
    // Forgets every address and fills the common buckets.
    void clear();

private:
    struct Entry {
        std::uint32_t ip = 0;
        std::uint32_t windowStart = 0;
        std::uint32_t bytes = 0;
        bool used = false;
    };
    // Bytes refill at the rate up to a burst of an eighth of a second's
    // worth (at least one split answer, at most one second's worth).
    struct Bucket {
        std::uint32_t rate = 0;
        std::uint64_t milliBytes = 0; // bytes * 1000
        std::uint32_t last = 0;
        bool started = false;

        std::uint64_t capacity() const;
        void refill(std::uint32_t nowMs);
        bool holds(std::uint32_t length) const { return std::uint64_t(length) * 1000 <= milliBytes; }
        void take(std::uint32_t length) { milliBytes -= std::uint64_t(length) * 1000; }
        void fill();
    };
    bool addressAllows(const std::array<std::uint8_t, 4>& ip, std::uint32_t nowMs, std::uint32_t length);

    std::array<Entry, kTrackedAddresses> m_entries{};
    Bucket m_total{kDefaultTotalBytesPerSecond};
    Bucket m_unproven{kDefaultTotalBytesPerSecond / 4};
};

} // namespace qr2
