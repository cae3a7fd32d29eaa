#pragma once
// The server's configuration scripts (server settings, map list, reserved
// slots, rank settings): where they live, how one runs, how one is written
// back, and which names the console may give them.

#include <string>

namespace game {

// The folder of the configuration files: the overlay path followed by
// "Settings/" when one is set, else the mod folder followed by
// "/Settings/".
std::string settingsFolder();
// The default path of a configuration file: settingsFolder() + fileName.
std::string defaultSettingsFile(const char* fileName);

// Runs the script through the main console with relative script paths
// switched off, restoring the setting afterwards. The console's result.
bool runSettingsScript(const std::string& path);
// Whether the file manager finds the file.
bool settingsFileExists(const std::string& path);

// Replaces the file with the text (a temporary file renamed over it). A file
// that cannot be written is reported with its path and the reason, as
// "<what> could not be saved to <path>: <reason>". True when every byte was
// written.
bool writeSettingsFile(const char* what, const std::string& path, const std::string& text);

// A configuration file name set from the console: a plain relative name
// below the Settings folder (no root, no "..", no drive or absolute path).
// A name that already begins with the Settings folder is taken as it is.
// Returns empty text and the full path, or the refusal text.
std::string consoleSettingsFileName(const std::string& command, const std::string& value, std::string& path);

// Why a text written into a configuration file would not read back as the
// same single value ("" when it would). bare: written without quotes, so
// blanks are refused as well.
std::string unsavableTextReason(const std::string& command, const std::string& value, bool bare = false);

} // namespace game
