#pragma once
// The options of the server's command line: "+name value" pairs, the name
// matched exactly (case-sensitive), the value one word or a text in double
// quotes.

#include <map>
#include <string>
#include <vector>

namespace game {

// Option ids.
enum CommandLineOption {
    CLODedicated = 0,
    CLOMulti = 1,
    CLOJoinServer = 2,
    CLOHostServer = 3,
    CLOPlayerName = 4,
    CLOPassword = 5,
    CLOConfig = 6,
    CLOMapList = 7,
    CLOLowPriority = 8,
    CLOLoadLevel = 9,
    CLOAi = 11,
    CLOWindowX = 12,
    CLOWindowY = 13,
    CLOSizeX = 14,
    CLOSizeY = 15,
    CLOFullscreen = 18,
    CLONoSound = 19,
    CLODemo = 37,
    CLOMaxPlayers = 42,
    CLOGameMode = 43,
    CLOModPath = 44,
    CLOHelp = 51,
    CLOHelpShort = 52,
    CLORanked = 53,
    CLOOverlayPath = 55,
    CLOPort = 59,
    CLOPbPath = 60,
    CLOZoAccountName = 67,
    CLOZoAccountPassword = 68,
    CLOSoldierName = 69,
    CLOProvider = 70,
    CLORegion = 71,
    CLOType = 72,
    // The server listing's master host ("host" or "host:port") and game key.
    CLOMasterServer = 80,
    CLOGameKey = 81,
    // The statistics web back-end's base address, and the auth tokens' key
    // and chaining block (32 hex digits each).
    CLOWebBackend = 82,
    CLOTokenKey = 83,
    CLOTokenChainBlock = 84,
    // The statistics server's host and its traffic and disk cache keys.
    CLOStatsServer = 85,
    CLOStatsTrafficKey = 86,
    CLOStatsCacheKey = 87,
    // The AI library's file name ("" runs every level without bots).
    CLOBotmind = 88,
};

struct ParsedOption {
    int id;
    std::string value;
};

class CommandLineOptions {
public:
    // A value holds at most this many characters.
    static constexpr std::size_t kMaxValueLength = 255;

    // An empty help text makes the option an advanced one.
    void addOption(int id, const std::string& name, const std::string& help);
    // Registers the server's 33 options, the listing's two (+masterServer,
    // +gameKey) and the web back-end's three (+webBackend, +tokenKey,
    // +tokenChainBlock), which the help leaves out.
    void addServerOptions();

    // Finds every option of the command line, in order. True when the line
    // holds at least one '+'. A '+' that starts no option is skipped; the
    // search goes on after the value of a matched option, so a value (quoted
    // or not) never supplies options of its own.
    bool parse(const std::string& commandLine, std::vector<ParsedOption>& out);
    // Matches text (what follows a '+') against the options in ascending id
    // order. A value opening with a double quote runs to the next one (no
    // match without it); any other value runs to the next white space.
    // consumed receives the length of name, blank and value (quotes
    // included). A value longer than kMaxValueLength makes no match and is
    // noted in refusedOptions.
    bool matchOption(const std::string& text, int& id, std::string& value, std::size_t& consumed);

    std::string usageText(const std::string& programName) const;
    // Prints the usage text on the standard output.
    void showUsage(const std::string& programName) const;

    // Names of options whose value was too long, in the order met.
    const std::vector<std::string>& refusedOptions() const { return m_refused; }

private:
    std::map<int, std::string> m_names;
    std::map<int, std::string> m_helps;
    char m_prefix = '+';
    std::vector<std::string> m_refused;
};

// The number a value gives: leading white space, an optional sign, then the
// digits up to the first other character; 0 without digits. Values beyond
// the int range give its nearer limit.
int commandLineNumber(const std::string& value);

} // namespace game
