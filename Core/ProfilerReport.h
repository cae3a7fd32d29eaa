#pragma once
// The profiler's report writers: one report of four sections, written either
// as plain text for reading or as XML whose element and attribute names are
// fixed so that a table viewer can show it with named columns.

#include <sstream>
#include <string>

namespace core {

// The values of one report line.
struct ProfilerRow {
    std::string name;
    int id = 0;
    unsigned pageFaults = 0;
    double timePerTick = 0.0;
    double callsPerTick = 0.0;
    double timePerFrame = 0.0;
    double callsPerFrame = 0.0;
    double timePerCall = 0.0;
    double minTime = 0.0;
    double maxTime = 0.0;
    double guardTime = 0.0;
    double localPercent = 0.0;
    double globalPercent = 0.0;
    double allocationCallsPerFrame = 0.0;
    double bytesAllocatedPerFrame = 0.0;
    double liveCountIncreasePerFrame = 0.0;
    double liveBytesIncreasePerFrame = 0.0;
};

// Processor times of the process or of one thread, milliseconds.
struct ProfilerThreadRow {
    std::string name;
    unsigned id = 0;
    double userPerFrame = 0.0;
    double userMin = 0.0;
    double userMax = 0.0;
    double kernelPerFrame = 0.0;
    double kernelMin = 0.0;
    double kernelMax = 0.0;
};

class ProfilerReportWriter {
public:
    ProfilerReportWriter();
    virtual ~ProfilerReportWriter();
    ProfilerReportWriter(const ProfilerReportWriter&) = delete;
    ProfilerReportWriter& operator=(const ProfilerReportWriter&) = delete;

    // Empties the collected text and starts a report.
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void openRow(const ProfilerRow& row) = 0;
    virtual void writeSummary(const std::string& name, int id, double percent) = 0;
    virtual void closeRow() = 0;
    virtual void writeNameValue(const std::string& name, const std::string& value) = 0;
    virtual void writeNameNumber(const std::string& name, double value) = 0;
    virtual void openSection(const std::string& name, const std::string& value) = 0;
    virtual void closeSection() = 0;
    virtual void beginThreads() = 0;
    virtual void writeThread(const ProfilerThreadRow& row) = 0;
    virtual void endThreads() = 0;
    virtual void getText(std::string& out);

protected:
    void clearText();
    std::ostringstream m_text;
};

class ProfilerTextWriter : public ProfilerReportWriter {
public:
    void begin() override;
    void end() override;
    void openRow(const ProfilerRow& row) override;
    void writeSummary(const std::string& name, int id, double percent) override;
    void closeRow() override;
    void writeNameValue(const std::string& name, const std::string& value) override;
    void writeNameNumber(const std::string& name, double value) override;
    void openSection(const std::string& name, const std::string& value) override;
    void closeSection() override;
    void beginThreads() override;
    void writeThread(const ProfilerThreadRow& row) override;
    void endThreads() override;

private:
    int m_openRows = 0;
};

class ProfilerXmlWriter : public ProfilerReportWriter {
public:
    void begin() override;
    void end() override;
    void openRow(const ProfilerRow& row) override;
    void writeSummary(const std::string& name, int id, double percent) override;
    void closeRow() override;
    void writeNameValue(const std::string& name, const std::string& value) override;
    void writeNameNumber(const std::string& name, double value) override;
    void openSection(const std::string& name, const std::string& value) override;
    void closeSection() override;
    void beginThreads() override;
    void writeThread(const ProfilerThreadRow& row) override;
    void endThreads() override;
};

// Text with "&", "<", ">", "'" and the double quote replaced by their XML
// entities, tab, line feed and carriage return by character references, and
// other control characters and bytes that are not UTF-8 by U+FFFD: always
// well-formed XML attribute text.
std::string escapeXml(const std::string& text);

// The value of a system-information entry as a report may show it: secrets
// are replaced by "****". A name containing "password" hides the whole value;
// inside the value, the value of a command-line option ("+name value", also
// "+name \"quoted value\"") or of a settings line ("name value" at the start
// of a line) whose name ends in "password" is hidden. Case is ignored.
std::string maskSecrets(const std::string& name, const std::string& value);

} // namespace core
