#pragma once
// A player's rank from the back-end ("getrankinfo.aspx", a blocking
// request) and the clearing of the player's rank notification
// ("clearranknotification.aspx"). Class "vosk.zum.PlayerRankInfo" (121072),
// interface 121071.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>

namespace game {

constexpr int kClassIdPlayerRankInfo = 121072;
constexpr int kIdPlayerRankInfo = 121071;
constexpr const char* kClassPlayerRankInfo = "vosk.zum.PlayerRankInfo";

struct RankInfo {
    std::int32_t time = 0;
    std::int32_t profileId = 0;
    int rank = 0;
    int chng = 0;
    int decr = 0;
};

class PlayerRankInfo : public WebQuery {
public:
    PlayerRankInfo() : WebQuery(kIdPlayerRankInfo) {}

    // Blocks until the back-end answers; false for profile id 0, a failed
    // request or a reply without rows.
    bool getRankInfo(std::int32_t profileId, RankInfo& out);
    // Asynchronous; its reply is not read. False for profile id 0.
    bool clearRankNotification(std::int32_t profileId);

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string&, bool) override {}

private:
    bool m_clearing = false;
};

} // namespace game
