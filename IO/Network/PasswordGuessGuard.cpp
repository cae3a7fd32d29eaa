/*
 * Keeps a failure count and the time of the last failure for each address. mustWait() is to be
 * asked before a password is checked, and recordFailure() or recordSuccess() told the outcome.
 */
#include "IO/Network/PasswordGuessGuard.h"

namespace net {

std::uint32_t PasswordGuessGuard::delayAfter(int failures)
{
    if (failures < kFreeFailures)
        return 0;
    // Three failures give 1000 ms, four 2000 and eleven 256000; the twelfth doubles to 512000 and
    // is cut to 300000.
    std::uint32_t delay = kFirstDelay;
    for (int i = kFreeFailures; i < failures && delay < kLongestDelay; ++i)
        delay *= 2;
    return delay < kLongestDelay ? delay : kLongestDelay;
}

bool PasswordGuessGuard::mustWait(const std::string& address, std::uint32_t now, std::uint32_t* left) const
{
    const auto it = m_addresses.find(address);
    if (it == m_addresses.end())
        return false;
    const std::uint32_t delay = delayAfter(it->second.count);
    // Unsigned subtraction stays right when the clock wraps between the two times.
    const std::uint32_t since = now - it->second.last;
    if (since >= delay)
        return false;
    if (left)
        *left = delay - since;
    return true;
}

int PasswordGuessGuard::recordFailure(const std::string& address, std::uint32_t now)
{
    // Room is made only for a new address; a known one needs no further entry.
    if (m_addresses.size() >= kMaxAddresses && !m_addresses.count(address))
        makeRoom(now);
    Failures& failures = m_addresses[address];
    if (failures.count < 1000)
        ++failures.count;
    failures.last = now;
    return failures.count;
}

void PasswordGuessGuard::makeRoom(std::uint32_t now)
{
    auto oldest = m_addresses.end();
    for (auto it = m_addresses.begin(); it != m_addresses.end();) {
        if (now - it->second.last >= kLongestDelay) {
            it = m_addresses.erase(it);
            continue;
        }
        // Compares ages, not time stamps, which a wrapped clock would put in the wrong order.
        if (oldest == m_addresses.end() || now - it->second.last > now - oldest->second.last)
            oldest = it;
        ++it;
    }
    if (m_addresses.size() >= kMaxAddresses && oldest != m_addresses.end())
        m_addresses.erase(oldest);
}

} // namespace net
