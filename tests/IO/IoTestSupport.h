#pragma once
// What the IO library's tests share: a temporary folder served by a real
// file manager over the disk file system, the main console with the IO
// commands callable, and fresh settings stores.

#include "Core/SettingsRepository.h"
#include "IO/SettingsManager.h"

#include <string>

namespace io {
class IFileManager;
class OldConsole;
} // namespace io

namespace io::test {

// A new empty folder below the system's temporary folder, removed by the
// destructor.
class TemporaryFolder {
public:
    TemporaryFolder();
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::string& path() const { return m_path; }
    std::string read(const std::string& name) const;
    void write(const std::string& name, const std::string& text) const;
    bool exists(const std::string& name) const;
    // File names directly in the folder (hidden ones included).
    std::string listing(const std::string& folder = "") const;

private:
    std::string m_path;
};

// The environment of a settings test: the file manager serves the folder,
// the IO commands are registered with the main console, and the program's
// settings repository and settings manager are fresh ones for the test.
class IoEnvironment {
public:
    IoEnvironment();
    ~IoEnvironment();
    IoEnvironment(const IoEnvironment&) = delete;
    IoEnvironment& operator=(const IoEnvironment&) = delete;

    // Runs a line as typed at the server console (caller mask 1); returns
    // the result text ("error: " + message for an error).
    std::string typed(const std::string& line);

    TemporaryFolder folder;
    SettingsManager manager;
    core::SettingsRepository* repository = nullptr;
    OldConsole* console = nullptr;

private:
    IFileManager* m_files = nullptr;
    IFileManager* m_savedFiles = nullptr;
    SettingsManager* m_savedManager = nullptr;
    core::SettingsRepository* m_savedRepository = nullptr;
};

} // namespace io::test
