#pragma once
// Machine and process figures for logs, reports and dump names.

#include <cstdint>
#include <string>

namespace core {

class SystemInfo {
public:
    // The program-wide instance, created on first use.
    static SystemInfo& getInstance();

    // Reads process and machine figures below procRoot (the system's /proc
    // unless a test names another folder).
    explicit SystemInfo(const std::string& procRoot);
    virtual ~SystemInfo();
    SystemInfo(const SystemInfo&) = delete;
    SystemInfo& operator=(const SystemInfo&) = delete;

    // The machine's name, asked once (see computerNameFrom).
    virtual const std::string& getComputerName();
    // The name kept for a host name: its first kMaxComputerNameLength
    // characters, "unknown" when it is empty.
    static std::string computerNameFrom(const std::string& hostName);
    // The current local time, "%Y-%m-%d %H:%M:%S".
    virtual std::string getTimeString();
    // Page faults of the process; 0 when not available.
    virtual std::uint64_t getPageFaultCount();
    // The larger of the process's private bytes and its resident bytes; 0
    // when not available.
    virtual std::uint64_t getMemoryUsage();
    // Physical memory in bytes; both 0 when not available.
    virtual void getPhysicalMemory(std::uint64_t& total, std::uint64_t& available);
    // Whether a development environment is installed on the machine: a
    // Linux server has no record of one, so always false.
    virtual bool isDebuggerEnvironment();

    static constexpr unsigned kMaxComputerNameLength = 14;

private:
    std::string m_procRoot;
    std::string m_computerName;
    bool m_haveComputerName = false;
};

// The processor tick counter: the monotonic clock in nanoseconds.
std::uint64_t readTimeStampCounter();

} // namespace core
