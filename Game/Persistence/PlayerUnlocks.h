#pragma once
// A player's unlocks from the back-end ("getunlocksinfo.aspx"): each row's
// first value is kit x 100 + branch x 10 + level. Read as a list (every
// unlock id of kits 1 to 5 with its state) or as a map (kit x 100 +
// branch x 10 -> level), which the apply path turns into the player's
// unlock masks. Class "vosk.zum.PlayerUnlocks" (121060), interface 121059.

#include "Game/Persistence/IWebQueryServer.h"
#include "Game/Persistence/WebQuery.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace game {

constexpr int kClassIdPlayerUnlocks = 121060;
constexpr int kIdPlayerUnlocks = 121059;
constexpr const char* kClassPlayerUnlocks = "vosk.zum.PlayerUnlocks";

struct UnlockState {
    int id = 0;
    // 0 locked, 1 unlocked, 2 next to unlock.
    int state = 0;
};

struct UnlockList {
    std::vector<UnlockState> unlocks;
    int available = 0;
};

using UnlockLevels = std::map<int, int>;

// The masks of a level map: row r (kit r + 1) holds the masks of keys
// (r + 1) x 100 + 10 and + 20, then those of 510 and 520; a level n gives
// its n low bits, a missing key 0.
WebUnlockRows unlockMaskRows(const UnlockLevels& levels);

class PlayerUnlocks : public WebQuery {
public:
    PlayerUnlocks() : WebQuery(kIdPlayerUnlocks) {}

    // Map style. With apply the levels go to the profile's player when the
    // reply comes (asynchronous); without, they fill the caller's map and
    // the request blocks. False for profile id 0 or a request not accepted.
    bool request(std::uint32_t profileId, bool apply, UnlockLevels* levels);
    // List style into the caller's list.
    bool requestList(std::uint32_t profileId, UnlockList* list, bool async);
    bool isApplying() const { return m_apply; }

protected:
    void onReply(const std::string& body) override;
    void onFailure(const std::string& error, bool lastAttempt) override;

private:
    void fillList(const std::vector<int>& entries, int available);

    bool m_listStyle = false;
    bool m_apply = false;
    std::uint32_t m_profileId = 0;
    UnlockList* m_list = nullptr;
    UnlockLevels* m_levels = nullptr;
    std::unique_ptr<UnlockLevels> m_ownLevels;
};

} // namespace game
