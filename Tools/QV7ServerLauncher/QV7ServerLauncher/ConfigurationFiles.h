#pragma once
// Where the launcher's configurations live and how their files are read and
// written: one console script per name in "@HOME@/ServerConfigs", the
// built-in "Default" (the sample mod's settings file, read only), and the
// two start files a started server reads. The folder is made readable by
// its owner alone and every file written into it too (configurations hold
// the server's passwords); files are replaced through a temporary file.

#include <string>
#include <vector>

namespace game {
class ServerSettings;
}

namespace launcher {

constexpr const char* kConfigFolder = "@HOME@/ServerConfigs";
constexpr const char* kDefaultConfigName = "Default";
// Read only; found whatever the letter case of its components on disk.
constexpr const char* kDefaultConfigPath = "mods/qv7300/Settings/ServerSettings.con";
constexpr const char* kStartSettingsName = "_serverSettings";
constexpr const char* kStartMapListName = "_mapList";
// The longest name the Add dialog takes.
constexpr int kMaxConfigNameLength = 30;

// The folder, "/", the name and ".con".
std::string configPath(const std::string& name);

// Names no configuration may have: "Default" in any letter case, and any
// name beginning with "_" (the start files).
bool isReservedConfigName(const std::string& name);
// A name that stays one file inside the folder: not empty, no separator,
// no "." or "..", no control character.
bool isPlainConfigName(const std::string& name);

// The configuration names in the folder's listed order (files ending in
// ".con" whose name does not begin with "_"), then "Default".
std::vector<std::string> listConfigurationNames();

// Reads the whole file through the file manager. False when it does not
// exist or cannot be read, or when it is larger than the cap (tooLarge set).
bool readTextFile(const std::string& path, std::string& text, bool* tooLarge = nullptr);

struct ConfigWrite {
    bool ok = false;
    // The file as it is on disk, and why it could not be written.
    std::string shownPath;
    std::string reason;
};

// Replaces the file of that name in the folder with the text.
ConfigWrite writeConfigurationFile(const std::string& name, const std::string& text);
// Deletes the file of that name in the folder.
bool deleteConfigurationFile(const std::string& name);

// The settings writer's lines with the time limit in seconds: the launcher
// keeps minutes, the server reads seconds (a limit too large for seconds is
// written as the largest). The settings are left as they were.
std::string startSettingsText(game::ServerSettings& settings);

// A configuration file's text in its order: the settings lines, provider,
// region and type, a blank line, the mod, a blank line, the map list lines.
std::string configurationText(const std::string& settingsLines, const std::string& provider,
                              const std::string& region, const std::string& type, const std::string& modName,
                              const std::string& mapListLines);

} // namespace launcher
