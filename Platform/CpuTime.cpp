#include "Platform/CpuTime.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::uint64_t kUnitsPerSecond = 10'000'000; // 100-ns units
// The kernel's per-task flag of a task that has begun to exit.
constexpr std::uint64_t kThreadExitingFlag = 0x4;

std::uint64_t fromTimeval(const timeval& tv)
{
    return static_cast<std::uint64_t>(tv.tv_sec) * kUnitsPerSecond + static_cast<std::uint64_t>(tv.tv_usec) * 10u;
}

// Clock ticks to 100-ns units without overflowing for any tick count.
std::uint64_t fromClockTicks(std::uint64_t ticks, std::uint64_t ticksPerSecond)
{
    return ticks / ticksPerSecond * kUnitsPerSecond + ticks % ticksPerSecond * kUnitsPerSecond / ticksPerSecond;
}

bool parseCount(const std::string& field, std::uint64_t& value)
{
    if (field.empty() || field[0] < '0' || field[0] > '9')
        return false;
    char* stop = nullptr;
    const unsigned long long parsed = std::strtoull(field.c_str(), &stop, 10);
    if (*stop)
        return false;
    value = parsed;
    return true;
}

} // namespace

bool readProcessCpuTimes(CpuTimes& times)
{
    rusage usage{};
    if (::getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    times.user = fromTimeval(usage.ru_utime);
    times.kernel = fromTimeval(usage.ru_stime);
    return true;
}

bool readThreadCpuTimes(std::uint32_t threadId, CpuTimes& times, const std::string& procRoot)
{
    if (threadId == 0)
        return false;
    std::ifstream in(procRoot + "/self/task/" + std::to_string(threadId) + "/stat", std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    const std::string stat = text.str();

    // The command name may hold blanks and parentheses: fields start after
    // the last ')'. Field 3 is the state, utime field 14, stime field 15.
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(paren + 1));
    std::string field;
    std::uint64_t user = 0;
    std::uint64_t kernel = 0;
    for (int index = 3; index <= 15; ++index) {
        if (!(fields >> field))
            return false;
        // A thread that has exited but is not yet reaped counts as ended.
        if (index == 3 && (field == "Z" || field == "X" || field == "x"))
            return false;
        // So does one already on its way out: a joined thread can still
        // show its last state for a moment, but its exiting flag is set
        // before anyone waiting for it is woken.
        std::uint64_t flags = 0;
        if (index == 9 && parseCount(field, flags) && (flags & kThreadExitingFlag) != 0)
            return false;
        if ((index == 14 && !parseCount(field, user)) || (index == 15 && !parseCount(field, kernel)))
            return false;
    }
    const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0)
        return false;
    times.user = fromClockTicks(user, static_cast<std::uint64_t>(ticksPerSecond));
    times.kernel = fromClockTicks(kernel, static_cast<std::uint64_t>(ticksPerSecond));
    return true;
}

} // namespace platform
