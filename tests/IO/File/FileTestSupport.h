#pragma once
// Shared helpers of the file-layer tests. Every test process works in a
// folder of its own below the CTest working folder; that folder is the
// process's current folder (the file system's root) while tests run.

#include <cstddef>
#include <string>
#include <vector>

namespace io {
class FileManager;
class IFileManager;
class LinuxFileSystem;
} // namespace io

namespace iotest {

// The absolute path of this process's work folder (also the current folder).
const std::string& workFolder();

// Runs a shell command; true when it exits with 0.
bool run(const std::string& command);
// Builds a fixture set of make_fixtures.py once per process below the work
// folder and returns its folder ("zips" or "checksum").
const std::string& fixtures(const std::string& set);

void writeFile(const std::string& path, const std::string& content);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> listFolder(const std::string& path);

// A file manager over the disk file system with the zip handler, published
// as g_fileManager while it lives.
class ManagerFixture {
public:
    ManagerFixture();
    ~ManagerFixture();
    ManagerFixture(const ManagerFixture&) = delete;
    ManagerFixture& operator=(const ManagerFixture&) = delete;

    io::IFileManager* operator->() const { return m_manager; }
    io::IFileManager* get() const { return m_manager; }

private:
    io::IFileManager* m_manager;
};

// How far the process's peak resident memory rose above the resident memory
// at construction (the peak is reset then), in bytes.
class PeakMemory {
public:
    PeakMemory();
    std::size_t growth() const;

private:
    std::size_t m_start = 0;
};

// Collects the text of the messages of one level (Log by default) while it
// lives.
class LogCapture {
public:
    explicit LogCapture(int level = 8);
    ~LogCapture();
    const std::vector<std::string>& lines() const { return m_lines; }
    // The number of lines that contain text.
    int count(const std::string& text) const;

private:
    int m_level;
    std::vector<std::string> m_lines;
};

} // namespace iotest
