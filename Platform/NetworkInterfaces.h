#pragma once
// The machine's network interfaces and their traffic counters, read from
// the kernel's interface statistics (/sys/class/net).

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct NetworkInterfaceInfo {
    std::string name;
    int index = -1;
    bool ethernet = false;           // link type Ethernet
    bool operational = false;        // the link is up
    std::int64_t speedMbps = 0;      // 0 when the kernel gives no speed
    bool hasHardwareAddress = false; // a non-zero physical address
};

// The interfaces in index order. root is the statistics folder (tests give
// their own). False when it cannot be read.
bool listNetworkInterfaces(std::vector<NetworkInterfaceInfo>& out, const std::string& root = "/sys/class/net");

// The bytes received and sent through the interface with that index since
// the system started. False when the counters cannot be read.
bool readInterfaceOctets(int index, std::uint64_t& received, std::uint64_t& sent,
                         const std::string& root = "/sys/class/net");

} // namespace platform
