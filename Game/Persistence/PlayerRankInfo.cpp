/*
 * Fetches a player's rank and sends the clearing of the rank notification over one shared query.
 * The rank request blocks, so onReply has filled m_table by the time getRankInfo reads row 0.
 * m_clearing tells onReply which of the two requests it is answering.
 */
#include "Game/Persistence/PlayerRankInfo.h"

#include "Platform/Clock.h"

#include <cstdlib>

namespace game {

bool PlayerRankInfo::getRankInfo(std::int32_t profileId, RankInfo& out)
{
    if (profileId == 0)
        return false;
    // Set before sending, because the blocking request's reply is handled inside sendGet.
    m_clearing = false;
    begin();
    if (!sendGet(HTTPRequest::getBackendBaseUrl() + "getrankinfo.aspx?pid=" + std::to_string(profileId), false))
        return false;
    if (m_table.rowCount() == 0)
        return false;
    // The time is this machine's clock at the read, not a value from the reply.
    out.time = static_cast<std::int32_t>(platform::wallClockSeconds());
    out.profileId = profileId;
    out.rank = std::atoi(m_table.value(0, "rank").c_str());
    out.chng = std::atoi(m_table.value(0, "chng").c_str());
    out.decr = std::atoi(m_table.value(0, "decr").c_str());
    return true;
}

bool PlayerRankInfo::clearRankNotification(std::int32_t profileId)
{
    if (profileId == 0)
        return false;
    m_clearing = true;
    begin();
    return sendGet(HTTPRequest::getBackendBaseUrl() + "clearranknotification.aspx?" + authParameter(profileId, false),
                   true);
}

void PlayerRankInfo::onReply(const std::string& body)
{
    if (!m_clearing)
        readRankResponse(m_table, body);
}

} // namespace game
