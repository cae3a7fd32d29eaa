#pragma once
// Processor time spent by this process and by its threads, split into time
// in user mode and time in the kernel, in 100-nanosecond units.

#include <cstdint>
#include <string>

namespace platform {

struct CpuTimes {
    std::uint64_t user = 0;
    std::uint64_t kernel = 0;
};

// The whole process, from getrusage (microsecond resolution). False when the
// system refuses; times are then left unchanged.
bool readProcessCpuTimes(CpuTimes& times);

// One thread of this process by its kernel id, from
// <procRoot>/self/task/<id>/stat (the kernel's clock-tick resolution). False
// when no such thread runs here (it has ended, or the id belongs to another
// process) or the figures cannot be parsed; times are then left unchanged.
// The /proc root is a parameter so that tests can read a prepared folder.
bool readThreadCpuTimes(std::uint32_t threadId, CpuTimes& times, const std::string& procRoot = "/proc");

} // namespace platform
