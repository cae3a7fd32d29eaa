/*
 * Turns configuration names into files in the launcher's folder and back: listing, reading with a
 * size cap, writing and deleting, and composing the text to be written. Reads and writes go
 * through the global file manager, and the functions that need it report failure or return less
 * when it is null. Writing and deleting first require a plain name, because the name is pasted
 * straight into the path.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationFiles.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/File/IFileSystem.h"
#include "IO/File/Stream.h"
#include "IO/FileProblems.h"
#include "Platform/File.h"
#include "Platform/Paths.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"

#include <climits>

namespace launcher {

namespace {

constexpr unsigned kFolderPermissions = 0700;
constexpr unsigned kFilePermissions = 0600;

// The folder on disk (absolute), empty without a file manager.
std::string diskFolder()
{
    if (!io::g_fileManager)
        return std::string();
    const std::string home = io::g_fileManager->getHomeDirectory();
    return home.empty() ? std::string() : home + "/ServerConfigs";
}

// Makes the folder when missing and keeps it to its owner.
bool prepareFolder(std::string& reason)
{
    const std::string folder = diskFolder();
    if (folder.empty()) {
        reason = "no home folder";
        return false;
    }
    // Cleared first so that a failure below does not report the text of an older error.
    platform::clearLastError();
    const std::string home = folder.substr(0, folder.rfind('/'));
    // The steps stop at the first failure. The permissions are set again on every write, so a
    // folder that already existed is narrowed to its owner as well.
    if (!platform::makeDirectories(home) || !platform::makeDirectory(folder) ||
        !platform::setPathPermissions(folder, kFolderPermissions)) {
        reason = platform::lastErrorText();
        if (reason.empty())
            reason = "the folder " + folder + " could not be made";
        return false;
    }
    return true;
}

} // namespace

std::string configPath(const std::string& name)
{
    return std::string(kConfigFolder) + "/" + name + ".con";
}

bool isReservedConfigName(const std::string& name)
{
    // Reserved names can still be plain ones: the start files begin with "_" and pass
    // writeConfigurationFile, while create() refuses them.
    return core::equalsNoCase(name, kDefaultConfigName) || (!name.empty() && name[0] == '_');
}

bool isPlainConfigName(const std::string& name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The bytes are read as unsigned so that those from 0x80 up, as in UTF-8 names, are not
    // negative and taken for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f || c == '/' || c == '\\')
            return false;
    }
    return true;
}

std::vector<std::string> listConfigurationNames()
{
    std::vector<std::string> names;
    std::vector<io::FileInfo> files;
    if (io::g_fileManager)
        io::g_fileManager->findFiles(kConfigFolder, false, files);
    for (const io::FileInfo& file : files) {
        if (file.isDirectory || file.name.empty() || file.name[0] == '_')
            continue;
        if (!core::equalsNoCase(core::getFileExtension(file.name), "con"))
            continue;
        const std::string name = core::getFileNameWithoutExtension(file.name);
        if (isPlainConfigName(name))
            names.push_back(name);
    }
    // Added whatever the folder holds, so the list is never empty, even without a file manager.
    names.push_back(kDefaultConfigName);
    return names;
}

bool readTextFile(const std::string& path, std::string& text, bool* tooLarge)
{
    text.clear();
    if (tooLarge)
        *tooLarge = false;
    io::FileInfo info;
    if (!io::g_fileManager || !io::g_fileManager->getFileInfo(path, info) || info.isDirectory)
        return false;
    io::IStream* stream = io::g_fileManager->open(path, io::FileOpenMode::OpenExisting, io::FileAccess::Read, 0);
    if (!stream)
        return false;
    // Read in pieces up to the cap: the listed size does not size a buffer.
    char piece[16384];
    bool over = false;
    for (;;) {
        const std::uint32_t n = stream->read(piece, sizeof piece);
        if (n == 0)
            break;
        // Tested before appending, so text never grows past the cap; a file of exactly the cap's
        // size is still read.
        if (text.size() + n > kMaxConfigurationSize) {
            over = true;
            break;
        }
        text.append(piece, n);
    }
    // Every way out of the loop comes through here, so the stream is released for an oversized
    // file too.
    stream->release();
    if (over) {
        // The caller gets no partial text, which could otherwise be run as a shortened
        // configuration.
        text.clear();
        if (tooLarge)
            *tooLarge = true;
        return false;
    }
    return true;
}

ConfigWrite writeConfigurationFile(const std::string& name, const std::string& text)
{
    ConfigWrite result;
    const std::string path = configPath(name);
    // Filled in before the first check, so every failure carries a path to show.
    result.shownPath = io::shownFilePath(path);
    if (!isPlainConfigName(name)) {
        result.reason = "not a plain file name";
        return result;
    }
    if (!io::g_fileManager) {
        result.reason = "no file manager";
        return result;
    }
    if (!prepareFolder(result.reason))
        return result;
    platform::clearLastError();
    if (!io::g_fileManager->writeFile(path, text.data(), static_cast<std::uint32_t>(text.size()), true)) {
        result.reason = io::writeFailureReason(path);
        return result;
    }
    platform::setPathPermissions(diskFolder() + "/" + name + ".con", kFilePermissions);
    result.ok = true;
    return result;
}

bool deleteConfigurationFile(const std::string& name)
{
    return isPlainConfigName(name) && io::g_fileManager && io::g_fileManager->deleteFile(configPath(name));
}

std::string startSettingsText(game::ServerSettings& settings)
{
    const int minutes = settings.timeLimit;
    // The limit is changed only while writeText() runs and then put back: 20 minutes is written as
    // 1200. The test against INT_MAX / 60, which is 35791394, comes before the multiplication so
    // that it cannot overflow.
    settings.setTimeLimit(minutes > INT_MAX / 60 ? INT_MAX : minutes * 60);
    std::string text = settings.writeText();
    settings.setTimeLimit(minutes);
    return text;
}

std::string configurationText(const std::string& settingsLines, const std::string& provider,
                              const std::string& region, const std::string& type, const std::string& modName,
                              const std::string& mapListLines)
{
    // No line break is added after the settings lines, so they must end with their own, or
    // "sv.provider" would join the last of them.
    std::string text = settingsLines;
    text += "sv.provider " + provider + "\n";
    text += "sv.region " + region + "\n";
    text += "sv.type " + type + "\n";
    text += "\n";
    text += "config.SetCurrentMod " + modName + "\n";
    text += "\n";
    text += mapListLines;
    return text;
}

} // namespace launcher
