#pragma once
// The statistics service ("vosk.zum.StatsManager"): the server's handle on
// the statistics server client. It logs in with the listing's game name and
// game key and the server's query port, keeps the running game's record and
// sends the game's snapshots (to the disk cache while disconnected).
// Host, keys and the cache file are start-up settings.

#include "External/GameSpy/gstats/StatsClient.h"
#include "Game/Persistence/IStatsManager.h"

#include <memory>
#include <string>

namespace game {

// The settings repository's names of the statistics settings.
constexpr const char* kStatsServerSetting = "GSStatsServer";
constexpr const char* kStatsTrafficKeySetting = "GSStatsTrafficKey";
constexpr const char* kStatsCacheKeySetting = "GSStatsCacheKey";
constexpr const char* kStatsCacheFileSetting = "GSStatsCacheFile";
// The game name and the game key are the listing's.
constexpr const char* kStatsGameName = "kestra";
constexpr const char* kStatsGameKeySetting = "GSGameKey";
// The login's port until init names the server's.
constexpr int kStatsDefaultLoginPort = 29900;

// The client's settings from the settings repository.
gamespy::StatsClientSettings statsClientSettings();
// The text of a connect result (1, 2, 3, 5; any other "unknown error").
std::string describeStatsError(int code);

class StatsManager final : public core::RefCounted<IStatsManager> {
public:
    // From the settings repository.
    StatsManager();
    explicit StatsManager(const gamespy::StatsClientSettings& settings);

    void* queryInterface(int interfaceId) override;
    bool init(int loginPort) override;
    void shutdown() override;
    bool newGame() override;
    bool endGame() override;
    bool isConnected() override;
    std::string getGameIdText() override { return m_gameIdText; }
    gamespy::StatsGame* getGame() override { return m_game; }
    bool think() override;
    bool sendSnapshot(const std::string& text) override;
    bool sendFinalSnapshot(const std::string& text) override;

    gamespy::StatsClient& client() { return m_client; }

protected:
    ~StatsManager() override;

private:
    bool connect();
    bool send(const std::string& text, bool final);

    gamespy::StatsClient m_client;
    int m_loginPort = kStatsDefaultLoginPort;
    gamespy::StatsGame* m_game = nullptr;
    std::string m_gameIdText;
};

} // namespace game
