#pragma once
// The runtime network statistics: a per-frame XML log of the traffic by
// stream manager and by networkable class (with the machine interface's
// own byte rates beside it), and, on request, an XML report of the
// bandwidth extremes and of every networked object's sent sizes and
// compression. One program-wide instance.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace platform {
class File;
}

namespace net {

class RuntimeStatistics {
public:
    // The largest frame log written: a log that would grow past it is
    // ended (still well-formed) and frame logging stops, with one report.
    static constexpr std::uint64_t kDefaultFrameLogLimit = 64ull * 1024 * 1024;

    struct ObjectRecord {
        int id = 0;
        int rootId = 0;
        std::string templateName;
        std::uint32_t uncompressedSize = 0;
        std::uint64_t sentTotal = 0;
        std::uint32_t count = 0;
        std::uint32_t lastSize = 0;
        float minSize = 0, maxSize = 0, avgSize = 0;
        float minCompression = 0, maxCompression = 0, avgCompression = 0;
    };

    // The instance, null until created.
    static RuntimeStatistics* getInstance();
    static RuntimeStatistics* create();
    static void destroy();

    RuntimeStatistics();
    virtual ~RuntimeStatistics();
    RuntimeStatistics(const RuntimeStatistics&) = delete;
    RuntimeStatistics& operator=(const RuntimeStatistics&) = delete;

    // Starts the frame log "<mod>/Logs/runtime_server_<machine and time>.xml"
    // (runtime_client_ when not a server) and picks the network interface
    // whose counters are sampled.
    virtual void open(bool isServer);
    // Ends and closes the frame log.
    virtual void close();
    // The first report of an object's uncompressed size (in bits) makes
    // its record; later ones change nothing.
    virtual void addObject(int id, int rootId, const std::string& templateName, std::uint32_t sizeBits);
    // One frame of the log from the game server's network figures.
    virtual void logFrame();
    virtual void addCompressedSize(int id, std::uint32_t size);
    // Writes "<mod>/networkstats.xml" when GSShowNetGraph is set.
    virtual void saveStats();
    // One log element with player count 99999 and zero rates.
    virtual void makeMark();
    // They walk the network manager's entries and produce no output.
    virtual void dumpNetworkDescriptors();
    virtual void dumpScopableDescriptors();

    // The frame log's path ("" when not open).
    const std::string& getFrameLogPath() const { return m_frameLogPath; }
    bool isFrameLogOpen() const;
    void setFrameLogLimit(std::uint64_t bytes) { m_frameLogLimit = bytes; }
    const std::map<std::string, ObjectRecord>& getObjects() const { return m_objects; }
    int getFrameCount() const { return m_frameCount; }
    float getMinSent() const { return m_minSent; }
    float getMaxSent() const { return m_maxSent; }
    float getAvgSent() const { return m_avgSent; }
    int getInterfaceIndex() const { return m_interfaceIndex; }
    // Where the interface statistics are read (tests give their own).
    void setInterfaceRoot(const std::string& root) { m_interfaceRoot = root; }

private:
    void write(const std::string& text);
    void writeFrame(int playerCount, float received, float sent, const float* streams, int streamCount,
                    const float* networkables, int networkableCount);
    void sampleInterface();

    std::map<std::string, ObjectRecord> m_objects;
    int m_objectCount = 0;
    std::unique_ptr<platform::File> m_frameLog;
    std::string m_frameLogPath;
    std::uint64_t m_frameLogBytes = 0;
    std::uint64_t m_frameLogLimit = kDefaultFrameLogLimit;
    int m_frameCount = 0;
    double m_sentSum = 0, m_receivedSum = 0;
    float m_minSent = 0, m_maxSent = 0, m_avgSent = 0;
    float m_minReceived = 0, m_maxReceived = 0, m_avgReceived = 0;
    bool m_showNetGraph = false;
    int m_interfaceIndex = -1;
    std::string m_interfaceRoot = "/sys/class/net";
    std::int64_t m_lastInterfaceTime = 0;
    bool m_interfaceSampled = false;
    std::uint64_t m_lastInOctets = 0, m_lastOutOctets = 0;
    float m_interfaceReceived = 0, m_interfaceSent = 0;
    int m_lastStreamCount = 0;
    int m_lastNetworkableCount = 0;
};

// Text for an XML attribute or element: & < > " escaped, control
// characters replaced by '?'.
std::string escapeXml(const std::string& text);

} // namespace net
