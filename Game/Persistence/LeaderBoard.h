#pragma once
// The back-end's leaderboards ("getleaderboard.aspx"): by type and
// position, or by a caller's query; the reply's rows with the two numbers
// of its preamble. Class "vosk.zum.LeaderBoard" (121058), interface 121057.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>
#include <string>

namespace game {

constexpr int kClassIdLeaderBoard = 121058;
constexpr int kIdLeaderBoard = 121057;
constexpr const char* kClassLeaderBoard = "vosk.zum.LeaderBoard";
constexpr int kLeaderBoardTypeCount = 9;

// "overallscore" ... "supremecommander" by index, or null outside 0 to 8.
const char* leaderBoardTypeName(int index);

class LeaderBoard : public WebQuery {
public:
    LeaderBoard() : WebQuery(kIdLeaderBoard) {}

    // Always asynchronous; false for a type index outside 0 to 8. "pid" is
    // sent when above 0, "id" for the weapon and vehicle boards (6, 7), the
    // filters when not empty, the dog-tag filter when set.
    bool request(std::int32_t profileId, int pid, int pos, int after, int typeIndex, int id,
                 const std::string& countryFilter, const std::string& buddiesFilter, bool dogTags);
    // The caller's query text, its names and values percent-encoded.
    bool requestQuery(const std::string& query, bool async);
    bool requestQueryForProfile(int pid, const std::string& query, bool async);

    int getFirst() const { return m_captured[0]; }
    int getSecond() const { return m_captured[1]; }
    bool isValid() const { return m_valid; }

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string&, bool) override {}

private:
    int m_captured[2] = {0, 0};
    bool m_valid = false;
};

} // namespace game
