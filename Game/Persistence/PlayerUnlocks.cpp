/*
 * Reads a player's unlock levels and delivers them in one of three ways: as a list with the state
 * of each unlock, as a level map for the caller, or as masks applied to the player. request and
 * requestList choose the target by setting the style flag and the pointers before sending. onReply
 * decodes the rows once and then follows those members. The caller's list or map is held by
 * pointer, so it must outlive the request.
 */
#include "Game/Persistence/PlayerUnlocks.h"

#include <algorithm>
#include <cstdlib>

namespace game {

namespace {

std::int32_t playerUnlocksMask(const UnlockLevels& levels, int key)
{
    const auto found = levels.find(key);
    if (found == levels.end())
        return 0;
    // Level 3 shifts 255 right by 5 and gives 7; level 0 shifts by 8 and gives 0. The remainder
    // keeps the shift below 32 for levels above 8: level 9 wraps to 31 and gives 0.
    const unsigned shift = static_cast<unsigned>(8 - found->second) % 32u;
    return static_cast<std::int32_t>(255u >> shift);
}

} // namespace

WebUnlockRows unlockMaskRows(const UnlockLevels& levels)
{
    WebUnlockRows rows{};
    for (int r = 0; r < 4; ++r) {
        rows[r][0] = playerUnlocksMask(levels, (r + 1) * 100 + 10);
        rows[r][1] = playerUnlocksMask(levels, (r + 1) * 100 + 20);
        // Kit 5 has no row of its own; its two masks are repeated in all four rows.
        rows[r][2] = playerUnlocksMask(levels, 510);
        rows[r][3] = playerUnlocksMask(levels, 520);
    }
    return rows;
}

bool PlayerUnlocks::request(std::uint32_t profileId, bool apply, UnlockLevels* levels)
{
    if (profileId == 0)
        return false;
    m_listStyle = false;
    m_apply = apply;
    m_profileId = profileId;
    m_list = nullptr;
    if (apply || !levels) {
        // The apply request returns before its reply arrives, so the levels need a map that this
        // object owns.
        m_ownLevels = std::make_unique<UnlockLevels>();
        m_levels = m_ownLevels.get();
    } else {
        m_ownLevels.reset();
        m_levels = levels;
        levels->clear();
    }
    begin();
    const bool server = m_server != nullptr;
    const std::string url = HTTPRequest::getBackendBaseUrl() + "getunlocksinfo.aspx?" +
                            authParameter(static_cast<std::int32_t>(profileId), server) +
                            accountParameter(profileId, server);
    return sendGet(url, apply);
}

bool PlayerUnlocks::requestList(std::uint32_t profileId, UnlockList* list, bool async)
{
    m_listStyle = true;
    m_apply = false;
    m_profileId = profileId;
    m_list = list;
    m_levels = nullptr;
    if (list)
        list->unlocks.clear();
    begin();
    const std::string url =
        HTTPRequest::getBackendBaseUrl() + "getunlocksinfo.aspx?&" + authParameter(static_cast<std::int32_t>(profileId), false);
    return sendGet(url, async);
}

void PlayerUnlocks::fillList(const std::vector<int>& entries, int available)
{
    if (!m_list)
        return;
    for (int kit = 1; kit <= 5; ++kit) {
        for (int branch = 1; branch <= 2; ++branch) {
            // Each branch has four unlocks, except in kit 5, where branch 1 has five and branch 2
            // has three.
            int maximum = 4;
            if (kit == 5)
                maximum = branch == 1 ? 5 : 3;
            int level = 0;
            // The first entry for a branch decides its level, and a branch without an entry stays
            // at level 0.
            for (int v : entries) {
                if ((v / 100) % 10 == kit && (v / 10) % 10 == branch) {
                    // A level past the branch's last unlock names no
                    // further ids.
                    level = std::min(v % 10, maximum);
                    break;
                }
            }
            const int base = kit * 100 + branch * 10;
            // Entry 122 lists 121 and 122 as unlocked, 123 as next and 124 as locked. At the
            // maximum level there is no next one.
            for (int i = 1; i <= level; ++i)
                m_list->unlocks.push_back({base + i, 1});
            if (level < maximum)
                m_list->unlocks.push_back({base + level + 1, 2});
            for (int i = level + 2; i <= maximum; ++i)
                m_list->unlocks.push_back({base + i, 0});
        }
    }
    m_list->available = available;
}

void PlayerUnlocks::onReply(const std::string& body)
{
    int captured[2] = {0, 0};
    if (!parseWebResponse(m_table, body, 1, captured)) {
        onFailure("unreadable reply", true);
        return;
    }
    std::vector<int> entries;
    // A zero first captured number means the rows are not read; a list request then still lists
    // each branch at level 0.
    if (captured[0] != 0) {
        std::string name;
        std::string value;
        for (std::size_t row = 0; row < m_table.rowCount(); ++row)
            if (m_table.pair(row, 0, name, value))
                entries.push_back(std::atoi(value.c_str()));
    }
    if (m_listStyle) {
        fillList(entries, captured[1]);
        return;
    }
    if (!m_levels)
        return;
    // Value 523 stores level 3 under key 520; a later row for the same branch replaces an earlier
    // one.
    for (int v : entries)
        (*m_levels)[((v / 100) % 10) * 100 + ((v / 10) % 10) * 10] = v % 10;
    if (!m_apply)
        return;
    const int player = playerOf(m_profileId);
    // The masks are dropped when no player has the profile any more.
    if (player >= 0 && m_server)
        m_server->applyUnlocks(player, unlockMaskRows(*m_levels));
    m_profileId = 0;
    m_ownLevels.reset();
    m_levels = nullptr;
}

void PlayerUnlocks::onFailure(const std::string&, bool lastAttempt)
{
    // Only the apply path owns its map, so only there is the map released, and not while another
    // attempt may still fill it.
    if (!lastAttempt || !m_apply)
        return;
    m_ownLevels.reset();
    m_levels = nullptr;
}

} // namespace game
