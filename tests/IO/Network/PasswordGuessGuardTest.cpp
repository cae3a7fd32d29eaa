// The wait after wrong passwords: free at first, then doubling to a limit,
// per address, across the wrap of the millisecond clock; a success and
// the table's bound forget addresses.

#include "IO/Network/PasswordGuessGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using net::PasswordGuessGuard;

TEST(PasswordGuessGuard, DelaysGrowAfterTheFreeFailuresUpToTheLimit)
{
    const struct {
        int failures;
        std::uint32_t delay;
    } table[] = {{0, 0}, {2, 0}, {3, 1000}, {4, 2000}, {5, 4000}, {11, 256000}, {12, 300000}, {1000, 300000}};
    for (const auto& row : table)
        EXPECT_EQ(PasswordGuessGuard::delayAfter(row.failures), row.delay) << row.failures;
}

TEST(PasswordGuessGuard, AnAddressWaitsAfterItsFailuresOthersDoNot)
{
    PasswordGuessGuard guard;
    // Just before the clock wraps.
    std::uint32_t now = 0xFFFFFF00u;
    for (int i = 1; i <= 3; ++i) {
        EXPECT_FALSE(guard.mustWait("10.0.0.1", now)) << i;
        EXPECT_EQ(guard.recordFailure("10.0.0.1", now), i);
    }
    std::uint32_t left = 0;
    EXPECT_TRUE(guard.mustWait("10.0.0.1", now + 400, &left));
    EXPECT_EQ(left, 600u);
    EXPECT_FALSE(guard.mustWait("10.0.0.2", now + 400));
    now += 1000;
    EXPECT_FALSE(guard.mustWait("10.0.0.1", now));
    EXPECT_EQ(guard.recordFailure("10.0.0.1", now), 4);
    EXPECT_TRUE(guard.mustWait("10.0.0.1", now + 1999));
    EXPECT_FALSE(guard.mustWait("10.0.0.1", now + 2000));
    guard.recordSuccess("10.0.0.1");
    EXPECT_FALSE(guard.mustWait("10.0.0.1", now));
    EXPECT_EQ(guard.size(), 0u);
}

TEST(PasswordGuessGuard, TheTableStaysBoundedAndKeepsTheNewestFailures)
{
    PasswordGuessGuard guard;
    const std::size_t full = PasswordGuessGuard::kMaxAddresses;
    for (std::size_t i = 0; i < full; ++i)
        for (int k = 0; k < 12; ++k)
            guard.recordFailure("a" + std::to_string(i), static_cast<std::uint32_t>(i));
    EXPECT_EQ(guard.size(), full);
    // A newcomer puts out the address that failed longest ago.
    guard.recordFailure("newcomer", static_cast<std::uint32_t>(full));
    EXPECT_EQ(guard.size(), full);
    EXPECT_FALSE(guard.mustWait("a0", static_cast<std::uint32_t>(full)));
    EXPECT_TRUE(guard.mustWait("a1", static_cast<std::uint32_t>(full)));
    // Once their waits are over, they all go to make room.
    const std::uint32_t later = static_cast<std::uint32_t>(full) + PasswordGuessGuard::kLongestDelay;
    guard.recordFailure("late", later);
    EXPECT_EQ(guard.size(), 1u);
}

} // namespace
