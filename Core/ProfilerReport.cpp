/*
 * Turns the profiler's node tree into reports and writes them to files. A report is built by
 * choosing the text or XML writer in m_writer, which the section methods then share, and running
 * the sections in a fixed order: summary, call tree, flat totals per timer, processor times. The
 * summary comes first because it settles the frame count that the later sections divide by. The
 * writers hide the format: they buffer everything in m_text, and each opened row or section must
 * be closed again, since in XML that closes an element. The file functions build both formats from
 * the same statistics and restart these only after both files are written.
 */
#include "Core/ProfilerReport.h"

#include "Core/ClassManager.h"
#include "Core/EventManager.h"
#include "Core/Profiler.h"
#include "Core/StringUtils.h"
#include "Core/SystemInfo.h"
#include "IO/File/IFileSystem.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <locale>
#include <set>
#include <vector>

namespace core {

namespace {

// printf-style formatting of any length ("C" locale: the program never
// changes the C library's locale).
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
// The first pass formats into a stack buffer and learns the full length. Only a text that does not
// fit is formatted again, into a string of exactly the right size. A formatting error gives an
// empty string.
std::string format(const char* pattern, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    const int length = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    if (length < 0)
        return std::string();
    // The terminating zero needs room too, so 511 characters still fit the buffer and 512 take the
    // second pass.
    if (static_cast<std::size_t>(length) < sizeof buffer)
        return std::string(buffer, static_cast<std::size_t>(length));
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    // vsnprintf has used up the argument list, so it must be started afresh before the second
    // pass.
    va_start(args, pattern);
    std::vsnprintf(text.data(), text.size(), pattern, args);
    va_end(args);
    // Drops the extra byte that was reserved for the terminating zero.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

// Empty attribute list shared by sections, summaries and the thread header.
constexpr const char* kEmptyColumns =
    "pageFaults=\"\" timePerTick=\"\" callsPerTick=\"\" timePerFrame=\"\" callsPerFrame=\"\" timePerCall=\"\" "
    "minTime=\"\" maxTime=\"\" guardTime=\"\" allocatedMemory=\"\" allocatedMemoryIncrease=\"\" allocationCalls=\"\" "
    "allocationCallIncrease=\"\"";

// Opens Root and Nodes, which ProfilerXmlWriter::end closes. The attribute names here must stay
// the same as those that openRow, kEmptyColumns and the thread rows write, or a column loses its
// values.
const char* const kXmlHeader[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    "<Root schema=\"QV7Profiler 1.0\">",
    "<Columns>",
    "<Column name=\"Counter\" attribute=\"name\" align=\"Left\"/>",
    "<Column name=\"Id\" attribute=\"id\" align=\"Right\"/>",
    "<Column name=\"PageFaults\" attribute=\"pageFaults\" align=\"Right\"/>",
    "<Column name=\"Time per Tick (ms)\" attribute=\"timePerTick\" align=\"Right\"/>",
    "<Column name=\"Calls per Tick\" attribute=\"callsPerTick\" align=\"Right\"/>",
    "<Column name=\"Time per Frame\" attribute=\"timePerFrame\" align=\"Right\"/>",
    "<Column name=\"Calls per Frame\" attribute=\"callsPerFrame\" align=\"Right\"/>",
    "<Column name=\"Average time per Call\" attribute=\"timePerCall\" align=\"Right\"/>",
    "<Column name=\"Min Time\" attribute=\"minTime\" align=\"Right\"/>",
    "<Column name=\"Max Time\" attribute=\"maxTime\" align=\"Right\"/>",
    "<Column name=\"Guard Time\" attribute=\"guardTime\" align=\"Right\"/>",
    "<Column name=\"Alloc Memory\" attribute=\"allocatedMemory\" align=\"Right\"/>",
    "<Column name=\"Alloc Memory Increase\" attribute=\"allocatedMemoryIncrease\" align=\"Right\"/>",
    "<Column name=\"Alloc Calls\" attribute=\"allocationCalls\" align=\"Right\"/>",
    "<Column name=\"Alloc Call Inc\" attribute=\"allocationCallIncrease\" align=\"Right\"/>",
    "<Column name=\"Local Percent\" attribute=\"localPercent\" align=\"Right\"/>",
    "<Column name=\"Global Percent\" attribute=\"globalPercent\" align=\"Right\"/>",
    "</Columns>",
    "<Nodes>",
};

bool isNameChar(char c)
{
    // isalnum is undefined for negative values, which a plain char above 0x7F can have, hence the
    // cast.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.';
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Tests the range [begin, end) of text, so a longer name such as "db_password" matches as well.
// The length test comes first: it keeps end - kLength from reaching back before begin.
bool endsWithPassword(const std::string& text, std::size_t begin, std::size_t end)
{
    constexpr std::size_t kLength = 8;
    return end - begin >= kLength && compareNoCaseN(text.c_str() + end - kLength, "password", kLength) == 0;
}

// A ratio with no count behind it is reported as 0, so no inf or nan gets into a report.
double per(double value, double count) { return count != 0.0 ? value / count : 0.0; }

// part * 100 / whole in integer arithmetic, at most 100; whole must not be 0.
double integerPercent(std::uint64_t part, std::uint64_t whole)
{
    // The product is taken in 128 bits because part * 100 can exceed 64 bits. The division
    // truncates: 2 of 3 gives 66, not 66.67.
    const unsigned __int128 percent = static_cast<unsigned __int128>(part) * 100u / whole;
    return percent > 100u ? 100.0 : static_cast<double>(static_cast<std::uint64_t>(percent));
}

// 100-ns units to whole milliseconds.
double wholeMs(std::uint64_t units) { return static_cast<double>(units / 10000u); }

// frames must not be 0. The sum is cut to whole milliseconds before it is divided, so 159999 units
// over 2 frames give 15 / 2 = 7.5 ms per frame.
ProfilerThreadRow threadRow(const std::string& name, unsigned id, const ProfilerCpuStats& stats, double frames)
{
    ProfilerThreadRow row;
    row.name = name;
    row.id = id;
    row.userPerFrame = wholeMs(stats.userSum) / frames;
    row.userMin = wholeMs(stats.userMin);
    row.userMax = wholeMs(stats.userMax);
    row.kernelPerFrame = wholeMs(stats.kernelSum) / frames;
    row.kernelMin = wholeMs(stats.kernelMin);
    row.kernelMax = wholeMs(stats.kernelMax);
    return row;
}

io::IFileManager* fileManager()
{
    // Without a class manager there is no file manager either. The report functions take null as a
    // failed write and return false.
    if (!g_classManager)
        return nullptr;
    return static_cast<io::IFileManager*>(g_classManager->getSingletonInterface("FileManager", io::kIdFileManager));
}

bool writeWhole(io::IFileManager& files, const std::string& path, const std::string& text)
{
    // The file manager takes a 32-bit length. A longer text is refused rather than written with
    // its size cut off.
    if (text.size() > UINT32_MAX)
        return false;
    return files.writeFile(path, text.data(), static_cast<std::uint32_t>(text.size()), true);
}

// Sums of every node of one timer anywhere below the root.
struct TimerTotals {
    std::uint64_t total = 0;
    std::uint64_t calls = 0;
    std::uint64_t pageFaults = 0;
    std::int64_t liveBytesIncrease = 0;
    std::int64_t bytesAllocated = 0;
    std::int64_t liveCountIncrease = 0;
    std::int64_t allocationCalls = 0;
    std::uint64_t minTicks = ProfilerNode::kMinimumAtReset;
    std::uint64_t maxTicks = 0;
};

// Walks the whole tree below node, so a timer called from several places ends up in one entry. A
// timer nested in itself adds both of its nodes: 30 ticks outside and 10 inside count as 40.
// totals needs an entry for every timer id that occurs.
void addTimerTotals(const ProfilerNode& node, std::vector<TimerTotals>& totals)
{
    for (const ProfilerNode* child : node.children) {
        if (!child)
            continue;
        TimerTotals& sum = totals[static_cast<std::size_t>(child->timerId)];
        sum.total += child->totalTicks;
        sum.calls += child->callCount;
        sum.pageFaults += child->pageFaults;
        sum.liveBytesIncrease += child->liveBytesIncrease;
        sum.bytesAllocated += child->bytesAllocated;
        sum.liveCountIncrease += child->liveCountIncrease;
        sum.allocationCalls += child->allocationCalls;
        sum.minTicks = std::min(sum.minTicks, child->minTicks);
        sum.maxTicks = std::max(sum.maxTicks, child->maxTicks);
        addTimerTotals(*child, totals);
    }
}

} // namespace

// --- writers ---------------------------------------------------------------------

ProfilerReportWriter::ProfilerReportWriter() { m_text.imbue(std::locale::classic()); }

ProfilerReportWriter::~ProfilerReportWriter() = default;

void ProfilerReportWriter::getText(std::string& out) { out = m_text.str(); }

void ProfilerReportWriter::clearText()
{
    // str() empties the buffer but leaves the stream's error flags alone, so clear() is needed as
    // well before the writer is used again.
    m_text.str(std::string());
    m_text.clear();
}

void ProfilerTextWriter::begin()
{
    clearText();
    // A new report must start without indentation, whatever the last one left open.
    m_openRows = 0;
}

void ProfilerTextWriter::end() {}

void ProfilerTextWriter::openRow(const ProfilerRow& row)
{
    m_text << format("%-3d ", row.id);
    // One bar for each row still open above this one shows the nesting depth.
    for (int i = 0; i < m_openRows; ++i)
        m_text << "| ";
    m_text << format("%-35s PF:%u {%3.4f ms/tick %3.2f c/tick} {%3.4f ms/f %3.2f c/f} %3.7f ms/call [%3.4f, %3.4f] "
                     "guardTime %.1f ms %3.2f%% (%3.2f%%) MEM/f alloc %3.1f (%3.1f), calls %3.1f (%3.1f) ",
                     row.name.c_str(), row.pageFaults, row.timePerTick, row.callsPerTick, row.timePerFrame,
                     row.callsPerFrame, row.timePerCall, row.minTime, row.maxTime, row.guardTime, row.localPercent,
                     row.globalPercent, row.bytesAllocatedPerFrame, row.liveBytesIncreasePerFrame,
                     row.allocationCallsPerFrame, row.liveCountIncreasePerFrame)
           << '\n';
    // Counted only after the row is printed, so that the row's children are indented one step
    // further than the row itself.
    ++m_openRows;
}

void ProfilerTextWriter::writeSummary(const std::string& name, int id, double percent)
{
    m_text << format("%-3d ", id);
    // The sum is written while its own row is still open. Starting at 1 leaves that row out, so
    // the sum lines up with the row it belongs to: with 3 open rows it gets 2 bars.
    for (int i = 1; i < m_openRows; ++i)
        m_text << "| ";
    // The pattern ends in a newline and a second one is streamed, which leaves an empty line after
    // each sum.
    m_text << format("%-35s                %3.2f%% (sum)\n", name.c_str(), percent) << '\n';
}

void ProfilerTextWriter::closeRow()
{
    // The count stays at 0 if a close comes without an open row.
    if (m_openRows > 0)
        --m_openRows;
}

void ProfilerTextWriter::writeNameValue(const std::string& name, const std::string& value)
{
    m_text << name;
    // An empty value prints the name alone, without a colon. The divider lines and the section
    // titles rely on this.
    if (!value.empty())
        m_text << ": " << value;
    m_text << '\n';
}

void ProfilerTextWriter::writeNameNumber(const std::string& name, double value)
{
    std::ostringstream number;
    // A new stream takes the global C++ locale. The classic one keeps the decimal point and adds
    // no digit grouping. The stream's default of six significant digits applies, so 1234567 prints
    // as 1.23457e+06.
    number.imbue(std::locale::classic());
    number << value;
    writeNameValue(name, number.str());
}

void ProfilerTextWriter::openSection(const std::string& name, const std::string& value)
{
    m_text << '\n';
    writeNameValue(name, value);
}

void ProfilerTextWriter::closeSection() {}

void ProfilerTextWriter::beginThreads() {}

void ProfilerTextWriter::writeThread(const ProfilerThreadRow& row)
{
    // The thread id is printed in hexadecimal here, while the XML report gives it in decimal.
    m_text << format("%-25s %2x: userTime/f = %5.2fms [%5.2f, %5.2f], kernelTime/f = %5.2fms  [%5.2f, %5.2f]",
                     row.name.c_str(), row.id, row.userPerFrame, row.userMin, row.userMax, row.kernelPerFrame,
                     row.kernelMin, row.kernelMax)
           << '\n';
}

void ProfilerTextWriter::endThreads() {}

// Names are escaped like values: a timer or entry name holding '&', '<' or a
// quote must not make the report unreadable.
void ProfilerXmlWriter::begin()
{
    clearText();
    for (const char* line : kXmlHeader)
        m_text << line << '\n';
}

void ProfilerXmlWriter::end() { m_text << "</Nodes>\n</Root>\n"; }

// Leaves the Node element open so that child rows nest inside it. The caller must call closeRow
// after the children, or the document is not well formed.
void ProfilerXmlWriter::openRow(const ProfilerRow& row)
{
    m_text << format("<Node name=\"%s\" id=\"%d\" pageFaults=\"%d\" timePerTick=\"%3.4lf\" callsPerTick=\"%3.2lf\" "
                     "timePerFrame=\"%3.4lf\" callsPerFrame=\"%3.2lf\" timePerCall=\"%3.4lf\" minTime=\"%3.4lf\" "
                     "maxTime=\"%3.4lf\" guardTime=\"%3.4lf\" allocatedMemory=\"%3.1lf\" "
                     "allocatedMemoryIncrease=\"%3.1lf\" allocationCalls=\"%3.1lf\" "
                     "allocationCallIncrease=\"%3.1lf\" localPercent=\"%3.2lf\" globalPercent=\"%3.2lf\" >",
                     escapeXml(row.name).c_str(), row.id, static_cast<int>(row.pageFaults), row.timePerTick,
                     row.callsPerTick, row.timePerFrame, row.callsPerFrame, row.timePerCall, row.minTime, row.maxTime,
                     row.guardTime, row.bytesAllocatedPerFrame, row.liveBytesIncreasePerFrame,
                     row.allocationCallsPerFrame, row.liveCountIncreasePerFrame, row.localPercent, row.globalPercent)
           << '\n';
}

// Writes an element that closes itself, so it takes no closeRow. It belongs inside the row it sums
// up, and the percentage goes into the localPercent column.
void ProfilerXmlWriter::writeSummary(const std::string& name, int id, double percent)
{
    m_text << format("<Node name=\"%s summary\" id=\"%d\" %s localPercent=\"%3.2lf\" globalPercent=\"\" />",
                     escapeXml(name).c_str(), id, kEmptyColumns, percent)
           << '\n';
}

void ProfilerXmlWriter::closeRow() { m_text << "</Node>\n"; }

void ProfilerXmlWriter::writeNameValue(const std::string& name, const std::string& value)
{
    // The format has no element of its own for a plain pair. It becomes a childless section whose
    // value stands in the id attribute.
    openSection(name, value);
    closeSection();
}

void ProfilerXmlWriter::writeNameNumber(const std::string& name, double value)
{
    openSection(name, format("%3.4lf", value));
    closeSection();
}

void ProfilerXmlWriter::openSection(const std::string& name, const std::string& value)
{
    m_text << format("<Node name=\"%s\" id=\"%s\" %s localPercent=\"\" globalPercent=\"\" >", escapeXml(name).c_str(),
                     escapeXml(value).c_str(), kEmptyColumns)
           << '\n';
}

void ProfilerXmlWriter::closeSection() { m_text << "</Node>\n"; }

void ProfilerXmlWriter::beginThreads()
{
    // The thread table reuses the timer columns, and this row carries their headings for it.
    // writeThread must fill the same attributes in the same order: user time, minimum and maximum,
    // then the same three for the kernel.
    m_text << "<Node name=\"\" id=\"Thread Id\" pageFaults=\"\" timePerTick=\"User Time\" "
              "callsPerTick=\"User Time Min\" timePerFrame=\"User Time Max\" callsPerFrame=\"Kernel Time\" "
              "timePerCall=\"Kernel Time Min\" minTime=\"Kernel Time Max\" maxTime=\"\" guardTime=\"\" "
              "allocatedMemory=\"\" allocatedMemoryIncrease=\"\" allocationCalls=\"\" allocationCallIncrease=\"\" "
              "localPercent=\"\" globalPercent=\"\"> \n";
}

void ProfilerXmlWriter::writeThread(const ProfilerThreadRow& row)
{
    m_text << format("<Node name=\"%s\" id=\"%d\" pageFaults=\"\" timePerTick=\"%3.4f\" callsPerTick=\"%3.4f\" "
                     "timePerFrame=\"%3.4f\" callsPerFrame=\"%3.4f\" timePerCall=\"%3.4f\" minTime=\"%3.4f\" "
                     "maxTime=\"\" guardTime=\"\" allocatedMemory=\"\" allocatedMemoryIncrease=\"\" "
                     "allocationCalls=\"\" allocationCallIncrease=\"\" localPercent=\"\" globalPercent=\"\" />",
                     escapeXml(row.name).c_str(), static_cast<int>(row.id), row.userPerFrame, row.userMin,
                     row.userMax, row.kernelPerFrame, row.kernelMin, row.kernelMax)
           << '\n';
}

void ProfilerXmlWriter::endThreads() { m_text << "</Node>\n"; }

namespace {

const char* const kReplacementCharacter = "\xEF\xBF\xBD"; // U+FFFD

// Length of the well-formed UTF-8 sequence of an XML character at text[i]
// (at least 2 bytes long); 0 when the bytes are no such sequence.
std::size_t utf8CharacterLength(const std::string& text, std::size_t i)
{
    // Reads bytes as unsigned; with a signed char the comparisons with 0x80 and above would fail.
    const auto byte = [&text](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    // low and high bound the second byte only, where UTF-8 has its special cases. Later bytes may
    // be anything from 0x80 to 0xBF. For the bytes E2 82 AC the lead gives length 3, both
    // following bytes are in range, and 3 is returned.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // no overlong forms
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        // A continuation byte without a lead, the leads C0 and C1, which could only begin overlong
        // forms, and anything above F4 end up here.
        return 0;
    }
    // The size is tested first, so a sequence cut off at the end of the text is rejected before
    // its missing bytes are read.
    if (i + length > text.size() || byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    // U+FFFE and U+FFFF are no XML characters.
    if (length == 3 && lead == 0xEF && byte(i + 1) == 0xBF && byte(i + 2) >= 0xBE)
        return 0;
    return length;
}

} // namespace

// Makes text fit for an XML attribute value. A zero byte is replaced like other control
// characters, so the c_str() passed on to format() does not end early.
std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            // Bytes that are not UTF-8 would make the document unreadable.
            const std::size_t length = utf8CharacterLength(text, i);
            if (length == 0) {
                out += kReplacementCharacter;
                // Only one byte is skipped, so reading can pick up again at the next valid
                // character. Two bad bytes in a row give two replacement characters.
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '\'': out += "&apos;"; break;
        case '"': out += "&quot;"; break;
        // White space inside an attribute is kept as written.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default:
            // Other control characters cannot appear in XML at all.
            if (c < 0x20)
                out += kReplacementCharacter;
            else
                out += static_cast<char>(c);
            break;
        }
        ++i;
    }
    return out;
}

// Replaces password values in a report entry. If the entry's own name contains "password", its
// whole value is masked. Otherwise the value is scanned for options and settings whose name ends
// in it: "+user bob +db_password abc +x 1" becomes "+user bob +db_password **** +x 1". The mask
// has a fixed length, so it does not show how long the value was.
std::string maskSecrets(const std::string& name, const std::string& value)
{
    static const char* const kMask = "****";
    // An empty value stays empty, so the report still shows that nothing was set.
    if (findNoCase(name, "password") >= 0)
        return value.empty() ? value : kMask;

    const std::size_t size = value.size();
    std::string out;
    out.reserve(size);
    std::size_t i = 0;
    while (i < size) {
        // An option name follows a '+' anywhere (the command line is searched
        // for '+' the same way); a setting's name begins a line.
        std::size_t nameBegin = std::string::npos;
        if (value[i] == '+')
            nameBegin = i + 1;
        else if (i == 0 || value[i - 1] == '\n')
            nameBegin = i;
        if (nameBegin != std::string::npos) {
            std::size_t nameEnd = nameBegin;
            while (nameEnd < size && isNameChar(value[nameEnd]))
                ++nameEnd;
            if (nameEnd < size && value[nameEnd] == ' ' && endsWithPassword(value, nameBegin, nameEnd)) {
                // Copies from i rather than nameBegin, which keeps a leading '+' and the space
                // after the name.
                out.append(value, i, nameEnd + 1 - i);
                const std::size_t valueBegin = nameEnd + 1;
                if (valueBegin < size && value[valueBegin] == '"') {
                    std::size_t close = value.find('"', valueBegin + 1);
                    // An unclosed quote hides the rest of the line.
                    const bool closed = close != std::string::npos;
                    if (!closed) {
                        close = value.find('\n', valueBegin + 1);
                        if (close == std::string::npos)
                            close = size;
                    }
                    out += '"';
                    // An empty pair of quotes is copied without a mask, so "" remains recognisable
                    // as no value.
                    if (close > valueBegin + 1)
                        out += kMask;
                    if (closed) {
                        out += '"';
                        // Steps over the closing quote, which has just been written, so the main
                        // loop does not copy it again.
                        ++close;
                    }
                    i = close;
                    continue;
                }
                std::size_t valueEnd = valueBegin;
                // Stops at the blank without consuming it. A newline found here is copied by the
                // main loop, and the text after it is then recognised as the start of a new line.
                while (valueEnd < size && !isBlank(value[valueEnd]))
                    ++valueEnd;
                if (valueEnd > valueBegin)
                    out += kMask;
                i = valueEnd;
                continue;
            }
        }
        // No value to mask begins here: copy one character and go on. The rest of an ordinary name
        // passes through this line in the same way.
        out += value[i];
        ++i;
    }
    return out;
}

// --- the profiler's reports ----------------------------------------------------------

double Profiler::ms(std::uint64_t ticks) const
{
    // With 1000000 ticks per second, 5000 ticks give 5 ms.
    return static_cast<double>(ticks) / static_cast<double>(m_ticksPerSecond) * 1000.0;
}

// When maxima have been collected, the reported maximum is their mean and not the largest value: a
// sum of 80 ticks over 2 maxima gives 40. Otherwise it is the largest single time.
double Profiler::maxTimeOf(const ProfilerNode& node) const
{
    if (node.maximaCount != 0)
        return ms(node.maximaSum / node.maximaCount);
    return ms(node.maxTicks);
}

// Fills the columns that depend on the node alone. The percentages need the parent and the root,
// so the caller sets them. frames must not be 0, whereas the tick and call counts may be.
void Profiler::fillRow(ProfilerRow& row, const ProfilerNode& node, double frames) const
{
    const double ticks = m_tickCount;
    const double calls = node.callCount;
    const double total = ms(node.totalTicks);
    const char* name = getTimerName(node.timerId);
    row.name = name ? name : "";
    row.id = node.timerId;
    row.pageFaults = node.pageFaults;
    row.timePerTick = per(total, ticks);
    row.callsPerTick = per(calls, ticks);
    row.timePerFrame = total / frames;
    row.callsPerFrame = calls / frames;
    row.timePerCall = per(total, calls);
    row.minTime = ms(node.minTicks);
    row.maxTime = maxTimeOf(node);
    row.guardTime = node.guardTime;
    row.allocationCallsPerFrame = node.allocationCalls / frames;
    row.bytesAllocatedPerFrame = node.bytesAllocated / frames;
    row.liveCountIncreasePerFrame = node.liveCountIncrease / frames;
    row.liveBytesIncreasePerFrame = node.liveBytesIncrease / frames;
}

// Leaves the chosen writer in m_writer for the section methods, so reports must be built one after
// the other. A root without calls gives the same plain sentence for both formats.
std::string Profiler::buildReport(float threshold, int depth, bool xml)
{
    m_writer = xml ? m_xmlWriter.get() : m_textWriter.get();
    if (m_root->callCount == 0)
        return "No profiling data available\n";

    // Without a finished frame or measured time every "per frame" value
    // counts one frame.
    double frames = m_frameCount;
    m_writer->begin();
    m_writer->openSection("Summary", "");
    // Takes frames by reference and may set it to 1, so it has to run before the sections that
    // divide by it.
    writeSummarySection(frames);
    m_writer->closeSection();
    m_writer->openSection("Profile per Frame", "");
    writeFrameSection(threshold, depth, frames);
    m_writer->closeSection();
    m_writer->openSection("Report per Timer", "");
    writeTimerRows(frames);
    m_writer->closeSection();
    m_writer->openSection("Process and Threads", "");
    writeThreadSection(frames);
    m_writer->closeSection();
    m_writer->end();
    std::string text;
    m_writer->getText(text);
    return text;
}

void Profiler::writeSummarySection(double& frames)
{
    const ProfilerNode& root = *m_root;
    if (m_frameCount == 0 || root.totalTicks == 0) {
        frames = 1.0;
    } else {
        const std::string divider = "------------------";
        const double seconds = ms(root.totalTicks) * 0.001;
        const double minFrame = ms(root.minTicks);
        const double maxFrame = maxTimeOf(root);
        // Multiplying by 1000 before ms() turns the result into microseconds, and doing so before
        // the division keeps fractions of a tick. For example, 50 ticks over 10 repetitions at
        // 1000000 ticks per second give 5000, which ms() turns into 5.
        m_writer->writeNameNumber("Time spent per complete scope profiler start/stop (microsecs)",
                                  ms(m_scopeOverheadTicks * 1000u / m_overheadRepetitions));
        m_writer->writeNameNumber("Time spent per profiler start/stop (microsecs)",
                                  ms(m_overheadTicks * 1000u / m_overheadRepetitions));
        m_writer->writeNameValue(divider, "");
        m_writer->writeNameNumber("PageFaults total: ", root.pageFaults);
        m_writer->writeNameNumber("PageFaults/Sec:   ", root.pageFaults / seconds);
        m_writer->writeNameNumber("Frames:           ", frames);
        m_writer->writeNameNumber("NumTicksPerFrame: ", m_tickCount / frames);
        m_writer->writeNameNumber("Seconds:          ", seconds);
        m_writer->writeNameValue(divider, "");
        m_writer->writeNameNumber("Average fps:      ", frames / seconds);
        // A frame of no measurable length has no rate: 0 rather than inf.
        m_writer->writeNameNumber("Min     fps:      ", maxFrame > 0.0 ? 1000.0 / maxFrame : 0.0);
        m_writer->writeNameNumber("Max     fps:      ", minFrame > 0.0 ? 1000.0 / minFrame : 0.0);
        m_writer->writeNameValue(divider, "");
        m_writer->writeNameNumber("Average ms/frame: ", seconds * 1000.0 / frames);
        m_writer->writeNameNumber("Min     ms/frame: ", minFrame);
        m_writer->writeNameNumber("Max     ms/frame: ", maxFrame);
        m_writer->writeNameValue(divider, "");
    }

    SystemInfoList info;
    if (g_eventManager)
        g_eventManager->sendEvent(kEventCategoryCore, ECCoreCECollectSystemInfo, &info);
    for (const auto& [name, value] : info)
        m_writer->writeNameValue(name, maskSecrets(name, value));
}

void Profiler::writeFrameSection(float threshold, int depth, double frames)
{
    ProfilerRow row;
    fillRow(row, *m_root, frames);
    row.name = "Global Timer";
    row.guardTime = 0.0;
    row.localPercent = 0.0;
    row.globalPercent = 100.0;
    // Below an average of 1 ms per call the whole call tree is left out, not just this row.
    // Returning before openRow keeps rows opened and closed in pairs.
    if (row.timePerCall < 1.0)
        return;
    m_writer->openRow(row);
    const std::uint64_t shown = dumpChildren(*m_root, threshold, depth, frames);
    // integerPercent divides by the root's total, so that must not be 0. With 750 of 1000 ticks
    // shown, the sum reads 75%.
    if (shown != 0 && m_root->totalTicks != 0)
        m_writer->writeSummary("Global Timer", 0, integerPercent(shown, m_root->totalTicks));
    m_writer->closeRow();
}

// Writes the children of node, most expensive first, each followed by its own subtree. Returns the
// ticks of the direct children it wrote; deeper levels are already part of their parents' time.
// With 1000 ticks in the root as node, children of 600, 300 and 5 and a threshold of 1, the last
// has 0.5% and is dropped, so 900 is returned and the caller prints a sum of 90%.
std::uint64_t Profiler::dumpChildren(const ProfilerNode& node, float threshold, int depth, double frames)
{
    // Only 0 ends the descent, so a negative depth sets no limit.
    if (depth == 0)
        return 0;
    std::vector<const ProfilerNode*> children;
    for (const ProfilerNode* child : node.children) {
        // Leaving out a disabled or nameless timer also leaves out everything below its node.
        if (child && isTimerEnabled(child->timerId) && getTimerName(child->timerId))
            children.push_back(child);
    }
    std::sort(children.begin(), children.end(), [](const ProfilerNode* a, const ProfilerNode* b) {
        if (a->totalTicks != b->totalTicks)
            return a->totalTicks > b->totalTicks;
        // Siblings never share a timer id, so equal times still sort into a fixed order.
        return a->timerId > b->timerId;
    });

    const std::uint64_t rootTotal = m_root->totalTicks;
    std::uint64_t shown = 0;
    for (const ProfilerNode* child : children) {
        if (child->callCount == 0)
            continue;
        const double global =
            rootTotal != 0 ? std::min(100.0, static_cast<double>(child->totalTicks) * 100.0 / rootTotal) : 0.0;
        // The share is measured against the root, not the parent, so the threshold means the same
        // at every level. A node that falls below it takes its subtree with it.
        if (global < threshold)
            continue;
        shown += child->totalTicks;
        ProfilerRow row;
        fillRow(row, *child, frames);
        row.localPercent = node.totalTicks != 0
                               ? std::min(100.0, static_cast<double>(child->totalTicks) * 100.0 / node.totalTicks)
                               : 0.0;
        row.globalPercent = global;
        m_writer->openRow(row);
        const std::uint64_t childShown = dumpChildren(*child, threshold, depth - 1, frames);
        if (child->totalTicks != 0 && childShown != 0)
            m_writer->writeSummary(row.name, row.id, integerPercent(childShown, child->totalTicks));
        m_writer->closeRow();
    }
    return shown;
}

// Writes a flat table with one row per timer, adding up its nodes from all call paths. Unlike the
// call tree it applies no threshold and does not look at the enabled flag. Each row is closed at
// once, so nothing is nested.
void Profiler::writeTimerRows(double frames)
{
    const ProfilerNode& root = *m_root;
    const double ticks = m_tickCount;
    const double rootTotal = ms(root.totalTicks);

    ProfilerRow frameRow;
    frameRow.name = "Global Timer";
    frameRow.id = 0;
    frameRow.pageFaults = root.pageFaults;
    frameRow.callsPerTick = per(root.callCount, ticks);
    frameRow.timePerFrame = rootTotal / frames;
    frameRow.callsPerFrame = root.callCount / frames;
    frameRow.timePerCall = per(rootTotal, root.callCount);
    frameRow.minTime = ms(root.minTicks);
    frameRow.maxTime = maxTimeOf(root);
    m_writer->openRow(frameRow);
    m_writer->closeRow();

    std::vector<TimerTotals> totals(kMaxTimers);
    addTimerTotals(root, totals);
    for (int id = 0; id < kMaxTimers; ++id) {
        const TimerTotals& sum = totals[static_cast<std::size_t>(id)];
        // A timer that was called but measured no ticks is left out too.
        if (sum.total == 0)
            continue;
        const double total = ms(sum.total);
        const char* name = getTimerName(id);
        ProfilerRow row;
        row.name = name ? name : "";
        row.id = id;
        row.pageFaults = static_cast<unsigned>(sum.pageFaults);
        row.timePerTick = per(total, ticks);
        row.callsPerTick = per(static_cast<double>(sum.calls), ticks);
        row.timePerFrame = total / frames;
        row.callsPerFrame = static_cast<double>(sum.calls) / frames;
        row.timePerCall = per(total, static_cast<double>(sum.calls));
        row.minTime = ms(sum.minTicks);
        // This is the largest single time over all nodes. The call tree may print a mean of maxima
        // instead, so the two sections can differ for the same timer.
        row.maxTime = ms(sum.maxTicks);
        // Not capped at 100: a timer nested in itself is counted more than once and can exceed the
        // root's time.
        row.globalPercent = per(total, rootTotal) * 100.0;
        row.allocationCallsPerFrame = static_cast<double>(sum.allocationCalls) / frames;
        row.bytesAllocatedPerFrame = static_cast<double>(sum.bytesAllocated) / frames;
        row.liveCountIncreasePerFrame = static_cast<double>(sum.liveCountIncrease) / frames;
        row.liveBytesIncreasePerFrame = static_cast<double>(sum.liveBytesIncrease) / frames;
        m_writer->openRow(row);
        m_writer->closeRow();
    }
}

// Writes the process first, then the named threads, then the unknown ones. Threads are keyed by
// handle, so one thread id can occur under two handles; an unknown entry is dropped when a named
// one has already reported its id.
void Profiler::writeThreadSection(double frames)
{
    m_writer->beginThreads();
    m_writer->writeThread(threadRow("Process", 0, m_process, frames));
    static const std::string kUnknown = "UnknownThread";
    std::set<std::uint32_t> named;
    for (const auto& [handle, thread] : m_threads) {
        if (thread.name == kUnknown)
            continue;
        m_writer->writeThread(threadRow(thread.name, thread.threadId, thread.times, frames));
        named.insert(thread.threadId);
    }
    for (const auto& [handle, thread] : m_threads) {
        if (thread.name == kUnknown && named.count(thread.threadId) == 0)
            m_writer->writeThread(threadRow(thread.name, thread.threadId, thread.times, frames));
    }
    m_writer->endThreads();
}

std::string Profiler::getTimerReport()
{
    m_writer = m_textWriter.get();
    // The summary, which otherwise corrects the frame count, is not part of this report, so the
    // same rule is applied here: one frame when none was finished or no time was measured.
    const double frames = m_frameCount == 0 || m_root->totalTicks == 0 ? 1.0 : m_frameCount;
    m_writer->begin();
    writeTimerRows(frames);
    m_writer->end();
    std::string text;
    m_writer->getText(text);
    return text;
}

std::string Profiler::listTimers()
{
    std::string text;
    for (int id = 0; id < m_timerCount; ++id) {
        // The name is padded to 30 characters but not cut, so a longer one only shifts the columns
        // after it.
        text += format("%-3d %-30s enable(%s), VTune(%s)\n", id, m_timers[id].name,
                       (m_timers[id].flags & kTimerEnabled) ? "true" : "false",
                       (m_timers[id].flags & kTimerVTune) ? "true" : "false");
    }
    return text;
}

// A threshold of 0 drops no timer for its share, and 32 equals kScopeDepth, so no nesting level is
// cut off.
bool Profiler::writeReport(const std::string& fileName) { return writeReportFiles(fileName, 0.0f, 32); }

// Builds the report twice, once per format, so the system information is collected anew for the
// second file. If the second write fails, the first file is already written and the statistics are
// kept.
bool Profiler::writeReportFiles(const std::string& fileName, float threshold, int depth)
{
    io::IFileManager* files = fileManager();
    if (!files)
        return false;
    if (!writeWhole(*files, fileName, buildReport(threshold, depth, false)))
        return false;
    if (!writeWhole(*files, fileName + ".ddv", buildReport(threshold, depth, true)))
        return false;
    // Must stay behind both writes: the XML report reads the same statistics as the text report.
    reset();
    return true;
}

bool Profiler::writeReportToLogFolder(float threshold, int depth)
{
    io::IFileManager* files = fileManager();
    if (!files)
        return false;
    // Keeps only the digits of the time, so no separator from it ends up in the file name.
    std::string digits;
    for (char c : SystemInfo::getInstance().getTimeString()) {
        if (c >= '0' && c <= '9')
            digits += c;
    }
    // The rate for the file name has to be worked out before writeReportFiles restarts the
    // statistics. 120 frames in 4 seconds give "fps30".
    const double seconds = ms(m_root->totalTicks) * 0.001;
    const double fps = seconds > 0.0 ? m_frameCount / seconds : 0.0;
    // Converting a double that is too large for an int is undefined, so the rate is capped first.
    const int rate = fps >= static_cast<double>(INT_MAX) ? INT_MAX : static_cast<int>(fps);

    const char* folder = "Logs/profiler/";
    std::string name = format("%sProfile%d_%s_fps%d.txt", folder, 25, digits.c_str(), rate);
    // An existing report is not overwritten: the plain name is tried first, then the suffixes _1,
    // _2 and so on. The check against INT_MAX leaves the loop before the counter can overflow.
    for (int number = 1; files->exists(name); ++number) {
        if (number == INT_MAX)
            return false;
        name = format("%sProfile%d_%s_fps%d_%d.txt", folder, 25, digits.c_str(), rate, number);
    }
    return writeReportFiles(name, threshold, depth);
}

// Writes one fixed sentence under the first free number; no statistics go into the file. Numbers
// have at least two digits, so 7 gives "07" and 100 stays "100". If that write fails, no further
// number is tried.
bool Profiler::writeGuardFile()
{
    io::IFileManager* files = fileManager();
    if (!files)
        return false;
    for (int number = 1; number < INT_MAX; ++number) {
        const std::string name = format("ProfilerGuard%02d.txt", number);
        if (files->exists(name))
            continue;
        return writeWhole(*files, name, "Profiler guard reports are switched off.\n");
    }
    return false;
}

} // namespace core
