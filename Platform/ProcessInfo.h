#pragma once
// Figures of this process and of the machine, read from /proc; and raw output
// on an open file descriptor for code that runs inside a signal handler.
//
// The /proc root is a parameter so that tests can read a prepared folder.

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

constexpr const char* kProcRoot = "/proc";

struct ProcessFigures {
    std::uint64_t pageFaults = 0;   // minor and major faults of the process
    std::uint64_t workingSet = 0;   // resident bytes
    std::uint64_t privateBytes = 0; // anonymous resident bytes plus swapped-out bytes
};

// Reads <procRoot>/self/stat and <procRoot>/self/status. False when either
// cannot be read or parsed (figures then 0).
bool readProcessFigures(const std::string& procRoot, ProcessFigures& figures);

// Physical memory in bytes from <procRoot>/meminfo (MemTotal and
// MemAvailable; on kernels without MemAvailable, free plus buffers plus page
// cache). False (both 0) when the file cannot be read.
bool readPhysicalMemory(const std::string& procRoot, std::uint64_t& total, std::uint64_t& available);

// Writes all bytes to the descriptor with write(2) only: async-signal-safe.
// False when a write fails.
bool writeToDescriptor(int fd, const char* data, std::size_t size);

} // namespace platform
