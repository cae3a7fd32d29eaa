#include "Game/Persistence/RankChangeReport.h"

#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/WebQueryText.h"

#include <set>

namespace game {

namespace {

std::set<std::uint32_t>& rankChangePending()
{
    static std::set<std::uint32_t> pending;
    return pending;
}

} // namespace

bool RankChangeReport::isPending(std::uint32_t profileId)
{
    return rankChangePending().count(profileId) != 0;
}

RankChangeReport::~RankChangeReport()
{
    if (m_profileId != 0)
        rankChangePending().erase(m_profileId);
}

bool RankChangeReport::send(std::uint32_t profileId, int rank, int a2, int gs, int a4, int xp, int a6, int ab)
{
    if (profileId == 0 || rank == 0 || (gs == 0 && xp == 0) || isPending(profileId))
        return false;
    int index = -1;
    std::string accountToken;
    if (!m_server || !m_server->findPlayer(profileId, index, accountToken))
        return false;
    begin();
    if (m_profileId != 0)
        rankChangePending().erase(m_profileId);
    m_profileId = profileId;
    m_rank = rank;
    m_values = {a2, a4, a6};
    rankChangePending().insert(profileId);
    const std::string guid = g_gameSpyAuth ? g_gameSpyAuth->getServerGUID(false) : std::string();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "rankchange.aspx?" +
                            authParameter(static_cast<std::int32_t>(profileId), true) +
                            "&rank=" + std::to_string(rank) + "&gs=" + std::to_string(gs) +
                            "&xp=" + std::to_string(xp) + "&ab=" + std::to_string(ab) +
                            "&gsa=" + encodeQueryValue(accountToken) + "&guid=" + encodeQueryValue(guid);
    if (sendGet(url, true))
        return true;
    finish();
    return false;
}

void RankChangeReport::finish()
{
    rankChangePending().erase(m_profileId);
    m_profileId = 0;
    m_rank = 0;
}

void RankChangeReport::onReply(const std::string& body)
{
    const bool ok = parseWebResponse(m_table, body, 0);
    const std::uint32_t profileId = m_profileId;
    const int rank = m_rank;
    finish();
    if (m_server)
        m_server->rankAnswered(ok, playerOf(profileId), ok ? std::to_string(rank) : body, m_values);
}

void RankChangeReport::onFailure(const std::string& error, bool lastAttempt)
{
    if (!lastAttempt)
        return;
    const std::uint32_t profileId = m_profileId;
    finish();
    if (m_server)
        m_server->rankAnswered(false, playerOf(profileId), error, m_values);
}

} // namespace game
