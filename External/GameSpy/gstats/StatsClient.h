#pragma once
// The statistics server client: one TCP connection over which the game
// server logs in (answering the server's challenge with proof of the game
// key), announces its games and sends their statistics snapshots. Messages
// that cannot be sent go to a disk cache, replayed after the next login.
// It also carries requests for persistent player data and hands their
// replies to the requests' callbacks. Host, keys and the cache's place are
// settings; none of them is ever logged (this module logs nothing).
// Single-threaded: every call comes from the server's main thread.

#include "External/GameSpy/gbucket/BucketSet.h"
#include "External/GameSpy/gstats/StatsReplies.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace gamespy {

struct StatsClientSettings {
    // A dotted address is used as it is; a name is looked up as the game
    // name, a dot and the name.
    std::string host;
    std::uint16_t port = 29920;
    std::string gameName;
    std::string gameKey;
    std::string trafficKey;
    std::string cacheKey;
    // The disk cache file (in the mod's settings folder); empty: no cache.
    std::string cachePath;
    std::size_t cacheLimit = 1024 * 1024;
    int connectTimeoutMs = 20000;
};

enum StatsConnectResult : int {
    SCConnected = 0,
    SCUnavailable = 1, // the online service is not available, or no socket
    SCNoHost = 2,      // the server's name does not resolve
    SCConnectError = 3,
    SCBadReply = 5,
    SCInProgress = 6,
    SCTimedOut = 7,
};

// One statistics game.
struct StatsGame {
    std::int32_t connectionId = 0;
    std::uint32_t counter = 0;
    bool useBuckets = false;
    std::unique_ptr<BucketSet> buckets;
    std::string idText;
    std::vector<std::int32_t> playerNumbers; // by player index, -1 unused
    std::vector<std::int32_t> teamNumbers;   // by team index, -1 unused
    std::int32_t nextPlayerNumber = 0;
    std::int32_t nextTeamNumber = 0;
    std::uint32_t startMs = 0;
};

class StatsClient {
public:
    static constexpr int kStepMs = 5;
    static constexpr std::size_t kChallengeMinimum = 38;
    // A peer that sends this much without a message end is dropped.
    static constexpr std::size_t kMaxPending = 64 * 1024;
    static constexpr const char* kFailureText = "Connection closed";

    explicit StatsClient(StatsClientSettings settings);
    ~StatsClient();
    StatsClient(const StatsClient&) = delete;
    StatsClient& operator=(const StatsClient&) = delete;

    // Whether the online service is available (the listing's check); unset:
    // available.
    void setAvailability(std::function<bool()> available) { m_available = std::move(available); }

    // Connects and logs in, blocking (stepping every 5 ms) until done; a
    // non-zero time-out replaces the settings'.
    StatsConnectResult connect(int loginValue, int timeoutMs = 0);
    bool isConnected() const { return m_socket >= 0; }
    int getState() const { return m_state; }
    std::int32_t getConnectionId() const { return m_connectionId; }
    // Reads and handles what arrived; false when the connection is closed.
    bool think();
    void closeConnection();

    StatsGame* newGame(bool useBuckets);
    std::string getGameIdText(const StatsGame* game) const;
    // 0, or 5 without a game.
    int sendSnapshot(StatsGame* game, const std::string& snapshot, bool final);
    void freeGame(StatsGame* game);
    StatsGame* getCurrentGame() { return m_current; }

    // Persistent data. Each returns the request's local id; without a
    // connection, or when the send fails, the callback has failed already.
    int authenticateByProfile(std::int32_t profileId, const std::string& response, StatsReplyCallback callback);
    int authenticateByToken(const std::string& token, const std::string& response, StatsReplyCallback callback);
    int authenticateByNick(const std::string& nick, const std::string& keyHash, const std::string& response,
                           StatsReplyCallback callback);
    int getProfileId(const std::string& nick, const std::string& keyHash, StatsReplyCallback callback);
    int getPersistentData(std::int32_t profileId, int type, int index, const std::string& keys,
                          StatsReplyCallback callback);
    int setPersistentData(std::int32_t profileId, int type, int index, bool keyValue, const std::string& data,
                          StatsReplyCallback callback);
    std::size_t getPendingCount() const { return m_replies.size(); }

    // Bucket accessors of a game with buckets (null: the current game).
    // Each applies the operation, creating the bucket with the operand when
    // it does not exist; without such a game the operand comes back.
    std::int32_t gameIntOp(StatsGame* game, const std::string& name, BucketOp op, std::int32_t value);
    double gameFloatOp(StatsGame* game, const std::string& name, BucketOp op, double value);
    std::string gameStringOp(StatsGame* game, const std::string& name, BucketOp op, const std::string& value);
    std::int32_t teamIntOp(StatsGame* game, const std::string& name, BucketOp op, std::int32_t value, int index);
    double teamFloatOp(StatsGame* game, const std::string& name, BucketOp op, double value, int index);
    std::string teamStringOp(StatsGame* game, const std::string& name, BucketOp op, const std::string& value,
                             int index);
    std::int32_t playerIntOp(StatsGame* game, const std::string& name, BucketOp op, std::int32_t value, int index);
    double playerFloatOp(StatsGame* game, const std::string& name, BucketOp op, double value, int index);
    std::string playerStringOp(StatsGame* game, const std::string& name, BucketOp op, const std::string& value,
                               int index);
    // Players and teams of a bucket game: the next number, "ctime" and the
    // name ("player" / "team"); removing sets "dtime".
    void addPlayer(StatsGame* game, int index, const std::string& name) { addMember(game, false, index, name); }
    void removePlayer(StatsGame* game, int index) { removeMember(game, false, index); }
    void addTeam(StatsGame* game, int index, const std::string& name) { addMember(game, true, index, name); }
    void removeTeam(StatsGame* game, int index) { removeMember(game, true, index); }

    // The login message's proof of the game key for a challenge.
    static std::string loginResponse(const std::string& challenge, const std::string& gameKey);

private:
    StatsConnectResult step();
    StatsConnectResult fail(StatsConnectResult result);
    StatsConnectResult timeoutCheck();
    bool receiveSome(std::size_t most);
    bool sendMessage(const std::string& message);
    bool sendAll(const std::string& bytes);
    void sendDiskCache();
    void cacheMessage(const std::string& message);
    int request(const std::string& replyKey, std::int32_t profileId, const std::string& message,
                StatsReplyCallback callback);
    StatsGame* gameOrCurrent(StatsGame* game);
    BucketValue bucketOp(StatsGame* game, const std::string& name, BucketOp op, const BucketValue& value);
    std::int32_t numberOf(const std::vector<std::int32_t>& list, int index) const;
    // The bucket name of a team's (or player's) base name, through its
    // number; false without a game or a number. game becomes the game used.
    bool memberBucketName(StatsGame*& game, bool team, const std::string& base, int index, std::string& out);
    void addMember(StatsGame* game, bool team, int index, const std::string& name);
    void removeMember(StatsGame* game, bool team, int index);
    std::uint32_t secondsSinceStart(const StatsGame& game) const;

    StatsClientSettings m_settings;
    std::function<bool()> m_available;
    int m_socket = -1;
    int m_state = 1;
    std::string m_buffer;
    std::uint32_t m_connectStart = 0;
    int m_timeoutMs = 20000;
    std::int32_t m_connectionId = 0;
    std::uint32_t m_gameCounter = 0;
    int m_loginValue = 0;
    StatsGame* m_current = nullptr;
    std::vector<std::unique_ptr<StatsGame>> m_games;
    StatsReplies m_replies;
    int m_nextLocalId = 1;
};

} // namespace gamespy
