/*
 * Sends the score values of a departing player and passes the outcome to the game server, if there
 * is one. The base class does the admission and sending; this code supplies the page, its
 * parameters and the set of profile ids under way.
 */
#include "Game/Persistence/PlayerDisconnectReport.h"

#include "Game/Persistence/IWebQueryServer.h"

#include <set>

namespace game {

namespace {

std::set<std::uint32_t>& disconnectReportPending()
{
    // One set serves every report of this type, which lets the static query see reports held by
    // other objects.
    static std::set<std::uint32_t> pending;
    return pending;
}

} // namespace

PlayerDisconnectReport::PlayerDisconnectReport() : WebReport(kIdPlayerDisconnectReport, disconnectReportPending()) {}

bool PlayerDisconnectReport::isPending(std::uint32_t profileId)
{
    return disconnectReportPending().count(profileId) != 0;
}

bool PlayerDisconnectReport::send(std::uint32_t profileId, int b1, int gs, int b3, int xp, int b5, int ab)
{
    std::string accountToken;
    if (!admit(profileId, accountToken))
        return false;
    // The values b1, b3 and b5 are handed over apart from the query text, which carries gs, xp and
    // ab.
    return start(profileId, {b1, b3, b5}, "playerdisconnect.aspx",
                 "&gs=" + std::to_string(gs) + "&xp=" + std::to_string(xp) + "&ab=" + std::to_string(ab),
                 accountToken);
}

void PlayerDisconnectReport::answered(bool ok, std::uint32_t profileId, const std::string& text)
{
    if (m_server)
        m_server->disconnectAnswered(ok, profileId, text, m_values);
}

} // namespace game
