/*
 * Turns a command line into a list of option ids with their values, and builds the help text from
 * the same registrations. Options have to be registered first, since parse can match only what the
 * name table holds. parse walks from one '+' to the next and hands the text behind it to
 * matchOption, which picks out the name and cuts out the value. Values stay text;
 * commandLineNumber converts one to an int within range.
 */
#include "Game/Main/CommandLineOptions.h"

#include <climits>
#include <cstdio>

namespace game {

namespace {

bool isWhiteSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

struct OptionRecord {
    int id;
    const char* name;
    const char* help;
};

// In the order of registration.
const OptionRecord kServerOptions[] = {
    {CLOHelp, "help", "Displays this help"},
    {CLOHelpShort, "?", "Same as +help"},
    {CLODedicated, "dedicated", "Start in dedicated server mode"},
    {CLOMulti, "multi", "Allow starting multiple QV7 instances"},
    {CLOConfig, "config", "Sets path to the ServerSettings.con file to use"},
    {CLOMapList, "mapList", "Sets the path to the MapList.con file to use"},
    {CLOPbPath, "pbPath",
     "Set the path to use for PunkBuster on multi-instance configurations (defaults to {install_dir}/pb"},
    {CLOJoinServer, "joinServer", "Join a server by ip address or hostname"},
    {CLOPort, "port", "specifies the network port to be used"},
    {CLOPassword, "password", "Set the server password when joining a server"},
    {CLOModPath, "modPath", "Set the mod path (default mods/qv7300)"},
    {CLOAi, "ai", ""},
    {CLOFullscreen, "fullscreen", "Start game in full screen mode"},
    {CLOWindowX, "wx", "Position game window on the screen at certain x-position"},
    {CLOWindowY, "wy", "Position game window on the screen at certain y-position"},
    {CLOSizeX, "szx", "Set resolution witdth"},
    {CLOSizeY, "szy", "Set resolution height"},
    {CLONoSound, "noSound", "Start game without sound"},
    {CLOOverlayPath, "overlayPath", "Start game with a custom path for configuration files"},
    {CLORanked, "ranked", "Allows gamespy snapshot sending"},
    {CLODemo, "demo", "Sets the con-file with demo options"},
    {CLOLoadLevel, "loadLevel", "Set the level to load"},
    {CLOPlayerName, "playerName", "Set the player name"},
    {CLOZoAccountName, "zoAccountName", "Auto-login with the specified ZO Account Name"},
    {CLOZoAccountPassword, "zoAccountPassword", "Password to the specified ZO Account Name"},
    {CLOSoldierName, "soldierName", "Auto-login to a soldier in the specified ZO Account Name"},
    {CLOHostServer, "hostServer", ""},
    {CLOLowPriority, "lowPriority", "Run the game with slightly lower priority"},
    {CLOGameMode, "gameMode", "Sets the game mode."},
    {CLOMaxPlayers, "maxPlayers", "Sets max players."},
    {CLOProvider, "provider", ""},
    {CLORegion, "region", ""},
    {CLOType, "type", ""},
};

// The server listing's settings: matched like the others, never shown by
// +help (its text is the fixed list above).
const OptionRecord kListingOptions[] = {
    {CLOMasterServer, "masterServer", ""},
    {CLOGameKey, "gameKey", ""},
    {CLOWebBackend, "webBackend", ""},
    {CLOTokenKey, "tokenKey", ""},
    {CLOTokenChainBlock, "tokenChainBlock", ""},
    {CLOStatsServer, "statsServer", ""},
    {CLOStatsTrafficKey, "statsTrafficKey", ""},
    {CLOStatsCacheKey, "statsCacheKey", ""},
    {CLOBotmind, "botmind", ""},
};

} // namespace

// Both tables are keyed by id, so registering an id again replaces its texts, and the help lists
// options by ascending id rather than in the order of registration.
void CommandLineOptions::addOption(int id, const std::string& name, const std::string& help)
{
    m_names[id] = name;
    m_helps[id] = help;
}

void CommandLineOptions::addServerOptions()
{
    for (const OptionRecord& option : kServerOptions)
        addOption(option.id, option.name, option.help);
    // Writing the name alone keeps these out of usageText, which walks m_helps. The reverse must
    // not happen: an id in m_helps without a name would make m_names.at throw there.
    for (const OptionRecord& option : kListingOptions)
        m_names[option.id] = option.name;
}

bool CommandLineOptions::matchOption(const std::string& text, int& id, std::string& value, std::size_t& consumed)
{
    for (const auto& [optionId, name] : m_names) {
        // The blank behind the name makes the match exact: "wx 10" matches "wx", while "wxy 10"
        // fails on the 'y'. Text that ends right after the name does not match either.
        if (text.compare(0, name.size(), name) != 0 || text.size() <= name.size() || text[name.size()] != ' ')
            continue;
        const std::size_t off = name.size() + 1;
        std::size_t begin = off;
        std::size_t end;
        // For the text config "a b" the value begins at 8 and ends at 11, the closing quote, so
        // consumed is 12 and steps over that quote.
        if (off < text.size() && text[off] == '"') {
            begin = off + 1;
            end = text.find('"', begin);
            if (end == std::string::npos)
                return false;
            consumed = end + 1;
        } else {
            // One blank separates name and value, so a second blank gives an empty value. In
            // "multi +port 1" the word "+port" becomes the value of multi; with two blanks before
            // it, the value is empty and parse finds +port next.
            end = off;
            while (end < text.size() && !isWhiteSpace(text[end]))
                ++end;
            consumed = end;
        }
        // 255 characters pass and 256 are refused. id and value stay untouched, and parse ignores
        // consumed when the match fails.
        if (end - begin > kMaxValueLength) {
            m_refused.push_back(name);
            return false;
        }
        id = optionId;
        value = text.substr(begin, end - begin);
        return true;
    }
    return false;
}

bool CommandLineOptions::parse(const std::string& commandLine, std::vector<ParsedOption>& out)
{
    // The added blank lets an option at the very end of the line, such as a closing "+dedicated",
    // match with an empty value.
    const std::string line = commandLine + " ";
    // Results of an earlier call are dropped, whereas the names in m_refused add up over calls.
    out.clear();
    int found = 0;
    std::size_t p = line.find(m_prefix);
    while (p != std::string::npos) {
        int id = 0;
        std::string value;
        std::size_t consumed = 0;
        std::size_t next = p + 1;
        if (matchOption(line.substr(p + 1), id, value, consumed)) {
            out.push_back({id, value});
            // With "+port 80" at p = 0, consumed is 7 (name 4, blank 1, value 2), so the search
            // resumes at 8, just behind the value. Without a match it resumes one character after
            // the '+'.
            next = p + 1 + consumed;
        }
        // Unmatched '+' characters count as well, so a true result does not mean that out holds
        // anything.
        ++found;
        p = line.find(m_prefix, next);
    }
    return found > 0;
}

std::string CommandLineOptions::usageText(const std::string& programName) const
{
    std::string text = "Usage: " + programName + " <options>\n\nAvailable options are:\n";
    for (const auto& [id, help] : m_helps) {
        if (!help.empty())
            text += " " + std::string(1, m_prefix) + m_names.at(id) + "  -  " + help + "\n";
    }
    text += "\nAdvanced options:\n";
    for (const auto& [id, help] : m_helps) {
        if (help.empty())
            text += " " + std::string(1, m_prefix) + m_names.at(id) + "\n";
    }
    return text;
}

void CommandLineOptions::showUsage(const std::string& programName) const
{
    const std::string text = usageText(programName);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int commandLineNumber(const std::string& value)
{
    std::size_t i = 0;
    while (i < value.size() && isWhiteSpace(value[i]))
        ++i;
    bool negative = false;
    if (i < value.size() && (value[i] == '+' || value[i] == '-')) {
        negative = value[i] == '-';
        ++i;
    }
    long long magnitude = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + (value[i] - '0');
        // Capping at each digit keeps the next multiplication far inside long long, however many
        // digits follow. The cap is INT_MAX + 1, not INT_MAX, so that "-2147483648" still gives
        // INT_MIN; a positive value at the cap is brought down to INT_MAX below.
        if (magnitude > static_cast<long long>(INT_MAX) + 1)
            magnitude = static_cast<long long>(INT_MAX) + 1;
    }
    const long long n = negative ? -magnitude : magnitude;
    if (n > INT_MAX)
        return INT_MAX;
    return static_cast<int>(n);
}

} // namespace game
