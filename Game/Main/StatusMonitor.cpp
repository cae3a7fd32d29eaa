/*
 * Draws the server's status screen on a text console. A monitor owns its console, which comes from
 * createTextConsole or from the caller, and deletes it at the end. On each update the console
 * first handles input and says whether to redraw; if so, a fresh ServerStatusView is filled by the
 * status source, laid out in rows, followed by a separator and the newest console lines, and then
 * presented. Without a source the view keeps its defaults, and the screen reports no game.
 */
#include "Game/Main/StatusMonitor.h"

#include "Core/SettingsRepository.h"
#include "Core/StringUtils.h"
#include "Game/Main/Application.h"
#include "Game/ConsoleWindow/ServerConsoleWindow.h"
#include "Game/Main/Version.h"
#include "IO/Console/IConsole.h"
#include "Platform/ThreadControl.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace game {

namespace {

// Null selects the server console window. A factory set later affects only consoles created after
// that.
TextConsoleFactory g_textConsoleFactory = nullptr;

constexpr const char* kDefaultModDirectory = "mods/qv7300";
constexpr int kTicksPerSecond = 30;

std::string number(int value)
{
    return std::to_string(value);
}

// A whole number right-aligned in four characters.
std::string fps(int value)
{
    // Holds the longest int, 11 characters with its sign, and the terminator. 30 becomes two
    // spaces and "30"; values over four characters widen the text instead of being cut.
    char buffer[16];
    std::snprintf(buffer, sizeof(buffer), "%4d", value);
    return buffer;
}

void quitOnClosedTerminal(void*)
{
    // The terminal may close while no application exists, in which case there is nothing to stop.
    if (g_application)
        g_application->requestQuit();
}

} // namespace

void setTextConsoleFactory(TextConsoleFactory factory)
{
    g_textConsoleFactory = factory;
}

// The caller owns the result; StatusMonitor takes it over and deletes it. The close handler is
// attached only to the default window, so a factory's console must see to its own closing.
TextConsole* createTextConsole()
{
    if (g_textConsoleFactory)
        return g_textConsoleFactory();
    ServerConsoleWindow* window = ServerConsoleWindow::createForStandardStreams(StatusMonitor::windowTitle());
    window->setCloseHandler(&quitOnClosedTerminal, nullptr);
    return window;
}

std::string StatusMonitor::windowTitle()
{
    return "QV7300 (v" + std::string(getVersionString()) + ", pid: " + std::to_string(platform::currentProcessId()) +
           ")";
}

// The console is created before the other constructor runs, which works because windowTitle is
// static and needs no monitor.
StatusMonitor::StatusMonitor(Application& application) : StatusMonitor(application, createTextConsole()) {}

StatusMonitor::StatusMonitor(Application& application, TextConsole* console)
    : m_application(application), m_console(console),
      m_versionText("v" + std::string(getVersionString()) + "(IA-32)")
{
}

StatusMonitor::~StatusMonitor()
{
    delete m_console;
}

// Returns string literals, so the caller never frees the text.
const char* StatusMonitor::statusText(int gameStatus)
{
    switch (gameStatus) {
    case 1: return "[playing]";
    case 2: return "[endgame]";
    case 3: return "[pregame]";
    case 4: return "[paused]";
    case 5: return "[restart]";
    case 6: return "[disconnected]";
    default: return "[unknown]";
    }
}

std::string StatusMonitor::timeLeftText(int endTick, unsigned currentTick)
{
    // Both ticks are widened first: int minus unsigned would be computed as unsigned, and an end
    // tick of 100 at tick 110 would give a huge number instead of -10, which the next line turns
    // into 0 seconds.
    const std::int64_t ticks = static_cast<std::int64_t>(endTick) - static_cast<std::int64_t>(currentTick);
    const std::int64_t seconds = ticks > 0 ? ticks / kTicksPerSecond : 0;
    std::int64_t hours = seconds / 3600;
    // Keeps the hours at two digits while minutes and seconds stay right: 363661 seconds, or
    // 101:01:01, shows as 00:01:01. An ordinary case is 109830 ticks, 3661 seconds, shown as
    // 01:01:01.
    if (hours >= 100)
        hours = 0;
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%02d:%02d:%02d", static_cast<int>(hours),
                  static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60));
    return buffer;
}

std::string StatusMonitor::modText(const std::string& modDirectory)
{
    std::string text = core::toLower(modDirectory);
    const std::size_t slash = text.find('/');
    // "mods/qv7300" becomes "qv7300", and "Mods/A/B" becomes "a/b", since only the first slash
    // counts. A name without a slash is kept whole.
    if (slash != std::string::npos)
        text.erase(0, slash + 1);
    return text;
}

