/*
 * Turns the text of /proc files into byte and fault counts, and pushes raw bytes to a descriptor.
 * Both readers load a file whole, then pick values out of the text by line key or by field
 * position. They clear their outputs first and fill them only once the required values have
 * parsed, so a false return leaves zeros. Nothing is kept between calls.
 */
#include "Platform/ProcessInfo.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace {

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    text = ss.str();
    return !in.bad();
}

// The number after "<key>:" in a /proc status-like text, in kB converted to
// bytes. False when the key is absent.
bool findKilobytes(const std::string& text, const char* key, std::uint64_t& bytes)
{
    const std::string wanted = std::string(key) + ":";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        // The key must stand at the start of a line, so "Cached:" does not match within
        // "SwapCached:".
        if (text.compare(pos, wanted.size(), wanted) == 0) {
            const char* p = text.c_str() + pos + wanted.size();
            char* stop = nullptr;
            unsigned long long kb = std::strtoull(p, &stop, 10);
            if (stop == p)
                return false;
            // A line "VmRSS:  1234 kB" gives 1234 * 1024 = 1263616; strtoull skips the blanks
            // before the number and stops at the one after it.
            bytes = static_cast<std::uint64_t>(kb) * 1024u;
            return true;
        }
        pos = end + 1;
    }
    return false;
}

} // namespace

bool readProcessFigures(const std::string& procRoot, ProcessFigures& figures)
{
    figures = ProcessFigures{};
    std::string stat;
    std::string status;
    if (!readFile(procRoot + "/self/stat", stat) || !readFile(procRoot + "/self/status", status))
        return false;

    // The command name may hold blanks and parentheses: fields start after
    // the last ')'. Field 3 is the state; minflt is field 10, majflt field 12.
    const std::size_t paren = stat.rfind(')');
    if (paren == std::string::npos)
        return false;
    std::istringstream fields(stat.substr(paren + 1));
    std::string field;
    std::uint64_t minor = 0;
    std::uint64_t major = 0;
    // The text after the last ')' begins with field 3, so the count starts there. Field 11 lies
    // between the two wanted ones and is read only to step over it.
    for (int index = 3; index <= 12; ++index) {
        if (!(fields >> field))
            return false;
        if (index == 10 || index == 12) {
            char* stop = nullptr;
            unsigned long long value = std::strtoull(field.c_str(), &stop, 10);
            if (stop == field.c_str() || *stop)
                return false;
            (index == 10 ? minor : major) = value;
        }
    }

    std::uint64_t rss = 0;
    if (!findKilobytes(status, "VmRSS", rss))
        return false;
    std::uint64_t anon = 0;
    std::uint64_t swap = 0;
    // These two lines are optional: when one is absent its count stays 0 and the call still
    // succeeds, unlike VmRSS above.
    findKilobytes(status, "RssAnon", anon);
    findKilobytes(status, "VmSwap", swap);

    figures.pageFaults = minor + major;
    figures.workingSet = rss;
    figures.privateBytes = anon + swap;
    return true;
}

bool readPhysicalMemory(const std::string& procRoot, std::uint64_t& total, std::uint64_t& available)
{
    total = 0;
    available = 0;
    std::string text;
    if (!readFile(procRoot + "/meminfo", text))
        return false;
    std::uint64_t t = 0;
    if (!findKilobytes(text, "MemTotal", t))
        return false;
    std::uint64_t a = 0;
    if (!findKilobytes(text, "MemAvailable", a)) {
        // An absent line adds 0 to this sum, so only a missing MemTotal makes the parsing fail.
        std::uint64_t free = 0, buffers = 0, cached = 0;
        findKilobytes(text, "MemFree", free);
        findKilobytes(text, "Buffers", buffers);
        findKilobytes(text, "Cached", cached);
        a = free + buffers + cached;
    }
    total = t;
    available = a;
    return true;
}

bool writeToDescriptor(int fd, const char* data, std::size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        // write may take only part: of 100 bytes with 60 written, the next pass starts at byte 60
        // with 40 left.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace platform
