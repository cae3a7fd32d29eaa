/*
 * Builds the query addresses for ranked lists, sends them through the shared web query base, and
 * keeps what the reply yields. A board is picked by a type index that maps to a fixed name, or by
 * a query text the caller supplies. The reply handler parses the body into the table and stores
 * two preamble numbers beside a validity flag, so the getters are meaningful only after a reply
 * has arrived.
 */
#include "Game/Persistence/LeaderBoard.h"

#include "Game/Persistence/WebQueryText.h"

namespace game {

namespace {

const char* const kLeaderBoardTypes[kLeaderBoardTypeCount] = {
    "overallscore", "combatscore", "risingstar", "commanderscore", "teamworkscore",
    "efficiency",   "weapon",      "vehicle",    "supremecommander"};

} // namespace

const char* leaderBoardTypeName(int index)
{
    return index >= 0 && index < kLeaderBoardTypeCount ? kLeaderBoardTypes[index] : nullptr;
}

// The old numbers and the valid flag are cleared before the type check, so a refused index also
// leaves no earlier result looking current. Nothing is sent in that case.
bool LeaderBoard::request(std::int32_t profileId, int pid, int pos, int after, int typeIndex, int id,
                          const std::string& countryFilter, const std::string& buddiesFilter, bool dogTags)
{
    m_captured[0] = m_captured[1] = 0;
    m_valid = false;
    const char* type = leaderBoardTypeName(typeIndex);
    if (!type)
        return false;
    begin();
    std::string url = HTTPRequest::getBackendBaseUrl() + "getleaderboard.aspx?" + authParameter(profileId, false) +
                      "&pos=" + std::to_string(pos) + "&after=" + std::to_string(after) + "&type=" + type +
                      accountParameter(static_cast<std::uint32_t>(profileId), false);
    if (pid > 0)
        url += "&pid=" + std::to_string(pid);
    // Index 6 is "weapon" and 7 is "vehicle", so type 6 with id 3 adds "&id=3"; for other types
    // the id is ignored.
    if (typeIndex == 6 || typeIndex == 7)
        url += "&id=" + std::to_string(id);
    if (!countryFilter.empty())
        url += "&ccFilter=" + encodeQueryValue(countryFilter);
    if (!buddiesFilter.empty())
        url += "&buddiesFilter=" + encodeQueryValue(buddiesFilter);
    if (dogTags)
        url += "&dogTagFilter=1";
    return sendGet(url, true);
}

bool LeaderBoard::requestQuery(const std::string& query, bool async)
{
    m_captured[0] = m_captured[1] = 0;
    begin();
    return sendGet(HTTPRequest::getBackendBaseUrl() + "getleaderboard.aspx?" + encodeQueryParameters(query), async);
}

bool LeaderBoard::requestQueryForProfile(int pid, const std::string& query, bool async)
{
    m_captured[0] = m_captured[1] = 0;
    begin();
    return sendGet(HTTPRequest::getBackendBaseUrl() + "getleaderboard.aspx?pid=" + std::to_string(pid) +
                       encodeQueryParameters(query),
                   async);
}

void LeaderBoard::onReply(const std::string& body)
{
    int captured[2] = {0, 0};
    // A body that fails to parse leaves the flag false.
    m_valid = parseWebResponse(m_table, body, 2, captured);
    m_captured[0] = captured[0];
    m_captured[1] = captured[1];
}

} // namespace game
