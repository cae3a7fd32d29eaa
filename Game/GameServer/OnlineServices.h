#pragma once
// The online services the scripts reach on this server: the back-end's
// statistics, awards and unlock queries and the rank and disconnect
// reports, each wrapped as a request the game server's queue drives, with
// the profile's player found among the connected players and the outcomes
// sent to the scripts. An unlock request that gives its levels to the
// player is one at a time per profile.
//
// The statistics of the running game (new game, snapshots) belong to the
// statistics manager; without one those calls do nothing.

#include "Game/GameServer/IOnlineServices.h"

#include <cstdint>
#include <set>

namespace game {

class OnlineServices final : public IOnlineServices {
public:
    OnlineServices() = default;
    OnlineServices(const OnlineServices&) = delete;
    OnlineServices& operator=(const OnlineServices&) = delete;

    IScriptRequest* createStatsRequest(std::uint32_t profileId, const std::string& keys, bool async,
                                       bool quiet) override;
    IScriptRequest* createAwardsRequest(std::uint32_t profileId, bool async) override;
    // Null while an applying request of the profile is under way.
    IScriptRequest* createUnlocksRequest(std::uint32_t profileId, bool apply) override;
    IScriptRequest* createRankReport(std::uint32_t profileId, const std::array<int, 7>& values) override;
    IScriptRequest* createDisconnectReport(std::uint32_t profileId, const std::array<int, 6>& values) override;
    std::string getServerGUID() override;

    bool isApplyingUnlocks(std::uint32_t profileId) const { return m_applying.count(profileId) != 0; }
    void unlocksDone(std::uint32_t profileId) { m_applying.erase(profileId); }

private:
    std::set<std::uint32_t> m_applying;
};

} // namespace game
