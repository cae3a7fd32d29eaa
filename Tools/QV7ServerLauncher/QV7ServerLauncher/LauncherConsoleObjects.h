#pragma once
// The launcher's own console objects over its copies of the server
// settings and the map list:
//   sv      load, save and the 63 set/get properties the settings page
//           edits, in the page's order, with their types and ranges
//   config  SetCurrentMod, which the map-list page answers
//   maplist the server's map list commands
// The server's other "sv" properties (bandwidthChoke, manDownTime,
// useGlobalRank and the rest) are not registered: configuration files
// cannot set them here.

#include <string>
#include <vector>

namespace io {
class ConsoleMethodList;
}

namespace launcher {

// The sv properties in order of registration.
const std::vector<std::string>& launcherSettingNames();

// The server programs sv.exe takes (its choice list).
const std::vector<std::string>& serverProgramChoices();

// Who selects a mod for config.SetCurrentMod (the map-list page); without
// one the command changes nothing.
using CurrentModHandler = void (*)(const std::string& modName, void* context);
void setCurrentModHandler(CurrentModHandler handler, void* context);

// Appends the sv, config and maplist commands.
void addLauncherConsoleObjects(io::ConsoleMethodList& list);

} // namespace launcher
