/*
 * Builds the server's start command in two forms, an argument list for the child process and a
 * single line for display, and separately turns the configured program name into a path in the
 * launcher's folder.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ServerCommand.h"

#include "Core/StringUtils.h"

#include <filesystem>

namespace launcher {

ServerCommand buildServerCommand(const std::string& program, bool ranked, const std::string& provider,
                                 const std::string& region, const std::string& type)
{
    ServerCommand command;
    std::string extra;
    command.arguments = {"+ignoreAsserts", "1", "+dedicated", "1", "+config", kStartSettingsArgument,
                         "+mapList", kStartMapListArgument};
    if (ranked) {
        // Joined here: only the whole line meets the formatting limit.
        extra = " +provider \"" + provider + "\" +region \"" + region + "\" +type \"" + type + "\"";
        // Each value is its own argument, so spaces need no quotes here.
        command.arguments.insert(command.arguments.end(),
                                 {"+provider", provider, "+region", region, "+type", type});
    }
    command.commandLine =
        core::formatString("%s +ignoreAsserts 1 +dedicated 1 +config \"%s\" +mapList \"%s\" %s", program.c_str(),
                           kStartSettingsArgument, kStartMapListArgument, extra.c_str());
    // On overflow formatString returns this fixed text, so comparing with it detects the case; the
    // argument list is still complete.
    command.tooLong = command.commandLine == core::kFormatStringTooLong;
    return command;
}

std::string serverProgramPath(const std::string& exeName, const std::string& launcherFolder)
{
    // "sv.EXE" gives "sv", while ".exe" becomes empty and is refused, as is "../sv" for its slash.
    std::string name = exeName;
    if (name.size() >= 4 && core::equalsNoCase(name.substr(name.size() - 4), ".exe"))
        name.resize(name.size() - 4);
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\\') != std::string::npos || launcherFolder.empty())
        return std::string();
    return (std::filesystem::path(launcherFolder) / name).string();
}

} // namespace launcher
