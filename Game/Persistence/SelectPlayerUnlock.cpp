/*
 * Sends a player's unlock choice and keeps the outcome in m_result: select resets it, and onReply
 * or the last onFailure settles it.
 */
#include "Game/Persistence/SelectPlayerUnlock.h"

#include "Game/Persistence/StringTokenizer.h"

#include <cstdlib>

namespace game {

bool SelectPlayerUnlock::select(std::int32_t profileId, int unlockId, bool async)
{
    m_result = -1;
    begin();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "selectunlock.aspx?" +
                            authParameter(profileId, false) + "&uid=" + std::to_string(unlockId) +
                            accountParameter(static_cast<std::uint32_t>(profileId), false);
    return sendGet(url, async);
}

void SelectPlayerUnlock::onReply(const std::string& body)
{
    if (parseWebResponse(m_table, body, 0)) {
        ++m_successes;
        m_result = 0;
        return;
    }
    // "E" and the back-end's error code.
    StringTokenizer tokens(body, "\t\n");
    std::string token;
    // The first token is read only to be passed over: "E", a tab and "107" give 107.
    tokens.next(token);
    token.clear();
    tokens.next(token);
    m_result = std::atoi(token.c_str());
}

void SelectPlayerUnlock::onFailure(const std::string&, bool lastAttempt)
{
    // Earlier failures leave -1 in place, because a retry is still under way.
    if (lastAttempt)
        m_result = 1;
}

} // namespace game
