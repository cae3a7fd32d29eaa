/*
 * Gathers network figures and writes them as two XML files: a running log with one entry per
 * frame, and a summary report. open() starts the log and picks a network interface, logFrame()
 * adds an entry and updates the extremes and averages, and close() ends the document. The
 * compression figures come in separately: addObject() must have registered an id before
 * addCompressedSize() can count for it. saveStats() writes the report from what both paths have
 * collected. The frame log may end early, at its size limit or on a failed write, while the
 * figures for the report go on being collected.
 */
#include "IO/Network/RuntimeStatistics.h"

#include "Core/DebugMessage.h"
#include "Core/SettingsRepository.h"
#include "Core/SystemInfo.h"
#include "IO/Network/NetServices.h"
#include "Platform/Clock.h"
#include "Platform/File.h"
#include "Platform/NetworkInterfaces.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace net {

namespace {

RuntimeStatistics* g_runtimeStatistics = nullptr;

const char* const kDeclaration = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

std::string modDirectory()
{
    return core::g_settingsRepository
               ? core::g_settingsRepository->getString("GSModDirectory", std::string("mods/qv7300"))
               : std::string("mods/qv7300");
}

bool showNetGraph()
{
    return core::g_settingsRepository && core::g_settingsRepository->getBool("GSShowNetGraph", false);
}

std::string number(double value)
{
    // The largest float has 39 digits before the point; with sign, point and six decimals that
    // makes 47 characters, which fits.
    char text[64];
    std::snprintf(text, sizeof text, "%f", value);
    return text;
}

std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + escapeXml(value) + "\"";
}

std::string element(int tabs, const char* name, const std::string& value)
{
    return std::string(static_cast<std::size_t>(tabs), '\t') + "<" + name + ">" + escapeXml(value) + "</" + name +
           ">\n";
}

// Opens a file for writing, making its folder when missing; says so on
// stderr and in the log when it cannot.
bool openForWriting(platform::File& file, const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // A slash at position 0 is the root folder, which needs no creating.
    if (slash != std::string::npos && slash > 0)
        platform::makeDirectory(path.substr(0, slash));
    if (file.open(path, false, true, platform::OpenDisposition::CreateAlways))
        return true;
    // Copied at once, since the output calls below may change errno or the buffer strerror()
    // returns.
    const std::string reason = std::strerror(errno);
    std::fprintf(stderr, "Cannot write the network statistics file '%s': %s\n", path.c_str(), reason.c_str());
    QV_LOG << "Cannot write the network statistics file '" << path << "': " << reason;
    return false;
}

// Minimum, maximum and average under the rules of the report: the minimum
// starts at the first value and then takes any smaller positive one.
void track(float value, bool first, float& minimum, float& maximum)
{
    // Sizes of 30, 0, 10 and 20 give a minimum of 10: the later zero is passed over.
    if (first)
        minimum = value;
    else if (value > 0 && value < minimum)
        minimum = value;
    if (value > maximum)
        maximum = value;
}

// A logged rate: summed always; a positive one moves the extremes (the
// first positive one starts the minimum) and the average.
void trackRate(float rate, int frames, double& sum, float& minimum, float& maximum, float& average)
{
    // Here a minimum of zero means that none has been set yet. A rate of zero leaves the average
    // alone, but its frame counts in the next one: rates of 100, 0 and 50 give averages of 100,
    // 100 and then 150 / 3 = 50.
    sum += rate;
    if (rate <= 0)
        return;
    if (minimum == 0 || rate < minimum)
        minimum = rate;
    if (rate > maximum)
        maximum = rate;
    average = static_cast<float>(sum / frames);
}

} // namespace

std::string escapeXml(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Plain char may be signed, so the range tests below need the unsigned value.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default:
            // Control bytes, tab and line break included, become a question mark. Bytes from 0xA0
            // up pass unchanged, which suits the ISO-8859-1 encoding the files declare. The
            // apostrophe needs no escape because attribute() puts values in double quotes.
            if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
                out += '?';
            else
                out += c;
        }
    }
    return out;
}

RuntimeStatistics* RuntimeStatistics::getInstance()
{
    return g_runtimeStatistics;
}

RuntimeStatistics* RuntimeStatistics::create()
{
    if (!g_runtimeStatistics)
        g_runtimeStatistics = new RuntimeStatistics();
    return g_runtimeStatistics;
}

void RuntimeStatistics::destroy()
{
    // The destructor closes an open log with its end tag. Clearing the pointer afterwards lets
    // create() build a new object.
    delete g_runtimeStatistics;
    g_runtimeStatistics = nullptr;
}

