#pragma once
// The status monitor of the dedicated server: a text screen with a title
// line, the server's identity, frame rate, address, map, game mode, players,
// round and status, a separator line, and below it the last lines of the
// console's output. The screen itself is a TextConsole (the server console
// window of Game/ConsoleWindow/ServerConsoleWindow.h).

#include "Game/ConsoleWindow/TextConsole.h"

#include <string>

namespace game {

class Application;

// Makes the screen of a new status monitor; the default makes the server
// console window (ServerConsoleWindow.h). Tests put their own in place.
using TextConsoleFactory = TextConsole* (*)();
void setTextConsoleFactory(TextConsoleFactory factory);
TextConsole* createTextConsole();

// What the screen shows of the hosted game, as the game server reports it.
struct ServerStatusView {
    // A game exists, it offers the server interface and a game logic exists.
    bool server = false;
    bool ranked = false;                 // the server counts as ranked
    std::string serverName;              // sv.serverName
    int counterD = 0;                    // the server interface's two counters
    int counterO = 0;
    bool hasNetwork = false;             // the server has its network object
    std::string address;                 // its address text
    int port = 0;
    bool internet = true;                // sv.internet
    bool punkBusterRunning = false;
    bool hasEntry = false;               // the map list entry of the current map
    std::string mapName;
    std::string gameMode;
    int entrySize = 0;
    bool hasGame = false;
    int gameMapSize = 0;                 // the game's map size value
    int timeLimitEndTick = 0;            // 0: no time limit
    unsigned currentTick = 0;            // the simulation tick
    int connectedPlayers = 0;
    int connectingPlayers = 0;
    int maxPlayers = 0;                  // sv.maxPlayers
    int reservedSlots = 0;               // sv.numReservedSlots
    int roundCounter = 0;
    int roundsPerMap = 0;                // sv.roundsPerMap
    int gameStatus = 0;                  // 1 playing ... 6 disconnected
    bool hasNetStats = false;            // the game's network statistics record
    float sendPercent[3] = {};           // w
    float receivePercent[3] = {};        // r
    float receiveBytesPerSecond = 0.0f;  // R
    float sendBytesPerSecond = 0.0f;     // S
    float receivePacketsPerSecond = 0.0f; // RP
    float sendPacketsPerSecond = 0.0f;   // SP
};

// The game server's report for the screen; wired with the game server
// (MainLoopServices::serverStatus). Without one the screen shows no game.
class IServerStatusSource {
public:
    virtual ~IServerStatusSource() = default;
    virtual void getStatus(ServerStatusView& view) = 0;
};

class StatusMonitor {
public:
    static constexpr const char* kTitle = "Quarrybound 7300 Dedicated Server ";
    static constexpr int kSeparatorLength = 79;

    // Creates the screen through the text-console factory.
    explicit StatusMonitor(Application& application);
    // Takes the given screen (owned from here on).
    StatusMonitor(Application& application, TextConsole* console);
    ~StatusMonitor();
    StatusMonitor(const StatusMonitor&) = delete;
    StatusMonitor& operator=(const StatusMonitor&) = delete;

    // Handles input and redraws when the screen asks for it; true when it
    // redrew.
    bool update(bool keepKeys);

    // "QV7300 (v" + version text + ", pid: " + process id + ")": the title
    // of the server's console window.
    static std::string windowTitle();
    // "v" + version text + "(IA-32)".
    const std::string& getVersionText() const { return m_versionText; }
    TextConsole* getConsole() { return m_console; }

    // The status text of a game status ("[playing]" ... "[unknown]").
    static const char* statusText(int gameStatus);
    // "hh:mm:ss" of the time left until the end tick (30 ticks a second);
    // hours of 100 or more show as 0, a past end as 00:00:00.
    static std::string timeLeftText(int endTick, unsigned currentTick);
    // GSModDirectory as the screen shows it: lower case, without what comes
    // up to its first '/'.
    static std::string modText(const std::string& modDirectory);

private:
    Application& m_application;
    TextConsole* m_console;
    std::string m_versionText;
};

} // namespace game
