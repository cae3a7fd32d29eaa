/*
 * Reads interface facts and byte counters from small text files, one folder per interface.
 * readLine and readNumber do the parsing; listNetworkInterfaces builds the sorted list, and
 * readInterfaceOctets uses that list to turn an index into a folder name.
 */
#include "Platform/NetworkInterfaces.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>

namespace platform {

namespace {

constexpr int kLinkTypeEthernet = 1; // ARPHRD_ETHER

// The first line of a small file, without its line break.
bool readLine(const std::string& path, std::string& out)
{
    out.clear();
    FILE* file = std::fopen(path.c_str(), "re");
    if (!file)
        return false;
    // A longer first line is cut to 127 characters.
    char buffer[128];
    const bool ok = std::fgets(buffer, sizeof buffer, file) != nullptr;
    std::fclose(file);
    if (!ok)
        return false;
    out = buffer;
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return true;
}

// Accepts a leading number and ignores what follows it. value has a meaning only when the result
// is true.
bool readNumber(const std::string& path, long long& value)
{
    std::string text;
    if (!readLine(path, text) || text.empty())
        return false;
    char* end = nullptr;
    value = std::strtoll(text.c_str(), &end, 10);
    return end != text.c_str();
}

} // namespace

bool listNetworkInterfaces(std::vector<NetworkInterfaceInfo>& out, const std::string& root)
{
    out.clear();
    DIR* dir = ::opendir(root.c_str());
    if (!dir)
        return false;
    while (dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        const std::string base = root + "/" + name + "/";
        NetworkInterfaceInfo info;
        info.name = name;
        long long value = 0;
        // The index is what callers look interfaces up by, so an entry without one is left out.
        if (!readNumber(base + "ifindex", value))
            continue;
        info.index = static_cast<int>(value);
        // value is reused from one file to the next, so it is tested only after its own read
        // succeeded.
        info.ethernet = readNumber(base + "type", value) && value == kLinkTypeEthernet;
        std::string text;
        info.operational = readLine(base + "operstate", text) && text == "up";
        // Reading the speed of a link that is down fails; -1 means unknown.
        info.speedMbps = readNumber(base + "speed", value) && value > 0 ? value : 0;
        // An address such as "00:00:00:00:00:00" holds nothing but zeros and colons, so it counts
        // as none.
        info.hasHardwareAddress = readLine(base + "address", text) && !text.empty() &&
                                  text.find_first_not_of("0:") != std::string::npos;
        out.push_back(info);
    }
    ::closedir(dir);
    // readdir promises no order.
    std::sort(out.begin(), out.end(),
              [](const NetworkInterfaceInfo& a, const NetworkInterfaceInfo& b) { return a.index < b.index; });
    return true;
}

bool readInterfaceOctets(int index, std::uint64_t& received, std::uint64_t& sent, const std::string& root)
{
    std::vector<NetworkInterfaceInfo> list;
    if (!listNetworkInterfaces(list, root))
        return false;
    for (const NetworkInterfaceInfo& info : list) {
        if (info.index != index)
            continue;
        long long in = 0;
        long long outBytes = 0;
        const std::string base = root + "/" + info.name + "/statistics/";
        // Both counters are read before either result is stored, so received and sent change
        // together or not at all.
        if (!readNumber(base + "rx_bytes", in) || !readNumber(base + "tx_bytes", outBytes))
            return false;
        received = static_cast<std::uint64_t>(in);
        sent = static_cast<std::uint64_t>(outBytes);
        return true;
    }
    return false;
}

} // namespace platform
