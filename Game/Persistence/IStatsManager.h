#pragma once
// The statistics service as the game server keeps it: the handle on the
// statistics server client that announces the running game and sends its
// snapshots. The game server creates it by class name at init, starts it on
// a ranked server, lets it think every frame and releases it at shutdown;
// while it lives it is published here for the scripts.

#include "Core/IRefCounted.h"

#include <string>

namespace gamespy {
struct StatsGame;
}

namespace game {

constexpr int kIdStatsManager = 121018;
constexpr int kClassIdStatsManager = 121019;
constexpr const char* kClassStatsManager = "vosk.zum.StatsManager";

class IStatsManager : public core::IRefCounted {
public:
    // Connects and logs in with the server's query port (sv.gameSpyPort),
    // which later reconnections use too; true when connected.
    virtual bool init(int loginPort) = 0;
    // Frees the game record and closes the connection.
    virtual void shutdown() = 0;
    // Connects first when needed (false when that fails); starts a game.
    virtual bool newGame() = 0;
    // False when not connected; else frees the game record.
    virtual bool endGame() = 0;
    virtual bool isConnected() = 0;
    virtual std::string getGameIdText() = 0;
    virtual gamespy::StatsGame* getGame() = 0;
    virtual bool think() = 0;
    // Connect first when needed; true when the snapshot was sent or cached.
    virtual bool sendSnapshot(const std::string& text) = 0;
    virtual bool sendFinalSnapshot(const std::string& text) = 0;

protected:
    ~IStatsManager() override = default;
};

// The game server's statistics service while it lives (null otherwise).
IStatsManager* getStatsManager();
void setStatsManager(IStatsManager* manager);

} // namespace game
