#pragma once
// The running process: its scheduling priority and its program file.

#include "Platform/Clock.h"

#include <cstdint>
#include <string>

namespace platform {

// Lowers the scheduling priority of the whole process one step below normal
// (best effort). False when the system refused.
bool setBelowNormalPriority();

// The full path of the running program file; empty when it cannot be read.
std::string executablePath();

// The local time of a moment given in seconds since 1970-01-01 UTC. False
// when the moment cannot be converted.
bool localTimeOf(std::int64_t secondsSinceEpoch, LocalTime& out);

} // namespace platform
