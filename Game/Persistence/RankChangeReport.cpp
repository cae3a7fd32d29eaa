/*
 * Reports a player's new rank and passes the outcome to the server object. The set of pending
 * profile ids is shared by all instances, which lets the static isPending answer without one.
 * m_rank carries the rank from send to answered.
 */
#include "Game/Persistence/RankChangeReport.h"

#include "Game/Persistence/IWebQueryServer.h"

#include <set>

namespace game {

namespace {

std::set<std::uint32_t>& rankChangePending()
{
    static std::set<std::uint32_t> pending;
    return pending;
}

} // namespace

RankChangeReport::RankChangeReport() : WebReport(kIdRankChangeReport, rankChangePending()) {}

bool RankChangeReport::isPending(std::uint32_t profileId)
{
    return rankChangePending().count(profileId) != 0;
}

bool RankChangeReport::send(std::uint32_t profileId, int rank, int a2, int gs, int a4, int xp, int a6, int ab)
{
    std::string accountToken;
    // admit comes last, so it is not called for arguments that are refused anyway.
    if (profileId == 0 || rank == 0 || (gs == 0 && xp == 0) || !admit(profileId, accountToken))
        return false;
    // Stored only after admission, so a refused call leaves the rank of a report under way
    // unchanged.
    m_rank = rank;
    return start(profileId, {a2, a4, a6}, "rankchange.aspx",
                 "&rank=" + std::to_string(rank) + "&gs=" + std::to_string(gs) + "&xp=" + std::to_string(xp) +
                     "&ab=" + std::to_string(ab),
                 accountToken);
}

void RankChangeReport::answered(bool ok, std::uint32_t profileId, const std::string& text)
{
    const int rank = m_rank;
    m_rank = 0;
    // On success the text is the rank that was sent, on failure the error text.
    if (m_server)
        m_server->rankAnswered(ok, playerOf(profileId), ok ? std::to_string(rank) : text, m_values);
}

} // namespace game
