#pragma once
// The IPv4 addresses of the machine's own network interfaces that the
// ask-IP dialog offers: loopback left out, at most kMaxDetectedAddresses,
// each "a.b.c.d".

#include <string>
#include <vector>

namespace launcher {

constexpr int kMaxDetectedAddresses = 13;

std::vector<std::string> detectedAddresses();

} // namespace launcher
