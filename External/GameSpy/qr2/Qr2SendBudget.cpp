/*
 * Decides whether an answer may be sent now: it must fit the common buckets and the address's
 * one-second window, and is charged only when all of them agree. allow runs hasRoom first, which
 * refills both buckets to nowMs, then addressAllows, then take, which subtracts unchecked and so
 * relies on that order. No lock guards the shared members, so callers must not overlap.
 */
#include "External/GameSpy/qr2/Qr2SendBudget.h"

#include <algorithm>

namespace qr2 {

namespace {

constexpr std::uint32_t kSendBudgetWindowMs = 1000;
constexpr std::uint64_t kOneSplitAnswer = 8 * 1400;

std::uint32_t sendBudgetKey(const std::array<std::uint8_t, 4>& ip)
{
    return (std::uint32_t(ip[0]) << 24) | (std::uint32_t(ip[1]) << 16) | (std::uint32_t(ip[2]) << 8) | ip[3];
}

} // namespace

std::uint64_t SendBudget::Bucket::capacity() const
{
    // At the default 262144 bytes a second the burst is 32768 bytes; for the unproven quarter,
    // 65536, an eighth is only 8192, so the floor of 11200 applies.
    const std::uint64_t burst = std::max<std::uint64_t>(rate / 8, kOneSplitAnswer);
    return std::min<std::uint64_t>(burst, rate) * 1000;
}

void SendBudget::Bucket::refill(std::uint32_t nowMs)
{
    if (!started) {
        started = true;
        last = nowMs;
        milliBytes = capacity();
        return;
    }
    // Unsigned subtraction keeps elapsed right when the millisecond counter wraps; milliseconds
    // times bytes per second gives milliBytes without rounding.
    const std::uint32_t elapsed = nowMs - last;
    last = nowMs;
    milliBytes = std::min(capacity(), milliBytes + std::uint64_t(elapsed) * rate);
}

void SendBudget::Bucket::fill()
{
    started = false;
}

bool SendBudget::addressAllows(const std::array<std::uint8_t, 4>& ip, std::uint32_t nowMs, std::uint32_t length)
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
        // A free entry gets the greatest age, so it is taken before a used one is displaced.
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
    // The subtraction cannot wrap, since bytes never passes the limit: with 20000 of 22400 spent,
    // 2400 more fit and 2401 are refused.
    if (length > kBytesPerSecond - entry->bytes)
        return false;
    entry->bytes += length;
    return true;
}

bool SendBudget::hasRoom(std::uint32_t nowMs, std::uint32_t length, bool proven)
{
    m_total.refill(nowMs);
    m_unproven.refill(nowMs);
    return m_total.holds(length) && (proven || m_unproven.holds(length));
}

bool SendBudget::allow(const std::array<std::uint8_t, 4>& ip, std::uint32_t nowMs, std::uint32_t length, bool proven)
{
    if (!hasRoom(nowMs, length, proven) || !addressAllows(ip, nowMs, length))
        return false;
    m_total.take(length);
    if (!proven)
        m_unproven.take(length);
    return true;
}

void SendBudget::setTotalBytesPerSecond(std::uint32_t bytesPerSecond)
{
    if (bytesPerSecond == m_total.rate)
        return;
    m_total.rate = bytesPerSecond;
    m_unproven.rate = bytesPerSecond / 4;
    m_total.milliBytes = std::min(m_total.milliBytes, m_total.capacity());
    m_unproven.milliBytes = std::min(m_unproven.milliBytes, m_unproven.capacity());
}

void SendBudget::clear()
{
    m_entries.fill(Entry{});
    m_total.fill();
    m_unproven.fill();
}

} // namespace qr2
