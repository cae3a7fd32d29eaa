/*
 * Requests chosen statistics for a profile and indexes the reply by profile id. request stores the
 * id and the two flags, which onReply and onFailure use later to decide whether the server is told
 * and for which player. m_rows maps a pid to its row in m_table and is emptied by each accepted
 * profile id's request.
 */
#include "Game/Persistence/PlayerStats.h"

#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/WebQueryText.h"

#include <cstdlib>

namespace game {

bool PlayerStats::request(std::uint32_t profileId, const std::string& parameters, bool async, bool playerPath,
                          bool quiet)
{
    if (profileId == 0)
        return false;
    m_profileId = profileId;
    m_playerPath = playerPath;
    m_quiet = quiet;
    begin();
    m_rows.clear();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "getplayerinfo.aspx?" +
                            authParameter(static_cast<std::int32_t>(profileId), playerPath) +
                            encodeQueryParameters(parameters) + accountParameter(profileId, playerPath);
    return sendGet(url, async);
}

int PlayerStats::getRowOfProfile(std::uint32_t profileId) const
{
    const auto found = m_rows.find(profileId);
    return found == m_rows.end() ? -1 : found->second;
}

void PlayerStats::onReply(const std::string& body)
{
    const bool readable = parseWebResponse(m_table, body, 4);
    const std::uint32_t profileId = m_profileId;
    // Zeroed before the server is told, with the id kept in a local, so this code does not
    // overwrite an id stored during that call.
    m_profileId = 0;
    if (!m_playerPath || m_quiet || !m_server)
        return;
    m_server->makeCurrent();
    if (!readable) {
        // An unreadable reply is a failure the scripts can tell.
        m_server->statsAnswered(false, playerOf(profileId), body);
        return;
    }
    // A reply of at most one row is credited to the requested profile without reading its pid.
    if (m_table.rowCount() < 2) {
        m_rows[profileId] = 0;
        m_server->statsAnswered(true, playerOf(profileId), body);
        return;
    }
    for (std::size_t row = 0; row < m_table.rowCount(); ++row) {
        const std::string pid = m_table.value(row, "pid");
        if (pid.empty())
            continue;
        // With several rows, each names its own profile, so one reply can notify several players.
        const auto id = static_cast<std::uint32_t>(std::strtoul(pid.c_str(), nullptr, 10));
        m_rows[id] = static_cast<int>(row);
        m_server->statsAnswered(true, playerOf(id), body);
    }
}

void PlayerStats::onFailure(const std::string& error, bool lastAttempt)
{
    // An earlier attempt leaves m_profileId alone, since the next attempt's answer still needs it.
    if (!lastAttempt)
        return;
    const std::uint32_t profileId = m_profileId;
    m_profileId = 0;
    if (m_playerPath && !m_quiet && m_server)
        m_server->statsAnswered(false, playerOf(profileId), error);
}

} // namespace game
