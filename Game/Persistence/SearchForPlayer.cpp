/*
 * Sends a nick search to the back-end; onReply later fills m_table, which getResults turns into
 * pairs of profile id and nick.
 */
#include "Game/Persistence/SearchForPlayer.h"

#include "Game/Persistence/WebQueryText.h"

#include <cstdlib>

namespace game {

bool SearchForPlayer::request(const std::string& nick, int, bool async)
{
    begin();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "playersearch.aspx?" + authParameter(0, false) +
                            "&nick=" + escapeQueryText(nick) + accountParameter(0, false);
    return sendGet(url, async);
}

bool SearchForPlayer::getResults(std::vector<PlayerSearchResult>& out) const
{
    // begin clears the table, so a search still under way also gives true with no entries.
    if (m_table.rowCount() == 0)
        return true;
    const WebResponsePair* result = findColumn(m_table.row(0), "result");
    if (result && result->second == "0")
        return true;
    // Rows are appended: out is not cleared, so a reused vector keeps its earlier entries.
    for (std::size_t row = 0; row < m_table.rowCount(); ++row)
        out.push_back({std::atoi(m_table.value(row, "pid").c_str()), m_table.value(row, "nick")});
    return true;
}

void SearchForPlayer::onReply(const std::string& body)
{
    parseWebResponse(m_table, body, 5);
}

} // namespace game
