#include "Game/Persistence/PlayerDisconnectReport.h"

#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/WebQueryText.h"

#include <set>

namespace game {

namespace {

std::set<std::uint32_t>& disconnectReportPending()
{
    static std::set<std::uint32_t> pending;
    return pending;
}

} // namespace

bool PlayerDisconnectReport::isPending(std::uint32_t profileId)
{
    return disconnectReportPending().count(profileId) != 0;
}

PlayerDisconnectReport::~PlayerDisconnectReport()
{
    if (m_profileId != 0)
        disconnectReportPending().erase(m_profileId);
}

bool PlayerDisconnectReport::send(std::uint32_t profileId, int b1, int gs, int b3, int xp, int b5, int ab)
{
    if (isPending(profileId))
        return false;
    int index = -1;
    std::string accountToken;
    if (!m_server || !m_server->findPlayer(profileId, index, accountToken))
        return false;
    begin();
    if (m_profileId != 0)
        disconnectReportPending().erase(m_profileId);
    m_profileId = profileId;
    m_values = {b1, b3, b5};
    disconnectReportPending().insert(profileId);
    const std::string guid = g_gameSpyAuth ? g_gameSpyAuth->getServerGUID(false) : std::string();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "playerdisconnect.aspx?" +
                            authParameter(static_cast<std::int32_t>(profileId), true) +
                            "&gs=" + std::to_string(gs) + "&xp=" + std::to_string(xp) + "&ab=" + std::to_string(ab) +
                            "&gsa=" + encodeQueryValue(accountToken) + "&guid=" + encodeQueryValue(guid);
    if (sendGet(url, true))
        return true;
    finish();
    return false;
}

void PlayerDisconnectReport::finish()
{
    disconnectReportPending().erase(m_profileId);
    m_profileId = 0;
}

void PlayerDisconnectReport::onReply(const std::string& body)
{
    const bool ok = parseWebResponse(m_table, body, 0);
    const std::uint32_t profileId = m_profileId;
    finish();
    if (m_server)
        m_server->disconnectAnswered(ok, profileId, body, m_values);
}

void PlayerDisconnectReport::onFailure(const std::string& error, bool lastAttempt)
{
    if (!lastAttempt)
        return;
    const std::uint32_t profileId = m_profileId;
    finish();
    if (m_server)
        m_server->disconnectAnswered(false, profileId, error, m_values);
}

} // namespace game
