#pragma once
// A player's awards from the back-end ("getawardsinfo.aspx"): every row
// names an award ("115_2": id 115, level 2) with the times it was won; the
// player hears of them as game event 20 with the (id, level) pairs. Also
// the award records' kinds, keys and orders. Class "vosk.zum.PlayerAwards"
// (121056), interface 121055.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace game {

constexpr int kClassIdPlayerAwards = 121056;
constexpr int kIdPlayerAwards = 121055;
constexpr const char* kClassPlayerAwards = "vosk.zum.PlayerAwards";
constexpr int kPlayerAwardsEvent = 20;

struct AwardRecord {
    int kind = 0;
    int value = 0;
    std::string nameKey;
    std::string descriptionKey;
    int id = 0;
    int level = 0;
    std::int32_t when = 0;
    std::int32_t first = 0;
};

struct AwardHolder {
    std::int32_t time = 0;
    std::uint32_t profileId = 0;
    std::vector<AwardRecord> awards;
};

class PlayerAwards : public WebQuery {
public:
    PlayerAwards() : WebQuery(kIdPlayerAwards) {}

    // Fills the caller's holder (or one of its own); false for profile id 0
    // and when the request is not accepted.
    bool request(std::uint32_t profileId, AwardHolder* holder, bool async, bool playerPath);
    // Kind by id: below 200 1, 200 to 299 0, 300 to 399 2, from 400 on 3.
    static void classifyAward(AwardRecord& record);
    static void sortByKind(AwardHolder& out, const AwardHolder& holder);
    // By "when", oldest first when ascending.
    static void sortByTime(AwardHolder& out, const AwardHolder& holder, bool ascending);
    // The award map's records, in key order.
    void getAwards(AwardHolder& out) const;
    // Adds or replaces the record of (id, level for kind 1).
    void addAward(int unused, int id, int level, int value);

    const AwardHolder& getHolder() const { return m_holder ? *m_holder : m_ownHolder; }

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string& error, bool lastAttempt) override;

private:
    std::uint32_t m_profileId = 0;
    bool m_playerPath = false;
    AwardHolder m_ownHolder;
    AwardHolder* m_holder = nullptr;
    std::map<std::pair<int, int>, AwardRecord> m_awardMap;
};

// The id and level of an award text: the leading number, and the number
// after the first "_" (0 without one).
void splitAwardText(const std::string& text, int& id, int& level);

} // namespace game
