/*
 * Decides which lines of a configuration may reach the launcher's console and runs those. The text
 * is split at line feeds, each line is judged by its first word, and the kept lines are joined
 * again and executed in one call. Refused lines are only counted, and the count goes back to the
 * caller for its message.
 */
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/ConfigurationLines.h"

#include "Core/StringUtils.h"
#include "Game/ServerSettings/ServerSettings.h"
#include "IO/Console/IConsole.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherEngine.h"
#include "Tools/QV7ServerLauncher/QV7ServerLauncher/LauncherConsoleObjects.h"

#include <set>
#include <sstream>

namespace launcher {

namespace {

bool isBlank(char c)
{
    // A carriage return counts as blank, so lines ending in CR LF yield the same first word as
    // those ending in LF.
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

struct LessNoCase {
    bool operator()(const std::string& a, const std::string& b) const { return core::toLower(a) < core::toLower(b); }
};

// The settings a line may set: the launcher's sv properties and every
// setting the server's settings writer writes (a file the server wrote
// holds those; the launcher's console answers the ones it lacks with an
// error and changes nothing).
const std::set<std::string, LessNoCase>& settingNames()
{
    static const std::set<std::string, LessNoCase> names = [] {
        // Built once, on the first call, from a default ServerSettings, so a setting added to the
        // writer is permitted here without a second list to maintain.
        std::set<std::string, LessNoCase> set(launcherSettingNames().begin(), launcherSettingNames().end());
        std::istringstream lines(game::ServerSettings().writeText());
        std::string line;
        while (std::getline(lines, line)) {
            if (line.compare(0, 3, "sv.") != 0)
                continue;
            const std::size_t end = line.find(' ');
            // For "sv.abc 5" the space is at 6, so three characters from position 3 give "abc".
            set.insert(line.substr(3, end == std::string::npos ? std::string::npos : end - 3));
        }
        return set;
    }();
    return names;
}

// A '>' at the start or after white space makes the console write the
// line's answer into a file.
bool hasRedirection(std::string_view line)
{
    const std::size_t gt = line.find('>');
    return gt != std::string_view::npos && (gt == 0 || isBlank(line[gt - 1]));
}

} // namespace

bool isRunnableConfigurationLine(std::string_view line)
{
    std::size_t begin = 0;
    while (begin < line.size() && isBlank(line[begin]))
        ++begin;
    // Blank and "rem" lines are accepted before the other tests, so a '>' inside a remark does not
    // get it counted as skipped.
    if (begin == line.size())
        return true;
    std::size_t end = begin;
    while (end < line.size() && !isBlank(line[end]))
        ++end;
    const std::string first(line.substr(begin, end - begin));
    if (core::equalsNoCase(first, "rem"))
        return true;
    if (line.find('\0') != std::string_view::npos || hasRedirection(line))
        return false;
    if (core::equalsNoCase(first, "MapList.append") || core::equalsNoCase(first, "config.SetCurrentMod"))
        return true;
    // A bare "sv." names no setting and falls through to the refusal.
    if (first.size() > 3 && core::equalsNoCaseN(first, "sv.", 3))
        return settingNames().count(first.substr(3)) != 0;
    return false;
}

RunnableConfiguration filterConfigurationLines(const std::string& text)
{
    RunnableConfiguration out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        // Steps over the line feed; a text ending in one yields no extra empty line. A last line
        // without one is still handled, and gets one when kept.
        pos = end + 1;
        if (isRunnableConfigurationLine(line)) {
            out.text.append(line);
            out.text += '\n';
        } else {
            ++out.skipped;
        }
    }
    return out;
}

int runConfigurationText(const std::string& text)
{
    const RunnableConfiguration runnable = filterConfigurationLines(text);
    // Without a console nothing runs, yet the skipped count is still returned. The console's
    // output is not passed on.
    if (io::IConsole* console = launcherConsole()) {
        std::string output;
        console->execute(runnable.text, output, false, false, false, false, false);
    }
    return runnable.skipped;
}

std::string skippedLinesMessage(const std::string& configName, int skipped)
{
    return "The configuration \"" + configName + "\" holds " + std::to_string(skipped) +
           (skipped == 1 ? " line that was" : " lines that were") +
           " not run: a configuration may only set sv settings and run MapList.append and "
           "config.SetCurrentMod.";
}

} // namespace launcher
