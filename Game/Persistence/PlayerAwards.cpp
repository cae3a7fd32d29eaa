/*
 * Fetches the awards of one profile into a holder and separately keeps a map of award records with
 * their text keys. A request prepares the holder and sends the query; the reply appends one record
 * per table row. On the player path the server is then told the id and level pairs and the holder
 * is emptied, while otherwise the classified records stay there for the caller. The sorting
 * helpers work on copies and touch no query state.
 */
#include "Game/Persistence/PlayerAwards.h"

#include "Game/Persistence/IWebQueryServer.h"
#include "Platform/Clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace game {

void splitAwardText(const std::string& text, int& id, int& level)
{
    id = std::atoi(text.c_str());
    // The number conversion stops at the underscore, so "215" gives id 215 and level 0, while
    // "115_2" gives 115 and 2.
    const std::size_t mark = text.find('_');
    level = mark == std::string::npos ? 0 : std::atoi(text.c_str() + mark + 1);
}

bool PlayerAwards::request(std::uint32_t profileId, AwardHolder* holder, bool async, bool playerPath)
{
    if (profileId == 0)
        return false;
    m_profileId = profileId;
    m_playerPath = playerPath;
    // The caller's holder is kept by pointer and written when the reply comes, so it must outlive
    // an asynchronous request. These members are set before sending because a blocking request
    // finishes inside the send.
    m_holder = holder;
    AwardHolder& target = holder ? *holder : m_ownHolder;
    target.profileId = profileId;
    target.awards.clear();
    begin();
    const std::string url = HTTPRequest::getBackendBaseUrl() + "getawardsinfo.aspx?" +
                            authParameter(static_cast<std::int32_t>(profileId), playerPath) +
                            accountParameter(profileId, playerPath);
    return sendGet(url, async);
}

void PlayerAwards::classifyAward(AwardRecord& record)
{
    if (record.id < 200)
        record.kind = 1;
    else if (record.id < 300)
        record.kind = 0;
    else if (record.id < 400)
        record.kind = 2;
    else
        record.kind = 3;
}

void PlayerAwards::sortByKind(AwardHolder& out, const AwardHolder& holder)
{
    out = holder;
    // Orders by the value field, ascending; the stable sort keeps records of equal value in their
    // incoming order.
    std::stable_sort(out.awards.begin(), out.awards.end(),
                     [](const AwardRecord& a, const AwardRecord& b) { return a.value < b.value; });
}

void PlayerAwards::sortByTime(AwardHolder& out, const AwardHolder& holder, bool ascending)
{
    out = holder;
    std::stable_sort(out.awards.begin(), out.awards.end(), [ascending](const AwardRecord& a, const AwardRecord& b) {
        // Both directions use a strict comparison, as the sort requires, so records with equal
        // times keep their order whichever way is asked.
        return ascending ? a.when < b.when : a.when > b.when;
    });
}

void PlayerAwards::getAwards(AwardHolder& out) const
{
    out.awards.clear();
    for (const auto& entry : m_awardMap)
        out.awards.push_back(entry.second);
}

void PlayerAwards::addAward(int, int id, int level, int value)
{
    AwardRecord record;
    record.id = id;
    record.level = level;
    record.value = value;
    classifyAward(record);
    char name[64];
    char description[64];
    if (record.kind == 1) {
        std::snprintf(name, sizeof(name), "AWARD_NAME_%d_%d", id, level);
        std::snprintf(description, sizeof(description), "AWARD_DESCRIPTION_%d_%d", id, level);
    } else {
        std::snprintf(name, sizeof(name), "AWARD_NAME_%d", id);
        std::snprintf(description, sizeof(description), "AWARD_DESCRIPTION_%d", id);
    }
    record.nameKey = name;
    record.descriptionKey = description;
    // Kind 1 awards are stored per level: 115 at levels 2 and 3 fills keys (115, 2) and (115, 3).
    // For other kinds the level part of the key is 0, so adding 215 again replaces the earlier
    // record even when its level differs.
    m_awardMap[{id, record.kind == 1 ? level : 0}] = record;
}

void PlayerAwards::onReply(const std::string& body)
{
    AwardHolder& holder = m_holder ? *m_holder : m_ownHolder;
    // A reply that is not a table gives no awards.
    parseWebResponse(m_table, body, 3);
    for (std::size_t row = 0; row < m_table.rowCount(); ++row) {
        AwardRecord record;
        int textLevel = 0;
        splitAwardText(m_table.value(row, "award"), record.id, textLevel);
        // Ids from 200 on take their level from the "level" column, and lower ids take it from the
        // award text.
        record.level = record.id >= 200 ? std::atoi(m_table.value(row, "level").c_str()) : textLevel;
        record.when = static_cast<std::int32_t>(std::atol(m_table.value(row, "when").c_str()));
        record.first = static_cast<std::int32_t>(std::atol(m_table.value(row, "first").c_str()));
        if (!m_playerPath)
            classifyAward(record);
        holder.awards.push_back(record);
    }
    holder.time = static_cast<std::int32_t>(platform::wallClockSeconds());
    if (!m_playerPath || !m_server)
        return;
    std::vector<std::pair<int, int>> pairs;
    pairs.reserve(holder.awards.size());
    for (const AwardRecord& record : holder.awards)
        pairs.emplace_back(record.id, record.level);
    // The query becomes current before the event is raised, because scripts read its answers while
    // handling that event. The profile id is cleared only afterwards, since the player lookup
    // needs it.
    m_server->makeCurrent();
    m_server->awardsAnswered(true, playerOf(m_profileId), pairs, std::string());
    holder.awards.clear();
    m_profileId = 0;
}

void PlayerAwards::onFailure(const std::string& error, bool lastAttempt)
{
    // Failures before the last attempt stay silent, so retries do not raise extra events.
    if (!lastAttempt || !m_playerPath || !m_server)
        return;
    m_server->awardsAnswered(false, playerOf(m_profileId), {}, error);
}

} // namespace game
