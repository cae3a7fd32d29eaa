/*
 * Gives a test its own surroundings: a private folder on disk, and an environment that puts its
 * own file manager, settings manager and settings repository in place of the program's. The
 * constructor saves each of these globals before it replaces it, and the destructor puts the saved
 * ones back, so nested environments must end in reverse order. Console lines run by a test then
 * reach the replaced objects through the globals.
 */
#include "IoTestSupport.h"

#include "IO/Console/ConsoleObjects.h"
#include "IO/Console/OldConsole.h"
#include "IO/File/FileManager.h"
#include "IO/File/LinuxFileSystem.h"
#include "IO/IoModules.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace io::test {

// The process id and a counter keep folders apart, both between processes and within one. Removing
// the path first clears what an earlier process with the same id may have left.
TemporaryFolder::TemporaryFolder()
{
    static int counter = 0;
    const fs::path p = fs::temp_directory_path() /
                       ("qv_io_" + std::to_string(getpid()) + "_" + std::to_string(++counter));
    fs::remove_all(p);
    fs::create_directories(p);
    m_path = p.string();
}

TemporaryFolder::~TemporaryFolder()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_path, ec);
}

std::string TemporaryFolder::read(const std::string& name) const
{
    std::ifstream in(m_path + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void TemporaryFolder::write(const std::string& name, const std::string& text) const
{
    const fs::path p = fs::path(m_path) / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

bool TemporaryFolder::exists(const std::string& name) const
{
    return fs::exists(fs::path(m_path) / name);
}

std::string TemporaryFolder::listing(const std::string& folder) const
{
    // Directory iteration has no fixed order; the set sorts the names.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(m_path) / folder))
        names.insert(entry.path().filename().string());
    std::string text;
    for (const std::string& name : names)
        text += name + "\n";
    return text;
}

IoEnvironment::IoEnvironment()
{
    runIoStartupRegistrations();
    console = static_cast<OldConsole*>(g_mainConsole);
    g_consoleObjects->registerMethods(ioCommandList());

    m_files = static_cast<IFileManager*>(createFileManager(kIdFileManager, nullptr));
    auto* disk = static_cast<IFileSystem*>(createLinuxFileSystem(kIdFileSystem, nullptr));
    m_files->setFileSystem(disk);
    disk->release();
    m_files->addSearchPath(folder.path());
    m_savedFiles = g_fileManager;
    g_fileManager = m_files;

    m_savedManager = g_settingsManager;
    g_settingsManager = &manager;
    m_savedRepository = core::g_settingsRepository;
    repository = new core::SettingsRepository();
    core::g_settingsRepository = repository;
}

IoEnvironment::~IoEnvironment()
{
    // The globals go back first, so none of them points at an object already released.
    core::g_settingsRepository = m_savedRepository;
    repository->release();
    g_settingsManager = m_savedManager;
    g_fileManager = m_savedFiles;
    m_files->release();
    g_consoleObjects->unregisterMethods(ioCommandList());
}

std::string IoEnvironment::typed(const std::string& line)
{
    ConsoleAccessScope typedAccess(1, console);
    std::string result;
    const int code = console->handleCommand(line, result, 1);
    return code == CRError ? "error: " + result : result;
}

} // namespace io::test
