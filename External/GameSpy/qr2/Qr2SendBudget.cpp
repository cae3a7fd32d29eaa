#include "External/GameSpy/qr2/Qr2SendBudget.h"

namespace qr2 {

namespace {

constexpr std::uint32_t kSendBudgetWindowMs = 1000;

std::uint32_t sendBudgetKey(const std::array<std::uint8_t, 4>& ip)
{
    return (std::uint32_t(ip[0]) << 24) | (std::uint32_t(ip[1]) << 16) | (std::uint32_t(ip[2]) << 8) | ip[3];
}

} // namespace

bool SendBudget::allow(const std::array<std::uint8_t, 4>& ip, std::uint32_t nowMs, std::uint32_t length)
{
    const std::uint32_t key = sendBudgetKey(ip);
    // The address's entry, else a free or expired one, else the oldest.
    Entry* entry = nullptr;
    Entry* spare = nullptr;
    std::uint32_t spareAge = 0;
    for (Entry& e : m_entries) {
        if (e.used && e.ip == key) {
            entry = &e;
            break;
        }
        const std::uint32_t age = e.used ? nowMs - e.windowStart : UINT32_MAX;
        if (!spare || age > spareAge) {
            spare = &e;
            spareAge = age;
        }
    }
    if (!entry) {
        entry = spare;
        *entry = Entry{key, nowMs, 0, true};
    } else if (nowMs - entry->windowStart >= kSendBudgetWindowMs) {
        entry->windowStart = nowMs;
        entry->bytes = 0;
    }
    if (length > kBytesPerSecond - entry->bytes)
        return false;
    entry->bytes += length;
    return true;
}

void SendBudget::clear()
{
    m_entries.fill(Entry{});
}

} // namespace qr2
