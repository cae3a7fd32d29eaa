#pragma once
// What the scripts ask of the online services: the requests a script starts
// (statistics, awards and unlocks of a profile, rank and disconnect
// reports), the server's account id, and the downloaded statistics table.
// The online services publish theirs with setOnlineServices; until then
// none exists, every request answers "not accepted" and the account id is
// empty. The running game's statistics go through IStatsManager.

#include "Game/GameServer/StatsRequestQueue.h"

#include <array>
#include <cstdint>
#include <string>

namespace game {

// A request the game server drives once it is queued; send starts it.
class IScriptRequest : public IStatsRequest {
public:
    // False when the request was not accepted.
    virtual bool send() = 0;
};

// The statistics download (interface 121053) as the scripts read it.
class IStatsTable {
public:
    // The row of a profile id, below 0 when absent.
    virtual int findProfile(std::uint32_t profileId) = 0;
    // The value text of a key in a row.
    virtual std::string getValue(int row, const std::string& key) = 0;

protected:
    ~IStatsTable() = default;
};

class IOnlineServices {
public:
    // New requests, owned by the caller until the game server takes them.
    // Each answers its script event when it completes: statistics 19,
    // awards 20, the rank report 21, the disconnect report 57.
    virtual IScriptRequest* createStatsRequest(std::uint32_t profileId, const std::string& keys, bool async,
                                               bool quiet) = 0;
    virtual IScriptRequest* createAwardsRequest(std::uint32_t profileId, bool async) = 0;
    virtual IScriptRequest* createUnlocksRequest(std::uint32_t profileId, bool apply) = 0;
    virtual IScriptRequest* createRankReport(std::uint32_t profileId, const std::array<int, 7>& values) = 0;
    virtual IScriptRequest* createDisconnectReport(std::uint32_t profileId, const std::array<int, 6>& values) = 0;
    // The id of the server's online account.
    virtual std::string getServerGUID() = 0;

protected:
    ~IOnlineServices() = default;
};

IOnlineServices* getOnlineServices();
void setOnlineServices(IOnlineServices* services);

} // namespace game