bool StatusMonitor::update(bool keepKeys)
{
    // 1.
    if (!m_console || !m_console->update(keepKeys))
        return false;

    // 2, 3. What the game server reports; without it no game.
    ServerStatusView view;
    if (IServerStatusSource* source = m_application.services().serverStatus)
        source->getStatus(view);
    const bool server = view.server;
    // The map entry counts only while a game runs; a stale or early entry is not shown.
    const bool entry = server && view.hasEntry;

    core::SettingsRepository* settings = core::g_settingsRepository;
    // 4.
    const std::string mod =
        modText(settings ? settings->getString("GSModDirectory", kDefaultModDirectory) : kDefaultModDirectory);
    const bool netGraph = settings && settings->getBool("GSShowNetGraph", false);

    // 5, 6.
    int columns = 0;
    int rows = 0;
    m_console->getSize(columns, rows);
    m_console->clear();
    std::string title = kTitle + m_versionText;
    if (view.ranked)
        title += " - Official rankings enabled";
    m_console->writeText(0, 0, title);

    // Row of the last header line; the separator and the console lines are placed from it. Each
    // layout below must set it to the lowest row it writes, or the separator would overwrite that
    // row.
    int last = 2;
    if (netGraph) {
        // 7.
        m_console->writeText(0, 1, "Network Statistics");
        m_console->writeText(53, 1, "Avg FPS:" + fps(m_application.getAverageFps()));
        if (server && view.hasNetStats) {
            char buffer[160];
            std::snprintf(buffer, sizeof(buffer), "SM w[%%]: (%2.1f, %2.1f, %2.1f) r[%%]: (%2.1f, %2.1f, %2.1f)",
                          view.sendPercent[0], view.sendPercent[1], view.sendPercent[2], view.receivePercent[0],
                          view.receivePercent[1], view.receivePercent[2]);
            m_console->writeText(0, 2, buffer);
            // Scales bytes to thousands, not to units of 1024: 12345 bytes per second shows as
            // 12.3.
            std::snprintf(buffer, sizeof(buffer), "R:%3.1f S:%3.1f kB/s", view.receiveBytesPerSecond * 0.001,
                          view.sendBytesPerSecond * 0.001);
            m_console->writeText(53, 2, buffer);
            std::snprintf(buffer, sizeof(buffer), "RP:%4.0f SP:%4.0f Pkt/s", view.receivePacketsPerSecond,
                          view.sendPacketsPerSecond);
            m_console->writeText(53, 3, buffer);
            last = 3;
        }
    } else {
        // 8.
        m_console->writeText(0, 1, "\"" + view.serverName + "\"");
        if (server) {
            m_console->writeText(41, 1, "Average FPS:" + fps(m_application.getAverageFps()) + " [d:" +
                                            number(view.counterD) + ", o:" + number(view.counterO) + "]");
            std::string address = "IP: " + (view.hasNetwork ? view.address : std::string("(unknown)")) +
                                  " Port: " + number(view.hasNetwork ? view.port : 0) + " ";
            if (!view.internet)
                address += "(LAN)";
            if (view.punkBusterRunning)
                address += " (PB)";
            m_console->writeText(0, 2, address);
        }
        m_console->writeText(41, 2, "Map: " + (entry ? view.mapName : std::string()));
        m_console->writeText(0, 3,
                             "Game mode: " + (entry ? view.gameMode + "/" +
                                                          number(view.hasGame ? view.gameMapSize : view.entrySize)
                                                    : std::string()));
        m_console->writeText(41, 3, "Mod: " + mod);
        // An end tick of 0 means no limit, so the time is left out instead of showing 00:00:00.
        if (server && view.timeLimitEndTick != 0)
            m_console->writeText(61, 3, "TimeLeft: " + timeLeftText(view.timeLimitEndTick, view.currentTick));
        last = 4;
        if (server) {
            // A ranked server shows at least 16 places: a setting of 8 reads 16 here. The setting
            // itself is not changed.
            const int maxPlayers = view.ranked ? std::max(view.maxPlayers, 16) : view.maxPlayers;
            m_console->writeText(0, 4,
                                 "Players: " + number(view.connectedPlayers) + "/" + number(maxPlayers) + " (" +
                                     number(view.reservedSlots) + " r)" + " (" + number(view.connectingPlayers) +
                                     " connecting)");
            // The counter starts at 0, so 0 of 3 shows as "Round: 1/3". Once it equals the rounds
            // per map there is no current round to number, and the +1 would give "4/3".
            m_console->writeText(41, 4,
                                 view.roundCounter == view.roundsPerMap
                                     ? std::string("Round: N/A")
                                     : "Round: " + number(view.roundCounter + 1) + "/" + number(view.roundsPerMap));
        }
        // The status code is used only with a running game; otherwise the fixed text replaces it.
        m_console->writeText(61, 4, std::string("Status: ") + (server ? statusText(view.gameStatus) : "[no game]"));
    }

    // 9.
    m_console->writeText(0, last + 1, std::string(kSeparatorLength, '-'));

    // 10. The console's newest lines, the last one on the bottom row.
    writeConsoleLines(*m_console, rows, rows - last - 2);

    // 11.
    m_console->present();
    return true;
}

} // namespace game
