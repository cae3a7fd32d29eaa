#pragma once
// A player's statistics from the back-end ("getplayerinfo.aspx"): the
// caller names the keys; the reply's rows are kept for the scripts, one per
// profile ("pid"), and each profile's player hears of them as game event
// 19. Class "vosk.zum.PlayerStats" (121054), interface 121053.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>
#include <map>
#include <string>

namespace game {

constexpr int kClassIdPlayerStats = 121054;
constexpr int kIdPlayerStats = 121053;
constexpr const char* kClassPlayerStats = "vosk.zum.PlayerStats";
constexpr int kPlayerStatsEvent = 19;

class PlayerStats : public WebQuery {
public:
    PlayerStats() : WebQuery(kIdPlayerStats) {}

    // False for profile id 0 and when the request is not accepted. The
    // parameter text is "&name=value" pieces; each name and value is sent
    // percent-encoded.
    bool request(std::uint32_t profileId, const std::string& parameters, bool async, bool playerPath, bool quiet);
    // The row of the profile id in the last reply, or -1.
    int getRowOfProfile(std::uint32_t profileId) const;

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string& error, bool lastAttempt) override;

private:
    std::uint32_t m_profileId = 0;
    bool m_playerPath = false;
    bool m_quiet = false;
    std::map<std::uint32_t, int> m_rows;
};

} // namespace game
