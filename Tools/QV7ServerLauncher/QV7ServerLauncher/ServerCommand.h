#pragma once
// The command that starts the game server: the program beside the
// launcher's own executable (the "sv.exe" name without ".exe"), its
// arguments, and the one-line form the operator sees when the program is
// "print".

#include <string>
#include <vector>

namespace launcher {

struct ServerCommand {
    // The line as shown: program, options, quoted paths and the ranked
    // identity; the overflow text when it would be longer than the engine
    // formats.
    std::string commandLine;
    bool tooLong = false;
    // What the child gets as argv[1] on (no shell, no quotes).
    std::vector<std::string> arguments;
};

// The two start files as the server is told them (its own file manager
// resolves "@HOME@").
constexpr const char* kStartSettingsArgument = "@HOME@/ServerConfigs/_serverSettings.con";
constexpr const char* kStartMapListArgument = "@HOME@/ServerConfigs/_maplist.con";

// With ranked, provider, region and type must all be set (the caller says
// so to the operator otherwise).
ServerCommand buildServerCommand(const std::string& program, bool ranked, const std::string& provider,
                                 const std::string& region, const std::string& type);

// The executable a "sv.exe" name starts: the name without a trailing ".exe"
// (any case) in the launcher's own folder. Empty for a name that is not a
// plain file name.
std::string serverProgramPath(const std::string& exeName, const std::string& launcherFolder);

} // namespace launcher
