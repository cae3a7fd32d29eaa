#pragma once
// The back-end's player search by nick ("playersearch.aspx"): profile ids
// and nicks of the players found. Class "vosk.zum.SearchForPlayer"
// (121052), interface 121051.

#include "Game/Persistence/WebQuery.h"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

constexpr int kClassIdSearchForPlayer = 121052;
constexpr int kIdSearchForPlayer = 121051;
constexpr const char* kClassSearchForPlayer = "vosk.zum.SearchForPlayer";

struct PlayerSearchResult {
    std::int32_t profileId = 0;
    std::string nick;
};

class SearchForPlayer : public WebQuery {
public:
    SearchForPlayer() : WebQuery(kIdSearchForPlayer) {}

    bool request(const std::string& nick, int unused, bool async);
    // True with no entries when nothing was found (no rows, or a first row
    // whose "result" is "0").
    bool getResults(std::vector<PlayerSearchResult>& out) const;

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string&, bool) override {}
};

} // namespace game
