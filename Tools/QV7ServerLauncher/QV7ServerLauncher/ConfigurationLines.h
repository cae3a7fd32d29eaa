#pragma once
// What a configuration file may run in the launcher. Configurations travel
// between machines, so a loaded configuration (and the mod's default
// settings file) runs only lines that set a server setting ("sv." and a
// setting's name), "MapList.append" and "config.SetCurrentMod" lines (any
// letter case), besides blank and "rem" lines; any other line, and any line
// that would redirect its answer into a file, is left out and counted.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher {

// A configuration file larger than this is not run at all.
constexpr std::size_t kMaxConfigurationSize = 1u << 20;

struct RunnableConfiguration {
    // The lines to run, each ended by a line end.
    std::string text;
    // The lines left out (blank and rem lines are never counted).
    int skipped = 0;
};

// Whether one line (without its line end) may run; blank and rem lines
// count as runnable.
bool isRunnableConfigurationLine(std::string_view line);

RunnableConfiguration filterConfigurationLines(const std::string& text);

// Runs the text's permitted lines through the launcher's console; the
// number of lines left out.
int runConfigurationText(const std::string& text);

// The message shown after a selection that left lines out.
std::string skippedLinesMessage(const std::string& configName, int skipped);

} // namespace launcher