RuntimeStatistics::RuntimeStatistics() = default;

RuntimeStatistics::~RuntimeStatistics()
{
    close();
}

bool RuntimeStatistics::isFrameLogOpen() const
{
    return m_frameLog && m_frameLog->isOpen();
}

void RuntimeStatistics::write(const std::string& text)
{
    if (!m_frameLog || !m_frameLog->isOpen())
        return;
    // Counted before the write; writeFrame() compares this total with the limit.
    m_frameLogBytes += text.size();
    if (m_frameLog->write(text.data(), text.size()) != text.size()) {
        std::fprintf(stderr, "Writing the network statistics file '%s' failed\n", m_frameLogPath.c_str());
        QV_LOG << "Writing the network statistics file '" << m_frameLogPath << "' failed";
        // A failed write gives up the log: later calls return at the test above. Callers that go
        // on using m_frameLog after write() must therefore test it again.
        m_frameLog.reset();
    }
}

void RuntimeStatistics::open(bool isServer)
{
    // Ends a log that is still open, so that opening twice leaves two complete documents.
    close();
    // 1. The file name.
    core::SystemInfo& info = core::SystemInfo::getInstance();
    std::string name = modDirectory() + (isServer ? "/Logs/runtime_server_" : "/Logs/runtime_client_") +
                       info.getComputerName() + "_" + info.getTimeString() + ".xml";
    // Applies to the whole path, mod directory included. A computer name such as "PC-1" becomes
    // "PC_1", and backslashes turn into slashes, which openForWriting() needs to find the folder.
    for (char& c : name) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                          c == '/' || c == '\\' || c == '_';
        if (!keep)
            c = '_';
        else if (c == '\\')
            c = '/';
    }
    auto file = std::make_unique<platform::File>();
    if (openForWriting(*file, name)) {
        // The member is set only once the file is open, and before the write() below, which works
        // through it.
        m_frameLog = std::move(file);
        m_frameLogPath = name;
        m_frameLogBytes = 0;
        // 2.
        write(std::string(kDeclaration) + "<?xml-stylesheet type=\"text/xsl\" href=\"runtimexmltocsv.xsl\"?>\n" +
              "<runtimestats>\n");
    }
    // 3. The interface whose counters are sampled.
    m_interfaceIndex = -1;
    m_interfaceSampled = false;
    m_interfaceReceived = 0;
    m_interfaceSent = 0;
    std::vector<platform::NetworkInterfaceInfo> interfaces;
    platform::listNetworkInterfaces(interfaces, m_interfaceRoot);
    for (const platform::NetworkInterfaceInfo& entry : interfaces) {
        // The first interface that meets all four conditions is taken; if none does, the index
        // stays at -1 and both interface rates stay at zero.
        if (entry.ethernet && entry.operational && entry.speedMbps > 0 && entry.hasHardwareAddress) {
            m_interfaceIndex = entry.index;
            break;
        }
    }
}

void RuntimeStatistics::close()
{
    if (m_frameLog && m_frameLog->isOpen()) {
        write("</runtimestats>\n");
        // Tested again because write() drops the file when the closing tag cannot be written.
        if (m_frameLog && !m_frameLog->close()) {
            std::fprintf(stderr, "Closing the network statistics file '%s' failed\n", m_frameLogPath.c_str());
            QV_LOG << "Closing the network statistics file '" << m_frameLogPath << "' failed";
        }
    }
    m_frameLog.reset();
    m_frameLogPath.clear();
}

void RuntimeStatistics::addObject(int id, int rootId, const std::string& templateName, std::uint32_t sizeBits)
{
    const std::string key = std::to_string(id);
    // The first registration of an id wins; a repeated one changes neither the record nor the
    // object count.
    if (m_objects.count(key))
        return;
    ObjectRecord record;
    record.id = id;
    record.rootId = rootId;
    record.templateName = templateName;
    record.uncompressedSize = sizeBits;
    m_objects.emplace(key, record);
    ++m_objectCount;
}

