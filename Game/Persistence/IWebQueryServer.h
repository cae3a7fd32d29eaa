#pragma once
// What the back-end's player queries and reports ask of the game server
// that drives them: the connected player of a profile id, becoming the
// current statistics download, the script events of their outcomes and the
// unlock tables a player is given. A query without one runs for no server:
// it finds no player and tells nobody.

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace game {

// Rows 0 to 3 (kits 1 to 4) of four unlock masks each.
using WebUnlockRows = std::array<std::array<std::int32_t, 4>, 4>;

class IWebQueryServer {
public:
    // The connected player with the profile id: its index and account
    // token; false when there is none.
    virtual bool findPlayer(std::uint32_t profileId, int& playerIndex, std::string& accountToken) = 0;
    // The query's answers are what the scripts read while they handle its
    // event.
    virtual void makeCurrent() = 0;
    // The outcomes (a player index below 0 is no player).
    virtual void statsAnswered(bool ok, int playerIndex, const std::string& text) = 0;
    virtual void awardsAnswered(bool ok, int playerIndex, const std::vector<std::pair<int, int>>& awards,
                                const std::string& error) = 0;
    virtual void rankAnswered(bool ok, int playerIndex, const std::string& text, const std::array<int, 3>& values) = 0;
    virtual void disconnectAnswered(bool ok, std::uint32_t profileId, const std::string& text,
                                    const std::array<int, 3>& values) = 0;
    virtual void applyUnlocks(int playerIndex, const WebUnlockRows& rows) = 0;

protected:
    ~IWebQueryServer() = default;
};

} // namespace game
