#pragma once
// The listing's snapshot of the server: the texts the query keys report
// (46 values by index) and a table of up to 64 player rows of 7 texts,
// refreshed from the game every 30 frames by the matchmaking server and
// read by the listing's callbacks in between. The mod information is
// looked up by name at each refresh, so a test's short-lived one is never
// held past its life.

#include <array>
#include <string>

namespace game::matchmaking {

// What the snapshot reads of the running game server.
class IListingGame {
public:
    virtual ~IListingGame() = default;
    virtual int getConnectionCount() = 0; // connections in every state
    virtual std::string getMapName() = 0;
    virtual std::string getGameModeName() = 0;
    virtual int getMapSize() = 0;
    virtual bool getPureContent() = 0;
    // The port the game socket bound; 0 while none is bound.
    virtual int getGamePort() = 0;
};

class IServerInfo {
public:
    virtual ~IServerInfo() = default;
    // The text of an index 0 to 45; null for any other.
    virtual const std::string* getValue(int index) = 0;
    virtual int getPlayerCount() = 0;
    // Rows 0 to 63, columns 0 to 6; null otherwise.
    virtual const std::string* getPlayerValue(int row, int column) = 0;
    virtual void refresh(IListingGame* game) = 0;
};

class ServerInfo final : public IServerInfo {
public:
    static constexpr int kValueCount = 46;
    static constexpr int kMaxRows = 64;
    static constexpr int kColumns = 7;

    // Snapshot indexes.
    enum Index {
        kHostname = 0,
        kVersion = 1,
        kMapName = 3,
        kGameType = 4,
        kGameVariant = 5,
        kNumPlayers = 6,
        kMaxPlayers = 7,
        kScoreLimit = 8,
        kRoundsPerMap = 9,
        kTimeLimit = 11,
        kPassword = 13,
        kRanked = 14,
        kAntiCheat = 16,
        kAutoRecord = 17,
        kDemoIndexUrl = 18,
        kDemoDownloadUrl = 19,
        kVoip = 20,
        kAutoBalance = 21,
        kFriendlyFire = 22,
        kTkMode = 23,
        kStartDelay = 24,
        kSpawnTime = 25,
        kSponsorText = 26,
        kSponsorLogoUrl = 27,
        kTicketRatio = 28,
        kTeamRatio = 29,
        kTeam1 = 30,
        kTeam2 = 31,
        kPure = 33,
        kMapSize = 34,
        kHostPort = 35,
        kGlobalUnlocks = 36,
        kCommunityLogoUrl = 37,
        kReservedSlots = 38,
        kMaxRank = 39,
        kProvider = 40,
        kRegion = 41,
        kType = 42,
        kAveragePing = 43,
        kRankedTournament = 44,
        kAllowSpectators = 45,
    };
    enum Column { kColName = 0, kColPing, kColTeam, kColScore, kColKills, kColDeaths, kColProfileId };

    ServerInfo();
    // The program's one snapshot.
    static ServerInfo& getInstance();

    const std::string* getValue(int index) override;
    int getPlayerCount() override { return m_rows; }
    const std::string* getPlayerValue(int row, int column) override;
    // Fills the snapshot from the settings, the game server (none: no
    // connections, no map), the game logic, the player manager and the mod
    // information. Without the "ModInfo" singleton nothing changes.
    void refresh(IListingGame* game) override;

    // The mod directory as the listing reports it: lower case after the
    // first '/', unchanged without one.
    static std::string gameVariantOf(const std::string& modDirectory);

private:
    std::array<std::string, kValueCount> m_values;
    std::array<std::array<std::string, kColumns>, kMaxRows> m_players;
    int m_rows = 0;
};

} // namespace game::matchmaking
