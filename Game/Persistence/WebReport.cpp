/*
 * Sends one report at a time and keeps its profile id in m_pending until the outcome is known.
 * admit belongs before start: it refuses a pending profile and fetches the account token that
 * start puts into the URL. A reply, the last failed attempt, a refused send and the destructor
 * release the id through finish.
 */
#include "Game/Persistence/WebReport.h"

#include "Game/Persistence/GameSpyAuth.h"
#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/WebQueryText.h"

namespace game {

WebReport::~WebReport()
{
    finish();
}

bool WebReport::admit(std::uint32_t profileId, std::string& accountToken)
{
    int index = -1;
    return m_pending.count(profileId) == 0 && m_server && m_server->findPlayer(profileId, index, accountToken);
}

bool WebReport::start(std::uint32_t profileId, const std::array<int, 3>& values, const std::string& page,
                      const std::string& parameters, const std::string& accountToken)
{
    begin();
    // begin has dropped the old request, so its id is released before m_profileId is overwritten;
    // otherwise it would stay pending.
    finish();
    m_profileId = profileId;
    m_values = values;
    m_pending.insert(profileId);
    const std::string guid = g_gameSpyAuth ? g_gameSpyAuth->getServerGUID(false) : std::string();
    const std::string url = HTTPRequest::getBackendBaseUrl() + page + "?" +
                            authParameter(static_cast<std::int32_t>(profileId), true) + parameters +
                            "&gsa=" + encodeQueryValue(accountToken) + "&guid=" + encodeQueryValue(guid);
    if (sendGet(url, true))
        return true;
    finish();
    return false;
}

void WebReport::finish()
{
    if (m_profileId != 0)
        m_pending.erase(m_profileId);
    m_profileId = 0;
}

void WebReport::onReply(const std::string& body)
{
    const bool ok = parseWebResponse(m_table, body, 0);
    const std::uint32_t profileId = m_profileId;
    // finish zeroes m_profileId, hence the copy. Releasing the id before answered lets admit
    // accept the same profile again from within that call.
    finish();
    answered(ok, profileId, body);
}

void WebReport::onFailure(const std::string& error, bool lastAttempt)
{
    if (!lastAttempt)
        return;
    const std::uint32_t profileId = m_profileId;
    finish();
    answered(false, profileId, error);
}

} // namespace game
