/*
 * Gives the test process its own work folder and supplies the helpers the tests share. A global
 * environment creates the folder and makes it current before the first test, then goes back and
 * removes it after the last. g_work is empty until that has happened, so fixtures and workFolder
 * are of use only while tests run. ManagerFixture and LogCapture set process-wide state in their
 * constructors and clear it in their destructors, so two at once, for the manager or for one log
 * level, would disturb each other.
 */
#include "FileTestSupport.h"

#include "Core/DebugMessage.h"
#include "IO/File/FileManager.h"
#include "IO/File/IArchive.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/File/ZipArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace iotest {

namespace {

std::string g_work;
std::string g_previous;

class WorkFolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        g_previous = fs::current_path().string();
        g_work = (fs::current_path() / ("work-" + std::to_string(getpid()))).string();
        fs::remove_all(g_work);
        fs::create_directories(g_work);
        fs::current_path(g_work);
    }
    void TearDown() override
    {
        // Leaves the folder before removing it. The error code keeps a failed removal from
        // throwing out of the teardown.
        fs::current_path(g_previous);
        std::error_code ignored;
        fs::remove_all(g_work, ignored);
    }
};

// Initialising this pointer registers the environment before main calls the tests. GoogleTest then
// owns the object, so it is not deleted here.
[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new WorkFolderEnvironment);

void logCallback(int, const std::string&, const std::string&, int, const std::string&, const std::string& text,
                 const std::string&, void* data)
{
    static_cast<std::vector<std::string>*>(data)->push_back(text);
}

} // namespace

const std::string& workFolder()
{
    return g_work;
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

const std::string& fixtures(const std::string& set)
{
    static std::map<std::string, std::string> made;
    auto found = made.find(set);
    if (found != made.end())
        return found->second;
    const std::string folder = g_work + "/fixtures-" + set;
    const std::string script = std::string(QV_SOURCE_ROOT) + "/tests/IO/File/make_fixtures.py";
    if (!run("/usr/bin/python3 '" + script + "' '" + folder + "' " + set))
        ADD_FAILURE() << "could not build the fixtures " << set;
    // A failed build is entered too, so it is reported once and not tried again. The reference
    // returned stays valid because later insertions do not move the entries of a std::map.
    return made[set] = folder;
}

namespace {

// A "Name:   N kB" line of /proc/self/status, in bytes.
std::size_t statusBytes(const std::string& name)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    // For VmRSS and the line "VmRSS:   1234 kB", substr drops the name and colon, stoull skips the
    // blanks and stops before kB, and the result is 1234 * 1024 = 1263616. Without such a line the
    // result is 0.
    while (std::getline(status, line))
        if (line.rfind(name + ":", 0) == 0)
            return std::stoull(line.substr(name.size() + 1)) * 1024;
    return 0;
}

} // namespace

PeakMemory::PeakMemory()
{
    // The temporary stream is destroyed at the end of the statement, which writes the 5 out before
    // the start value is read.
    std::ofstream("/proc/self/clear_refs") << "5"; // resets the peak
    m_start = statusBytes("VmRSS");
}

std::size_t PeakMemory::growth() const
{
    const std::size_t peak = statusBytes("VmHWM");
    // The sizes are unsigned, so a peak below the start value must not be subtracted; it would
    // wrap to a huge number.
    return peak > m_start ? peak - m_start : 0;
}

void writeFile(const std::string& path, const std::string& content)
{
    const fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string readFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, the same as an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool fileExists(const std::string& path)
{
    return fs::exists(path);
}

std::vector<std::string> listFolder(const std::string& path)
{
    std::vector<std::string> names;
    // Names with a leading dot are included, so a leftover temporary file shows up here. A missing
    // folder throws.
    for (const auto& entry : fs::directory_iterator(path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

ManagerFixture::ManagerFixture()
{
    m_manager = static_cast<io::IFileManager*>(io::createFileManager(io::kIdFileManager, nullptr));
    auto* fileSystem = static_cast<io::IFileSystem*>(io::createLinuxFileSystem(io::kIdFileSystem, nullptr));
    m_manager->setFileSystem(fileSystem);
    fileSystem->release();
    auto* handler =
        static_cast<io::IArchiveHandler*>(io::createZipArchiveHandler(io::kIdArchiveHandler, nullptr));
    m_manager->addArchiveHandler(handler);
    handler->release();
    io::g_fileManager = m_manager;
}

ManagerFixture::~ManagerFixture()
{
    // Withdrawn before the release, so that the global never points to a manager this fixture has
    // given up.
    io::g_fileManager = nullptr;
    m_manager->release();
}

LogCapture::LogCapture(int level) : m_level(level)
{
    core::setDebugCallback(m_level, logCallback, &m_lines);
}

LogCapture::~LogCapture()
{
    // The callback holds the address of m_lines, so it is taken out before the vector is
    // destroyed.
    core::setDebugCallback(m_level, nullptr, nullptr);
}

int LogCapture::count(const std::string& text) const
{
    return static_cast<int>(std::count_if(m_lines.begin(), m_lines.end(),
                                          [&](const std::string& line) { return line.find(text) != std::string::npos; }));
}

} // namespace iotest
