/*
 * Locates the server's configuration scripts and runs, checks and writes them through the global
 * console and file manager. Paths are built on settingsFolder(), which looks its startup settings
 * up again on every call. A name given in the console passes through consoleSettingsFileName(),
 * which also asks unsavableTextReason() whether the name can be stored. When a global service is
 * null, the functions fall back to a default or return false.
 */
#include "Game/ServerSettings/SettingsFiles.h"

#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "IO/Console/IConsole.h"
#include "IO/File/IFileSystem.h"
#include "IO/FileProblems.h"
#include "IO/SettingsManager.h"
#include "Platform/File.h"

namespace game {

namespace {

constexpr const char* kDefaultModDirectory = "mods/qv7300";

std::string settingsFilesStartupText(const char* name, const char* fallback)
{
    core::SettingsRepository* s = core::g_settingsRepository;
    return s ? s->getString(name, fallback) : std::string(fallback);
}

} // namespace

std::string settingsFolder()
{
    // The overlay path is joined without a separator and so has to end in one: "x/" gives
    // "x/Settings/".
    const std::string overlay = settingsFilesStartupText("GSOverlayPath", "");
    if (!overlay.empty())
        return overlay + "Settings/";
    return settingsFilesStartupText("GSModDirectory", kDefaultModDirectory) + "/Settings/";
}

std::string defaultSettingsFile(const char* fileName)
{
    return settingsFolder() + fileName;
}

bool runSettingsScript(const std::string& path)
{
    io::IConsole* console = io::g_mainConsole;
    if (!console)
        return false;
    // The flag belongs to the shared console, so the old value is put back whether or not the
    // script succeeded. A return between the two calls would leave it switched off for later
    // scripts.
    const bool relative = console->getUseRelativePaths();
    console->setUseRelativePaths(false);
    std::string result;
    const bool ok = console->run(path, nullptr, 0, result);
    console->setUseRelativePaths(relative);
    return ok;
}

bool settingsFileExists(const std::string& path)
{
    return !path.empty() && io::g_fileManager && io::g_fileManager->exists(path);
}

bool writeSettingsFile(const char* what, const std::string& path, const std::string& text)
{
    if (path.empty() || !io::g_fileManager)
        return false;
    // Drops an error left by earlier file work, so that it is not mistaken for the outcome of this
    // write.
    platform::clearLastError();
    if (io::g_fileManager->writeFile(path, text.data(), static_cast<std::uint32_t>(text.size()), true))
        return true;
    io::reportFileProblem(std::string(what) + " could not be saved to", io::shownFilePath(path),
                          io::writeFailureReason(path));
    return false;
}

std::string consoleSettingsFileName(const std::string& command, const std::string& value, std::string& path)
{
    const std::string folder = settingsFolder();
    std::string name = value;
    // With the folder "f/Settings/", the value "F/settings/a.con" becomes "a.con". The folder
    // alone is not longer than itself, stays whole and is refused below for its trailing slash.
    if (name.size() > folder.size() && core::equalsNoCaseN(name, folder, folder.size()))
        name = name.substr(folder.size());
    if (!io::isPlainWritePath(name) || name.find(':') != std::string::npos || name.back() == '/' ||
        name.back() == '\\')
        return command + ": the file must be a plain name below " + folder + ", not \"" + value + "\"";
    if (std::string reason = unsavableTextReason(command, name); !reason.empty())
        return reason;
    // Reached only once every check has passed; a refusal leaves the caller's path untouched.
    path = folder + name;
    return std::string();
}

std::string unsavableTextReason(const std::string& command, const std::string& value, bool bare)
{
    if (!io::SettingsManager::isSavableText(command, value))
        return command + ": the value was refused: the configuration file could not carry it unchanged";
    // Without quotes, a space or tab would split the value when the script is read back.
    if (bare && (value.find(' ') != std::string::npos || value.find('\t') != std::string::npos))
        return command + ": the value was refused: it is written without quotes and may not hold a blank";
    return std::string();
}

} // namespace game
