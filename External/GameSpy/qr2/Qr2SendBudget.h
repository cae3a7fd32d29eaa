#pragma once
// The answer bytes a query port may send to one address per second. Query
// answers go to whatever address a datagram claims to come from, so without
// a limit a stream of small spoofed queries would turn the port into an
// amplifier against a third party.

#include <array>
#include <cstddef>
#include <cstdint>

namespace qr2 {

class SendBudget {
public:
    // Room for one full split answer (8 datagrams) and a few plain ones.
    static constexpr std::uint32_t kBytesPerSecond = 16 * 1400;
    static constexpr std::size_t kTrackedAddresses = 1024;

    // Whether length more bytes may go to the address now (then counted).
    bool allow(const std::array<std::uint8_t, 4>& ip, std::uint32_t nowMs, std::uint32_t length);
    void clear();

private:
    struct Entry {
        std::uint32_t ip = 0;
        std::uint32_t windowStart = 0;
        std::uint32_t bytes = 0;
        bool used = false;
    };
    std::array<Entry, kTrackedAddresses> m_entries{};
};

} // namespace qr2
