#pragma once
#include <string>

namespace platform {

// The per-user data folder: ${XDG_DATA_HOME:-$HOME/.local/share}/Quarrybound 7300.
// Empty when neither variable names a folder.
std::string userDataFolder();

// The folder that holds the running executable (and the plug-ins beside it),
// without a trailing separator.
std::string executableFolder();

// The current working folder, without a trailing separator.
std::string currentFolder();

// Creates a folder and any missing parents (mode 0755). True when the folder
// exists afterwards.
bool makeDirectories(const std::string& path);

// The host name of this machine.
std::string computerName();

} // namespace platform
