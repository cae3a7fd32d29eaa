/*
 * Lowers the scheduling priority, finds the running program file through /proc and splits a moment
 * into local calendar fields; the three functions share no state.
 */
#include "Platform/Process.h"

#include <climits>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {
// The nice value of "below normal": one step of the scheduler's four between
// normal (0) and idle (19).
constexpr int kBelowNormalNice = 5;
} // namespace

bool setBelowNormalPriority()
{
    return setpriority(PRIO_PROCESS, 0, kBelowNormalNice) == 0;
}

std::string executablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, static_cast<std::size_t>(n));
}

bool localTimeOf(std::int64_t secondsSinceEpoch, LocalTime& out)
{
    const std::time_t t = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    // tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    out.year = tm.tm_year + 1900;
    out.month = tm.tm_mon + 1;
    out.day = tm.tm_mday;
    out.hour = tm.tm_hour;
    out.minute = tm.tm_min;
    out.second = tm.tm_sec;
    out.weekday = tm.tm_wday;
    out.yearday = tm.tm_yday;
    return true;
}

} // namespace platform