void RuntimeStatistics::addCompressedSize(int id, std::uint32_t size)
{
    auto it = m_objects.find(std::to_string(id));
    // An unknown id is ignored, and so is an object of size zero, by which the ratios below would
    // divide.
    if (it == m_objects.end() || it->second.uncompressedSize == 0)
        return;
    ObjectRecord& r = it->second;
    const float u = static_cast<float>(r.uncompressedSize);
    // Must be read before the count is raised, or track() would never be told of a first value.
    const bool first = r.count == 0;
    r.sentTotal += size;
    r.count += 1;
    r.lastSize = size;
    r.avgSize = static_cast<float>(r.sentTotal) / static_cast<float>(r.count);
    // Both sizes must be in the same unit. For an object of 200 sent as 50 and then 100, the
    // average size is 75 and the average compression 62.5, with extremes of 50 and 75. A size
    // above the original gives a negative figure: 250 of 200 is -25.
    r.avgCompression = (1.0f - r.avgSize / u) * 100.0f;
    const float c = (1.0f - static_cast<float>(size) / u) * 100.0f;
    track(c, first, r.minCompression, r.maxCompression);
    track(static_cast<float>(size), first, r.minSize, r.maxSize);
}

void RuntimeStatistics::sampleInterface()
{
    if (m_interfaceIndex < 0)
        return;
    const std::int64_t now = platform::tickCounter();
    // At least 1, as a clock with fewer than 1000 ticks per second would otherwise lead to a
    // division by zero.
    const std::int64_t perMs = std::max<std::int64_t>(1, platform::ticksPerSecond() / 1000);
    const std::int64_t elapsedMs = (now - m_lastInterfaceTime) / perMs;
    // Reads the counters at most about once a second; the frames in between repeat the last rates.
    if (m_interfaceSampled && elapsedMs < 1000)
        return;
    std::uint64_t in = 0;
    std::uint64_t out = 0;
    // After a failed read the old rates and the old time stay, so the next frame tries again.
    if (!platform::readInterfaceOctets(m_interfaceIndex, in, out, m_interfaceRoot))
        return;
    // The first reading only sets the starting point, as there is nothing to subtract from it.
    // Later, 3000 octets in 1500 ms give a rate of 2000 per second.
    if (m_interfaceSampled && elapsedMs > 0) {
        m_interfaceReceived = static_cast<float>(static_cast<double>(in - m_lastInOctets) * 1000.0 / elapsedMs);
        m_interfaceSent = static_cast<float>(static_cast<double>(out - m_lastOutOctets) * 1000.0 / elapsedMs);
    }
    m_interfaceSampled = true;
    m_lastInterfaceTime = now;
    m_lastInOctets = in;
    m_lastOutOctets = out;
}

void RuntimeStatistics::writeFrame(int playerCount, float received, float sent, const float* streams,
                                   int streamCount, const float* networkables, int networkableCount)
{
    // Both arrays hold pairs, received then sent, so entry i is at 2 * i and 2 * i + 1. A null
    // array writes its rows with zeros.
    std::string text = "\t<e" + attribute("pc", std::to_string(playerCount)) + attribute("rb", number(received)) +
                       attribute("sb", number(sent)) + attribute("nrb", number(m_interfaceReceived)) +
                       attribute("nsb", number(m_interfaceSent)) + ">\n";
    for (int i = 0; i < streamCount; ++i)
        text += "\t\t<sm" + attribute("id", std::to_string(i)) + attribute("r", number(streams ? streams[2 * i] : 0)) +
                attribute("s", number(streams ? streams[2 * i + 1] : 0)) + "/>\n";
    for (int i = 0; i < networkableCount; ++i)
        text += "\t\t<nw" + attribute("id", std::to_string(i)) +
                attribute("r", number(networkables ? networkables[2 * i] : 0)) +
                attribute("s", number(networkables ? networkables[2 * i + 1] : 0)) + "/>\n";
    text += "\t</e>\n";
    // The log ends (with its closing tag) before it would pass its limit.
    static const std::size_t kClosingLength = std::strlen("</runtimestats>\n");
    // Counts the closing tag as well, so that the finished document stays within the limit. Once
    // closed, the log fails the first test, so the message appears once for each log.
    if (isFrameLogOpen() && m_frameLogBytes + text.size() + kClosingLength > m_frameLogLimit) {
        // Copied because close() clears the member, and the messages below still need the path.
        const std::string path = m_frameLogPath;
        close();
        std::fprintf(stderr,
                     "The network statistics file '%s' reached its limit of %llu bytes: frames are no longer "
                     "logged\n",
                     path.c_str(), static_cast<unsigned long long>(m_frameLogLimit));
        QV_LOG << "The network statistics file '" << path << "' reached its limit of " << m_frameLogLimit
               << " bytes: frames are no longer logged";
        return;
    }
    write(text); // unbuffered: each frame reaches the file at once
}

