/*
 * Answers questions about the host and the process through platform calls, reading process and
 * memory figures below m_procRoot. Only the computer name is cached; the other figures are fetched
 * anew on each call.
 */
#include "Core/SystemInfo.h"

#include "Platform/Clock.h"
#include "Platform/Paths.h"
#include "Platform/ProcessInfo.h"

#include <cstdio>

namespace core {

SystemInfo& SystemInfo::getInstance()
{
    static SystemInfo instance(platform::kProcRoot);
    return instance;
}

SystemInfo::SystemInfo(const std::string& procRoot) : m_procRoot(procRoot) {}

SystemInfo::~SystemInfo() = default;

const std::string& SystemInfo::getComputerName()
{
    if (!m_haveComputerName) {
        m_computerName = computerNameFrom(platform::computerName());
        // Set after the assignment, so if fetching the name throws, the next call tries again.
        m_haveComputerName = true;
    }
    return m_computerName;
}

std::string SystemInfo::computerNameFrom(const std::string& hostName)
{
    if (hostName.empty())
        return "unknown";
    // substr clamps the length, so a shorter name comes back whole.
    return hostName.substr(0, kMaxComputerNameLength);
}

std::string SystemInfo::getTimeString()
{
    const platform::LocalTime t = platform::localTime();
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return text;
}

std::uint64_t SystemInfo::getPageFaultCount()
{
    platform::ProcessFigures figures;
    // A failed read gives 0, which callers cannot tell from a real count of 0.
    return platform::readProcessFigures(m_procRoot, figures) ? figures.pageFaults : 0;
}

std::uint64_t SystemInfo::getMemoryUsage()
{
    platform::ProcessFigures figures;
    if (!platform::readProcessFigures(m_procRoot, figures))
        return 0;
    // The larger figure wins: 80 MB private and 120 MB working set report 120 MB.
    return figures.privateBytes > figures.workingSet ? figures.privateBytes : figures.workingSet;
}

void SystemInfo::getPhysicalMemory(std::uint64_t& total, std::uint64_t& available)
{
    platform::readPhysicalMemory(m_procRoot, total, available);
}

bool SystemInfo::isDebuggerEnvironment()
{
    // The answer comes from the registry record of an installed development
    // environment (which a "force no debugger" switch can veto). A Linux
    // server keeps no such record, so the answer is always no.
    return false;
}

// Same counter as System::getRealTime, but raw: not offset by init's start mark and not converted
// to seconds.
std::uint64_t readTimeStampCounter() { return static_cast<std::uint64_t>(platform::tickCounter()); }

} // namespace core