void RuntimeStatistics::logFrame()
{
    // 1.
    sampleInterface();
    // 2.
    NetworkFigures figures;
    // Without a game server the figures stay at zero and the lists empty, and the frame is still
    // logged.
    if (INetGameServer* game = netServices().gameServer)
        game->fillNetworkFigures(figures);
    const int playerCount = netServices().players ? netServices().players->getPlayerCount() : 0;
    std::vector<float> streams;
    for (const TrafficRates& r : figures.streamManagers) {
        streams.push_back(r.received);
        streams.push_back(r.sent);
    }
    std::vector<float> networkables;
    for (const TrafficRates& r : figures.networkables) {
        networkables.push_back(r.received);
        networkables.push_back(r.sent);
    }
    // Kept so that makeMark() can write as many rows as the last frame had.
    m_lastStreamCount = static_cast<int>(figures.streamManagers.size());
    m_lastNetworkableCount = static_cast<int>(figures.networkables.size());
    // 3.
    writeFrame(playerCount, figures.received, figures.sent, streams.data(), m_lastStreamCount, networkables.data(),
               m_lastNetworkableCount);
    // 4.
    m_frameCount += 1;
    // The frame count is raised first, so it includes this frame and is never zero as a divisor.
    trackRate(figures.sent, m_frameCount, m_sentSum, m_minSent, m_maxSent, m_avgSent);
    trackRate(figures.received, m_frameCount, m_receivedSum, m_minReceived, m_maxReceived, m_avgReceived);
}

void RuntimeStatistics::makeMark()
{
    // A mark is an ordinary entry with 99999 as its player count and zeros for the game's own
    // rates. It goes through the same size limit, but leaves the frame count, extremes and
    // averages untouched.
    writeFrame(99999, 0, 0, nullptr, m_lastStreamCount, nullptr, m_lastNetworkableCount);
}

void RuntimeStatistics::saveStats()
{
    // The setting is read again on every call, so a change takes effect at the next report.
    m_showNetGraph = showNetGraph();
    if (!m_showNetGraph)
        return;
    const std::string path = modDirectory() + "/networkstats.xml";
    platform::File file;
    if (!openForWriting(file, path))
        return;
    std::string text = std::string(kDeclaration) + "<?xml-stylesheet type=\"text/xsl\" href=\"xmltocsv.xsl\"?>\n";
    text += "<report>\n\t<server>\n\t\t<bandwidth>\n";
    text += element(3, "minsent", number(m_minSent));
    text += element(3, "maxsent", number(m_maxSent));
    text += element(3, "avgsent", number(m_avgSent));
    text += element(3, "minreceived", number(m_minReceived));
    text += element(3, "maxreceived", number(m_maxReceived));
    text += element(3, "avgreceived", number(m_avgReceived));
    text += "\t\t</bandwidth>\n\t</server>\n";
    text += "\t<objects" + attribute("totalNetworkableCount", std::to_string(m_objectCount)) + ">\n";
    for (const auto& [key, r] : m_objects) {
        // An object whose three compression figures are all zero gets no entry, though the total
        // above still counts it.
        if (r.minCompression == 0 && r.maxCompression == 0 && r.avgCompression == 0)
            continue;
        text += "\t\t<object" + attribute("id", std::to_string(r.id)) + attribute("rootId", std::to_string(r.rootId)) +
                ">\n";
        text += element(3, "templatename", r.templateName);
        text += element(3, "uncompresseddatasize", std::to_string(r.uncompressedSize));
        text += element(3, "sentcompresseddatasize", std::to_string(r.sentTotal));
        text += "\t\t\t<datasize>\n" + element(4, "min", number(r.minSize)) + element(4, "max", number(r.maxSize)) +
                element(4, "avg", number(r.avgSize)) + "\t\t\t</datasize>\n";
        text += "\t\t\t<compression>\n" + element(4, "min", number(r.minCompression)) +
                element(4, "max", number(r.maxCompression)) + element(4, "avg", number(r.avgCompression)) +
                "\t\t\t</compression>\n";
        text += "\t\t</object>\n";
    }
    text += "\t</objects>\n</report>\n";
    // The result of closing counts too, as a file system may report a failed write only then.
    if (file.write(text.data(), text.size()) != text.size() || !file.close()) {
        std::fprintf(stderr, "Writing the network statistics file '%s' failed\n", path.c_str());
        QV_LOG << "Writing the network statistics file '" << path << "' failed";
    }
}

void RuntimeStatistics::dumpNetworkDescriptors() {}

void RuntimeStatistics::dumpScopableDescriptors() {}

} // namespace net
